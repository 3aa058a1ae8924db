// A loopback HTTP server for tests: each connection carries one request, answered with the exact bytes a test
// scripts (so malformed, partial, trickled or stalled answers can be produced), and every request is recorded. In
// line mode a request ends at its first CR LF (the file servers' protocol) and has no headers or body.
#pragma once

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorbel_test {

struct HttpExchange {
    std::string requestLine;  // "POST /path HTTP/1.1"
    std::string target;       // "/path" (or an absolute URL when the request came through as to a proxy)
    std::string headers;      // the header lines as received, each ending in CR LF
    std::string body;

    // The value of the first header of that name (case-insensitive), or "" when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

struct HttpReply {
    std::string bytes;        // written as they stand
    bool stallAfter = false;  // keep the connection open without writing more until the server stops
    std::string trickle;      // then written trickleBytes every trickleGapMs, until it is all out or the server stops
    std::size_t trickleBytes = 8;
    int trickleGapMs = 1000;
};

class ScriptedHttpServer {
public:
    using Handler = std::function<HttpReply(const HttpExchange&)>;

    enum class Requests { Http, Lines };
    explicit ScriptedHttpServer(Handler handler, Requests requests = Requests::Http);
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    unsigned short Port() const { return m_port; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::vector<HttpExchange> Exchanges();
    // Waits up to timeoutMs for at least count requests; false when they did not come.
    bool WaitForExchanges(std::size_t count, int timeoutMs);

    // A complete answer: status line, the given header lines, Content-Length (unless withLength is false), body.
    static std::string Response(int status, const std::string& body, const std::vector<std::string>& headers = {},
                                bool withLength = true);

private:
    void AcceptLoop();
    void Serve(std::shared_ptr<boost::asio::ip::tcp::socket> socket);
    void Answer(boost::asio::ip::tcp::socket& socket, const HttpExchange& exchange);

    Handler m_handler;
    Requests m_requests;
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::acceptor m_acceptor;
    unsigned short m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<HttpExchange> m_exchanges;
    std::vector<std::shared_ptr<boost::asio::ip::tcp::socket>> m_sockets;
    std::vector<std::thread> m_threads;
    std::thread m_acceptThread;
};

}  // namespace vorbel_test
