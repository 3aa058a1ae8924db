/*
 * Puts an existing control inside a frame window and shows skinned scroll bars in place of its
 * system ones. The control sits in a clipping child, the limit window, which cuts off the strip
 * holding its own bars, and the skinned bars lie over that strip in the frame. Scroll state flows
 * from the control to the bars through a sync timer and the replaced window procedure; input on a
 * bar flows back as WM_VSCROLL or WM_HSCROLL. m_hControl links the two sides, and m_bUpdating
 * mutes the procedure's reactions while the frame itself moves or scrolls the control.
 */
#include "ui/SkinScrollWnd.h"

BEGIN_MESSAGE_MAP(CSkinScrollWnd, CWnd)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_SHOWWINDOW()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_MESSAGE(UWM_SKINSCROLL_NOTIFY, OnSkinScrollNotify)
ON_MESSAGE(UWM_SKINSCROLL_CLICK, OnSkinScrollClick)
END_MESSAGE_MAP()

CSkinScrollWnd::~CSkinScrollWnd() {
    // Never leave a control calling into a wrapper that is gone.
    if (m_hControl && ::IsWindow(m_hControl) &&
        ::GetWindowLongPtr(m_hControl, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this)) {
        ::SetWindowLongPtr(m_hControl, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnOldProc));
        ::SetWindowLongPtr(m_hControl, GWLP_USERDATA, 0);
    }
}

// Needs a live control that has a parent, and a wrapper with no window yet. Returns this on
// success and null otherwise. The wrapper takes the control's place, size and id in the parent,
// and the control becomes its grandchild.
CSkinScrollWnd* CSkinScrollWnd::WrapWindow(CWnd* control) {
    if (!control || !::IsWindow(control->GetSafeHwnd()) || m_hWnd || !control->GetParent())
        return nullptr;
    m_nBarWidth = kBarWidth;
    const HWND hwnd = control->GetSafeHwnd();
    CWnd* parent = control->GetParent();
    CRect rect;
    control->GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    const UINT id = static_cast<UINT>(control->GetDlgCtrlID());
    const DWORD style = control->GetStyle();
    const DWORD exStyle = control->GetExStyle();
    // The size left for the control once its borders move to the wrapper: with a 2 pixel client
    // edge, a 200 by 100 control becomes 196 by 96.
    CSize inner = rect.Size();

    DWORD wrapperStyle = WS_CHILD | (style & WS_VISIBLE);
    DWORD wrapperExStyle = (exStyle & WS_EX_TOOLWINDOW) ? (WS_EX_TOOLWINDOW | WS_EX_TOPMOST) : 0;
    // The wrapper takes over the control's border, so the bars lie inside it.
    if (style & WS_BORDER) {
        wrapperStyle |= WS_BORDER;
        control->ModifyStyle(WS_BORDER, 0);
        inner.cx -= 2 * ::GetSystemMetrics(SM_CXBORDER);
        inner.cy -= 2 * ::GetSystemMetrics(SM_CXBORDER);
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        wrapperExStyle |= WS_EX_CLIENTEDGE;
        control->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
        inner.cx -= 2 * ::GetSystemMetrics(SM_CXEDGE);
        inner.cy -= 2 * ::GetSystemMetrics(SM_CXEDGE);
    }
    if (!CreateEx(wrapperExStyle, nullptr, L"SkinScrollBarFrame", wrapperStyle, rect, parent, id))
        return nullptr;
    CRect client;
    GetClientRect(&client);
    m_wndLimit.Create(nullptr, L"LIMIT", WS_CHILD | WS_VISIBLE, client, this, kLimitId);
    m_horzBar.Create(WS_CHILD | SBS_HORZ, CRect(0, 0, 0, 0), this, kHorzBarId);
    m_vertBar.Create(WS_CHILD | SBS_VERT, CRect(0, 0, 0, 0), this, kVertBarId);

    control->SetParent(&m_wndLimit);
    // The handle and the user data are set before the procedure is replaced, because
    // WrappedWndProc finds the wrapper through GWLP_USERDATA and its handlers use m_hControl. The
    // control must not keep data of its own in that slot.
    m_hControl = hwnd;
    ::SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_pfnOldProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSkinScrollWnd::WrappedWndProc)));
    // From here on PostNcDestroy deletes the object, so a wrapper must be created with new.
    m_bDeleteWithWindow = true;
    // The frame is recalculated even when nothing moves, so the bars are placed at once.
    ::SetWindowPos(hwnd, nullptr, 0, 0, inner.cx, inner.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_FRAMECHANGED);
    // A window made hidden starts its sync when it is first shown.
    if (OnScreen(m_hWnd))
        StartSync();
    return this;
}

