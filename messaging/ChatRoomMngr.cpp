/*
 * Keeps the map of chat rooms by id and carries changes to it over to the chat list, which may be
 * absent. Titles are built from a room's members with names looked up in the buddy store at that
 * moment, so a rename shows at the next rebuild. A room-list load runs in steps:
 * StartRoomListLoader parses on a worker, the result is posted to the hidden window,
 * OnRoomListLoaded drops stale ones and sends the list to the frame, and LoadRoomList registers
 * its rooms. The generation counter and the stop flag tie a result to its load.
 */
#include "messaging/ChatRoomMngr.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <sstream>

#include "core/WindowUtils.h"
#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "core/TextForms.h"
#include "core/UrlCoding.h"
#include "messaging/BuddyMngr.h"
#include "core/DocumentDepth.h"
#include "messaging/EngineMessages.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/windows/QueuedPayloads.h"
#include "platform/windows/WinUser.h"

namespace pt = boost::property_tree;

namespace {

const wchar_t kLoaderWndClass[] = L"VorbelRoomRegistryWnd";

// Removes the separator after the last name: the last two characters ...
std::wstring CutLastTwo(const std::wstring& text) {
    // "Ann, Bob, " becomes "Ann, Bob". A lone ", ", left by one member without a name, is too
    // short to cut and comes back unchanged.
    return text.size() > 2 ? text.substr(0, text.size() - 2) : text;
}

// ... or every trailing comma and space, so a name that ends in one loses it too.
std::wstring TrimSeparators(const std::wstring& text) {
    if (text.size() <= 2)
        return text;
    // "Bob,, " becomes "Bob" here, where CutLastTwo would give "Bob,". A text of separators alone,
    // such as ", , ", ends up empty.
    std::size_t end = text.find_last_not_of(L", ");
    return end == std::wstring::npos ? std::wstring() : text.substr(0, end + 1);
}

// The escapes stand for UTF-8 bytes, so they are undone before the conversion: "%C3%A9" is two
// bytes but one character. A missing path makes get_child throw, which ParseRoomList turns into a
// failed parse.
std::wstring Decoded(const pt::ptree& node, const char* path) {
    return Utf8ToWide(UrlDecode(node.get_child(path).data()));
}

}  // namespace

// Travels as a raw pointer in a message's WPARAM; whoever takes the message out of the queue has
// to free it.
struct CChatRoomMngr::RoomListResult {
    unsigned generation = 0;
    std::unique_ptr<std::vector<tagRoomListEntry>> rooms;  // null when the reply did not parse
    bool stopped = false;
};

CChatRoomMngr& GetRoomRegistry() {
    // Built on the first call, which therefore has to come from the GUI thread, because the
    // constructor creates a window.
    static CChatRoomMngr registry;
    return registry;
}

CChatRoomMngr::CChatRoomMngr(CSocketMDataHandler* handler) : m_handler(handler) {
    m_loaderWnd = CreateOwnedMessageWindow(kLoaderWndClass, LoaderWndProc, this);
}

CChatRoomMngr::~CChatRoomMngr() {
    if (m_stopLoading)
        *m_stopLoading = 1;
    if (m_loaderWnd) {
        // Cleared before the window goes, so a message handled during DestroyWindow finds no
        // registry to call into.
        SetWindowLongPtrW(m_loaderWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_loaderWnd);
    }
}

CSocketMDataHandler& CChatRoomMngr::Handler() const {
    return m_handler ? *m_handler : CSocketMDataHandler::GetInstance();
}

tagChatRoomInfo* CChatRoomMngr::FindRoom(const std::wstring& roomId) {
    auto it = m_rooms.find(roomId);
    return it == m_rooms.end() ? nullptr : &it->second;
}

HWND CChatRoomMngr::GetChatWindow(const std::wstring& roomId) const {
    auto it = m_rooms.find(roomId);
    return it == m_rooms.end() ? nullptr : it->second.chatWnd;
}

