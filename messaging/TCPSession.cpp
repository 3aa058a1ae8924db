/*
 * Runs one connection as a chain of handlers on a private I/O thread: connect queues a resolve,
 * onResolve starts the connect, onConnect starts the first read, and a good read starts the next.
 * Writes form a second chain, started by sendBuffer and continued by onWrite while bytes remain.
 * m_writeLock guards the write buffer, the queue and m_writing, which senders share with the I/O
 * thread. Failures reach the dispatcher with a type for the stage: 1 resolve, 2 connect, 3 write,
 * 4 read. A closed session refuses to connect again.
 */
#include "messaging/TCPSession.h"

#include <algorithm>
#include <cstdlib>

#include "messaging/IoThread.h"
#include "messaging/NameLookup.h"

namespace {

// Counting starts at 1, which leaves 0 free to mean an event without a session. The counter is
// atomic, so sessions made on different threads still get different ids.
std::uint64_t NextSessionId() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace

// Links a name lookup running on its helper thread with the session that asked for it; close clears the link, so a
// lookup that ends later has nobody to tell.
struct TCPSession::ResolveHandoff {
    std::mutex lock;
    TCPSession* session = nullptr;
};

TCPSession::TCPSession()
    : m_id(NextSessionId()),
      m_peer(boost::asio::ip::address_v4::any(), 0),
      m_socket(m_io),
      m_readBuffer(kReadChunk, 0) {
    m_writeBuffer.reserve(kReadChunk);
}

TCPSession::~TCPSession() {
    // Virtual dispatch in a destructor stops at this class, so this runs TCPSession::close even
    // when a derived class overrides it.
    close(2);
}

bool TCPSession::connect(const std::string& host, const std::string& port) {
    if (m_stopped)
        return false;
    if (m_thread && m_thread->get_id() != boost::thread::id())
        return false;
    // The resolve work is queued before the thread exists; otherwise m_io.run() could find nothing
    // to do and return at once.
    if (!startResolve(host, port))
        return false;
    // run() takes the same lock, so the new thread waits until m_thread has been assigned, and no
    // handler runs before that.
    if (!m_runLock.try_lock())
        return false;
    try {
        m_thread = std::make_shared<boost::thread>([this] { run(); });
    } catch (...) {
        m_runLock.unlock();
        return false;
    }
    m_runLock.unlock();
    return true;
}

bool TCPSession::startResolve(const std::string& host, const std::string& port) {
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(host, error);
    char* end = nullptr;
    const unsigned long number = std::strtoul(port.c_str(), &end, 10);
    // Port "443" parses to its end and is used directly; "https" stops at its first letter and
    // goes to the lookup, as does "70000" for being over 65535. An empty port would also stop at
    // the terminator, hence its own test.
    if (!error && !port.empty() && end && *end == '\0' && number <= 65535) {
        // A numeric address needs no lookup.
        const boost::asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(number));
        boost::asio::post(m_io, [this, endpoint] { onResolve({}, endpoint); });
        return true;
    }
    // A lookup cannot be interrupted and may take long; whoever closes the session must not wait for it.
    auto handoff = std::make_shared<ResolveHandoff>();
    handoff->session = this;
    m_resolveHandoff = handoff;
    m_resolveWork.emplace(m_io.get_executor());
    try {
        StartDetachedLookup(host, port, [handoff](int result, boost::asio::ip::tcp::endpoint endpoint) {
            // Holding the lock across the post keeps close from getting past its hand-off step, so
            // the session still exists while its m_io is used.
            std::lock_guard<std::mutex> guard(handoff->lock);
            if (TCPSession* session = handoff->session)
                boost::asio::post(session->m_io,
                                  [session, result, endpoint] { session->onResolve(LookupError(result), endpoint); });
        });
    } catch (...) {
        m_resolveHandoff.reset();
        m_resolveWork.reset();
        return false;
    }
    return true;
}

void TCPSession::run() {
    std::lock_guard<std::mutex> guard(m_runLock);
    try {
        m_io.run();
    } catch (...) {
        // An escaping exception ends the run; the owner learns of it by the missing events.
    }
}

void TCPSession::reportError(int type, const boost::system::error_code& error) {
    if (m_dispatcher)
        m_dispatcher->onError(this, type, error.value(), error.message());
}

void TCPSession::onResolve(const boost::system::error_code& error, const boost::asio::ip::tcp::endpoint& endpoint) {
    m_resolveWork.reset();
    if (error) {
        reportError(1, error);
        return;
    }
    // Only the first address is tried.
    m_peer = endpoint;
    m_socket.async_connect(m_peer, [this](const boost::system::error_code& e) { onConnect(e); });
}

