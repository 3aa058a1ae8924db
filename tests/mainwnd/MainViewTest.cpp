// The main view: layout and tabs, the room-list hint shown once, the per-user step at login, and opening rooms:
// minimised windows in the 30-pixel cascade, the reset when a window would leave the screen, an open window only
// brought to the front, and the ids and selections that open nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "chat/ChatDlg.h"
#include "chat/ChatMessages.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/UserSetting.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "messaging/MessageRecords.h"
#include "res/Resource.h"
#include "ui/SkinMngr.h"
#include "ui/SkinScrollWnd.h"
#include "tests/mainwnd/MainViewTesting.h"
#include "tests/mainwnd/MainWndTesting.h"
#include "tests/support/WindowTesting.h"

using namespace mainview_testing;
using namespace testing_support;

namespace {

// Runs a real main view in a recorder host window and checks it through its own members, the room
// registry, the config stores and its painted pixels. A test usually calls OpenUserData, which
// binds the account's data and builds the lists, then opens rooms by message, by OpenRoom or by
// OpenRoomWindow and looks up the windows with ChatOf. Tests of window places first overwrite the
// chat rectangle and the screen size, so that the expected positions don't depend on the display.
// Buddy store, skin and configs are shared by the process, so a test undoes by hand what the
// fixture doesn't.
constexpr UINT kCmdOpenSelectedRoom = 32812;

// Unlike the fixture in MainViewFixture.h, this one leaves the buddy store alone: a test that adds
// a buddy has to remove it by its key.
struct ViewFixture {
    explicit ViewFixture(int width = 300, int height = 600) : skin(home) {
        res::RegisterProgramResources();
        WriteListPictures(skin);
        CMyInfo::GetInstance()->OpenUser(L"01012345678");
        // The host stands away from the screen's origin, so screen and client coordinates differ
        // and a forgotten conversion shows.
        host.CreateTopLevel(CRect(50, 50, 50 + width, 50 + height));
        EXPECT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &host, 1));
    }
    // Chat windows close while the view still exists, and the view goes before its parent. Some
    // tests have already called ResetAtLogout or CMyInfo's Reset themselves, so both must bear a
    // second call.
    ~ViewFixture() {
        GetRoomRegistry().CloseAllChatWindows();
        view.ResetAtLogout(FALSE);
        view.DestroyWindow();
        host.DestroyWindow();
        CMyInfo::GetInstance()->Reset();
    }

    // home must stay ahead of skin, whose constructor takes it. Destruction runs backwards, so the
    // folder outlasts the view, the host and the skin.
    TempHome home;
    ui_testing::TestSkin skin;
    ui_testing::RecorderWnd host;
    CVorbelMainView view;
};

TEST(VorbelMainView, LaysOutTheStripsAndSwitchesTabs) {
    // The odd width shows where the spare pixel goes: 301 / 2 gives 150 for the first tab and
    // leaves 151 for the second.
    ViewFixture f(301, 500);
    f.view.OpenUserData();
    EXPECT_EQ(f.view.m_rcTab1, CRect(0, 75, 150, 105));
    EXPECT_EQ(f.view.m_rcTab2, CRect(150, 75, 301, 105));
    EXPECT_TRUE(f.view.IsFriendsTab());
    EXPECT_EQ(::GetFocus(), f.view.m_wndBuddyList.m_hWnd);
    CRect list;
    ASSERT_NE(f.view.m_pBuddyListScroll, nullptr);
    f.view.m_pBuddyListScroll->GetWindowRect(&list);
    // GetWindowRect gives screen coordinates; the expected rectangle is in the view's own.
    f.view.ScreenToClient(&list);
    EXPECT_EQ(list, CRect(0, 143, 301, 500));

    // (200, 90) lies in the second tab, x 150 to 301 and y 75 to 105.
    f.view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 90));
    EXPECT_FALSE(f.view.IsFriendsTab());
    EXPECT_TRUE(f.view.m_wndChatList.IsWindowVisible());
    EXPECT_FALSE(f.view.m_wndBuddySearch.IsWindowVisible());
    f.view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 120));  // below the tabs: nothing changes
    EXPECT_FALSE(f.view.IsFriendsTab());
    Pump(50);
    QImage chats = Grab(f.view.m_hWnd);
    SaveGrab(chats, "mainview-rooms-empty");
    f.view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 90));
    EXPECT_TRUE(f.view.IsFriendsTab());
    EXPECT_TRUE(f.view.m_wndBuddySearch.IsWindowVisible());

    // A login always ends on the friends tab.
    f.view.SelectTab(false);
    f.view.OpenUserData();
    EXPECT_TRUE(f.view.IsFriendsTab());
}

