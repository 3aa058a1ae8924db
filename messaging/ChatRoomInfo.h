// One chat room of the room registry, and the records that travel with rooms: an entry of the loaded room list and
// the notice that a buddy shown in chat windows changed.
#pragma once

#include <string>
#include <vector>

#include "messaging/NameNumberPair.h"
#include "platform/base/Win32Types.h"

struct tagChatRoomInfo {
    std::wstring title;  // as registered (the server's room name, a one-to-one room's buddy name) or as rebuilt
    HWND chatWnd = nullptr;
    std::vector<NameNumberPair> members;  // in order of arrival; the user may be among them
    int isGroup = 0;                      // 0: a one-to-one room opened for a buddy
};

struct tagRoomListEntry {
    std::wstring roomId;
    tagChatRoomInfo info;
};

// Posted to every chat window with UWM_ROOM_MEMBERS_UPDATED; the window owns it and deletes it.
struct tagBuddyChangeNotice {
    std::wstring key;
    std::wstring name;
};
