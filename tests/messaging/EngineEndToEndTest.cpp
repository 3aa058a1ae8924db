// Two client engines against a real vorbel-devserver: each logs in the way the main frame drives it, and the windows
// that stand in for the frame, the main view and the chat windows receive what the engine delivers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/MyInfo.h"
#include "messaging/ServerListStore.h"
#include "messaging/SocketCDataHandler.h"
#include "tests/messaging/EngineClient.h"
#include "tests/messaging/EngineTesting.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TempHome.h"

namespace {

using vorbel_test::DevServerProcess;
using vorbel_test::Engine;
using vorbel_test::EngineWindow;
using vorbel_test::PumpUntil;
using vorbel_test::U8;

const wchar_t kKim[] = L"+821012345678";   // 김민준
const wchar_t kLee[] = L"+821023456789";   // 이서연
const wchar_t kPark[] = L"+821034567890";  // 박지호

using Client = vorbel_test::EngineClient;

class SearchListener : public ISearchFriendListener {
public:
    void OnSearchResult(int status, const tagSearchUserResult* r, int) override {
        calls.push_back(std::to_string(status) + " " + std::to_string(r->found) + " " + U8(r->userId) + " " +
                        U8(r->name) + " " + U8(r->status));
    }
    std::vector<std::string> calls;
};

std::vector<std::wstring> Members(Engine& e, const std::wstring& room) {
    std::vector<std::wstring> numbers;
    if (const tagChatRoomInfo* info = e.rooms.FindRoom(room)) {
        for (const NameNumberPair& m : info->members)
            numbers.push_back(m.number);
    }
    return numbers;
}

// What follows the header of a recorded content message: "<kind> <room>|<stamp>|..." without the stamp.
std::string Stampless(std::string text) {
    std::size_t first = text.find('|');
    if (first == std::string::npos)
        return text;
    std::size_t second = text.find('|', first + 1);
    return text.erase(first + 1, second - first - 1);
}

TEST(EngineEndToEnd, TwoClientsSeeEachOtherAndChat) {
    TempHome home;
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    Client kim(server, kKim, L"김민준"), lee(server, kLee, L"이서연");
    ASSERT_TRUE(kim.LogIn());
    ASSERT_TRUE(lee.LogIn());
    ASSERT_TRUE(kim.LoggedIn());
    ASSERT_TRUE(lee.LoggedIn());
    ASSERT_FALSE(kim.loggedOut || lee.loggedOut);

    // Friends both ways, named as each phone book names them; the group rooms both are in.
    const tagBuddyInfo* seoyeon = kim.e.buddies.FindBuddy(kLee);
    const tagBuddyInfo* minjun = lee.e.buddies.FindBuddy(kKim);
    ASSERT_NE(seoyeon, nullptr);
    ASSERT_NE(minjun, nullptr);
    EXPECT_EQ(seoyeon->flags & 0x0FF, 0x033) << "a friend who knows the user, with a phone key";
    EXPECT_EQ(minjun->flags & 0x0FF, 0x033);
    EXPECT_EQ(U8(seoyeon->name), "서연");
    EXPECT_EQ(U8(seoyeon->statusMessage), "회의 중");
    EXPECT_NE(kim.e.buddies.FindBuddy(L"+821045678900"), nullptr) << "a user of the phone book";
    EXPECT_NE(kim.e.buddies.FindBuddy(L"+821099990000"), nullptr) << "a phone contact who is no user";
    EXPECT_EQ(Members(kim.e, L"room-demo-1"), (std::vector<std::wstring>{kKim, kLee, kPark}));
    EXPECT_EQ(Members(lee.e, L"room-demo-1"), (std::vector<std::wstring>{kKim, kLee, kPark}));
    EXPECT_NE(lee.e.rooms.FindRoom(L"room-demo-2"), nullptr);
    EXPECT_TRUE(kim.e.handler.IsRoomListLoaded());

    // The friend search logs in on the web once and finds a user by id.
    SearchListener search;
    ASSERT_TRUE(kim.e.handler.SearchFriend(kPark, &search));
    ASSERT_TRUE(PumpUntil([&] { return search.calls.size() == 1; }, 10000));
    ASSERT_TRUE(kim.e.handler.SearchFriend(L"+821099999999", &search));
    ASSERT_TRUE(PumpUntil([&] { return search.calls.size() == 2; }, 10000));
    EXPECT_EQ(search.calls, (std::vector<std::string>{"1 1 +821034567890 박지호 ", "1 0   "}));

    // One-to-one: typed text travels as a sticker-code text; images and stickers as their records.
    ASSERT_TRUE(kim.e.handler.SendTextMessage(kLee, L"안녕 서연:)", L"", L""));
    EXPECT_EQ(Stampless(lee.Await(kKim, "RSTICKER")), "RSTICKER +821012345678||+821012345678|김민준|R 안녕 서연:)");
    EXPECT_EQ(Stampless(lee.e.mainView.Find("OPEN")), "OPEN +821012345678||+821012345678|김민준|R")
        << "the main view was asked to open the room";
    ASSERT_TRUE(kim.e.handler.SendImageMessage(kLee, 1234, L"srv.jpg", L"my photo.png", L"", L""));
    EXPECT_EQ(Stampless(lee.Await(kKim, "IMAGE")),
              "IMAGE +821012345678||+821012345678|김민준|I 1234,srv.jpg,my photo,png");
    ASSERT_TRUE(kim.e.handler.SendStickerMessage(kLee, L"st01:st01_3.png", L"", L""));
    EXPECT_EQ(Stampless(lee.Await(kKim, "STICKER")), "STICKER +821012345678||+821012345678|김민준|S st01,st01_3.png,,");
    ASSERT_TRUE(lee.e.handler.SendTextMessage(kKim, L"반가워", L"", L""));
    EXPECT_EQ(Stampless(kim.Await(kLee, "RSTICKER")), "RSTICKER +821023456789||+821023456789|이서연|R 반가워");

    // Read and typing notices reach the open window.
    ASSERT_TRUE(lee.e.handler.SendReadNotice(kKim));
    EXPECT_EQ(kim.Await(kLee, "N ").substr(0, 16), "N +821023456789 ");
    EXPECT_EQ(server.Control("TYPING +821023456789 +821012345678"), "OK");
    EXPECT_EQ(kim.Await(kLee, "J "), "J +821023456789 T +821023456789");

    // A group room: a text and a file to all members.
    ASSERT_TRUE(lee.e.handler.SendTextMessage(L"room-demo-1", L"모두 안녕", kLee, L"이서연"));
    EXPECT_EQ(Stampless(kim.Await(L"room-demo-1", "RSTICKER")),
              "RSTICKER room-demo-1||+821023456789|이서연|R 모두 안녕");
    ASSERT_TRUE(lee.e.handler.SendFileMessage(L"room-demo-1", 2048, L"보고서.pdf", L"f-77", L'1', kLee, L"이서연"));
    EXPECT_EQ(Stampless(kim.Await(L"room-demo-1", "FILE")),
              "FILE room-demo-1||+821023456789|이서연|F 2048,f-77,1,보고서,pdf");
    EXPECT_EQ(server.Control("TYPING +821023456789 room-demo-1"), "OK");
    EXPECT_EQ(kim.Await(L"room-demo-1", "K ").substr(0, 14), "K room-demo-1 ");

    // A new room: created, titled, another member invited; then one leaves.
    // The main view registers a room it starts itself; the service tells the other members.
    ASSERT_TRUE(kim.e.handler.SendCreateGroup(L"room-new", kKim, L"김민준", {{L"이서연", kLee}}));
    kim.e.rooms.AddRoom({{L"김민준", kKim}, {L"이서연", kLee}}, true, L"room-new", L"");
    EXPECT_NE(lee.AwaitMainView("B room-new"), "");
    EXPECT_EQ(Members(lee.e, L"room-new"), (std::vector<std::wstring>{kKim, kLee}));
    ASSERT_TRUE(kim.e.handler.SendRoomTitle(L"room-new", kKim, L"새 방"));
    EXPECT_NE(lee.AwaitMainView("L room-new").find(" 새 방"), std::string::npos);
    ASSERT_TRUE(kim.e.handler.SendInviteMembers(L"room-new", kKim, L"김민준", {{L"박지호", kPark}}));
    EXPECT_NE(lee.AwaitMainView("JOINED room-new"), "");
    EXPECT_EQ(Members(lee.e, L"room-new"), (std::vector<std::wstring>{kKim, kLee, kPark}));
    ASSERT_TRUE(lee.e.handler.SendLeaveRoom(L"room-new", kLee));
    EXPECT_NE(kim.AwaitMainView("EXITED room-new"), "");
    EXPECT_EQ(server.Control("ACT +821034567890 G:room-new:1_+821034567890:박지호:T:hello"), "OK");
    EXPECT_EQ(Stampless(kim.Await(L"room-new", "TEXT")), "TEXT room-new||+821034567890|박지호|T hello")
        << "the service makes any account act";

    // A profile change reaches the buddies; a block drops the buddy's messages until it ends.
    ASSERT_TRUE(lee.e.handler.SendProfileUpdate(kLee, 1, L"바쁨"));
    EXPECT_EQ(kim.AwaitMainView("S +821023456789").substr(0, 16), "S +821023456789 ");
    EXPECT_NE(kim.AwaitMainView("S +821023456789").find(" 1 바쁨"), std::string::npos);
    // Colons in a status message pass the service and the other client whole. A name goes into fields of other
    // lines that its colons would split (the sender of a message), so the service refuses a name with them.
    kim.e.mainView.Take();
    ASSERT_TRUE(lee.e.handler.SendProfileUpdate(kLee, 2, L"서연: 회사"));
    ASSERT_TRUE(lee.e.handler.SendProfileUpdate(kLee, 1, L"회의 중:3:30까지"));
    ASSERT_TRUE(lee.e.handler.SendProfileUpdate(kLee, 2, L"이서연"));
    std::vector<std::string> profileValues;
    ASSERT_TRUE(PumpUntil(
        [&] {
            profileValues.clear();
            for (const std::string& m : kim.e.mainView.Messages()) {
                if (m.rfind("S +821023456789 ", 0) == 0)
                    profileValues.push_back(m.substr(m.find(' ', 16) + 1));
            }
            return profileValues.size() == 2;
        },
        10000));
    EXPECT_EQ(profileValues, (std::vector<std::string>{"1 회의 중:3:30까지", "2 이서연"}));
    kim.e.buddies.UpdateBuddyFlags(kim.e.buddies.FindBuddy(kLee)->flags | BUDDY_FLAG_BLOCKED, true, kLee);
    EXPECT_NE(kim.AwaitMainView("CHANGED +821023456789"), "") << "the service confirms the relation";
    EXPECT_EQ(kim.e.buddies.FindBuddy(kLee)->flags & BUDDY_FLAG_BLOCKED, BUDDY_FLAG_BLOCKED);
    kim.Chat(kLee)->Take();
    ASSERT_TRUE(lee.e.handler.SendTextMessage(kKim, L"blocked", L"", L""));
    ASSERT_TRUE(lee.e.handler.SendReadNotice(kKim));  // comes after the message: once it is in, so was the message
    EXPECT_NE(kim.Await(kLee, "N "), "");
    const std::vector<std::string> whileBlocked = kim.Chat(kLee)->Take();
    ASSERT_EQ(whileBlocked.size(), 1u) << "the blocked buddy's message was dropped";
    EXPECT_EQ(whileBlocked[0].substr(0, 2), "N ");
    kim.e.buddies.UpdateBuddyFlags(kim.e.buddies.FindBuddy(kLee)->flags & ~BUDDY_FLAG_BLOCKED, true, kLee);
    ASSERT_TRUE(lee.e.handler.SendTextMessage(kKim, L"after", L"", L""));
    EXPECT_EQ(Stampless(kim.Await(kLee, "RSTICKER")), "RSTICKER +821023456789||+821023456789|이서연|R after");
    EXPECT_EQ(kim.Chat(kLee)->Take().size(), 2u) << "the block's end and the later message";
}

TEST(EngineEndToEnd, AServerThatFailsAStepOfTheLoginEndsItCleanly) {
    struct Case {
        const char* name;
        std::string control;
        const char* heard;  // by the frame or the login view, before the log-out
    };
    const Case cases[] = {
        {"contact list cut", "CONTACTCUT +821012345678", "CLOSED"},
        {"friend list fails", "WEBSTATUS /pc/getFinfo2.php 500", "BUDDY_LIST_LOADED 0 7"},
        {"room list fails", "WEBSTATUS /pc/getRinfo2.php 500", "ROOM_LIST_LOADED none"},
        {"dropped at the session answer", "DROPON s +821012345678", "STATE 1"},
    };
    for (const Case& c : cases) {
        TempHome home;
        DevServerProcess server;
        ASSERT_TRUE(server.Started());
        EXPECT_EQ(server.Control(c.control).substr(0, 2), "OK") << c.name;
        Client kim(server, kKim, L"김민준");
        ASSERT_TRUE(kim.LogIn());
        ASSERT_TRUE(
            PumpUntil([&] { return kim.e.frame.Has(c.heard) || kim.e.loginView.Has(c.heard) || kim.loggedOut; }, 20000))
            << c.name;
        if (std::string(c.heard) != "ROOM_LIST_LOADED none") {
            ASSERT_TRUE(PumpUntil([&] { return kim.loggedOut; })) << c.name;
        }
        kim.LogOut();
        EXPECT_FALSE(kim.e.buddies.GetContactConnection().IsFetching()) << c.name;
        EXPECT_TRUE(kim.e.buddies.GetBuddies().empty()) << c.name;
        EXPECT_TRUE(kim.e.rooms.GetRooms().empty()) << c.name;
        EXPECT_EQ(kim.e.handler.GetSession(), nullptr) << c.name;
        // A fresh login afterwards goes all the way.
        kim.loggedOut = false;
        kim.e.frame.Take();
        kim.e.loginView.Take();
        ASSERT_TRUE(kim.LogIn()) << c.name;
        EXPECT_TRUE(kim.LoggedIn() && !kim.loggedOut) << c.name;
    }
}

}  // namespace
