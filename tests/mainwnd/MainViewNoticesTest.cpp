// The main view's notices: room lines for rooms without a window, members joining and leaving (the room goes when
// only the user is left), the chat-window rectangle kept once or always, invitations, and the chat settings passed
// on to every open chat window.
#include <gtest/gtest.h>

#include "chat/ChatMessages.h"
#include "core/UserSetting.h"
#include "mainwnd/MainViewCommands.h"
#include "messaging/EngineMessages.h"
#include "messaging/LineRecords.h"
#include "tests/mainwnd/MainViewFixture.h"
#include "tests/mainwnd/MainViewLink.h"

using namespace mainwnd_testing;

namespace {

// Drives the main view with the messages it gets at run time and checks what they leave in the
// room registry, the room list, the settings and the lines read back by HandlerLink. Records
// travel as raw pointers to stack objects in wParam; SendMessage returns after the handler has
// run, so they outlive their use. Registry and settings belong to the process, so each test starts
// from a fresh ViewFixture and calls OpenUserData before its first notice. MembersOf joins the
// numbers in stored order, so one comparison covers presence, order and duplicates.
std::string MembersOf(const wchar_t* roomId) {
    const tagChatRoomInfo* room = GetRoomRegistry().FindRoom(roomId);
    // A missing room must read differently from a room without members, which gives an empty
    // string.
    if (!room)
        return "(none)";
    std::string text;
    for (const NameNumberPair& m : room->members)
        text += WideToUtf8(m.number) + ";";
    return text;
}

}  // namespace

TEST(MainViewNotices, RoomLinesAndMembersKeepTheRegistryAndTheList) {
    ViewFixture f;
    f.view.OpenUserData();
    const std::wstring me = L"01012345678";
    auto send = [&](UINT message, const void* record) {
        f.view.SendMessage(message, reinterpret_cast<WPARAM>(record), 0);
    };

    GetRoomRegistry().OpenRoom(L"k8", L"달");  // the room list has its group, as after a login
    tagLineB created{L"g1", L"1", me, L"김민준", {{L"민지", L"k1"}, {L"수진", L"k2"}, {L"김민준", me}}};
    send(UWM_LINE_B_RECEIVED, &created);
    EXPECT_EQ(MembersOf(L"g1"), "k1;k2;01012345678;");
    EXPECT_NE(f.view.m_wndChatList.FindRoomItem(L"g1"), nullptr);
    // A line that names no members leaves the three stored ones in place instead of clearing them.
    tagLineB empty{L"g1", L"2", me, L"김민준", {}};
    send(UWM_LINE_B_RECEIVED, &empty);
    EXPECT_EQ(MembersOf(L"g1"), "k1;k2;01012345678;");
    // k1 is known already, so k3 alone is appended and the earlier order stays.
    tagLineB more{L"g1", L"3", me, L"김민준", {{L"하늘", L"k3"}, {L"민지", L"k1"}}};
    send(UWM_LINE_B_RECEIVED, &more);
    EXPECT_EQ(MembersOf(L"g1"), "k1;k2;01012345678;k3;");

    NameNumberPair joined{L"별", L"k4"};
    // The invite holds a pointer to joined, which therefore has to live until the send returns.
    tagMemberInvite invite{L"g1", L"4", L"k1", L"민지", {&joined}};
    send(UWM_ROOM_MEMBER_JOINED, &invite);
    EXPECT_EQ(MembersOf(L"g1"), "k1;k2;01012345678;k3;k4;");
    // Null records must be survived and change nothing; the first row below would show a lost or
    // added member.
    send(UWM_ROOM_MEMBER_JOINED, nullptr);
    send(UWM_ROOM_MEMBER_EXITED, nullptr);

    struct Case {
        const wchar_t* leaver;
        const char* members;
    };
    // Each row starts from the members the row before it left, so the rows can't be reordered on
    // their own.
    const Case cases[] = {
        {L"k1", "k2;01012345678;k3;k4;"},
        {L"k3", "k2;01012345678;k4;"},
        {L"k9", "k2;01012345678;k4;"},  // not a member: nothing changes
        {L"k4", "k2;01012345678;"},     // two members left, one of them another person: the room stays
        {L"k2", "(none)"},              // only the user is left: the room goes
    };
    for (const Case& c : cases) {
        tagMemberExit exit{L"g1", L"5", c.leaver};
        send(UWM_ROOM_MEMBER_EXITED, &exit);
        EXPECT_EQ(MembersOf(L"g1"), c.members) << WideToUtf8(c.leaver);
    }
    EXPECT_EQ(f.view.m_wndChatList.FindRoomItem(L"g1"), nullptr);

    // The user leaving (from another device) removes the room at once.
    tagLineB other{L"g2", L"6", me, L"김민준", {{L"민지", L"k1"}, {L"수진", L"k2"}}};
    send(UWM_LINE_B_RECEIVED, &other);
    // k1 and k2 would both remain, so it is the leaver's number and not the count that removes
    // this room.
    tagMemberExit mine{L"g2", L"7", me};
    send(UWM_ROOM_MEMBER_EXITED, &mine);
    EXPECT_EQ(MembersOf(L"g2"), "(none)");
}