void CChatRoomMngr::SetChatWindow(const std::wstring& roomId, HWND window) {
    if (tagChatRoomInfo* room = FindRoom(roomId))
        room->chatWnd = window;
}

// With leaving set, the title is built as if that member were gone already. For the user, Ann and
// Bob with Bob leaving, the text is "Ann, " and count is 1.
std::wstring CChatRoomMngr::BuildTitleText(const std::vector<NameNumberPair>& members, const std::wstring* leaving,
                                           int& count) {
    const std::wstring ownId = Handler().GetUserId();
    CBuddyMngr& buddies = Handler().Buddies();
    std::wstring text;
    count = 0;
    for (const NameNumberPair& member : members) {
        if (member.number == ownId || (leaving && member.number == *leaving))
            continue;
        const tagBuddyInfo* buddy = buddies.FindBuddy(member.number);
        // A known buddy's name is taken even when it is empty; the member then adds a bare ", "
        // and is still counted.
        text += (buddy ? buddy->name : member.name) + L", ";
        ++count;
    }
    return text;
}

// Returns null as long as no chat list is set, so callers check the result or the list before
// adding items.
GroupListEntry* CChatRoomMngr::EnsureRoomGroup() {
    if (!m_roomGroup && m_chatList)
        m_roomGroup = m_chatList->AddGroup(L"", 0, 0, 0);
    return m_roomGroup;
}

void CChatRoomMngr::OpenRoom(const std::wstring& roomId, const std::wstring& name) {
    if (m_rooms.count(roomId))
        return;
    tagChatRoomInfo room;
    room.title = name;
    // The peer is the single member, and its number is the room id itself; that is why the buddy
    // lookup below uses roomId.
    room.members.push_back(NameNumberPair{name, roomId});
    room.isGroup = 0;
    m_rooms.emplace(roomId, room);
    // The room stays registered without a list item; a later OpenRoom for the same id returns
    // early and does not add one.
    if (!m_chatList || !EnsureRoomGroup())
        return;
    const tagBuddyInfo* buddy = Handler().Buddies().FindBuddy(roomId);
    const std::wstring title = buddy && !buddy->name.empty() ? buddy->name : name;
    m_chatList->AddRoomItem(m_roomGroup, title, roomId, nullptr, 1);
    m_chatList->UpdateRoomPhoto(roomId);
}

void CChatRoomMngr::AddRoom(const std::vector<NameNumberPair>& members, bool addToList, const std::wstring& roomId,
                            const std::wstring& title) {
    if (m_rooms.count(roomId))
        return;
    tagChatRoomInfo room;
    room.title = title;
    room.members = members;
    room.isGroup = 1;
    RegisterRoom(room, addToList, roomId);
}

void CChatRoomMngr::RegisterRoom(const tagChatRoomInfo& entry, bool addToList, const std::wstring& roomId) {
    // emplace leaves a registered room as it is and returns that record, so the item below is
    // titled from the stored members, which may differ from those in entry.
    const tagChatRoomInfo& room = m_rooms.emplace(roomId, entry).first->second;
    // Unlike OpenRoom, this does not create the group. Until OpenRoom or StartRoomListLoader has
    // done so, rooms are registered without an item.
    if (!m_roomGroup || !addToList || !m_chatList)
        return;
    // A room that has its item already (opened before the room list came) does not get a second one.
    if (m_chatList->FindRoomItem(roomId))
        return;
    const std::wstring ownId = Handler().GetUserId();
    if (room.members.empty() || (room.members.size() == 1 && room.members[0].number == ownId))
        return;
    int count = 0;
    const std::wstring text = BuildTitleText(room.members, nullptr, count);
    // Catches what the member check lets through: no name at all, or one empty name that left just
    // ", ". The shortest real title, "A, ", has three characters.
    if (text.size() <= 2)
        return;
    const std::wstring title = CutLastTwo(text);
    // The account's current name: a rename since the login changes it there only.
    if (title == CMyInfo::GetInstance()->GetName().GetString())
        return;
    m_chatList->AddRoomItem(m_roomGroup, title, roomId, nullptr, count);
}

