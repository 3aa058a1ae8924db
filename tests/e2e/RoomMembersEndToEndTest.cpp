// Three demo accounts in one group room through vorbel-devserver, each client with its own real windows: 김민준 logs
// in here and makes a group room with 이서연, whose client runs as a second process of this test program (the
// helper below) with her own main view and chat window. 김민준 invites 박지호 from his window; 박지호 types and then
// leaves through the service's control port. Both windows show the join, the typing mark and the leave.
//
// The two processes meet through files in a folder of the test: the helper writes "ready" once her window is open,
// then "joined", "typing" and "left" as her window shows each step.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chat/ChatDlg.h"
#include "chat/ChatMessages.h"
#include "core/Config.h"
#include "core/TextConversions.h"
#include "tests/chat/ChatMembersTesting.h"
#include "tests/e2e/KimChatFixture.h"
#include "tests/support/WindowTesting.h"
#include "ui/GroupListEntry.h"

using e2e_testing::kKim;
using e2e_testing::kLee;
using mainview_testing::ChatOf;
using vorbel_test::PumpUntil;

namespace {

const wchar_t kPark[] = L"+821034567890";
const char kSyncVariable[] = "VORBEL_MEMBERS_SYNC";
const char kPortVariable[] = "VORBEL_MEMBERS_PORT";
const char kRoomVariable[] = "VORBEL_MEMBERS_ROOM";

bool Reached(const std::filesystem::path& sync, const char* step) {
    return std::filesystem::exists(sync / step);
}

void Reach(const std::filesystem::path& sync, const char* step) {
    std::ofstream(sync / step) << step;
}

std::string Notice(const wchar_t* name, const wchar_t* key) {
    return WideToUtf8(name) + WideToUtf8(LangText(key).str());
}

bool HasNotice(CChatDlg& chat, const std::string& text) {
    for (const std::string& notice : ChatMembersProbe::Notices(chat)) {
        if (notice == text)
            return true;
    }
    return false;
}

class RoomMembersEndToEnd : public e2e_testing::KimChatFixture {
protected:
    void SetUp() override { StartKimSession(); }
    void TearDown() override {
        if (lee && lee->state() != QProcess::NotRunning) {
            lee->kill();
            lee->waitForFinished(60000);
        }
        EndKimSession();
    }
    // Starts 이서연's client for the room; false when it does not come up with her window open.
    bool StartLee(const std::wstring& roomId) {
        std::filesystem::create_directories(sync);
        lee = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kSyncVariable, QString::fromStdString(sync.string()));
        env.insert(kPortVariable, QString::number(server.MessagingPort()));
        env.insert(kRoomVariable, QString::fromStdWString(roomId));
        lee->setProcessEnvironment(env);
        lee->setProcessChannelMode(QProcess::ForwardedChannels);
        lee->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=RoomMembersEndToEndHelper.*")});
        if (!lee->waitForStarted(60000))
            return false;
        PumpUntil([&] { return Reached(sync, "ready") || lee->state() == QProcess::NotRunning; }, 180000);
        return Reached(sync, "ready");
    }
    // Waits for her client to reach the step (or to end).
    bool LeeReaches(const char* step) {
        PumpUntil([&] { return Reached(sync, step) || lee->state() == QProcess::NotRunning; }, 120000);
        return Reached(sync, step);
    }

    std::filesystem::path sync = home.Root() / "sync";
    std::unique_ptr<QProcess> lee;
};

