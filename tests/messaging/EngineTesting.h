// Test support for the messaging engine's stores and lines: windows that record every engine message as readable
// text (standing in for the main frame, the main view and chat windows), a chat-room list that records what the
// registry does to it, and an engine (handler, buddy store, room registry) wired to such windows, optionally
// connected to a loopback peer so that the lines it sends can be read back.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/TextConversions.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "messaging/KeyedLineReader.h"
#include "messaging/LineRecords.h"
#include "messaging/MessageRecords.h"
#include "messaging/SessionMessages.h"
#include "messaging/SocketMDataHandler.h"
#include "tests/messaging/LoopbackPeer.h"
#include "tests/messaging/MessageRecorder.h"

namespace vorbel_test {

inline std::string U8(const std::wstring& text) {
    return WideToUtf8(text);
}

// Pads to at least three hex digits: 5 gives "0x005", 0x1234 stays "0x1234". A negative value
// prints as its unsigned bit pattern, so -1 gives "0xFFFFFFFF", which still fits the 16
// characters.
inline std::string Hex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%03X", value);
    return text;
}

// Joins the fields with bars, for example "r1|5|010|Kim|T|own" for an own message of content type
// 'T'. A content type of zero is written as the digit '0', because a zero character would
// otherwise end up inside the text and spoil comparisons and printed failures.
inline std::string DescribeHeader(const tagMessageHeader* h) {
    return U8(h->roomId) + "|" + U8(h->stamp) + "|" + U8(h->senderId) + "|" + U8(h->senderName) + "|" +
           std::string(1, h->contentType ? static_cast<char>(h->contentType) : '0') + (h->own ? "|own" : "");
}

// Each pair brings its own leading space, giving " Kim/010 Lee/011". An empty list therefore gives
// an empty text, and a caller's "... :" ends at the colon.
inline std::string DescribeMembers(const std::vector<NameNumberPair>& members) {
    std::string text;
    for (const NameNumberPair& m : members) {
        // Appended piece by piece: "literal" + temporary string trips a false -Wrestrict of the optimiser.
        text += ' ';
        text += U8(m.name);
        text += '/';
        text += U8(m.number);
    }
    return text;
}

