// The main window logging in through its login view against a real vorbel-devserver on free ports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bubbles/BubbleItem.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "mainwnd/FrameMessages.h"
#include "messaging/BuddyMngr.h"
#include "messaging/SocketMDataHandler.h"
#include "stickers/EmoticonMngr.h"
#include "tests/e2e/ChatReceiveProbe.h"
#include "tests/mainwnd/MainViewTesting.h"
#include "tests/mainwnd/MainWndTesting.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/WindowTesting.h"

namespace {

using mainwnd_testing::FrameFixture;
using testing_support::WaitFor;
using vorbel_test::DevServerProcess;

const char kKim[] = "+821012345678";
const wchar_t kLee[] = L"+821023456789";

struct Session {
    FrameFixture f;
    DevServerProcess server;

    Session() {
        EXPECT_TRUE(server.Started());
        CSocketMDataHandler::GetInstance().SetAssignedServer("127.0.0.1", std::to_string(server.MessagingPort()));
        // A login ends by its own answers however slowly a loaded machine gets there, not by the login timer.
        CMainFrame::s_nLoginTimeoutMs = 180000;
    }
    ~Session() { CSocketMDataHandler::GetInstance().Disconnect(); }

    // What a person types into the login view, then the login button.
    void LogIn(const wchar_t* number, const wchar_t* password) {
        f.Login().m_editId.SetWindowText(number);
        f.Login().m_editPassword.SetWindowText(password);
        f.Login().OnLogin();
    }
    bool Reaches(int state, int timeoutMs = 180000) {
        return WaitFor([&] { return f.frame->GetLoginState() == state; }, timeoutMs);
    }
    bool Noticed(int timeoutMs = 180000) {
        return WaitFor([&] { return !f.notices.empty(); }, timeoutMs);
    }
    // A session that ends logged in first lets the photo fetches of the login come.
    bool PhotosSettled() {
        return WaitFor([&] { return mainview_testing::PhotosSettled(f.Main()); }, 180000);
    }
    // The lines the client sent, oldest first: the first count of them waited for (as long as a loaded machine
    // needs), then whatever else has arrived.
    std::vector<std::string> Lines(const std::string& user, std::size_t count) {
        std::vector<std::string> lines;
        for (;;) {
            const int wait = lines.size() < count ? 60000 : 300;
            std::string answer = server.Control("WAITLINE " + user + " " + std::to_string(wait) + " ", wait + 60000);
            if (answer.rfind("OK ", 0) != 0)
                return lines;
            lines.push_back(answer.substr(3));
        }
    }
};

TEST(LoginEndToEnd, ADemoAccountAsTypedReachesTheMainViewStepByStep) {
    Session s;
    s.LogIn(L"01012345678", L"vorbel1234");
    ASSERT_TRUE(s.Reaches(LOGIN_STATE_COMPLETE)) << (s.f.notices.empty() ? "" : "notice shown");
    EXPECT_TRUE(s.f.notices.empty());
    EXPECT_EQ(s.f.frame->GetVisibleView(), &s.f.Main());
    testing_support::SaveGrab(testing_support::Grab(s.f.frameHandle), "main-frame-logged-in");
    EXPECT_TRUE(s.f.Login().m_btnLogin.IsWindowEnabled());
    EXPECT_FALSE(s.f.Login().m_bLoadingRunning);
    EXPECT_EQ(s.f.Main().m_nOpenUserDataCalls, 1);
    EXPECT_EQ(s.f.frame->GetTrayTooltip(), L"보벨(접속 중)");
    ASSERT_TRUE(WaitFor([&] { return s.f.shell.progress.size() >= 2; }));
    EXPECT_EQ(s.f.shell.progress, (std::vector<int>{TASKBAR_PROGRESS_NORMAL, TASKBAR_PROGRESS_NONE}));
    EXPECT_EQ(s.f.frame->GetLoginTimerStarts(), 1) << "set once; no step restarts it";
    EXPECT_FALSE(s.f.frame->IsLoginTimerRunning()) << "stopped when the friend list came";
    EXPECT_EQ(s.server.Control("USERS"), std::string("OK ") + kKim + "+");
    EXPECT_EQ(CMyInfo::GetInstance()->GetName(), L"김민준");
    EXPECT_TRUE(CSocketMDataHandler::GetInstance().Buddies().GetBuddies().count(L"+821023456789"))
        << "the friend list was merged";

    // The lines of the road, in order: key exchange, server list, login, session state, and the main view's
    // server list for the profile photos.
    std::vector<std::string> lines = s.Lines(kKim, 5);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], std::string("6:") + kKim);
    EXPECT_EQ(lines[1].substr(0, 4), "!:D:");
    EXPECT_EQ(lines[2], std::string("u:") + kKim + ":김민준:P:0:101245");
    EXPECT_EQ(lines[3], "s:p:7");
    EXPECT_EQ(lines[4].substr(0, 4), "!:D:");

    // The person logs out from the tray menu: back to the login view offering the same number.
    s.f.frame->SendMessage(WM_COMMAND, ID_TRAY_LOGOUT, 0);
    ASSERT_TRUE(s.Reaches(LOGIN_STATE_IDLE));
    EXPECT_EQ(s.f.frame->GetVisibleView(), &s.f.Login());
    EXPECT_EQ(s.f.Login().m_nMode, CVorbelLoginView::MODE_EXISTING_NUMBER);
    testing_support::SaveGrab(testing_support::Grab(s.f.frameHandle), "main-frame-logged-out");
    EXPECT_EQ(s.f.frame->GetTrayTooltip(), L"보벨");
    EXPECT_EQ(s.f.shell.progress.back(), TASKBAR_PROGRESS_NONE);
    EXPECT_TRUE(WaitFor([&] { return s.server.Control("USERS") == "OK "; })) << s.server.Control("USERS");
    EXPECT_TRUE(CMyInfo::GetInstance()->GetUserId().IsEmpty());
}