void TCPSession::onConnect(const boost::system::error_code& error) {
    if (error) {
        reportError(2, error);
        return;
    }
    // Set before onConnected so that a send made from that callback is accepted. The first read
    // starts after the callback, so onConnected precedes any onReceive.
    m_connected = true;
    if (m_dispatcher)
        m_dispatcher->onConnected(this);
    startRead();
}

void TCPSession::startRead() {
    m_socket.async_read_some(boost::asio::buffer(m_readBuffer),
                             [this](const boost::system::error_code& e, std::size_t n) { onRead(e, n); });
}

void TCPSession::onRead(const boost::system::error_code& error, std::size_t count) {
    if (!error) {
        std::vector<char> bytes(m_readBuffer.begin(), m_readBuffer.begin() + static_cast<std::ptrdiff_t>(count));
        if (m_dispatcher)
            m_dispatcher->onReceive(this, bytes);
        if (m_connected)
            startRead();
        return;
    }
    m_connected = false;
    if (error == boost::asio::error::eof) {
        boost::system::error_code ignored;
        m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        if (m_dispatcher)
            m_dispatcher->onClosed(this);
        return;
    }
    reportError(4, error);
}

bool TCPSession::send(const char* data, int length) {
    if (!data || length < 0)
        return false;
    return sendBuffer(std::vector<char>(data, data + length));
}

bool TCPSession::sendBuffer(const std::vector<char>& bytes) {
    // After a failed write nothing more would ever reach the peer, so nothing more is accepted as sent.
    if (!m_connected || m_writeFailed)
        return false;
    try {
        std::lock_guard<std::mutex> guard(m_writeLock);
        if (!m_writing) {
            m_writeBuffer = bytes;
            m_writing = true;
            // The socket is only ever touched on the I/O thread.
            boost::asio::post(m_io, [this] {
                std::lock_guard<std::mutex> inner(m_writeLock);
                startWrite();
            });
        } else {
            m_writeQueue.push_back(bytes);
        }
    } catch (...) {
        return false;
    }
    return true;
}

// Both callers hold m_writeLock. The operation refers to m_writeBuffer without copying it, so the
// buffer must stay untouched until onWrite; sendBuffer queues instead while m_writing is set.
void TCPSession::startWrite() {
    m_socket.async_write_some(boost::asio::buffer(m_writeBuffer),
                              [this](const boost::system::error_code& e, std::size_t n) { onWrite(e, n); });
}

void TCPSession::onWrite(const boost::system::error_code& error, std::size_t count) {
    if (error && error != boost::asio::error::would_block) {
        m_writeFailed = true;
        reportError(3, error);
        return;
    }
    try {
        std::lock_guard<std::mutex> guard(m_writeLock);
        // A write may take only part: with 5000 bytes pending and 3000 written, the first 3000 are
        // erased and the remaining 2000 go out next. After would_block with a count of 0, pending
        // bytes stay as they are and are tried again.
        if (count >= m_writeBuffer.size()) {
            m_writeBuffer.clear();
            // Empty buffers complete at once; they need no write of their own.
            while (m_writeBuffer.empty() && !m_writeQueue.empty()) {
                m_writeBuffer = std::move(m_writeQueue.front());
                m_writeQueue.erase(m_writeQueue.begin());
            }
        } else if (count > 0) {
            m_writeBuffer.erase(m_writeBuffer.begin(), m_writeBuffer.begin() + static_cast<std::ptrdiff_t>(count));
        }
        m_writing = !m_writeBuffer.empty();
        if (m_connected && m_writing)
            startWrite();
    } catch (...) {
        m_writeFailed = true;
        if (m_dispatcher)
            m_dispatcher->onError(this, 3, -1, "Exception Occurred at TCPSession::onWrite()");
    }
}

bool TCPSession::close(int how) {
    bool ok = true;
    m_stopped = true;
    if (m_resolveHandoff) {
        std::lock_guard<std::mutex> guard(m_resolveHandoff->lock);
        m_resolveHandoff->session = nullptr;
    }
    m_resolveHandoff.reset();
    m_io.stop();
    if (!EndIoThread(m_thread))
        ok = false;
    m_resolveWork.reset();
    // The exchange lets only one call do the shutdown: after close(1), the destructor's close(2)
    // finds false and leaves the socket alone.
    if (m_connected.exchange(false)) {
        boost::system::error_code error;
        m_socket.shutdown(static_cast<boost::asio::socket_base::shutdown_type>(how), error);
        if (error)
            ok = false;
    }
    std::lock_guard<std::mutex> guard(m_writeLock);
    m_writeQueue.clear();
    m_writeBuffer.clear();
    m_writing = false;
    m_readBuffer.assign(kReadChunk, 0);
    return ok;
}
