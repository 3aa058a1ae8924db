/*
 * Feeds server lines to the engine's DispatchLine and compares the records that reach the chat
 * windows and the main view, written out as text, with the expected ones. Tables run their rows in
 * order against one engine; in the buddy tables a row starts from the flags the previous row left,
 * so rows cannot be reordered freely. Taking a window's records also empties them, which keeps
 * rows apart. Tests that care about replies use a connected engine and compare the lines it sent,
 * with their times masked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/messaging/EngineTesting.h"

namespace {

using vorbel_test::ConnectedEngine;
using vorbel_test::Engine;
using vorbel_test::EngineWindow;
using vorbel_test::ServerTime;
using vorbel_test::Timeless;
using vorbel_test::U8;

// An engine whose rooms "010" (one-to-one) and "room" (group) are open in one visible chat window.
struct RoomsOpen : Engine {
    // Rooms are added before a window is set on them. The list is then marked as loaded because
    // group lines are treated differently until that has happened.
    RoomsOpen() {
        rooms.OpenRoom(L"010", L"Ann");
        rooms.AddRoom({{L"Bob", L"011"}}, false, L"room", L"Room");
        rooms.SetChatWindow(L"010", chat.Handle());
        rooms.SetChatWindow(L"room", chat.Handle());
        handler.SetRoomListLoaded(true);
    }
    // Members are initialised before the constructor's body, so the handle used there already
    // exists.
    EngineWindow chat{true};
};

TEST(IncomingMessages, EveryContentLetterBecomesItsRecord) {
    struct Case {
        const wchar_t* line;
        const char* delivered;  // what the chat window receives, "" for nothing
    };
    // An "S" line needs a code and a file; one extra field alone is dropped, two are kept, and the
    // second runs to the end of the line with its colons. A size of " 7 " is read as 7 but "7x" as
    // 0. Text that is not JSON delivers nothing, while JSON of the wrong shape gives the defaults,
    // such as 101 in "F". For links, "link" wins unless it is empty, then "url" is used.
    const Case cases[] = {
        {L"M:010:Ann:5:T:hello:world::", "TEXT 010|5|010|Ann|T hello:world::"},
        {L"M:010:Ann:5:T:", "TEXT 010|5|010|Ann|T "},
        {L"M:010:Ann:5:R:sticker01", "RSTICKER 010|5|010|Ann|R sticker01"},
        {L"M:010:Ann:5:S:code:file.png", "STICKER 010|5|010|Ann|S code,file.png,,"},
        {L"M:010:Ann:5:S:code:file.png:a:b", "STICKER 010|5|010|Ann|S code,file.png,a,b"},
        {L"M:010:Ann:5:S:code:file.png:a", "STICKER 010|5|010|Ann|S code,file.png,,"},
        // The text is the rest of the body, colons and all.
        {L"M:010:Ann:5:S:code:file.png:T:회의는 10:30에", "STICKER 010|5|010|Ann|S code,file.png,T,회의는 10:30에"},
        {L"M:010:Ann:5:S:code:file.png:R:좋아요 :):", "STICKER 010|5|010|Ann|S code,file.png,R,좋아요 :):"},
        {L"M:010:Ann:5:S:single", ""},
        {L"M:010:Ann:5:I:{\"size\":12,\"fileName\":\"f.jpg\",\"ofn\":\"my\",\"ext\":\"jpg\"}",
         "IMAGE 010|5|010|Ann|I 12,f.jpg,my,jpg"},
        {L"M:010:Ann:5:I:{\"size\":\" 7 \",\"fileName\":\"a:b.jpg\"}", "IMAGE 010|5|010|Ann|I 7,a:b.jpg,,"},
        {L"M:010:Ann:5:I:{\"size\":\"7x\"}", "IMAGE 010|5|010|Ann|I 0,,,"},
        {L"M:010:Ann:5:I:not json", ""},
        {L"M:010:Ann:5:A:{\"duration\":3,\"fileName\":\"v.m4a\"}", "AUDIO 010|5|010|Ann|A 3,v.m4a,,"},
        {L"M:010:Ann:5:V:{\"size\":100,\"thumbnail\":\"t.jpg\",\"fileName\":\"v.mp4\",\"ofn\":\"clip\",\"ext\":"
         L"\"mp4\"}",
         "VIDEO 010|5|010|Ann|V 100,t.jpg,v.mp4,clip,mp4"},
        {L"M:010:Ann:5:M:{\"longitude\":127.5,\"latitude\":\"37.25\",\"fileName\":\"m.png\",\"description\":\"서울\"}",
         "MAP 010|5|010|Ann|M 127.5,37.25,m.png,서울"},
        {L"M:010:Ann:5:C:{\"name\":\"Bob\",\"phoneNumber\":\"0101\"}", "CONTACT 010|5|010|Ann|C Bob,0101"},
        {L"M:010:Ann:5:3:{\"name\":\"n\",\"type\":\"y\",\"thumbnail\":\"t\",\"link\":\"\",\"url\":\"http://u\","
         L"\"title\":\"ti\",\"description\":\"d\",\"duration\":\"5\",\"fileSize\":9}",
         "LINK 010|5|010|Ann|3 n,y,t,http://u,ti,d,5,9"},
        {L"M:010:Ann:5:W:{\"link\":\"http://l\",\"url\":\"http://u\"}", "LINK 010|5|010|Ann|W ,,,http://l,,,0,0"},
        {L"M:010:Ann:5:F:{}", "FILE 010|5|010|Ann|F 0,,101,,"},
        {L"M:010:Ann:5:F:{\"sz\":\"2048\",\"sfn\":\"s1\",\"ct\":\"102\",\"ofn\":\"doc\",\"ext\":\"pdf\"}",
         "FILE 010|5|010|Ann|F 2048,s1,102,doc,pdf"},
        {L"M:010:Ann:5:F:[[[[1]]]]", "FILE 010|5|010|Ann|F 0,,101,,"},
        {L"M:010:Ann:5:Q:{}", ""},
        {L"M:010:Ann:5:X:hello", ""},
        {L"M:010:Ann:5::hello", ""},
        {L"M:01012345678:me:5:T:echo", ""},
        {L"G:room:9_011:Bob:T:hi", "TEXT room|9|011|Bob|T hi"},
        {L"G:room:9_011_x:Bob:T:hi", "TEXT room|9|011|Bob|T hi"},
        {L"G:room:9:Bob:T:hi:", "TEXT room|9||Bob|T hi:"},
        {L"H:room:9:T:mine:too", "TEXT room|9|01012345678||T|own mine:too"},
        {L"H:010:9:I:{\"size\":1}", "IMAGE 010|9|01012345678||I|own 1,,,"},
    };
    // The remaining rows turn on the sender. An "M" line naming the user's own number is dropped,
    // whereas "H" lines carry the user's own messages and are marked own. In a "G" line the sender
    // is the part between the first and second underscore: "9_011_x" gives 011, and "9" gives an
    // empty sender but is still delivered.
    RoomsOpen e;
    for (const Case& c : cases) {
        e.handler.DispatchLine(c.line);
        std::vector<std::string> expected;
        if (*c.delivered)
            expected.push_back(c.delivered);
        EXPECT_EQ(e.chat.Take(), expected) << U8(c.line);
        EXPECT_TRUE(e.mainView.Take().empty()) << U8(c.line) << ": a visible window needs no opening";
    }
}

TEST(IncomingMessages, BlockedSendersGroupsBeforeTheRoomListAndUnknownRooms) {
    ConnectedEngine e;
    ASSERT_TRUE(e.Open());
    EngineWindow chat(true);
    e.rooms.OpenRoom(L"010", L"Ann");
    e.rooms.SetChatWindow(L"010", chat.Handle());
    // Adds the blocked flag to the sender of a room that is open in a visible window, so the flag
    // is what keeps the message away.
    e.buddies.AddBuddy(L"010", L"Ann", L"", BUDDY_FLAG_USER | BUDDY_FLAG_BLOCKED, false);

    e.handler.DispatchLine(L"M:010:Ann:1:T:blocked");
    e.handler.DispatchLine(L"G:nowhere:1_011:Bob:T:before the room list");
    EXPECT_TRUE(chat.Take().empty());
    EXPECT_TRUE(e.mainView.Take().empty());

    e.handler.SetRoomListLoaded(true);
    // Taken before the dispatch, so that the time inside the sent line lies between this value and
    // the one read afterwards; Timeless replaces a time in that range with T.
    const long long before = ServerTime(e.handler);
    e.handler.DispatchLine(L"G:nowhere:1_011:Bob:T:unknown room");
    EXPECT_TRUE(e.mainView.Take().empty()) << "nothing is delivered for a room the registry does not know";
    std::vector<std::string> sent = e.Sent();
    // One line for two group messages: the one that came before the list was loaded drew no reply.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Timeless(sent[0], before, ServerTime(e.handler)), "E:nowhere:T_01012345678")
        << "one leave line tells the server";
}

TEST(Notifier, OpensTheRoomBeforeAndShowsAHiddenWindowAfterTheContent) {
    struct Case {
        const char* name;
        int window;  // 0 none, 1 hidden, 2 visible
        bool mainViewOpens;
        std::vector<std::string> order;
    };
    const std::string open = "main OPEN 010|1|010|Ann|T", text = "chat TEXT 010|1|010|Ann|T hi";
    // The rows follow from three steps. Without a window the main view is asked to open the room;
    // if there is a window by then, it gets the content; if none is visible after that, the main
    // view is asked. A hidden window thus gives text then open, and a main view that ignores the
    // first request is asked twice while the text goes nowhere.
    const Case cases[] = {
        {"no window", 0, true, {open, text}},
        {"hidden window", 1, true, {text, open}},
        {"visible window", 2, true, {text}},
        {"main view opens nothing", 0, false, {open, open}},
    };
    for (const Case& c : cases) {
        Engine e;
        EngineWindow chat(true);
        if (c.window == 1)
            ShowWindow(chat.Handle(), SW_HIDE);
        std::vector<std::string> order;
        // The hooks run once a message has been recorded, so back() is the one just received. Both
        // write to the same list, which gives the order across the two windows.
        chat.onMessage = [&](UINT, WPARAM, LPARAM) { order.push_back("chat " + chat.Messages().back()); };
        e.mainView.onMessage = [&](UINT message, WPARAM w, LPARAM) {
            order.push_back("main " + e.mainView.Messages().back());
            // The room is opened inside the message, before the dispatch goes on, so the content
            // that follows finds the new window. The header is read through the pointer only
            // during the call.
            if (message == UWM_ROOM_OPEN_FOR_MESSAGE && c.mainViewOpens) {
                auto* header = reinterpret_cast<const tagMessageHeader*>(w);
                e.rooms.OpenRoom(header->roomId, header->senderName);
                e.rooms.SetChatWindow(header->roomId, chat.Handle());
                ShowWindow(chat.Handle(), SW_SHOW);
            }
        };
        if (c.window) {
            e.rooms.OpenRoom(L"010", L"Ann");
            e.rooms.SetChatWindow(L"010", chat.Handle());
        }
        e.handler.DispatchLine(L"M:010:Ann:1:T:hi");
        EXPECT_EQ(order, c.order) << c.name;
    }
}

TEST(RoomLines, EachLineBecomesItsRecordForTheRoomOrTheMainView) {
    struct Case {
        const wchar_t* line;
        const char* chat;      // what the room's chat window receives
        const char* mainView;  // what the main view receives
    };
    // Lines for a room without a window split by kind: "E" and "I" go to the main view, "J" is
    // dropped. An unknown letter in "J" becomes O. "K" without an underscore has an empty key. "N"
    // keeps its extra field only with the letter E. In "I" and "B" the first person needs a name
    // or the line is ignored; "B" repeats that person in the member list. The title in "L" stops
    // at the next colon.
    const Case cases[] = {
        {L"J:010:A:T:r", "J 010 T r A", ""},
        {L"J:010:a:r", "J 010 O r", ""},
        {L"J:010:TT:r", "J 010 O r", ""},
        {L"J:010:W:r", "J 010 W r", ""},
        {L"J:010:T:elsewhere", "", ""},
        {L"K:r:5_010:A:E", "K r 5 010 E A", ""},
        {L"K:r:5_010:T", "K r 5 010 T", ""},
        {L"K:r:5:", "K r 5  O", ""},
        {L"N:r:R:text:extra", "N r text 0 ", ""},
        {L"N:r:E:text:extra", "N r text 1 extra", ""},
        {L"E:r:5_010", "EXITED r 5 010", ""},
        {L"E:elsewhere:5_010", "", "EXITED elsewhere 5 010"},
        {L"I:r:5_100:Ann,200:Bob,300:Cy", "JOINED r 5 Ann/100 : Bob/200 Cy/300", ""},
        {L"I:r:5_100:Ann", "JOINED r 5 Ann/100 :", ""},
        {L"I:r:5_100", "", ""},
        {L"I:elsewhere:5_100:Ann,200:Bob", "", "JOINED elsewhere 5 Ann/100 : Bob/200"},
        {L"B:r2:5_100:Ann,200:Bob,300:Cy", "", "B r2 5 Ann/100 : Ann/100 Bob/200 Cy/300"},
        {L"B:r2:5_100:Ann", "", "B r2 5 Ann/100 : Ann/100"},
        {L"B:r2:5_100", "", ""},
        {L"L:r:5_010:Title:with colon", "", "L r 5 010 Title"},
    };
    Engine e;
    EngineWindow chat;
    // Only "r" is registered, which makes "elsewhere" an unknown room.
    e.rooms.AddRoom({{L"Ann", L"100"}}, false, L"r", L"R");
    e.rooms.SetChatWindow(L"r", chat.Handle());
    for (const Case& c : cases) {
        e.handler.DispatchLine(c.line);
        std::vector<std::string> toChat, toMain;
        if (*c.chat)
            toChat.push_back(c.chat);
        if (*c.mainView)
            toMain.push_back(c.mainView);
        EXPECT_EQ(chat.Take(), toChat) << U8(c.line);
        EXPECT_EQ(e.mainView.Take(), toMain) << U8(c.line);
    }
}

TEST(BuddyLines, ProfileAndRemovalLines) {
    struct Case {
        const wchar_t* line;
        const char* mainView;
    };
    // The letter becomes a number: N gives 2, S gives 1, others 0. The value is the rest of the
    // line with its colons. A "D" line acts only with U and a stored key, so the repeated removal
    // at the end is silent.
    const Case cases[] = {
        {L"S:010:x:N:New name", "S 010 x 2 New name"},
        {L"S:010:x:S:busy", "S 010 x 1 busy"},
        {L"S:010:x:S:busy: back at 3:30", "S 010 x 1 busy: back at 3:30"},
        {L"S:010:x:N:a:b:", "S 010 x 2 a:b:"},
        {L"S:010:x:I:photo.jpg", "S 010 x 0 photo.jpg"},
        {L"S:010:x:Z:v", "S 010 x 0 v"},
        {L"D:U:999", ""},
        {L"D:X:010", ""},
        {L"D:U:", ""},
        {L"D:U:010", "CHANGED 010 0x121 0x000 11"},
        {L"D:U:010", ""},
    };
    Engine e;
    // AddBuddy sets the new mark 0x100 by itself: 0x021 is stored as 0x121, the old value the
    // removal row reports.
    e.buddies.AddBuddy(L"010", L"Ann", L"", 0x021, false);
    for (const Case& c : cases) {
        e.handler.DispatchLine(c.line);
        std::vector<std::string> expected;
        if (*c.mainView)
            expected.push_back(c.mainView);
        EXPECT_EQ(e.mainView.Take(), expected) << U8(c.line);
    }
    EXPECT_EQ(e.buddies.FindBuddy(L"010"), nullptr);
}

TEST(BuddyLines, QAndFLinesAddBuddiesAndConfirmAdds) {
    ConnectedEngine e;
    ASSERT_TRUE(e.Open());
    e.buddies.AddBuddy(L"011", L"Bob", L"", 0x021, false);
    e.buddies.AddBuddy(L"012", L"", L"", 0x001, false);
    const long long before = ServerTime(e.handler);

    // An unknown key is added: the record shows 0x011 and the store then holds 0x111 with the new
    // mark. For a known one 0x010 is added, 0x121 to 0x131, and a repeat is still reported
    // although nothing changes. The user's own number is ignored.
    e.handler.DispatchLine(L"Q:010");
    e.handler.DispatchLine(L"Q:011");
    e.handler.DispatchLine(L"Q:011");
    e.handler.DispatchLine(L"Q:01012345678");
    EXPECT_EQ(e.mainView.Take(), (std::vector<std::string>{"CHANGED 010 0x000 0x011 2", "CHANGED 011 0x121 0x131 2",
                                                           "CHANGED 011 0x131 0x131 2"}));
    ASSERT_NE(e.buddies.FindBuddy(L"010"), nullptr);
    EXPECT_EQ(e.buddies.FindBuddy(L"010")->flags, 0x111) << "a new buddy is marked new";
    EXPECT_EQ(e.buddies.FindBuddy(L"01012345678"), nullptr);

    // The server's list names the buddy just added (its add request is confirmed once), gives a name to one
    // that had none, and lists new ones.
    e.handler.DispatchLine(L"F:010:Ann:hi,012:Cy:busy,:skipped,013,014:Dee:x,01012345678:me,011:Bob2");
    EXPECT_EQ(e.mainView.Take(), (std::vector<std::string>{"LISTED 010/0x111/0x111/10 012/0x101/0x101/10 "
                                                           "013/0x000/0x001/9 014/0x000/0x001/9"}));
    EXPECT_EQ(U8(e.buddies.FindBuddy(L"013")->name), "013") << "a key alone is its own name";
    EXPECT_EQ(U8(e.buddies.FindBuddy(L"012")->statusMessage), "busy");
    EXPECT_EQ(U8(e.buddies.FindBuddy(L"011")->name), "Bob") << "a buddy with a name keeps it";
    e.handler.DispatchLine(L"F:010:Ann:hi");
    EXPECT_TRUE(e.mainView.Take().empty()) << "known buddies with names change nothing";

    std::vector<std::string> sent = e.Sent();
    // The starting time was read before the first line was dispatched, so it bounds the times in
    // both sent lines.
    for (std::string& line : sent)
        line = Timeless(line, before, ServerTime(e.handler));
    EXPECT_EQ(sent, (std::vector<std::string>{"!:?:T:010:1:F:010", "!:?:T:010:33:Q:010"}))
        << "one add request for the unknown buddy, then one friend request when the list names it";
}

TEST(BuddyLines, RelationNoticesChangeTheStore) {
    struct Case {
        const wchar_t* line;
        const char* mainView;
        int flagsAfter;  // of buddy 010, -1 when it is not in the store
    };
    // Relation words: 97 (0x061) is a friend who knows the user; 2145 the same hidden, 353 a favourite, 609 blocked.
    const Case cases[] = {
        {L"!:?:1:010:2145:D:H:O", "CHANGED 010 0x031 0x0B1 5", 0x0B1},
        {L"!:?:1:010:2145:D:H:O", "", 0x0B1},
        {L"!:?:1:010:97:D:H:X", "CHANGED 010 0x0B1 0x031 6", 0x031},
        {L"!:?:1:010:353:D:L:O", "CHANGED 010 0x031 0x071 7", 0x071},
        {L"!:?:1:010:609:D:B", "CHANGED 010 0x071 0x035 3", 0x035},
        {L"!:?:1:010:97:D:Z", "", 0x035},
        {L"!:?:1:010:abc:D:H:O", "", 0x035},
        {L"!:?:1:010:97:F", "", 0x035},
        {L"!:?:1:010:97:Q", "CHANGED 010 0x035 0x131 2", 0x131},
        {L"!:?:1:010:97:D:D", "CHANGED 010 0x000 0x031 11", -1},
        {L"!:?:1:010:97:D:D", "", -1},
        {L"!:?:1:01012345678:97:Q", "", -1},
    };
    Engine e;
    EngineWindow chat;
    // Stored as 0x131 at first; the next call sets the flags to exactly 0x031, the value the first
    // row starts from.
    e.buddies.AddBuddy(L"010", L"Ann", L"", 0x031, false);
    e.buddies.UpdateBuddyFlags(0x031, false, L"010");  // without the new mark
    e.rooms.OpenRoom(L"010", L"Ann");
    e.rooms.SetChatWindow(L"010", chat.Handle());
    for (const Case& c : cases) {
        e.handler.DispatchLine(c.line);
        std::vector<std::string> expected;
        if (*c.mainView)
            expected.push_back(c.mainView);
        EXPECT_EQ(e.mainView.Take(), expected) << U8(c.line);
        const tagBuddyInfo* buddy = e.buddies.FindBuddy(L"010");
        EXPECT_EQ(buddy ? buddy->flags : -1, c.flagsAfter) << U8(c.line);
    }
    // Read once after all the rows, so it also shows that hiding, marking as favourite and removal
    // send this window nothing.
    EXPECT_EQ(chat.Take(), (std::vector<std::string>{"BLOCK_STATE 0 Ann", "BLOCK_STATE 1 Ann"}))
        << "the one-to-one room's window hears of the block and of its end";
}

}  // namespace
