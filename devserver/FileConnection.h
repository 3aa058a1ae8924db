// One connection on the file port. The client sends one request line, "<command>:<key>:<size>" and CR LF; a
// download is answered "A:f:<size>" and CR LF followed by the file's bytes, an upload "A:s", after which the client
// sends exactly the announced bytes and gets "A:C" once the file is stored. Anything the server will not do is
// answered "A:N" (no such file, an unknown command, a bad size).
#pragma once

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <array>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace devserver {

class FileServer;

class FileConnection : public std::enable_shared_from_this<FileConnection> {
public:
    FileConnection(boost::asio::ip::tcp::socket socket, FileServer& server);
    void Start();

private:
    void OnRequest(const std::string& line);
    void StartDownload(const std::string& path);
    void SendChunk();
    void StartUpload(const std::string& store, const std::string& path, long long size);
    void ReceiveChunk();
    void StoreUpload(std::size_t count);
    // Writes a line (CR LF added), then runs next.
    void SendLine(const std::string& line, std::function<void()> next);
    // Closes the sending side and waits for the client to close, so the last bytes are not lost to a reset.
    void Finish();
    void Abort(bool reset);
    void Touch();

    boost::asio::ip::tcp::socket m_socket;
    FileServer& m_server;
    boost::asio::steady_timer m_idle;
    boost::asio::streambuf m_input;
    std::string m_output;
    std::array<char, 64 * 1024> m_buffer{};
    std::ifstream m_source;
    std::ofstream m_target;
    std::string m_targetPath;     // the finished upload's file
    std::string m_temporaryPath;  // where the upload grows until it is whole
    long long m_left = 0;
    std::optional<long long> m_cut;  // bytes after which the control interface wants the transfer broken off
    long long m_moved = 0;
    bool m_closed = false;
};

}  // namespace devserver
