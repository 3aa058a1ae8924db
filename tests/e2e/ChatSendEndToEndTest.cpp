// Sending from the real chat window against a real vorbel-devserver: 김민준 logs in through the process-wide engine
// and types into the window of his one-to-one room with 이서연, whose own engine is logged in beside him. What he
// types with keys (of any layout) and sends with Enter reaches the service as his line and 이서연's engine as a
// message; a blocked friend is told about and gets nothing; a message typed while the connection is down shows as
// not sent.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "chat/ChatDlg.h"
#include "chat/ChatMessages.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/SocketMDataHandler.h"
#include "res/Resource.h"
#include "tests/chat/ChatSendTesting.h"
#include "tests/e2e/KimChatFixture.h"
#include "tests/e2e/MainViewLogin.h"
#include "tests/mainwnd/MainViewTesting.h"
#include "tests/messaging/EngineClient.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ResManager.h"

using chat_testing::ModalBoxWatch;
using chat_testing::NewestLowerLine;
using chat_testing::PressEnter;
using chat_testing::TypeText;
using e2e_testing::LoginDriver;
using mainview_testing::ChatOf;
using vorbel_test::DevServerProcess;
using vorbel_test::EngineClient;
using vorbel_test::PumpUntil;

namespace {

using e2e_testing::kKim;
using e2e_testing::kLee;

// 김민준's session with the real main view, and 이서연's engine beside it.
class ChatSendEndToEnd : public e2e_testing::KimChatFixture {
protected:
    void SetUp() override {
        StartKimSession();
        if (HasFatalFailure())
            return;
        LogLeeIn(lee);
        if (HasFatalFailure())
            return;
        // 이서연's window of the room, ready before anything arrives (her client is another program: its windows
        // never take the activation from 김민준's).
        lee->e.rooms.OpenRoom(kKim, L"김민준");
        auto& leeWindow = lee->chats[kKim];
        leeWindow = std::make_unique<vorbel_test::EngineWindow>(false);
        lee->e.rooms.SetChatWindow(kKim, leeWindow->Handle());

        // 김민준 opens the room with 이서연 from his friend list; the window focuses its input box.
        view.OpenRoom(kLee, L"이서연", 0);
        chat = ChatOf(kLee);
        ASSERT_NE(chat, nullptr);
        probe = std::make_unique<ChatSendProbe>(chat);
        ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == probe->Input().m_hWnd; }, 5000));
    }
    void TearDown() override {
        lee.reset();
        EndKimSession();
    }

    // Types the text into the focused input box and presses Enter.
    void Send(const QString& text) {
        TypeText(::GetFocus(), text);
        PressEnter(::GetFocus());
    }
    // What 이서연's engine delivered to her window of the room with 김민준 in a message of that kind ("RSTICKER",
    // "STICKER"), as sender name, content letter and content; waits for it, then forgets what her window got.
    std::string Received(const std::string& kind) {
        const std::string delivered = lee->Await(kKim, kind + " +821012345678|");
        if (lee->Chat(kKim))
            lee->Chat(kKim)->Take();
        // "KIND room|stamp|sender|name|letter content"
        const std::size_t name = delivered.find('|', delivered.find('|', delivered.find('|') + 1) + 1);
        return name == std::string::npos ? std::string() : delivered.substr(name + 1);
    }
    CString InputText() {
        CString text;
        probe->Input().GetWindowText(text);
        return text;
    }

    std::unique_ptr<EngineClient> lee;
    CChatDlg* chat = nullptr;
    std::unique_ptr<ChatSendProbe> probe;
};

TEST_F(ChatSendEndToEnd, TypedTextGoesOutTrimmedAsRichTextAndReachesTheFriend) {
    struct Case {
        QString typed;
        bool shiftEnterInside;  // the typed text is two lines, broken with Shift+Enter
        std::string line;       // 김민준's line as the service got it
        std::string received;   // what 이서연's engine delivered
    };
    const Case cases[] = {
        {QStringLiteral("안녕하세요 (미소)"), false, "M:+821023456789:T:R:안녕하세요 (미소)",
         "김민준|R 안녕하세요 (미소)"},
        {QStringLiteral("  가운데  "), false, "M:+821023456789:T:R:가운데", "김민준|R 가운데"},
        {QStringLiteral("첫 줄"), true, "M:+821023456789:T:R:첫 줄\\n둘째 줄", "김민준|R 첫 줄\n둘째 줄"},
    };
    int bubbles = probe->Bubbles().GetCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TypeText(::GetFocus(), c.typed);
        if (c.shiftEnterInside) {
            PressEnter(::GetFocus(), true);
            TypeText(::GetFocus(), QStringLiteral("둘째 줄"));
            EXPECT_EQ(probe->Bubbles().GetCount(), bubbles) << "Shift+Enter breaks the line and sends nothing";
        }
        PressEnter(::GetFocus());
        EXPECT_EQ(NextLine("M:"), c.line);
        EXPECT_EQ(Received("RSTICKER"), c.received);
        ASSERT_EQ(probe->Bubbles().GetCount(), ++bubbles);
        EXPECT_EQ(NewestLowerLine(probe->Bubbles()), L"") << "sent, so not marked";
        EXPECT_EQ(InputText(), L"");
    }
}