void CChatRoomMngr::RemoveRoom(const std::wstring& roomId) {
    m_rooms.erase(roomId);
    if (!m_chatList)
        return;
    if (GroupListEntry* item = m_chatList->FindRoomItem(roomId))
        m_chatList->DeleteItem(item);
}

// Changes an existing item and adds none, so a room that was registered without an item stays out
// of the list.
void CChatRoomMngr::UpdateItem(const std::wstring& roomId, const std::wstring& title, int count) {
    if (!m_chatList)
        return;
    if (GroupListEntry* item = m_chatList->FindRoomItem(roomId)) {
        m_chatList->SetRoomMemberCount(item, count);
        m_chatList->SetItemText(item, title);
        m_chatList->Repaint();
    }
}

void CChatRoomMngr::SetRoomMembers(const std::wstring& roomId, const std::wstring&) {
    tagChatRoomInfo* room = FindRoom(roomId);
    if (!room)
        return;
    int count = 0;
    // The rebuilt title is also stored in the room record; AddMembers and RemoveMembers pass
    // theirs to the list item alone.
    room->title = CutLastTwo(BuildTitleText(room->members, nullptr, count));
    if (!m_roomGroup || !m_chatList)
        return;
    if (m_chatList->FindRoomItem(roomId)) {
        UpdateItem(roomId, room->title, count);
    } else {
        m_chatList->AddRoomItem(m_roomGroup, room->title, roomId, L"", count);
    }
}

// The members are copied into the room, and the pointers are not freed here. Null entries are
// skipped.
void CChatRoomMngr::AddMembers(const std::vector<NameNumberPair*>& members, const std::wstring& roomId) {
    tagChatRoomInfo* room = FindRoom(roomId);
    if (!room)
        return;
    for (const NameNumberPair* member : members) {
        if (!member)
            continue;
        // The search covers members added earlier in this same call, so a number that appears
        // twice in the input is added once.
        bool present = false;
        for (const NameNumberPair& existing : room->members)
            present = present || existing.number == member->number;
        if (!present)
            room->members.push_back(*member);
    }
    int count = 0;
    const std::wstring title = TrimSeparators(BuildTitleText(room->members, nullptr, count));
    UpdateItem(roomId, title, count);
}

void CChatRoomMngr::RemoveMembers(const std::wstring& roomId, const std::wstring& number) {
    if (number == Handler().GetUserId()) {
        tagChatRoomInfo* room = FindRoom(roomId);
        if (!room)
            return;
        // DestroyWindow returns after the window has handled its destruction. RemoveRoom copes
        // with a room that is gone by then.
        if (HWND chat = room->chatWnd)
            DestroyWindow(chat);  // its handlers may change the registry: the room is looked up again
        RemoveRoom(roomId);
        return;
    }
    tagChatRoomInfo* room = FindRoom(roomId);
    if (!room)
        return;
    int count = 0;
    // The title leaves the member out by number, so it already matches the list that the erase
    // below produces. A number that is not in the room changes no member and just refreshes the
    // title.
    const std::wstring title = TrimSeparators(BuildTitleText(room->members, &number, count));
    std::erase_if(room->members, [&](const NameNumberPair& member) { return member.number == number; });
    UpdateItem(roomId, title, count);
}

std::wstring CChatRoomMngr::GetMemberName(const std::wstring& roomId, const std::wstring& number) {
    const tagChatRoomInfo* room = FindRoom(roomId);
    if (!room)
        return std::wstring();
    // The room's members are searched first: a buddy the store knows but who is not in this room
    // gives an empty name.
    for (const NameNumberPair& member : room->members) {
        if (member.number != number)
            continue;
        const tagBuddyInfo* buddy = Handler().Buddies().FindBuddy(number);
        return buddy ? buddy->name : member.name;
    }
    return std::wstring();
}

