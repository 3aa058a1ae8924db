/*
 * Covers the whole virtual screen with a dimmed picture of itself and lets the user drag out a
 * rectangle, shown in full brightness, to save as a picture file. Creation reads the screen
 * metrics, grabs the screen, builds the dimmed copy and only then shows the window. Mouse handlers
 * change the selection rectangle and invalidate what it touched, and painting rebuilds those parts
 * from the two bitmaps. The outcome goes to the owner as a posted message: 1 for done, 0 for
 * failed, 2 for cancelled. In picture mode no selection can start, and a placement dialog supplies
 * the file instead.
 */
#include "chat/CaptureWnd.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "chat/ChatMessages.h"
#include "chat/OutgoingText.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/VorbelApp.h"
#include "platform/windows/ScreenGrab.h"
#include "res/Resource.h"
#include "ui/ImageSizeDlg.h"
#include "ui/ImageTextButton.h"
#include "ui/MemDC.h"
#include "ui/SkinAdjustWnd.h"
#include "ui/UiMessages.h"

IMPLEMENT_DYNAMIC(CCaptureWnd, CWnd)

BEGIN_MESSAGE_MAP(CCaptureWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
ON_COMMAND(1, OnSend)
ON_COMMAND(2, OnCancelCapture)
ON_MESSAGE(CCaptureWnd::kRaisePlacement, OnRaisePlacement)
END_MESSAGE_MAP()

namespace {

// Counted to both sides of an edge, so with 3 an edge at x = 100 is caught from 97 to 103.
constexpr int kTolerance = 3;
// A side of exactly 20 pixels is kept; 19 or less throws the selection away when the button is
// released.
constexpr int kMinSelection = 20;
constexpr COLORREF kFrameColor = RGB(63, 157, 189);
// These two ids must stay equal to the numbers written in the ON_COMMAND entries of the message
// map, or the buttons reach no handler.
constexpr UINT kSendId = 1;
constexpr UINT kCancelId = 2;
// Entry in the tooltip configuration; once it holds a non-empty value the capture tip is no longer
// shown.
const wchar_t kTipKey[] = L"chat.CaptureWnd";

// Copies a width by height block of the source bitmap, from its point (x, y), to the top-left of the target bitmap.
bool CopyBitmapBlock(HBITMAP target, HBITMAP source, int x, int y, int width, int height) {
    // GDI lets a bitmap be selected into only one device context at a time, so neither bitmap may
    // be selected elsewhere during the call. Both are deselected again before the contexts go,
    // which leaves the caller free to delete them.
    HDC from = ::CreateCompatibleDC(nullptr);
    HDC to = ::CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = ::SelectObject(from, source);
    HGDIOBJ oldTo = ::SelectObject(to, target);
    const BOOL copied = ::BitBlt(to, 0, 0, width, height, from, x, y, SRCCOPY | CAPTUREBLT);
    ::SelectObject(from, oldFrom);
    ::SelectObject(to, oldTo);
    ::DeleteDC(from);
    ::DeleteDC(to);
    return copied != FALSE;
}

}  // namespace

// The function must return a bitmap whose top-left pixel is the top-left of the area. The window
// takes ownership and deletes it; a null pointer here, or a null result, counts as a failed grab.
HBITMAP (*CCaptureWnd::s_grabScreen)(const RECT& area) = platform::GrabScreenArea;

CCaptureWnd::CCaptureWnd() = default;

CCaptureWnd::~CCaptureWnd() {
    // The window has to go while the object is still a CCaptureWnd: in the base class destructor
    // the message map would no longer lead to OnDestroy, and the buttons and the dialog would not
    // be released there.
    if (GetSafeHwnd())
        DestroyWindow();
    DeleteBitmaps();
}

BOOL CCaptureWnd::Create(CWnd* parent, DWORD exStyle) {
    // Set before CreateEx because OnCreate runs inside that call and may already report a failure
    // to the owner. The picture mode flag and picture path are read there too, so they must be set
    // before Create is called.
    m_pOwner = parent;
    return CreateEx(exStyle, AfxRegisterWndClass(0), L"Vorbel Capture Window", WS_POPUP | WS_VISIBLE, CRect(0, 0, 0, 0),
                    parent, 0);
}

void CCaptureWnd::NotifyOwner(WPARAM result) {
    // Posted rather than sent, so the owner acts on it only after the current handler of this
    // window has returned.
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->PostMessage(UWM_CAPTURE_DONE, result, 0);
}

int CCaptureWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // Must come first: it also reads the virtual screen's position and size, which the grab, the
    // dimmed copy and the window placement all use.
    ResetSelection();
    // The grab happens while the window still has an empty rectangle and is not shown, so the
    // picture does not contain the window itself.
    if (!GrabScreen() || !MakeDimmedBitmap()) {
        DeleteBitmaps();
        NotifyOwner(0);
        return -1;
    }
    // Placing the window at the virtual screen's origin makes client coordinates equal to bitmap
    // coordinates. Selection, painting and copying all rely on this and convert nothing between
    // the two.
    SetWindowPos(nullptr, m_nScreenLeft, m_nScreenTop, m_nScreenWidth, m_nScreenHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
    SetFocus();
    CreateButtons();
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    if (m_bPictureMode) {
        m_pImageSizeDlg = new CImageSizeDlg(m_strPicturePath, m_nScreenWidth, m_nScreenHeight, this);
        if (m_pImageSizeDlg->Create(IDD_IMAGE_SIZE, nullptr)) {
            // The handle is kept beside the pointer because the dialog object disappears with its
            // window. Later code tests the handle with IsWindow before it uses the pointer.
            m_hImageSizeDlg = m_pImageSizeDlg->GetSafeHwnd();
            m_pImageSizeDlg->ShowWindow(SW_SHOW);
            PostMessage(kRaisePlacement, 0, 0);
        } else {
            delete m_pImageSizeDlg;
            m_pImageSizeDlg = nullptr;
        }
    }
    CConfig& lang = GetLangConfig();
    m_strTipText.Format(L"%s\r\n%s", lang.GetValue(L"lang.chatdialog.capture.msg1", L"").GetString(),
                        lang.GetValue(L"lang.chatdialog.capture.msg2", L"").GetString());
    m_tip.m_bkColor = 0xFFFFFF;
    m_tip.m_textColor = 0x292929;
    m_tip.m_frameColor = 0xEEEDEB;
    m_tip.m_borderColor = 0x969696;
    m_tip.m_bSideTail = 1;
    m_tip.CreateTip(this);
    return 0;
}

void CCaptureWnd::CreateButtons() {
    const CString skin = theApp.m_strSkinFolder;
    auto make = [&](LPCWSTR caption, UINT id) {
        auto* button =
            new CImageTextButton(caption, skin + L"btn_02_n.png", skin + L"btn_02_r.png", skin + L"btn_02_o.png");
        button->SetFontBold(1);
        button->SetFontSize(12);
        // Without WS_VISIBLE the buttons start hidden; PlaceButtons later moves and shows them but
        // keeps their size, so the position given here does not matter.
        button->Create(caption, WS_CHILD | BS_OWNERDRAW, CRect(190, 80, 300, 110), this, id);
        return button;
    };
    m_pSendButton = make(L"전송", kSendId);
    m_pCancelButton = make(L"취소", kCancelId);
}

void CCaptureWnd::OnDestroy() {
    CWnd::OnDestroy();
    DeleteBitmaps();
    for (CImageTextButton** button : {&m_pSendButton, &m_pCancelButton}) {
        // Child windows still exist while their parent handles WM_DESTROY, so each button's window
        // is destroyed before its C++ object is deleted.
        if (*button && (*button)->GetSafeHwnd())
            (*button)->DestroyWindow();
        delete *button;
        *button = nullptr;
    }
    // The placement dialog deletes itself with its window, which it may already have closed.
    if (m_hImageSizeDlg && ::IsWindow(m_hImageSizeDlg))
        ::DestroyWindow(m_hImageSizeDlg);
    m_hImageSizeDlg = nullptr;
    m_pImageSizeDlg = nullptr;
    if (m_tip.GetSafeHwnd())
        m_tip.DestroyWindow();
}

void CCaptureWnd::DeleteBitmaps() {
    // Handles are set to null after deletion, so this can run on a failed creation, on destruction
    // of the window and again in the destructor without deleting anything twice.
    for (HBITMAP* bitmap : {&m_hScreenBitmap, &m_hDimmedBitmap}) {
        if (*bitmap)
            ::DeleteObject(*bitmap);
        *bitmap = nullptr;
    }
}

void CCaptureWnd::ResetSelection() {
    m_rcSelection.SetRectEmpty();
    m_bSelected = 0;
    m_bPressed = 0;
    m_bShowGuides = 1;
    m_ptAnchor = CPoint(0, 0);
    m_ptLast = CPoint(0, 0);
    // The virtual screen spans all monitors and its origin can be negative: with a 1920-pixel-wide
    // monitor to the left of an equal primary one, left is -1920, width is 3840, and client x = 0
    // is screen x = -1920.
    m_nScreenWidth = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    m_nScreenHeight = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    m_nScreenLeft = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    m_nScreenTop = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
}

BOOL CCaptureWnd::GrabScreen() {
    if (m_hScreenBitmap)
        ::DeleteObject(m_hScreenBitmap);
    const RECT area{m_nScreenLeft, m_nScreenTop, m_nScreenLeft + m_nScreenWidth, m_nScreenTop + m_nScreenHeight};
    m_hScreenBitmap = s_grabScreen ? s_grabScreen(area) : nullptr;
    return m_hScreenBitmap != nullptr;
}

BOOL CCaptureWnd::MakeDimmedBitmap() {
    if (!m_hScreenBitmap || m_nScreenWidth <= 0 || m_nScreenHeight <= 0)
        return FALSE;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = m_nScreenWidth;
    info.bmiHeader.biHeight = -m_nScreenHeight;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel the rows need no padding, which is why the dimming loop can walk the
    // whole buffer as one run of four-byte pixels.
    info.bmiHeader.biSizeImage = static_cast<DWORD>(m_nScreenWidth) * m_nScreenHeight * 4;
    void* bits = nullptr;
    HBITMAP dimmed = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dimmed || !bits) {
        if (dimmed)
            ::DeleteObject(dimmed);
        return FALSE;
    }
    if (!CopyBitmapBlock(dimmed, m_hScreenBitmap, 0, 0, m_nScreenWidth, m_nScreenHeight)) {
        ::DeleteObject(dimmed);
        return FALSE;
    }
    // Halve the contrast toward mid-grey; the fourth byte is cleared.
    auto* pixel = static_cast<BYTE*>(bits);
    const std::size_t count = static_cast<std::size_t>(m_nScreenWidth) * m_nScreenHeight;
    for (std::size_t i = 0; i < count; ++i, pixel += 4) {
        // Black 0 becomes 64, white 255 becomes 64 + 127 = 191, and 128 stays 128. The sum cannot
        // exceed 191, so it fits the byte.
        pixel[0] = static_cast<BYTE>(64 + pixel[0] / 2);
        pixel[1] = static_cast<BYTE>(64 + pixel[1] / 2);
        pixel[2] = static_cast<BYTE>(64 + pixel[2] / 2);
        pixel[3] = 0;
    }
    // The former dimmed bitmap is given up only now that the new one is complete; each failure
    // above leaves it in place.
    if (m_hDimmedBitmap)
        ::DeleteObject(m_hDimmedBitmap);
    m_hDimmedBitmap = dimmed;
    return TRUE;
}