TEST(LoginEndToEnd, EveryRefusalDropAndSilenceEndsInItsNoticeAndStateZero) {
    struct Case {
        const char* name;
        std::string control;  // what the service is told first, or empty
        const wchar_t* number;
        const wchar_t* password;
        int code;
    };
    const Case cases[] = {
        {"unknown user", "", L"01099999999", L"vorbel1234", 4},
        {"refused user", std::string("REFUSE ") + kKim, L"01012345678", L"vorbel1234", 4},
        {"wrong password", "", L"01012345678", L"wrong-password", 5},
        {"dropped before the key exchange", "DROPON 6 *", L"01012345678", L"vorbel1234", 1},
        {"dropped at the server list", "DROPON ! *", L"01012345678", L"vorbel1234", 5},
        {"dropped at the login line", "DROPON u *", L"01012345678", L"vorbel1234", 5},
        {"dropped after the login", "DROPON s *", L"01012345678", L"vorbel1234", 1},
        {"own profile failed", "WEBSTATUS /pc/getMyinfo.php 500", L"01012345678", L"vorbel1234", 7},
        {"friend list failed", "WEBSTATUS /pc/getFinfo2.php 500", L"01012345678", L"vorbel1234", 7},
        {"no answer", "ASSIGN Z:nothing", L"01012345678", L"vorbel1234", 6},
    };
    for (const Case& c : cases) {
        Session s;
        // Only the silent service waits for the login timer; every other case must end by its own notice however
        // slowly a loaded machine gets there.
        CMainFrame::s_nLoginTimeoutMs = c.code == 6 ? 1500 : 180000;
        if (!c.control.empty()) {
            ASSERT_EQ(s.server.Control(c.control), "OK") << c.name;
        }
        s.LogIn(c.number, c.password);
        ASSERT_TRUE(s.Noticed()) << c.name;
        EXPECT_EQ(s.f.notices, std::vector<std::wstring>{mainwnd_testing::LoginNotice(c.code)}) << c.name;
        EXPECT_EQ(s.f.frame->GetLoginState(), LOGIN_STATE_IDLE) << c.name;
        EXPECT_EQ(s.f.frame->GetVisibleView(), &s.f.Login()) << c.name;
        EXPECT_TRUE(s.f.Login().m_btnLogin.IsWindowEnabled()) << c.name;
        EXPECT_EQ(s.f.frame->GetLoginTimerStarts(), 1) << c.name;
        EXPECT_TRUE(WaitFor([&] { return s.f.frame->GetTaskbarProgress() == TASKBAR_PROGRESS_ERROR; })) << c.name;
        EXPECT_EQ(CSocketMDataHandler::GetInstance().GetSession(), nullptr) << c.name;
        EXPECT_FALSE(s.f.frame->IsLoginTimerRunning()) << c.name;
    }
}

