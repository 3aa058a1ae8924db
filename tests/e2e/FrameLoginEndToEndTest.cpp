// The whole program road against vorbel-devserver with its larger demo set: a person types the demo number and
// password into the login view, the frame logs in and shows the main view with the friends in their groups and the
// rooms; the messages that waited for the login open their rooms' windows. Screenshots of what the person sees.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "chat/ChatDlg.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/VorbelApp.h"
#include "core/MachineQueries.h"
#include "core/TextConversions.h"
#include "core/WindowUtils.h"
#include "mainwnd/FrameMessages.h"
#include "mainwnd/FrameShell.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/MainViewMessages.h"
#include "mainwnd/VorbelLoginView.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/system/SecretStore.h"
#include "res/Resource.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"
#include "ui/ResManager.h"

using namespace testing_support;
using vorbel_test::DevServerProcess;

namespace {

class MemorySecretStore : public platform::SecretStore {
public:
    Result Write(const std::wstring& name, const std::wstring& secret) override {
        m_secrets[name] = secret;
        return Result::Ok;
    }
    Result Read(const std::wstring& name, std::wstring& secret) override {
        auto it = m_secrets.find(name);
        if (it == m_secrets.end())
            return Result::NotFound;
        secret = it->second;
        return Result::Ok;
    }
    Result Remove(const std::wstring& name) override {
        m_secrets.erase(name);
        return Result::Ok;
    }

private:
    std::map<std::wstring, std::wstring> m_secrets;
};

// No notification area under test: the frame hides and shows itself.
class PlainShell : public IFrameShell {
public:
    explicit PlainShell(CMainFrame& frame) : m_frame(frame) {}
    bool CreateTrayIcon(CMainFrame&, HICON) override { return true; }
    void SetTrayTooltip(LPCWSTR) override {}
    void HideToTray() override { m_frame.ShowWindow(SW_HIDE); }
    void RestoreFromTray() override { m_frame.ShowWindow(SW_SHOW); }
    void HideTrayIcon() override {}
    void RemoveTrayIcon() override {}
    void RefreshJumpList() override {}
    void SetTaskbarProgress(int) override {}

private:
    CMainFrame& m_frame;
};

TEST(FrameLoginEndToEnd, LoggingInThroughTheLoginViewShowsTheFriendsAndTheRooms) {
    TempHome home;
    res::RegisterProgramResources();
    const CString savedSkin = theApp.m_strSkinFolder, savedBin = theApp.m_strBinFolder;
    CWnd* savedMain = theApp.m_pMainWnd;
    theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
    theApp.m_strBinFolder = CString(VORBEL_INSTALL_ROOT) + L"Bin/";
    theApp.m_strAppDataFolder = TempHome::Folder(home.Data() / "Quillfen").c_str();
    std::filesystem::create_directories(home.Data() / "Quillfen");
    GetLangConfig().Load(theApp.m_strBinFolder + L"lang.xml", false, false);
    GetAppConfig().Clear();
    GetAppConfig().Load(theApp.m_strAppDataFolder + L"config.xml", true, false);
    CResManager::GetInstance()->Load();
    MemorySecretStore secrets;
    std::vector<std::wstring> notices;
    CVorbelLoginView::s_pSecretStore = &secrets;
    CVorbelLoginView::s_pfnHasNetworkAddress = [] { return true; };
    CVorbelLoginView::s_showNotice = [&](const CString& text, CWnd*) { notices.push_back(text.str()); };
    CMainFrame::s_shellFactory = [](CMainFrame& frame) { return std::make_unique<PlainShell>(frame); };

    DevServerProcess server({"--demo"});
    ASSERT_TRUE(server.Started());
    CSocketMDataHandler::GetInstance().SetAssignedServer("127.0.0.1", std::to_string(server.MessagingPort()));

    auto* frame = new CMainFrame();  // deletes itself with its window
    ASSERT_TRUE(
        frame->CreateEx(0, nullptr, L"Vorbel", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, 320, 640, nullptr, nullptr));
    const HWND frameHandle = frame->m_hWnd;
    theApp.m_pMainWnd = frame;
    Pump(50);

    CVorbelLoginView& login = frame->GetLoginView();
    login.m_editId.SetWindowText(L"01012345678");
    login.m_editPassword.SetWindowText(L"vorbel1234");
    login.OnLogin();
    ASSERT_TRUE(WaitFor([&] { return frame->GetLoginState() == LOGIN_STATE_COMPLETE || !notices.empty(); }, 20000));
    ASSERT_TRUE(notices.empty()) << WideToUtf8(notices.front());

    CVorbelMainView& view = frame->GetMainView();
    EXPECT_EQ(frame->GetVisibleView(), &view);
    EXPECT_TRUE(view.IsFriendsTab());
    EXPECT_GT(view.m_wndBuddyList.GetItemCount(), 40);
    ASSERT_TRUE(WaitFor([&] { return view.m_wndChatList.FindRoomItem(L"room-demo-5") != nullptr; }, 10000));
    // The waiting messages arrive a moment after the room list: the last opens the one-to-one room.
    ASSERT_TRUE(WaitFor([&] { return GetRoomRegistry().GetChatWindow(L"+821034567890") != nullptr; }, 15000));
    for (const wchar_t* room : {L"room-demo-1", L"room-demo-2", L"room-demo-3", L"room-demo-4"})
        EXPECT_TRUE(::IsIconic(GetRoomRegistry().GetChatWindow(room))) << WideToUtf8(room);

    Pump(200);
    SaveGrab(Grab(frameHandle), "e2e-frame-friends");
    CRect tab2 = view.m_rcTab2;
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tab2.CenterPoint().x, tab2.CenterPoint().y));
    Pump(200);
    SaveGrab(Grab(frameHandle), "e2e-frame-rooms");
    EXPECT_FALSE(view.IsFriendsTab());

    // A double click on a room opens its window in front.
    GroupListEntry* football = view.m_wndChatList.FindRoomItem(L"room-demo-4");
    ASSERT_NE(football, nullptr);
    view.SendMessage(UWM_CHATLIST_OPEN_ROOM, reinterpret_cast<WPARAM>(football), 0);
    const HWND chat = GetRoomRegistry().GetChatWindow(L"room-demo-4");
    EXPECT_FALSE(::IsIconic(chat));
    EXPECT_TRUE(::IsWindowVisible(chat));

    frame->SendMessage(UWM_FRAME_LOGOUT, 0, 0);
    EXPECT_EQ(frame->GetLoginState(), LOGIN_STATE_IDLE);
    EXPECT_EQ(GetRoomRegistry().GetChatWindow(L"room-demo-4"), nullptr);
    EXPECT_EQ(view.m_wndBuddyList.GetItemCount(), 0);
    if (::IsWindow(frameHandle))
        frame->DestroyWindow();

    CMainFrame::s_shellFactory = nullptr;
    CVorbelLoginView::s_showNotice = nullptr;
    CVorbelLoginView::s_pSecretStore = nullptr;
    CVorbelLoginView::s_pfnHasNetworkAddress = &HasNetworkAddress;
    OpenDialogList().clear();
    GetAppConfig().Clear();
    CMyInfo::GetInstance()->Reset();
    CResManager::GetInstance()->Release();
    theApp.m_strSkinFolder = savedSkin;
    theApp.m_strBinFolder = savedBin;
    theApp.m_pMainWnd = savedMain;
}

}  // namespace
