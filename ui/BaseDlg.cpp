/*
 * Connects the window messages of a skinned dialog to its frame object, paints the background for
 * derived dialogs and runs the dialog modally. Frame painting, hit testing, button layout and
 * activation all go through m_skinFrame, with the base class handling what the frame leaves over.
 * OnInitDialog adds the window to the shared open-dialog list and OnDestroy takes it out. RunModal
 * finds the template, disables the parent where needed, creates the dialog, runs the loop, and
 * then restores the parent before it destroys the window.
 */
#include "ui/BaseDlg.h"

#include <algorithm>
#include <climits>

#include "core/MyInfo.h"
#include "core/WindowUtils.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"
#include "ui/UiMessages.h"

using namespace Gdiplus;

namespace {
// The modal result before the dialog has ended: no end code can be this.
constexpr int kNotEnded = INT_MIN;
}  // namespace

IMPLEMENT_DYNAMIC(CBaseDlg, CDialogEx)

BEGIN_MESSAGE_MAP(CBaseDlg, CDialogEx)
ON_WM_NCPAINT()
ON_WM_NCCALCSIZE()
ON_WM_ERASEBKGND()
ON_WM_NCACTIVATE()
ON_WM_SIZE()
ON_WM_ENTERSIZEMOVE()
ON_WM_EXITSIZEMOVE()
ON_WM_SETCURSOR()
ON_WM_SYSCOMMAND()
ON_WM_DESTROY()
ON_MESSAGE(UWM_SKINFRAME_UPDATE, OnSkinFrameUpdate)
ON_WM_ACTIVATE()
ON_WM_NCHITTEST()
ON_MESSAGE(UWM_SKIN_REFRESH, OnSkinRefresh)
END_MESSAGE_MAP()

CBaseDlg::CBaseDlg(UINT templateId, CWnd* parent, BOOL paintClient)
    : CDialogEx(templateId, parent), m_skinFrame(this, paintClient) {}

CBaseDlg::~CBaseDlg() = default;

void CBaseDlg::DoDataExchange(CDataExchange*) {}

// The flag is cleared after the base class has dispatched the paint, so the first WM_PAINT still
// runs with the value given at construction. Clearing it again on later paints changes nothing.
LRESULT CBaseDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CDialogEx::WindowProc(message, wParam, lParam);
    if (message == WM_PAINT)
        m_skinFrame.m_bPaintClient = FALSE;
    return result;
}

// Either style bit is enough, so a dialog with only a thin border counts as well. False while
// there is no window.
bool CBaseDlg::HasCaption() const {
    return m_hWnd && (GetStyle() & (WS_BORDER | WS_DLGFRAME)) != 0;
}

BOOL CBaseDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    // Skinned dialogs never show the system menu or its icon.
    ModifyStyle(WS_SYSMENU, 0);
    OpenDialogList().push_back(m_hWnd);
    return TRUE;
}

BOOL CBaseDlg::PreTranslateMessage(MSG* msg) {
    // The frame sees each message first; one it consumes never reaches the dialog's own keyboard
    // handling.
    if (m_skinFrame.PreTranslateMessage(msg))
        return TRUE;
    return CDialogEx::PreTranslateMessage(msg);
}

// The base class is not called, so the system does not draw its standard frame, not even for a
// dialog without a caption.
void CBaseDlg::OnNcPaint() {
    if (HasCaption())
        m_skinFrame.PaintFrame();
}

void CBaseDlg::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
    m_skinFrame.OnNcCalcSize(calcValidRects, params);
    CDialogEx::OnNcCalcSize(calcValidRects, params);
}

// TRUE reports the background as erased, which avoids a flash of the class brush before the dialog
// paints itself.
BOOL CBaseDlg::OnEraseBkgnd(CDC*) {
    return TRUE;
}