TEST(LoginEndToEnd, AServerReassignmentGivesTheRoadAFreshTimer) {
    Session s;
    ASSERT_EQ(s.server.Control("ASSIGN 2:100:127.0.0.1," + std::to_string(s.server.MessagingPort()) + ",100"), "OK");
    s.LogIn(L"1012345678", L"vorbel1234");
    ASSERT_TRUE(s.Reaches(LOGIN_STATE_COMPLETE));
    EXPECT_EQ(s.f.frame->GetLoginTimerStarts(), 2);
    EXPECT_TRUE(s.f.notices.empty());
    EXPECT_TRUE(s.PhotosSettled());
}

TEST(LoginEndToEnd, AfterTheLoginADropAForcedLogOutAndAMissingRoomListAreToldAsWhatTheyAre) {
    {
        Session s;
        s.LogIn(L"01012345678", L"vorbel1234");
        ASSERT_TRUE(s.Reaches(LOGIN_STATE_COMPLETE));
        EXPECT_EQ(s.server.Control(std::string("DROP ") + kKim), "OK 1");
        ASSERT_TRUE(s.Noticed());
        EXPECT_EQ(s.f.notices[0], mainwnd_testing::LoginNotice(1));
        EXPECT_EQ(s.f.frame->GetLoginState(), LOGIN_STATE_IDLE);
        EXPECT_EQ(s.f.Login().m_nMode, CVorbelLoginView::MODE_EXISTING_NUMBER);
    }
    {
        Session s;
        s.LogIn(L"01012345678", L"vorbel1234");
        ASSERT_TRUE(s.Reaches(LOGIN_STATE_COMPLETE));
        EXPECT_EQ(s.server.Control(std::string("SEND ") + kKim + " s:p:a:anotherPC"), "OK 1");
        ASSERT_TRUE(s.Noticed());
        EXPECT_EQ(s.f.notices[0], L"다른 PC에서 로그인 되어 강제 로그아웃 되었습니다");
        EXPECT_EQ(s.f.frame->GetVisibleView(), &s.f.Login());
    }
    {
        Session s;
        ASSERT_EQ(s.server.Control("WEBSTATUS /pc/getRinfo2.php 500"), "OK");
        s.LogIn(L"01012345678", L"vorbel1234");
        ASSERT_TRUE(s.Reaches(LOGIN_STATE_COMPLETE));
        EXPECT_TRUE(WaitFor([&] { return s.f.frame->GetTaskbarProgress() == TASKBAR_PROGRESS_ERROR; }));
        EXPECT_TRUE(s.f.notices.empty()) << "a missing room list is no login failure";
        EXPECT_EQ(s.f.frame->GetVisibleView(), &s.f.Main());
        EXPECT_TRUE(s.PhotosSettled());
    }
}

// The emoticon set of the install folder, loaded as the program's start-up loads it, for the length of a test.
struct StartUpEmoticons {
    StartUpEmoticons() : savedFolder(theApp.m_strEmoticonFolder) {
        theApp.m_strEmoticonFolder = CString(VORBEL_INSTALL_ROOT) + L"Emoticon/";
        loaded = CEmoticonMngr::GetInstance()->Load(VORBEL_INSTALL_ROOT L"Bin/emoticons.xml");
    }
    ~StartUpEmoticons() {
        CEmoticonMngr::GetInstance()->Clear();
        theApp.m_strEmoticonFolder = savedFolder;
    }
    CString savedFolder;
    int loaded = 0;
};

