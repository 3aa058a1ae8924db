// Test support for the service: the client's side of the messaging connection written with the client's own line
// functions (so that the service and the client are checked against each other), and one web request through the
// platform's HTTP functions.
#pragma once

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "messaging/KeyedLineReader.h"
#include "messaging/SocketParsingUtil.h"
#include "platform/network/WinInet.h"

namespace vorbel_test {

using U = CSocketParsingUtil;

inline const std::string kUser = "+821012345678";
inline const std::string kAuth = "619F90AD09A3E0AA54D3DC6A77103FDA";  // MD5 of the demo password "vorbel1234"

class WireClient {
public:
    explicit WireClient(unsigned short port) : m_socket(m_io) {
        m_socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    }
    void SendPlain(const std::string& line) { Write(line + "\r\n"); }
    void SendKeyed(const std::string& line) { Write(U::KeyedEncode(line + "\r\n", m_key)); }
    // The next line (decoded once a key is set), or "<closed>" / "<timeout>"; it is waited for up to a minute unless
    // asked otherwise.
    std::string ReadLine(int timeoutMs = 60000) {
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
    // Bytes received that do not make a whole line yet.
    std::size_t PendingBytes() const { return m_reader.Pending(); }
    const std::vector<int>& Key() const { return m_key; }
    // Key exchange, login and session answer; returns the session answer line ("s:p:7:token:webkey").
    std::string LogIn(const std::string& user, const std::string& name) {
        ExchangeKey(user);
        SendKeyed("u:" + user + ":" + name + ":P:0:101245");
        ReadLine();
        SendKeyed("s:p:7");
        return ReadLine();
    }

private:
    void Write(const std::string& bytes) { boost::asio::write(m_socket, boost::asio::buffer(bytes)); }
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::socket m_socket;
    CKeyedLineReader m_reader;
    std::vector<int> m_key;
    bool m_closed = false;
};

inline std::vector<std::string> Fields(const std::string& line) {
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

// One web request through the platform's HTTP functions; returns "status|content-encoding|body".
inline std::string Web(unsigned short port, const wchar_t* verb, const wchar_t* path, const std::string& body,
                       const std::wstring& headers) {
    HINTERNET session = InternetOpenW(L"Vorbel/PC", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    // The service answers at once, but a loaded machine may keep it from doing so for much longer.
    DWORD patience = 120000;
    InternetSetOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &patience, sizeof patience);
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

// A raw connection to the file port, written apart from the client's transfer code.
class FileWire {
public:
    explicit FileWire(unsigned short port) : m_socket(m_io) {
        m_socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    }
    void Send(const std::string& bytes) { boost::asio::write(m_socket, boost::asio::buffer(bytes)); }
    // Reads until count bytes have come, the server closed, or the time is up (a minute unless asked otherwise);
    // "<closed>" is appended when the server closed.
    std::string Read(std::size_t count, int timeoutMs = 60000) {
        std::string data;
        bool closed = false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (data.size() < count && !closed && std::chrono::steady_clock::now() < deadline) {
            char buffer[65536];
            bool done = false;
            m_socket.async_read_some(boost::asio::buffer(buffer), [&](boost::system::error_code ec, std::size_t n) {
                done = true;
                if (ec) {
                    closed = true;
                } else {
                    data.append(buffer, n);
                }
            });
            m_io.restart();
            m_io.run_until(deadline);
            if (!done) {
                m_socket.cancel();
                m_io.restart();
                m_io.run();
            }
        }
        return closed ? data + "<closed>" : data;
    }
    std::string ReadToEnd() { return Read(std::string::npos); }

private:
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::socket m_socket;
};

}  // namespace vorbel_test