TEST_F(RoomMembersEndToEnd, AThirdAccountJoinsTypesAndLeavesAndBothWindowsShowIt) {
    // 김민준's group room with 이서연, known to the service before her client asks for its rooms.
    const std::wstring roomId = view.CreateGroupRoom({{L"이서연", kLee}}).str();
    const std::string room = WideToUtf8(roomId);
    ASSERT_EQ(NextLine("L:" + room), "L:" + room + ":T:그룹 대화");
    view.OpenRoomWindow(0, roomId.c_str());
    CChatDlg* kims = ChatOf(roomId);
    ASSERT_NE(kims, nullptr);
    ASSERT_TRUE(StartLee(roomId));

    // He invites 박지호, as a drop from his friend list does.
    GroupListEntry park;
    park.nKind = GroupListEntry::kItem;
    park.strKey = kPark;
    park.strText = L"박지호";
    std::vector<GroupListEntry*> invited{&park};
    EXPECT_EQ(kims->SendMessage(UWM_INVITE_BUDDIES, reinterpret_cast<WPARAM>(&invited), 0), 1);
    EXPECT_EQ(NextLine("I:" + room), "I:" + room + ":T:김민준," + WideToUtf8(kPark) + ":박지호");
    const std::string joined = Notice(L"박지호", L"lang.chatdialog.joinmessage");
    EXPECT_TRUE(HasNotice(*kims, joined));
    EXPECT_EQ(ChatMembersProbe::Listed(*kims), (std::vector<std::string>{WideToUtf8(kLee), WideToUtf8(kPark)}));
    EXPECT_NE(ChatMembersProbe::Panel(*kims).GetHeaderText().find(L"(3명)"), std::wstring::npos)
        << WideToUtf8(ChatMembersProbe::Panel(*kims).GetHeaderText());
    CString title;
    kims->GetWindowText(title);
    EXPECT_EQ(WideToUtf8(title.str()), "서연, 지호") << "the names of his phone book";
    ASSERT_TRUE(LeeReaches("joined"));

    // 박지호 types, again until both windows have shown his mark (it shows for about three seconds).
    bool kimSaw = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!(kimSaw && Reached(sync, "typing")) && std::chrono::steady_clock::now() < deadline &&
           lee->state() != QProcess::NotRunning) {
        ASSERT_EQ(server.Control("TYPING " + WideToUtf8(kPark) + " " + room), "OK");
        // A second for both to see it, then it is sent again (a wait with a deadline of its own would be longer).
        const auto round = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        do {
            testing_support::Pump(10);
            kimSaw = kimSaw || ChatMembersProbe::IsTyping(*kims, kPark);
        } while (!(kimSaw && Reached(sync, "typing")) && std::chrono::steady_clock::now() < round);
    }
    EXPECT_TRUE(kimSaw);
    ASSERT_TRUE(LeeReaches("typing"));
    testing_support::SaveGrab(testing_support::Grab(kims->m_hWnd), QStringLiteral("members-e2e-kim-joined"));

    // 박지호 leaves.
    ASSERT_EQ(server.Control("LEAVE " + WideToUtf8(kPark) + " " + room), "OK");
    EXPECT_TRUE(PumpUntil([&] { return HasNotice(*kims, Notice(L"지호", L"lang.chatdialog.exitmessage")); }, 10000));
    EXPECT_EQ(ChatMembersProbe::Listed(*kims), (std::vector<std::string>{WideToUtf8(kLee)}));
    kims->GetWindowText(title);
    EXPECT_EQ(WideToUtf8(title.str()), "서연");
    EXPECT_TRUE(LeeReaches("left"));

    ASSERT_TRUE(PumpUntil([&] { return lee->state() == QProcess::NotRunning; }, 90000));
    EXPECT_EQ(lee->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(lee->exitCode(), 0) << "her client's checks: see its output above";
}

