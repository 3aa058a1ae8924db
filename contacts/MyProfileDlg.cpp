/*
 * Edits the user's name, status message and photo and keeps the results in members for the caller.
 * The texts come from CMyInfo when the dialog opens and are read back and cleaned in OnOK, which
 * refuses a changed name containing a separator. A photo edit is different: its path is recorded
 * as soon as the editor returns, without waiting for OK. m_pPhoto is only the picture on display.
 * The two push buttons are created in code and freed in OnDestroy.
 */
#include "contacts/MyProfileDlg.h"

#include "contacts/ProfileImgEditDlg.h"

#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/ProfilePhoto.h"
#include "core/VorbelApp.h"
#include "core/WindowUtils.h"
#include "messaging/LineNames.h"
#include "platform/windows/WindowGuard.h"
#include "res/Resource.h"
#include "ui/ImageTextButton.h"
#include "ui/InforDlg.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"

using namespace Gdiplus;

BEGIN_MESSAGE_MAP(CMyProfileDlg, CBaseDlg)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_GETMINMAXINFO()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

constexpr int kShownPhotoSize = 192;
constexpr wchar_t kNameSeparators[] = L"이름에는 쌍점(:)과 쉼표(,)를 쓸 수 없습니다.";

// A typed name or status as it is kept: blanks off both ends, no ideographic space, each line break one blank.
CString Cleaned(CString text) {
    // For example, blanks, a, a line break, b and a blank become a, one blank and b. A lone line
    // feed inside the text is left as it is.
    text.Trim();
    text.Remove(L'\u3000');
    text.Replace(L"\r\n", L" ");
    return text;
}

// The caller owns the returned button; it needs the skin folder's three btn_02 pictures for its
// states.
CImageTextButton* MakeButton(CWnd* parent, LPCWSTR langKey, UINT id, const CRect& rect) {
    const CString skin = theApp.m_strSkinFolder;
    auto* button =
        new CImageTextButton(LangText(langKey), skin + L"btn_02_n.png", skin + L"btn_02_r.png", skin + L"btn_02_o.png");
    button->SetFontName(L"굴림");
    button->SetFontSize(12);
    button->Create(button->m_strCaption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, rect, parent, id);
    return button;
}

}  // namespace

CMyProfileDlg::CMyProfileDlg(Bitmap* photo, CWnd* pParent) : CBaseDlg(IDD_MY_PROFILE, pParent, TRUE) {
    m_backgroundColor = Color(0xFFFFFFFF);
    m_skinFrame.HideSlider();
    m_skinFrame.m_bMainStyle = false;
    m_skinFrame.m_bResizable = false;
    // The frame draws no second text, but it needs a font for one.
    Color mainColor(0xFF2F2F31);
    Color secondColor(0xFF2F2F31);
    Font secondFont(L"굴림", 9, FontStyleRegular, UnitPixel);
    m_skinFrame.SetTitleText(LangText(L"lang.myprofile.title"), CResManager::GetGlobalGdipFont(L"dotum.11"), mainColor,
                             &secondFont, secondColor, L"");
    // A null or empty photo leaves m_pPhoto null, and OnPaint then draws just the mask and the
    // caption.
    if (photo && photo->GetWidth() > 0)
        m_pPhoto.reset(photo->Clone(0, 0, static_cast<INT>(photo->GetWidth()), static_cast<INT>(photo->GetHeight()),
                                    photo->GetPixelFormat()));
}

// After the window was destroyed both pointers are null already, and deleting null does nothing.
CMyProfileDlg::~CMyProfileDlg() {
    delete m_pBtnOk;
    delete m_pBtnCancel;
}

void CMyProfileDlg::DoDataExchange(CDataExchange* pDX) {
    CBaseDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MY_PROFILE_NAME, m_editName);
    DDX_Control(pDX, IDC_MY_PROFILE_STATUS, m_editStatus);
}

BOOL CMyProfileDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    CMyInfo* me = CMyInfo::GetInstance();
    m_editName.SetWindowText(me->GetName());
    m_editStatus.SetWindowText(me->GetStatusMessage());
    const CRect photo(kPhotoRect);
    // The photo's right edge is 86, so the fields start at 96 and, 158 wide, end at 254: 10 pixels
    // short of the dialog's width of 264.
    m_editName.MoveWindow(photo.right + 10, photo.top, 158, 21);
    m_editStatus.MoveWindow(photo.right + 10, photo.top + 27, 158, 48);
    // EM_LIMITTEXT bounds what the user types, not text set by the program, so a longer name
    // already in use stays whole.
    m_editName.SendMessage(EM_LIMITTEXT, kNameLimit, 0);
    m_editStatus.SendMessage(EM_LIMITTEXT, kStatusLimit, 0);
    m_pBtnOk = MakeButton(this, L"lang.ok", IDOK, CRect(56, photo.bottom + 17, 134, photo.bottom + 46));
    m_pBtnCancel = MakeButton(this, L"lang.cancel", IDCANCEL, CRect(139, photo.bottom + 17, 217, photo.bottom + 46));
    return TRUE;
}

