/*
 * Shows a short text in a topmost popup near the pointer for as long as the pointer stays in a
 * given region. Create makes one hidden window that is reused: ShowTip measures the text, places
 * the window and starts a timer, and the timer or a click hides it again. ShowTip leaves the
 * region, in screen coordinates, for OnTimer and the text for OnPaint. Without a successful
 * Create, ShowTip does nothing.
 */
#include "ui/DialogTip.h"

#include <algorithm>
#include <string>

namespace {

// DT_CALCRECT only measures. The word-breaking flags have to agree with kDrawFlags, or the painted
// lines would break differently from the measured ones.
constexpr UINT kMeasureFlags =
    DT_WORDBREAK | DT_EXTERNALLEADING | DT_CALCRECT | DT_NOPREFIX | DT_WORD_ELLIPSIS | DT_NOFULLWIDTHCHARBREAK;
// A text taller than the work area shows the lines that fit, the last one ending with an ellipsis.
constexpr UINT kDrawFlags = DT_WORDBREAK | DT_VCENTER | DT_EXTERNALLEADING | DT_NOPREFIX | DT_WORD_ELLIPSIS |
                            DT_NOFULLWIDTHCHARBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS;
constexpr int kMaxWidth = 400;

// Shared by measuring and painting, so both wrap the text at the same width.
DRAWTEXTPARAMS Margins() {
    DRAWTEXTPARAMS params{};
    params.cbSize = sizeof(params);
    params.iLeftMargin = 10;
    params.iRightMargin = 10;
    return params;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialogTip, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDialogTip::~CDialogTip() {
    // Destroyed here, while the derived part still exists, so that OnDestroy can still run for
    // this class.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CDialogTip::Create(CWnd* owner) {
    m_pOwner = owner;
    if (!m_brBackground.m_hObject)
        m_brBackground.CreateSolidBrush(::GetSysColor(COLOR_INFOBK));
    LPCTSTR className = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                            static_cast<HBRUSH>(m_brBackground.m_hObject));
    // Created with no size and without WS_VISIBLE, so nothing appears before ShowTip. The owner is
    // not passed to the system; it serves only for coordinates and the pointer check.
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, className, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr);
}

int CDialogTip::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"굴림");
    return 0;
}

void CDialogTip::ShowTip(LPCWSTR text, const RECT& rect) {
    // A tip already on screen is not replaced: new text is ignored until the current tip is
    // hidden.
    if (!m_hWnd || IsWindowVisible() || !text || !*text)
        return;
    // The caller's rectangle is in the owner's client coordinates and is converted because pointer
    // positions are in screen coordinates. Without an owner it is taken as screen coordinates.
    CRect region(rect);
    if (m_pOwner)
        m_pOwner->ClientToScreen(&region);
    m_rcRegion = region;
    m_strText = text;
    POINT pointer;
    ::GetCursorPos(&pointer);
    if (!region.PtInRect(pointer))
        return;

    // The tip stays inside the work area of the monitor under the pointer: at most as wide and as high, and moved
    // in from its right, bottom, left and top edges.
    CRect work(0, 0, kMaxWidth, 1000);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    const bool onMonitor = ::GetMonitorInfoW(::MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST), &info) != FALSE;
    if (onMonitor)
        work = info.rcWork;
    CRect measured(0, 0, std::min(kMaxWidth, work.Width()), 1000);
    {
        CClientDC dc(this);
        CFont* previous = dc.SelectObject(&m_font);
        DRAWTEXTPARAMS params = Margins();
        std::wstring buffer = m_strText.GetString();
        ::DrawTextExW(dc.m_hDC, buffer.data(), static_cast<int>(buffer.size()), &measured, kMeasureFlags, &params);
        dc.SelectObject(previous);
    }
    const int width = std::max(std::min(static_cast<int>(measured.Width()), work.Width()), 20);
    // Of the 8 extra pixels OnPaint puts 5 above the text. A measured 120 by 24 gives a window of
    // 120 by 32.
    const int height = std::min(static_cast<int>(measured.Height()) + 8, work.Height());

    int x = pointer.x;
    // Placed 16 pixels lower so that the tip does not open right under the pointer.
    int y = pointer.y + 16;
    if (onMonitor) {
        // In a work area from 0 to 1920, a tip 200 wide with the pointer at 1850 moves to 1720.
        // The left and top limits are applied last, so they win if both cannot be met.
        x = std::max(std::min(x, work.right - width), static_cast<int>(work.left));
        y = std::max(std::min(y, work.bottom - height), static_cast<int>(work.top));
    }
    // SWP_NOACTIVATE leaves the keyboard focus where it was.
    SetWindowPos(&wndTopMost, x, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // What already waits for the tip is handled now, so it paints at once.
    MSG msg;
    while (::PeekMessageW(&msg, m_hWnd, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
    UpdateWindow();
    // The pointer is polled, because the tip gets no mouse messages while the pointer is over
    // other windows.
    SetTimer(kPointerTimer, 100, nullptr);
}

void CDialogTip::Hide() {
    KillTimer(kPointerTimer);
    ShowWindow(SW_HIDE);
}

void CDialogTip::OnTimer(UINT_PTR id) {
    if (id != kPointerTimer)
        return;
    POINT pointer;
    ::GetCursorPos(&pointer);
    const HWND under = ::WindowFromPoint(pointer);
    // Being inside the region is not enough: a different window covering it, even a child of the
    // owner, hides the tip. The tip itself counts as inside, since it may lie under the pointer
    // after being moved in from a screen edge.
    const bool overOwnerOrTip = under == m_hWnd || (m_pOwner && under == m_pOwner->m_hWnd);
    if (::PtInRect(&m_rcRegion, pointer) && overOwnerOrTip)
        return;
    Hide();
}

void CDialogTip::OnLButtonDown(UINT, CPoint) {
    Hide();
}

void CDialogTip::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CPen border(PS_SOLID, 1, RGB(0xA6, 0xC0, 0xCB));
    CBrush fill(RGB(0xE7, 0xF3, 0xF8));
    CPen* previousPen = dc.SelectObject(&border);
    CBrush* previousBrush = dc.SelectObject(&fill);
    dc.Rectangle(&client);
    // The previous pen and brush go back before the local ones are destroyed, since a GDI object
    // must not be deleted while selected.
    dc.SelectObject(previousPen);
    dc.SelectObject(previousBrush);

    std::wstring text = m_strText.GetString();
    // Dropping the carriage returns from a copy leaves the '\n' of each "\r\n" as the line break;
    // m_strText stays unchanged.
    text.erase(std::remove(text.begin(), text.end(), L'\r'), text.end());
    CFont* previousFont = dc.SelectObject(&m_font);
    dc.SetTextColor(RGB(0x43, 0x44, 0x46));
    dc.SetBkMode(TRANSPARENT);
    CRect area = client;
    area.top += 5;
    DRAWTEXTPARAMS params = Margins();
    ::DrawTextExW(dc.m_hDC, text.data(), static_cast<int>(text.size()), &area, kDrawFlags, &params);
    dc.SelectObject(previousFont);
}

void CDialogTip::OnDestroy() {
    // Covers a tip destroyed while showing, when Hide has not stopped the timer.
    KillTimer(kPointerTimer);
    CWnd::OnDestroy();
}
