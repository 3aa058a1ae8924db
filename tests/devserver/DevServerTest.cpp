#include <gtest/gtest.h>

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "messaging/KeyedLineReader.h"
#include "messaging/SocketParsingUtil.h"
#include "platform/WinInet.h"
#include "tests/support/DevServerProcess.h"

namespace {

using vorbel_test::DevServerProcess;
using U = CSocketParsingUtil;

const std::string kUser = "01012345678";
const std::string kAuth = "619F90AD09A3E0AA54D3DC6A77103FDA";  // MD5 of the demo password "vorbel1234"

// The client's side of the messaging connection, written with the client's own line functions, so that the
// service and the client are checked against each other.
class WireClient {
public:
    explicit WireClient(unsigned short port) : m_socket(m_io) {
        m_socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    }
    void SendPlain(const std::string& line) { Write(line + "\r\n"); }
    void SendKeyed(const std::string& line) { Write(U::KeyedEncode(line + "\r\n", m_key)); }
    // The next line (decoded once a key is set), or "<closed>" / "<timeout>".
    std::string ReadLine(int timeoutMs = 5000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            std::string line;
            if (m_reader.ReadLine(&m_key, line) == CKeyedLineReader::Result::Line)
                return line;
            if (m_closed)
                return "<closed>";
            auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::milliseconds(0))
                return "<timeout>";
            char buffer[4096];
            bool done = false;
            m_socket.async_read_some(boost::asio::buffer(buffer), [&](boost::system::error_code ec, std::size_t n) {
                done = true;
                if (ec) {
                    m_closed = true;
                } else {
                    m_reader.Append(buffer, n);
                }
            });
            m_io.restart();
            m_io.run_for(std::chrono::duration_cast<std::chrono::milliseconds>(left));
            if (!done) {
                m_socket.cancel();
                m_io.restart();
                m_io.run();
                return "<timeout>";
            }
        }
    }
    // Performs the key exchange; returns the answer line.
    std::string ExchangeKey(const std::string& user = kUser, const std::string& auth = kAuth) {
        SendPlain("6:" + user);
        std::string answer = ReadLine();
        std::vector<std::wstring> fields;
        U::Split(fields, std::wstring(answer.begin(), answer.end()), L":");
        if (fields.size() == 3 && fields[0] == L"6" && fields[2] != L"N") {
            std::vector<int> server, client;
            U::HexToInts(std::string(fields[2].begin(), fields[2].end()), server);
            U::StringToInts(auth, client);
            U::BuildLineKey(server, client, m_key);
        }
        return answer;
    }
    std::size_t KeyLength() const { return m_key.size(); }

private:
    void Write(const std::string& bytes) { boost::asio::write(m_socket, boost::asio::buffer(bytes)); }
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::socket m_socket;
    CKeyedLineReader m_reader;
    std::vector<int> m_key;
    bool m_closed = false;
};

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = line.find(':', start);
        fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

TEST(DevServer, KeyExchangeServerListLoginAndSessionAnswer) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    WireClient client(server.MessagingPort());
    std::string answer = client.ExchangeKey();
    ASSERT_EQ(answer.rfind("6:" + kUser + ":", 0), 0u) << answer;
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
    client.SendKeyed("M:01023456789:123:R:안녕\nhi");
    EXPECT_EQ(server.Control("WAITLINE " + kUser + " 5000 M:"), "OK M:01023456789:123:R:안녕\\nhi");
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
    const Step steps[] = {
        {"", "01099999999", "6:01099999999:N"},
        {"REFUSE 01012345678", kUser, "6:" + kUser + ":N"},
        {"ACCEPT 01012345678", kUser, "KEY"},
        {"", "", "6::N"},
    };
    for (const Step& step : steps) {
        if (*step.control) {
            EXPECT_EQ(server.Control(step.control), "OK");
        }
        WireClient client(server.MessagingPort());
        std::string answer = client.ExchangeKey(step.user);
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
    EXPECT_GT((second.ExchangeKey(), second.KeyLength()), 0u) << "an assignment answers one key exchange only";
}

