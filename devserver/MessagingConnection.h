// One client on the messaging port: the key exchange (or a server assignment), the keyed line stream, the server
// list, the login and the session answer; the lines between users go to the switchboard.
#pragma once

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "devserver/ServerLineCodec.h"

namespace devserver {

class Service;

class MessagingConnection : public std::enable_shared_from_this<MessagingConnection> {
public:
    MessagingConnection(boost::asio::ip::tcp::socket socket, Service& service);

    void Start();
    // Sends one line (given without CR LF), keyed once keys are exchanged.
    void SendLine(const std::string& line);
    // Ends the connection at once, without a word.
    void Drop();
    // The next line sent goes out only in part (its first half, at least one byte); then the connection closes.
    void CutNextLine() { m_cutNextLine = true; }
    // The connection closes once everything queued has been sent.
    void CloseWhenSent();

    int Id() const { return m_id; }
    const std::string& UserId() const { return m_userId; }
    bool IsKeyed() const { return m_codec.IsKeyed(); }
    bool IsLoggedIn() const { return m_loggedIn; }
    const std::string& Token() const { return m_token; }
    // The key of the web values (login and search), handed out with the token.
    const std::string& WebKey() const { return m_webKey; }

private:
    void Read();
    void Write();
    void HandleLine(const std::string& line);
    void OnKeyExchange(const std::vector<std::string>& fields);
    void OnServerInfo(const std::vector<std::string>& fields);
    void OnLogin(const std::vector<std::string>& fields);
    void OnSessionLine(const std::vector<std::string>& fields);

    boost::asio::ip::tcp::socket m_socket;
    Service& m_service;
    int m_id;
    std::array<char, 8192> m_buffer{};
    ServerLineCodec m_codec;
    std::deque<std::string> m_outbox;
    bool m_writing = false;
    bool m_dropped = false;
    bool m_cutNextLine = false;
    bool m_closeWhenSent = false;
    std::string m_userId;
    bool m_loggedIn = false;
    bool m_keyedLineSeen = false;
    std::string m_token;
    std::string m_webKey;
};

}  // namespace devserver