TEST(MainViewNotices, TheChatWindowRectangleIsStoredOnceOrAlways) {
    ViewFixture f;
    f.view.OpenUserData();
    CUserSetting* settings = CUserSetting::GetInstance();
    // All three are 400 x 600 at different places, so a comparison tells which one was kept.
    const RECT first{10, 20, 410, 620}, second{30, 40, 430, 640}, third{50, 60, 450, 660};
    f.view.SendMessage(UWM_CHAT_WINDOW_RECT, reinterpret_cast<WPARAM>(&first), 1);
    EXPECT_EQ(CRect(settings->m_chatDlgRect), CRect(first));
    f.view.SendMessage(UWM_CHAT_WINDOW_RECT, reinterpret_cast<WPARAM>(&second), 1);
    EXPECT_EQ(CRect(settings->m_chatDlgRect), CRect(first)) << "only the first with lParam 1 is stored";
    EXPECT_EQ(f.view.m_rcChatWnd, CRect(second)) << "but every one is kept";
    // With lParam 0 the rectangle is stored although one was stored before.
    f.view.SendMessage(UWM_CHAT_WINDOW_RECT, reinterpret_cast<WPARAM>(&third), 0);
    EXPECT_EQ(CRect(settings->m_chatDlgRect), CRect(third));
}

TEST(MainViewNotices, InvitationsOpenARoomAndSettingsReachEveryChatWindow) {
    ViewFixture f;
    // Declared after the fixture, the link goes first: the handler is disconnected before the view
    // is torn down.
    HandlerLink link;
    ASSERT_TRUE(link.IsOpen());
    f.view.OpenUserData();
    // Drains what was sent so far, so that the next call returns the invitation's lines alone.
    link.Sent();
    GroupListEntry a, b;
    a.nKind = b.nKind = GroupListEntry::kItem;
    a.strText = L"민지";
    a.strKey = L"k1";
    b.strText = L"수진";
    b.strKey = L"k2";

    std::vector<GroupListEntry*> one{&a};
    f.view.SendMessage(UWM_INVITE_BUDDIES, reinterpret_cast<WPARAM>(&one), 0);
    ASSERT_NE(GetRoomRegistry().FindRoom(L"k1"), nullptr);
    EXPECT_NE(GetRoomRegistry().GetChatWindow(L"k1"), nullptr);
    // One invited friend opens a one-to-one room under the friend's own key, and no line announces
    // it.
    EXPECT_TRUE(WithoutReadNotices(link.Sent()).empty());

    std::vector<GroupListEntry*> two{&a, &b};
    f.view.SendMessage(UWM_INVITE_BUDDIES, reinterpret_cast<WPARAM>(&two), 0);
    ASSERT_EQ(GetRoomRegistry().GetRooms().size(), 2u);
    const std::vector<std::string> lines = link.Sent();
    // Read notices aren't filtered here: the group invitation must send exactly these two lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 2), "B:");
    // The room id joins a clock value, which Sent turns into T, with the user's number. The user
    // comes first, then the invited in the order of the selection.
    EXPECT_NE(lines[0].find(":T_01012345678:김민준,k1:민지,k2:수진"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].substr(0, 2), "L:");
    EXPECT_NE(lines[1].find(":T_01012345678:그룹 대화"), std::string::npos) << lines[1];

    // Chat settings: every registered room with a window hears of them.
    ui_testing::RecorderWnd chat1, chat2;
    chat1.CreateTopLevel(CRect(0, 0, 10, 10));
    chat2.CreateTopLevel(CRect(0, 0, 10, 10));
    GetRoomRegistry().AddRoom({{L"하늘", L"k3"}}, false, L"g7", L"");
    GetRoomRegistry().AddRoom({{L"별", L"k4"}}, false, L"g8", L"");
    // g9 gets no window, so the broadcast has to pass over it.
    GetRoomRegistry().AddRoom({{L"달", L"k5"}}, false, L"g9", L"");
    GetRoomRegistry().SetChatWindow(L"g7", chat1.m_hWnd);
    GetRoomRegistry().SetChatWindow(L"g8", chat2.m_hWnd);
    f.view.SendMessage(UWM_CHAT_SETTINGS_CHANGED, 0, 0);
    // Lets posted messages arrive, so the counts hold whether the view sends or posts.
    Pump(30);
    EXPECT_EQ(chat1.Count(UWM_CHAT_SETTINGS_CHANGED), 1);
    EXPECT_EQ(chat2.Count(UWM_CHAT_SETTINGS_CHANGED), 1);
    // The recorders are destroyed before the fixture, whose destructor closes all registered chat
    // windows; their handles must be out of the registry by then.
    GetRoomRegistry().SetChatWindow(L"g7", nullptr);
    GetRoomRegistry().SetChatWindow(L"g8", nullptr);
}
