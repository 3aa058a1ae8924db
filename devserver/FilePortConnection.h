// One connection to the file port (the PRF_F, MSG_F and SC_F endpoints of the server list): reads the request line,
// answers a contact-list request ("P:") itself and hands every other request, with the bytes read so far, to the
// file server (Service::fileRequests); without one the connection is closed.
#pragma once

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <memory>
#include <string>

namespace devserver {

class Service;

class FilePortConnection : public std::enable_shared_from_this<FilePortConnection> {
public:
    // A request line longer than this without its end closes the connection.
    static constexpr std::size_t kMaxRequestLine = 4096;

    FilePortConnection(boost::asio::ip::tcp::socket socket, Service& service);
    void Start();

private:
    void ReadRequest();
    void AnswerContactList(const std::string& line);
    void DrainThenClose();
    void Close();

    boost::asio::ip::tcp::socket m_socket;
    Service& m_service;
    std::string m_received;
    std::string m_reply;
    char m_buffer[1024];
};

}  // namespace devserver
