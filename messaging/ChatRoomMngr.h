// The room registry: every chat room of the user with its title, members and chat window. Incoming messages and
// notices are routed to a room's chat window through it; the main view and the chat windows register rooms and
// windows and change members through it; it keeps the main view's chat-room list in step. At login it loads the
// server's room list on a worker, whose result is applied here on the GUI thread.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "messaging/ChatRoomInfo.h"
#include "messaging/IChatRoomList.h"
#include "messaging/LoaderThread.h"
#include "messaging/Utf16Order.h"
#include "platform/base/Win32Types.h"

class CSocketMDataHandler;

using ChatRoomMap = std::map<std::wstring, tagChatRoomInfo, Utf16Less>;

class CChatRoomMngr {
public:
    // A registry serving the given messaging handler (null: the process-wide one). Creates its hidden window, so it
    // is made on the GUI thread.
    explicit CChatRoomMngr(CSocketMDataHandler* handler = nullptr);
    ~CChatRoomMngr();
    CChatRoomMngr(const CChatRoomMngr&) = delete;
    CChatRoomMngr& operator=(const CChatRoomMngr&) = delete;

    // The main view's chat-room list, and the main frame, which receives the room-list messages.
    // The room group belongs to the list it was added to: another list (or none) starts without one.
    void SetChatList(IChatRoomList* list) {
        if (list != m_chatList)
            m_roomGroup = nullptr;
        m_chatList = list;
    }
    IChatRoomList* GetChatList() const { return m_chatList; }
    void SetNotifyWindow(HWND window) { m_notifyWnd = window; }
    HWND GetNotifyWindow() const { return m_notifyWnd; }
    GroupListEntry* GetRoomGroup() const { return m_roomGroup; }
    const ChatRoomMap& GetRooms() const { return m_rooms; }

    // The registered room, or null; valid until the room is removed.
    tagChatRoomInfo* FindRoom(const std::wstring& roomId);
    // The room's chat window; null when the room is not registered or has none.
    HWND GetChatWindow(const std::wstring& roomId) const;
    void SetChatWindow(const std::wstring& roomId, HWND window);
    // Registers a one-to-one room (the peer's id as room id) with its list item.
    void OpenRoom(const std::wstring& roomId, const std::wstring& name);
    // Registers a group room unless the id is registered already.
    void AddRoom(const std::vector<NameNumberPair>& members, bool addToList, const std::wstring& roomId,
                 const std::wstring& title);
    // Registers the entry when the id is new (a registered room keeps its entry) and, with addToList, gives the room
    // a list item titled from its members.
    void RegisterRoom(const tagChatRoomInfo& entry, bool addToList, const std::wstring& roomId);
    // Forgets the room (its chat window is neither closed nor told) and removes its list item.
    void RemoveRoom(const std::wstring& roomId);
    // Rebuilds the room's title from its members (the text is not used) and updates or adds its list item.
    void SetRoomMembers(const std::wstring& roomId, const std::wstring& text);
    // Members who joined; one already present is not added again.
    void AddMembers(const std::vector<NameNumberPair*>& members, const std::wstring& roomId);
    // A member who left; when it is the user, the room's chat window is destroyed and the room removed.
    void RemoveMembers(const std::wstring& roomId, const std::wstring& number);
    // The buddy store's name of the member when it knows the member, else the room's; empty when there is none.
    std::wstring GetMemberName(const std::wstring& roomId, const std::wstring& number);
    // A chat window added a bubble: the list item moves to the top (with a text), shows the time, the text and the
    // unread count.
    void UpdateChatListEntry(const std::wstring& roomId, const wchar_t* lastText, int unreadCount);
    // Posts UWM_ROOM_MEMBERS_UPDATED with a new notice to every open chat window.
    void NotifyBuddyChanged(const std::wstring& key, const std::wstring& name);
    // Log-out: destroys every chat window, forgets every room and empties the list.
    void CloseAllChatWindows();

    // Parses the room-list reply (as received) on a worker; the frame receives UWM_ROOM_LIST_LOADED.
    bool StartRoomListLoader(const std::string& replyText);
    // The frame's answer to UWM_ROOM_LIST_LOADED: registers every room of the list and frees it.
    void LoadRoomList(std::vector<tagRoomListEntry>* list);
    // Log-out and the program's end: asks a running load to stop, drops any result still to come and waits up to
    // waitMs for every worker.
    bool StopLoading(unsigned waitMs = 3000);
    bool IsLoading() const { return m_loader.IsRunning(); }

    // The rooms of a decoded room-list document; false when it does not parse, lacks a required element or stop
    // becomes 1 (rooms then holds what was read).
    static bool ParseRoomList(const std::string& text, std::vector<tagRoomListEntry>& rooms,
                              const std::atomic<int>* stop = nullptr);

    struct RoomListResult;

private:
    CSocketMDataHandler& Handler() const;
    // The list title of the members other than the user (buddy names preferred), each followed by ", "; count
    // receives how many names it holds.
    std::wstring BuildTitleText(const std::vector<NameNumberPair>& members, const std::wstring* leaving, int& count);
    void UpdateItem(const std::wstring& roomId, const std::wstring& title, int count);
    GroupListEntry* EnsureRoomGroup();
    static LRESULT CALLBACK LoaderWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnRoomListLoaded(RoomListResult* result);

    ChatRoomMap m_rooms;
    IChatRoomList* m_chatList = nullptr;
    GroupListEntry* m_roomGroup = nullptr;
    HWND m_notifyWnd = nullptr;
    HWND m_loaderWnd = nullptr;
    CLoaderThread m_loader;
    std::shared_ptr<std::atomic<int>> m_stopLoading;
    unsigned m_generation = 0;
    CSocketMDataHandler* m_handler;
};

// The process-wide registry, serving the process-wide messaging handler.
CChatRoomMngr& GetRoomRegistry();
