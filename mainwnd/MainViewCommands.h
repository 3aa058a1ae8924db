// The commands of the lists' pop-up menus and the search strip's notice, as the main view receives them.
#pragma once

#include "platform/base/Win32Constants.h"

// From the search strip: wParam non-zero filters with the text in lParam (wide, valid during the call), 0 ends it.
#define UWM_BUDDY_SEARCH (WM_USER + 54)

constexpr unsigned kCmdGroupChat = 32787;
constexpr unsigned kCmdLeaveRoom = 32813;
constexpr unsigned kCmdLeaveAllRooms = 32858;
constexpr unsigned kCmdAddGroup = 32875;
constexpr unsigned kCmdRenameGroup = 32876;
constexpr unsigned kCmdDeleteGroup = 32880;
constexpr unsigned kCmdRemoveFromGroup = 49998;
constexpr unsigned kCmdChatWithGroup = 49999;
constexpr unsigned kCmdCopyToGroupFirst = 50000;
constexpr unsigned kCmdCopyToGroupLast = 51000;
constexpr unsigned kCmdSetFavorite = 32783;
constexpr unsigned kCmdUnsetFavorite = 32811;
constexpr unsigned kCmdHideBuddy = 32784;
constexpr unsigned kCmdBlockBuddy = 32785;

// Notices from the other windows (the chat windows, the settings dialog, the account strip).
#define UWM_CHAT_WINDOW_RECT (WM_USER + 72)       // wParam: RECT*; lParam 1 stores it only the first time
#define UWM_BUDDY_STORE_CHANGED (WM_USER + 74)    // the settings dialog changed friends in the buddy store
#define UWM_MEMO_CHAT (WM_USER + 78)              // the account strip opens the memo room
#define UWM_CHAT_SETTINGS_CHANGED (WM_USER + 82)  // the chat font changed; passed on to every chat window

constexpr unsigned kCmdViewProfile = 32781;
// From the search strip's group-add button: open the find-friend dialog.
#define UWM_OPEN_BUDDY_FIND (WM_USER + 104)
