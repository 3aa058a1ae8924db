/*
 * Keeps files in three store folders and maps protocol commands and client keys to paths in them.
 * Serve starts a FileConnection, which comes back here to resolve its request through RouteOf and
 * PathOf. Control lets tests prepare cuts and forced replies by key; they wait in m_cuts and
 * m_replies until a connection takes them.
 */
#include "devserver/FileServer.h"

#include <filesystem>
#include <fstream>

#include "devserver/Codec.h"
#include "devserver/ControlText.h"
#include "devserver/FileConnection.h"
#include "devserver/PhotoDrawing.h"

namespace devserver {

namespace {

// RouteOf's table has to name stores from this list: the constructor creates these folders, and
// FILESTAT accepts no others.
const char* const kStores[] = {"message", "photo", "photo-large"};

// Keys come from clients: on disk they keep only letters, digits and "_-@." (a dot not first), everything else
// is written as %XX, so no key can leave its store or name a hidden or special file.
std::string EncodeKey(const std::string& key) {
    // "a/b" becomes "a%2Fb" and ".." becomes "%2E.". The percent sign is encoded as well, so two
    // different keys do not get the same name.
    static const char hex[] = "0123456789ABCDEF";
    std::string name;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const auto c = static_cast<unsigned char>(key[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '@' || (c == '.' && i > 0);
        if (plain) {
            name.push_back(static_cast<char>(c));
        } else {
            name.push_back('%');
            name.push_back(hex[c >> 4]);
            name.push_back(hex[c & 15]);
        }
    }
    return name;
}

}  // namespace

FileServer::FileServer(boost::asio::io_context& io, const std::string& dataFolder)
    : m_io(io), m_root((std::filesystem::path(dataFolder) / "files").string()) {
    for (const char* store : kStores)
        std::filesystem::create_directories(std::filesystem::path(m_root) / store);
}

void FileServer::AddDemoPhotos(const std::vector<std::string>& userIds) {
    struct Kind {
        const char* store;
        int size;
    };
    const Kind kinds[] = {{"photo", 160}, {"photo-large", 480}};
    for (const std::string& userId : userIds) {
        for (const Kind& kind : kinds) {
            const std::string path = PathOf(kind.store, userId);
            std::error_code error;
            // An existing file is left as it is, so a photo uploaded by a client is not replaced
            // by a drawn one.
            if (path.empty() || std::filesystem::exists(path, error))
                continue;
            const std::string png = DrawProfilePhotoPng(userId, kind.size);
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(png.data(), static_cast<std::streamsize>(png.size()));
        }
    }
}

void FileServer::Serve(boost::asio::ip::tcp::socket socket) {
    // The connection keeps itself alive through its handlers but refers to this server, which must
    // outlive it.
    std::make_shared<FileConnection>(std::move(socket), *this)->Start();
}

std::optional<FileServer::Route> FileServer::RouteOf(const std::string& command) {
    static const std::map<std::string, Route> routes = {
        {"g", {"message", false}}, {"s", {"message", true}},      {"p", {"photo", false}},
        {"i", {"photo", true}},    {"P", {"photo-large", false}}, {"I", {"photo-large", true}},
    };
    auto found = routes.find(command);
    if (found == routes.end())
        return std::nullopt;
    return found->second;
}

std::string FileServer::PathOf(const std::string& store, const std::string& key) const {
    // The empty string means the key is refused, so callers test for it before touching the disk.
    // The limit counts the key's bytes before encoding.
    if (key.empty() || key.size() > 200)
        return std::string();
    return (std::filesystem::path(m_root) / store / EncodeKey(key)).string();
}

// The counter keeps uploads running at the same time apart.
std::string FileServer::TemporaryPath(const std::string& store) {
    // A leading dot: no encoded key starts with one.
    return (std::filesystem::path(m_root) / store / (".upload-" + std::to_string(++m_temporaryCount))).string();
}

std::optional<long long> FileServer::TakeCut(const std::string& key) {
    auto found = m_cuts.find(key);
    if (found == m_cuts.end())
        return std::nullopt;
    long long bytes = found->second;
    // Removed on use, so one FILECUT affects one request and a retry goes through.
    m_cuts.erase(found);
    return bytes;
}

std::optional<std::string> FileServer::TakeReply(const std::string& key) {
    auto found = m_replies.find(key);
    if (found == m_replies.end())
        return std::nullopt;
    std::string line = found->second;
    m_replies.erase(found);
    return line;
}

// An empty optional means the command is not one of these, while wrong use of a known command
// gives an ERR line.
std::optional<std::string> FileServer::Control(const std::string& command, std::string arguments) {
    if (command == "FILECUT") {
        const std::string key = Word(arguments);
        const std::string bytes = Word(arguments);
        // At most 15 digits, which stoll can hold. A second FILECUT for a key replaces the first.
        if (key.empty() || bytes.empty() || bytes.find_first_not_of("0123456789") != std::string::npos ||
            bytes.size() > 15) {
            return std::string("ERR usage: FILECUT <key> <bytes>");
        }
        m_cuts[key] = std::stoll(bytes);
        return std::string("OK");
    }
    if (command == "FILEREPLY") {
        const std::string key = Word(arguments);
        if (key.empty())
            return std::string("ERR usage: FILEREPLY <key> <line>");
        // The whole rest of the line is the reply, spaces included. An escaped CR LF in it puts
        // further bytes after the first line, and SendLine still adds its own CR LF at the end.
        m_replies[key] = Unescape(arguments);
        return std::string("OK");
    }
    if (command == "FILESTAT") {
        const std::string store = Word(arguments);
        const std::string key = Word(arguments);
        // PathOf encodes the key but not the store, so the store name must be checked here first.
        bool known = false;
        for (const char* s : kStores)
            known = known || store == s;
        const std::string path = known ? PathOf(store, key) : std::string();
        std::error_code error;
        if (path.empty() || !std::filesystem::is_regular_file(path, error))
            return std::string("ERR no such file");
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return "OK " + std::to_string(bytes.size()) + " " + Md5Hex(bytes);
    }
    return std::nullopt;
}

}  // namespace devserver