// One engine message as text: the message's name, then its record's fields.
inline std::string Describe(UINT message, WPARAM w, LPARAM l) {
    // Reads l as a header only when a case calls it. The room content messages pass their header
    // there, while other messages put a number, a string or another record in l, so a new case
    // must call this only if its l really is a header.
    auto header = [&] { return DescribeHeader(reinterpret_cast<const tagMessageHeader*>(l)); };
    // Each case must cast w and l to the very record type the sender passed, since nothing checks
    // it at run time. The fields are copied into the returned text, so the text stays valid after
    // the sender's record is gone.
    switch (message) {
        case UWM_ROOM_TEXT_RECEIVED:
        case UWM_ROOM_RSTICKER_RECEIVED: {
            auto* m = reinterpret_cast<const tagTextMessage*>(w);
            return std::string(message == UWM_ROOM_TEXT_RECEIVED ? "TEXT " : "RSTICKER ") + header() + " " +
                   U8(m->text);
        }
        case UWM_ROOM_STICKER_RECEIVED: {
            auto* m = reinterpret_cast<const tagStickerMessage*>(w);
            return "STICKER " + header() + " " + U8(m->code) + "," + U8(m->fileName) + "," + U8(m->part3) + "," +
                   U8(m->part4);
        }
        case UWM_ROOM_IMAGE_RECEIVED: {
            auto* m = reinterpret_cast<const tagImageMessage*>(w);
            return "IMAGE " + header() + " " + std::to_string(m->size) + "," + U8(m->fileName) + "," + U8(m->ofn) +
                   "," + U8(m->ext);
        }
        case UWM_ROOM_AUDIO_RECEIVED: {
            auto* m = reinterpret_cast<const tagAudioMessage*>(w);
            return "AUDIO " + header() + " " + std::to_string(m->duration) + "," + U8(m->fileName) + "," + U8(m->ofn) +
                   "," + U8(m->ext);
        }
        case UWM_ROOM_VIDEO_RECEIVED: {
            auto* m = reinterpret_cast<const tagVideoMessage*>(w);
            return "VIDEO " + header() + " " + std::to_string(m->size) + "," + U8(m->thumbnail) + "," +
                   U8(m->fileName) + "," + U8(m->ofn) + "," + U8(m->ext);
        }
        case UWM_ROOM_MAP_RECEIVED: {
            auto* m = reinterpret_cast<const tagMapMessage*>(w);
            char numbers[64];
            // %g keeps six significant digits and drops trailing zeros: 126.978123 prints as
            // 126.978 and 37.50 as 37.5. Expected texts have to be written in that form, longitude
            // first.
            std::snprintf(numbers, sizeof numbers, "%g,%g", m->longitude, m->latitude);
            return "MAP " + header() + " " + numbers + "," + U8(m->fileName) + "," + U8(m->description);
        }
        case UWM_ROOM_CONTACT_RECEIVED: {
            auto* m = reinterpret_cast<const tagContactMessage*>(w);
            return "CONTACT " + header() + " " + U8(m->name) + "," + U8(m->phoneNumber);
        }
        case UWM_ROOM_LINK_RECEIVED: {
            auto* m = reinterpret_cast<const tagLinkMessage*>(w);
            return "LINK " + header() + " " + U8(m->name) + "," + U8(m->type) + "," + U8(m->thumbnail) + "," +
                   U8(m->link) + "," + U8(m->title) + "," + U8(m->description) + "," + std::to_string(m->duration) +
                   "," + std::to_string(m->fileSize);
        }
        case UWM_ROOM_FILE_RECEIVED: {
            auto* m = reinterpret_cast<const tagFileMessage*>(w);
            return "FILE " + header() + " " + std::to_string(m->sz) + "," + U8(m->sfn) + "," + std::to_string(m->ct) +
                   "," + U8(m->ofn) + "," + U8(m->ext);
        }
        case UWM_ROOM_OPEN_FOR_MESSAGE: {
            // Here the header itself comes in w, so the shared helper that reads l can't be used.
            auto* h = reinterpret_cast<const tagMessageHeader*>(w);
            return "OPEN " + DescribeHeader(h);
        }
        case UWM_LINE_J_RECEIVED: {
            auto* r = reinterpret_cast<const tagLineJ*>(w);
            // The kind is narrowed to char so that it is appended as a letter, not as a number.
            // The trailing " A" appears only for a marked record.
            return "J " + U8(r->memberId) + " " + static_cast<char>(r->kind) + " " + U8(r->roomId) +
                   (r->markedA ? " A" : "");
        }
        case UWM_LINE_K_RECEIVED: {
            auto* r = reinterpret_cast<const tagLineK*>(w);
            return "K " + U8(r->roomId) + " " + U8(r->stamp) + " " + U8(r->memberId) + " " +
                   static_cast<char>(r->kind) + (r->markedA ? " A" : "");
        }
        case UWM_LINE_N_RECEIVED: {
            auto* r = reinterpret_cast<const tagLineN*>(w);
            return "N " + U8(r->roomId) + " " + U8(r->text) + " " + std::to_string(r->hasExtra) + " " + U8(r->extra);
        }
        case UWM_ROOM_MEMBER_EXITED: {
            auto* r = reinterpret_cast<const tagMemberExit*>(w);
            return "EXITED " + U8(r->roomId) + " " + U8(r->stamp) + " " + U8(r->memberId);
        }
        case UWM_ROOM_MEMBER_JOINED: {
            auto* r = reinterpret_cast<const tagMemberInvite*>(w);
            std::string text = "JOINED " + U8(r->roomId) + " " + U8(r->stamp) + " " + U8(r->inviterName) + "/" +
                               U8(r->inviterNumber) + " :";
            // The members are pointers here, so DescribeMembers, which takes a vector of values,
            // doesn't fit; the loop writes the same " name/number" form.
            for (const NameNumberPair* m : r->members)
                text += " " + U8(m->name) + "/" + U8(m->number);
            return text;
        }
        case UWM_LINE_B_RECEIVED: {
            auto* r = reinterpret_cast<const tagLineB*>(w);
            return "B " + U8(r->roomId) + " " + U8(r->stamp) + " " + U8(r->firstName) + "/" + U8(r->firstNumber) +
                   " :" + DescribeMembers(r->members);
        }
        case UWM_LINE_L_RECEIVED: {
            auto* r = reinterpret_cast<const tagLineL*>(w);
            return "L " + U8(r->roomId) + " " + U8(r->stamp) + " " + U8(r->memberId) + " " + U8(r->title);
        }
        case UWM_LINE_S_RECEIVED: {
            auto* r = reinterpret_cast<const tagLineS*>(w);
            return "S " + U8(r->buddyId) + " " + U8(r->text) + " " + std::to_string(r->kind) + " " + U8(r->value);
        }
        case UWM_BUDDY_CHANGED: {
            auto* r = reinterpret_cast<const tagBuddyChange*>(w);
            return "CHANGED " + U8(r->buddyId) + " " + Hex(r->oldFlags) + " " + Hex(r->newFlags) + " " +
                   std::to_string(r->changeKind);
        }
        case UWM_BUDDY_LIST_RECEIVED: {
            // One message carries the whole list. Each entry becomes " id/old/new/kind" with the
            // flags in hex, in list order, and an empty list gives just "LISTED".
            auto* list = reinterpret_cast<const std::vector<tagBuddyChange>*>(w);
            std::string text = "LISTED";
            for (const tagBuddyChange& r : *list)
                text += " " + U8(r.buddyId) + "/" + Hex(r.oldFlags) + "/" + Hex(r.newFlags) + "/" +
                        std::to_string(r.changeKind);
            return text;
        }
        case UWM_CONTACTS_LOADED: {
            auto* map = reinterpret_cast<const BuddyMap*>(w);
            // A null map and an empty map both read as 0 here; the number from l follows.
            return "CONTACTS_LOADED " + (map ? std::to_string(map->size()) : std::string("0")) + " " +
                   std::to_string(l);
        }
        case UWM_BUDDY_LIST_LOADED:
            return "BUDDY_LIST_LOADED " + std::to_string(w) + " " + std::to_string(l);
        case UWM_ROOM_LIST_LOADED: {
            auto* list = reinterpret_cast<const std::vector<tagRoomListEntry>*>(w);
            // Unlike the contacts case, a missing list ("none") can be told from an empty one
            // ("0").
            return "ROOM_LIST_LOADED " + (list ? std::to_string(list->size()) : std::string("none"));
        }
        case UWM_JUMPLIST_REFRESH:
            return "JUMPLIST_REFRESH";
        case UWM_BLOCK_STATE:
            // The string in l is optional: with a null l the text ends after the state number.
            return "BLOCK_STATE " + std::to_string(w) + (l ? " " + U8(*reinterpret_cast<const std::wstring*>(l)) : "");
        case UWM_ROOM_MEMBERS_UPDATED: {
            auto* r = reinterpret_cast<const tagBuddyChangeNotice*>(l);
            return "MEMBERS_UPDATED " + U8(r->key) + " " + U8(r->name);
        }
        case UWM_SESSION_CLOSED:
            return "CLOSED";
        case UWM_SESSION_CONNECTED:
            return "CONNECTED";
        case UWM_SESSION_STATE:
            return "STATE " + std::to_string(w);
        case UWM_LOGIN_KEY_EXCHANGED:
            return "KEY_EXCHANGED " + std::to_string(w);
        case UWM_LOGIN_ANSWER:
            return "LOGIN_ANSWER " + std::to_string(w);
        case UWM_FORCED_LOGOUT:
            // w is the address of an int here, not the number itself, so it must still be valid
            // during the send.
            return "FORCED_LOGOUT " + std::to_string(*reinterpret_cast<int*>(w));
        default:
            // A message without a case of its own is still logged by its decimal number, so an
            // unexpected one shows up in a test's comparison.
            return "MESSAGE " + std::to_string(message);
    }
}

