// The far end of one TCP connection for session tests: listens on a free loopback port, accepts one connection and
// lets the test read, write, close or reset it.
#pragma once

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <chrono>
#include <string>
#include <thread>

namespace vorbel_test {

class LoopbackPeer {
public:
    LoopbackPeer()
        : m_acceptor(m_io, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)),
          m_socket(m_io) {}

    std::string Port() const { return std::to_string(m_acceptor.local_endpoint().port()); }

    // Waits for the next client (ending the connection of the previous one); false when none came in time.
    bool Accept(int timeoutMs = 60000) {
        Close();
        m_acceptor.non_blocking(true);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            boost::system::error_code ec;
            m_acceptor.accept(m_socket, ec);
            if (!ec) {
                m_socket.non_blocking(false);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Reads until count bytes have arrived or the time is up; returns what arrived.
    std::string Read(std::size_t count, int timeoutMs = 60000) {
        std::string data;
        m_socket.non_blocking(true);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        char chunk[8192];
        while (data.size() < count && std::chrono::steady_clock::now() < deadline) {
            boost::system::error_code ec;
            std::size_t n = m_socket.read_some(boost::asio::buffer(chunk), ec);
            if (ec == boost::asio::error::would_block) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (ec)
                break;
            data.append(chunk, n);
        }
        m_socket.non_blocking(false);
        return data;
    }

    void Write(const std::string& bytes) {
        boost::system::error_code ec;
        boost::asio::write(m_socket, boost::asio::buffer(bytes), ec);
    }

    void Close() {
        boost::system::error_code ec;
        m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
        m_socket.close(ec);
    }

    // Ends the connection with a reset instead of an orderly close.
    void Reset() {
        boost::system::error_code ec;
        m_socket.set_option(boost::asio::socket_base::linger(true, 0), ec);
        m_socket.close(ec);
    }

    void StopListening() {
        boost::system::error_code ec;
        m_acceptor.close(ec);
    }

private:
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::ip::tcp::socket m_socket;
};

}  // namespace vorbel_test