BOOL CCaptureWnd::OnEraseBkgnd(CDC*) {
    // Reports the background as erased without drawing, since OnPaint fills the whole clip area;
    // an erase in between would flicker.
    return TRUE;
}

void CCaptureWnd::OnPaint() {
    // Constructed before the empty-clip test because it is what validates the update region;
    // returning without it would bring WM_PAINT back endlessly.
    CPaintDC dc(this);
    CRect clip;
    dc.GetClipBox(&clip);
    if (clip.IsRectEmpty())
        return;
    VORBEL::CMemDC memory(&dc, &clip);
    DrawBackground(&memory, clip);
    if (!m_bPictureMode) {
        DrawSelectionFrame(&memory);
        if (m_bShowGuides)
            DrawGuides(&memory);
        ShowCaptureTip();
    }
}

void CCaptureWnd::DrawBackground(CDC* pDC, const CRect& clip) {
    CDC picture;
    picture.CreateCompatibleDC(pDC);
    // The old object is selected back at the end so that both bitmaps are free again:
    // CopySelection later selects the screen bitmap into another context, which fails while this
    // one holds it.
    HGDIOBJ old = ::SelectObject(picture.GetSafeHdc(), m_hDimmedBitmap);
    pDC->BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &picture, clip.left, clip.top, SRCCOPY);
    // A normalized copy is used because an edge dragged past its opposite leaves the member inside
    // out until the button is released. The bright part then comes from the undimmed grab at the
    // same coordinates.
    CRect bright = m_rcSelection;
    bright.NormalizeRect();
    if (!bright.IsRectEmpty()) {
        ::SelectObject(picture.GetSafeHdc(), m_hScreenBitmap);
        pDC->BitBlt(bright.left, bright.top, bright.Width(), bright.Height(), &picture, bright.left, bright.top,
                    SRCCOPY);
    }
    ::SelectObject(picture.GetSafeHdc(), old);
}