// A window standing in for the frame, the main view or a chat window: records every engine message it receives
// (in order), and lets the test react inside the send as the real window would. A visible one is a top-level
// window; the default is message-only (never visible).
class EngineWindow {
public:
    // Every instance registers the same class name. Registrations after the first fail because the
    // class exists, and the result is ignored since CreateWindowExW finds the class by name
    // anyway.
    explicit EngineWindow(bool visible = false) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = L"VorbelTestEngineWindow";
        RegisterClassExW(&wc);
        m_hwnd = CreateWindowExW(0, wc.lpszClassName, L"", visible ? (WS_POPUP | WS_VISIBLE) : 0, 0, 0, 20, 20,
                                 visible ? nullptr : HWND_MESSAGE, nullptr, nullptr, nullptr);
        // The object is attached only after creation, so the messages sent while the window is
        // being created find no object in Proc and get the default handling.
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // The window may already have been destroyed by the test, hence the check. The pointer is
    // cleared before DestroyWindow so that the messages sent during destruction don't reach an
    // object that is being torn down.
    ~EngineWindow() {
        if (IsWindow(m_hwnd)) {
            SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
            DestroyWindow(m_hwnd);
        }
    }
    // The window stores the address of this object, so a copy would share the handle and destroy
    // it twice.
    EngineWindow(const EngineWindow&) = delete;
    EngineWindow& operator=(const EngineWindow&) = delete;

