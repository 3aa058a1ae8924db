// Private messages the main frame answers for its views, for other parts of the program and for a second instance,
// the login states and the login timer.
#pragma once

#include "platform/base/Win32Constants.h"

#define UWM_LOGIN_REQUEST (WM_USER + 32)         // login view to frame (sent): start the login
#define UWM_TASKBAR_PROGRESS (WM_USER + 38)      // lParam: the taskbar progress state (0 none, 2 normal, 4 error)
#define UWM_LOGIN_REQUEST_MYINFO (WM_USER + 41)  // the frame to itself: the server list arrived
#define UWM_FRAME_LOGOUT (WM_USER + 62)          // 1086: log out (wParam 100: a person asked, may confirm)
#define UWM_FRAME_QUIT (WM_USER + 63)            // 1087: quit
#define UWM_FRAME_ACTIVATE (WM_USER + 64)        // 1088: bring the window to the front
#define UWM_FRAME_OPEN_ROOM (WM_USER + 65)       // 1089: open the room named by the profile value "ROOM"
#define UWM_TRAY_HIDE (WM_USER + 105)            // hide the notification-area icon (before an upgrade)
#define UWM_TRAY_SHOW (WM_USER + 107)            // show it again as it was before (an upgrade that did not happen)
#define UWM_TRAY_NOTIFY (WM_APP + 10)            // the notification-area icon's mouse messages (wParam: icon id)

// wParam of UWM_FRAME_LOGOUT for a log-out a person asked for (tray menu, account strip, second instance).
#define LOGOUT_BY_USER 100
// wParam of UWM_FRAME_QUIT from the updater once the new version has started: the old program must end whatever is
// open, so nothing asks and nothing can be declined.
#define QUIT_BY_UPDATER 1
// wParam of UWM_FRAME_QUIT when the system asks the program to end (the desktop session ends, a terminal's Ctrl+C):
// nobody is there to answer a question, so the program logs out without asking and ends.
#define QUIT_BY_SYSTEM 2

// The one timer that guards the whole login road.
#define LOGIN_TIMER_ID 213354
#define LOGIN_TIMER_PERIOD 20000

enum LoginState {
    LOGIN_STATE_IDLE = 0,
    LOGIN_STATE_CONNECTING = 1,
    LOGIN_STATE_KEY_EXCHANGED = 2,
    LOGIN_STATE_MYINFO_REQUESTED = 3,
    LOGIN_STATE_ACCEPTED = 4,
    LOGIN_STATE_CONTACTS_LOADED = 5,
    LOGIN_STATE_MAIN_VIEW = 6,
    LOGIN_STATE_COMPLETE = 7,
};

// Taskbar progress states.
#define TASKBAR_PROGRESS_NONE 0
#define TASKBAR_PROGRESS_NORMAL 2
#define TASKBAR_PROGRESS_ERROR 4