void CChatRoomMngr::UpdateChatListEntry(const std::wstring& roomId, const wchar_t* lastText, int unreadCount) {
    if (!m_chatList)
        return;
    // Without a text the item is not removed and its sub text stays; the time and the unread count
    // are set in both cases.
    if (lastText)
        m_chatList->RemoveRoomItem(roomId);
    m_chatList->SetRoomTimeText(roomId, FormatAmPmTime().str());
    if (lastText) {
        if (GroupListEntry* item = m_chatList->FindRoomItem(roomId)) {
            m_chatList->SetItemSubText(item, lastText);
            m_chatList->Repaint();
        }
    }
    m_chatList->SetRoomUnreadCount(roomId, unreadCount);
}

void CChatRoomMngr::NotifyBuddyChanged(const std::wstring& key, const std::wstring& name) {
    for (const auto& [roomId, room] : m_rooms) {
        if (!room.chatWnd)
            continue;
        // Each window gets its own notice because each deletes the one it receives. If the post
        // fails there is no receiver, so it is deleted here.
        auto* notice = new tagBuddyChangeNotice{key, name};
        if (!PostMessageW(room.chatWnd, UWM_ROOM_MEMBERS_UPDATED, 0, reinterpret_cast<LPARAM>(notice)))
            delete notice;
    }
}

void CChatRoomMngr::CloseAllChatWindows() {
    ++m_generation;  // a room list still on its way belongs to the session that is ending
    // The windows are collected first: destroying one may change the registry.
    std::vector<HWND> windows;
    for (const auto& [roomId, room] : m_rooms) {
        if (room.chatWnd)
            windows.push_back(room.chatWnd);
    }
    for (HWND window : windows)
        DestroyWindow(window);
    // Cleared after the windows are destroyed, so their closing handlers can still look up their
    // rooms.
    m_rooms.clear();
    if (m_chatList)
        m_chatList->ClearRooms();
    // With the pointer reset, the next EnsureRoomGroup adds a new group instead of using one from
    // before the list was cleared.
    m_roomGroup = nullptr;
}

