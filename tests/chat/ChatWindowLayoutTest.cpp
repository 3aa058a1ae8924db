// The chat window's children and where its layout puts them.
#include <gtest/gtest.h>

#include "chat/ChatDlg.h"
#include "chat/ChatMessages.h"
#include "messaging/ChatRoomMngr.h"
#include "res/Resource.h"
#include "tests/support/WindowTesting.h"

using namespace testing_support;

namespace {

// A registered one-to-one room with its window, created as the main view creates it.
struct ChatWindowFixture : ::testing::Test {
    void SetUp() override {
        res::RegisterProgramResources();
        GetRoomRegistry().OpenRoom(kRoom, L"Friend");
        chat = new CChatDlg(GetRoomRegistry().FindRoom(kRoom), nullptr, kRoom);
        ASSERT_TRUE(chat->Create(IDD_CHAT_DLG, nullptr));
        hwnd = chat->m_hWnd;
    }
    void TearDown() override {
        if (::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
        GetRoomRegistry().RemoveRoom(kRoom);
    }
    static constexpr const wchar_t* kRoom = L"layout-room";
    CChatDlg* chat = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(ChatWindowFixture, RegistersItselfUnderTheRoomId) {
    EXPECT_EQ(GetRoomRegistry().GetChatWindow(kRoom), hwnd);
}

}  // namespace