// The codes a bubble shows as emoticons, in the order it shows them.
std::vector<std::wstring> EmoticonsShown(CBubbleTextBlock& block) {
    block.EnsureParsed();
    std::vector<std::wstring> shown;
    for (const tagBubbleRun& run : block.Runs())
        if (block.StyleOf(run).isEmoticon)
            shown.push_back(block.StyleOf(run).emoticonCode);
    return shown;
}

// A log-out empties what the bubbles measured and shaped, not the emoticon set the program loaded at its start: after
// a log-out and a new log-in every code of every language that a friend sends is an emoticon in its bubble.
TEST(LoginEndToEnd, EveryEmoticonCodeIsAnEmoticonAfterALogOutAndANewLogIn) {
    StartUpEmoticons set;
    ASSERT_EQ(set.loaded, 1) << WideToUtf8(CEmoticonMngr::GetInstance()->GetLoadError());
    const CEmoticonMngr& emoticons = *CEmoticonMngr::GetInstance();
    std::vector<std::wstring> codes[CEmoticonMngr::kLanguageCount];
    for (int language = 0; language < CEmoticonMngr::kLanguageCount; ++language) {
        for (int index = 0; index < emoticons.GetCount(); ++index)
            if (const std::wstring code = emoticons.GetEmoticonText(index, language); !code.empty())
                codes[language].push_back(code);
        ASSERT_FALSE(codes[language].empty()) << language;
    }
    for (const wchar_t* code : {L"(smile)", L"(heart)", L"(笑顔)", L"(ハート)"})
        ASSERT_GE(emoticons.FindEmoticonIndex(code), 0) << WideToUtf8(code);

    Session s;
    s.LogIn(L"01012345678", L"vorbel1234");
    ASSERT_TRUE(s.Reaches(LOGIN_STATE_COMPLETE));
    ASSERT_TRUE(s.PhotosSettled());
    s.f.frame->SendMessage(UWM_FRAME_LOGOUT, 0, 0);
    ASSERT_EQ(s.f.frame->GetLoginState(), LOGIN_STATE_IDLE);
    s.LogIn(L"01012345678", L"vorbel1234");
    ASSERT_TRUE(s.Reaches(LOGIN_STATE_COMPLETE));

    // 이서연 sends every code, a message for each language.
    for (int language = 0; language < CEmoticonMngr::kLanguageCount; ++language) {
        std::wstring text;
        for (const std::wstring& code : codes[language])
            text += (text.empty() ? L"" : L" ") + code;
        ASSERT_EQ(s.server.Control("ACT " + WideToUtf8(kLee) + " M:" + kKim + ":" + std::to_string(language + 1) +
                                   ":T:" + WideToUtf8(text)),
                  "OK");
    }
    CChatDlg* chat = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            chat = mainview_testing::ChatOf(kLee);
            return chat && ChatReceiveProbe::List(*chat).GetCount() >= CEmoticonMngr::kLanguageCount;
        },
        60000));
    for (int language = 0; language < CEmoticonMngr::kLanguageCount; ++language) {
        SCOPED_TRACE(language);
        CBubbleItem* item = ChatReceiveProbe::List(*chat).GetItem(language);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(EmoticonsShown(item->messageBlock), codes[language]) << WideToUtf8(item->MessageText());
    }
    chat->ShowWindow(SW_RESTORE);
    testing_support::Pump(200);
    testing_support::SaveGrab(testing_support::Grab(chat->m_hWnd), "e2e-emoticons-after-a-new-login");
    EXPECT_TRUE(s.PhotosSettled());
    // The room windows close with the session, before the main window goes.
    s.f.frame->SendMessage(UWM_FRAME_LOGOUT, 0, 0);
}

}  // namespace
