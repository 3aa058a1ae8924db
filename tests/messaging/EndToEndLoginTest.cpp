/*
 * Logs one messaging client in to a development server and compares the exact sequence of window
 * messages with the expected one. TestFrame answers each successful step with the next request and
 * disconnects on a refusal, a drop or a forced log-out. Session ties the server process, the
 * handler and the frame together. Tests that need a misbehaving server set it up through Control
 * before Start connects, because from there the login runs on by itself. They wait for the last
 * expected message before taking the record, so that the sequence is complete.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/MyInfo.h"
#include "messaging/ServerListStore.h"
#include "messaging/SocketMDataHandler.h"
#include "tests/messaging/MessageRecorder.h"
#include "tests/support/DevServerProcess.h"

namespace {

using vorbel_test::DevServerProcess;
using vorbel_test::MessageRecorder;
using vorbel_test::PumpUntil;

const wchar_t kUser[] = L"+821012345678";
const char kAuth[] = "61C67D8BE1ED8725E472492A4980C16C";  // the demo password's digest

// Plays the main frame's part of the login road against the handler: it holds the messages it receives and
// answers them as the frame does, step by step.
class TestFrame : public IServerListListener {
public:
    // The handler is held by reference and has to outlive the frame. The window's callback
    // captures this, so the frame must not move.
    explicit TestFrame(CSocketMDataHandler& handler) : m_handler(handler) {
        handler.GetNotifier().frameWnd = window.Handle();
        handler.SetReportWindows(window.Handle(), nullptr);
        handler.SetUserId(kUser);
        // CMyInfo is reached through GetInstance and not through the Session, so its content is
        // not tied to one test's lifetime.
        CMyInfo::GetInstance()->SetUserId(kUser);
        handler.SetAuthText(kAuth);
        handler.SetClientVersion(L"101245");
        window.onMessage = [this](UINT message, WPARAM wParam) { React(message, wParam); };
    }
    void OnServerInfo(const ServerRecord* record, const std::wstring&, int) override {
        // A missing record is noted as "null", and the login still goes on to RequestMyInfo.
        serverInfo.push_back(record ? record->webHost + L":" + record->webPort : L"null");
        m_handler.RequestMyInfo();
    }
    MessageRecorder window;
    std::vector<std::wstring> serverInfo;

private:
    void React(UINT message, WPARAM wParam) {
        if (message == UWM_LOGIN_KEY_EXCHANGED && wParam == 1)
            m_handler.RequestServerInfo(this, L"", L"KR", 0);
        if (message == UWM_LOGIN_ANSWER && wParam == 1)
            m_handler.SendSessionState();
        // A refusal, a drop or a forced log-out ends the session, as the frame's log-out does.
        if ((message == UWM_LOGIN_KEY_EXCHANGED && wParam == 0) || (message == UWM_SESSION_STATE && wParam == 1) ||
            message == UWM_FORCED_LOGOUT) {
            // After this GetSession() returns null, which the tests check. Other state values must
            // not get here: the STATE 3 of a redirect would otherwise cut off the login that
            // continues on the new connection.
            m_handler.Disconnect();
        }
    }
    CSocketMDataHandler& m_handler;
};

// The order of the members matters: the frame is built on the handler, and destruction in reverse
// removes both before the server process goes.
struct Session {
    DevServerProcess server;
    CSocketMDataHandler handler;
    TestFrame frame{handler};

    // False means that either the server did not start or Connect failed. The port is read here,
    // after the server is known to be running.
    bool Start() {
        if (!server.Started())
            return false;
        handler.SetAssignedServer("127.0.0.1", std::to_string(server.MessagingPort()));
        return handler.Connect();
    }
    bool Saw(const std::string& message) {
        return PumpUntil([&] { return frame.window.Has(message); }, 10000);
    }
};

TEST(EndToEndLogin, KeyExchangeServerListLoginAndSessionAnswer) {
    Session s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.Saw("LOGIN_ANSWER 1"));
    // LOGIN_ANSWER 1 does not by itself promise that the token is there, so it gets a wait of its
    // own.
    ASSERT_TRUE(PumpUntil([&] { return !s.handler.GetTokenText().empty(); }, 10000));
    EXPECT_EQ(s.frame.window.Take(), (std::vector<std::string>{"CONNECTED 0", "KEY_EXCHANGED 1", "LOGIN_ANSWER 1"}));
    EXPECT_EQ(s.frame.serverInfo, (std::vector<std::wstring>{L"127.0.0.1:" + std::to_wstring(s.server.WebPort())}));
    EXPECT_EQ(s.handler.GetWebKey().size(), 16u);
    // TestFrame sets only the number, the digest and the version 101245; the name in this line was
    // fetched during the login.
    EXPECT_EQ(s.server.Control("WAITLINE +821012345678 60000 u:", 120000), "OK u:+821012345678:김민준:P:0:101245");
    EXPECT_EQ(s.server.Control("USERS"), "OK +821012345678+");
    EXPECT_EQ(CMyInfo::GetInstance()->GetName(), L"김민준") << "the own profile came over HTTP";
    EXPECT_EQ(CMyInfo::GetInstance()->GetStatusMessage(), L"오늘도 좋은 하루");
    // The server clock: within a minute of the service's own.
    long long clock = std::stoll(s.handler.GetServerTime());
    // The server time counts in units of ten milliseconds, hence the division by 10; the 6000
    // units allowed below are 60 seconds.
    long long now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() /
        10;
    EXPECT_LT(std::llabs(clock - now), 6000);

    // Lines the server sends later arrive keyed and are reported.
    EXPECT_EQ(s.server.Control("SEND +821012345678 A:6"), "OK 1");
    // The server's A:6 is reported as 5. TestFrame disconnects only on 1, so the session is still
    // up for the next line.
    EXPECT_TRUE(s.Saw("STATE 5"));
    EXPECT_EQ(s.server.Control("SEND +821012345678 s:p:a:anotherPC"), "OK 1");
    EXPECT_TRUE(s.Saw("FORCED_LOGOUT 4"));
    EXPECT_EQ(s.handler.GetSession(), nullptr);
}

TEST(EndToEndLogin, RefusedUserEndsWithNoSuchUser) {
    Session s;
    ASSERT_TRUE(s.server.Started());
    EXPECT_EQ(s.server.Control("REFUSE +821012345678"), "OK");
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.Saw("KEY_EXCHANGED 0"));
    EXPECT_EQ(s.frame.window.Take(), (std::vector<std::string>{"CONNECTED 0", "KEY_EXCHANGED 0"}));
    EXPECT_FALSE(s.handler.IsCipherEnabled());
}

TEST(EndToEndLogin, ServerAssignmentReconnectsAndTheLoginGoesOn) {
    Session s;
    ASSERT_TRUE(s.server.Started());
    // The assignment points back to the same server, so one process plays both the old and the new
    // one. STATE 3 reports the redirect, and the second CONNECTED 0 is the new connection.
    std::string assignment = "2:100:127.0.0.1," + std::to_string(s.server.MessagingPort()) + ",100";
    EXPECT_EQ(s.server.Control("ASSIGN " + assignment), "OK");
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.Saw("LOGIN_ANSWER 1"));
    EXPECT_EQ(s.frame.window.Take(),
              (std::vector<std::string>{"CONNECTED 0", "STATE 3", "CONNECTED 0", "KEY_EXCHANGED 1", "LOGIN_ANSWER 1"}));
}

TEST(EndToEndLogin, AServerThatHangsUpAfterRedirectingDoesNotFailTheNewSession) {
    Session s;
    ASSERT_TRUE(s.server.Started());
    std::string assignment = "2:100:127.0.0.1," + std::to_string(s.server.MessagingPort()) + ",100";
    // Unlike ASSIGN, the server also closes the first connection. That close must not appear as
    // CLOSED 0 or STATE 1, since TestFrame answers STATE 1 with Disconnect and would end the new
    // session.
    EXPECT_EQ(s.server.Control("ASSIGNCLOSE " + assignment), "OK");
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.Saw("LOGIN_ANSWER 1"));
    EXPECT_EQ(s.frame.window.Take(),
              (std::vector<std::string>{"CONNECTED 0", "STATE 3", "CONNECTED 0", "KEY_EXCHANGED 1", "LOGIN_ANSWER 1"}));
}

TEST(EndToEndLogin, AFailedOwnProfileEndsWithLoginAnswerZero) {
    Session s;
    ASSERT_TRUE(s.server.Started());
    EXPECT_EQ(s.server.Control("WEBSTATUS /pc/getMyinfo.php 500"), "OK");
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.Saw("LOGIN_ANSWER 0"));
    EXPECT_EQ(s.frame.window.Take(), (std::vector<std::string>{"CONNECTED 0", "KEY_EXCHANGED 1", "LOGIN_ANSWER 0"}));
    // This wait is expected to run out, so it gets 300 where the successful login allows 60000.
    EXPECT_EQ(s.server.Control("WAITLINE +821012345678 300 u:"), "ERR timeout") << "no login line follows";
}

TEST(EndToEndLogin, ADroppedConnectionAtEachStepEndsInTheReports) {
    struct Case {
        const char* control;  // makes the server drop the connection when a client line arrives, or cut its answer
        std::vector<std::string> messages;
    };
    // The character after the command is the start of the client line at which the server acts,
    // and the list shows how far the login came: 6 falls before the key exchange is done, ! and u
    // before the login answer, s after it.
    const Case cases[] = {
        {"DROPON 6 *", {"CONNECTED 0", "CLOSED 0", "STATE 1"}},
        {"DROPON ! *", {"CONNECTED 0", "KEY_EXCHANGED 1", "CLOSED 0", "STATE 1"}},
        {"DROPON u *", {"CONNECTED 0", "KEY_EXCHANGED 1", "CLOSED 0", "STATE 1"}},
        {"DROPON s *", {"CONNECTED 0", "KEY_EXCHANGED 1", "LOGIN_ANSWER 1", "CLOSED 0", "STATE 1"}},
        // Half an answer, then the close: the half line is never taken for a line.
        {"CUTON 6 *", {"CONNECTED 0", "CLOSED 0", "STATE 1"}},
        {"CUTON ! *", {"CONNECTED 0", "KEY_EXCHANGED 1", "CLOSED 0", "STATE 1"}},
        {"CUTON u *", {"CONNECTED 0", "KEY_EXCHANGED 1", "CLOSED 0", "STATE 1"}},
    };
    for (const Case& c : cases) {
        // A new Session per case brings its own server process, so one case's drop rule cannot
        // affect the next.
        Session s;
        ASSERT_TRUE(s.server.Started());
        EXPECT_EQ(s.server.Control(c.control), "OK");
        ASSERT_TRUE(s.Start());
        // STATE 1 closes every list above, so the record is complete once it has arrived.
        ASSERT_TRUE(s.Saw("STATE 1")) << c.control;
        EXPECT_EQ(s.frame.window.Take(), c.messages) << c.control;
        EXPECT_EQ(s.handler.GetSession(), nullptr) << c.control;
    }
}

}  // namespace
