// The start of the chat end-to-end tests: the program's skin and texts, a local service, and 김민준's real main view
// logged in through the process-wide engine, with chat windows placed on a 1920 by 1080 screen. A fixture derives
// from it, calls StartKimSession() in its SetUp and EndKimSession() in its TearDown.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chat/ChatDlg.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/VorbelApp.h"
#include "mainwnd/VorbelMainView.h"
#include "res/Resource.h"
#include "tests/chat/ChatSendTesting.h"
#include "tests/e2e/MainViewLogin.h"
#include "tests/mainwnd/MainViewTesting.h"
#include "tests/messaging/EngineClient.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TempHome.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ResManager.h"

namespace e2e_testing {

inline constexpr wchar_t kKim[] = L"+821012345678";
inline constexpr wchar_t kLee[] = L"+821023456789";

// Logs a client in through the process-wide engine up to its room list: the program's skin and texts, the account,
// its real main view in a host window, chat windows placed on a 1920 by 1080 screen. The skin folder it replaces is
// kept in savedSkin for EndClientSession. A second process of a test logs another account in the same way.
inline void StartClientSession(unsigned short messagingPort, const std::wstring& userId, const std::wstring& name,
                               ui_testing::RecorderWnd& host, CVorbelMainView& view,
                               std::unique_ptr<LoginDriver>& login, CString& savedSkin) {
    res::RegisterProgramResources();
    savedSkin = theApp.m_strSkinFolder;
    theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
    CResManager::GetInstance()->Load();
    GetLangConfig().Load(CString(VORBEL_INSTALL_ROOT) + L"Bin/lang.xml", false, false);
    CMyInfo::GetInstance()->OpenUser(userId.c_str());
    CMyInfo::GetInstance()->SetName(name.c_str());
    host.CreateTopLevel(CRect(0, 0, 320, 640));
    ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 640), &host, 1));
    login = std::make_unique<LoginDriver>(messagingPort, view, userId, name);
    login->onMainViewShown = [&view] {
        view.m_rcChatWnd = CRect(100, 100, 460, 620);
        view.m_ptCascade = CPoint(100, 100);
        view.m_nScreenWidth = 1920;
        view.m_nScreenHeight = 1080;
    };
    ASSERT_TRUE(LoginDriver::Handler().Connect());
    LoginDriver* driver = login.get();
    ASSERT_TRUE(vorbel_test::PumpUntil([driver] { return driver->roomsLoaded || driver->failed; }, 20000));
    ASSERT_FALSE(login->failed);
}

// Waits for the photos the login fetches (a busy machine gets a minute), then logs out and undoes the start.
inline void EndClientSession(CVorbelMainView& view, std::unique_ptr<LoginDriver>& login, const CString& savedSkin) {
    if (login)
        vorbel_test::PumpUntil([&] { return mainview_testing::PhotosSettled(view); }, 180000);
    login.reset();
    view.ResetAtLogout(FALSE);
    view.DestroyWindow();
    CMyInfo::GetInstance()->Reset();
    CResManager::GetInstance()->Release();
    theApp.m_strSkinFolder = savedSkin;
}

class KimChatFixture : public ::testing::Test {
protected:
    void StartKimSession() {
        m_savedSkin = theApp.m_strSkinFolder;
        ASSERT_TRUE(server.Started());
        StartClientSession(server.MessagingPort(), kKim, L"김민준", host, view, login, m_savedSkin);
    }
    void EndKimSession() { EndClientSession(view, login, m_savedSkin); }
    // 이서연 logged in through an engine of her own.
    void LogLeeIn(std::unique_ptr<vorbel_test::EngineClient>& lee) {
        lee = std::make_unique<vorbel_test::EngineClient>(server, kLee, L"이서연");
        ASSERT_TRUE(lee->LogIn());
        ASSERT_TRUE(lee->LoggedIn());
        ASSERT_FALSE(lee->loggedOut);
    }
    // 이서연 logged in through an engine of her own, and her window of the room, which her engine knows by 김민준's
    // id. Her window is in place, so the engine's stand-in main view opens nothing else for the room.
    void OpenLeesWindow(std::unique_ptr<vorbel_test::EngineClient>& lee, CChatDlg*& window, HWND& hwnd) {
        LogLeeIn(lee);
        if (::testing::Test::HasFatalFailure())
            return;
        lee->e.rooms.OpenRoom(kKim, L"김민준");
        window = new CChatDlg(lee->e.rooms.FindRoom(kKim), nullptr, kKim);
        ASSERT_TRUE(window->Create(IDD_CHAT_DLG, nullptr));
        window->ShowWindow(SW_SHOWNOACTIVATE);
        hwnd = window->m_hWnd;
        lee->e.rooms.SetChatWindow(kKim, hwnd);
        lee->e.mainView.onMessage = nullptr;
    }
    // 김민준's window of the room in front, waiting (with a deadline) for its input box to take the focus.
    CChatDlg* OpenKimsWindow(const std::wstring& roomId) {
        if (roomId == kLee)
            view.OpenRoom(kLee, L"이서연", 0);
        else
            view.OpenRoomWindow(0, roomId.c_str());
        CChatDlg* chat = mainview_testing::ChatOf(roomId);
        if (!chat)
            return nullptr;
        ChatSendProbe probe(chat);
        chat->SetForegroundWindow();
        probe.Input().SetFocus();
        vorbel_test::PumpUntil([&] { return ::GetFocus() == probe.Input().m_hWnd; }, 5000);
        return chat;
    }
    // 김민준's next line to the service that begins with the prefix, its server time replaced by "T"; "" when none
    // came in time.
    std::string NextLine(const std::string& prefix, int timeoutMs = 60000) {
        const std::string answer =
            server.Control("WAITLINE +821012345678 " + std::to_string(timeoutMs) + " " + prefix, timeoutMs + 60000);
        if (answer.rfind("OK ", 0) != 0)
            return std::string();
        std::string line = answer.substr(3);
        const std::size_t time = line.find(':', 2);
        const std::size_t after = line.find(':', time + 1);
        if (time != std::string::npos && after != std::string::npos)
            line.replace(time + 1, after - time - 1, "T");
        return line;
    }

    TempHome home;
    vorbel_test::DevServerProcess server;
    ui_testing::RecorderWnd host;
    CVorbelMainView view;
    std::unique_ptr<LoginDriver> login;

private:
    CString m_savedSkin;
};

}  // namespace e2e_testing
