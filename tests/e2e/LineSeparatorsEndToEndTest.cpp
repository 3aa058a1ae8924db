// Names and texts that hold the line format's separators (':' between fields, ',' between room members) against a
// real vorbel-devserver: 김민준 sends from his real chat windows, 이서연's engine receives beside him. A display name
// with separators never costs a message, in a group room or one to one; a rename to such a name is refused by the
// own-profile dialog and by the service; a sticker's text keeps its colons.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <memory>
#include <string>

#include "app/VorbelDialogs.h"
#include "chat/ChatDlg.h"
#include "chat/ChatMessages.h"
#include "contacts/MyProfileDlg.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "tests/chat/ChatSendTesting.h"
#include "tests/e2e/KimChatFixture.h"
#include "tests/mainwnd/MainViewTesting.h"
#include "tests/messaging/EngineClient.h"

using chat_testing::ModalBoxWatch;
using chat_testing::PressEnter;
using chat_testing::TypeText;
using mainview_testing::ChatOf;
using vorbel_test::EngineClient;
using vorbel_test::PumpUntil;

namespace {

using e2e_testing::kKim;
using e2e_testing::kLee;

constexpr wchar_t kGroup[] = L"room-demo-1";  // 김민준, 이서연 and 박지호

class LineSeparatorsEndToEnd : public e2e_testing::KimChatFixture {
protected:
    void SetUp() override {
        m_savedFactory = CVorbelMainView::s_dialogsFactory;
        CVorbelMainView::s_dialogsFactory = [] { return std::make_unique<CVorbelDialogs>(); };
        StartKimSession();
        if (HasFatalFailure())
            return;
        LogLeeIn(lee);
    }
    void TearDown() override {
        lee.reset();
        EndKimSession();
        CVorbelMainView::s_dialogsFactory = m_savedFactory;
    }

    // What 이서연's engine delivered to her window of the room as "sender name|letter content", waiting for it; the
    // window forgets it.
    std::string Received(const std::wstring& roomId, const std::string& kind) {
        const std::string delivered = lee->Await(roomId, kind + " " + WideToUtf8(roomId) + "|");
        if (lee->Chat(roomId))
            lee->Chat(roomId)->Take();
        // "KIND room|stamp|sender|name|letter content"
        const std::size_t name = delivered.find('|', delivered.find('|', delivered.find('|') + 1) + 1);
        return name == std::string::npos ? std::string() : delivered.substr(name + 1);
    }
    // Opens the own profile from the main view, types the name and presses OK; gives the notice a refusal showed
    // and whether the dialog stayed open after OK (it is then cancelled).
    std::pair<QString, bool> Rename(const wchar_t* name) {
        ModalBoxWatch box;
        bool stayed = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = dynamic_cast<CMyProfileDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
            if (!dlg)
                return;
            const HWND hwnd = dlg->m_hWnd;
            dlg->m_editName.SetWindowText(name);
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
            stayed = ::IsWindow(hwnd) && ::IsWindowVisible(hwnd);
            if (stayed)
                ::SendMessage(hwnd, WM_COMMAND, IDCANCEL, 0);
        });
        view.EditOwnProfile(CMyInfo::GetInstance()->GetPhoto());
        return {box.Seen() ? box.Text() : QString(), stayed};
    }

    std::unique_ptr<EngineClient> lee;

private:
    MainViewDialogsFactory m_savedFactory;
};

}  // namespace

TEST_F(LineSeparatorsEndToEnd, ANameWithSeparatorsLosesNoGroupOrOneToOneMessage) {
    // A name that came with separators (from another device, say) is shown as it is but goes into lines without
    // them; the service puts its own name into what the others get.
    CMyInfo::GetInstance()->SetName(L"민준: 디자인팀, 2팀");
    CChatDlg* group = OpenKimsWindow(kGroup);
    ASSERT_NE(group, nullptr);
    TypeText(::GetFocus(), QStringLiteral("10:30, 회의실"));
    PressEnter(::GetFocus());
    EXPECT_EQ(NextLine("G:"), "G:room-demo-1:T:민준： 디자인팀， 2팀:R:10:30, 회의실");
    EXPECT_EQ(Received(kGroup, "RSTICKER"), "김민준|R 10:30, 회의실");

    CChatDlg* single = OpenKimsWindow(kLee);
    ASSERT_NE(single, nullptr);
    TypeText(::GetFocus(), QStringLiteral("a:b"));
    PressEnter(::GetFocus());
    EXPECT_EQ(NextLine("M:"), "M:+821023456789:T:R:a:b");
    // 이서연's engine knows the one-to-one room by 김민준's id.
    EXPECT_EQ(Received(kKim, "RSTICKER"), "김민준|R a:b");
}

