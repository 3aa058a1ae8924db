// Notification-area icons (Shell_NotifyIconW) over the desktop's tray host through QSystemTrayIcon: a
// StatusNotifierItem where the desktop offers one, the XEmbed tray otherwise. The host reports mouse use of an icon
// as the icon's callback message (wParam the icon id, lParam the mouse message), posted to the icon's window. When a
// tray host appears after the program started, every top-level window receives the registered message
// "TaskbarCreated" (a host that goes away takes its icons with it), so owners add their icons again. Hosts on the
// session bus are followed through their watcher's name and announcements, without ever waiting for the bus; an
// X11 tray is looked for at every add.
#pragma once

#include <string>

#include "platform/base/Guid.h"
#include "platform/base/Win32Types.h"

#ifndef NIM_ADD
#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIM_SETFOCUS 0x00000003
#define NIM_SETVERSION 0x00000004

#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010
#define NIF_GUID 0x00000020
#define NIF_REALTIME 0x00000040
#define NIF_SHOWTIP 0x00000080

#define NIS_HIDDEN 0x00000001
#define NIS_SHAREDICON 0x00000002

#define NIIF_NONE 0x00000000
#define NIIF_INFO 0x00000001
#define NIIF_WARNING 0x00000002
#define NIIF_ERROR 0x00000003
#define NIIF_USER 0x00000004
#define NIIF_NOSOUND 0x00000010
#endif

#ifndef ABM_GETTASKBARPOS
#define ABM_GETTASKBARPOS 0x00000005
#define ABE_LEFT 0
#define ABE_TOP 1
#define ABE_RIGHT 2
#define ABE_BOTTOM 3
#endif

// The full notify-icon record; cbSize must be its size.
struct NOTIFYICONDATAW {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    WCHAR szInfo[256];
    union {
        UINT uTimeout;
        UINT uVersion;
    };
    WCHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    GUID guidItem;
    HICON hBalloonIcon;
};
using NOTIFYICONDATA = NOTIFYICONDATAW;
using PNOTIFYICONDATAW = NOTIFYICONDATAW*;

// NIM_ADD adds the icon of (hWnd, uID) (FALSE when it is there already or no tray host runs); NIM_MODIFY changes
// the fields uFlags names (NIF_STATE with NIS_HIDDEN in the mask hides or shows it); NIM_DELETE removes it. A
// non-empty szInfo with NIF_INFO shows a balloon. GUI thread only.
BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);
inline BOOL Shell_NotifyIcon(DWORD m, PNOTIFYICONDATAW d) {
    return Shell_NotifyIconW(m, d);
}

struct APPBARDATA {
    DWORD cbSize;
    HWND hWnd;
    UINT uCallbackMessage;
    UINT uEdge;
    RECT rc;
    LPARAM lParam;
};
using PAPPBARDATA = APPBARDATA*;

// The desktop's panels are not known to programs here: ABM_GETTASKBARPOS finds no taskbar and returns 0.
UINT_PTR SHAppBarMessage(DWORD message, PAPPBARDATA data);

namespace platform {

// What the tray holds of one icon.
struct NotifyIconRecord {
    UINT callbackMessage = 0;
    HICON icon = nullptr;
    std::wstring tip;
    bool hidden = false;
    std::wstring balloonText;  // the last balloon shown, empty when none was
};

// The icon of (hwnd, id) as the tray holds it; false when there is none.
bool GetNotifyIcon(HWND hwnd, UINT id, NotifyIconRecord* record);
// Whether a tray host runs.
bool IsTrayHostAvailable();
// Tests stand in for the desktop's tray host: present or gone, as a real host would be (one that appears
// broadcasts "TaskbarCreated"; one that goes drops every icon).
void SetTrayHostForTesting(bool present);
// Back to the desktop's real tray host, followed as the program follows it.
void UseRealTrayHostForTesting();

}  // namespace platform
