/*
 * Serves one file request per connection: it reads a line, decides in OnRequest whether to refuse,
 * download or upload, moves the bytes in chunks and closes. The steps are chained through
 * completion handlers, so one read or write is under way at a time and m_buffer and m_output can
 * be reused. m_left counts the bytes still owed and m_moved those done, against which a cut is
 * measured. An orderly end goes through Finish, which itself leads to Abort for the cleanup.
 */
#include "devserver/FileConnection.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "devserver/FileServer.h"

namespace devserver {

namespace {

// A request line is a command, a key and a size; anything longer is no request.
constexpr std::size_t kMaxRequestLine = 1024;
// A client that stays silent this long is cut off.
constexpr std::chrono::seconds kIdleTimeout{30};

}  // namespace

// The streambuf's maximum size enforces the line limit: when it fills without CR LF, the read in
// Start fails and the connection closes.
FileConnection::FileConnection(boost::asio::ip::tcp::socket socket, FileServer& server)
    : m_socket(std::move(socket)), m_server(server), m_idle(m_server.Io()), m_input(kMaxRequestLine) {}

void FileConnection::Start() {
    Touch();
    auto self = shared_from_this();
    boost::asio::async_read_until(m_socket, m_input, "\r\n", [this, self](boost::system::error_code ec, std::size_t n) {
        if (ec) {
            Abort(false);
            return;
        }
        auto begin = boost::asio::buffers_begin(m_input.data());
        // n counts up to and including CR LF, hence the 2. Bytes after it stay in m_input, where
        // ReceiveChunk picks them up.
        std::string line(begin, begin + static_cast<std::ptrdiff_t>(n - 2));
        m_input.consume(n);
        OnRequest(line);
    });
}

// Setting a new expiry cancels the wait before it, whose handler then sees an error and returns.
// The handler holds only a weak pointer, so the timer does not keep a finished connection alive.
void FileConnection::Touch() {
    m_idle.expires_after(kIdleTimeout);
    std::weak_ptr<FileConnection> weak = weak_from_this();
    m_idle.async_wait([weak](boost::system::error_code ec) {
        if (ec)
            return;
        if (auto self = weak.lock())
            self->Abort(true);
    });
}

void FileConnection::OnRequest(const std::string& line) {
    if (m_server.otherRequest && m_server.otherRequest(m_socket, line)) {
        // The hook has dealt with the request and may still use the socket; m_closed turns a later
        // Abort into a no-op.
        m_closed = true;
        m_idle.cancel();
        return;
    }
    // Splitting at the first and last colon lets a key hold colons: "g:a:b:0" is command g, key
    // "a:b", size 0.
    const std::size_t first = line.find(':');
    const std::size_t last = line.rfind(':');
    auto refuse = [this] { SendLine("A:N", [this] { Finish(); }); };
    if (first == std::string::npos || last == first)
        return refuse();
    const std::string command = line.substr(0, first);
    const std::string key = line.substr(first + 1, last - first - 1);
    const std::string sizeText = line.substr(last + 1);
    // Looked up before the command is checked, so a forced reply also answers a command that would
    // be refused.
    if (auto forced = m_server.TakeReply(key)) {
        SendLine(*forced, [this] { Finish(); });
        return;
    }
    const auto route = FileServer::RouteOf(command);
    const std::string path = route ? m_server.PathOf(route->store, key) : std::string();
    // An unknown command leaves path empty, so route is dereferenced only when it holds a value.
    if (path.empty() || (m_server.mayTransfer && !m_server.mayTransfer(route->store, key, route->upload)))
        return refuse();
    m_cut = m_server.TakeCut(key);
    if (!route->upload)
        return StartDownload(path);
    // Only uploads get here; a download's size field is ignored. At most twelve digits keep stoll
    // from overflowing.
    if (sizeText.empty() || sizeText.size() > 12 || sizeText.find_first_not_of("0123456789") != std::string::npos)
        return refuse();
    const long long size = std::stoll(sizeText);
    if (size > FileServer::kUploadLimit)
        return refuse();
    StartUpload(route->store, path, size);
}

void FileConnection::StartDownload(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        SendLine("A:N", [this] { Finish(); });
        return;
    }
    const auto size = std::filesystem::file_size(path, error);
    m_source.open(path, std::ios::binary);
    if (error || !m_source) {
        SendLine("A:N", [this] { Finish(); });
        return;
    }
    m_left = static_cast<long long>(size);
    SendLine("A:f:" + std::to_string(size), [this] { SendChunk(); });
}