    HWND Handle() const { return m_hwnd; }
    // Hands over the log and starts a new one, so later calls of Find and Has see only what came
    // afterwards. The explicit clear is needed because a moved-from vector has no guaranteed
    // content.
    std::vector<std::string> Take() {
        auto taken = std::move(m_messages);
        m_messages.clear();
        return taken;
    }
    const std::vector<std::string>& Messages() const { return m_messages; }
    // The first recorded message that begins with the prefix, or "".
    std::string Find(const std::string& prefix) const {
        for (const auto& m : m_messages) {
            // Matches at the start of the text only. An empty prefix matches the first message of
            // a non-empty log.
            if (m.rfind(prefix, 0) == 0)
                return m;
        }
        return std::string();
    }
    // An empty result of Find can stand for "not found" because Describe gives every message a
    // non-empty text.
    bool Has(const std::string& prefix) const { return !Find(prefix).empty(); }
    // Runs inside the send, after the message is recorded.
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
        auto* self = reinterpret_cast<EngineWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Only the range from WM_USER up to but not including WM_APP (0x400 to 0x7FFF) is
        // recorded. Ordinary window messages, and whatever arrives while no object is attached, go
        // to the default procedure.
        if (!self || message < WM_USER || message >= WM_APP)
            return DefWindowProcW(hwnd, message, w, l);
        // The text has to be made first, because the two messages below have their record deleted
        // right after it.
        self->m_messages.push_back(Describe(message, w, l));
        // For this message and the block state the receiver owns the heap object in l, so it is
        // freed here. A test's onMessage runs afterwards and must not read l for either of them;
        // deleting a null l does nothing.
        if (message == UWM_ROOM_MEMBERS_UPDATED)
            delete reinterpret_cast<tagBuddyChangeNotice*>(l);
        if (message == UWM_BLOCK_STATE)
            delete reinterpret_cast<std::wstring*>(l);
        if (self->onMessage)
            self->onMessage(message, w, l);
        return 0;
    }
    HWND m_hwnd = nullptr;
    std::vector<std::string> m_messages;
};

