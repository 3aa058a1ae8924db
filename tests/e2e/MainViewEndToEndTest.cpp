// The main view after a real login against vorbel-devserver with its larger demo set: the friend list in its groups
// (hidden and blocked friends left out), the room list, and the messages that waited for the login, each opening
// its room's window minimised in the 30-pixel cascade before it is delivered there; screenshots of both tabs.
#include <gtest/gtest.h>

#include <string>

#include "chat/ChatDlg.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/SocketCDataHandler.h"
#include "messaging/SocketMDataHandler.h"
#include "res/Resource.h"
#include "tests/e2e/ChatReceiveProbe.h"
#include "tests/e2e/MainViewLogin.h"
#include "tests/mainwnd/MainViewTesting.h"
#include "tests/messaging/EngineTesting.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ResManager.h"
#include "ui/SkinScrollWnd.h"

using namespace testing_support;
using vorbel_test::DevServerProcess;
using vorbel_test::EngineWindow;
using vorbel_test::PumpUntil;
using e2e_testing::LoginDriver;
using mainview_testing::ChatOf;
using mainview_testing::TopLeft;

namespace {

const wchar_t kKim[] = L"+821012345678";
const wchar_t kPark[] = L"+821034567890";

std::vector<std::string> GroupNames(const CGroupListCtrl& list) {
    std::vector<std::string> names;
    for (int g = 0; list.GetGroupAt(g); ++g)
        names.push_back(WideToUtf8(list.GetGroupAt(g)->strText.str()));
    return names;
}

bool Listed(CBuddyListCtrl& list, const wchar_t* name) {
    for (int g = 0; list.GetGroupAt(g); ++g)
        for (const GroupListEntry* item : list.GetGroupItems(g))
            if (item->strText == name)
                return true;
    return false;
}

TEST(MainViewEndToEnd, ALoginFillsBothListsAndWaitingMessagesOpenMinimisedWindowsInTheCascade) {
    TempHome home;
    res::RegisterProgramResources();
    const CString savedSkin = theApp.m_strSkinFolder;
    theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
    CResManager::GetInstance()->Load();
    GetLangConfig().Load(CString(VORBEL_INSTALL_ROOT) + L"Bin/lang.xml", false, false);
    DevServerProcess server({"--demo"});
    ASSERT_TRUE(server.Started());
    CMyInfo::GetInstance()->OpenUser(kKim);

    ui_testing::RecorderWnd host;
    host.CreateTopLevel(CRect(0, 0, 320, 640));
    CVorbelMainView view;
    ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 640), &host, 1));
    {
        LoginDriver login(server, view);
        const CPoint home(200, 120);
        login.onMainViewShown = [&] {
            view.m_rcChatWnd = CRect(200, 120, 500, 570);
            view.m_ptCascade = home;
            view.m_nScreenWidth = 1920;
            view.m_nScreenHeight = 1080;
        };
        ASSERT_TRUE(LoginDriver::Handler().Connect());
        ASSERT_TRUE(PumpUntil([&] { return login.roomsLoaded || login.failed; }, 20000));
        ASSERT_FALSE(login.failed);

        // Friends: favourites, index groups by first letters, hidden and blocked friends nowhere.
        const std::vector<std::string> groups = GroupNames(view.m_wndBuddyList);
        for (const char* expected : {"즐겨찾기", "ㄱ", "ㅎ", "*", "A", "B", "1", "7"})
            EXPECT_NE(std::find(groups.begin(), groups.end(), expected), groups.end()) << expected;
        EXPECT_TRUE(Listed(view.m_wndBuddyList, L"강하늘"));
        EXPECT_TRUE(Listed(view.m_wndBuddyList, L"Bob Kim"));
        EXPECT_FALSE(Listed(view.m_wndBuddyList, L"문채원"));  // hidden
        EXPECT_FALSE(Listed(view.m_wndBuddyList, L"송민서"));  // blocked
        EXPECT_FALSE(Listed(view.m_wndBuddyList, L"emma"));    // blocked
        for (const wchar_t* room : {L"room-demo-1", L"room-demo-2", L"room-demo-3", L"room-demo-4", L"room-demo-5"})
            EXPECT_NE(view.m_wndChatList.FindRoomItem(room), nullptr) << WideToUtf8(room);

        // The waiting messages: each room without a window gets one, minimised, next in the cascade, and the
        // message is in it.
        const std::wstring order[] = {L"room-demo-1", L"room-demo-3", L"room-demo-4", L"room-demo-2", kPark};
        ASSERT_TRUE(PumpUntil(
            [&] {
                CChatDlg* last = ChatOf(kPark);
                return ChatReceiveProbe::BubbleCount(last) > 0;
            },
            15000));
        ASSERT_TRUE(PumpUntil([&] { return ChatReceiveProbe::BubbleCount(ChatOf(L"room-demo-4")) == 3; }, 5000));
        for (int k = 0; k < 5; ++k) {
            CChatDlg* chat = ChatOf(order[k]);
            ASSERT_NE(chat, nullptr) << WideToUtf8(order[k]);
            EXPECT_TRUE(::IsIconic(chat->m_hWnd)) << WideToUtf8(order[k]);
            EXPECT_EQ(TopLeft(chat->m_hWnd), home + CPoint(30 * k, 30 * k)) << WideToUtf8(order[k]);
            EXPECT_GT(ChatReceiveProbe::BubbleCount(chat), 0);
        }
        const CBubbleItem* first = ChatReceiveProbe::List(*ChatOf(L"room-demo-1")).GetItem(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(WideToUtf8(first->MessageText()), "토요일 아침 7시에 만나요!");
        EXPECT_EQ(first->senderId, L"+821023456789");

        // The room list: the newest room on top, last messages and unread counts.
        EXPECT_EQ(view.m_wndChatList.GetGroupItem(0, 0)->strKey, kPark);
        const GroupListEntry* football = view.m_wndChatList.FindRoomItem(L"room-demo-4");
        ASSERT_NE(football, nullptr);
        EXPECT_EQ(football->strSubText, L"count me in");
        ASSERT_NE(view.m_wndChatList.FindRoomState(L"room-demo-4"), nullptr);
        EXPECT_EQ(view.m_wndChatList.FindRoomState(L"room-demo-4")->nUnread, 3);

        // Screenshots: the friends tab, the same list scrolled to its end, the rooms tab.
        Pump(100);
        SaveGrab(Grab(host.m_hWnd), "e2e-mainview-friends");
        view.m_wndBuddyList.SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);  // to the end
        Pump(100);
        SaveGrab(Grab(host.m_hWnd), "e2e-mainview-friends-scrolled");
        view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(240, 90));
        Pump(100);
        SaveGrab(Grab(host.m_hWnd), "e2e-mainview-rooms");
        EXPECT_FALSE(view.IsFriendsTab());

        // A message for a room whose window exists goes to that window; the main view opens nothing new.
        const HWND before = GetRoomRegistry().GetChatWindow(L"room-demo-3");
        EXPECT_EQ(server.Control("ACT +821050000003 G:room-demo-3:9_+821050000003:x:T:한 번 더"), "OK");
        ASSERT_TRUE(PumpUntil([&] { return ChatReceiveProbe::BubbleCount(ChatOf(L"room-demo-3")) == 2; }, 10000));
        EXPECT_EQ(GetRoomRegistry().GetChatWindow(L"room-demo-3"), before);
        // The photos the login started have come before the session ends.
        ASSERT_TRUE(PumpUntil([&] { return mainview_testing::PhotosSettled(view); }, 180000));
        view.ResetAtLogout(FALSE);
    }
    view.DestroyWindow();
    CMyInfo::GetInstance()->Reset();
    CResManager::GetInstance()->Release();
    theApp.m_strSkinFolder = savedSkin;
}

}  // namespace