void CCaptureWnd::DrawSelectionFrame(CDC* pDC) {
    CRect frame = m_rcSelection;
    frame.NormalizeRect();
    if (frame.IsRectEmpty())
        return;
    CBrush brush(kFrameColor);
    pDC->FrameRect(&frame, &brush);
}

void CCaptureWnd::DrawGuides(CDC* pDC) {
    CPen pen(PS_SOLID, 1, kFrameColor);
    CPen* old = pDC->SelectObject(&pen);
    pDC->MoveTo(m_ptGuide.x, 0);
    pDC->LineTo(m_ptGuide.x, m_nScreenHeight);
    pDC->MoveTo(0, m_ptGuide.y);
    pDC->LineTo(m_nScreenWidth, m_ptGuide.y);
    pDC->SelectObject(old);
}

void CCaptureWnd::ShowCaptureTip() {
    // This runs on every paint outside picture mode, so the stored mark is what ends the tip for
    // good once HideCaptureTip has written it.
    if (!GetTooltipConfig().GetValue(kTipKey, L"").IsEmpty() || !m_tip.GetSafeHwnd())
        return;
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    cursor.x += 8;
    const int placement = 10, closeBox = 0, rounded = 0;
    m_tip.ShowTip(0, m_strTipText, &cursor, &placement, &closeBox, &rounded);
}

