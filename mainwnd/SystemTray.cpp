/*
 * Keeps one notification-area icon in step with a tray host that can start late, restart or go
 * away. Create adds the icon and leaves its data in m_tnd; later calls choose through uFlags which
 * of those fields are sent. The hidden, removed and awaiting flags decide what a host restart or
 * ShowIcon does with the icon. Mouse events reach the hidden window's WindowProc and lead to the
 * menu or the default command, both aimed at the application's main window.
 */
#include "mainwnd/SystemTray.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "core/WindowUtils.h"
#include "mainwnd/FrameMessages.h"
#include "mainwnd/MainFrame.h"
#include "platform/system/SystemInfo.h"
#include "res/Resource.h"
#include "ui/SkinMenu.h"
#include "ui/SkinMngr.h"

namespace {

constexpr wchar_t kDefaultTip[] = L"보벨";
constexpr UINT kBalloonTimeoutMs = 20000;

// Follows the user's system setting; a failed query counts as no animation.
bool AnimatesMinimising() {
    ANIMATIONINFO info{sizeof(ANIMATIONINFO), 0};
    return ::SystemParametersInfoW(SPI_GETANIMATION, sizeof(info), &info, 0) && info.iMinAnimate != 0;
}

// A window that is not a CMainFrame gives 0, which ShowTrayMenu treats like any state other than 6
// and 7.
int LoginStateOf(CWnd* window) {
    auto* frame = dynamic_cast<CMainFrame*>(window);
    return frame ? frame->GetLoginState() : 0;
}

// The tray window's own descendants: the notification part replaces the taskbar's rectangle; the clock ends the
// search and cuts itself off.
BOOL CALLBACK FindTrayWnd(HWND hwnd, LPARAM lParam) {
    // Comes in holding the whole tray window's rectangle, which stays as it is when neither child
    // class is found.
    auto* rect = reinterpret_cast<CRect*>(lParam);
    wchar_t name[64] = {};
    ::GetClassNameW(hwnd, name, 64);
    if (std::wcscmp(name, L"TrayNotifyWnd") == 0) {
        ::GetWindowRect(hwnd, rect);
        return TRUE;
    }
    if (std::wcscmp(name, L"TrayClockWClass") == 0) {
        CRect clock;
        ::GetWindowRect(hwnd, &clock);
        // A clock ending more than 5 pixels above the area's bottom is cut off the top, otherwise
        // off the right. With an area of (1700, 1040, 1920, 1080) and a clock of (1830, 1040,
        // 1920, 1080), 1080 is not below 1075, so the right edge becomes 1830.
        if (clock.bottom < rect->bottom - 5)
            rect->top = clock.bottom;
        else
            rect->right = clock.left;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// The shell broadcasts this registered message when its taskbar is created, so the number must
// come from the same text.
const UINT CSystemTray::m_nTaskbarCreatedMsg = ::RegisterWindowMessageW(L"TaskbarCreated");

CSystemTray::CSystemTray() = default;

CSystemTray::~CSystemTray() {
    // The icon is identified by its window and id, so it is deleted while the window still exists.
    RemoveIcon();
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CSystemTray::Create(HICON icon) {
    OSVERSIONINFOW os{};
    os.dwOSVersionInfoSize = sizeof(os);
    ::GetVersionExW(&os);
    m_bEnabled = os.dwMajorVersion >= 4;
    if (!m_bEnabled)
        return FALSE;
    // True from NT version 5 on. It selects the balloon fields in Create and hiding by state,
    // instead of by removal, in HideIcon.
    m_bWin2K = os.dwPlatformId == VER_PLATFORM_WIN32_NT && os.dwMajorVersion > 4;

    if (!GetSafeHwnd() && !CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 0, 0, nullptr, 0))
        return FALSE;

    m_tnd = NOTIFYICONDATAW{};
    m_tnd.cbSize = sizeof(NOTIFYICONDATAW);
    m_tnd.hWnd = m_hWnd;
    m_tnd.uID = kIconId;
    m_tnd.hIcon = icon;
    m_tnd.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_tnd.uCallbackMessage = UWM_TRAY_NOTIFY;
    // At most 127 characters are copied into the zeroed structure, so the last one stays the
    // terminator.
    std::wcsncpy(m_tnd.szTip, kDefaultTip, kMaxTipLength - 1);
    if (m_bWin2K) {
        // An empty balloon: nothing is shown.
        m_tnd.uFlags |= NIF_INFO;
        m_tnd.szInfo[0] = L'\0';
        m_tnd.szInfoTitle[0] = L'\0';
        m_tnd.uTimeout = kBalloonTimeoutMs;
        m_tnd.dwInfoFlags = NIIF_WARNING;
    }
    // Later calls overwrite uFlags, so the full set is kept for adding the icon again with all its
    // fields.
    m_uCreationFlags = m_tnd.uFlags;
    const BOOL added = ::Shell_NotifyIconW(NIM_ADD, &m_tnd);
    m_bHidden = m_bRemoved = !added;
    // Started before the panel (an automatic start at login), the icon is added when a tray host appears.
    m_bAwaitingHost = !added;
    if (m_bWin2K)
        m_tnd.szInfo[0] = L'\0';
    return added;
}

BOOL CSystemTray::RemoveIcon() {
    // Clearing both notes first means that neither a new tray host nor ShowIcon brings back an
    // icon removed on purpose.
    m_bAwaitingHost = FALSE;
    m_hiddenFrom = HiddenFrom::Nothing;
    if (!m_bEnabled || m_bRemoved)
        return m_bRemoved;
    m_tnd.uFlags = 0;
    if (::Shell_NotifyIconW(NIM_DELETE, &m_tnd))
        m_bHidden = m_bRemoved = TRUE;
    return m_bRemoved;
}

BOOL CSystemTray::HideIcon() {
    // Read before it is cleared: an icon still waiting for a host also counts as removed and
    // leaves at the next check, yet ShowIcon must know to resume the wait.
    const BOOL awaitingHost = m_bAwaitingHost;
    m_bAwaitingHost = FALSE;
    m_hiddenFrom = awaitingHost ? HiddenFrom::AwaitingHost : HiddenFrom::Nothing;
    if (!m_bEnabled || m_bRemoved || m_bHidden)
        return TRUE;
    if (!m_bWin2K) {
        // RemoveIcon resets m_hiddenFrom, so the note for ShowIcon can only be set after it.
        const BOOL removed = RemoveIcon();
        if (removed)
            m_hiddenFrom = HiddenFrom::Shown;
        return removed;
    }
    m_tnd.uFlags = NIF_STATE;
    m_tnd.dwState = NIS_HIDDEN;
    m_tnd.dwStateMask = NIS_HIDDEN;
    m_bHidden = ::Shell_NotifyIconW(NIM_MODIFY, &m_tnd);
    if (m_bHidden)
        m_hiddenFrom = HiddenFrom::Shown;
    return m_bHidden;
}

BOOL CSystemTray::ShowIcon() {
    // The note is used up here: a second ShowIcon without a HideIcon between them changes nothing
    // and only reports the present state.
    const HiddenFrom from = std::exchange(m_hiddenFrom, HiddenFrom::Nothing);
    if (!m_bEnabled || from == HiddenFrom::Nothing)
        return !m_bHidden;
    if (from == HiddenFrom::Shown && !m_bRemoved) {
        // The tooltip may have changed while the icon was hidden (a log-out meanwhile).
        m_tnd.uFlags = NIF_STATE | NIF_TIP;
        // A zero state under the NIS_HIDDEN mask clears just that bit and leaves other state bits
        // alone.
        m_tnd.dwState = 0;
        m_tnd.dwStateMask = NIS_HIDDEN;
        if (::Shell_NotifyIconW(NIM_MODIFY, &m_tnd)) {
            m_bHidden = FALSE;
            return TRUE;
        }
    }
    // Not in the tray now: removed to hide it, taken along by a tray host that went meanwhile, or never taken by
    // one. It is added afresh; while no host runs, the next one to start takes it.
    m_tnd.uFlags = m_uCreationFlags;
    if (::Shell_NotifyIconW(NIM_ADD, &m_tnd)) {
        m_bHidden = m_bRemoved = FALSE;
        return TRUE;
    }
    m_bHidden = m_bRemoved = TRUE;
    m_bAwaitingHost = TRUE;
    return FALSE;
}

BOOL CSystemTray::SetTooltipText(LPCTSTR text) {
    if (!m_bEnabled || !text)
        return FALSE;
    m_tnd.uFlags = NIF_TIP;
    // The text is stored even while the icon is hidden or waiting, so that ShowIcon or a later add
    // sends the current one.
    std::wcsncpy(m_tnd.szTip, text, kMaxTipLength - 1);
    m_tnd.szTip[kMaxTipLength - 1] = L'\0';
    if (m_bHidden)
        return TRUE;
    return ::Shell_NotifyIconW(NIM_MODIFY, &m_tnd);
}

// The menu loaded here is thrown away. What lasts is the pair of members, which ShowTrayMenu
// applies to each freshly loaded menu and the double click reads.
BOOL CSystemTray::SetMenuDefaultItem() {
    if (m_DefaultMenuItemID == ID_TRAY_OPEN && !m_DefaultMenuItemByPos)
        return TRUE;
    m_DefaultMenuItemID = ID_TRAY_OPEN;
    m_DefaultMenuItemByPos = FALSE;
    CMenu menu;
    // The icon's id is also the menu's resource id; before Create uID is 0, so the constant stands
    // in.
    if (!menu.LoadMenu(m_tnd.uID ? m_tnd.uID : kIconId))
        return FALSE;
    CMenu* sub = menu.GetSubMenu(0);
    if (!sub)
        return FALSE;
    ::SetMenuDefaultItem(sub->GetSafeHmenu(), m_DefaultMenuItemID, m_DefaultMenuItemByPos);
    menu.DestroyMenu();
    return TRUE;
}

LRESULT CSystemTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Until Create fills m_tnd the callback message is 0, the value of WM_NULL; the second test
    // keeps such messages out.
    if (message == m_tnd.uCallbackMessage && message != 0)
        return OnTrayNotification(wParam, lParam);
    if (message == m_nTaskbarCreatedMsg) {
        AddIconAgain();
        return 0;
    }
    if (message == WM_SETTINGCHANGE) {
        LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (wParam == SPI_SETWORKAREA)
            AddIconAgain();
        return result;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CSystemTray::AddIconAgain() {
    if (!m_bEnabled)
        return;
    m_tnd.uFlags = m_uCreationFlags;
    // This is the late first add. When it fails too, the wait goes on until the next taskbar or
    // work-area message.
    if (m_bAwaitingHost) {
        if (::Shell_NotifyIconW(NIM_ADD, &m_tnd))
            m_bAwaitingHost = m_bHidden = m_bRemoved = FALSE;
        return;
    }
    if (m_bHidden)
        return;
    // An icon that survived (the work area changed, the host did not restart) only takes the saved fields again
    // instead of counting as hidden.
    if (::Shell_NotifyIconW(NIM_ADD, &m_tnd) || ::Shell_NotifyIconW(NIM_MODIFY, &m_tnd))
        return;
    m_bHidden = TRUE;
}

LRESULT CSystemTray::OnTrayNotification(WPARAM wParam, LPARAM lParam) {
    // The callback carries the icon's id in wParam and the mouse message in lParam.
    if (wParam != m_tnd.uID)
        return 0;
    CWnd* target = AfxGetMainWnd();
    if (!target || !target->GetSafeHwnd())
        return 0;
    switch (LOWORD(lParam)) {
        case WM_RBUTTONUP:
            ShowTrayMenu(target);
            break;
        case WM_LBUTTONDBLCLK: {
            target->SetForegroundWindow();
            UINT item = m_DefaultMenuItemID;
            // Until SetMenuDefaultItem runs, the default is position 0, the first entry, so its
            // command id has to be looked up in the menu.
            if (m_DefaultMenuItemByPos) {
                CMenu menu;
                if (!menu.LoadMenu(m_tnd.uID))
                    return 0;
                CMenu* sub = menu.GetSubMenu(0);
                item = sub ? sub->GetMenuItemID(static_cast<int>(m_DefaultMenuItemID)) : 0;
            }
            // A separator has id 0 and posts nothing. Posting lets this notification return before
            // the command runs.
            if (item)
                target->PostMessage(WM_COMMAND, item, 0);
            break;
        }
        default:
            break;
    }
    return 1;
}

void CSystemTray::ShowTrayMenu(CWnd* target) {
    CMenu menu;
    if (!menu.LoadMenu(m_tnd.uID))
        return;
    CMenu* sub = menu.GetSubMenu(0);
    if (!sub) {
        menu.DestroyMenu();
        return;
    }
    HMENU popup = sub->GetSafeHmenu();
    ::SetMenuDefaultItem(popup, m_DefaultMenuItemID, m_DefaultMenuItemByPos);
    ::EnableMenuItem(popup, ID_TRAY_OPEN, MF_BYCOMMAND | (target->IsWindowVisible() ? MF_ENABLED : MF_GRAYED));
    POINT pos{};
    ::GetCursorPos(&pos);
    // The owner must be in the foreground, or the pop-up would stay open when the user clicks
    // elsewhere.
    target->SetForegroundWindow();
    const int state = LoginStateOf(target);
    // Settings and log-out can be chosen only in states 6 and 7; the menu is loaded anew each
    // time, so no greying carries over.
    if (state != 6 && state != 7) {
        ::EnableMenuItem(popup, ID_TRAY_SETTINGS, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
        ::EnableMenuItem(popup, ID_TRAY_LOGOUT, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
    }
    HWND owner = target->GetSafeHwnd();
    if (CSkinMngr::GetInstance()->m_bUseSkinColor) {
        // The skinned menu owns the pop-up from here on: take it out of the loaded menu first.
        ::RemoveMenu(menu.GetSafeHmenu(), 0, MF_BYPOSITION);
        CSkinMenu skin;
        skin.Attach(popup);
        skin.ConvertToOwnerDraw();
        skin.TrackPopupMenu(TPM_RIGHTBUTTON, pos.x, pos.y, target);
    } else {
        ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, pos.x, pos.y, 0, owner, nullptr);
    }
    // The menu runs its own message loop, in which the owner may be destroyed. The empty message
    // completes the foreground switch, so the next pop-up does not close at once.
    if (::IsWindow(owner))
        ::PostMessageW(owner, WM_NULL, 0, 0);
    menu.DestroyMenu();
}

void CSystemTray::HideToTray(CWnd* window) {
    if (!window || !window->GetSafeHwnd())
        return;
    if (AnimatesMinimising()) {
        CRect from;
        window->GetWindowRect(&from);
        CRect to = GetTrayWndRect();
        ::DrawAnimatedRects(window->GetSafeHwnd(), IDANI_CAPTION, &from, &to);
    }
    window->ShowWindow(SW_HIDE);
}

void CSystemTray::RestoreFromTray(CWnd* window) {
    if (!window || !window->GetSafeHwnd())
        return;
    HWND hwnd = window->GetSafeHwnd();
    if (AnimatesMinimising() && !window->IsWindowVisible()) {
        if (::GetParent(hwnd))
            ::SetParent(hwnd, nullptr);
        CRect from = GetTrayWndRect();
        CRect to;
        window->GetWindowRect(&to);
        ::DrawAnimatedRects(hwnd, IDANI_CAPTION, &from, &to);
    }
    ForceForegroundWindow(hwnd);
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

CRect CSystemTray::GetTrayWndRect() {
    CRect rect;
    // Three sources are tried in turn: the tray window itself, the taskbar's reported position,
    // then a corner of the work area.
    if (HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr)) {
        ::GetWindowRect(tray, &rect);
        ::EnumChildWindows(tray, FindTrayWnd, reinterpret_cast<LPARAM>(&rect));
        return rect;
    }
    APPBARDATA bar{};
    bar.cbSize = sizeof(bar);
    if (::SHAppBarMessage(ABM_GETTASKBARPOS, &bar)) {
        const RECT& t = bar.rc;
        // For a bottom bar of (0, 1040, 1920, 1080) the result is (1820, 1040, 1904, 1080); a bar
        // at the side uses its lower end.
        if (bar.uEdge == ABE_LEFT || bar.uEdge == ABE_RIGHT)
            rect.SetRect(t.left, t.bottom - 100, t.right, t.bottom - 16);
        else
            rect.SetRect(t.right - 100, t.top, t.right - 16, t.bottom);
        return rect;
    }
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // A work area ending at (1920, 1040) gives (1770, 1010, 1920, 1040).
    rect.SetRect(work.right - 150, work.bottom - 30, work.right, work.bottom);
    return rect;
}