TEST_F(ChatSendEndToEnd, AWordTypedOnAnotherLayoutGoesOutWithEnterAndReachesTheFriend) {
    struct Case {
        QString word;
        std::vector<quint32> keycodes;  // the XKB key codes of the keys the word is typed with
    };
    const Case cases[] = {
        {QStringLiteral("Привет"), {42, 43, 56, 40, 28, 57}},  // a Russian layout
        {QStringLiteral("γεια"), {42, 26, 31, 38}},            // a Greek layout
        {QStringLiteral("😀"), {8}},  // a key code the desktop made up for a character the layout lacks
    };
    for (const Case& c : cases) {
        const std::string word = c.word.toStdString();
        SCOPED_TRACE(word);
        const QList<uint> letters = c.word.toUcs4();
        ASSERT_EQ(static_cast<std::size_t>(letters.size()), c.keycodes.size());
        for (qsizetype i = 0; i < letters.size(); ++i) {
            const char32_t letter = letters[i];
            testing_support::KeyAt(::GetFocus(), c.keycodes[static_cast<std::size_t>(i)],
                                   static_cast<int>(QChar::toUpper(letter)), QString::fromUcs4(&letter, 1));
            testing_support::Pump();
        }
        // Without it Enter sends nothing, and the waits below would only run out.
        ASSERT_TRUE(probe->SendButton().IsWindowEnabled());
        PressEnter(::GetFocus());
        EXPECT_EQ(NextLine("M:"), "M:+821023456789:T:R:" + word);
        EXPECT_EQ(Received("RSTICKER"), "김민준|R " + word);
        EXPECT_EQ(InputText(), L"");
    }
}

TEST_F(ChatSendEndToEnd, AStickerGoesOutWithItsTextsKindByTheBracketRule) {
    const std::wstring picture = TempHome::Folder(home.Data()) + L"sticker_01.png";
    QImage drawn(70, 70, QImage::Format_ARGB32);
    drawn.fill(Qt::magenta);
    ASSERT_TRUE(drawn.save(QString::fromStdWString(picture)));
    struct Case {
        QString typed;
        std::string line;
    };
    const Case cases[] = {
        {QStringLiteral("(미소) 좋아"), "M:+821023456789:T:S:s001:sticker_01.png:R:(미소) 좋아"},
        {QStringLiteral(") 거꾸로 ("), "M:+821023456789:T:S:s001:sticker_01.png:T:) 거꾸로 ("},
        {QString(), "M:+821023456789:T:S:s001:sticker_01.png:T:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // What choosing the sticker in the picker leaves in the preview.
        ASSERT_TRUE(probe->Sticker().SetStickerImage(picture));
        probe->Sticker().SetStickerKey(L"s001:sticker_01.png");
        chat->SendMessage(UWM_CHAT_INPUT_CHANGED, 0, 0);
        TypeText(::GetFocus(), c.typed);
        PressEnter(::GetFocus());
        EXPECT_EQ(NextLine("M:"), c.line);
        EXPECT_FALSE(probe->Sticker().HasSticker());
    }
    EXPECT_EQ(Received("STICKER"), "김민준|S s001,sticker_01.png,R,(미소) 좋아");
}

TEST_F(ChatSendEndToEnd, ABlockedFriendIsToldAboutAndGetsNothing) {
    tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(kLee);
    ASSERT_NE(buddy, nullptr);
    const int flags = buddy->flags;
    buddy->flags |= BUDDY_FLAG_BLOCKED;
    ModalBoxWatch box;
    Send(QStringLiteral("보이면 안 되는 글"));
    EXPECT_TRUE(box.Seen());
    EXPECT_EQ(box.Text().toStdWString(), GetLangConfig().GetValue(L"lang.chatdialog.blockmessage2", L"").str());
    EXPECT_EQ(InputText(), L"보이면 안 되는 글");

    // Unblocked, the next line the service gets from 김민준 is the one typed now: nothing went out in between.
    buddy->flags = flags;
    probe->Input().SetWindowText(L"");
    Send(QStringLiteral("이제 보내요"));
    EXPECT_EQ(NextLine("M:"), "M:+821023456789:T:R:이제 보내요");
}

TEST_F(ChatSendEndToEnd, WhileTheConnectionIsDownAMessageIsMarkedNotSent) {
    ASSERT_EQ(server.Control("DROP +821012345678").rfind("OK", 0), 0u);
    ASSERT_TRUE(PumpUntil([&] { return login->frame.Has("CLOSED"); }, 10000));
    Send(QStringLiteral("끊긴 동안"));
    ASSERT_GT(probe->Bubbles().GetCount(), 0);
    EXPECT_EQ(NewestLowerLine(probe->Bubbles()), GetLangConfig().GetValue(L"lang.chatdialog.sendfail", L"").str());
}

}  // namespace