// Pixels of the selected tab's rectangle (friends) that are near white or near black.
std::pair<int, int> TabTextPixels(const QImage& grab, const CRect& tab) {
    int white = 0, black = 0;
    // The 4-pixel inset keeps the tab's edges out of the count: a tab of 150 x 30 is sampled over
    // 142 x 22 pixels.
    for (int y = tab.top + 4; y < tab.bottom - 4; ++y) {
        for (int x = tab.left + 4; x < tab.right - 4; ++x) {
            const unsigned rgb = RgbAt(grab, x, y);
            const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
            // Each comparison adds 0 or 1. All three channels must pass, so a strongly coloured
            // pixel counts as neither white nor black.
            white += r > 235 && g > 235 && b > 235;
            black += r < 40 && g < 40 && b < 40;
        }
    }
    return {white, black};
}

TEST(VorbelMainView, TheSelectedTabsTextIsWhiteOnADarkSkinColour) {
    ViewFixture f;
    f.view.OpenUserData();
    CSkinMngr* skin = CSkinMngr::GetInstance();
    skin->m_bUseSkinColor = true;
    // The channels are 32, 40 and 48, mean 40. As 40 and 48 aren't below TabTextPixels' limit of
    // 40, a background of this colour doesn't count as black.
    skin->m_skinColor = 0xFF202830;  // mean of red, green and blue below 60
    f.view.Invalidate();
    const auto dark = TabTextPixels(Grab(f.view.m_hWnd), f.view.m_rcTab1);
    // The channels are 128, 144 and 160, mean 144: far from both limits, so the dark pixels
    // counted come from the text and not from this fill.
    skin->m_skinColor = 0xFF8090A0;
    f.view.Invalidate();
    const auto light = TabTextPixels(Grab(f.view.m_hWnd), f.view.m_rcTab1);
    // The skin manager is shared by the process, so the flag is cleared before the expectations,
    // whatever their result.
    skin->m_bUseSkinColor = false;
    EXPECT_GT(dark.first, 10);
    EXPECT_EQ(dark.second, 0);
    EXPECT_GT(light.second, 10);
}

TEST(VorbelMainView, TheRoomListHintShowsUntilItWasSeen) {
    ViewFixture f;
    f.view.OpenUserData();
    EXPECT_FALSE(f.view.m_infoTip.IsWindowVisible());
    f.view.SelectTab(false);
    EXPECT_TRUE(f.view.m_infoTip.IsWindowVisible());
    f.view.SelectTab(true);
    EXPECT_FALSE(f.view.m_infoTip.IsWindowVisible());
    // The tip's closing notice is what marks the hint as seen: it stores "1", and the next visit
    // to the rooms tab no longer shows the tip.
    f.view.SendMessage(UWM_INFOTIP_CLOSED, 0, 0);
    EXPECT_EQ(GetTooltipConfig().GetValue(L"Main.ChatList", L""), L"1");
    f.view.SelectTab(false);
    EXPECT_FALSE(f.view.m_infoTip.IsWindowVisible());
}

TEST(VorbelMainView, TheGroupSwitchesStoreAndRebuildOnlyWhenTheyMatter) {
    ViewFixture f;
    f.view.OpenUserData();
    GetUserConfig().SetValue(L"ShowFavorite", L"1");
    // No rebuild would produce this group, so it serves as a probe: while it is in the list, the
    // list hasn't been rebuilt.
    f.view.m_wndBuddyList.AddGroup(L"marker", GroupListEntry::kOpen, 0, 0, 0);
    f.view.ShowFavoriteGroup(0);  // no favourite friend: nothing at all
    // The 0 was dropped, not stored: the value is still the "1" written above.
    EXPECT_EQ(GetUserConfig().GetValue(L"ShowFavorite", L""), L"1");
    f.view.ShowNewBuddyGroup(0);  // no new friend: stored, not rebuilt
    EXPECT_EQ(GetUserConfig().GetValue(L"ShowNewBuddy", L""), L"0");
    EXPECT_EQ(CUserSetting::GetInstance()->m_showNewBuddy, 0);
    EXPECT_EQ(Describe(f.view.m_wndBuddyList), "즐겨찾기[0,1]:\nmarker[0,1]:\n");  // as it was

    AddBuddies(CBuddyMngr::GetInstance(), {Buddy(L"mv-fav", L"Fay", L"F", kListed | BUDDY_FLAG_FAVORITE)});
    f.view.ShowFavoriteGroup(1);
    EXPECT_EQ(GetUserConfig().GetValue(L"ShowFavorite", L""), L"1");
    // The marker is gone, so the list was rebuilt. Fay stands in it twice, under the favourites
    // and under the group of her initial.
    EXPECT_EQ(Describe(f.view.m_wndBuddyList), "즐겨찾기[0,1]: Fay\nF[0,1]: Fay\n");
    CBuddyMngr::GetInstance().RemoveBuddy(L"mv-fav");
}