// The chat-room list as the registry sees it: groups and room items, with a log of what was done to them.
class FakeChatList : public IChatRoomList {
public:
    struct Item {
        std::wstring roomId, title, subText;
        int count = 0;
        // The number of the group, as handed out by AddGroup.
        int group = 0;
    };

    // The returned handle is just the running group number cast to a pointer: 1 for the first
    // group, 2 for the second. It is never null and must never be dereferenced.
    GroupListEntry* AddGroup(const std::wstring&, int, int, int) override {
        ++groups;
        return reinterpret_cast<GroupListEntry*>(static_cast<std::uintptr_t>(groups));
    }
    // A new room goes to the front, so its handle is that of position 0 and every handle obtained
    // earlier now names a different item. With a null group nothing is added or logged. A second
    // item with the same room id is not refused.
    GroupListEntry* AddRoomItem(GroupListEntry* group, const std::wstring& title, const std::wstring& roomId,
                                const wchar_t* subText, int count) override {
        if (!group)
            return nullptr;
        // A null sub text is stored as empty, and the group handle is turned back into its number.
        items.insert(items.begin(), Item{roomId, title, subText ? subText : L"", count,
                                         static_cast<int>(reinterpret_cast<std::uintptr_t>(group))});
        log.push_back("add " + U8(roomId) + " " + U8(title) + " " + std::to_string(count));
        return Entry(0);
    }
    // Compares ids exactly and returns the first match in display order, or null when there is
    // none.
    GroupListEntry* FindRoomItem(const std::wstring& roomId) override {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].roomId == roomId)
                return Entry(i);
        }
        return nullptr;
    }
    void DeleteItem(GroupListEntry* item) override {
        // Logged before the erase, while the item can still be read. At is bounds-checked, so a
        // handle beyond the list throws here and the erase isn't reached.
        log.push_back("delete " + U8(At(item).roomId));
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(Index(item)));
    }
    void SetItemText(GroupListEntry* item, const std::wstring& text) override { At(item).title = text; }
    void SetItemSubText(GroupListEntry* item, const std::wstring& text) override { At(item).subText = text; }
    void SetRoomMemberCount(GroupListEntry* item, int count) override { At(item).count = count; }
    // Moves the room to the front instead of dropping it: with a, b, c in the list, a call for c
    // leaves c, a, b. Nothing is logged, and an unknown room changes nothing.
    void RemoveRoomItem(const std::wstring& roomId) override {
        if (GroupListEntry* item = FindRoomItem(roomId)) {
            // A copy, since At returns a reference into the vector that the erase below would
            // invalidate.
            Item moved = At(item);
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(Index(item)));
            items.insert(items.begin(), moved);
        }
    }
    // Times and unread counts are kept by room id, apart from the items: they are stored even for
    // a room without an item, and DeleteItem leaves them in place.
    void SetRoomTimeText(const std::wstring& roomId, const std::wstring& text) override { times[roomId] = text; }
    void SetRoomUnreadCount(const std::wstring& roomId, int count) override { unread[roomId] = count; }
    // Reports success whether or not the room has an item.
    bool UpdateRoomPhoto(const std::wstring& roomId) override {
        log.push_back("photo " + U8(roomId));
        return true;
    }
    // The group counter, the repaint counter and the log are kept, so groups added later continue
    // the numbering.
    void ClearRooms() override {
        items.clear();
        times.clear();
        unread.clear();
        log.push_back("clear");
    }
    void SetLayoutEnabled(bool enabled) override { log.push_back(enabled ? "layout on" : "layout off"); }
    void UpdateLayout() override { log.push_back("relayout"); }
    // Counted rather than logged, so comparing the log doesn't depend on how often the list is
    // repainted.
    void Repaint() override { ++repaints; }

    // "title(count)" of the room's item, or "-" when it has none.
    std::string ItemOf(const std::wstring& roomId) {
        GroupListEntry* item = FindRoomItem(roomId);
        return item ? U8(At(item).title) + "(" + std::to_string(At(item).count) + ")" : std::string("-");
    }

    std::vector<Item> items;  // in display order
    std::map<std::wstring, std::wstring> times;
    std::map<std::wstring, int> unread;
    std::vector<std::string> log;
    int groups = 0;
    int repaints = 0;

