/*
 * Shows a small pop-up whose window region is a text box joined to a triangular tail. Each call to
 * show it stores the text, anchor and placement, splits the text into lines and lays everything
 * out again: measure, size the box, place the tail, set the region, show. Painting only reads the
 * line list, text origin and line height left by that layout. The window must be created first, as
 * showing does nothing without one. Releasing a mouse button hides the window and posts a message
 * to the owner.
 */
#include "ui/VorbelInfoTip.h"

#include <algorithm>
#include <cmath>

#include "platform/gdiplus/Gdiplus.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"
#include "ui/UiMessages.h"

// There is no paint handler: the whole balloon is drawn while its background is erased, so a
// repaint must ask for erasing too.
BEGIN_MESSAGE_MAP(CVorbelInfoTip, CWnd)
ON_WM_ERASEBKGND()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONUP()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

namespace {

// Lines of a smaller font are still spaced this far apart.
constexpr int kMinLineHeight = 17;
// The box's margins around the text, and the tail's size.
constexpr int kTextLeft = 13;
constexpr int kTextTop = 10;
// The 13-pixel left margin and as much again on the right.
constexpr int kExtraWidth = 26;
// The 10 pixels above the text and 5 below it.
constexpr int kExtraHeight = 15;
// A top or bottom tail is this high and twice as wide at its base; a side tail is this deep.
constexpr int kTail = 7;

}  // namespace

// The class is registered without a cursor, so OnSetCursor has to supply the arrow.
CVorbelInfoTip::CVorbelInfoTip() {
    m_strClassName = AfxRegisterWndClass(0);
}

CVorbelInfoTip::~CVorbelInfoTip() {
    if (m_hWnd)
        DestroyWindow();
}

// Without WS_VISIBLE and with no size, the window stays unseen until the first layout. As an owned
// pop-up it is destroyed by the system together with its owner's window.
BOOL CVorbelInfoTip::CreateTip(CWnd* pOwner) {
    m_pOwner = pOwner;
    return CreateEx(WS_EX_TOOLWINDOW, m_strClassName, L"", WS_POPUP, 0, 0, 0, 0,
                    pOwner ? pOwner->GetSafeHwnd() : nullptr, nullptr);
}

void CVorbelInfoTip::SplitLines(const CString& text, CStringArray& lines) {
    lines.RemoveAll();
    int start = 0;
    // "a\r\n\r\nb" gives "a", an empty line and "b"; "a\r\n" gives only "a".
    for (;;) {
        int separator = text.Find(L"\r\n", start);
        if (separator < 0)
            break;
        lines.Add(text.Mid(start, separator - start));
        start = separator + 2;
    }
    if (start < text.GetLength())
        lines.Add(text.Mid(start));
}

void CVorbelInfoTip::ShowAboveRect(int unused, LPCTSTR text, const RECT* rect, const int* placement, const int* flags1,
                                   const int* flags2) {
    if (!rect)
        return;
    // The layout takes the anchor's height from this rectangle, so it is stored before ShowTip
    // runs. For a rectangle from y 50 to 70 the anchor point is at 50, and the added height of 20
    // puts a balloon with its tail on top at 70.
    m_rcAnchor = *rect;
    POINT anchor{(rect->left + rect->right) / 2, rect->top};
    ShowTip(unused, text, &anchor, placement, flags1, flags2);
}

void CVorbelInfoTip::ShowTip(int, LPCTSTR text, const POINT* anchor, const int* placement, const int*, const int*) {
    if (!m_hWnd)
        return;
    if (anchor)
        m_ptAnchor = *anchor;
    else
        ::GetCursorPos(&m_ptAnchor);
    // No placement means 0: the tail on the top edge and the text not moved down for it.
    m_nPlacement = placement ? *placement : 0;
    m_strText = text ? text : L"";
    SplitLines(m_strText, m_lines);
    LayoutAndShow();
}

