// Private messages the main frame answers for other parts of the program and for a second instance.
#pragma once

#include "platform/base/Win32Constants.h"

#define UWM_FRAME_LOGOUT (WM_USER + 62)     // 1086: log out
#define UWM_FRAME_QUIT (WM_USER + 63)       // 1087: quit
#define UWM_FRAME_ACTIVATE (WM_USER + 64)   // 1088: bring the window to the front
#define UWM_FRAME_OPEN_ROOM (WM_USER + 65)  // 1089: open the room named by the profile value "ROOM"
#define UWM_TASKBAR_PROGRESS (WM_USER + 38)  // lParam: taskbar progress state 2 normal, 4 error, 0 none
#define UWM_TRAY_HIDE (WM_USER + 105)       // hide the notification-area icon (before an upgrade)
#define UWM_TRAY_NOTIFY (WM_APP + 10)       // the notification-area icon's mouse messages