void CCaptureWnd::HideCaptureTip() {
    if (m_tip.GetSafeHwnd() && m_tip.IsWindowVisible())
        m_tip.ShowWindow(SW_HIDE);
    CConfig& tips = GetTooltipConfig();
    // Writes the mark only when none is stored. Both the first button release and Esc come through
    // here, so either one counts as having seen the tip.
    if (tips.GetValue(kTipKey, L"").IsEmpty())
        tips.SetValue(kTipKey, L"1");
}

// Takes client coordinates and returns the HT code of the part hit, or 0 outside. Later tests
// overwrite earlier ones, which gives the precedence. With a selection from 100 to 200 on both
// axes, the point (98, 98) lies within neither range, so no edge matches, but it is near left and
// top and yields HTTOPLEFT.
int CCaptureWnd::HitTestSelection(int x, int y) const {
    const CRect& s = m_rcSelection;
    const bool nearLeft = std::abs(x - s.left) <= kTolerance, nearRight = std::abs(x - s.right) <= kTolerance;
    const bool nearTop = std::abs(y - s.top) <= kTolerance, nearBottom = std::abs(y - s.bottom) <= kTolerance;
    const bool withinX = s.left <= x && x <= s.right, withinY = s.top <= y && y <= s.bottom;
    // Corners win over edges, edges over the inside.
    int part = s.PtInRect(CPoint(x, y)) ? HTCLIENT : 0;
    if (nearLeft && withinY)
        part = HTLEFT;
    if (nearRight && withinY)
        part = HTRIGHT;
    if (withinX && nearTop)
        part = HTTOP;
    if (withinX && nearBottom)
        part = HTBOTTOM;
    if (nearLeft && nearTop)
        part = HTTOPLEFT;
    if (nearRight && nearTop)
        part = HTTOPRIGHT;
    if (nearLeft && nearBottom)
        part = HTBOTTOMLEFT;
    if (nearRight && nearBottom)
        part = HTBOTTOMRIGHT;
    return part;
}