void CVorbelInfoTip::LayoutAndShow() {
    // Measure the lines with the GDI font the balloon is sized for.
    CClientDC dc(this);
    CFont* font = CResManager::GetGlobalFont(L"dotum.11");
    CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
    int widest = 0, tallest = 0;
    for (INT_PTR i = 0; i < m_lines.GetSize(); ++i) {
        CRect measured(0, 0, 0, 0);
        // DT_CALCRECT draws nothing; it only grows the rectangle to the text's size.
        dc.DrawText(m_lines[i], &measured, DT_CALCRECT | DT_EXTERNALLEADING);
        widest = std::max(widest, measured.Width());
        tallest = std::max(tallest, measured.Height());
    }
    if (oldFont)
        dc.SelectObject(oldFont);
    // The lines are drawn with the GDI+ font, which can lay a line out wider than the GDI font measures it by more
    // than the right margin: the box is as wide as the wider of the two, so no line loses its end at the border.
    if (Gdiplus::Font* drawn = CResManager::GetGlobalGdipFont(L"dotum.11")) {
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        Gdiplus::StringFormat format;
        for (INT_PTR i = 0; i < m_lines.GetSize(); ++i) {
            Gdiplus::RectF bounds;
            graphics.MeasureString(m_lines[i], m_lines[i].GetLength(), drawn, Gdiplus::PointF(0, 0), &format, &bounds);
            widest = std::max(widest, static_cast<int>(std::ceil(bounds.Width)));
        }
    }

    const int lines = static_cast<int>(m_lines.GetSize());
    m_nLineHeight = std::max(tallest, kMinLineHeight);
    int textHeight = 0;
    if (lines > 0)
        textHeight = tallest >= kMinLineHeight ? lines * tallest : tallest + kMinLineHeight * (lines - 1);
    const int boxWidth = widest + kExtraWidth;
    const int boxHeight = textHeight + kExtraHeight;

    const bool side = m_bSideTail != 0;
    // A side tail takes precedence over the placement bits.
    const bool tailBelow = !side && (m_nPlacement & kTailBelow);
    int windowWidth = boxWidth, windowHeight = boxHeight;
    m_ptText = CPoint(kTextLeft, kTextTop);
    if (side) {
        windowWidth += kTail;
        m_rcBox = CRect(kTail, 0, boxWidth + kTail, boxHeight);
        m_ptText.x += kTail;
    } else {
        windowHeight += kTail;
        m_rcBox = tailBelow ? CRect(0, 0, boxWidth, boxHeight) : CRect(0, kTail, boxWidth, boxHeight + kTail);
        if (m_nPlacement & kTextBelowTail)
            m_ptText.y += kTail;
    }

    int x = 0, y = 0;
    const int anchorHeight = m_rcAnchor.bottom - m_rcAnchor.top;
    if (side) {
        m_ptTail[0] = POINT{kTail, 5};
        m_ptTail[1] = POINT{0, 12};
        m_ptTail[2] = POINT{kTail, 19};
        x = m_ptAnchor.x;
        y = m_ptAnchor.y + anchorHeight / 2 - 9;
    } else {
        // The tail's left end: under the anchor, kept where the box would stick out of the owner.
        RECT bounds{0, 0, 0, 0};
        POINT r = m_ptAnchor;
        if (m_pOwner && ::IsWindow(m_pOwner->GetSafeHwnd())) {
            m_pOwner->GetClientRect(&bounds);
            RECT ownerWindow;
            m_pOwner->GetWindowRect(&ownerWindow);
            r.x -= ownerWindow.left;
            r.y -= ownerWindow.top;
        } else {
            MONITORINFO info{};
            info.cbSize = sizeof(info);
            if (::GetMonitorInfoW(::MonitorFromPoint(m_ptAnchor, MONITOR_DEFAULTTONEAREST), &info))
                bounds = info.rcWork;
        }
        const int half = boxWidth / 2;
        int x0 = 0;
        // The three cases are: no room on the left, room on both sides, no room on the right. With
        // bounds 0 to 400 and a box 200 wide, an anchor at 200 gives 100 - 7 = 93, a centred tail.
        // An anchor at 380 gives min(180, 186) = 180, so the box spans 193 to 393 and stays
        // inside.
        if (!::PtInRect(&bounds, POINT{r.x - half, r.y}))
            x0 = r.x - bounds.left;
        else if (::PtInRect(&bounds, POINT{r.x - half + boxWidth, r.y + 1}))
            x0 = half - kTail;
        else
            x0 = std::min(r.x + boxWidth - bounds.right, boxWidth - 2 * kTail);
        if (tailBelow) {
            m_ptTail[0] = POINT{x0, boxHeight};
            m_ptTail[1] = POINT{x0 + kTail, boxHeight + kTail};
            m_ptTail[2] = POINT{x0 + 2 * kTail, boxHeight};
        } else {
            m_ptTail[0] = POINT{x0, kTail};
            m_ptTail[1] = POINT{x0 + kTail, 0};
            m_ptTail[2] = POINT{x0 + 2 * kTail, kTail};
        }
        // Whatever x0 is, the tail's tip at x0 + kTail lands on the anchor; it is the box that
        // slides sideways.
        x = m_ptAnchor.x - x0 - kTail;
        y = tailBelow ? m_ptAnchor.y - windowHeight + kTail : m_ptAnchor.y + anchorHeight;
    }

    CRgn box, tail, shape;
    box.CreateRectRgnIndirect(&m_rcBox);
    tail.CreatePolygonRgn(m_ptTail, 3, ALTERNATE);
    shape.CreateRectRgn(0, 0, 0, 0);
    shape.CombineRgn(&box, &tail, RGN_OR);
    // The system owns the region after this call, so it is detached to keep the CRgn destructor
    // from deleting it.
    SetWindowRgn(static_cast<HRGN>(shape.Detach()), TRUE);

    // Shown without activation, so the keyboard focus stays where it was.
    SetWindowPos(&wndTop, x, y, windowWidth, windowHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Invalidate(TRUE);
}

BOOL CVorbelInfoTip::OnEraseBkgnd(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    {
        // The inner block ends the GDI+ object first and then the memory DC, before the border is
        // drawn straight onto pDC.
        VORBEL::CMemDC mem(pDC, &client);
        mem.FillSolidRect(client, m_bkColor);
        Gdiplus::Graphics graphics(mem.GetSafeHdc());
        Gdiplus::Font* font = CResManager::GetGlobalGdipFont(L"dotum.11");
        Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000));
        // The lines were measured with the GDI font, and GDI+ lays the same text out a little wider: bounded by
        // the measured width, a line would lose its last word. Each line is drawn whole from its origin and may
        // reach a few pixels into the right margin.
        Gdiplus::StringFormat format;
        for (INT_PTR i = 0; font && i < m_lines.GetSize(); ++i) {
            const Gdiplus::PointF origin(static_cast<Gdiplus::REAL>(m_ptText.x),
                                         static_cast<Gdiplus::REAL>(m_ptText.y + i * m_nLineHeight));
            graphics.DrawString(m_lines[i], m_lines[i].GetLength(), font, origin, &format, &black);
        }
    }
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    // This copies the window's region into an existing one, hence the empty region made above.
    // Framing the copy makes the border follow the tail as well as the box.
    if (GetWindowRgn(static_cast<HRGN>(region.GetSafeHandle())) != ERROR) {
        CBrush border(m_borderColor);
        pDC->FrameRgn(&region, &border, 1, 1);
    }
    return TRUE;
}

// The window is only hidden, so it can be shown again. The message is posted, not sent, so the
// owner acts after the mouse handler has returned.
void CVorbelInfoTip::CloseAndTell(UINT message) {
    ShowWindow(SW_HIDE);
    if (m_pOwner && ::IsWindow(m_pOwner->GetSafeHwnd()))
        m_pOwner->PostMessage(message, 0, 0);
}

void CVorbelInfoTip::OnLButtonUp(UINT, CPoint) {
    CloseAndTell(UWM_INFOTIP_CLOSED);
}

void CVorbelInfoTip::OnRButtonUp(UINT, CPoint) {
    CloseAndTell(UWM_INFOTIP_RIGHT_CLOSED);
}

BOOL CVorbelInfoTip::OnSetCursor(CWnd*, UINT, UINT) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
}
