// One outgoing TCP connection carrying an opaque byte stream for a protocol handler. It resolves a host, connects to
// the first address found, reads in chunks of up to 5120 bytes and writes buffers in the order they were handed in,
// all on an I/O thread of its own; every event goes to its dispatcher on that thread.
#pragma once

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>
#include <boost/noncopyable.hpp>
#include <boost/thread.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

#include "messaging/ITCPSessionEventDispatcher.h"

class TCPSession : private boost::noncopyable {
public:
    static constexpr std::size_t kReadChunk = 5120;

    TCPSession();
    virtual ~TCPSession();

    // Starts resolving and the I/O thread; the outcome arrives as an event. False when the session already has a
    // thread, was closed before, or the thread could not be started.
    virtual bool connect(const std::string& host, const std::string& port);
    // Stops the session: how is the shutdown kind of a connected socket (0 receive, 1 send, 2 both).
    virtual bool close(int how);
    virtual bool send(const char* data, int length);
    // True when the bytes were started or queued; false when not connected or after a failed write.
    virtual bool sendBuffer(const std::vector<char>& bytes);

    void setEventDispatcher(ITCPSessionEventDispatcher* dispatcher) { m_dispatcher = dispatcher; }
    ITCPSessionEventDispatcher* eventDispatcher() const { return m_dispatcher; }
    bool isConnected() const { return m_connected.load(); }
    // True once close has run: the session never connects again.
    bool isStopped() const { return m_stopped.load(); }
    // A number no other session of this process has: the events a session reports carry it, so that an event
    // still queued when its session has gone is never taken for one of a later session at the same address.
    std::uint64_t id() const { return m_id; }

private:
    struct ResolveHandoff;

    bool startResolve(const std::string& host, const std::string& port);
    void run();
    void onResolve(const boost::system::error_code& error, const boost::asio::ip::tcp::endpoint& endpoint);
    void onConnect(const boost::system::error_code& error);
    void startRead();
    void onRead(const boost::system::error_code& error, std::size_t count);
    void startWrite();
    void onWrite(const boost::system::error_code& error, std::size_t count);
    void reportError(int type, const boost::system::error_code& error);

    const std::uint64_t m_id;
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::endpoint m_peer;
    // A name lookup runs on a helper thread that nothing waits for; it keeps the I/O context running until it
    // reports, and finds the session through the hand-off, which close clears.
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_resolveWork;
    std::shared_ptr<ResolveHandoff> m_resolveHandoff;
    boost::asio::ip::tcp::socket m_socket;
    std::shared_ptr<boost::thread> m_thread;
    std::mutex m_writeLock;
    std::mutex m_runLock;
    std::vector<std::vector<char>> m_writeQueue;
    std::vector<char> m_readBuffer;
    std::vector<char> m_writeBuffer;
    bool m_writing = false;  // a write is in flight (also for an empty buffer)
    ITCPSessionEventDispatcher* m_dispatcher = nullptr;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_writeFailed{false};
    std::atomic<bool> m_stopped{false};
};