private:
    // Items are named by their position plus one, which is enough while a test looks them up right away.
    static GroupListEntry* Entry(std::size_t i) { return reinterpret_cast<GroupListEntry*>(0x10000 + i); }
    // Undoes Entry. The offset 0x10000 keeps the handle of position 0 from being null, which means
    // "no item"; position 2 is 0x10002. A handle below the offset wraps to a huge index, which At
    // rejects by throwing.
    static std::size_t Index(GroupListEntry* e) { return reinterpret_cast<std::uintptr_t>(e) - 0x10000; }
    Item& At(GroupListEntry* e) { return items.at(Index(e)); }
};

// Replaces every number within [from, to] (the server times of the lines, read before and after) by "T".
inline std::string Timeless(const std::string& line, long long from, long long to) {
    std::string out;
    // No increment in the header: each branch moves i on, by one character or past a whole run of
    // digits.
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] < '0' || line[i] > '9') {
            out.push_back(line[i++]);
            continue;
        }
        // Takes the run of digits whole, so a time is never replaced inside a longer number: with
        // the range 100 to 200, "s:150:1150" becomes "s:T:1150".
        std::size_t end = line.find_first_not_of("0123456789", i);
        if (end == std::string::npos)
            end = line.size();
        const std::string digits = line.substr(i, end - i);
        // Up to 18 digits always fit a long long. Longer runs would risk an exception from stoll,
        // so they count as -1, which lies outside any range of non-negative times, and are copied
        // unchanged.
        const long long value = digits.size() < 19 ? std::stoll(digits) : -1;
        out += (value >= from && value <= to) ? std::string("T") : digits;
        i = end;
    }
    return out;
}

// Taken before and after an action, two of these give the bounds for Timeless. It throws if the
// handler's time text doesn't begin with a number.
inline long long ServerTime(const CSocketMDataHandler& handler) {
    return std::stoll(U8(handler.GetServerTime()));
}

const char kTestAuth[] = "619F90AD09A3E0AA54D3DC6A77103FDA";  // MD5 text of "vorbel1234"

// A handler with a buddy store and a room registry of its own, reporting to recording windows. The frame window
// does the frame's duties with the loads (merging the contact list, loading the room list).
struct Engine {
    // Ties the parts together without connecting. The frame receives the notices of the handler
    // and of both stores, while the login view serves as second report window and login window at
    // once. The buddy store gets the same user id and auth text as the handler, so the two agree
    // on who is logged in.
    explicit Engine(const std::wstring& userId = L"01012345678", const std::wstring& name = L"김민준") {
        handler.SetStores(&buddies, &rooms);
        handler.GetNotifier().frameWnd = frame.Handle();
        handler.GetNotifier().mainViewWnd = mainView.Handle();
        handler.SetReportWindows(frame.Handle(), loginView.Handle());
        handler.SetLoginViewWindow(loginView.Handle());
        handler.SetUserId(userId);
        handler.SetDisplayName(name);
        handler.SetAuthText(kTestAuth);
        handler.SetClientVersion(L"101245");
        buddies.SetNotifyWindow(frame.Handle());
        rooms.SetNotifyWindow(frame.Handle());
        buddies.SetSessionCredentials(loginView.Handle(), userId, kTestAuth);
        // Runs inside the frame's window procedure after the message was recorded, and passes the
        // pointer from w straight on, null included. A test that assigns its own frame.onMessage
        // replaces this and has to do the merging and loading itself.
        frame.onMessage = [this](UINT message, WPARAM w, LPARAM) {
            if (message == UWM_CONTACTS_LOADED)
                buddies.MergeLoadedBuddies(reinterpret_cast<BuddyMap*>(w));
            if (message == UWM_ROOM_LIST_LOADED)
                rooms.LoadRoomList(reinterpret_cast<std::vector<tagRoomListEntry>*>(w));
        };
    }
    // The body of a destructor runs before any member is destroyed, so both stores are told to
    // stop while the windows and the handler they were given still exist.
    ~Engine() {
        buddies.StopLoading(60000);
        rooms.StopLoading(60000);
    }

