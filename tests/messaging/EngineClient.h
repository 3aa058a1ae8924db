// One client engine against a real vorbel-devserver, for tests that need a second account beside the one they
// drive: its frame window drives the login road step by step, and its main view opens a chat window (a recording
// window) for a room that gets a message, as the real windows do.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "messaging/SocketCDataHandler.h"
#include "tests/messaging/EngineTesting.h"
#include "tests/support/DevServerProcess.h"

namespace vorbel_test {

// OnFrame carries the login forward: key exchange, server list, own info, session state and
// contact connection, friend list, room list. A failure reported before the room list ends in
// LogOut. OnMainView keeps the room store and the chat windows in step with what arrives.
class EngineClient final : public IServerListListener {
public:
    EngineClient(DevServerProcess& server, const std::wstring& userId, const std::wstring& name)
        : m_engine(std::make_unique<Engine>(userId, name)), e(*m_engine) {
        e.handler.SetAssignedServer("127.0.0.1", std::to_string(server.MessagingPort()));
        e.frame.onMessage = [this](UINT message, WPARAM w, LPARAM l) { OnFrame(message, w, l); };
        e.loginView.onMessage = [this](UINT message, WPARAM, LPARAM) {
            // Either message logs out here whatever its value, while OnFrame looks for a session
            // state of 1.
            if (message == UWM_SESSION_CLOSED || message == UWM_SESSION_STATE)
                LogOut();
        };
        e.mainView.onMessage = [this](UINT message, WPARAM w, LPARAM) { OnMainView(message, w); };
    }
    ~EngineClient() { LogOut(); }

    // Only starts the connection; the login itself proceeds while LoggedIn waits.
    bool LogIn() { return e.handler.Connect(); }
    bool LoggedIn() {
        // A log-out ends the wait as well, so true means that the login is over, not that it
        // succeeded. Callers check loggedOut too.
        return PumpUntil([&] { return e.frame.Has("ROOM_LIST_LOADED") || loggedOut; }, 20000);
    }

    // The frame's log-out: the session ends, loads stop, the stores empty.
    void LogOut() {
        if (loggedOut)
            return;
        // Set before the work, so a message that arrives during it, or the destructor later, does
        // not run the log-out twice. To log in again with the same object the caller has to clear
        // the flag first; otherwise LoggedIn returns true at once and the next LogOut does
        // nothing.
        loggedOut = true;
        e.handler.Disconnect();
        e.buddies.StopLoading();
        e.rooms.StopLoading();
        e.rooms.CloseAllChatWindows();
        e.buddies.SaveBuddyCache();
    }

    // The record is not looked at, so the login goes on even when it is null.
    void OnServerInfo(const ServerRecord*, const std::wstring&, int) override { e.handler.RequestMyInfo(); }

    // The chat window of the room, made on the first message as the main view would.
    EngineWindow* Chat(const std::wstring& roomId) {
        // Only a lookup: OnMainView makes the windows. The result is null until the room has been
        // opened for a message, so use Await before relying on it.
        auto it = chats.find(roomId);
        return it == chats.end() ? nullptr : it->second.get();
    }
    // Waits for a chat window of the room to have received a message that begins with the prefix.
    std::string Await(const std::wstring& roomId, const std::string& prefix) {
        // The outcome of the wait is dropped and the caller judges by the returned text, which is
        // empty when there is no window. A message recorded earlier also matches; call Take first
        // to wait for a new one.
        PumpUntil([&] { return Chat(roomId) && Chat(roomId)->Has(prefix); }, 10000);
        return Chat(roomId) ? Chat(roomId)->Find(prefix) : std::string();
    }
    std::string AwaitMainView(const std::string& prefix) {
        PumpUntil([&] { return e.mainView.Has(prefix); }, 10000);
        return e.mainView.Find(prefix);
    }

