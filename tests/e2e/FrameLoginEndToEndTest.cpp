// The whole program road against vorbel-devserver with its larger demo set: a person types the demo number and
// password into the login view, the frame logs in and shows the main view with the friends in their groups and the
// rooms; the messages that waited for the login open their rooms' windows. Screenshots of what the person sees.
#include <gtest/gtest.h>

#include "chat/ChatDlg.h"
#include "core/TextConversions.h"
#include "mainwnd/FrameMessages.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/MainViewMessages.h"
#include "mainwnd/VorbelLoginView.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/SocketMDataHandler.h"
#include "tests/mainwnd/MainViewTesting.h"
#include "tests/mainwnd/MainWndTesting.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/WindowTesting.h"

using namespace testing_support;
using mainwnd_testing::FrameFixture;
using vorbel_test::DevServerProcess;

TEST(FrameLoginEndToEnd, LoggingInThroughTheLoginViewShowsTheFriendsAndTheRooms) {
    FrameFixture f(false);
    DevServerProcess server({"--demo"});
    ASSERT_TRUE(server.Started());
    CSocketMDataHandler::GetInstance().SetAssignedServer("127.0.0.1", std::to_string(server.MessagingPort()));
    // The login must end by its own answers however slowly a loaded machine gets there, not by the login timer.
    CMainFrame::s_nLoginTimeoutMs = 180000;
    f.CreateFrame();
    f.frame->MoveWindow(40, 40, 320, 640);  // the size the screenshots show
    Pump(50);

    CVorbelLoginView& login = f.Login();
    login.m_editId.SetWindowText(L"01012345678");
    login.m_editPassword.SetWindowText(L"vorbel1234");
    login.OnLogin();
    ASSERT_TRUE(
        WaitFor([&] { return f.frame->GetLoginState() == LOGIN_STATE_COMPLETE || !f.notices.empty(); }, 180000));
    ASSERT_TRUE(f.notices.empty()) << WideToUtf8(f.notices.front());

    CVorbelMainView& view = f.frame->GetMainView();
    EXPECT_EQ(f.frame->GetVisibleView(), &view);
    EXPECT_TRUE(view.IsFriendsTab());
    EXPECT_GT(view.m_wndBuddyList.GetItemCount(), 40);
    ASSERT_TRUE(WaitFor([&] { return view.m_wndChatList.FindRoomItem(L"room-demo-5") != nullptr; }, 10000));
    // The waiting messages arrive a moment after the room list: the last opens the one-to-one room.
    ASSERT_TRUE(WaitFor([&] { return GetRoomRegistry().GetChatWindow(L"+821034567890") != nullptr; }, 15000));
    for (const wchar_t* room : {L"room-demo-1", L"room-demo-2", L"room-demo-3", L"room-demo-4"})
        EXPECT_TRUE(::IsIconic(GetRoomRegistry().GetChatWindow(room))) << WideToUtf8(room);
    // The photos the login started have come (the screenshots show them) before anything else happens.
    ASSERT_TRUE(WaitFor([&] { return mainview_testing::PhotosSettled(view); }, 180000));

    Pump(200);
    SaveGrab(Grab(f.frameHandle), "e2e-frame-friends");
    CRect tab2 = view.m_rcTab2;
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tab2.CenterPoint().x, tab2.CenterPoint().y));
    Pump(200);
    SaveGrab(Grab(f.frameHandle), "e2e-frame-rooms");
    EXPECT_FALSE(view.IsFriendsTab());

    // A double click on a room opens its window in front.
    GroupListEntry* football = view.m_wndChatList.FindRoomItem(L"room-demo-4");
    ASSERT_NE(football, nullptr);
    view.SendMessage(UWM_CHATLIST_OPEN_ROOM, reinterpret_cast<WPARAM>(football), 0);
    const HWND chat = GetRoomRegistry().GetChatWindow(L"room-demo-4");
    EXPECT_FALSE(::IsIconic(chat));
    EXPECT_TRUE(::IsWindowVisible(chat));

    f.frame->SendMessage(UWM_FRAME_LOGOUT, 0, 0);
    EXPECT_EQ(f.frame->GetLoginState(), LOGIN_STATE_IDLE);
    EXPECT_EQ(GetRoomRegistry().GetChatWindow(L"room-demo-4"), nullptr);
    EXPECT_EQ(view.m_wndBuddyList.GetItemCount(), 0);
}
