/*
 * Runs client conversations against a live service and checks the answers on its messaging,
 * control and web ports. A conversation begins with WireClient::ExchangeKey, which keeps the key
 * that SendKeyed and ReadLine then use, so keyed lines cannot come before it. Commands sent
 * through Control change how the service treats clients, and those about a coming connection or
 * line have to be sent first. Each test declares its own DevServerProcess, and the steps inside a
 * test share its state, so their order matters.
 */
#include <gtest/gtest.h>

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/devserver/DevServerTesting.h"
#include "tests/support/DevServerProcess.h"

namespace {

using namespace vorbel_test;

TEST(DevServer, KeyExchangeServerListLoginAndSessionAnswer) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    WireClient client(server.MessagingPort());
    std::string answer = client.ExchangeKey();
    ASSERT_EQ(answer.rfind("6:" + kUser + ":", 0), 0u) << answer;
    // The user and three more characters (the 6 and two colons) come before the key material,
    // which is hexadecimal, two digits to a key element. With the 13-character user, an answer of
    // 80 characters means a key of (80 - 13 - 3) / 2 = 32.
    EXPECT_EQ(client.KeyLength(), (answer.size() - kUser.size() - 3) / 2);

    client.SendKeyed("!:D:0:KR");
    std::string list = client.ReadLine();
    const std::string here = "127.0.0.1,";
    EXPECT_EQ(list.rfind("A:!:D:", 0), 0u) << list;
    EXPECT_NE(list.find("KR,WEB," + here + std::to_string(server.WebPort())), std::string::npos) << list;
    EXPECT_NE(list.find("KR,PRF_F," + here + std::to_string(server.FilePort())), std::string::npos) << list;
    EXPECT_NE(list.find("KR,SC_F,"), std::string::npos) << list;

    client.SendKeyed("u:" + kUser + ":김민준:P:0:101245");
    auto t = Fields(client.ReadLine());
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], "T");
    // Milliseconds divided by 10 are hundredths of a second: 1700000000000 ms become 170000000000.
    // The 6000 allowed below is thus one minute, ahead or behind.
    long long now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() /
        10;
    EXPECT_LT(std::llabs(std::stoll(t[2]) - now), 6000) << "the server clock counts hundredths of a second";

    client.SendKeyed("s:p:7");
    auto s = Fields(client.ReadLine());
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[3].size(), 32u);
    EXPECT_FALSE(U::HexToBytesStrict(s[4]).empty());

    EXPECT_EQ(server.Control("USERS"), "OK " + kUser + "+");
    EXPECT_EQ(server.Control("SEND " + kUser + " s:p:a:exit"), "OK 1");
    EXPECT_EQ(client.ReadLine(), "s:p:a:exit");
    // The client ends its line with CR LF, so the bare line feed inside stays part of the message.
    // WAITLINE shows it as a backslash and an n, which keeps the control answer on one line.
    client.SendKeyed("M:+821023456789:123:R:안녕\nhi");
    EXPECT_EQ(server.Control("WAITLINE " + kUser + " 60000 M:", 120000), "OK M:+821023456789:123:R:안녕\\nhi");
    // A wait uses up the line it reports: the M: line went to the wait above, so the same prefix
    // finds nothing within 200 ms.
    EXPECT_EQ(server.Control("WAITLINE " + kUser + " 200 M:"), "ERR timeout");
}

