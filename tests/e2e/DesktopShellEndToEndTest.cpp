// The program's real desktop shell through a login and a log-out against a real vorbel-devserver: the tray icon's
// tooltip, the taskbar button's progress and the jump list's tasks follow the login.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mainwnd/DesktopShell.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/shell/JumpList.h"
#include "platform/shell/NotifyIcon.h"
#include "platform/shell/Taskbar.h"
#include "tests/mainwnd/MainWndTesting.h"
#include "tests/support/DesktopEntryFile.h"
#include "tests/support/DevServerProcess.h"

namespace {

using mainwnd_testing::FrameFixture;
using testing_support::WaitFor;
using vorbel_test::DevServerProcess;

// Reads the desktop entry file anew at each call, so a WaitFor around it sees the jump list
// change. The names keep the order in which the reader lists the actions, which the check of the
// leading task relies on.
std::vector<std::string> ActionNames() {
    std::vector<std::string> names;
    for (const auto& action : vorbel_test::DesktopEntryFile::Read(platform::DesktopEntryPath()).Actions())
        names.push_back(action.first);
    return names;
}

// A frame with the program's desktop shell (a notification area present) against the local service.
struct ShellSession {
    // Both members are built before this body runs, so the server's port can be asked here. The
    // tray host and the shell factory are set before CreateFrame, so that they are in place
    // whenever the new frame makes its shell.
    ShellSession() {
        platform::SetTrayHostForTesting(true);
        CSocketMDataHandler::GetInstance().SetAssignedServer("127.0.0.1", std::to_string(server.MessagingPort()));
        CMainFrame::s_shellFactory = [](CMainFrame& frame) { return std::make_unique<CDesktopShell>(frame); };
        f.CreateFrame();
    }
    // The demo number and the password typed into the login view, then the login button.
    void LogIn(const wchar_t* password) {
        f.Login().m_editId.SetWindowText(L"01012345678");
        f.Login().m_editPassword.SetWindowText(password);
        f.Login().OnLogin();
    }

    // Members go in reverse order, the server before the frame; the tests disconnect the engine
    // while both still live.
    FrameFixture f{false};
    DevServerProcess server;
};

TEST(DesktopShellEndToEnd, TrayTaskbarAndJumpListFollowTheLogin) {
    ShellSession s;
    ASSERT_TRUE(s.server.Started());
    FrameFixture& f = s.f;
    auto* shell = dynamic_cast<CDesktopShell*>(f.frame->GetShell());
    ASSERT_NE(shell, nullptr);
    const HWND trayWnd = shell->GetTray().GetSafeHwnd();
    // A missing icon reads as "(none)", which keeps it apart from an icon whose tip is empty.
    auto tooltip = [&] {
        platform::NotifyIconRecord icon;
        return platform::GetNotifyIcon(trayWnd, CSystemTray::kIconId, &icon) ? icon.tip : std::wstring(L"(none)");
    };
    auto progress = [&] { return platform::GetTaskbarProgress(f.frameHandle).state; };
    EXPECT_EQ(tooltip(), L"보벨");

    s.LogIn(L"vorbel1234");
    ASSERT_TRUE(WaitFor([&] { return f.frame->GetLoginState() == LOGIN_STATE_COMPLETE; }, 10000));
    EXPECT_EQ(tooltip(), L"보벨(접속 중)");
    EXPECT_TRUE(WaitFor([&] { return progress() == TBPF_NOPROGRESS && f.frame->GetTaskbarProgress() == 0; }));
    // Logged out, the list holds one task, as the end of this test shows, so two or more mean the
    // logged-in list has been written. It also makes front() valid below.
    ASSERT_TRUE(WaitFor([&] { return ActionNames().size() >= 2; }));
    EXPECT_EQ(ActionNames().front(), "로그아웃") << "logged in: the log-out task leads";

    f.frame->SendMessage(WM_COMMAND, ID_TRAY_LOGOUT, 0);
    ASSERT_TRUE(WaitFor([&] { return f.frame->GetLoginState() == LOGIN_STATE_IDLE; }, 10000));
    EXPECT_EQ(tooltip(), L"보벨");
    EXPECT_EQ(progress(), TBPF_NOPROGRESS);
    EXPECT_EQ(ActionNames(), std::vector<std::string>{"Vorbel 종료"});
    CSocketMDataHandler::GetInstance().Disconnect();
}

TEST(DesktopShellEndToEnd, AFailedLoginLeavesTheErrorBar) {
    ShellSession s;
    ASSERT_TRUE(s.server.Started());
    FrameFixture& f = s.f;
    s.LogIn(L"wrong-password");
    ASSERT_TRUE(WaitFor([&] { return !f.notices.empty(); }, 10000));
    ASSERT_TRUE(WaitFor([&] { return platform::GetTaskbarProgress(f.frameHandle).state == TBPF_ERROR; }));
    const platform::TaskbarProgress p = platform::GetTaskbarProgress(f.frameHandle);
    // The failed login leaves the bar full, 100 of 100, in the error state instead of clearing it.
    EXPECT_EQ(p.completed, 100u);
    EXPECT_EQ(p.total, 100u);
    CSocketMDataHandler::GetInstance().Disconnect();
}

}  // namespace
