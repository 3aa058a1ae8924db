/*
 * Collects bytes until the first line is complete, then chooses by its prefix between answering
 * from the switchboard and giving the socket away. An answer is written whole, followed by the end
 * of sending, and the connection then waits for the client to close. Each pending handler holds a
 * shared pointer, which keeps the object alive between steps.
 */
#include "devserver/FilePortConnection.h"

#include "devserver/Service.h"
#include "devserver/Switchboard.h"

namespace devserver {

FilePortConnection::FilePortConnection(boost::asio::ip::tcp::socket socket, Service& service)
    : m_socket(std::move(socket)), m_service(service) {}

void FilePortConnection::Start() {
    ReadRequest();
}

void FilePortConnection::Close() {
    boost::system::error_code ignored;
    m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    m_socket.close(ignored);
}

void FilePortConnection::ReadRequest() {
    auto self = shared_from_this();
    m_socket.async_read_some(boost::asio::buffer(m_buffer), [this, self](boost::system::error_code ec, std::size_t n) {
        if (ec)
            return Close();
        m_received.append(m_buffer, n);
        // A line may arrive over several reads, so the search runs over all that has been
        // received. The limit applies only while no LF is found.
        std::size_t end = m_received.find('\n');
        if (end == std::string::npos) {
            if (m_received.size() > kMaxRequestLine)
                return Close();
            return ReadRequest();
        }
        std::string line = m_received.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("P:", 0) == 0)
            return AnswerContactList(line);
        // m_received goes along complete, with the request line and whatever followed it. This
        // object starts no further operation after the move and ends with its last handler.
        if (m_service.fileRequests)
            return m_service.fileRequests(std::move(m_socket), std::move(m_received));
        Close();
    });
}

void FilePortConnection::AnswerContactList(const std::string& line) {
    auto reply = m_service.Board().ContactListReply(line);
    if (!reply)
        return Close();
    // Kept in a member because async_write refers to the bytes until its handler runs.
    m_reply = std::move(*reply);
    auto self = shared_from_this();
    boost::asio::async_write(m_socket, boost::asio::buffer(m_reply),
                             [this, self](boost::system::error_code ec, std::size_t) {
                                 if (ec)
                                     return Close();
                                 // The client closes once it has the whole body (a cut answer ends here): the end of
                                 // sending goes out after the bytes, and the connection closes when the client's end
                                 // arrives.
                                 boost::system::error_code ignored;
                                 m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
                                 DrainThenClose();
                             });
}

void FilePortConnection::DrainThenClose() {
    auto self = shared_from_this();
    m_socket.async_read_some(boost::asio::buffer(m_buffer), [this, self](boost::system::error_code ec, std::size_t) {
        if (ec)
            return Close();
        DrainThenClose();
    });
}

}  // namespace devserver
