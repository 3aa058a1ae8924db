// Notification-area icons: what each call does to the tray's record of an icon, and a tray host that starts late
// telling every top-level window with "TaskbarCreated".
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "platform/shell/NotifyIcon.h"
#include "platform/windows/Afx.h"
#include "tests/support/WindowTesting.h"

namespace {

using testing_support::WaitFor;

class Listener : public CWnd {
public:
    std::vector<UINT> messages;

protected:
    // Records the message before passing it on, so a test can look for it whatever the base class
    // does with it.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class NotifyIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetTrayHostForTesting(true);
        // A popup without a parent is a top-level window, the kind that is told when a tray host
        // appears.
        ASSERT_TRUE(m_window.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 0, 0, nullptr, 0));
        m_data.cbSize = sizeof(m_data);
        m_data.hWnd = m_window.GetSafeHwnd();
        m_data.uID = 7;
    }
    void TearDown() override { m_window.DestroyWindow(); }

    // m_data keeps its values from call to call; flags says which of its fields this call means.
    BOOL Call(DWORD message, UINT flags) {
        m_data.uFlags = flags;
        return ::Shell_NotifyIconW(message, &m_data);
    }

    Listener m_window;
    NOTIFYICONDATAW m_data{};
};

TEST_F(NotifyIconTest, CallsChangeTheIconTheyName) {
    std::wcscpy(m_data.szTip, L"tip");
    m_data.uCallbackMessage = WM_APP + 10;
    EXPECT_FALSE(Call(NIM_MODIFY, NIF_TIP)) << "nothing to modify yet";
    EXPECT_TRUE(Call(NIM_ADD, NIF_MESSAGE | NIF_TIP));
    EXPECT_FALSE(Call(NIM_ADD, NIF_MESSAGE | NIF_TIP)) << "already there";

    std::wcscpy(m_data.szTip, L"other");
    // The field is zeroed but NIF_MESSAGE is not passed below, so the stored WM_APP + 10 has to
    // survive.
    m_data.uCallbackMessage = 0;
    EXPECT_TRUE(Call(NIM_MODIFY, NIF_TIP));
    platform::NotifyIconRecord record;
    ASSERT_TRUE(platform::GetNotifyIcon(m_data.hWnd, 7, &record));
    EXPECT_EQ(record.tip, L"other");
    EXPECT_EQ(record.callbackMessage, UINT(WM_APP + 10)) << "only the named fields change";

    m_data.dwState = NIS_HIDDEN;
    // The mask names the state bits to change and dwState gives their new values.
    m_data.dwStateMask = NIS_HIDDEN;
    EXPECT_TRUE(Call(NIM_MODIFY, NIF_STATE));
    ASSERT_TRUE(platform::GetNotifyIcon(m_data.hWnd, 7, &record));
    EXPECT_TRUE(record.hidden);

    std::wcscpy(m_data.szInfo, L"balloon");
    EXPECT_TRUE(Call(NIM_MODIFY, NIF_INFO));
    ASSERT_TRUE(platform::GetNotifyIcon(m_data.hWnd, 7, &record));
    EXPECT_EQ(record.balloonText, L"balloon");

    // The refused call must leave the icon in place, which the successful delete after it shows.
    m_data.cbSize = 100;
    EXPECT_FALSE(Call(NIM_DELETE, 0)) << "a record of another size";
    m_data.cbSize = sizeof(m_data);
    EXPECT_TRUE(Call(NIM_DELETE, 0));
    EXPECT_FALSE(Call(NIM_DELETE, 0));
    // The record pointer may be null when only the icon's existence is of interest.
    EXPECT_FALSE(platform::GetNotifyIcon(m_data.hWnd, 7, nullptr));
    EXPECT_FALSE(::Shell_NotifyIconW(NIM_ADD, nullptr));
}

TEST_F(NotifyIconTest, ALateTrayHostTellsTopLevelWindowsAndAGoneOneTakesTheIcons) {
    const UINT created = ::RegisterWindowMessageW(L"TaskbarCreated");
    ASSERT_TRUE(Call(NIM_ADD, NIF_TIP));
    // Taking the host away drops its icons too, so the lookup below fails although nothing deleted
    // the icon.
    platform::SetTrayHostForTesting(false);
    EXPECT_FALSE(platform::IsTrayHostAvailable());
    EXPECT_FALSE(platform::GetNotifyIcon(m_data.hWnd, 7, nullptr));
    EXPECT_FALSE(Call(NIM_ADD, NIF_TIP)) << "no host to add to";
    // Clears the log so that only a message sent after the host's return can satisfy the wait.
    m_window.messages.clear();
    platform::SetTrayHostForTesting(true);
    ASSERT_TRUE(WaitFor([&] {
        return std::find(m_window.messages.begin(), m_window.messages.end(), created) != m_window.messages.end();
    }));
    // Adding succeeds, so the old icon did not come back by itself: a program has to add it again
    // on this message.
    EXPECT_TRUE(Call(NIM_ADD, NIF_TIP));
}

}  // namespace