TEST_F(RoomMembersEndToEnd, InvitingIntoTheOneToOneRoomOrTheMemoRoomMakesAGroupRoomThroughTheMainView) {
    auto invite = [](CChatDlg* chat, const std::vector<std::pair<const wchar_t*, const wchar_t*>>& friends) {
        return ChatMembersProbe::Invite(*chat, friends);
    };

    // The room with 이서연 stays hers: the group room with 박지호 opens in a window of its own, and the service is
    // told of no leave.
    view.OpenRoom(kLee, L"이서연", 0);
    CChatDlg* withLee = ChatOf(kLee);
    ASSERT_NE(withLee, nullptr);
    EXPECT_EQ(invite(withLee, {{kPark, L"박지호"}}), 1);
    const std::wstring groupId = view.m_strLastRoomOpened.str();
    const std::string group = WideToUtf8(groupId);
    EXPECT_EQ(NextLine("B:" + group),
              "B:" + group + ":T:김민준," + WideToUtf8(kPark) + ":박지호," + WideToUtf8(kLee) + ":이서연");
    CChatDlg* groupWindow = ChatOf(groupId);
    ASSERT_NE(groupWindow, nullptr);
    EXPECT_NE(groupWindow, withLee);
    CString title;
    groupWindow->GetWindowText(title);
    EXPECT_EQ(WideToUtf8(title.str()), "지호, 서연") << "the names of his phone book";
    EXPECT_EQ(ChatOf(kLee), withLee);
    EXPECT_EQ(withLee->GetRoomId(), kLee);
    EXPECT_EQ(server.Control("WAITLINE " + WideToUtf8(kKim) + " 1000 E:"), "ERR timeout");

    // The memo room with two friends becomes their group room, in the same window.
    view.OpenRoom(kKim, L"김민준", 0);
    CChatDlg* memo = ChatOf(kKim);
    ASSERT_NE(memo, nullptr);
    ASSERT_TRUE(memo->IsMemoRoom());
    EXPECT_EQ(invite(memo, {{kLee, L"이서연"}, {kPark, L"박지호"}}), 1);
    const std::wstring memoGroup = memo->GetRoomId();
    EXPECT_NE(memoGroup, kKim);
    EXPECT_EQ(GetRoomRegistry().FindRoom(kKim), nullptr);
    EXPECT_EQ(ChatOf(memoGroup), memo);
    EXPECT_EQ(NextLine("B:" + WideToUtf8(memoGroup)), "B:" + WideToUtf8(memoGroup) + ":T:김민준," + WideToUtf8(kLee) +
                                                          ":이서연," + WideToUtf8(kPark) + ":박지호");
    memo->GetWindowText(title);
    EXPECT_EQ(WideToUtf8(title.str()), "서연, 지호");
}

// 이서연's client: runs only when the first test above starts it.
TEST(RoomMembersEndToEndHelper, HerWindowShowsTheThirdAccountJoinTypeAndLeave) {
    const char* syncText = std::getenv(kSyncVariable);
    if (!syncText)
        GTEST_SKIP() << "started by RoomMembersEndToEnd only";
    const std::filesystem::path sync = syncText;
    const auto port = static_cast<unsigned short>(std::atoi(std::getenv(kPortVariable)));
    const std::wstring roomId = Utf8ToWide(std::getenv(kRoomVariable));

    TempHome home;
    ui_testing::RecorderWnd host;
    CVorbelMainView view;
    std::unique_ptr<e2e_testing::LoginDriver> login;
    CString savedSkin = theApp.m_strSkinFolder;
    e2e_testing::StartClientSession(port, kLee, L"이서연", host, view, login, savedSkin);
    CChatDlg* hers = nullptr;
    if (!HasFatalFailure()) {
        view.OpenRoomWindow(0, roomId.c_str());
        hers = ChatOf(roomId);
    }
    EXPECT_NE(hers, nullptr) << "her room list brings the room";
    if (hers) {
        EXPECT_EQ(ChatMembersProbe::Listed(*hers), (std::vector<std::string>{WideToUtf8(kKim)}));
        Reach(sync, "ready");

        const std::string joined = Notice(L"박지호", L"lang.chatdialog.joinmessage");
        EXPECT_TRUE(PumpUntil(
            [&] {
                return HasNotice(*hers, joined) &&
                       ChatMembersProbe::Listed(*hers) == std::vector<std::string>{WideToUtf8(kKim), WideToUtf8(kPark)};
            },
            30000));
        Reach(sync, "joined");

        EXPECT_TRUE(PumpUntil([&] { return ChatMembersProbe::IsTyping(*hers, kPark); }, 30000));
        testing_support::SaveGrab(testing_support::Grab(hers->m_hWnd), QStringLiteral("members-e2e-lee-typing"));
        Reach(sync, "typing");

        const std::string left = Notice(L"박지호", L"lang.chatdialog.exitmessage");
        EXPECT_TRUE(PumpUntil(
            [&] {
                return HasNotice(*hers, left) &&
                       ChatMembersProbe::Listed(*hers) == std::vector<std::string>{WideToUtf8(kKim)};
            },
            30000));
        Reach(sync, "left");
    }
    e2e_testing::EndClientSession(view, login, savedSkin);
}

}  // namespace
