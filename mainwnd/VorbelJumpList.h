// CVorbelJumpList: the program's jump list: the quit task, the log-out task while logged in, and up to ten recent
// chat rooms that open the room in the running program ("/QUIT", "/LOGOUT", "/ROOM:<id>"). Rebuilt completely on
// every refresh; the desktop keeps the last committed list between refreshes and runs.
#pragma once

#include <vector>

#include "platform/shell/JumpList.h"
#include "platform/windows/Afx.h"

struct GroupListEntry;

class CVorbelJumpList : public CJumpList {
public:
    CVorbelJumpList();
    // Commits the list and ends the thread's use of COM.
    ~CVorbelJumpList() override;

    // Starts a new list with the tasks; false when the desktop has no jump lists.
    BOOL AddTasks(BOOL loggedIn);
    // One recent room; true while more may be added.
    BOOL AddRecentRoom(LPCTSTR arguments, LPCTSTR title, LPCTSTR iconPath);
    // The rooms of the chat-room list in list order: items with a title and an id that may stand on a command line
    // ("/ROOM:" + id), until AddRecentRoom says the list is full or a link fails.
    void AddRecentRooms(const std::vector<GroupListEntry*>& items, LPCTSTR iconPath);

    // A room id goes onto the command line only when it is letters, digits, '+', '_', '-' and '.': the service's
    // one-to-one rooms are the peer's number ("+821023456789"), its group rooms the maker's number, '_' and a
    // counter. Blanks, quotes and ':' (which ends the id when the second instance reads it) keep a room off.
    static bool IsListableRoomId(const CString& roomId);

    int GetRecentRoomCount() const { return m_nRecentRooms; }
    static constexpr int kMaxRecentRooms = 10;

private:
    CString m_strExePath;
    int m_nRecentRooms = 0;
};