// Passes most messages to the control's previous procedure first and reacts to the outcome
// afterwards. WM_DESTROY and the hit test of a control with a vertical bar are dealt with before
// that call.
LRESULT CALLBACK CSkinScrollWnd::WrappedWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* wrapper = reinterpret_cast<CSkinScrollWnd*>(::GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (!wrapper)
        return ::DefWindowProc(hwnd, message, wParam, lParam);
    // Copied to a local because Unwrap can delete the wrapper, and the WM_DESTROY call still needs
    // the procedure after that.
    const WNDPROC previous = wrapper->m_pfnOldProc;
    if (message == WM_DESTROY) {
        wrapper->Unwrap();
        return ::CallWindowProc(previous, hwnd, message, wParam, lParam);
    }
    if (message == WM_NCHITTEST && (::GetWindowLong(hwnd, GWL_STYLE) & WS_VSCROLL)) {
        CRect window;
        ::GetWindowRect(hwnd, &window);
        // Only the strip as wide as the skinned bar counts as scroll bar. For a window from x 100
        // to 300 and a bar width of 14, x 285 is client area and 286 is not, since PtInRect leaves
        // out the right edge.
        window.right -= wrapper->m_nBarWidth;
        return window.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) ? HTCLIENT : HTVSCROLL;
    }
    const LRESULT result = ::CallWindowProc(previous, hwnd, message, wParam, lParam);
    // The previous procedure may have destroyed the control, and the wrapper with it.
    wrapper = reinterpret_cast<CSkinScrollWnd*>(::GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (!wrapper || wrapper->m_bUpdating)
        return result;
    switch (message) {
        case WM_SHOWWINDOW:
            // Callers show or hide the control itself, so the frame around it has to follow.
            wrapper->ShowWindow(wParam ? SW_SHOW : SW_HIDE);
            break;
        case WM_ERASEBKGND: {
            // An erase often follows a change of content, so the bars are brought up to date here
            // without waiting for the next timer tick.
            const DWORD style = static_cast<DWORD>(::GetWindowLong(hwnd, GWL_STYLE));
            if (style & WS_VSCROLL)
                wrapper->SyncBar(SB_VERT, wrapper->m_vertBar);
            if (style & WS_HSCROLL)
                wrapper->SyncBar(SB_HORZ, wrapper->m_horzBar);
            // The control paints when its window comes back on screen (shown or restored).
            if (!wrapper->m_bSyncRunning && OnScreen(wrapper->m_hWnd))
                wrapper->StartSync();
            break;
        }
        case WM_NCPAINT:
        case WM_PAINT:
            if (!wrapper->m_bSyncRunning && OnScreen(wrapper->m_hWnd))
                wrapper->StartSync();
            break;
        case WM_NCCALCSIZE:
            // lParam points to NCCALCSIZE_PARAMS only when wParam is nonzero. The previous
            // procedure has already filled in the client rectangle that is adjusted here.
            if (wParam)
                wrapper->OnControlNcCalcSize(reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
            break;
        default:
            break;
    }
    return result;
}

// Copies the control's range, page and position to a bar, and returns false without touching the
// bar when they already match, so repeated timer ticks cause no redraw. The bar is enabled while
// nMax reaches nPage: with a page of 100, a range of 0 to 99 disables it and 0 to 100 enables it.
bool CSkinScrollWnd::SyncBar(int which, CSkinScrollBar& bar) {
    SCROLLINFO control{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hControl, which, &control);
    SCROLLINFO current{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    bar.GetScrollInfo(&current, SIF_ALL);
    if (control.nMin == current.nMin && control.nMax == current.nMax && control.nPage == current.nPage &&
        control.nPos == current.nPos)
        return false;
    control.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    bar.SetScrollInfo(&control, TRUE);
    // Content that fits leaves nothing to scroll.
    bar.EnableWindow(control.nMax >= static_cast<int>(control.nPage));
    return true;
}

void CSkinScrollWnd::OnControlNcCalcSize(NCCALCSIZE_PARAMS* params) {
    const DWORD style = static_cast<DWORD>(::GetWindowLong(m_hControl, GWL_STYLE));
    const bool leftBar = (::GetWindowLong(m_hControl, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
    // The system reserved its own bar width, and the difference goes back to the client area. With
    // a system width of 17 and a skinned width of 14, a client right edge of 183 in a 200 pixel
    // control becomes 186, leaving 14 pixels for the bar.
    const int giveBack = ::GetSystemMetrics(SM_CXVSCROLL) - m_nBarWidth;
    RECT& client = params->rgrc[0];
    if (style & WS_VSCROLL) {
        if (leftBar)
            client.left -= giveBack;
        else
            client.right += giveBack;
    }
    if (style & WS_HSCROLL)
        client.bottom += giveBack;
    // The rectangle is in the coordinates of "LIMIT"; the bars are children of the wrapper.
    CPoint limitOrigin(0, 0);
    // With a bar on the left, the limit window starts one bar width inside the wrapper, so its
    // origin has to be added to the bar rectangles.
    m_wndLimit.MapWindowPoints(this, &limitOrigin, 1);
    if (style & WS_VSCROLL) {
        CRect bar = leftBar ? CRect(client.left - m_nBarWidth, client.top, client.left, client.bottom)
                            : CRect(client.right, client.top, client.right + m_nBarWidth, client.bottom);
        bar.OffsetRect(limitOrigin);
        m_vertBar.MoveWindow(&bar);
        m_vertBar.ShowWindow(SW_SHOW);
    } else {
        m_vertBar.ShowWindow(SW_HIDE);
    }
    if (style & WS_HSCROLL) {
        CRect bar(leftBar ? client.left : 0, client.bottom, client.right, client.bottom + m_nBarWidth);
        bar.OffsetRect(limitOrigin);
        m_horzBar.MoveWindow(&bar);
        m_horzBar.ShowWindow(SW_SHOW);
    } else {
        m_horzBar.ShowWindow(SW_HIDE);
    }
    // Posted, not sent, so that the limit window and the control move after the current size
    // calculation has returned. wParam tells whether there is a vertical bar, lParam whether it is
    // on the left.
    PostMessage(UWM_SKINSCROLL_NOTIFY, (style & WS_VSCROLL) ? 1 : 0, leftBar ? 1 : 0);
}

// Shrinks the limit window so that it clips the control's own bar strips. In a 200 pixel wide
// wrapper with a 14 pixel bar, a right bar gives a limit from 0 to 186. A left bar gives 14 to 200
// with the control at -14, so the control still starts at the wrapper's left edge.
LRESULT CSkinScrollWnd::OnSkinScrollNotify(WPARAM wParam, LPARAM lParam) {
    // The message is queued, so the control may have been unwrapped before it arrives.
    if (!m_hControl)
        return 0;
    m_bUpdating = true;
    CRect limit;
    GetClientRect(&limit);
    // Reads the bar's own style bit, because IsWindowVisible would also be false while a parent is
    // hidden.
    if (m_horzBar.GetStyle() & WS_VISIBLE)
        limit.bottom -= m_nBarWidth;
    int controlX = 0;
    if (wParam && !lParam) {
        limit.right -= m_nBarWidth;
    } else if (wParam && lParam) {
        limit.left += m_nBarWidth;
        controlX = -m_nBarWidth;
    }
    m_wndLimit.MoveWindow(&limit, TRUE);
    ::SetWindowPos(m_hControl, nullptr, controlX, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_bUpdating = false;
    return 0;
}

LRESULT CSkinScrollWnd::OnSkinScrollClick(WPARAM, LPARAM) {
    ::SetFocus(m_hControl);
    return 0;
}

void CSkinScrollWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // The control gets the full client size, its bar strips included. Its WM_NCCALCSIZE then
    // places the skinned bars and posts the message that refits the limit window. While WrapWindow
    // is still creating the frame, m_hControl is null and nothing happens.
    if (m_hControl)
        ::SetWindowPos(m_hControl, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void CSkinScrollWnd::OnPaint() {
    // The children cover the wrapper.
    CPaintDC dc(this);
}

BOOL CSkinScrollWnd::OnEraseBkgnd(CDC*) {
    return FALSE;
}

bool CSkinScrollWnd::OnScreen(HWND hwnd) {
    // A window inside a minimised top-level window still counts as visible, so the root is checked
    // as well.
    return hwnd && ::IsWindowVisible(hwnd) && !::IsIconic(::GetAncestor(hwnd, GA_ROOT));
}

void CSkinScrollWnd::StartSync() {
    if (!m_hControl || m_bSyncRunning)
        return;
    m_bSyncRunning = true;
    SetTimer(kSyncTimer, kSyncMs, nullptr);
    // Syncs at once, so the bars do not show old values until the first tick.
    SyncShownBars();
}

void CSkinScrollWnd::StopSync() {
    if (!m_bSyncRunning)
        return;
    m_bSyncRunning = false;
    KillTimer(kSyncTimer);
}

void CSkinScrollWnd::SyncShownBars() {
    // A bar being dragged is left alone, since copying the control's position could pull the thumb
    // away from the mouse.
    if ((m_vertBar.GetStyle() & WS_VISIBLE) && !m_vertBar.IsDragging())
        SyncBar(SB_VERT, m_vertBar);
    if ((m_horzBar.GetStyle() & WS_VISIBLE) && !m_horzBar.IsDragging())
        SyncBar(SB_HORZ, m_horzBar);
}

void CSkinScrollWnd::OnShowWindow(BOOL show, UINT status) {
    CWnd::OnShowWindow(show, status);
    // The wrapper is not visible yet while it is told it will be: what decides is the window it is shown in.
    if (!show)
        StopSync();
    else if (CWnd* parent = GetParent(); parent && OnScreen(parent->GetSafeHwnd()))
        StartSync();
}

void CSkinScrollWnd::OnTimer(UINT_PTR id) {
    if (id != kSyncTimer) {
        CWnd::OnTimer(id);
        return;
    }
    // The window it is in was hidden or minimised.
    if (!OnScreen(m_hWnd)) {
        // The timer does not run while nothing can be seen. OnShowWindow or the control's next
        // paint starts it again.
        StopSync();
        return;
    }
    SyncShownBars();
}

// Forwards a bar's input to the control with lParam 0, the form a window's own standard scroll bar
// uses. m_bUpdating keeps WrappedWndProc from syncing halfway through.
void CSkinScrollWnd::Scroll(UINT message, UINT code, UINT position) {
    m_bUpdating = true;
    ::SendMessage(m_hControl, message, MAKEWPARAM(code, position), 0);
    m_bUpdating = false;
    // During a thumb drag the bar keeps its own state. After other codes it takes over the
    // position the control settled on, which may differ from the one requested.
    if (code == SB_THUMBTRACK || !::IsWindow(m_hControl))
        return;
    CSkinScrollBar& bar = message == WM_VSCROLL ? m_vertBar : m_horzBar;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hControl, message == WM_VSCROLL ? SB_VERT : SB_HORZ, &info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    bar.SetScrollInfo(&info, TRUE);
}

void CSkinScrollWnd::OnVScroll(UINT code, UINT position, CScrollBar*) {
    Scroll(WM_VSCROLL, code, position);
}
void CSkinScrollWnd::OnHScroll(UINT code, UINT position, CScrollBar*) {
    Scroll(WM_HSCROLL, code, position);
}

// Lets CWnd's scroll functions, when called on the wrapper, reach the skinned bars. The casts are
// needed because the method is const but returns a pointer that allows changes.
CScrollBar* CSkinScrollWnd::GetScrollBarCtrl(int bar) const {
    if (bar == SB_HORZ)
        return const_cast<CSkinScrollBar*>(&m_horzBar);
    if (bar == SB_VERT)
        return const_cast<CSkinScrollBar*>(&m_vertBar);
    return nullptr;
}

void CSkinScrollWnd::GetVertScrollInfo(SCROLLINFO* info) {
    if (!info)
        return;
    // Every field is filled whatever the caller's mask says; the mask is put back afterwards.
    const UINT mask = info->fMask;
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = SIF_ALL;
    m_vertBar.SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info));
    info->fMask = mask;
}

void CSkinScrollWnd::SetIndexMarkers(int contentHeight, const CScrollIndexEntries& entries) {
    m_markers.RemoveAll();
    CRect bar;
    m_vertBar.GetWindowRect(&bar);
    // The arrows are as long as the bar is wide, so a bar of 14 by 228 has a track of 200.
    const int track = bar.Height() - 2 * bar.Width();
    if (contentHeight > 0) {
        for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
            const tagScrollIndexEntry& entry = entries.GetAt(i);
            // Scales a content position to the track and adds the first arrow: with a track of
            // 200, a content height of 1000 and a bar width of 14, position 500 gives y 114. The
            // product is 64-bit so that large positions do not overflow.
            const int y = static_cast<int>(static_cast<long long>(entry.nPos) * track / contentHeight) + bar.Width();
            // Drops letters that would crowd the one above: after y 114 the next must be at least
            // 128. Entries are therefore expected in ascending order of position.
            if (m_markers.IsEmpty() || y > m_markers.GetAt(m_markers.GetUpperBound()).nY + 13) {
                tagScrollIndexMarker marker;
                marker.chLetter = entry.chLetter;
                marker.nPos = entry.nPos;
                marker.nY = y;
                m_markers.Add(marker);
            }
        }
    }
    // The bar keeps a pointer to this member array, so the markers are refilled in place and must
    // live as long as the bar uses them.
    m_vertBar.SetIndexMarkers(&m_markers);
    if (m_vertBar.GetSafeHwnd())
        m_vertBar.Invalidate(FALSE);
}

// Runs while the control handles WM_DESTROY. Clearing the user data and m_hControl first turns the
// other handlers into no-ops for the rest of the teardown.
void CSkinScrollWnd::Unwrap() {
    const HWND control = m_hControl;
    ::SetWindowLongPtr(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnOldProc));
    ::SetWindowLongPtr(control, GWLP_USERDATA, 0);
    m_hControl = nullptr;
    // When the wrapper goes with its own parent, its window is already on the way out and deletes it later.
    if (!::IsWindow(m_hWnd))
        return;
    StopSync();
    // The control goes back to the wrapper's parent before the frame is destroyed; as a descendant
    // it would otherwise be destroyed along with it, in the middle of its own WM_DESTROY.
    CWnd* parent = GetParent();
    CRect rect;
    GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    ::SetParent(control, parent->GetSafeHwnd());
    ::MoveWindow(control, rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
    DestroyWindow();  // deletes this
}

// MFC calls this last, after the window is gone. The flag is set late in WrapWindow, so a wrapper
// whose frame could not be created still belongs to the caller.
void CSkinScrollWnd::PostNcDestroy() {
    if (m_bDeleteWithWindow)
        delete this;
}