BOOL CBaseDlg::OnNcActivate(BOOL active) {
    if (!HasCaption())
        return CDialogEx::OnNcActivate(active);
    // Default processing would draw the system caption over the skin, so it is skipped. TRUE lets
    // the change of activation go ahead.
    m_skinFrame.PaintFrame();
    return TRUE;
}

void CBaseDlg::OnSize(UINT type, int cx, int cy) {
    CDialogEx::OnSize(type, cx, cy);
    m_skinFrame.LayoutButtons();
}

void CBaseDlg::OnEnterSizeMove() {}
void CBaseDlg::OnExitSizeMove() {}

BOOL CBaseDlg::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    // A caption button or the slider holds the mouse: the cursor stays as it is.
    if (m_skinFrame.m_nPressedPart != CSkinFrame::PRESSED_NONE)
        return TRUE;
    if (hitTest == HTCLOSE || hitTest == HTMINBUTTON || hitTest == HTMAXBUTTON) {
        ::SetCursor(m_skinFrame.m_hHandCursor);
        return TRUE;
    }
    // The eight border and corner codes are consecutive, from 10 to 17. A frame that cannot be
    // resized keeps the current cursor instead of showing a sizing arrow.
    if (hitTest >= HTLEFT && hitTest <= HTBOTTOMRIGHT) {
        if (m_skinFrame.m_bResizable)
            return CDialogEx::OnSetCursor(wnd, hitTest, message);
        return TRUE;
    }
    return CDialogEx::OnSetCursor(wnd, hitTest, message);
}

void CBaseDlg::OnSysCommand(UINT id, LPARAM lParam) {
    CDialogEx::OnSysCommand(id, lParam);
}

void CBaseDlg::OnDestroy() {
    std::vector<HWND>& list = OpenDialogList();
    auto it = std::find(list.begin(), list.end(), m_hWnd);
    // The handle is missing from the list when the window is destroyed before OnInitDialog has
    // added it.
    if (it != list.end())
        list.erase(it);
    CDialogEx::OnDestroy();
}

LRESULT CBaseDlg::OnSkinFrameUpdate(WPARAM, LPARAM) {
    m_skinFrame.ApplyOpacity();
    return 0;
}

void CBaseDlg::OnActivate(UINT state, CWnd* other, BOOL minimized) {
    CDialogEx::OnActivate(state, other, minimized);
    // Set before the repaint, so that the frame is drawn in its new state. Activation by mouse
    // click counts as active too.
    m_skinFrame.m_bActive = state != WA_INACTIVE;
    m_skinFrame.PaintFrame();
}

LRESULT CBaseDlg::OnNcHitTest(CPoint point) {
    const LRESULT hit = m_skinFrame.NcHitTest(point);
    // Zero from the frame means that it claims no part at this point, and the default hit test
    // decides.
    return hit ? hit : CDialogEx::OnNcHitTest(point);
}

LRESULT CBaseDlg::OnSkinRefresh(WPARAM, LPARAM) {
    if (!m_strTitle.empty()) {
        Color main(0xFF000000);
        Color second(0xFF19FFFF);
        Font secondFont(L"굴림", 9, FontStyleRegular, UnitPixel);
        m_skinFrame.SetTitleText(m_strTitle.c_str(), CResManager::GetGlobalGdipFont(L"dotum.11"), main, &secondFont,
                                 second, L"");
    }
    m_skinFrame.ApplyWindowRegion();
    Invalidate(TRUE);
    return 0;
}