TEST(DevServer, KeyExchangeRefusalsAndAssignment) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    struct Step {
        const char* control;  // sent before the key exchange, or ""
        std::string user;
        std::string expected;  // the answer, "KEY" for key material
    };
    const std::string assignment = "2:100:127.0.0.1," + std::to_string(server.MessagingPort()) + ",100";
    // The rows run in order against one service: the refusal set by the second row lasts until the
    // third lifts it.
    const Step steps[] = {
        {"", "+821099999999", "6:+821099999999:N"},
        {"REFUSE +821012345678", kUser, "6:" + kUser + ":N"},
        {"ACCEPT +821012345678", kUser, "KEY"},
        {"", "", "6::N"},
    };
    for (const Step& step : steps) {
        if (*step.control) {
            EXPECT_EQ(server.Control(step.control), "OK");
        }
        WireClient client(server.MessagingPort());
        std::string answer = client.ExchangeKey(step.user);
        // The key length stands in for the material: a new client has no key, and ExchangeKey
        // builds one only from a three-field answer that starts with 6 and does not end in N.
        if (step.expected == "KEY") {
            EXPECT_GT(client.KeyLength(), 0u) << answer;
        } else {
            EXPECT_EQ(answer, step.expected);
        }
    }
    EXPECT_EQ(server.Control("ASSIGN " + assignment), "OK");
    WireClient first(server.MessagingPort());
    EXPECT_EQ(first.ExchangeKey(), assignment);
    WireClient second(server.MessagingPort());
    // The comma operator finishes the exchange before KeyLength is read.
    EXPECT_GT((second.ExchangeKey(), second.KeyLength()), 0u) << "an assignment answers one key exchange only";
}

TEST(DevServer, ControlHangsUpAfterARedirectAndCutsAnAnswerHalfway) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    const std::string assignment = "2:100:127.0.0.1," + std::to_string(server.MessagingPort()) + ",100";
    EXPECT_EQ(server.Control("ASSIGNCLOSE " + assignment), "OK");
    {
        WireClient client(server.MessagingPort());
        EXPECT_EQ(client.ExchangeKey(), assignment);
        EXPECT_EQ(client.ReadLine(), "<closed>") << "the service hangs up after redirecting";
    }
    {
        WireClient client(server.MessagingPort());
        client.ExchangeKey();
        client.SendKeyed("!:D:0:KR");
        EXPECT_EQ(client.ReadLine().rfind("A:!:D:", 0), 0u) << "the next connection is served as usual";
    }
    EXPECT_EQ(server.Control("CUTON ! *"), "OK");
    {
        WireClient client(server.MessagingPort());
        client.ExchangeKey();
        client.SendKeyed("!:D:0:KR");
        // ReadLine hands out a whole line before it reports a close, so this result proves that
        // the answer's line end never came.
        EXPECT_EQ(client.ReadLine(), "<closed>");
        EXPECT_GT(client.PendingBytes(), 0u) << "part of the answer came before the close";
    }
    EXPECT_EQ(server.Control("CUTON x"), "ERR usage: CUTON <letter> <user|*>");
}

TEST(DevServer, ControlDropsConnections) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    {
        // The switch is set before connecting because the line it waits for, 6, is the first one a
        // client sends.
        EXPECT_EQ(server.Control("DROPON 6 " + kUser), "OK");
        WireClient client(server.MessagingPort());
        client.SendPlain("6:" + kUser);
        EXPECT_EQ(client.ReadLine(), "<closed>");
    }
    {
        EXPECT_EQ(server.Control("DROPON u *"), "OK");
        WireClient client(server.MessagingPort());
        client.ExchangeKey();
        client.SendKeyed("u:" + kUser + ":x:P:0:1");
        EXPECT_EQ(client.ReadLine(), "<closed>");
    }
    {
        WireClient client(server.MessagingPort());
        client.ExchangeKey();
        // DROP ends a connection already open, without waiting for a line; the key exchange alone,
        // with no login, is enough for the service to find it by user.
        EXPECT_EQ(server.Control("DROP " + kUser), "OK 1");
        EXPECT_EQ(client.ReadLine(), "<closed>");
    }
    {
        WireClient client(server.MessagingPort());
        client.ExchangeKey();
        std::string huge(1024 * 1024 + 16, 'x');
        client.SendKeyed("M:" + huge);
        EXPECT_EQ(client.ReadLine(), "<closed>") << "a line over 1 MiB ends the connection";
    }
    EXPECT_EQ(server.Control("NOSUCH"), "ERR unknown command NOSUCH");
    {
        WireClient control(server.ControlPort());
        try {
            control.SendPlain(std::string(5 * 1024 * 1024, 'x'));
        } catch (const boost::system::system_error&) {
            // the service may close before it has taken every byte
        }
        EXPECT_EQ(control.ReadLine(), "<closed>") << "a command line over 4 MiB ends the control connection";
    }
    EXPECT_EQ(server.Control("PING"), "OK pong " + std::filesystem::canonical(server.DataFolder()).string());
}