TEST(VorbelMainView, OpenUserDataBindsTheAccountsGroupsAndBuildsTheList) {
    ViewFixture f;
    // The buddy has to be in the store before OpenUserData, which builds the list from it.
    AddBuddies(CBuddyMngr::GetInstance(), {Buddy(L"mv-k1", L"민지", L"ㅁ", kListed)});
    {
        // The block closes this database before the view opens the same file, at the same path and
        // for the same user.
        CGroupDatabase db;
        db.Open(WideToUtf8((CMyInfo::GetInstance()->GetUserFolder() + L"groupuser.db").str()), L"01012345678");
        db.CreateGroup(L"동아리");
        db.CopyMember(L"동아리", L"mv-k1");
    }
    f.view.OpenUserData();
    EXPECT_TRUE(f.view.m_dbGroup.IsOpen());
    // Once under the initial's group and once under the group read from the database.
    EXPECT_EQ(f.view.m_wndBuddyList.FindItemsByKey(L"mv-k1").size(), 2u);
    EXPECT_GT(f.view.m_nScreenWidth, 0);
    EXPECT_EQ(f.view.m_ptCascade, CRect(f.view.m_rcChatWnd).TopLeft());
    // The logout must close the database; the fixture's destructor repeats the call on a view
    // already reset.
    f.view.ResetAtLogout(FALSE);
    EXPECT_FALSE(f.view.m_dbGroup.IsOpen());
    CBuddyMngr::GetInstance().RemoveBuddy(L"mv-k1");
}

TEST(VorbelMainView, AGroupDatabaseThatCannotBeReadIsSetAsideAndThePersonTold) {
    ViewFixture f;
    const std::filesystem::path file = WideToUtf8((CMyInfo::GetInstance()->GetUserFolder() + L"groupuser.db").str());
    // 4096 bytes that are no database. The temporary stream is closed at the end of this
    // statement, so the whole file is on disk before the view reads it.
    std::ofstream(file) << std::string(4096, 'x');
    // Set up before OpenUserData, so that a box opened during that call finds its answer.
    mainwnd_testing::BoxAnswerer answerer(IDOK, "main-view-groups-set-aside");
    f.view.OpenUserData();
    ASSERT_TRUE(WaitFor([&] { return !answerer.texts.empty(); }));
    EXPECT_NE(answerer.texts[0].find(L"groupuser.db.unreadable"), std::wstring::npos) << WideToUtf8(answerer.texts[0]);
    // The size matches the bytes written above, so the file was set aside whole and not replaced
    // by a new one.
    EXPECT_EQ(std::filesystem::file_size(file.string() + ".unreadable"), 4096u) << "kept as it was";
    EXPECT_TRUE(f.view.m_dbGroup.IsOpen()) << "the account starts a new group database";
}

TEST(VorbelMainView, WithNobodyLoggedInNoPerUserFileLandsInTheWorkingDirectory) {
    ViewFixture f;
    // Without a user there is no user folder, and a file name joined to an empty folder would be a
    // relative path. The empty working directory set below would catch such a file.
    CMyInfo::GetInstance()->Reset();
    const std::filesystem::path work = f.home.Root() / "work";
    std::filesystem::create_directories(work);
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(work);
    f.view.OpenUserData();
    f.view.ResetAtLogout(FALSE);
    // The working directory belongs to the process: it is put back before the checks and before
    // the fixture's home, which contains it, goes away.
    std::filesystem::current_path(saved);
    EXPECT_FALSE(f.view.m_dbGroup.IsOpen());
    EXPECT_TRUE(std::filesystem::is_empty(work));
}