void CMyProfileDlg::OnOK() {
    CString name;
    CString status;
    m_editName.GetWindowText(name);
    m_editStatus.GetWindowText(status);
    // The name counts as changed as typed, before any cleaning: a blank added to the old name is a change.
    const bool changed = name != CMyInfo::GetInstance()->GetName();
    // The name travels inside lines that ':' and ',' divide; the dialog stays open for a name without them.
    if (changed && HasLineSeparator(Cleaned(name).GetString())) {
        ShowMessageBox(LangText(L"lang.myprofile.namechar", kNameSeparators), INFOR_BTN_OK, this);
        return;
    }
    // A changed name made of blanks alone cleans to empty, which the caller reads as no change.
    m_strName = changed ? Cleaned(name) : CString();
    m_strStatusMessage = Cleaned(status);
    // The base class ends the dialog, so the results are stored before this call.
    CBaseDlg::OnOK();
}

void CMyProfileDlg::OnLButtonDown(UINT flags, CPoint point) {
    CBaseDlg::OnLButtonDown(flags, point);
    if (!CRect(kPhotoRect).PtInRect(point))
        return;
    // The guard is set up before the editor's message loop runs, since it has to notice the window
    // going away during that time.
    CWindowGuard guard(this);
    const CString path = RunPhotoEditor();
    // The dialog may have been closed under the editor (a log-out ends every dialog).
    if (path.IsEmpty() || !guard)
        return;
    // An earlier edit of this dialog's photo is replaced: its file is not needed any more.
    if (!m_strPhotoPath.IsEmpty() && m_strPhotoPath != path)
        ::DeleteFileW(m_strPhotoPath);
    m_strPhotoPath = path;
    // The full bitmap lives only in this method; the dialog keeps a 192 x 192 thumbnail. So the
    // file is not held open when a later edit deletes it. The editor saves a square crop, so the
    // square thumbnail does not distort it.
    Bitmap loaded(path.GetString());
    m_pPhoto.reset(loaded.GetThumbnailImage(kShownPhotoSize, kShownPhotoSize));
    Invalidate(TRUE);
}

CString CMyProfileDlg::RunPhotoEditor() {
    CProfileImgEditDlg editor(this);
    if (editor.DoModal() != IDOK)
        return CString();
    // The path is copied out before the local editor object is destroyed.
    return CString(editor.GetResultPath().c_str());
}

void CMyProfileDlg::OnDestroy() {
    // The photo and the buttons go while the dialog's window still exists; the pointers are
    // cleared because the destructor deletes them again.
    m_pPhoto.reset();
    delete m_pBtnOk;
    m_pBtnOk = nullptr;
    delete m_pBtnCancel;
    m_pBtnCancel = nullptr;
    CBaseDlg::OnDestroy();
}

void CMyProfileDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize = POINT{kWidth, kHeight};
    info->ptMaxTrackSize = POINT{kWidth, kHeight};
}

void CMyProfileDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    {
        VORBEL::CMemDC mem(&dc, &client);
        Graphics graphics(mem.GetSafeHdc());
        DrawBackground(&graphics);
        graphics.SetSmoothingMode(SmoothingModeAntiAlias);
        graphics.SetInterpolationMode(InterpolationModeHighQualityBicubic);
        const CRect photo(kPhotoRect);
        // The drawing order matters: the photo first, the mask over it, then the white caption on
        // the photo's lower edge.
        if (m_pPhoto)
            FillRoundedImage(photo.left, photo.top, photo.right, photo.bottom, &graphics, m_pPhoto.get());
        if (Image* mask = CResManager::GetGlobalImage(L"myprofile.mask"))
            graphics.DrawImage(mask, photo.left, photo.top, photo.Width(), photo.Height());
        Font font(L"돋움", 12, FontStyleRegular, UnitPixel);
        SolidBrush white(Color(0xFFFFFFFF));
        graphics.DrawString(L"사진편집", -1, &font,
                            PointF(static_cast<REAL>(photo.left + 12), static_cast<REAL>(photo.bottom - 17)), &white);
        Pen line(Color(0xFFE9E9E9), 1);
        graphics.DrawLine(&line, 0, photo.bottom + 9, client.Width(), photo.bottom + 9);
    }
    m_skinFrame.m_bPaintClient = FALSE;
}
