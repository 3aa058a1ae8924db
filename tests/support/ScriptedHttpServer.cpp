/*
 * Answers scripted HTTP or single-line requests on a loopback port, with one thread accepting
 * connections and one more thread per connection. A connection's thread reads a request, hands it
 * to the test's handler, records it, and writes the reply with its delays or stall. One mutex
 * guards the recorded exchanges and the lists of sockets and threads. One condition variable
 * announces both a new exchange and the stop, so each waiter checks its own predicate.
 */
#include "tests/support/ScriptedHttpServer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace vorbel_test {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return text;
}

}  // namespace

std::string HttpExchange::Header(const std::string& name) const {
    // The colon keeps a name from matching a longer one that starts with it: "content:" does not
    // match "content-length: 5".
    std::string wanted = Lower(name) + ":";
    std::size_t pos = 0;
    while (pos < headers.size()) {
        std::size_t end = headers.find("\r\n", pos);
        if (end == std::string::npos)
            end = headers.size();
        std::string line = headers.substr(pos, end - pos);
        pos = end + 2;
        if (Lower(line).rfind(wanted, 0) == 0) {
            std::string value = line.substr(wanted.size());
            // Only spaces before the value are dropped; those after it stay.
            std::size_t b = value.find_first_not_of(' ');
            return b == std::string::npos ? std::string() : value.substr(b);
        }
    }
    return std::string();
}

bool HttpExchange::HasHeader(const std::string& name) const {
    // The leading CR LF ties the name to the start of a line, and putting one before the headers
    // lets the first line match too.
    std::string wanted = "\r\n" + Lower(name) + ":";
    return Lower("\r\n" + headers).find(wanted) != std::string::npos;
}

ScriptedHttpServer::ScriptedHttpServer(Handler handler, Requests requests)
    : m_handler(std::move(handler)),
      m_requests(requests),
      m_acceptor(m_io, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)) {
    // Port 0 lets the system pick a free port, so the real one is read back before the accept
    // thread starts.
    m_port = m_acceptor.local_endpoint().port();
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    m_stopping = true;
    boost::system::error_code ec;
    // Wake the accept loop with a connection of our own, then release every stalled connection.
    {
        boost::asio::io_context io;
        boost::asio::ip::tcp::socket poke(io);
        poke.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), m_port), ec);
    }
    // Joined first, so that neither list can grow while the sockets are shut down and the threads
    // joined.
    m_acceptThread.join();
    {
        // Taking the lock between setting m_stopping and notifying means a waiter either sees the
        // flag or is already waiting, so the wake-up is not lost. The shutdown ends reads that are
        // still blocked.
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& socket : m_sockets)
            socket->shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
    }
    m_changed.notify_all();
    // Joined without the lock, which these threads may still need to finish Answer.
    for (auto& thread : m_threads)
        thread.join();
}

void ScriptedHttpServer::AcceptLoop() {
    while (!m_stopping) {
        auto socket = std::make_shared<boost::asio::ip::tcp::socket>(m_io);
        boost::system::error_code ec;
        m_acceptor.accept(*socket, ec);
        if (ec || m_stopping)
            break;
        std::lock_guard<std::mutex> guard(m_lock);
        m_sockets.push_back(socket);
        m_threads.emplace_back([this, socket] { Serve(socket); });
    }
}

void ScriptedHttpServer::Serve(std::shared_ptr<boost::asio::ip::tcp::socket> socket) {
    boost::system::error_code ec;
    std::string data;
    char chunk[4096];
    std::size_t headerEnd = std::string::npos;
    const std::string requestEnd = m_requests == Requests::Lines ? "\r\n" : "\r\n\r\n";
    while ((headerEnd = data.find(requestEnd)) == std::string::npos) {
        std::size_t n = socket->read_some(boost::asio::buffer(chunk), ec);
        if (ec)
            return;
        data.append(chunk, n);
    }
    HttpExchange exchange;
    std::size_t lineEnd = data.find("\r\n");
    exchange.requestLine = data.substr(0, lineEnd);
    if (m_requests == Requests::Lines)
        return Answer(*socket, exchange);
    // Keeps the last header's CR LF but not the blank line. For "GET / HTTP/1.1", CR LF, "A: b"
    // and the blank line, lineEnd is 14 and headerEnd 20, so 6 characters are taken from 16.
    exchange.headers = data.substr(lineEnd + 2, headerEnd + 2 - (lineEnd + 2));
    std::size_t sp1 = exchange.requestLine.find(' ');
    std::size_t sp2 = exchange.requestLine.find(' ', sp1 + 1);
    if (sp1 != std::string::npos && sp2 != std::string::npos) {
        exchange.target = exchange.requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    }
    // Without the header this is 0, and the body is just what arrived along with the headers.
    std::size_t length = std::strtoul(exchange.Header("Content-Length").c_str(), nullptr, 10);
    exchange.body = data.substr(headerEnd + 4);
    while (exchange.body.size() < length) {
        std::size_t n = socket->read_some(boost::asio::buffer(chunk), ec);
        // A body cut short is still answered and recorded, with the bytes that came.
        if (ec)
            break;
        exchange.body.append(chunk, n);
    }
    Answer(*socket, exchange);
}

void ScriptedHttpServer::Answer(boost::asio::ip::tcp::socket& socket, const HttpExchange& exchange) {
    boost::system::error_code ec;
    // Runs on the connection's thread without the lock, so handlers can run at the same time for
    // several connections, and one may call Exchanges().
    HttpReply reply = m_handler(exchange);
    {
        // Recorded before any byte is written, so a client that has its reply finds its request in
        // Exchanges().
        std::lock_guard<std::mutex> guard(m_lock);
        m_exchanges.push_back(exchange);
    }
    m_changed.notify_all();
    boost::asio::write(socket, boost::asio::buffer(reply.bytes), ec);
    for (std::size_t sent = 0; sent < reply.trickle.size() && !ec;) {
        std::unique_lock<std::mutex> lock(m_lock);
        // This wait is the gap before each piece, the first included. True means the server is
        // stopping; a notice of another exchange does not shorten it.
        if (m_changed.wait_for(lock, std::chrono::milliseconds(reply.trickleGapMs),
                               [this] { return m_stopping.load(); }))
            break;
        lock.unlock();
        // At least one byte goes out each time, or the loop would never advance. With 20 bytes and
        // trickleBytes 8 the pieces are 8, 8 and 4.
        const std::size_t n =
            std::min<std::size_t>(std::max<std::size_t>(reply.trickleBytes, 1), reply.trickle.size() - sent);
        boost::asio::write(socket, boost::asio::buffer(reply.trickle.data() + sent, n), ec);
        sent += n;
    }
    if (reply.stallAfter) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this] { return m_stopping.load(); });
    }
    // m_sockets still holds the socket, so leaving the thread does not close it; the shutdown is
    // what tells the client that the reply has ended.
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
}

std::vector<HttpExchange> ScriptedHttpServer::Exchanges() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_exchanges;
}

bool ScriptedHttpServer::WaitForExchanges(std::size_t count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_exchanges.size() >= count; });
}

std::string ScriptedHttpServer::Response(int status, const std::string& body, const std::vector<std::string>& headers,
                                         bool withLength) {
    std::string text = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Status") + "\r\n";
    for (const auto& header : headers)
        text += header + "\r\n";
    // Without the length, the client learns where the body ends from the connection closing.
    if (withLength)
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n";
    return text + body;
}

}  // namespace vorbel_test
