/*
 * Checks that the chat-room registry keeps its room entries, the chat list's items and the open
 * chat windows in step. All but the document-parsing test build a Registry, drive its rooms
 * object, then read back the entries, the fake list's items and call log, or the messages that
 * reached the frame and chat windows. An entry's title and its list item's title are separate: the
 * first comes from the caller or the server, the second is worked out from the members. Some
 * results arrive as window messages, so those tests pump the queue before they compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MyInfo.h"
#include "tests/messaging/EngineTesting.h"

namespace {

using vorbel_test::Engine;
using vorbel_test::EngineWindow;
using vorbel_test::FakeChatList;
using vorbel_test::U8;

// An engine whose registry has a chat-room list with its room group, and a buddy store that names "010".
struct Registry : Engine {
    // The list has to be set before OpenRoom so that the room group is made in it. AddRoom gives a
    // room no item while there is no group. Clearing the log leaves the group in place and lets a
    // test compare only the calls it causes itself; the seed room stays registered.
    Registry() {
        rooms.SetChatList(&list);
        buddies.AddBuddy(L"010", L"스토어 이름", L"", 0x021, false);
        rooms.OpenRoom(L"seed", L"Seed");  // makes the room group
        list.log.clear();
    }
    FakeChatList list;
};

// The text the service's web replies carry: the hexadecimal text of each byte minus the password digest's byte.
std::string Encipher(const std::string& plain) {
    std::string digest = CSocketParsingUtil::HexToBytesStrict(vorbel_test::kTestAuth), hex;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // The cast wraps the difference modulo 256, so 0x10 minus 0x20 becomes 0xF0 and adding the
        // digest byte restores it. The digest repeats over longer texts and must not be empty,
        // since its size is the divisor.
        AppendHexByte(hex, static_cast<unsigned char>(plain[i] - digest[i % digest.size()]));
    }
    return hex;
}

TEST(RoomRegistry, ListTitlesComeFromTheOtherMembers) {
    struct Case {
        std::vector<NameNumberPair> members;
        const char* item;  // title(count) of the list item, "-" for none
    };
    // The buddy store's name wins over the one sent with the member, and the user's own number is
    // left out of both names and count. A room whose joined names come out empty gets no item, yet
    // two nameless members still yield the separator, hence ", (2)".
    const Case cases[] = {
        {{{L"Ann", L"010"}, {L"me", L"01012345678"}}, "스토어 이름(1)"},
        {{{L"me", L"01012345678"}}, "-"},
        {{}, "-"},
        {{{L"", L"099"}}, "-"},
        {{{L"", L"098"}, {L"", L"097"}}, ", (2)"},
        {{{L"Ann", L"011"}, {L"Bob", L"012"}}, "Ann, Bob(2)"},
        {{{L"김민준", L"013"}}, "-"},  // the user's own name alone
        {{{L"Cy, ", L"014"}}, "Cy, (1)"},
        {{{L"옛 이름", L"015"}}, "옛 이름(1)"},  // the name the user had before a rename is anyone's
    };
    // The account was renamed since the login: the handler still has the name the login began with.
    CMyInfo::GetInstance()->SetName(L"김민준");
    int n = 0;
    for (const Case& c : cases) {
        // A fresh registry for each case keeps items and members of earlier cases out of the list.
        Registry r;
        r.handler.SetDisplayName(L"옛 이름");
        const std::wstring id = L"room" + std::to_wstring(n++);
        r.rooms.AddRoom(c.members, true, id, L"server title");
        // The room is registered even in the cases where the list shows no item for it.
        ASSERT_NE(r.rooms.FindRoom(id), nullptr);
        EXPECT_EQ(U8(r.rooms.FindRoom(id)->title), "server title");
        EXPECT_EQ(r.rooms.FindRoom(id)->isGroup, 1);
        // The counter has already moved on, so a failure in the first case reports 1.
        EXPECT_EQ(r.list.ItemOf(id), c.item) << n;
    }
}

TEST(RoomRegistry, MembersComeAndGo) {
    Registry r;
    EngineWindow chat;
    r.rooms.AddRoom({{L"Ann", L"011"}}, true, L"g", L"Group");
    r.rooms.SetChatWindow(L"g", chat.Handle());
    EXPECT_EQ(r.list.ItemOf(L"g"), "Ann(1)");

    // The number, not the name, identifies a member: the second entry shares 011 with Ann and so
    // leaves both her name and the count alone.
    NameNumberPair bob{L"Bob", L"012"}, again{L"Ann again", L"011"}, cy{L"Cy, ", L"015"};
    r.rooms.AddMembers({&bob, &again}, L"g");
    EXPECT_EQ(r.list.ItemOf(L"g"), "Ann, Bob(2)") << "a member already there is not added again";
    r.rooms.AddMembers({&cy}, L"g");
    EXPECT_EQ(r.list.ItemOf(L"g"), "Ann, Bob, Cy(3)") << "trailing commas and spaces go";
    r.rooms.RemoveMembers(L"g", L"012");
    EXPECT_EQ(r.list.ItemOf(L"g"), "Ann, Cy(2)");
    EXPECT_EQ(r.rooms.FindRoom(L"g")->members.size(), 2u);
    EXPECT_EQ(U8(r.rooms.FindRoom(L"g")->title), "Group") << "the entry's title is not changed";
    EXPECT_EQ(U8(r.rooms.GetMemberName(L"g", L"011")), "Ann");
    EXPECT_EQ(U8(r.rooms.GetMemberName(L"g", L"012")), "");

    // The title is rebuilt from the members, each name followed by a comma and a space, and the
    // last two characters are dropped. "Ann, " plus "Cy, , " loses its final pair and leaves "Ann,
    // Cy, ", so the comma in Cy's own name survives here, unlike in the list item.
    r.rooms.SetRoomMembers(L"g", L"ignored");
    EXPECT_EQ(U8(r.rooms.FindRoom(L"g")->title), "Ann, Cy, ") << "two characters are cut";

    r.rooms.RemoveMembers(L"g", L"01012345678");
    EXPECT_FALSE(IsWindow(chat.Handle())) << "the user leaving closes the room's window";
    EXPECT_EQ(r.rooms.FindRoom(L"g"), nullptr);
    EXPECT_EQ(r.list.ItemOf(L"g"), "-");
}

TEST(RoomRegistry, OneToOneRoomsAndTheRoomList) {
    Registry r;
    r.rooms.OpenRoom(L"010", L"Ann");
    r.rooms.OpenRoom(L"010", L"Ann");
    // Opening the same room twice adds one item, under the buddy store's name instead of the one
    // passed in.
    EXPECT_EQ(r.list.log, (std::vector<std::string>{"add 010 스토어 이름 1", "photo 010"}));
    EXPECT_EQ(r.rooms.FindRoom(L"010")->isGroup, 0);
    EXPECT_EQ(U8(r.rooms.GetMemberName(L"010", L"010")), "스토어 이름");

    // The room list arrives: rooms registered before keep their entry and their one item.
    const std::string xml =
        "<root><x/><rooms><r><roomID>010</roomID><roomName>x</roomName></r>"
        "<r><roomID>g1</roomID><roomName>%ec%82%b0</roomName><members><m><name>Ann</name><number>011</number></m>"
        "<m><name>Bob</name><number>012</number></m></members><members><m><name>Cy</name><number>013</number></m>"
        "</members></r></rooms></root>";
    r.list.log.clear();
    ASSERT_TRUE(r.rooms.StartRoomListLoader(Encipher(xml)));
    // The loader returns before the list is handled. The refresh is the later of the two frame
    // messages, so waiting for it means both are there.
    ASSERT_TRUE(vorbel_test::PumpUntil([&] { return r.frame.Has("JUMPLIST_REFRESH"); }));
    EXPECT_EQ(r.frame.Take(), (std::vector<std::string>{"ROOM_LIST_LOADED 2", "JUMPLIST_REFRESH"}));
    // Only g1 is added because 010 already has its item, though the frame's count of 2 covers
    // both. The two members blocks of g1 are merged into three names, while its percent-encoded
    // UTF-8 roomName becomes the entry's title.
    EXPECT_EQ(r.list.log, (std::vector<std::string>{"layout off", "add g1 Ann, Bob, Cy 3", "layout on", "relayout"}));
    EXPECT_EQ(U8(r.rooms.FindRoom(L"g1")->title), "산");
    EXPECT_EQ(r.rooms.FindRoom(L"010")->isGroup, 0);
    EXPECT_TRUE(r.handler.IsRoomListLoaded());

    // A room without a roomID fails the whole reply: the frame hears "none" and no jump list
    // refresh follows.
    r.rooms.StartRoomListLoader(Encipher("<root><rooms><r><roomName>x</roomName></r></rooms></root>"));
    ASSERT_TRUE(vorbel_test::PumpUntil([&] { return r.frame.Has("ROOM_LIST_LOADED"); }));
    EXPECT_EQ(r.frame.Take(), (std::vector<std::string>{"ROOM_LIST_LOADED none"}));
}

TEST(RoomRegistry, AListThatReplacesTheOldOneGetsItsOwnRoomGroup) {
    Registry r;
    FakeChatList next;
    r.rooms.SetChatList(nullptr);  // the old list's window went
    r.rooms.SetChatList(&next);
    r.rooms.OpenRoom(L"010", L"Ann");
    EXPECT_EQ(next.groups, 1) << "the old list's group is not used in the new list";
    ASSERT_EQ(next.items.size(), 1u);
    EXPECT_EQ(next.items[0].group, 1);
    EXPECT_TRUE(r.list.log.empty());
}

TEST(RoomRegistry, RoomListDocuments) {
    struct Case {
        const char* xml;
        bool parsed;
        const char* rooms;
    };
    // Rooms are found by their place under a rooms element, whatever their own tag is, and several
    // rooms blocks add up. A root without rooms is a valid empty list, but a room lacking its ID
    // or a member lacking its number fails the document.
    const Case cases[] = {
        {"<root><rooms><a><roomID>1</roomID><roomName>t</roomName></a></rooms><rooms><b><roomID>2</roomID>"
         "<roomName>u</roomName><members><m><name>A</name><number>9</number></m></members></b></rooms></root>",
         true, "1:t: 2:u:A/9 "},
        {"<root><other><a><roomID>1</roomID></a></other></root>", true, ""},
        {"<root><rooms><a><roomName>t</roomName></a></rooms></root>", false, ""},
        {"<root><rooms><a><roomID>1</roomID><roomName>t</roomName><members><m><name>A</name></m></members></a>"
         "</rooms></root>",
         false, "1:t: "},
        {"<top/>", false, ""},
        {"not xml", false, ""},
    };
    for (const Case& c : cases) {
        std::vector<tagRoomListEntry> rooms;
        EXPECT_EQ(CChatRoomMngr::ParseRoomList(c.xml, rooms), c.parsed) << c.xml;
        std::string text;
        for (const tagRoomListEntry& room : rooms) {
            text += U8(room.roomId) + ":" + U8(room.info.title) + ":";
            for (const NameNumberPair& m : room.info.members)
                text += U8(m.name) + "/" + U8(m.number);
            text += " ";
        }
        // The entries are compared only after a successful parse; what a failed one leaves in the
        // vector is not checked.
        if (c.parsed) {
            EXPECT_EQ(text, c.rooms) << c.xml;
        }
    }
    // Nesting this deep could exhaust the stack of a parser that recurses once per level.
    std::string deep = "<root>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    std::vector<tagRoomListEntry> none;
    EXPECT_FALSE(CChatRoomMngr::ParseRoomList(deep, none)) << "a document nested that deep is refused unread";
}

TEST(RoomRegistry, ChatWindowsHearOfBuddiesAndTheListOfNewBubbles) {
    Registry r;
    EngineWindow a, b, c;
    int n = 0;
    for (EngineWindow* window : {&a, &b, &c}) {
        const std::wstring id = L"r" + std::to_wstring(n++);
        r.rooms.AddRoom({{L"Ann", L"011"}}, true, id, L"");
        r.rooms.SetChatWindow(id, window->Handle());
    }
    r.rooms.AddRoom({{L"Bob", L"012"}}, true, L"closed", L"");
    // Bob is in none of the three rooms that have windows, yet each window is told; the room that
    // holds him has no window.
    r.rooms.NotifyBuddyChanged(L"012", L"Bob");
    ASSERT_TRUE(vorbel_test::PumpUntil([&] { return c.Messages().size() == 1; }));
    // One more pump lets a duplicate message arrive, so that the exact comparison below would
    // catch it.
    testing_support::Pump();
    for (EngineWindow* window : {&a, &b, &c})
        EXPECT_EQ(window->Take(), (std::vector<std::string>{"MEMBERS_UPDATED 012 Bob"}));

    r.rooms.UpdateChatListEntry(L"r0", L"last words", 3);
    EXPECT_EQ(U8(r.list.items.front().roomId), "r0") << "a new bubble moves the room to the top";
    EXPECT_EQ(U8(r.list.items.front().subText), "last words");
    EXPECT_EQ(r.list.unread[L"r0"], 3);
    EXPECT_FALSE(r.list.times[L"r0"].empty());

    // Closing everything also empties the registry and the list and forgets the room group, so a
    // room added afterwards is registered without an item.
    r.rooms.CloseAllChatWindows();
    EXPECT_FALSE(IsWindow(a.Handle()) || IsWindow(b.Handle()) || IsWindow(c.Handle()));
    EXPECT_TRUE(r.rooms.GetRooms().empty());
    EXPECT_TRUE(r.list.items.empty());
    EXPECT_EQ(r.rooms.GetRoomGroup(), nullptr);
    r.rooms.AddRoom({{L"Ann", L"011"}}, true, L"later", L"");
    EXPECT_EQ(r.list.ItemOf(L"later"), "-") << "without its group a room gets no item";
}

}  // namespace
