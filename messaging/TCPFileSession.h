// One file transfer over a TCP connection of its own: upload from a file or from memory, download into a file or
// into memory. It resolves the file server, connects, sends the request line, reads the server's answer and moves
// the bytes in chunks of 1400 (of 64 KiB from or into a file), all on an I/O thread of its own; progress, completion
// and failure go to the request's dispatcher on that thread, after every chunk. A session carries one transfer at a
// time; after its end it may start another.
//
// A download into a file is written to a temporary file of its own beside the target and takes its final name only
// when complete, never replacing a file that has the name by then (the next free numbered name is taken instead);
// a failed or stopped download removes only that temporary file. A transfer that cannot connect within the connect
// time-out, or that moves no byte for the inactivity time-out, fails with the error of the step it was in.
#pragma once

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>
#include <boost/noncopyable.hpp>
#include <boost/thread.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "messaging/FileReplyParser.h"
#include "messaging/ITCPFileSessionEventDispatcher.h"
#include "messaging/TCPFileRequest.h"
#include "platform/system/NewFile.h"

class TCPFileSession : private boost::noncopyable {
public:
    static constexpr int kChunkSize = 1400;
    // A transfer from or into a file moves larger chunks: at 1400 bytes a file of many megabytes costs a system call
    // on each side and a progress event per chunk, and moves at a fraction of what the connection carries. The bytes
    // on the wire are the same.
    static constexpr int kFileChunkSize = 64 * 1024;
    // The most a download into memory may announce; a larger one is refused before anything is allocated.
    static constexpr int kMemoryDownloadLimit = 64 * 1024 * 1024;
    // From the start to the connection (name lookup included), and between two moves of data.
    static constexpr int kConnectTimeoutMs = 60000;
    static constexpr int kIdleTimeoutMs = 30000;

    enum State {
        STATE_IDLE = 0,
        STATE_RESOLVING = 1,
        STATE_CONNECTING = 2,
        STATE_REQUEST_SENT = 3,  // the answer is awaited
        STATE_TRANSFERRING = 4,
        STATE_ENDED = 5,
    };

    TCPFileSession();
    // Stops the transfer. Must not run on the session's own I/O thread (so never inside a direct event handler).
    virtual ~TCPFileSession();

    // Called on the UI thread. True when the transfer has begun; false, with no event, when the session is busy,
    // the request is unusable (unknown mode, a control character in the key or a prefix, an upload block smaller
    // than its size), the local file cannot be opened or created, an upload file is empty, or what the transfer runs
    // on (its I/O context, its thread) cannot be made; the caller fails the transfer then. Never throws.
    virtual bool start(const TCPFileRequest& request);
    // Called on the UI thread: ends the transfer at once in every state and waits for the I/O thread, which has no
    // blocking work of its own (a slow name lookup runs apart and is abandoned). No event follows.
    virtual void stop();

    int state() const { return m_state.load(); }
    // The id of the transfer started last, 0 before the first: unique in the process and never reused, unlike the
    // session's address, so an event still queued from an ended transfer is never taken for a later one. Read by
    // the dispatcher on the I/O thread when it posts an event.
    std::uint64_t id() const { return m_id.load(); }
    // The session's copy of the request: the local file name it chose, the size, the received bytes of a download
    // into memory, the user data. Stable once the transfer has ended, failed or been stopped. After a completed
    // download into a file, localFileName is the name the file really took (numbered when the asked one was taken).
    virtual const TCPFileRequest& request() const { return m_request; }
    std::wstring localPath() const { return m_request.localFolder + m_request.localFileName; }

    // The time-outs of transfers started from now on (tests shorten them); 0 or less restores the default.
    static void SetTimeOuts(int connectMs, int idleMs);

protected:
    // Makes what the transfers run on. It throws when the system has no descriptor left for it; the start then fails
    // (tests make it throw).
    virtual std::unique_ptr<boost::asio::io_context> makeIoContext();

private:
    struct ResolveHandoff;
    using Clock = std::chrono::steady_clock;

    void run();
    bool startResolve();
    void onResolve(unsigned generation, const boost::system::error_code& error,
                   const boost::asio::ip::tcp::endpoint& endpoint);
    void onConnect(unsigned generation, const boost::system::error_code& error);
    void writeSome(const char* data, std::size_t length);
    void onWrite(unsigned generation, const boost::system::error_code& error, std::size_t count);
    void readSome(char* into, std::size_t length);
    void onRead(unsigned generation, const boost::system::error_code& error, std::size_t count);
    void waitForDeadline(Clock::time_point deadline);
    void onDeadline(unsigned generation, const boost::system::error_code& error);
    bool finishDownloadFile();
    void handleReply(const char* bytes, std::size_t count);
    void acceptDownload(int size, const char* rest, std::size_t restCount);
    void handleData(std::size_t count, const char* bytes);
    void sendNextChunk();
    void endSession();
    void failFileWrite();
    void closeFile();
    void report(int type, int code, const std::string& message);
    void report(int type, const boost::system::error_code& error);

    std::atomic<int> m_state{STATE_IDLE};
    std::atomic<std::uint64_t> m_id{0};
    // Made at the first start, not in the constructor: with no descriptor left they cannot be made, and that fails
    // one transfer rather than whatever constructed the session.
    std::unique_ptr<boost::asio::io_context> m_io;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_resolveWork;
    std::shared_ptr<ResolveHandoff> m_resolveHandoff;
    boost::asio::ip::tcp::endpoint m_peer;
    std::optional<boost::asio::ip::tcp::socket> m_socket;
    std::optional<boost::asio::steady_timer> m_timer;
    Clock::time_point m_startTime;
    Clock::time_point m_lastActivity;  // of the I/O thread once the transfer runs
    int m_connectTimeoutMs = kConnectTimeoutMs;
    int m_idleTimeoutMs = kIdleTimeoutMs;
    int m_chunkSize = kChunkSize;
    std::atomic<bool> m_connected{false};
    std::fstream m_file;     // the source of an upload from a file
    CNewFile m_newFile;      // the temporary file of a download into a file
    std::string m_filePath;  // the local file in the file system's encoding
    std::vector<char> m_readBuffer;
    std::vector<char> m_writeBuffer;
    std::size_t m_writeLength = 0;
    std::size_t m_written = 0;
    FileReplyParser m_reply;
    std::mutex m_runLock;  // held by the I/O thread while it runs
    std::shared_ptr<boost::thread> m_thread;
    // Handlers of an earlier transfer of this session may still be queued; they carry their generation and are
    // ignored.
    unsigned m_generation = 0;
    TCPFileRequest m_request;
};