TEST(DevServer, ControlDropsConnections) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    {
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
}

// One web request through the platform's HTTP functions; returns "status|content-encoding|body".
std::string Web(unsigned short port, const wchar_t* verb, const wchar_t* path, const std::string& body,
                const std::wstring& headers) {
    HINTERNET session = InternetOpenW(L"Vorbel/PC", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connection = InternetConnectW(session, L"127.0.0.1", port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET request = HttpOpenRequestW(connection, verb, path, nullptr, nullptr, nullptr, 0, 0);
    std::string result;
    if (HttpSendRequestW(request, headers.c_str(), static_cast<DWORD>(headers.size()),
                         body.empty() ? nullptr : const_cast<char*>(body.data()), static_cast<DWORD>(body.size()))) {
        wchar_t text[64] = {};
        DWORD size = sizeof text;
        HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE, text, &size, nullptr);
        std::wstring status = text;
        wchar_t encoding[64] = {};
        size = sizeof encoding;
        HttpQueryInfoW(request, HTTP_QUERY_CONTENT_ENCODING, encoding, &size, nullptr);
        std::wstring enc = encoding;
        std::string content;
        char buffer[8192];
        DWORD n = 0;
        while (InternetReadFile(request, buffer, sizeof buffer, &n) && n)
            content.append(buffer, n);
        result = std::string(status.begin(), status.end()) + "|" + std::string(enc.begin(), enc.end()) + "|" + content;
    }
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(session);
    return result;
}

TEST(DevServer, OwnProfileNeedsAKeyedSessionAndIsEnciphered) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    const std::wstring form = L"Content-Type: application/x-www-form-urlencoded\r\n";
    std::string before = Web(server.WebPort(), L"POST", L"/pc/getMyinfo.php", "id=" + kUser, form);
    EXPECT_EQ(before.substr(0, 4), "403|");

    WireClient client(server.MessagingPort());
    client.ExchangeKey();
    std::string reply = Web(server.WebPort(), L"POST", L"/pc/getMyinfo.php", "id=" + kUser, form);
    ASSERT_EQ(reply.substr(0, 5), "200||") << reply;
    // The body is the hexadecimal text of the XML minus the password digest, byte by byte.
    std::string data = U::HexToBytesStrict(reply.substr(5));
    std::string digest = U::HexToBytesStrict(kAuth);
    ASSERT_FALSE(data.empty());
    std::string xml;
    for (std::size_t i = 0; i < data.size(); ++i)
        xml.push_back(static_cast<char>(data[i] + digest[i % 16]));
    EXPECT_NE(xml.find("<root><myInfo><name>%ea%b9%80%eb%af%bc%ec%a4%80</name>"), std::string::npos) << xml;

    std::string zipped = Web(server.WebPort(), L"POST", L"/pc/getMyinfo.php", "id=" + kUser,
                             form + L"Accept-Encoding: gzip,deflate\r\n");
    EXPECT_EQ(zipped.substr(0, 9), "200|gzip|");
    EXPECT_EQ(zipped.substr(9, 2), "\x1f\x8b");

    EXPECT_EQ(server.Control("WEBSTATUS /pc/getMyinfo.php 500"), "OK");
    EXPECT_EQ(Web(server.WebPort(), L"POST", L"/pc/getMyinfo.php", "id=" + kUser, form).substr(0, 4), "500|");
    EXPECT_EQ(Web(server.WebPort(), L"POST", L"/pc/getMyinfo.php", "id=01099999999", form).substr(0, 4), "404|");
    std::string version = Web(server.WebPort(), L"GET", L"/pcSetupFile.do?method=getClientInfo", "", L"");
    EXPECT_EQ(version.substr(0, 5), "200||");
    EXPECT_NE(version.find("<version>1,0,1,245</version>"), std::string::npos);
}

}  // namespace