void CCaptureWnd::OnLButtonDown(UINT flags, CPoint point) {
    m_bPressed = 1;
    if (m_bSelected) {
        m_ptLast = point;
        // The part is fixed for the whole drag, so the pointer keeps hold of the same edge even
        // when it crosses another one.
        m_nDragPart = HitTestSelection(point.x, point.y);
    } else {
        m_ptAnchor = point;
        m_bShowGuides = 0;
        Invalidate(FALSE);
    }
    // Undoes the press in picture mode, so mouse moves cannot begin a selection there.
    if (m_bPictureMode)
        m_bPressed = 0;
    CWnd::OnLButtonDown(flags, point);
}

void CCaptureWnd::OnMouseMove(UINT flags, CPoint point) {
    auto repaintSelection = [this] {
        // Called once before and once after each change, so that both the area left behind and the
        // newly covered one are repainted. The extra pixel on each side covers the border.
        CRect area = m_rcSelection;
        area.NormalizeRect();
        area.InflateRect(1, 1);
        InvalidateRect(&area, FALSE);
    };
    if (m_bPressed && m_bSelected) {
        // Windows can send move messages without any movement; these must not hide the buttons or
        // cause a repaint.
        if (point == m_ptLast)
            return;
        repaintSelection();
        const int dx = point.x - m_ptLast.x, dy = point.y - m_ptLast.y;
        CRect& s = m_rcSelection;
        switch (m_nDragPart) {
            case HTCLIENT:
                s.OffsetRect(dx, dy);
                break;
            case HTLEFT:
                // Edges are moved without normalizing, since swapping left and right in mid-drag
                // would make the remembered part name the wrong side.
                s.left += dx;
                break;
            case HTRIGHT:
                s.right += dx;
                break;
            case HTTOP:
                s.top += dy;
                break;
            case HTBOTTOM:
                s.bottom += dy;
                break;
            case HTTOPLEFT:
                s.left += dx, s.top += dy;
                break;
            case HTTOPRIGHT:
                s.right += dx, s.top += dy;
                break;
            case HTBOTTOMLEFT:
                s.left += dx, s.bottom += dy;
                break;
            case HTBOTTOMRIGHT:
                s.right += dx, s.bottom += dy;
                break;
            default:
                break;
        }
        HideButtons();
        // Each step adds only the distance since the previous one: from 150 to 155 to 160 an edge
        // moves 5 and 5. Without this update the second step would add 10.
        m_ptLast = point;
        repaintSelection();
        return;
    }
    if (m_bPressed) {
        repaintSelection();
        // Built anew from the anchor each time, so a drag may go in any direction: anchor (300,
        // 200) and pointer (250, 260) give left 250, top 200, right 300, bottom 260.
        m_rcSelection.SetRect(m_ptAnchor.x, m_ptAnchor.y, point.x, point.y);
        m_rcSelection.NormalizeRect();
        repaintSelection();
    } else if (m_bShowGuides) {
        auto repaintGuides = [this] {
            // One-pixel strips match the pen width of the guides. They are invalidated at the old
            // position and again at the new one, which avoids repainting the whole screen on each
            // move.
            CRect column(m_ptGuide.x, 0, m_ptGuide.x + 1, m_nScreenHeight);
            CRect row(0, m_ptGuide.y, m_nScreenWidth, m_ptGuide.y + 1);
            InvalidateRect(&column, FALSE);
            InvalidateRect(&row, FALSE);
        };
        repaintGuides();
        m_ptGuide = point;
        repaintGuides();
    }
    CWnd::OnMouseMove(flags, point);
}