void CBaseDlg::DrawBackground(Graphics* graphics) {
    if (!graphics || !m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    const INT w = client.Width();
    const INT h = client.Height();
    CSkinMngr* skin = CSkinMngr::GetInstance();
    if (skin->m_bUseSkinColor) {
        SolidBrush skinBrush(Color(skin->m_skinColor));
        // Starting one row above the client area, the height h + 1 ends exactly at its bottom
        // edge.
        graphics->FillRectangle(&skinBrush, 0, -1, w, h + 1);
        if (skin->m_bUseSkinImage) {
            // The picture continues where the 29-pixel caption leaves off.
            if (Bitmap* picture = CMyInfo::GetInstance()->GetSkinImage())
                graphics->DrawImage(picture, Rect(0, 0, w, h), 1, 29, w, h, UnitPixel);
        }
        // The white veil thickens from alpha 0x32 (50 of 255, about 20 percent) at the top to 0xC8
        // (200, about 78 percent) at row 60. The fill below uses the same 0xC8, so no seam shows;
        // change the two together.
        LinearGradientBrush veil(Rect(0, 0, w, 60), Color(0x32FFFFFF), Color(0xC8FFFFFF), LinearGradientModeVertical);
        graphics->FillRectangle(&veil, 0, 0, w, 60);
        SolidBrush white(Color(0xC8FFFFFF));
        // The height is h rather than h - 60: in a client area 400 high it reaches row 460, and
        // the excess is clipped.
        graphics->FillRectangle(&white, 0, 60, w, h);
    } else {
        SolidBrush background(m_backgroundColor);
        graphics->FillRectangle(&background, 0, 0, w, h);
    }
}

INT_PTR CBaseDlg::RunModal() {
    const platform::DialogTemplate* dialogTemplate = m_lpDialogTemplate;
    // A template name may be a numeric resource id stored in the pointer; only then is it looked
    // up by number.
    if (!dialogTemplate && m_lpszTemplateName && IS_INTRESOURCE(m_lpszTemplateName)) {
        dialogTemplate =
            platform::FindDialogTemplate(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(m_lpszTemplateName)));
    }
    // Leaves before the parent is disabled, so there is nothing to undo.
    if (!dialogTemplate)
        return -1;

    HWND parent = PreModal();
    AfxUnhookWindowCreate();
    CWnd* mainWnd = AfxGetMainWnd();
    const HWND mainHandle = mainWnd ? mainWnd->m_hWnd : nullptr;
    // Remembers that this call did the disabling. A parent that was already disabled, by an outer
    // modal dialog for instance, stays so afterwards.
    bool parentDisabled = false;
    // A message box or profile opened from a chat window leaves the main window usable.
    if (parent && parent != ::GetDesktopWindow() && parent != mainHandle && ::IsWindowEnabled(parent)) {
        ::EnableWindow(parent, FALSE);
        parentDisabled = true;
    }

    // Set before creation, because OnInitDialog runs inside it and may already end the dialog.
    m_nModalResult = kNotEnded;
    try {
        CWnd* parentWnd = parent ? CWnd::FromHandle(parent) : nullptr;
        BOOL created = CreateDlgIndirect(dialogTemplate, parentWnd);
        // A second attempt is made only when the first left no window behind; otherwise this
        // object would be given a second one.
        if (!created && !m_hWnd)
            created = CreateDlgIndirect(dialogTemplate, parentWnd);
        if (created) {
            // A dialog that ended while it was being initialised has its end code already.
            if (m_nModalResult == kNotEnded)
                RunModalLoop(MLF_SHOWONIDLE);
        } else {
            m_nModalResult = -1;
        }
    } catch (...) {
        // An exception from creation or from the loop becomes -1, so the clean-up below still runs
        // and the parent does not stay disabled.
        m_nModalResult = -1;
    }
    if (m_nModalResult == kNotEnded)
        m_nModalResult = -1;

    // The parent is enabled while the dialog still exists. If the dialog vanished first, Windows
    // could not activate the disabled parent and might bring another application's window forward.
    if (parentDisabled && ::IsWindow(parent))
        ::EnableWindow(parent, TRUE);
    // Activation is handed over only if the dialog still has it, so a window the user has switched
    // to is not robbed of it.
    if (parent && ::IsWindow(parent) && m_hWnd && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(parent);
    if (m_hWnd) {
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        DestroyWindow();
    }
    PostModal();
    return m_nModalResult;
}
