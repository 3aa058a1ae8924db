#include "devserver/MessagingConnection.h"

#include <algorithm>

#include "devserver/Codec.h"
#include "devserver/Service.h"
#include "devserver/Switchboard.h"

namespace devserver {

namespace {

std::vector<std::string> SplitFields(const std::string& line) {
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

std::string At(const std::vector<std::string>& fields, std::size_t i) {
    return i < fields.size() ? fields[i] : "";
}

// A deciphered line is text: no control characters but tab and the line feed an embedded line end travels as.
bool Deciphered(const std::string& line) {
    for (char c : line) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t' && b != '\n') || b == 0x7F)
            return false;
    }
    return true;
}

int NextId() {
    static int id = 0;
    return ++id;
}

// Bytes of key material the service hands out; the line key has as many elements.
constexpr std::size_t kKeyMaterial = 32;
// Lines up to this length arrive in one read.
constexpr std::size_t kShortLine = 256;

}  // namespace

MessagingConnection::MessagingConnection(boost::asio::ip::tcp::socket socket, Service& service)
    : m_socket(std::move(socket)), m_service(service), m_id(NextId()) {}

void MessagingConnection::Start() {
    Read();
}

void MessagingConnection::Read() {
    auto self = shared_from_this();
    m_socket.async_read_some(boost::asio::buffer(m_buffer), [this, self](boost::system::error_code ec, std::size_t n) {
        if (ec || m_dropped) {
            Drop();
            return;
        }
        m_codec.Feed(m_buffer.data(), n);
        std::string line;
        while (!m_dropped && m_codec.NextLine(line)) {
            if (m_codec.IsKeyed() && !Deciphered(line)) {
                // Keyed with another password: nothing this client sends can be read, so it hears it at once.
                Drop();
                break;
            }
            if (m_codec.IsKeyed())
                m_keyedLineSeen = true;
            HandleLine(line);
        }
        // A client's first keyed line (the server-list request) is short and sent in one piece: when a short first
        // line is still unfinished after its bytes came, its line end did not decipher.
        if (!m_dropped && m_codec.IsKeyed() && !m_keyedLineSeen && m_codec.HasPartialLine() &&
            m_codec.PartialLength() < kShortLine)
            Drop();
        if (m_codec.Overflowed())
            Drop();
        if (!m_dropped)
            Read();
    });
}

void MessagingConnection::SendLine(const std::string& line) {
    if (m_dropped)
        return;
    std::string bytes = m_codec.Encode(line);
    if (m_cutNextLine) {
        m_cutNextLine = false;
        bytes.resize(std::max<std::size_t>(1, bytes.size() / 2));
        m_outbox.push_back(std::move(bytes));
        CloseWhenSent();
        return;
    }
    m_outbox.push_back(std::move(bytes));
    if (!m_writing)
        Write();
}

void MessagingConnection::CloseWhenSent() {
    m_closeWhenSent = true;
    if (!m_writing)
        Write();
}

void MessagingConnection::Write() {
    if (m_outbox.empty() || m_dropped) {
        m_writing = false;
        if (m_closeWhenSent && !m_dropped)
            Drop();
        return;
    }
    m_writing = true;
    auto self = shared_from_this();
    boost::asio::async_write(m_socket, boost::asio::buffer(m_outbox.front()),
                             [this, self](boost::system::error_code ec, std::size_t) {
                                 if (ec) {
                                     Drop();
                                     return;
                                 }
                                 m_outbox.pop_front();
                                 Write();
                             });
}

void MessagingConnection::Drop() {
    if (m_dropped)
        return;
    m_dropped = true;
    boost::system::error_code ignored;
    m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    m_socket.close(ignored);
    m_service.Unregister(this);
}

void MessagingConnection::HandleLine(const std::string& line) {
    if (!m_service.OnClientLine(*this, line))
        return;
    std::vector<std::string> fields = SplitFields(line);
    switch (line.empty() ? '\0' : line[0]) {
        case '6':
            OnKeyExchange(fields);
            break;
        case '!':
            if (At(fields, 1) == "D")
                OnServerInfo(fields);
            else if (m_loggedIn)
                m_service.Board().OnLine(m_userId, this, line);
            break;
        case 'u':
            OnLogin(fields);
            break;
        case 's':
            OnSessionLine(fields);
            break;
        default:
            // Lines between users (messages, rooms, profiles) need a login on this connection.
            if (m_loggedIn)
                m_service.Board().OnLine(m_userId, this, line);
            break;
    }
}

void MessagingConnection::OnKeyExchange(const std::vector<std::string>& fields) {
    if (m_codec.IsKeyed())
        return;  // one key per connection
    const std::string userId = At(fields, 1);
    if (m_service.nextKeyExchangeAnswer) {
        std::string answer = *m_service.nextKeyExchangeAnswer;
        m_service.nextKeyExchangeAnswer.reset();
        SendLine(answer);
        if (m_service.hangUpAfterAnswer) {
            m_service.hangUpAfterAnswer = false;
            CloseWhenSent();
        }
        return;
    }
    auto account = m_service.Accounts().Find(userId);
    if (!account || m_service.refusedUsers.count(userId)) {
        SendLine("6:" + userId + ":N");
        return;
    }
    m_userId = userId;
    std::string material = RandomBytes(kKeyMaterial);
    // The answer itself still travels plain; every line after it is keyed in both directions.
    SendLine("6:" + userId + ":" + HexEncode(material));
    m_codec.SetKey(BuildLineKey(material, account->passwordMd5));
}

void MessagingConnection::OnServerInfo(const std::vector<std::string>& fields) {
    if (!m_codec.IsKeyed())
        return;
    std::string country = At(fields, 3).empty() ? "KR" : At(fields, 3);
    SendLine(m_service.ServerListReply(country));
}

void MessagingConnection::OnLogin(const std::vector<std::string>& fields) {
    // Only the user whose key was exchanged on this connection can log in on it.
    if (!m_codec.IsKeyed() || At(fields, 1) != m_userId)
        return;
    m_loggedIn = true;
    SendLine("T:" + m_userId + ":" + std::to_string(Service::ServerClock()));
}

void MessagingConnection::OnSessionLine(const std::vector<std::string>& fields) {
    if (!m_loggedIn || At(fields, 1) != "p" || At(fields, 2) != "7")
        return;
    m_token = HexEncode(RandomBytes(16));
    m_webKey = RandomBytes(16);
    SendLine("s:p:7:" + m_token + ":" + HexEncode(m_webKey));
}

}  // namespace devserver