    // The order of these members matters: they are destroyed in reverse, so the stores go first,
    // then the handler they point to, and the windows last.
    EngineWindow frame, mainView, loginView;
    CSocketMDataHandler handler;
    CBuddyMngr buddies{&handler};
    CChatRoomMngr rooms{&handler};
};

// An engine connected to a loopback peer with a line key, so that what it sends can be read back.
struct ConnectedEngine : Engine {
    using Engine::Engine;
    // As members of the derived struct, the peer, key and reader are made after the whole engine
    // and destroyed before its destructor runs.
    LoopbackPeer peer;
    std::vector<int> key;
    CKeyedLineReader reader;

    // Brings the session to the point where lines are encoded with a key. It returns false at the
    // first step that fails, so a test should assert the result before using Lines or Sent.
    bool Open() {
        handler.SetAssignedServer("127.0.0.1", peer.Port());
        if (!handler.Connect() || !peer.Accept())
            return false;
        // The notice arrives as a window message, so messages have to be pumped while waiting for
        // it.
        if (!PumpUntil([&] { return frame.Has("CONNECTED"); }))
            return false;
        // The opening line is compared byte for byte as it comes from the peer, without the
        // reader, because no key exists yet. For the default user it is "6:01012345678" plus CR
        // LF, 15 bytes.
        const std::string first = "6:" + U8(handler.GetUserId()) + "\r\n";
        if (peer.Read(first.size()) != first)
            return false;
        // The answer is handed directly to the handler instead of travelling through the peer. The
        // key is copied only afterwards, so that Lines decodes with the one the handler now holds.
        handler.DispatchLine(L"6:" + handler.GetUserId() + L":1F2E3D4C5B");
        key = handler.GetLineKey();
        // Drops what the frame recorded while connecting, so tests start from an empty frame log.
        // The other two windows keep theirs.
        frame.Take();
        return true;
    }
    // The lines the peer received until count of them have come (or the time is up), decoded.
    std::vector<std::string> Lines(std::size_t count = 1, int timeoutMs = 60000) {
        std::vector<std::string> lines;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            std::string line;
            // Stops at count, so further lines already received stay in the reader for the next
            // call.
            while (lines.size() < count && reader.ReadLine(&key, line) == CKeyedLineReader::Result::Line)
                lines.push_back(line);
            // Checked after the buffered lines were taken, so a timeout of 0 still returns what
            // the reader holds. At the deadline the result may have fewer than count lines.
            if (lines.size() >= count || std::chrono::steady_clock::now() >= deadline)
                return lines;
            // Reads in small steps so that the deadline is looked at in between; an empty read
            // appends nothing.
            std::string raw = peer.Read(1, 50);
            reader.Append(raw.data(), raw.size());
        }
    }
    // Every line sent so far: a marker line is sent last and the lines before it are returned.
    std::vector<std::string> Sent() {
        // Sends the marker, which decodes as "s:p:7". A test whose own lines include that text
        // gets only the lines before it, and the rest stay queued.
        handler.SendSessionState();
        std::vector<std::string> lines;
        for (;;) {
            // One line at a time, so nothing behind the marker is taken out of the reader and
            // lost.
            std::vector<std::string> next = Lines(1);
            // An empty result means the wait in Lines ran out; the lines collected so far are then
            // returned. The marker itself is left out.
            if (next.empty() || next[0] == "s:p:7")
                return lines;
            lines.push_back(next[0]);
        }
    }
};

}  // namespace vorbel_test
