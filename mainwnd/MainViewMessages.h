// Private messages between the main view, its lists and the windows that ask it to open rooms.
#pragma once

#include "chat/ChatMessages.h"
#include "platform/base/Win32Constants.h"

// From the lists to the main view: wParam the event (1103 the new-friends group's close button, WM_LBUTTONDBLCLK
// with lParam a heap std::wstring holding the friend's key, owned by the main view, WM_RBUTTONUP with lParam the
// client point). The key, not the entry: the list may be rebuilt before the message is handled.
#define UWM_LIST_MOUSE_EVENT (WM_USER + 48)
// From the room list: wParam the double-clicked room's entry.
#define UWM_CHATLIST_OPEN_ROOM (WM_USER + 60)
// From the friend list: the left button was released on a friend's picture.
#define UWM_BUDDY_ITEM_CLICKED (WM_USER + 94)
// To the main view: wParam a record whose first wide string is the room id and fourth the room name.
#define UWM_ROOM_OPEN (WM_USER + 17)

// The main view to itself: the group database could not be read at login (wParam 1 set aside, 0 left closed).
#define UWM_GROUPS_UNREADABLE (WM_USER + 9990)

// The list events of UWM_LIST_MOUSE_EVENT.
constexpr unsigned kListEventNewGroupClose = 1103;
