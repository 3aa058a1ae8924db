// One contact-list request on the file port ("P:_<user id>:0"), handed over by the file server once it has read the
// request line: writes the answer (or closes without one) and closes when the client does.
#pragma once

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <memory>
#include <string>

namespace devserver {

class Service;

class ContactListConnection : public std::enable_shared_from_this<ContactListConnection> {
public:
    ContactListConnection(boost::asio::ip::tcp::socket socket, Service& service);
    void Answer(const std::string& requestLine);

private:
    void DrainThenClose();
    void Close();

    boost::asio::ip::tcp::socket m_socket;
    Service& m_service;
    std::string m_reply;
    char m_buffer[256];
};

}  // namespace devserver
