/*
 * Runs a transfer as a chain of asynchronous steps on one I/O thread: find the address, connect,
 * write the request line, read the server's answer, move the bytes. Each handler starts the next
 * operation, so at most one read or write is pending and the buffers need no lock. Uploads circle
 * between onWrite and sendNextChunk and end with a second answer; downloads circle between onRead
 * and handleData until the announced size is reached. start() prepares everything before that
 * thread exists, and stop() touches the shared members only after ending it. A generation number
 * carried by every handler separates one transfer from the next, and a single timer watches both
 * connecting and inactivity.
 */
#include "messaging/TCPFileSession.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/SafeFileName.h"
#include "core/TextConversions.h"
#include "messaging/IoThread.h"
#include "messaging/NameLookup.h"

namespace {

// The file servers' users match this text as it stands.
const char kInvalidAck[] = "Invaild Ack received from server";

std::string ReceivedFromServer(const std::string& line) {
    return line + " received from server";
}

// A key or prefix with a line break would smuggle a second request onto the connection.
bool HasControlCharacter(const std::string& text) {
    // The cast matters where char is signed: a byte of 0x80 or more would be negative there,
    // compare as less than 0x20 and get every non-ASCII key refused.
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// Accepts one to five decimal digits and leaves port untouched on failure. The length limit also
// keeps std::stoul from throwing: "65535" passes, "65536" fails the range check, and "123456" is
// turned away before it is converted. A text refused here does not fail the transfer by itself;
// startResolve() then hands host and port to the name lookup.
bool ParsePort(const std::string& text, unsigned short& port) {
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    unsigned long value = std::stoul(text);
    if (value > 65535)
        return false;
    port = static_cast<unsigned short>(value);
    return true;
}

// Counts up from 1, so 0 stays free for a session that has not started a transfer. Atomic because
// sessions may be started on different threads.
std::uint64_t NextTransferId() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// Shared by all sessions. start() copies both values into members, so a change during a transfer
// does not move the deadlines of that transfer.
std::atomic<int> g_connectTimeoutMs{TCPFileSession::kConnectTimeoutMs};
std::atomic<int> g_idleTimeoutMs{TCPFileSession::kIdleTimeoutMs};

}  // namespace

// Connects a name lookup that runs on a thread of its own with the session that asked for it. The session clears
// the link when it stops, so a lookup that finishes later has nobody to tell.
struct TCPFileSession::ResolveHandoff {
    // Held by the lookup's callback from its check of the session until its result is posted, and
    // by stop() while it clears the pointer. Without it the session could be torn down between the
    // check and the use of its I/O context.
    std::mutex lock;
    TCPFileSession* session = nullptr;
    unsigned generation = 0;
};

TCPFileSession::TCPFileSession() : m_readBuffer(kChunkSize, 0) {}

void TCPFileSession::SetTimeOuts(int connectMs, int idleMs) {
    g_connectTimeoutMs = connectMs > 0 ? connectMs : kConnectTimeoutMs;
    g_idleTimeoutMs = idleMs > 0 ? idleMs : kIdleTimeoutMs;
}

std::unique_ptr<boost::asio::io_context> TCPFileSession::makeIoContext() {
    return std::make_unique<boost::asio::io_context>();
}

TCPFileSession::~TCPFileSession() {
    // Inside a destructor the virtual call reaches this class's stop(), not an override. It has to
    // come before the members go, since the I/O thread and the lookup hold plain pointers to this
    // object.
    stop();
}

// The request is checked before anything is changed, so a refused request leaves the session as it
// was. After that come the cleanup, the local file, the first queued work and last the thread.
bool TCPFileSession::start(const TCPFileRequest& request) {
    const int previous = m_state.load();
    if (previous != STATE_IDLE && previous != STATE_ENDED)
        return false;
    if (request.mode < TCPFileRequest::kUploadFile || request.mode > TCPFileRequest::kDownloadMemory)
        return false;
    if (HasControlCharacter(request.fileKey) || HasControlCharacter(request.uploadPrefix) ||
        HasControlCharacter(request.downloadPrefix)) {
        return false;
    }
    // The block may be larger than size; only its first size bytes are sent. A size of 0 is
    // allowed here, unlike for a file: once the server accepts, sendNextChunk() finds nothing left
    // and goes straight to waiting for the final answer.
    if (request.mode == TCPFileRequest::kUploadMemory &&
        (!request.memoryBlock || request.size < 0 ||
         static_cast<std::size_t>(request.size) > request.memoryBlock->size())) {
        return false;
    }
    // Collect what an earlier transfer of this session left: its ended thread, socket and file.
    stop();
    m_state = previous;
    try {
        // Made once and reused by later transfers of the session. m_io is set last, so when it is
        // not null the socket and the timer exist as well.
        if (!m_io) {
            auto io = makeIoContext();
            m_socket.emplace(*io);
            m_timer.emplace(*io);
            m_io = std::move(io);
        }
    } catch (...) {
        // Typically no descriptor left for the context's own.
        m_timer.reset();
        m_socket.reset();
        return false;
    }

    // The copy shares memoryBlock with the caller, and the writes of an upload point straight into
    // it. The block must be neither resized nor changed until the transfer has ended.
    m_request = request;
    m_request.transferred = 0;
    m_id = NextTransferId();
    const bool withFile = request.mode == TCPFileRequest::kUploadFile || request.mode == TCPFileRequest::kDownloadFile;
    m_chunkSize = withFile ? kFileChunkSize : kChunkSize;
    m_readBuffer.assign(static_cast<std::size_t>(m_chunkSize), 0);
    m_writeBuffer.clear();
    m_writeLength = 0;
    m_written = 0;
    m_reply.Reset();
    m_filePath.clear();

    const int mode = m_request.mode;
    if (mode == TCPFileRequest::kUploadFile || mode == TCPFileRequest::kDownloadFile) {
        if (m_request.localFileName.empty()) {
            // The key names the file on the server; here it only suggests a name, which stays inside the folder.
            std::wstring path = MakeSafeFileName(m_request.localFolder, AnsiToWide(m_request.fileKey));
            // Relies on the returned path beginning with localFolder exactly as it was passed:
            // with the folder "in/" and the path "in/a.txt", dropping 3 characters leaves "a.txt".
            m_request.localFileName = path.substr(m_request.localFolder.size());
        }
        m_filePath = WideToUtf8(localPath());
        if (mode == TCPFileRequest::kDownloadFile) {
            // The target name is only a wish until the file is whole; whatever has that name now stays as it is.
            if (!m_newFile.Create(m_request.localFolder))
                return false;
        } else {
            // Unbuffered, so that a failing read shows at the chunk that failed.
            m_file.rdbuf()->pubsetbuf(nullptr, 0);
            m_file.open(m_filePath, std::ios::in | std::ios::binary);
            if (!m_file.is_open()) {
                m_file.clear();
                return false;
            }

            // The length comes from seeking to the end. A failed tellg gives -1 and is refused
            // together with an empty file; the upper limit is there because size and transferred
            // are int, so a file of 3 GiB cannot be sent.
            m_file.seekg(0, std::ios::end);
            const std::streamoff length = m_file.tellg();
            m_file.seekg(0, std::ios::beg);
            if (length <= 0 || length > INT_MAX || !m_file) {
                closeFile();
                return false;
            }
            m_request.size = static_cast<int>(length);
        }
    }

    // Raised before the context can run again, so that handlers left from the transfer before no
    // longer match. restart() is needed because run() returns at once on a context that has been
    // stopped.
    ++m_generation;
    m_io->restart();
    m_connected = false;
    m_state = STATE_RESOLVING;
    m_connectTimeoutMs = g_connectTimeoutMs;
    m_idleTimeoutMs = g_idleTimeoutMs;
    m_startTime = m_lastActivity = Clock::now();
    // The wait and the lookup are set up before the thread exists. run() returns when a context
    // has no work, so it must find some when it begins.
    waitForDeadline(m_startTime + std::chrono::milliseconds(m_connectTimeoutMs));
    // The lock is held while the thread is made, and run() takes the same lock first. No handler
    // can therefore run before m_thread is assigned. If it cannot be had at once, the start fails
    // instead of blocking the caller.
    bool started = startResolve() && m_runLock.try_lock();
    if (started) {
        try {
            m_thread = std::make_shared<boost::thread>([this] { run(); });
        } catch (...) {
            started = false;
        }
        m_runLock.unlock();
    }
    if (!started) {
        // Takes back all that was prepared: the link to the lookup, the queued work, the open or
        // temporary file. stop() leaves STATE_ENDED, so the earlier state is put back after it.
        stop();
        m_state = previous;
    }
    return started;
}

bool TCPFileSession::startResolve() {
    const unsigned generation = m_generation;
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(m_request.host, error);
    unsigned short port = 0;
    if (!error && ParsePort(m_request.port, port)) {
        // A numeric address needs no lookup.
        boost::asio::ip::tcp::endpoint endpoint(address, port);
        // Posted rather than called, so that onResolve() runs on the I/O thread on this path as
        // well as after a lookup.
        boost::asio::post(*m_io, [this, generation, endpoint] { onResolve(generation, {}, endpoint); });
        return true;
    }
    // A name lookup may take long and cannot be interrupted, so it runs on a thread that nothing waits for; the
    // I/O thread stays free to stop at once.
    auto handoff = std::make_shared<ResolveHandoff>();
    handoff->session = this;
    handoff->generation = generation;
    m_resolveHandoff = handoff;
    // The lookup runs outside the context, which does not count it as work. This guard does, and
    // keeps run() from returning before the result is posted; onResolve() gives it up.
    m_resolveWork.emplace(m_io->get_executor());
    try {
        StartDetachedLookup(m_request.host, m_request.port,
                            [handoff](int result, boost::asio::ip::tcp::endpoint endpoint) {
                                std::lock_guard<std::mutex> guard(handoff->lock);
                                if (TCPFileSession* session = handoff->session) {
                                    const unsigned generation = handoff->generation;
                                    boost::asio::post(*session->m_io, [session, generation, result, endpoint] {
                                        session->onResolve(generation, LookupError(result), endpoint);
                                    });
                                }
                            });
    } catch (...) {
        return false;
    }
    return true;
}

// Body of the I/O thread. An exception thrown in a handler, including one from the dispatcher's
// event methods, leaves m_io->run() and arrives here. The session is ended before the report, so
// the dispatcher already sees STATE_ENDED.
void TCPFileSession::run() {
    std::lock_guard<std::mutex> guard(m_runLock);
    try {
        m_io->run();
    } catch (const std::exception& e) {
        // Nothing may end a transfer without a word.
        endSession();
        report(4, -1, e.what());
    } catch (...) {
        endSession();
        report(4, -1, "Exception Occurred at TCPFileSession::run()");
    }
}

void TCPFileSession::onResolve(unsigned generation, const boost::system::error_code& error,
                               const boost::asio::ip::tcp::endpoint& endpoint) {
    if (generation != m_generation)
        return;
    m_resolveWork.reset();
    if (error) {
        report(1, error);
        return;
    }
    m_peer = endpoint;
    m_state = STATE_CONNECTING;
    // async_connect opens the socket itself when it is closed, which is why the socket that stop()
    // closed can serve the next transfer. The timer is left alone: lookup and connection share one
    // time-out counted from the start.
    m_socket->async_connect(m_peer,
                            [this, generation](const boost::system::error_code& e) { onConnect(generation, e); });
}

void TCPFileSession::onConnect(unsigned generation, const boost::system::error_code& error) {
    if (generation != m_generation)
        return;
    if (error) {
        report(2, error);
        return;
    }
    m_connected = true;
    // From here on the transfer fails when nothing moves for the inactivity time-out.
    m_lastActivity = Clock::now();
    waitForDeadline(m_lastActivity + std::chrono::milliseconds(m_idleTimeoutMs));
    // For the key "a.txt" and no prefixes, a download sends "g:a.txt:0" and an upload of 10 bytes
    // sends "s:a.txt:10", each ended by CR LF. The last field of a download is always 0.
    std::string line;
    if (m_request.IsDownload()) {
        line = (m_request.downloadPrefix.empty() ? std::string("g") : m_request.downloadPrefix) + ":" +
               m_request.fileKey + ":0\r\n";
    } else {
        line = (m_request.uploadPrefix.empty() ? std::string("s") : m_request.uploadPrefix) + ":" + m_request.fileKey +
               ":" + std::to_string(m_request.size) + "\r\n";
    }
    // An asynchronous write only refers to its bytes, so the line is copied into a member that
    // outlives this method.
    m_writeBuffer.assign(line.begin(), line.end());
    m_writeLength = m_writeBuffer.size();
    m_written = 0;
    m_state = STATE_REQUEST_SENT;
    writeSome(m_writeBuffer.data(), m_writeLength);
}

// May send fewer bytes than offered; onWrite() gets the count and sees to the rest. The bytes must
// stay in place until then.
void TCPFileSession::writeSome(const char* data, std::size_t length) {
    const unsigned generation = m_generation;
    m_socket->async_write_some(
        boost::asio::buffer(data, length),
        [this, generation](const boost::system::error_code& e, std::size_t n) { onWrite(generation, e, n); });
}

void TCPFileSession::readSome(char* into, std::size_t length) {
    const unsigned generation = m_generation;
    m_socket->async_read_some(
        boost::asio::buffer(into, length),
        [this, generation](const boost::system::error_code& e, std::size_t n) { onRead(generation, e, n); });
}

void TCPFileSession::onWrite(unsigned generation, const boost::system::error_code& error, std::size_t count) {
    if (generation != m_generation || m_state == STATE_ENDED)
        return;
    // would_block is treated as a write that moved nothing: the count is 0, the activity time
    // stays as it is, and the same bytes are offered again below.
    if (error && error != boost::asio::error::would_block) {
        closeFile();
        endSession();
        report(3, error);
        return;
    }
    if (count > 0)
        m_lastActivity = Clock::now();
    if (m_state == STATE_REQUEST_SENT) {
        m_written += count;
        if (m_written < m_writeLength) {
            writeSome(m_writeBuffer.data() + m_written, m_writeLength - m_written);
        } else {
            readSome(m_readBuffer.data(), m_readBuffer.size());
        }
        return;
    }
    if (m_state != STATE_TRANSFERRING)
        return;
    // transferred counts for the whole upload, m_written only within the current file chunk. If
    // the socket takes 40000 bytes of a 65536-byte chunk, sendNextChunk() offers the other 25536
    // from offset 40000, and one progress event follows with 65536.
    m_request.transferred += static_cast<int>(count);
    if (m_request.mode == TCPFileRequest::kUploadFile)
        m_written += count;
    // A chunk from a file that the socket took in parts is reported once, when it is whole.
    const bool chunkDone = m_request.mode != TCPFileRequest::kUploadFile || m_written == m_writeLength;
    if (count > 0 && chunkDone && m_request.dispatcher)
        m_request.dispatcher->onProgress(this, m_request, m_request.transferred, m_request.size);
    sendNextChunk();
}

// Called when the server accepts the upload and after each write. It finishes a partly sent chunk
// before it reads a new one, and once nothing is left it waits for the closing answer. The state
// stays STATE_TRANSFERRING then, by which handleReply() knows the second answer from the first.
void TCPFileSession::sendNextChunk() {
    const std::size_t left = static_cast<std::size_t>(m_request.size - m_request.transferred);
    if (m_request.mode == TCPFileRequest::kUploadMemory) {
        const std::size_t n = std::min(static_cast<std::size_t>(m_chunkSize), left);
        if (n == 0) {
            m_reply.Reset();
            readSome(m_readBuffer.data(), m_readBuffer.size());
            return;
        }
        writeSome(m_request.memoryBlock->data() + m_request.transferred, n);
        return;
    }
    if (m_written < m_writeLength) {
        writeSome(m_writeBuffer.data() + m_written, m_writeLength - m_written);
        return;
    }
    if (left == 0) {
        closeFile();
        m_reply.Reset();
        readSome(m_readBuffer.data(), m_readBuffer.size());
        return;
    }
    // The announced size is what the server waits for: never more, and a file that shrank meanwhile is a failure
    // rather than a transfer both sides wait on forever.
    m_file.read(m_writeBuffer.data(),
                static_cast<std::streamsize>(std::min(static_cast<std::size_t>(m_chunkSize), left)));
    // A short read is sent as it is. If a file announced with 100000 bytes has shrunk to 70000,
    // the reads give 65536, then 4464, then 0, and the 0 ends the transfer as failed.
    const std::size_t got = static_cast<std::size_t>(m_file.gcount());
    if (got == 0) {
        closeFile();
        endSession();
        report(3, -1, "File Read failed");
        return;
    }
    m_writeLength = got;
    m_written = 0;
    writeSome(m_writeBuffer.data(), got);
}

void TCPFileSession::onRead(unsigned generation, const boost::system::error_code& error, std::size_t count) {
    if (generation != m_generation || m_state == STATE_ENDED)
        return;
    // An upload reads nothing but answers. A download reads an answer first and file data from the
    // moment acceptDownload() changes the state.
    const bool awaitingReply = m_state == STATE_REQUEST_SENT || !m_request.IsDownload();
    if (error == boost::asio::error::eof) {
        // The server closed before the end, whether or not part of a reply line had come: a read that failed.
        closeFile();
        endSession();
        report(4, error);
        return;
    }
    if (error) {
        report(4, error);
        return;
    }
    if (count > 0)
        m_lastActivity = Clock::now();
    if (awaitingReply) {
        handleReply(m_readBuffer.data(), count);
    } else if (m_request.mode == TCPFileRequest::kDownloadFile) {
        handleData(count, m_readBuffer.data());
    } else {
        handleData(count, nullptr);  // read straight into the memory block
    }
}

void TCPFileSession::handleReply(const char* bytes, std::size_t count) {
    // Tells how many of the bytes belonged to the answer line. The server may send data right
    // behind it: if the line took 20 of 1400 bytes, the other 1380 are the start of the file and
    // must go on to acceptDownload().
    std::size_t consumed = 0;
    switch (m_reply.Append(bytes, count, consumed)) {
        case FileReplyParser::Step::NeedMore:
            readSome(m_readBuffer.data(), m_readBuffer.size());
            return;
        case FileReplyParser::Step::Invalid:
            report(2, 0, kInvalidAck);
            return;
        case FileReplyParser::Step::Line:
            break;
    }
    const std::string line = m_reply.Line();
    FileReplyParser::Expect expect = FileReplyParser::Expect::UploadFinish;
    if (m_state == STATE_REQUEST_SENT) {
        expect =
            m_request.IsDownload() ? FileReplyParser::Expect::DownloadAnswer : FileReplyParser::Expect::UploadAnswer;
    }
    // Sizes are kept as int, so INT_MAX bounds a download to a file; one into memory has the lower
    // limit.
    const long long limit = m_request.mode == TCPFileRequest::kDownloadMemory ? kMemoryDownloadLimit : INT_MAX;
    const FileReplyParser::Reply reply = FileReplyParser::Interpret(line, expect, limit);
    switch (reply.kind) {
        case FileReplyParser::Kind::DownloadAccepted:
            acceptDownload(reply.size, bytes + consumed, count - consumed);
            return;
        case FileReplyParser::Kind::UploadAccepted:
            m_state = STATE_TRANSFERRING;
            // The buffer still has the length of the request line and must hold a full chunk
            // before the file is read into it. Both counters at 0 make sendNextChunk() take the
            // first chunk instead of finishing an old one.
            m_writeBuffer.assign(static_cast<std::size_t>(m_chunkSize), 0);
            m_writeLength = 0;
            m_written = 0;
            sendNextChunk();
            return;
        case FileReplyParser::Kind::UploadFinished:
            // The session ends before the event goes out, so the dispatcher finds STATE_ENDED and
            // a settled request.
            endSession();
            if (m_request.dispatcher)
                m_request.dispatcher->onCompleted(this, m_request);
            return;
        case FileReplyParser::Kind::NotAnAck:
            report(2, 0, ReceivedFromServer(line));
            return;
        case FileReplyParser::Kind::Refused:
            closeFile();
            endSession();
            report(6, 0, ReceivedFromServer(line));
            return;
        case FileReplyParser::Kind::SizeOverLimit:
            closeFile();
            endSession();
            report(6, 0, ReceivedFromServer(line) + " (size over the limit)");
            return;
    }
}

void TCPFileSession::acceptDownload(int size, const char* rest, std::size_t restCount) {
    m_request.size = size;
    m_state = STATE_TRANSFERRING;
    const std::size_t first = std::min(restCount, static_cast<std::size_t>(size));
    if (m_request.mode == TCPFileRequest::kDownloadMemory) {
        try {
            m_request.memoryBlock = std::make_shared<std::vector<char>>(static_cast<std::size_t>(size));
        } catch (const std::bad_alloc&) {
            endSession();
            report(7, -1, "Memory allocation failed");
            return;
        }
        if (first > 0)
            std::memcpy(m_request.memoryBlock->data(), rest, first);
        // Called even when no data came with the answer: it starts the first read, or completes a
        // download of size 0 at once. The bytes are already in the block, hence the null pointer.
        handleData(first, nullptr);
        return;
    }
    handleData(first, rest);
}

// Takes in the bytes of one read and asks for the next. bytes is null for a download into memory,
// where the data already lies in its place.
void TCPFileSession::handleData(std::size_t count, const char* bytes) {
    const std::size_t expected = static_cast<std::size_t>(m_request.size - m_request.transferred);
    count = std::min(count, expected);  // bytes past the announced size are no part of the file
    if (count > 0) {
        m_request.transferred += static_cast<int>(count);
        if (m_request.mode == TCPFileRequest::kDownloadFile && !m_newFile.Write(bytes, count)) {
            failFileWrite();
            return;
        }
    }
    if (m_request.dispatcher)
        m_request.dispatcher->onProgress(this, m_request, m_request.transferred, m_request.size);
    if (m_request.transferred == m_request.size) {
        // The file gets its final name before the completion event, so the dispatcher reads the
        // name it really took. A failed move counts as a failed write.
        if (m_request.mode == TCPFileRequest::kDownloadFile && !finishDownloadFile()) {
            failFileWrite();
            return;
        }
        endSession();
        if (m_request.dispatcher)
            m_request.dispatcher->onCompleted(this, m_request);
        return;
    }
    // expected still includes the bytes just taken. With 99000 expected and 65536 received, 33464
    // are left and no more are asked for. This keeps a read into the memory block from running
    // past its end; it is never 0, since a full transfer has returned above.
    const std::size_t want = std::min(static_cast<std::size_t>(m_chunkSize), expected - count);
    if (m_request.mode == TCPFileRequest::kDownloadFile) {
        readSome(m_readBuffer.data(), want);
    } else {
        readSome(m_request.memoryBlock->data() + m_request.transferred, want);
    }
}

bool TCPFileSession::finishDownloadFile() {
    // Closed before the move, so that a failure showing only at the close still counts and no
    // incomplete file gets the final name.
    if (!m_newFile.Close())
        return false;
    const std::wstring path = MoveToSafeFileName(m_newFile.TemporaryPath(), m_request.localFolder,
                                                 m_request.localFileName, m_request.replaceExisting);
    if (path.empty())
        return false;
    m_newFile.Released();
    // localPath() joins folder and name without adding anything, so the stored folder must end
    // with a separator. Given "in" and the path "in/a.txt", the folder becomes "in/" and the name
    // "a.txt".
    std::wstring folder = m_request.localFolder;
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\')
        folder += L'/';
    m_request.localFolder = folder;
    m_request.localFileName = path.substr(folder.size());
    m_filePath = WideToUtf8(path);
    return true;
}

void TCPFileSession::failFileWrite() {
    // A file that could not be written whole is no download: the transfer ends with the failure, and its
    // temporary file goes with it (in report).
    closeFile();
    endSession();
    report(7, -1, "File Write failed");
}

void TCPFileSession::waitForDeadline(Clock::time_point deadline) {
    const unsigned generation = m_generation;
    // Setting a new expiry cancels the wait in progress; its handler then comes with
    // operation_aborted and is dropped in onDeadline().
    m_timer->expires_at(deadline);
    m_timer->async_wait([this, generation](const boost::system::error_code& e) { onDeadline(generation, e); });
}

void TCPFileSession::onDeadline(unsigned generation, const boost::system::error_code& error) {
    if (generation != m_generation || error == boost::asio::error::operation_aborted)
        return;
    const int state = m_state;
    if (state == STATE_ENDED || state == STATE_IDLE)
        return;
    const bool connecting = state == STATE_RESOLVING || state == STATE_CONNECTING;
    // Worked out afresh, since moving data only updates m_lastActivity and does not touch the
    // timer. With a time-out of 30 s and the last byte at 20 s, the wait ending at 30 s finds a
    // deadline of 50 s and waits 20 s more.
    const Clock::time_point deadline = connecting ? m_startTime + std::chrono::milliseconds(m_connectTimeoutMs)
                                                  : m_lastActivity + std::chrono::milliseconds(m_idleTimeoutMs);
    if (Clock::now() < deadline) {
        // Data moved since the wait began: wait for the rest of the new period.
        waitForDeadline(deadline);
        return;
    }
    int type = 4;  // waiting for the server's answer or data
    // The type names the step that stalled. An upload whose bytes have all gone is waiting for the
    // closing answer, so it keeps type 4.
    if (state == STATE_RESOLVING)
        type = 1;
    else if (state == STATE_CONNECTING)
        type = 2;
    else if (state == STATE_TRANSFERRING && !m_request.IsDownload() && m_request.transferred < m_request.size)
        type = 3;
    closeFile();
    endSession();
    report(type, boost::asio::error::timed_out);
}

// Runs on the I/O thread. Stopping the context does not interrupt the handler that called this, so
// the caller can still report or announce completion; after it, run() returns. The socket is shut
// down here but closed only in stop().
void TCPFileSession::endSession() {
    m_connected = false;
    boost::system::error_code ignored;
    m_socket->shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    m_timer->cancel();
    m_state = STATE_ENDED;
    m_io->stop();
}

void TCPFileSession::closeFile() {
    if (m_file.is_open())
        m_file.close();
    // Clears the end-of-file and failure flags that the last read may have left on the stream,
    // which a later transfer uses again.
    m_file.clear();
}

// Types used here: 1 lookup, 2 connection or an unusable answer, 3 sending or reading the source
// file, 4 receiving or an exception, 6 refused by the server, 7 no memory or a failed file write.
// code is the system's error value, 0 for an answer of the server, or -1 for a local failure.
void TCPFileSession::report(int type, int code, const std::string& message) {
    // Nothing follows a failure: no time-out, and no piece of a download (only the temporary file it made goes).
    if (m_timer)
        m_timer->cancel();
    m_newFile.Discard();
    if (m_request.dispatcher)
        m_request.dispatcher->onError(this, type, code, message);
}

void TCPFileSession::report(int type, const boost::system::error_code& error) {
    report(type, error.value(), error.message());
}

void TCPFileSession::stop() {
    try {
        // The guard's scope ends before the handoff is reset, because dropping the last reference
        // destroys the mutex. A lookup finishing later finds a null session and posts nothing.
        if (m_resolveHandoff) {
            std::lock_guard<std::mutex> guard(m_resolveHandoff->lock);
            m_resolveHandoff->session = nullptr;
        }
        m_resolveHandoff.reset();
        if (m_io)
            m_io->stop();
        // Socket, timer and files are used by the I/O thread without a lock, so they may be
        // touched only after this line.
        EndIoThread(m_thread);
        m_resolveWork.reset();
        boost::system::error_code ignored;
        if (m_socket) {
            // True only when endSession() has not shut the connection down already.
            if (m_connected.exchange(false))
                m_socket->shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
            m_socket->close(ignored);
        }
        if (m_timer)
            m_timer->cancel();
        closeFile();
        // A download that was stopped before its end leaves nothing behind; a completed one has moved its file.
        m_newFile.Discard();
    } catch (...) {
        // Stopping never fails the caller.
    }
    // A session that has never run stays STATE_IDLE, so stop() can be called at any time, also
    // repeatedly.
    if (m_state != STATE_IDLE)
        m_state = STATE_ENDED;
}
