#include "devserver/ContactListConnection.h"

#include "devserver/Service.h"
#include "devserver/Switchboard.h"

namespace devserver {

ContactListConnection::ContactListConnection(boost::asio::ip::tcp::socket socket, Service& service)
    : m_socket(std::move(socket)), m_service(service) {}

void ContactListConnection::Close() {
    boost::system::error_code ignored;
    m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    m_socket.close(ignored);
}

void ContactListConnection::Answer(const std::string& requestLine) {
    auto reply = m_service.Board().ContactListReply(requestLine);
    if (!reply)
        return Close();
    m_reply = std::move(*reply);
    auto self = shared_from_this();
    boost::asio::async_write(m_socket, boost::asio::buffer(m_reply),
                             [this, self](boost::system::error_code ec, std::size_t) {
                                 if (ec)
                                     return Close();
                                 // The client closes once it has the whole body (a cut answer ends here): the end
                                 // of sending goes out after the bytes, and the connection closes when the
                                 // client's end arrives.
                                 boost::system::error_code ignored;
                                 m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
                                 DrainThenClose();
                             });
}

void ContactListConnection::DrainThenClose() {
    auto self = shared_from_this();
    m_socket.async_read_some(boost::asio::buffer(m_buffer), [this, self](boost::system::error_code ec, std::size_t) {
        if (ec)
            return Close();
        DrainThenClose();
    });
}

}  // namespace devserver
