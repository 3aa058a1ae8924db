// The file server of the local service: files of chat messages and stickers ("g" download, "s" upload), small
// profile photos ("p" download, "i" upload) and large ones ("P" download, "I" upload), each kept as one file on disk
// under <data folder>/files/. One connection carries one transfer (see FileConnection). The service decides which
// chat files may be handed out or replaced (mayTransfer). The control interface can make the next transfer of a key
// break off or be answered with a line of its choice.
#pragma once

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

class FileServer {
public:
    // Uploads larger than this are refused before a byte of them is taken: the most a client sends (80 MiB).
    static constexpr long long kUploadLimit = 80LL * 1024 * 1024;

    FileServer(boost::asio::io_context& io, const std::string& dataFolder);

    // Draws a small and a large profile photo for every user id that has none stored yet.
    void AddDemoPhotos(const std::vector<std::string>& userIds);
    // Serves one connection on the file port.
    void Serve(boost::asio::ip::tcp::socket socket);
    // Answers a control command of the file server ("FILECUT", "FILEREPLY", "FILESTAT"); nullopt when the command
    // is none of them.
    std::optional<std::string> Control(const std::string& command, std::string arguments);

    // Other requests share the port (the contact list asks with "P:_<user id>:0"). When set, it sees every first
    // line before the file server does; returning true means it has taken the connection (moved the socket).
    std::function<bool(boost::asio::ip::tcp::socket& socket, const std::string& line)> otherRequest;
    // When set, asked before every transfer whether the key of the store may be downloaded (upload false) or
    // uploaded; false is answered "A:N".
    std::function<bool(const std::string& store, const std::string& key, bool upload)> mayTransfer;

    struct Route {
        std::string store;  // "message", "photo" or "photo-large"
        bool upload = false;
    };
    // What a request's command letter asks for; nullopt for an unknown command.
    static std::optional<Route> RouteOf(const std::string& command);
    // The file of a key in a store; empty for a key that cannot name a file (empty or too long).
    std::string PathOf(const std::string& store, const std::string& key) const;
    // A fresh file in the store for an upload that is not whole yet.
    std::string TemporaryPath(const std::string& store);

    // Switches set through the control interface, each taken by the next request for its key.
    std::optional<long long> TakeCut(const std::string& key);
    std::optional<std::string> TakeReply(const std::string& key);

    boost::asio::io_context& Io() { return m_io; }

private:
    boost::asio::io_context& m_io;
    std::string m_root;
    std::map<std::string, long long> m_cuts;
    std::map<std::string, std::string> m_replies;
    unsigned m_temporaryCount = 0;
};

}  // namespace devserver