TEST(VorbelMainView, MessagesOpenMinimisedWindowsInTheCascadeThatRestartsAtTheScreenEdge) {
    ViewFixture f;
    f.view.OpenUserData();
    f.view.m_rcChatWnd = CRect(100, 100, 500, 700);  // 400 x 600
    f.view.m_ptCascade = CPoint(100, 100);
    // Fixed in place of the real screen's size, so that the edge check below has known numbers.
    f.view.m_nScreenWidth = 1280;
    f.view.m_nScreenHeight = 1024;
    const wchar_t* rooms[] = {L"c1", L"c2", L"c3"};
    for (const wchar_t* room : rooms) {
        tagMessageHeader header;
        header.roomId = room;
        // The sender's name becomes the title of a room that the message creates, as checked
        // below.
        header.senderName = std::wstring(L"name-") + room;
        f.view.SendMessage(UWM_ROOM_OPEN_FOR_MESSAGE, reinterpret_cast<WPARAM>(&header), 0);
    }
    int n = 0;
    for (const wchar_t* room : rooms) {
        CChatDlg* chat = ChatOf(room);
        ASSERT_NE(chat, nullptr) << WideToUtf8(room);
        EXPECT_TRUE(::IsIconic(chat->m_hWnd));
        // Each new window moves the cascade by 30 in both directions: c1 at (100, 100), c2 at
        // (130, 130), c3 at (160, 160).
        EXPECT_EQ(TopLeft(chat->m_hWnd), CPoint(100 + 30 * n, 100 + 30 * n));
        ASSERT_NE(GetRoomRegistry().FindRoom(room), nullptr);
        EXPECT_EQ(GetRoomRegistry().FindRoom(room)->title, std::wstring(L"name-") + room);
        EXPECT_NE(f.view.m_wndChatList.FindRoomItem(room), nullptr);
        ++n;
    }
    EXPECT_EQ(f.view.m_hLastChatWnd, ChatOf(L"c3")->m_hWnd);

    // 600 + 430 > 1024: the next window goes to the origin, the one after to (30, 30).
    f.view.m_ptCascade = CPoint(100, 430);
    // The height alone overflows, since 100 + 400 is well within 1280, yet both coordinates
    // restart at 0. The restarted position counts as a normal step, so c5 follows 30 further on.
    f.view.OpenRoom(L"c4", L"four", 1);
    f.view.OpenRoom(L"c5", L"five", 1);
    EXPECT_EQ(TopLeft(ChatOf(L"c4")->m_hWnd), CPoint(0, 0));
    EXPECT_EQ(TopLeft(ChatOf(L"c5")->m_hWnd), CPoint(30, 30));
}

TEST(VorbelMainView, AnOpenWindowIsOnlyBroughtBackAndUnknownRoomsOpenNothing) {
    ViewFixture f;
    f.view.OpenUserData();
    f.view.m_rcChatWnd = CRect(0, 0, 300, 400);
    f.view.m_nScreenWidth = 1280;
    f.view.m_nScreenHeight = 1024;
    f.view.OpenRoom(L"friend-1", L"친구", 0);
    CChatDlg* chat = ChatOf(L"friend-1");
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(chat->IsWindowVisible());
    // Read after the first opening, this is the place for the next window. Bringing an open window
    // forward must not use it up, so it is still free for the reopening below.
    const CPoint cascade = f.view.m_ptCascade;
    f.view.OpenRoom(L"friend-1", L"친구", 0);  // a second double click
    EXPECT_EQ(ChatOf(L"friend-1"), chat);
    EXPECT_EQ(f.view.m_ptCascade, cascade);

    // A closed (hidden) window is placed again at the next cascade position.
    chat->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(chat->IsWindowVisible());
    f.view.OpenRoomWindow(1, L"friend-1");
    // Closing only hid the window: the same object comes back, and its place is the cascade
    // position saved above.
    EXPECT_EQ(ChatOf(L"friend-1"), chat);
    EXPECT_EQ(TopLeft(chat->m_hWnd), cascade);

    // Ids from a second instance or the jump list are checked against the registry.
    f.view.OpenRoomWindow(0, L"no-such-room");
    // An empty id has to be turned away like an unknown one.
    f.view.OpenRoomWindow(0, L"");
    EXPECT_EQ(GetRoomRegistry().FindRoom(L"no-such-room"), nullptr);
    EXPECT_EQ(GetRoomRegistry().GetChatWindow(L"no-such-room"), nullptr);

    // The room pop-up's command with nothing selected opens nothing; with a room selected it opens that room.
    f.view.m_wndChatList.ClearSelection();
    f.view.SendMessage(WM_COMMAND, kCmdOpenSelectedRoom, 0);
    GetRoomRegistry().AddRoom({NameNumberPair{L"a", L"1"}, NameNumberPair{L"b", L"2"}}, true, L"group-1", L"모임");
    GroupListEntry* item = f.view.m_wndChatList.FindRoomItem(L"group-1");
    ASSERT_NE(item, nullptr);
    // Adding the room puts it in the list but opens no window, so the window found at the end is
    // the command's doing.
    EXPECT_EQ(GetRoomRegistry().GetChatWindow(L"group-1"), nullptr);
    // A selection lives in two places, the entry's state and the list's vector; both are set here,
    // as no click does it.
    item->nState = GroupListEntry::kSelected;
    f.view.m_wndChatList.m_selection = {item};
    f.view.SendMessage(WM_COMMAND, kCmdOpenSelectedRoom, 0);
    EXPECT_NE(GetRoomRegistry().GetChatWindow(L"group-1"), nullptr);
}

