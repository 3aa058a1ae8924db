// Messages for a friend who is not logged in wait at the real vorbel-devserver and reach the friend's next login, as
// the login takes waiting messages: 김민준 sends from his real chat windows while 이서연 is away, then her engine
// logs in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chat/ChatDlg.h"
#include "core/TextConversions.h"
#include "tests/chat/ChatSendTesting.h"
#include "tests/e2e/KimChatFixture.h"
#include "tests/mainwnd/MainViewTesting.h"
#include "tests/messaging/EngineClient.h"

using chat_testing::PressEnter;
using chat_testing::TypeText;
using mainview_testing::ChatOf;
using vorbel_test::EngineClient;
using vorbel_test::EngineWindow;
using vorbel_test::PumpUntil;

namespace {

using e2e_testing::kKim;
using e2e_testing::kLee;

constexpr wchar_t kGroup[] = L"room-demo-1";  // 김민준, 이서연 and 박지호

class WaitingMessagesEndToEnd : public e2e_testing::KimChatFixture {
protected:
    void SetUp() override { StartKimSession(); }
    void TearDown() override {
        lee.reset();
        EndKimSession();
    }

    // 김민준 types the text into his window of the room and sends it; false when the service did not get it.
    bool Send(const std::wstring& roomId, const QString& text) {
        CChatDlg* chat = OpenKimsWindow(roomId);
        if (!chat || ::GetFocus() != ChatSendProbe(chat).Input().m_hWnd)
            return false;
        TypeText(::GetFocus(), text);
        PressEnter(::GetFocus());
        return !NextLine(roomId == kLee ? "M:" : "G:").empty();
    }
    // The text messages 이서연's engine delivered to her window of the room, each as "sender name|letter content",
    // once there are count of them; the window forgets what it got.
    std::vector<std::string> Delivered(const std::wstring& roomId, std::size_t count) {
        std::vector<std::string> delivered;
        PumpUntil(
            [&] {
                if (EngineWindow* window = lee->Chat(roomId)) {
                    for (const std::string& m : window->Take()) {
                        // "RSTICKER room|stamp|sender|name|letter content"
                        const std::size_t name = m.find('|', m.find('|', m.find('|') + 1) + 1);
                        if (m.rfind("RSTICKER ", 0) == 0 && name != std::string::npos)
                            delivered.push_back(m.substr(name + 1));
                    }
                }
                return delivered.size() >= count;
            },
            30000);
        return delivered;
    }

    std::unique_ptr<EngineClient> lee;
};

}  // namespace

TEST_F(WaitingMessagesEndToEnd, MessagesToAFriendWhoIsAwayArriveInOrderAtHerNextLogin) {
    ASSERT_TRUE(Send(kLee, QStringLiteral("first")));
    ASSERT_TRUE(Send(kGroup, QStringLiteral("group")));
    ASSERT_TRUE(Send(kLee, QStringLiteral("second")));

    LogLeeIn(lee);
    ASSERT_FALSE(HasFatalFailure());
    // Her engine knows the one-to-one room by 김민준's id.
    EXPECT_EQ(Delivered(kKim, 2), (std::vector<std::string>{"김민준|R first", "김민준|R second"}));
    EXPECT_EQ(Delivered(kGroup, 1), (std::vector<std::string>{"김민준|R group"}));

    // Handed over once: while she is there, a new message comes on its own.
    ASSERT_TRUE(Send(kLee, QStringLiteral("third")));
    EXPECT_EQ(Delivered(kKim, 1), (std::vector<std::string>{"김민준|R third"}));
}