void FileConnection::SendChunk() {
    if (m_left == 0) {
        Finish();
        return;
    }
    long long n = std::min<long long>(m_left, static_cast<long long>(m_buffer.size()));
    // With a cut of 100000 on a 200000-byte file the chunks are 65536 and 34464 bytes, then the
    // connection closes. A cut at or beyond the size changes nothing, since m_left reaches 0
    // first.
    if (m_cut) {
        if (*m_cut - m_moved <= 0) {
            Abort(false);
            return;
        }
        n = std::min(n, *m_cut - m_moved);
    }
    m_source.read(m_buffer.data(), n);
    const std::size_t got = static_cast<std::size_t>(m_source.gcount());
    if (got == 0) {
        Abort(false);
        return;
    }
    auto self = shared_from_this();
    boost::asio::async_write(m_socket, boost::asio::buffer(m_buffer.data(), got),
                             [this, self, got](boost::system::error_code ec, std::size_t) {
                                 if (ec) {
                                     Abort(false);
                                     return;
                                 }
                                 Touch();
                                 m_left -= static_cast<long long>(got);
                                 m_moved += static_cast<long long>(got);
                                 SendChunk();
                             });
}

// The upload grows in a temporary file in the same store, so the final rename stays in one folder
// and an existing file under the key is untouched until then.
void FileConnection::StartUpload(const std::string& store, const std::string& path, long long size) {
    m_targetPath = path;
    m_temporaryPath = m_server.TemporaryPath(store);
    m_target.open(m_temporaryPath, std::ios::binary | std::ios::trunc);
    if (!m_target) {
        m_temporaryPath.clear();
        SendLine("A:N", [this] { Finish(); });
        return;
    }
    m_left = size;
    SendLine("A:s", [this] { ReceiveChunk(); });
}

void FileConnection::ReceiveChunk() {
    if (m_left == 0) {
        // Closing flushes what is still buffered, so a write error may show only now; the check
        // has to come before the rename. An upload of size 0 comes straight here and stores an
        // empty file.
        m_target.close();
        std::error_code error;
        if (m_target.fail())
            error = std::make_error_code(std::errc::io_error);
        if (!error)
            std::filesystem::rename(m_temporaryPath, m_targetPath, error);
        if (error) {
            Abort(true);
            return;
        }
        // Forgotten before Finish, whose closing Abort would otherwise try to delete this path.
        m_temporaryPath.clear();
        SendLine("A:C", [this] { Finish(); });
        return;
    }
    long long room = std::min<long long>(m_left, static_cast<long long>(m_buffer.size()));
    if (m_cut) {
        if (*m_cut - m_moved <= 0) {
            Abort(true);
            return;
        }
        room = std::min(room, *m_cut - m_moved);
    }
    // Bytes that came along with the request line are the upload's first.
    if (m_input.size() > 0) {
        const std::size_t n = boost::asio::buffer_copy(
            boost::asio::buffer(m_buffer.data(), static_cast<std::size_t>(room)), m_input.data());
        m_input.consume(n);
        StoreUpload(n);
        return;
    }
    auto self = shared_from_this();
    m_socket.async_read_some(boost::asio::buffer(m_buffer.data(), static_cast<std::size_t>(room)),
                             [this, self](boost::system::error_code ec, std::size_t n) {
                                 if (ec) {
                                     Abort(false);
                                     return;
                                 }
                                 Touch();
                                 StoreUpload(n);
                             });
}

void FileConnection::StoreUpload(std::size_t count) {
    m_target.write(m_buffer.data(), static_cast<std::streamsize>(count));
    if (!m_target) {
        Abort(true);
        return;
    }
    m_left -= static_cast<long long>(count);
    m_moved += static_cast<long long>(count);
    ReceiveChunk();
}

// The text is kept in m_output because async_write needs it until the handler runs. next runs only
// after a full write; a failed one ends in Abort.
void FileConnection::SendLine(const std::string& line, std::function<void()> next) {
    m_output = line + "\r\n";
    auto self = shared_from_this();
    boost::asio::async_write(m_socket, boost::asio::buffer(m_output),
                             [this, self, next](boost::system::error_code ec, std::size_t) {
                                 if (ec) {
                                     Abort(false);
                                     return;
                                 }
                                 Touch();
                                 next();
                             });
}

// Incoming bytes are thrown away until the client's end or an error arrives. Touch is not called
// here, so a client that keeps sending is still cut off 30 seconds after the last line or chunk.
void FileConnection::Finish() {
    boost::system::error_code ignored;
    m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    auto self = shared_from_this();
    m_socket.async_read_some(boost::asio::buffer(m_buffer), [this, self](boost::system::error_code ec, std::size_t) {
        if (ec) {
            Abort(false);
            return;
        }
        Finish();
    });
}

// Error paths and the normal end both come through here, and m_closed lets only the first call
// act.
void FileConnection::Abort(bool reset) {
    if (m_closed)
        return;
    m_closed = true;
    m_idle.cancel();
    boost::system::error_code ignored;
    // Linger with timeout 0 makes close send a reset instead of a normal end, so the client sees
    // an error.
    if (reset)
        m_socket.set_option(boost::asio::socket_base::linger(true, 0), ignored);
    m_socket.close(ignored);
    m_source.close();
    if (m_target.is_open())
        m_target.close();
    if (!m_temporaryPath.empty()) {
        std::error_code error;
        std::filesystem::remove(m_temporaryPath, error);
        m_temporaryPath.clear();
    }
}

}  // namespace devserver