void CCaptureWnd::OnLButtonUp(UINT flags, CPoint point) {
    HideCaptureTip();
    // An edge pulled past the opposite one leaves the rectangle inside out: negative, so also too small.
    if (m_rcSelection.Width() < kMinSelection || m_rcSelection.Height() < kMinSelection) {
        // Saved before ResetSelection empties the rectangle. A plain click also ends up here,
        // because its selection is still empty, and the window returns to the state before the
        // first press.
        CRect old = m_rcSelection;
        old.NormalizeRect();
        old.InflateRect(1, 1);
        ResetSelection();
        m_ptGuide = point;
        HideButtons();
        InvalidateRect(&old, FALSE);
        Invalidate(FALSE);  // the guides come back across the whole screen
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        return;
    }
    PlaceButtons();
    // From here on a press adjusts the existing selection instead of starting a new one, and the
    // cursor shapes follow its parts.
    m_bSelected = 1;
    m_bPressed = 0;
    CWnd::OnLButtonUp(flags, point);
}

BOOL CCaptureWnd::OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message) {
    if (!m_bSelected)
        return CWnd::OnSetCursor(pWnd, hitTest, message);
    CPoint point;
    ::GetCursorPos(&point);
    // The message carries no pointer position, so it is read from the system in screen coordinates
    // and converted for the hit test.
    ScreenToClient(&point);
    LPCWSTR cursor = IDC_ARROW;
    switch (HitTestSelection(point.x, point.y)) {
        case HTCLIENT:
            cursor = IDC_HAND;
            break;
        case HTLEFT:
        case HTRIGHT:
            cursor = IDC_SIZEWE;
            break;
        case HTTOP:
        case HTBOTTOM:
            cursor = IDC_SIZENS;
            break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            cursor = IDC_SIZENWSE;
            break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            cursor = IDC_SIZENESW;
            break;
        default:
            break;
    }
    ::SetCursor(::LoadCursorW(nullptr, cursor));
    return TRUE;
}

void CCaptureWnd::PlaceButtons() {
    if (!m_pSendButton || !m_pCancelButton || !m_pSendButton->GetSafeHwnd() || !m_pCancelButton->GetSafeHwnd())
        return;
    CRect selection = m_rcSelection;
    selection.NormalizeRect();
    // The monitor under the selection's bottom-left corner decides how low the buttons may go,
    // because the window itself can span several monitors.
    POINT corner{selection.left, selection.bottom};
    ClientToScreen(&corner);
    RECT monitor{};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR handle = ::MonitorFromPoint(corner, MONITOR_DEFAULTTONEAREST);
    if (handle && ::GetMonitorInfoW(handle, &info))
        monitor = info.rcMonitor;
    else if (!::GetWindowRect(::GetDesktopWindow(), &monitor))
        return;
    POINT monitorBottom{monitor.left, monitor.bottom};
    ScreenToClient(&monitorBottom);
    CRect send, cancel;
    m_pSendButton->GetWindowRect(&send);
    m_pCancelButton->GetWindowRect(&cancel);
    // The pair is centred under the selection: for 100 to 300 and two buttons 110 wide, the middle
    // is 200, so Send starts at 90 and Cancel at 200.
    const int middle = (selection.left + selection.right) / 2;
    const int left = middle - (send.Width() + cancel.Width()) / 2;
    int top = selection.bottom;
    // Buttons that would reach the monitor's lower edge move up into the selection: with bottom
    // 1075, height 30 and monitor bottom 1080, the top becomes 1050.
    if (top + send.Height() >= monitorBottom.y)
        top = monitorBottom.y - send.Height();
    const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW;
    m_pSendButton->SetWindowPos(nullptr, left, top, 0, 0, flags);
    m_pCancelButton->SetWindowPos(nullptr, left + send.Width(), top, 0, 0, flags);
}