TEST_F(LineSeparatorsEndToEnd, ARenameToANameWithSeparatorsIsRefusedOnBothSidesAndMessagesKeepArriving) {
    CMyInfo::GetInstance()->SetPhoto(new Gdiplus::Bitmap(145, 145, PixelFormat32bppARGB));
    const auto [notice, stayed] = Rename(L"서연: 디자인팀");
    EXPECT_EQ(notice.toStdWString(), LangText(L"lang.myprofile.namechar").str());
    EXPECT_FALSE(notice.isEmpty());
    EXPECT_TRUE(stayed) << "the dialog stays open for another name";
    EXPECT_EQ(NextLine("S:", 500), "") << "nothing went out";

    // An older client (or the control interface) that sends such a name anyway is refused by the service: the
    // others keep hearing the old name, and the messages keep arriving.
    EXPECT_EQ(server.Control("PROFILE +821012345678 name 서연:디자인팀").rfind("ERR", 0), 0u);
    ASSERT_EQ(server.Control("ACT +821012345678 S:+821012345678:1:N:서연: 디자인팀, 2팀"), "OK");
    ASSERT_EQ(server.Control("ACT +821012345678 S:+821012345678:2:N:김민준2"), "OK");
    // The first profile line she hears of him is the accepted one.
    const std::string heard = lee->AwaitMainView("S +821012345678");
    EXPECT_NE(heard.find("김민준2"), std::string::npos) << heard;

    CChatDlg* single = OpenKimsWindow(kLee);
    ASSERT_NE(single, nullptr);
    TypeText(::GetFocus(), QStringLiteral("ok"));
    PressEnter(::GetFocus());
    EXPECT_EQ(Received(kKim, "RSTICKER"), "김민준2|R ok");
    CChatDlg* group = OpenKimsWindow(kGroup);
    ASSERT_NE(group, nullptr);
    TypeText(::GetFocus(), QStringLiteral("ok"));
    PressEnter(::GetFocus());
    EXPECT_EQ(Received(kGroup, "RSTICKER"), "김민준2|R ok");
}

TEST_F(LineSeparatorsEndToEnd, AStickersTextKeepsItsColons) {
    const std::wstring picture = TempHome::Folder(home.Data()) + L"sticker_01.png";
    QImage drawn(70, 70, QImage::Format_ARGB32);
    drawn.fill(Qt::magenta);
    ASSERT_TRUE(drawn.save(QString::fromStdWString(picture)));
    CChatDlg* chat = OpenKimsWindow(kLee);
    ASSERT_NE(chat, nullptr);
    ChatSendProbe probe(chat);
    const struct {
        QString typed;
        std::string received;
    } cases[] = {
        {QStringLiteral("회의는 10:30에"), "김민준|S s001,sticker_01.png,T,회의는 10:30에"},
        {QStringLiteral("좋아요 :)"), "김민준|S s001,sticker_01.png,T,좋아요 :)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.received);
        ASSERT_TRUE(probe.Sticker().SetStickerImage(picture));
        probe.Sticker().SetStickerKey(L"s001:sticker_01.png");
        chat->SendMessage(UWM_CHAT_INPUT_CHANGED, 0, 0);
        // 이서연's stand-in window of the room shows up with the first message and takes the focus; 김민준 goes
        // back to his box.
        probe.Input().SetFocus();
        TypeText(probe.Input().m_hWnd, c.typed);
        PressEnter(probe.Input().m_hWnd);
        EXPECT_EQ(Received(kKim, "STICKER"), c.received);
    }
}
