// The private window messages of the messaging engine's connections and of the login road, with their numbers.
#pragma once

#include "platform/base/Win32Constants.h"

// To a TCP session dispatcher's own event window (posted from the session's I/O thread).
#define UWM_TCP_RECEIVED (WM_USER + 28)   // wParam: heap std::vector<char>, freed by the window procedure
#define UWM_TCP_CLOSED (WM_USER + 29)     // wParam: TCPSession*
#define UWM_TCP_CONNECTED (WM_USER + 30)  // wParam: TCPSession*
#define UWM_TCP_ERROR (WM_USER + 31)      // wParam: TCPSession*, lParam: heap SessionErrorRecord, freed there
// To a file-transfer dispatcher's own event window (posted from the transfer's I/O thread).
// Each carries the transfer's id (TCPFileSession::id), in its record or as lParam.
#define UWM_FILE_PROGRESS (WM_USER + 34)   // wParam: TCPFileSession*, lParam: heap progress record, freed there
#define UWM_FILE_COMPLETED (WM_USER + 35)  // wParam: TCPFileSession*, lParam: the transfer's id
#define UWM_FILE_ERROR (WM_USER + 36)      // wParam: TCPFileSession*, lParam: heap SessionErrorRecord, freed there
// The whole range of connection events, file transfers included, drained when a dispatcher goes.
#define UWM_TCP_EVENT_FIRST (WM_USER + 28)
#define UWM_TCP_EVENT_LAST (WM_USER + 36)

// From the messaging handler to the main frame (all sent, none posted).
#define UWM_SESSION_NOTICE_T (WM_USER + 14)     // wParam: int* number
#define UWM_FORCED_LOGOUT (WM_USER + 15)        // wParam: int* code (FORCED_LOGOUT_*)
#define UWM_SESSION_CLOSED (WM_USER + 29)       // the server closed the connection
#define UWM_SESSION_CONNECTED (WM_USER + 30)    // connected, key exchange line sent
#define UWM_SESSION_STATE (WM_USER + 33)        // wParam 1 failed or lost, 3 reassigned and reconnected, 5 acknowledged
#define UWM_LOGIN_KEY_EXCHANGED (WM_USER + 39)  // wParam 1 key set, 0 no such user
#define UWM_LOGIN_ANSWER (WM_USER + 40)         // wParam 1 login accepted, 0 own profile failed (lParam below)

// lParam of UWM_LOGIN_ANSWER 0: the own-profile request did not reach the web server or got no reply (else 0: the
// reply was no readable "ok", as with a wrong password).
#define LOGIN_ANSWER_WEB_FAILED 7

// From an HTTP transfer's worker threads to its manager's event window.
#define UWM_HTTP_EVENT (WM_APP + 48)  // wParam: task id, lParam: kind (HTTP_EVENT_*)
#define HTTP_EVENT_CONNECTED 0
#define HTTP_EVENT_HEADERS 1
#define HTTP_EVENT_FINISHED 2
#define HTTP_EVENT_PROGRESS 3

#define FORCED_LOGOUT_EXIT 1
#define FORCED_LOGOUT_DISABLE_PC 2
#define FORCED_LOGOUT_UPDATE_PASSWORD 3
#define FORCED_LOGOUT_ANOTHER_PC 4
#define FORCED_LOGOUT_UNINSTALLED 5
#define FORCED_LOGOUT_INVALID_VERSION 6