// A ports file outlives its service, and another folder's service may hold the same ports later: the answer to PING
// names the folder, so whoever read the ports file can tell.
TEST(DevServer, PingNamesTheDataFolderItServes) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    EXPECT_EQ(server.Control("PING"), "OK pong " + std::filesystem::canonical(server.DataFolder()).string());
}

TEST(DevServer, OwnProfileNeedsAKeyedSessionAndIsEnciphered) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    const std::wstring form = L"Content-Type: application/x-www-form-urlencoded\r\n";
    // A plus sign in form data means a space, so it is sent as %2B and the user's digits follow
    // from index 1: id=%2B821012345678.
    std::string before = Web(server.WebPort(), L"POST", L"/pc/getMyinfo.php", "id=%2B" + kUser.substr(1), form);
    EXPECT_EQ(before.substr(0, 4), "403|");

    WireClient client(server.MessagingPort());
    client.ExchangeKey();
    std::string reply = Web(server.WebPort(), L"POST", L"/pc/getMyinfo.php", "id=%2B" + kUser.substr(1), form);
    ASSERT_EQ(reply.substr(0, 5), "200||") << reply;
    // The body is the hexadecimal text of the XML minus the password digest, byte by byte.
    std::string data = U::HexToBytesStrict(reply.substr(5));
    std::string digest = U::HexToBytesStrict(kAuth);
    ASSERT_FALSE(data.empty());
    std::string xml;
    // Adding the digest back undoes the subtraction, its 16 bytes repeating over the text; the
    // cast keeps the low byte. A '<' (3C) less the first digest byte 61 travels as DB, and DB + 61
    // = 13C gives 3C again.
    for (std::size_t i = 0; i < data.size(); ++i)
        xml.push_back(static_cast<char>(data[i] + digest[i % 16]));
    EXPECT_NE(xml.find("<root><myInfo><name>%ea%b9%80%eb%af%bc%ec%a4%80</name>"), std::string::npos) << xml;

    std::string zipped = Web(server.WebPort(), L"POST", L"/pc/getMyinfo.php", "id=%2B" + kUser.substr(1),
                             form + L"Accept-Encoding: gzip,deflate\r\n");
    // WinINet leaves the body compressed here, so it still begins with gzip's two signature bytes,
    // after the 9 characters of the prefix.
    EXPECT_EQ(zipped.substr(0, 9), "200|gzip|");
    EXPECT_EQ(zipped.substr(9, 2), "\x1f\x8b");

    EXPECT_EQ(server.Control("WEBSTATUS /pc/getMyinfo.php 500"), "OK");
    EXPECT_EQ(Web(server.WebPort(), L"POST", L"/pc/getMyinfo.php", "id=%2B" + kUser.substr(1), form).substr(0, 4), "500|");
    // The same page answers by its own rules again, so WEBSTATUS held for one request.
    EXPECT_EQ(Web(server.WebPort(), L"POST", L"/pc/getMyinfo.php", "id=+821099999999", form).substr(0, 4), "404|");
    std::string version = Web(server.WebPort(), L"GET", L"/pcSetupFile.do?method=getClientInfo", "", L"");
    EXPECT_EQ(version.substr(0, 5), "200||");
    EXPECT_NE(version.find("<version>1,0,1,245</version>"), std::string::npos);
}

}  // namespace