    // Has to be declared before e, which the constructor binds to the engine held here.
    std::unique_ptr<Engine> m_engine;
    Engine& e;
    // Keyed by room id. LogOut leaves the map alone, so what the windows recorded stays readable
    // afterwards.
    std::map<std::wstring, std::unique_ptr<EngineWindow>> chats;
    bool loggedOut = false;

private:
    void OnFrame(UINT message, WPARAM w, LPARAM) {
        switch (message) {
            case UWM_LOGIN_KEY_EXCHANGED:
                if (w == 1)
                    e.handler.RequestServerInfo(this, L"", L"KR", 0);
                else
                    LogOut();
                break;
            case UWM_LOGIN_ANSWER:
                if (w == 1) {
                    e.handler.SendSessionState();
                    // Contacts come over a connection of their own, started only once the login is
                    // accepted; its result arrives as UWM_CONTACTS_LOADED.
                    e.buddies.GetContactConnection().Connect();
                } else {
                    LogOut();
                }
                break;
            case UWM_CONTACTS_LOADED:
                // Here w is the address of the loaded map and not a result code, so zero is the
                // failure and 1 has no special meaning.
                if (w) {
                    // The contacts are merged before the friend list is requested, so they are in
                    // the store when its answer comes.
                    e.buddies.MergeLoadedBuddies(reinterpret_cast<BuddyMap*>(w));
                    e.handler.RequestFriendInfo();
                } else {
                    LogOut();
                }
                break;
            case UWM_BUDDY_LIST_LOADED:
                if (w == 1)
                    e.handler.RequestRoomInfo();
                else
                    LogOut();
                break;
            case UWM_ROOM_LIST_LOADED:
                // The last step LoggedIn waits for. No value of w leads to a log-out here, so a
                // test with a failing room list calls LogOut itself.
                e.rooms.LoadRoomList(reinterpret_cast<std::vector<tagRoomListEntry>*>(w));
                break;
            case UWM_SESSION_STATE:
                // Other states, such as the 3 of a redirect, leave the session running.
                if (w == 1)
                    LogOut();
                break;
            default:
                break;
        }
    }

    void OnMainView(UINT message, WPARAM w) {
        if (message == UWM_ROOM_OPEN_FOR_MESSAGE) {
            auto* header = reinterpret_cast<const tagMessageHeader*>(w);
            e.rooms.OpenRoom(header->roomId, header->senderName);
            // A new room gets an empty entry here, filled just below. A room opened again keeps
            // its window and the messages recorded in it.
            auto& window = chats[header->roomId];
            if (!window)
                window = std::make_unique<EngineWindow>(true);
            e.rooms.SetChatWindow(header->roomId, window->Handle());
        } else if (message == UWM_LINE_B_RECEIVED) {
            auto* line = reinterpret_cast<const tagLineB*>(w);
            // An unknown room is added whole, while a known one only gains the members. AddMembers
            // takes non-const pointers, so it is given the addresses of the line's own entries,
            // which last no longer than the line.
            if (!e.rooms.FindRoom(line->roomId)) {
                e.rooms.AddRoom(line->members, true, line->roomId, L"");
            } else {
                std::vector<NameNumberPair*> members;
                for (const NameNumberPair& m : line->members)
                    members.push_back(const_cast<NameNumberPair*>(&m));
                e.rooms.AddMembers(members, line->roomId);
            }
        } else if (message == UWM_LINE_L_RECEIVED) {
            auto* line = reinterpret_cast<const tagLineL*>(w);
            // Despite the method's name, the value passed is the room's title.
            e.rooms.SetRoomMembers(line->roomId, line->title);
        } else if (message == UWM_ROOM_MEMBER_EXITED) {
            auto* line = reinterpret_cast<const tagMemberExit*>(w);
            // The user's own exit removes the whole room; another member's exit takes only that
            // member out.
            if (line->memberId == e.handler.GetUserId())
                e.rooms.RemoveRoom(line->roomId);
            else
                e.rooms.RemoveMembers(line->roomId, line->memberId);
        } else if (message == UWM_ROOM_MEMBER_JOINED) {
            auto* line = reinterpret_cast<const tagMemberInvite*>(w);
            e.rooms.AddMembers(line->members, line->roomId);
        }
    }
};

}  // namespace vorbel_test