void CCaptureWnd::HideButtons() {
    for (CImageTextButton* button : {m_pSendButton, m_pCancelButton})
        if (button && button->GetSafeHwnd() && button->IsWindowVisible())
            button->ShowWindow(SW_HIDE);
}

// Copies from the undimmed grab, so neither the frame nor the buttons appear in the result. The
// caller owns the returned bitmap and must delete it; null means there was no selection or a GDI
// call failed.
HBITMAP CCaptureWnd::CopySelection() const {
    CRect selection = m_rcSelection;
    selection.NormalizeRect();
    if (!m_hScreenBitmap || selection.IsRectEmpty())
        return nullptr;
    HDC screen = ::GetDC(nullptr);
    // Made for the screen's context, since a fresh memory context holds a monochrome bitmap and
    // would yield a monochrome copy.
    HBITMAP copy = ::CreateCompatibleBitmap(screen, selection.Width(), selection.Height());
    ::ReleaseDC(nullptr, screen);
    if (!copy)
        return nullptr;
    if (!CopyBitmapBlock(copy, m_hScreenBitmap, selection.left, selection.top, selection.Width(), selection.Height())) {
        ::DeleteObject(copy);
        return nullptr;
    }
    return copy;
}

CString CCaptureWnd::SaveSelection() {
    HBITMAP selection = CopySelection();
    if (!selection)
        return CString();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::wstring path;
    // Two captures within one second get two files: the second does not overwrite the first, which may still be on
    // its way to the room.
    const bool saved =
        SaveClipboardPicture(selection, CMyInfo::GetInstance()->GetUserFolder(L"temp").str(), local, &path);
    ::DeleteObject(selection);
    return saved ? CString(path.c_str()) : CString();
}

void CCaptureWnd::OnSend() {
    if (m_bPictureMode) {
        if (m_hImageSizeDlg && ::IsWindow(m_hImageSizeDlg) && m_pImageSizeDlg)
            m_strCaptureFile = m_pImageSizeDlg->GetSavedPath();
        NotifyOwner(1);
        return;
    }
    // Stored before the owner is notified, so the path is already in place when the posted message
    // is handled.
    m_strCaptureFile = SaveSelection();
    // A file that could not be written is a failed capture, not a path to a file that is not there.
    NotifyOwner(m_strCaptureFile.IsEmpty() ? 0 : 1);
}

LRESULT CCaptureWnd::OnRaisePlacement(WPARAM, LPARAM) {
    // Showing this window at the end of its creation put it over the frame and its miniature, which the user works
    // with; a desktop without a window manager keeps no window above others by itself.
    if (!m_hImageSizeDlg || !::IsWindow(m_hImageSizeDlg) || !m_pImageSizeDlg)
        return 0;
    // The frame takes the keys (Esc cancels there); then frame and miniature go on top, the miniature uppermost.
    ::SetForegroundWindow(m_hImageSizeDlg);
    // SWP_NOACTIVATE leaves the keyboard with the frame while the order of the windows changes.
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    ::SetWindowPos(m_hImageSizeDlg, HWND_TOP, 0, 0, 0, 0, flags);
    if (CSkinAdjustWnd* preview = m_pImageSizeDlg->m_pPreview; preview && preview->GetSafeHwnd())
        ::SetWindowPos(preview->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, flags);
    return 0;
}

void CCaptureWnd::OnCancelCapture() {
    NotifyOwner(2);
}

BOOL CCaptureWnd::PreTranslateMessage(MSG* pMsg) {
    // Caught before dispatch, because after a click the focus may be on one of the buttons, and
    // the key message would then go to the button instead of this window.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        HideCaptureTip();
        NotifyOwner(2);
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}