TEST(VorbelMainView, OpeningAMinimisedRoomReadsItAndKeepsTheTimeOfItsLastMessage) {
    ViewFixture f;
    f.view.OpenUserData();
    f.view.m_rcChatWnd = CRect(0, 0, 300, 400);
    f.view.m_nScreenWidth = 1280;
    f.view.m_nScreenHeight = 1024;
    // A message opened the room minimised; three arrived, the last one at 9:00.
    f.view.OpenRoom(L"friend-1", L"친구", 1);
    CChatDlg* chat = ChatOf(L"friend-1");
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(chat->IsIconic());
    // Sets the unread count to 3. The time text is written after it, so that this call can't
    // replace the fixed value.
    GetRoomRegistry().UpdateChatListEntry(L"friend-1", L"안녕", 3);
    f.view.m_wndChatList.SetRoomTimeText(L"friend-1", L"오전 9:00");
    // The pointer is kept across opening and closing, so the checks below read the live entry and
    // not a copy.
    const tagRoomState* state = f.view.m_wndChatList.FindRoomState(L"friend-1");
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->nUnread, 3);

    // The same call with 0 instead of 1 restores the minimised window; it must clear the count
    // without touching the time.
    f.view.OpenRoom(L"friend-1", L"친구", 0);  // the person opens it from the list
    EXPECT_FALSE(chat->IsIconic());
    EXPECT_EQ(state->nUnread, 0) << "read when opened";
    EXPECT_EQ(state->strTime, CString(L"오전 9:00")) << "no new message, no new time";
    chat->SendMessage(WM_COMMAND, IDCANCEL, 0);  // closed
    EXPECT_FALSE(chat->IsWindowVisible());
    // Closing must neither bring the unread count back nor stamp a new time.
    EXPECT_EQ(state->nUnread, 0);
    EXPECT_EQ(state->strTime, CString(L"오전 9:00"));
}

TEST(VorbelMainView, AMessageDuringACaptureLeavesTheHiddenChatWindowWhereItWas) {
    ViewFixture f;
    f.view.OpenUserData();
    f.view.m_rcChatWnd = CRect(0, 0, 300, 400);
    f.view.m_nScreenWidth = 1280;
    f.view.m_nScreenHeight = 1024;
    f.view.OpenRoom(L"friend-1", L"친구", 0);
    CChatDlg* chat = ChatOf(L"friend-1");
    ASSERT_NE(chat, nullptr);
    const CPoint place = TopLeft(chat->m_hWnd);
    const CPoint cascade = f.view.m_ptCascade;
    // The capture hides the window, so it looks like a closed one, which OpenRoomWindow would
    // place at the next cascade position. Here it must not.
    chat->StartCapture();
    ASSERT_FALSE(chat->IsWindowVisible());

    f.view.OpenRoomWindow(1, L"friend-1");  // a message arrives meanwhile
    EXPECT_FALSE(chat->IsWindowVisible());
    EXPECT_FALSE(chat->IsIconic());
    EXPECT_EQ(TopLeft(chat->m_hWnd), place);
    // The cascade hasn't moved either, so the message used up no place for a window it didn't
    // show.
    EXPECT_EQ(f.view.m_ptCascade, cascade);

    chat->SendMessage(UWM_CAPTURE_DONE, 2, 0);  // the capture is cancelled
    EXPECT_TRUE(chat->IsWindowVisible());
    EXPECT_FALSE(chat->IsIconic());
    // The place is compared again once the window is back, since a move made while it was hidden
    // could show up only now.
    EXPECT_EQ(TopLeft(chat->m_hWnd), place);
}

}  // namespace
