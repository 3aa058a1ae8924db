/*
 * Drives the skin settings dialog: it lays out cells, hit-tests clicks against them and paints
 * them, all from the same rectangles, so a layout routine has to run after the client height
 * changes. A choice is pushed into the shared CSkinMngr and shown through RefreshSkin, while
 * m_nChosenKind, m_strChosenPath and m_currentColor remember what OnOK will record as a recent
 * skin. The constructor keeps the skin found at opening, and OnCancel and OnClose put it back. The
 * dialog lives on the heap and deletes itself after its window, so nothing may touch it once
 * DestroyWindow has returned.
 */
#include "settings/SkinSetDlg.h"

#include <cwchar>

#include "chat/CaptureWnd.h"
#include "chat/ChatMessages.h"
#include "core/Config.h"
#include "core/ImageFiles.h"
#include "core/VorbelApp.h"
#include "mainwnd/AccountWnd.h"
#include "mainwnd/VorbelMainView.h"
#include "platform/shell/ColorDialog.h"
#include "platform/windows/WindowGuard.h"
#include "res/Resource.h"
#include "settings/SkinHelpDlg.h"
#include "ui/ImageTextButton.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"
#include "ui/UiMessages.h"

using namespace Gdiplus;

namespace {

// These equal IDOK and IDCANCEL, so the two buttons reach OnOK and OnCancel through the framework
// and need no entries in the message map.
constexpr UINT kApplyId = 1;
constexpr UINT kCancelId = 2;
constexpr UINT kUserColorId = 1000;
constexpr UINT kUserPictureId = 1002;
constexpr UINT kUnfoldStepMs = 40;
// From 370 the steps reach 685 on the seventh tick and 730 on the eighth, which passes 688 and
// ends the growth after about a third of a second.
constexpr int kUnfoldStep = 45;
constexpr int kCellSize = 70;
constexpr int kCellPitch = 78;
constexpr ARGB kHoverColor = 0xFF00C0FF;
// Any non-empty value under this key keeps the guidance from opening by itself.
constexpr wchar_t kHelpSeenKey[] = L"UseSkinHelp";
constexpr wchar_t kPictureFilter[] =
    L"All Pictures|*.bmp;*.png;*.jpg;*.jpeg;*.gif|Bitmap Files(*.bmp)|*.bmp|png Files(*.png)|*.png|JPEG "
    L"Files(*.jpg;*.jpeg)|*.jpg;*.jpeg|gif Files(*.gif)|*.gif||";

RectF ToRectF(const CRect& r) {
    return RectF(REAL(r.left), REAL(r.top), REAL(r.Width()), REAL(r.Height()));
}

void DrawText(Graphics& g, LPCWSTR text, LPCWSTR fontKey, REAL x, REAL y, REAL w, REAL h) {
    SolidBrush black{Color(0xFF000000)};
    g.DrawString(text, -1, CResManager::GetGlobalGdipFont(fontKey), RectF(x, y, w, h), nullptr, &black);
}

// The bounding box of a group of cells, enlarged by the width of the hover frame.
CRect GroupArea(const CRect* first, std::size_t count) {
    // Starts from the first cell, so count must be at least 1. For the swatches the union is (107,
    // 80)-(317, 169), which becomes (105, 78)-(319, 171) once enlarged.
    CRect area = first[0];
    for (std::size_t i = 1; i < count; ++i)
        area.UnionRect(&area, &first[i]);
    area.InflateRect(2, 2);
    return area;
}

// The cell under the point, or -1.
template <std::size_t N>
int CellAt(const std::array<CRect, N>& cells, CPoint point, std::size_t count = N) {
    // PtInRect leaves out the right and bottom edges, so a point in a gap belongs to no cell.
    // Rectangles that have not been laid out yet are empty and match nothing.
    for (std::size_t i = 0; i < count; ++i) {
        if (cells[i].PtInRect(point))
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

// The last swatch is the same colour as kFirstSkinColor, the one the check box starts with.
const ARGB CSkinSetDlg::kSwatchColors[kSwatchCount] = {0xFFD7D7D7, 0xFFFBFBFB, 0xFFFCF4F8, 0xFFE2F4F8,
                                                       0xFFE9F8E9, 0xFFF9EEF2, 0xFFB7DFF1};
// Shown as three rows of seven, in this order; LayoutPaletteCells relies on the row length.
const ARGB CSkinSetDlg::kPaletteColors[kPaletteCount] = {
    0xFFCB0A0A, 0xFFEC6300, 0xFFFFF001, 0xFF8DA528, 0xFF90C41F, 0xFF1E9930, 0xFF009F95,
    0xFF00A1EC, 0xFF00469D, 0xFF1A1F85, 0xFF5F1A87, 0xFF920780, 0xFFE55077, 0xFF7E003E,
    0xFFD2C0A5, 0xFF5A493D, 0xFF6A3905, 0xFF707070, 0xFF000000, 0xFF44592E, 0xFFF19EBB};

IMPLEMENT_DYNAMIC(CSkinSetDlg, CBaseDlg)

BEGIN_MESSAGE_MAP(CSkinSetDlg, CBaseDlg)
ON_WM_PAINT()
ON_COMMAND(kUserColorId, OnUserColor)
ON_COMMAND(kUserPictureId, OnUserPicture)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_DESTROY()
ON_MESSAGE(UWM_CAPTURE_DONE, OnCaptureDone)
ON_WM_GETMINMAXINFO()
ON_WM_CLOSE()
ON_WM_TIMER()
ON_WM_MOVING()
ON_MESSAGE(UWM_SKINSET_CLOSED, OnHelpClosed)
ON_MESSAGE(UWM_SKIN_REFRESH, OnSkinRefresh)
END_MESSAGE_MAP()

CSkinSetDlg::CSkinSetDlg(CWnd* parent) : CBaseDlg(IDD_SKIN_SET, parent, TRUE) {
    m_skinFrame.HideSlider();
    m_skinFrame.m_bResizable = false;
    RenderTitle();
    m_backgroundColor = Color(0xFFFFFFFF);

    // m_initialColor, m_bInitialUseSkin, m_strInitialPicture and m_bInitialGif are the state
    // RestoreInitialSkin goes back to, so they must not change while the dialog is open.
    // m_nChosenKind stays KIND_NONE here, so pressing apply without a choice adds no recent skin.
    const CSkinMngr* skin = CSkinMngr::GetInstance();
    m_currentColor = skin->m_skinColor;
    m_bUseSkin = skin->m_bUseSkinColor ? 1 : 0;
    m_initialColor = skin->m_skinColor;
    m_bInitialUseSkin = m_bUseSkin;
    m_strInitialPicture = skin->GetSkinImagePath();
    m_bInitialGif = skin->m_bUseGIFImage ? 1 : 0;

    std::copy(std::begin(kSwatchColors), std::end(kSwatchColors), m_swatchColors.begin());
    std::copy(std::begin(kPaletteColors), std::end(kPaletteColors), m_paletteColors.begin());
    // These are the small previews, skin_pre0.png to skin_pre6.png; a click applies the matching
    // skin0.png to skin6.png instead. A file that fails to load still yields a Bitmap object,
    // which is why Paint tests the width before drawing.
    const CString samples = theApp.m_strSkinFolder + L"skinsample/";
    for (int i = 0; i < kSampleCount; ++i) {
        CString name;
        name.Format(L"skin_pre%d.png", i);
        m_samplePreviews[static_cast<std::size_t>(i)] = new Bitmap(samples + name, FALSE);
    }
}

void CSkinSetDlg::RenderTitle() {
    Color mainColor(0xFF000000), secondColor(0xFF19FFFF);
    Font second(L"굴림", 9, FontStyleRegular, UnitPixel);
    m_skinFrame.SetTitleText(L"스킨 설정", CResManager::GetGlobalGdipFont(L"dotum.bold.12"), mainColor, &second,
                             secondColor, L"");
}

LRESULT CSkinSetDlg::OnSkinRefresh(WPARAM wParam, LPARAM lParam) {
    // The base renders only titles of its own font; this one keeps its bold face and follows the new skin colour.
    RenderTitle();
    return CBaseDlg::OnSkinRefresh(wParam, lParam);
}

// Runs from PostNcDestroy, when the button windows have already gone with their parent and only
// the C++ objects remain. OnDestroy has normally released the capture window by then, so its
// pointer is null and the delete does nothing.
CSkinSetDlg::~CSkinSetDlg() {
    for (Bitmap*& preview : m_samplePreviews) {
        delete preview;
        preview = nullptr;
    }
    delete m_pCurrentThumbnail;
    for (CImageTextButton* button : {m_pApplyButton, m_pCancelButton, m_pUserColorButton, m_pUserPictureButton})
        delete button;
    delete m_pCaptureWnd;
}

// The dialog must therefore be created with new and shown modeless. The base goes first because no
// member can be used after the delete.
void CSkinSetDlg::PostNcDestroy() {
    CBaseDlg::PostNcDestroy();
    delete this;
}

int CSkinSetDlg::ClientHeight() const {
    CRect client;
    GetClientRect(&client);
    return client.Height();
}

void CSkinSetDlg::LayoutRecentCells() {
    // These cells hang from the bottom edge, unlike the other groups, and have to be laid out
    // again after a change of height. Their left edges are 10, 88, 166 and 244, so the last one
    // ends at 314.
    const int top = ClientHeight() - 120;
    for (int c = 0; c < kRecentCount; ++c)
        m_recentRects[static_cast<std::size_t>(c)] =
            CRect(CPoint(10 + kCellPitch * c, top), CSize(kCellSize, kCellSize));
}

void CSkinSetDlg::LayoutPaletteCells() {
    // Seven to a row, 25 pixels square with gaps of 5: index 8 is column 1 of row 1, at (140,
    // 435).
    for (int i = 0; i < kPaletteCount; ++i)
        m_paletteRects[static_cast<std::size_t>(i)] =
            CRect(CPoint(110 + 30 * (i % 7), 405 + 30 * (i / 7)), CSize(25, 25));
}

void CSkinSetDlg::LayoutSampleCells() {
    // The loop includes kSampleCount itself: the eighth cell, index 7, is the one that opens the
    // file picker, and m_sampleRects has one more element than there are samples. Index 5 lands at
    // (88, 293).
    for (int i = 0; i <= kSampleCount; ++i)
        m_sampleRects[static_cast<std::size_t>(i)] =
            CRect(CPoint(10 + kCellPitch * (i % 4), i < 4 ? 215 : 293), CSize(kCellSize, kCellSize));
}

void CSkinSetDlg::LayoutSwatchCells() {
    // Five swatches stand in the first row and two in the second. The seventh ends at x 188, which
    // leaves room for the picture button that starts at 193 on the same row.
    for (int i = 0; i < kSwatchCount; ++i) {
        const CPoint at = i < 5 ? CPoint(107 + 43 * i, 80) : CPoint(107 + 43 * (i - 5), 127);
        m_swatchRects[static_cast<std::size_t>(i)] = CRect(at, CSize(38, 42));
    }
}

// The caller keeps the returned button in a member, and the destructor deletes it. The rectangle
// is in client coordinates.
CImageTextButton* CSkinSetDlg::MakeButton(LPCWSTR caption, UINT id, int fontSize, const CRect& rect, bool visible) {
    const CString skin = theApp.m_strSkinFolder;
    auto* button =
        new CImageTextButton(caption, skin + L"btn_02_n.png", skin + L"btn_02_r.png", skin + L"btn_02_o.png");
    button->SetFontName(L"돋움");
    button->SetFontSize(fontSize);
    button->Create(caption, WS_CHILD | WS_TABSTOP | BS_OWNERDRAW | (visible ? WS_VISIBLE : 0), rect, this, id);
    return button;
}

void CSkinSetDlg::PlaceButtons() {
    // Only the two bottom buttons depend on the height; the other two have fixed places. The
    // handle tests let this run when a button has no window.
    const int H = ClientHeight();
    const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    if (m_pApplyButton && m_pApplyButton->GetSafeHwnd())
        m_pApplyButton->SetWindowPos(nullptr, 210, H - 32, 0, 0, flags);
    if (m_pCancelButton && m_pCancelButton->GetSafeHwnd())
        m_pCancelButton->SetWindowPos(nullptr, 270, H - 32, 0, 0, flags);
}

BOOL CSkinSetDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    // m_pMainView must be set before the window is created. Otherwise this handle stays null and
    // RefreshSkin does not reach the view.
    m_hMainView = m_pMainView ? m_pMainView->GetSafeHwnd() : nullptr;
    LayoutRecentCells();
    LayoutPaletteCells();
    LayoutSampleCells();
    LayoutSwatchCells();

    SetWindowText(L"스킨 설정");
    const int H = ClientHeight();
    m_pApplyButton = MakeButton(L"적용", kApplyId, 12, CRect(CPoint(210, H - 32), CSize(50, 30)), true);
    m_pCancelButton =
        MakeButton(LangText(L"lang.cancel"), kCancelId, 12, CRect(CPoint(270, H - 32), CSize(50, 30)), true);
    // Made hidden, because its place at y 463 lies below the folded client area; the last step of
    // the unfolding shows it.
    m_pUserColorButton = MakeButton(L"사용자색상선택", kUserColorId, 11, CRect(CPoint(10, 463), CSize(90, 30)), false);
    m_pUserPictureButton =
        MakeButton(L"사용자 이미지 선택", kUserPictureId, 12, CRect(CPoint(193, 127), CSize(124, 42)), true);

    // GDI+ reports a failed load through the status, not from the constructor. A picture that
    // cannot be read is dropped, and Paint then fills the preview with the initial colour.
    const CSkinMngr* skin = CSkinMngr::GetInstance();
    if (skin->m_bUseSkinImage || skin->m_bUseGIFImage) {
        auto* thumbnail = new Bitmap(skin->GetSkinImagePath(), FALSE);
        if (thumbnail->GetLastStatus() == Ok)
            m_pCurrentThumbnail = thumbnail;
        else
            delete thumbnail;
    }

    SetWindowPos(nullptr, 0, 0, kFoldedWidth, kFoldedHeight, SWP_NOMOVE | SWP_NOZORDER);
    // The buttons follow the client height the window has now.
    LayoutRecentCells();
    PlaceButtons();
    Invalidate();
    SetFocus();

    // The first opening shows the guidance by itself, and the mark written afterwards stops that
    // next time. The pop-up gets its lasting place from PlaceHelp in the first OnPaint.
    CConfig& settings = GetUserConfig();
    if (settings.GetValue(kHelpSeenKey, L"").IsEmpty()) {
        ShowHelp();
        CString seen;
        seen.Format(L"%d", 1);
        settings.SetValue(kHelpSeenKey, seen);
    }
    return TRUE;
}

BOOL CSkinSetDlg::PreTranslateMessage(MSG* pMsg) {
    // Caught before dispatch, so the key also works while one of the buttons has the focus. Only
    // the lower-case letter matches, and the message goes no further.
    if (pMsg->message == WM_CHAR && pMsg->wParam == L'j') {
        StartUnfold();
        return TRUE;
    }
    return CBaseDlg::PreTranslateMessage(pMsg);
}

// ---- The guidance pop-up

CSkinHelpDlg* CSkinSetDlg::LiveHelp() {
    // m_pHelpDlg may point to an object that has already deleted itself, so only the window handle
    // is tested and the pointer is never followed here. Other methods should get the pop-up
    // through this call and not from the member.
    if (m_pHelpDlg && !(m_hHelpWnd && ::IsWindow(m_hHelpWnd))) {
        m_pHelpDlg = nullptr;
        m_hHelpWnd = nullptr;
    }
    return m_pHelpDlg;
}

void CSkinSetDlg::ShowHelp() {
    // At most one pop-up is open at a time. Once Create succeeds the new object belongs to its own
    // window, and the members here merely refer to it.
    if (LiveHelp())
        return;
    auto* help = new CSkinHelpDlg(this);
    help->m_hNotifyWnd = m_hWnd;
    if (!help->Create(IDD_SKIN_HELP, this)) {
        delete help;  // a window that never existed does not delete its object
        return;
    }
    m_pHelpDlg = help;
    m_hHelpWnd = help->GetSafeHwnd();
    CRect window, size;
    GetWindowRect(&window);
    help->GetClientRect(&size);
    help->SetWindowPos(nullptr, window.right, window.top, size.Width(), size.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSkinSetDlg::PlaceHelp() {
    CSkinHelpDlg* help = LiveHelp();
    if (!help)
        return;
    CRect window;
    GetWindowRect(&window);
    help->SetWindowPos(nullptr, window.right, window.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    help->ShowWindow(SW_SHOWNOACTIVATE);
    // Beside a dialog at the right edge of the screen the pop-up would stand outside it: both move in together.
    KeepOnScreen();
}

void CSkinSetDlg::DestroyHelp() {
    // Forgotten first: its closing notice then finds nothing to forget.
    CSkinHelpDlg* help = LiveHelp();
    m_pHelpDlg = nullptr;
    m_hHelpWnd = nullptr;
    if (help)
        help->DestroyWindow();  // deletes it
}

LRESULT CSkinSetDlg::OnHelpClosed(WPARAM, LPARAM) {
    // Nothing is deleted here, because the pop-up frees itself; the dialog just drops its
    // references.
    m_pHelpDlg = nullptr;
    m_hHelpWnd = nullptr;
    return 0;
}

void CSkinSetDlg::OnMoving(UINT edge, LPRECT rect) {
    // The base comes first so that any change it makes to the rectangle is followed. During
    // WM_MOVING the window still stands at its old place, so the pop-up is placed from the
    // proposed rectangle and not from GetWindowRect.
    CBaseDlg::OnMoving(edge, rect);
    if (CSkinHelpDlg* help = LiveHelp())
        help->SetWindowPos(nullptr, rect->right, rect->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Applying choices

void CSkinSetDlg::RefreshSkin() {
    // The dialog has no owner and may outlive the view; a view that is gone is not reached through its pointer.
    if (m_pMainView && m_hMainView && ::IsWindow(m_hMainView) && CWnd::FromHandlePermanent(m_hMainView) == m_pMainView)
        m_pMainView->RefreshSkin();
}

// The choice is noted as a colour whatever the arguments are, so samples, pictures and GIFs picked
// by the user call CSkinMngr directly and set their own kind. RestoreInitialSkin may also come
// through here with a picture, which does no harm in OnCancel and OnClose since they record
// nothing. The GIF route needs both switches: gif without useSkin takes the colour route.
void CSkinSetDlg::ApplyPreview(ARGB color, int useSkin, const CString& picturePath, int gif) {
    m_nChosenKind = KIND_COLOR;
    CSkinMngr* skin = CSkinMngr::GetInstance();
    if (useSkin && gif) {
        skin->SetGifSkin(true, picturePath, false, false, 0);
    } else {
        skin->SetSkinColor(color);
        skin->SetUseSkinColor(useSkin != 0, false);
        skin->SetSkinImage(picturePath, false, false, 0);
    }
    RefreshSkin();
}

void CSkinSetDlg::RestoreInitialSkin() {
    // A dialog opened without a skin has nothing to reapply, so the skin is switched off and the
    // colour goes back to the neutral kNoSkinColor.
    if (m_bInitialUseSkin) {
        ApplyPreview(m_initialColor, 1, m_strInitialPicture, m_bInitialGif);
        return;
    }
    CSkinMngr* skin = CSkinMngr::GetInstance();
    skin->SetSkinColor(kNoSkinColor);
    skin->SetUseSkinColor(false, false);
    RefreshSkin();
}

// The areas are tested one after another rather than as alternatives, which works because those
// active at the same time do not overlap. The check box, the help icon and the swatches come
// first, then the unfolded part, then the recent skins.
void CSkinSetDlg::OnLButtonDown(UINT flags, CPoint point) {
    CSkinMngr* skin = CSkinMngr::GetInstance();
    if (m_rcCheckBox.PtInRect(point)) {
        m_bUseSkin = !m_bUseSkin;
        skin->SetUseSkinColor(m_bUseSkin != 0, false);
        // Switching on begins with an empty picture path and kFirstSkinColor; switching off falls
        // back to the grey kNoSkinColor.
        if (!m_bUseSkin) {
            skin->SetSkinColor(kNoSkinColor);
        } else {
            skin->SetSkinImage(CString(), false, false, 0);
            skin->SetSkinColor(kFirstSkinColor);
        }
        RefreshSkin();
        InvalidateRect(&m_rcCheckBox, FALSE);
    }
    if (m_rcHelpIcon.PtInRect(point)) {
        // ShowHelp does nothing when the pop-up is already open; PlaceHelp then still brings it
        // back to the dialog's edge and shows it.
        ShowHelp();
        PlaceHelp();
    }
    if (const int swatch = CellAt(m_swatchRects, point); swatch >= 0) {
        m_bUseSkin = 1;
        m_currentColor = m_swatchColors[static_cast<std::size_t>(swatch)];
        // The empty path and the zero GIF switch make this a plain colour choice with no picture.
        ApplyPreview(m_currentColor, 1, CString(), 0);
    }
    // The sample cells have rectangles even while folded, and there they overlap the recent row:
    // the first samples span y 215 to 285, while the recent cells start at 250 or higher up.
    // Without this test one click could hit both.
    if (m_bUnfolded) {
        if (const int cell = CellAt(m_paletteRects, point); cell >= 0) {
            m_bUseSkin = 1;
            m_currentColor = m_paletteColors[static_cast<std::size_t>(cell)];
            ApplyPreview(m_currentColor, 1, CString(), 0);
        }
        // Indexes 0 to 6 are samples and 7 is the picker cell. A click at (250, 300) falls in
        // column 3 of the second row, which is index 7.
        const int sample = CellAt(m_sampleRects, point);
        if (sample >= 0 && sample < kSampleCount) {
            m_bUseSkin = 1;
            CString path;
            path.Format(L"%sskinsample/skin%d.png", theApp.m_strSkinFolder.GetString(), sample);
            skin->SetSkinImage(path, false, false, 0);
            m_nChosenKind = KIND_SAMPLE;
            m_strChosenPath = path;
            RefreshSkin();
        } else if (sample == kSampleCount) {
            ChoosePicture();
        }
    }
    // There may be fewer recent skins than cells, so the size is tested before indexing and a
    // click on an empty cell does nothing.
    if (const int recent = CellAt(m_recentRects, point);
        recent >= 0 && static_cast<int>(skin->m_recentSkins.size()) > recent) {
        // A copy: applying the entry may rebuild the list.
        const tagRecentSkin entry = skin->m_recentSkins[static_cast<std::size_t>(recent)];
        // Keeping the kind and the path or colour of the entry lets OnOK pass it to AddRecentSkin
        // like a fresh choice.
        m_nChosenKind = entry.nKind;
        m_bUseSkin = 1;
        if (entry.nKind == KIND_COLOR) {
            // The colour is stored as a signed decimal, as OnOK writes it: 0xFFB7DFF1 is
            // "-4726799". Reading it signed matters because long has 32 bits on Windows and wcstol
            // would clamp the unsigned form of an opaque colour.
            m_currentColor = static_cast<ARGB>(static_cast<int>(std::wcstol(entry.strPath.GetString(), nullptr, 10)));
            ApplyPreview(m_currentColor, 1, CString(), 0);
        } else {
            m_strChosenPath = entry.strPath;
            if (entry.nKind == KIND_GIF)
                skin->SetGifSkin(true, entry.strPath, false, false, 0);
            else
                skin->SetSkinImage(entry.strPath, false, false, 0);
            RefreshSkin();
        }
    }
    CBaseDlg::OnLButtonDown(flags, point);
}

void CSkinSetDlg::OnUserColor() {
    CColorDialog dialog(RGB(0, 0, 0), CC_RGBINIT | CC_FULLOPEN, this);
    // The picker runs its own message loop, during which this dialog can be destroyed and delete
    // itself. The guard is made before DoModal and tested after it, so that no member is touched
    // in that case.
    CWindowGuard guard(this);
    if (dialog.DoModal() != IDOK || !guard)
        return;
    const COLORREF chosen = dialog.GetColor();
    m_bUseSkin = 1;
    // COLORREF keeps red in the lowest byte and ARGB keeps it in the third, so the parts are moved
    // one by one and the alpha is set to opaque: 0x000000FF becomes 0xFFFF0000.
    m_currentColor = Color::MakeARGB(0xFF, GetRValue(chosen), GetGValue(chosen), GetBValue(chosen));
    Invalidate(FALSE);
    ApplyPreview(m_currentColor, 1, CString(), 0);
}

void CSkinSetDlg::OnUserPicture() {
    ChoosePicture();
}

void CSkinSetDlg::ChoosePicture() {
    CFileDialog dialog(TRUE, L"*.jpg", nullptr, OFN_HIDEREADONLY | OFN_ENABLESIZING, kPictureFilter, this);
    // As with the colour picker, the dialog may be gone when the file dialog returns, so the guard
    // is tested before the result is used.
    CWindowGuard guard(this);
    if (dialog.DoModal() != IDOK || !guard)
        return;
    const CString path = dialog.GetPathName();
    // Type 1 takes the GIF route: the file is used where it lies, with no placing step, and the
    // skin changes at once.
    if (DetectImageFileType(path) == 1) {
        m_strChosenPath = path;
        CSkinMngr::GetInstance()->SetGifSkin(true, path, false, false, 0);
        m_nChosenKind = KIND_GIF;
        RefreshSkin();
        return;
    }
    // Hidden before the screen is frozen, so that the user places the picture over what lies
    // behind these windows. OnCaptureDone shows them again.
    ShowWindows(false);
    StartPlacePicture(path);
}

void CSkinSetDlg::ShowWindows(bool show) {
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    CWnd* main = AfxGetMainWnd();
    // A minimised main window is skipped in both directions, so neither hiding nor showing
    // disturbs its state.
    if (main && main->GetSafeHwnd() && !main->IsIconic())
        main->SetWindowPos(nullptr, 0, 0, 0, 0, flags);
    SetWindowPos(nullptr, 0, 0, 0, 0, flags);
    // An open guidance pop-up steps aside too, so it is not part of the frozen screen.
    if (CSkinHelpDlg* help = LiveHelp())
        help->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CSkinSetDlg::DestroyCaptureWnd() {
    if (!m_pCaptureWnd)
        return;
    // The capture object does not delete itself: its window is destroyed first, then the object is
    // freed here. Clearing the pointer lets OnDestroy and the destructor pass over it.
    if (m_pCaptureWnd->GetSafeHwnd())
        m_pCaptureWnd->DestroyWindow();
    delete m_pCaptureWnd;
    m_pCaptureWnd = nullptr;
}

void CSkinSetDlg::StartPlacePicture(const CString& path) {
    // The object is reused for another picture but its old window is not. The mode and the path
    // have to be in place before Create.
    if (m_pCaptureWnd && m_pCaptureWnd->GetSafeHwnd())
        m_pCaptureWnd->DestroyWindow();
    if (!m_pCaptureWnd)
        m_pCaptureWnd = new CCaptureWnd;
    m_pCaptureWnd->m_bPictureMode = 1;
    m_pCaptureWnd->m_strPicturePath = path;
    // A screen that cannot be photographed is reported with UWM_CAPTURE_DONE 0, which brings the windows back.
    m_pCaptureWnd->Create(this, 0);
}

LRESULT CSkinSetDlg::OnCaptureDone(WPARAM wParam, LPARAM) {
    // Here 1 means that a picture was made. With any other value the skin stays as it is, and just
    // the clean-up and the return of the windows below take place.
    if (wParam == 1) {
        // The path is copied out now, because DestroyCaptureWnd below deletes the object that
        // holds it.
        const CString path = m_pCaptureWnd ? m_pCaptureWnd->GetCaptureFilePath() : CString();
        if (!path.IsEmpty()) {
            m_strChosenPath = path;
            m_nChosenKind = KIND_PICTURE;
            CSkinMngr::GetInstance()->SetSkinImage(path, false, false, 0);
            RefreshSkin();
        }
        m_bUseSkin = 1;
        InvalidateRect(&m_rcCheckBox, FALSE);
    }
    DestroyCaptureWnd();
    ShowWindows(true);
    return 0;
}

// ---- Apply, cancel, close

void CSkinSetDlg::OnOK() {
    DestroyHelp();
    CSkinMngr* skin = CSkinMngr::GetInstance();
    // Recent skins are recorded here and not at each preview, so colours that were merely tried
    // out leave no trace in the list. The signed decimal text is what OnLButtonDown and Paint
    // parse back.
    if (m_nChosenKind == KIND_COLOR) {
        CString text;
        text.Format(L"%d", static_cast<int>(m_currentColor));
        skin->AddRecentSkin(KIND_COLOR, text);
        RefreshSkin();
    } else if (m_nChosenKind == KIND_SAMPLE || m_nChosenKind == KIND_PICTURE || m_nChosenKind == KIND_GIF) {
        skin->AddRecentSkin(m_nChosenKind, m_strChosenPath);
    }
    // The applied skin reaches the disk now, not at the next log-out: a crash or a kill must not take it back.
    GetUserConfig().Save();
    // Ending a modeless dialog does not destroy its window, so DestroyWindow must follow. It also
    // deletes this object, which is why it comes last.
    CBaseDlg::OnOK();
    DestroyWindow();
}

void CSkinSetDlg::OnCancel() {
    // The skin has to be restored before DestroyWindow, since the saved initial values go away
    // with the object.
    DestroyHelp();
    RestoreInitialSkin();
    CBaseDlg::OnCancel();
    DestroyWindow();
}

void CSkinSetDlg::OnClose() {
    RestoreInitialSkin();
    // The framework's own handling would only post a cancel that the destroyed window never sees.
    DestroyWindow();
}

void CSkinSetDlg::OnDestroy() {
    // The notice is sent, not posted, so the receiver has handled it while this object still
    // exists. It can drop its pointer before PostNcDestroy deletes the dialog.
    if (m_hNotifyWnd && ::IsWindow(m_hNotifyWnd))
        ::SendMessageW(m_hNotifyWnd, UWM_SKINSET_CLOSED, 0, 0);
    CBaseDlg::OnDestroy();
    // All ways of closing meet here, so the timer, the pop-up and the capture window are released
    // here even when OnOK or OnCancel did not do it.
    KillTimer(kUnfoldTimer);
    DestroyHelp();
    DestroyCaptureWnd();
}

void CSkinSetDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    // Equal widths keep the dialog at 330, while the height may range from 370 to 688. The
    // unfolding timer relies on the upper limit to stop the window at its full height.
    info->ptMinTrackSize = POINT{kFoldedWidth, kFoldedHeight};
    info->ptMaxTrackSize = POINT{kFoldedWidth, kUnfoldedHeight};
}

// ---- Unfolding

void CSkinSetDlg::StartUnfold() {
    // A new press starts the growth again from the folded height; setting a timer with the same id
    // replaces the running one.
    m_nUnfoldHeight = kFoldedHeight;
    SetTimer(kUnfoldTimer, kUnfoldStepMs, nullptr);
}

void CSkinSetDlg::OnTimer(UINT_PTR id) {
    if (id != kUnfoldTimer) {
        CBaseDlg::OnTimer(id);
        return;
    }
    m_nUnfoldHeight += kUnfoldStep;
    // The width asked for is more than the dialog takes: its tracking sizes hold it at 330 and at most 688 high.
    SetWindowPos(nullptr, 0, 0, 400, m_nUnfoldHeight, SWP_NOMOVE | SWP_NOZORDER);
    // Near the foot of the screen the growing dialog moves up rather than out of sight.
    KeepOnScreen();
    Invalidate(FALSE);
    // The test uses the height asked for, not the height the window took. At 685 the growth goes
    // on; at 730 the window is held at 688 and the final layout below is done.
    if (m_nUnfoldHeight <= kUnfoldedHeight)
        return;
    // The recent cells and the bottom buttons keep their old places during the growth and move
    // once, now that the client height is final.
    LayoutRecentCells();
    LayoutPaletteCells();
    LayoutSampleCells();
    LayoutSwatchCells();
    PlaceButtons();
    KillTimer(kUnfoldTimer);
    if (m_pUserColorButton && m_pUserColorButton->GetSafeHwnd())
        m_pUserColorButton->ShowWindow(SW_SHOW);
    // Set last, after the layout: from here on OnPaint, OnMouseMove and OnLButtonDown take in the
    // samples and the palette.
    m_bUnfolded = 1;
    Invalidate(FALSE);
}

// ---- Hover and painting

void CSkinSetDlg::OnMouseMove(UINT flags, CPoint point) {
    if (m_rcCheckBox.PtInRect(point) || m_rcHelpIcon.PtInRect(point))
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    // Each group repaints when a cell is under the mouse, or when none is any more.
    auto track = [this](int& hover, int now, const CRect& area) {
        // Leaving cell 2 for a gap gives -1 against 2 and repaints once, which removes the frame;
        // further moves over empty ground compare -1 with -1 and cost nothing.
        if (now >= 0 || hover != now) {
            hover = now;
            InvalidateRect(&area, FALSE);
        }
    };
    // The whole group is invalidated because the old frame and the new one can be in different
    // cells.
    track(m_nHoverSwatch, CellAt(m_swatchRects, point), GroupArea(m_swatchRects.data(), m_swatchRects.size()));
    if (m_bUnfolded) {
        track(m_nHoverPalette, CellAt(m_paletteRects, point), GroupArea(m_paletteRects.data(), m_paletteRects.size()));
        track(m_nHoverSample, CellAt(m_sampleRects, point), GroupArea(m_sampleRects.data(), m_sampleRects.size()));
    }
    track(m_nHoverRecent, CellAt(m_recentRects, point), GroupArea(m_recentRects.data(), m_recentRects.size()));
    CBaseDlg::OnMouseMove(flags, point);
}

void CSkinSetDlg::OnPaint() {
    // Made before the early return, because it validates the window; otherwise an empty client
    // area would keep asking for WM_PAINT.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    // Done at the first paint, when the dialog is on screen, and once only, so that later repaints
    // do not move the pop-up.
    if (m_bPlaceHelpOnPaint) {
        PlaceHelp();
        m_bPlaceHelpOnPaint = 0;
    }
    // g draws on the DC of memory and must be destroyed before it, which the order of these two
    // declarations ensures.
    VORBEL::CMemDC memory(&dc, &client);
    Graphics g(memory.GetSafeHdc());
    Paint(g, client.Width(), client.Height());
}

void CSkinSetDlg::Paint(Graphics& g, int W, int H) {
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.SetInterpolationMode(InterpolationModeHighQualityBicubic);
    DrawBackground(&g);
    const CSkinMngr* skin = CSkinMngr::GetInstance();
    SolidBrush grey{Color(0xFFCACACA)};
    Pen hover(Color(kHoverColor), 2);
    // Draws nothing for -1. The index must come from CellAt on the same group of cells, since it
    // is not checked against a count.
    auto drawHover = [&](int index, const CRect* cells) {
        if (index >= 0)
            g.DrawRectangle(&hover, ToRectF(cells[index]));
    };

    DrawText(g, L"스킨 사용", L"dotum.bold.11", 10, 10, 60, 20);
    g.FillRectangle(&grey, 70, 14, 248, 1);
    if (Image* box = CResManager::GetGlobalImage(L"login.checkbox.bt"))
        g.DrawImage(box, ToRectF(m_rcCheckBox));
    if (m_bUseSkin) {
        if (Image* check = CResManager::GetGlobalImage(L"login.checkbox.check"))
            g.DrawImage(check, ToRectF(m_rcCheckBox));
    }
    DrawText(g, L"스킨 사용", L"gulim.11", 38, 31, 60, 20);
    if (Image* help = CResManager::GetGlobalImage(L"login.pclogin.btn"))
        g.DrawImage(help, ToRectF(m_rcHelpIcon));

    DrawText(g, L"스킨 선택", L"dotum.bold.11", 10, 60, 70, 20);
    g.FillRectangle(&grey, 70, 64, 248, 1);
    const RectF preview(10, 80, 90, 90);
    // This square shows the skin in use when the dialog opened, not the choice being previewed, so
    // the user can compare the two.
    if (m_bInitialUseSkin) {
        if (m_pCurrentThumbnail) {
            g.DrawImage(m_pCurrentThumbnail, preview);
        } else {
            SolidBrush initial{Color(m_initialColor)};
            g.FillRectangle(&initial, preview);
        }
    } else {
        DrawText(g, L"적용된 스킨 없음", L"dotum.11", 11, 120, 95, 20);
    }
    Pen black(Color(0xFF000000), 1);
    g.DrawRectangle(&black, preview);

    for (int i = 0; i < kSwatchCount; ++i) {
        SolidBrush fill{Color(m_swatchColors[static_cast<std::size_t>(i)])};
        g.FillRectangle(&fill, ToRectF(m_swatchRects[static_cast<std::size_t>(i)]));
    }
    drawHover(m_nHoverSwatch, m_swatchRects.data());

    if (m_bUnfolded) {
        // The alpha bits are forced on so the bars start opaque whatever alpha the stored colour
        // has. A horizontal gradient varies with x alone, so one brush made at y 13 serves the
        // bars at y 193 and 383.
        const ARGB skinColor = skin->m_skinColor | 0xFF000000;
        LinearGradientBrush fade(RectF(67, 13, 250, 2), Color(skinColor), Color(0xFFFFFFFF),
                                 LinearGradientModeHorizontal);
        SolidBrush white{Color(0xFFFFFFFF)};
        DrawText(g, L"이미지 스킨", L"dotum.bold.11", 10, 190, 70, 20);
        // The white bar is one pixel larger on each side than the coloured one drawn over it,
        // which leaves a thin white border.
        g.FillRectangle(&white, 75, 192, 244, 4);
        g.FillRectangle(&fade, 76, 193, 242, 2);
        for (int i = 0; i < kSampleCount; ++i) {
            if (Bitmap* picture = m_samplePreviews[static_cast<std::size_t>(i)]; picture && picture->GetWidth() > 0)
                g.DrawImage(picture, ToRectF(m_sampleRects[static_cast<std::size_t>(i)]));
        }
        const CRect& choose = m_sampleRects[kSampleCount];
        Pen chooseFrame(Color(0xFF5B5B5B), 2);
        g.DrawRectangle(&chooseFrame, ToRectF(choose));
        const REAL x = REAL(choose.left), y = REAL(choose.top);
        DrawText(g, L"사용자", L"dotum.11", x + 17, y + 15, 40, 20);
        DrawText(g, L"이미지", L"dotum.11", x + 17, y + 30, 40, 20);
        DrawText(g, L"선택", L"dotum.11", x + 21, y + 45, 40, 20);
        drawHover(m_nHoverSample, m_sampleRects.data());

        DrawText(g, L"색상 스킨", L"dotum.bold.11", 10, 380, 60, 20);
        g.FillRectangle(&white, 66, 382, 252, 4);
        g.FillRectangle(&fade, 67, 383, 250, 2);
        SolidBrush current{Color(m_currentColor)};
        g.FillRectangle(&current, ToRectF(m_rcUserColor));
        g.DrawRectangle(&black, ToRectF(m_rcUserColor));
        for (int i = 0; i < kPaletteCount; ++i) {
            SolidBrush fill{Color(m_paletteColors[static_cast<std::size_t>(i)])};
            g.FillRectangle(&fill, ToRectF(m_paletteRects[static_cast<std::size_t>(i)]));
        }
        drawHover(m_nHoverPalette, m_paletteRects.data());
    }

    // The heading is placed from the cells and not from H, so the two stay together while the
    // dialog is growing and the cells have not moved yet.
    const int top = m_recentRects[0].top;
    DrawText(g, L"최근 적용 스킨", L"dotum.bold.11", 10, REAL(top - 20), 100, 20);
    g.FillRectangle(&grey, 100, top - 16, 215, 1);
    Pen cellFrame(Color(0xFFFFFFFF), 2);
    for (int c = 0; c < kRecentCount; ++c) {
        const CRect& cell = m_recentRects[static_cast<std::size_t>(c)];
        g.DrawRectangle(&cellFrame, ToRectF(cell));
        // A cell without an entry keeps just its white frame.
        if (static_cast<std::size_t>(c) >= skin->m_recentSkins.size())
            continue;
        const tagRecentSkin& entry = skin->m_recentSkins[static_cast<std::size_t>(c)];
        if (entry.nKind == KIND_COLOR) {
            SolidBrush fill{
                Color(static_cast<ARGB>(static_cast<int>(std::wcstol(entry.strPath.GetString(), nullptr, 10))))};
            g.FillRectangle(&fill, ToRectF(cell));
        } else if (entry.nKind == KIND_SAMPLE) {
            // The number comes from the stored entry, so its range is checked before it selects
            // one of the dialog's own previews.
            if (entry.nNumber >= 0 && entry.nNumber < kSampleCount) {
                Bitmap* picture = m_samplePreviews[static_cast<std::size_t>(entry.nNumber)];
                if (picture && picture->GetWidth() > 0)
                    g.DrawImage(picture, ToRectF(cell));
            }
        } else if (entry.pThumbnail && entry.pThumbnail->GetWidth() > 0) {
            // Pictures and GIFs are drawn from the thumbnail in the list entry, which is borrowed
            // here and not deleted by the dialog.
            g.DrawImage(entry.pThumbnail, ToRectF(cell));
        }
    }
    drawHover(m_nHoverRecent, m_recentRects.data());

    // A faint line, black at 30 of 255 alpha, 6 pixels above the bottom buttons that PlaceButtons
    // puts at H - 32.
    Pen line(Color(0x1E000000), 1);
    g.DrawLine(&line, 0, H - 38, W, H - 38);
}
