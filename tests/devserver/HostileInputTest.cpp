// The service must outlive whatever its clients send: mangled lines on the messaging port, odd bodies on the web
// port. After the barrage (under the sanitizers) two fresh clients still log in and talk through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/devserver/DevServerTesting.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/LineMutations.h"

namespace {

using namespace vorbel_test;

const std::string kKim = "+821012345678", kLee = "+821023456789", kPark = "+821034567890", kChoi = "+821045678900";

// One good line of every kind a logged-in client sends (as Kim, with Lee logged in too).
const std::vector<std::string> kSeeds = {
    "M:" + kLee + ":123:R:hi:there:",
    "M:" + kLee + ":1:T:hello",
    "G:room-demo-1:55_" + kKim + ":김민준:T:x:y",
    "N:" + kLee + ":R:77",
    "N:room-demo-1:R:78",
    "B:r1:1_" + kKim + ":김민준," + kLee + ":서연이",
    "I:r1:3_" + kKim + ":김민준," + kPark + ":박지호",
    "E:r1:4_" + kKim,
    "L:r1:2_" + kKim + ":제목:with colon",
    "S:" + kKim + ":9:S:새 상태:with colon",
    "S:" + kKim + ":9:N:name",
    "!:?:5:" + kChoi + ":1:F:" + kChoi,
    "!:?:5:" + kChoi + ":65:Q:" + kChoi,
    "!:?:5:" + kChoi + ":579:D:B:" + kChoi,
    "!:?:5:" + kChoi + ":2115:D:H:O",
    "!:D:0:KR",
    "s:p:7",
    "u:" + kKim + ":김민준:P:0:101245",
};

const std::vector<std::string> kOddFields = {
    "", "-1", "0", "99999999999999999999", "2147483648", "_", ",", ",,", "_,_", "{", "\"", "한글", "\xff\xfe",
    std::string(5000, 'x'),
};

const std::string kAlphabet = ":,_{}[]\"\\0123456789-ABDEFGHIJKLMNQSTsupg";

// A logged-in client that logs in again when the service closed its connection.
class Sender {
public:
    Sender(unsigned short port, std::string user, std::string name)
        : m_port(port), m_user(std::move(user)), m_name(std::move(name)) {
        Connect();
    }
    void Send(const std::string& line) {
        try {
            m_client->SendKeyed(line);
        } catch (const boost::system::system_error&) {
            ++reconnects;
            Connect();
        }
    }
    // Waits until the service has handled everything sent so far: its answer to a session line comes after them.
    // Returns "" then, or how the service failed: it closed the connection, or it said nothing for minutes (a
    // service that is only slow keeps answering the lines before, however slowly).
    std::string Sync() {
        Send("s:p:7");
        for (int answers = 0;; ++answers) {
            const std::string line = m_client->ReadLine(180000);
            if (line.rfind("s:p:7:", 0) == 0)
                return std::string();
            if (line == "<closed>")
                return "the service closed the connection after " + std::to_string(answers) + " answers";
            if (line == "<timeout>")
                return "the service said nothing for three minutes after " + std::to_string(answers) + " answers";
        }
    }
    int reconnects = 0;

private:
    void Connect() {
        m_client = std::make_unique<WireClient>(m_port);
        m_client->LogIn(m_user, m_name);
    }
    unsigned short m_port;
    std::string m_user, m_name;
    std::unique_ptr<WireClient> m_client;
};

TEST(DevServerHostileInput, MangledLinesAndBodiesLeaveTheServiceWorking) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    WireClient lee(server.MessagingPort());
    lee.LogIn(kLee, "이서연");
    Sender kim(server.MessagingPort(), kKim, "김민준");

    std::mt19937 random(20261212);
    std::size_t sent = 0;
    for (const std::string& seed : kSeeds) {
        std::vector<std::string> lines = LineMutations(seed, kOddFields);
        for (std::string& line : RandomLineEdits(seed, kAlphabet, random, 100))
            lines.push_back(std::move(line));
        for (const std::string& line : lines) {
            kim.Send(line);
            ++sent;
        }
    }
    EXPECT_GT(sent, 3000u);
    const std::string stopped = kim.Sync();
    ASSERT_EQ(stopped, "") << "(" << kim.reconnects << " new connections; the control port answers \""
                           << server.Control("PING") << "\")";

    const std::wstring form = L"Content-Type: application/x-www-form-urlencoded\r\n";
    const wchar_t* paths[] = {L"/pc/getMyinfo.php", L"/pc/getFinfo2.php", L"/pc/getRinfo2.php", L"/userid/login.php",
                              L"/userid/searchUserId.php"};
    const std::string bodies[] = {"", "id=", "id", "=", "&&&", "id=%", "id=%zz", "id=" + kKim + "&id=" + kLee,
                                  "id=" + std::string(5000, '9'), "userId=%ff%fe&password=", "\xff\xfe\x00\x01"};
    for (const wchar_t* path : paths) {
        for (const std::string& body : bodies) {
            const std::string reply = Web(server.WebPort(), L"POST", path, body, form);
            EXPECT_FALSE(reply.empty()) << "no answer to a mangled body";
        }
    }

    // The service still serves: it answers its control port, and two fresh clients talk through it.
    EXPECT_EQ(server.Control("PING"), "OK pong " + std::filesystem::canonical(server.DataFolder()).string());
    WireClient park(server.MessagingPort()), choi(server.MessagingPort());
    park.LogIn(kPark, "박지호");
    choi.LogIn(kChoi, "최하은");
    park.SendKeyed("M:" + kChoi + ":9:T:still here");
    EXPECT_EQ(choi.ReadLine(), "M:" + kPark + ":박지호:9:T:still here");
}

}  // namespace