bool CChatRoomMngr::ParseRoomList(const std::string& text, std::vector<tagRoomListEntry>& rooms,
                                  const std::atomic<int>* stop) {
    try {
        // A text that fails this check never reaches read_xml.
        if (!XmlDepthWithin(text))
            return false;
        pt::ptree document;
        std::istringstream in(text);
        pt::read_xml(in, document);
        for (const auto& child : document.get_child("root")) {
            // Checked once per child of root, not per room. A stop that arrives inside the last
            // "rooms" element still returns true, which is why the worker reads the flag again
            // afterwards.
            if (stop && stop->load() == 1)
                return false;
            if (child.first != "rooms")
                continue;
            // Each child counts as a room whatever its element name, so one without a roomID fails
            // the whole parse.
            for (const auto& node : child.second) {
                tagRoomListEntry entry;
                entry.roomId = AnsiToWide(node.second.get_child("roomID").data());
                entry.info.title = Decoded(node.second, "roomName");
                entry.info.isGroup = 1;
                for (const auto& members : node.second) {
                    if (members.first != "members")
                        continue;
                    for (const auto& member : members.second) {
                        entry.info.members.push_back(NameNumberPair{
                            Decoded(member.second, "name"), AnsiToWide(member.second.get_child("number").data())});
                    }
                }
                // Added once complete, so a failure in the middle of a room leaves just the rooms
                // before it in the output.
                rooms.push_back(std::move(entry));
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CChatRoomMngr::StartRoomListLoader(const std::string& replyText) {
    // The group has to exist before the result arrives, since RegisterRoom adds no items without
    // it.
    EnsureRoomGroup();
    ++m_generation;
    // Each load gets its own flag, shared with its worker. Replacing it does not stop an earlier
    // load; that one's result is dropped by its generation number.
    m_stopLoading = std::make_shared<std::atomic<int>>(0);
    const unsigned generation = m_generation;
    const std::string authText = Handler().GetAuthText();
    auto stop = m_stopLoading;
    HWND window = m_loaderWnd;
    // The worker gets copies and the window handle but not this object, so it touches no registry
    // state.
    return m_loader.Start([replyText, authText, stop, generation, window] {
        auto result = std::make_unique<RoomListResult>();
        result->generation = generation;
        auto rooms = std::make_unique<std::vector<tagRoomListEntry>>();
        rooms->reserve(100);
        const std::string decoded = CSocketDataHandler::DecodeWebReply(replyText, authText);
        if (ParseRoomList(decoded, *rooms, stop.get()))
            result->rooms = std::move(rooms);
        result->stopped = stop->load() == 1;
        // Ownership passes to the queue only when the post succeeds; otherwise the unique_ptr
        // frees the result. The release does not touch the object, which the GUI thread may have
        // freed already.
        if (window && PostMessageW(window, UWM_ROOM_LIST_LOADED, reinterpret_cast<WPARAM>(result.get()), 0))
            result.release();
    });
}

bool CChatRoomMngr::StopLoading(unsigned waitMs) {
    if (m_stopLoading)
        *m_stopLoading = 1;
    // The flag cuts the parsing short, while the new generation also discards a result that is
    // already in the queue.
    ++m_generation;
    return m_loader.WaitAll(waitMs);
}

LRESULT CALLBACK CChatRoomMngr::LoaderWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CChatRoomMngr*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_DESTROY) {
        // A result still queued would go with the window unfreed: it is freed here, unapplied.
        platform::DiscardQueued(hwnd, UWM_ROOM_LIST_LOADED,
                                [](const MSG& queued) { delete reinterpret_cast<RoomListResult*>(queued.wParam); });
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (message == UWM_ROOM_LIST_LOADED) {
        // Frees the result on return, along with a room list that OnRoomListLoaded did not pass
        // on.
        std::unique_ptr<RoomListResult> result(reinterpret_cast<RoomListResult*>(wParam));
        if (self)
            self->OnRoomListLoaded(result.get());
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void CChatRoomMngr::OnRoomListLoaded(RoomListResult* result) {
    // If a load starts as generation 1 and StopLoading raises the counter to 2, its result still
    // carries 1 and is ignored, without a message to the frame.
    if (result->generation != m_generation || result->stopped)
        return;
    if (!result->rooms) {
        // A zero WPARAM tells the frame that the reply did not parse.
        SendMessageW(m_notifyWnd, UWM_ROOM_LIST_LOADED, 0, 0);
        return;
    }
    if (!IsWindow(m_notifyWnd))
        return;  // nobody would load it; the list dies with the result
    // Release hands the list to the frame, whose call to LoadRoomList deletes it. SendMessageW
    // waits for the frame's handler, so the refresh is posted after that has returned.
    SendMessageW(m_notifyWnd, UWM_ROOM_LIST_LOADED, reinterpret_cast<WPARAM>(result->rooms.release()), 0);
    PostMessageW(m_notifyWnd, UWM_JUMPLIST_REFRESH, 0, 0);
}

void CChatRoomMngr::LoadRoomList(std::vector<tagRoomListEntry>* list) {
    if (!list)
        return;
    // Layout is off while the rooms are added, so that the single UpdateLayout after the loop
    // serves them all.
    if (m_chatList)
        m_chatList->SetLayoutEnabled(false);
    for (const tagRoomListEntry& entry : *list)
        RegisterRoom(entry.info, true, entry.roomId);
    delete list;
    if (m_chatList) {
        m_chatList->SetLayoutEnabled(true);
        m_chatList->UpdateLayout();
    }
    // Set even when the list is empty or no chat list exists; a null list returned above and
    // leaves it untouched.
    Handler().SetRoomListLoaded(true);
}
