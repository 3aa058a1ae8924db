// One connection to the control port: a line protocol (one command per LF-ended line, one "OK ..." or "ERR ..."
// line back) through which tests make the service act. The commands are listed in README.md.
#pragma once

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <memory>
#include <string>

namespace devserver {

class Service;

class ControlConnection : public std::enable_shared_from_this<ControlConnection> {
public:
    ControlConnection(boost::asio::ip::tcp::socket socket, Service& service);
    void Start();

private:
    void ReadCommand();
    void Execute(const std::string& command);
    void Reply(const std::string& text);

    boost::asio::ip::tcp::socket m_socket;
    Service& m_service;
    boost::asio::streambuf m_input;
    std::string m_output;
};

}  // namespace devserver
