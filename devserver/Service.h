// The local service as one object: its listeners, the accounts, the open messaging connections and the switches the
// control interface sets. Everything runs on one I/O thread, so nothing here needs a lock.
#pragma once

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "devserver/AccountStore.h"
#include "devserver/FileServer.h"
#include "devserver/ServiceConfig.h"
#include "devserver/SocialStore.h"
#include "devserver/StickerShop.h"
#include "devserver/Switchboard.h"

namespace devserver {

class MessagingConnection;

class Service {
public:
    Service(boost::asio::io_context& io, ServiceConfig config, AccountStore& accounts);

    // Binds every listener (port 0 picks a free one) and starts accepting. Throws when a port cannot be bound.
    void Start();
    void Stop();

    const ServiceConfig& Config() const { return m_config; }
    AccountStore& Accounts() { return m_accounts; }
    // Relations, phone books, rooms and photos, in the same database as the accounts.
    SocialStore& Social() { return *m_social; }
    // Relaying, rooms, relations, the contact list and the friend and search endpoints.
    Switchboard& Board() { return *m_board; }
    // The file server on the file port; exists once Start has run.
    FileServer& Files() { return *m_files; }
    // The sticker catalogue and the sticker files; exists once Start has run.
    StickerShop& Stickers() { return *m_stickers; }
    boost::asio::io_context& Io() { return m_io; }

    // The "A:!:D" reply that points every endpoint type of the country (and of "KR") at this service.
    std::string ServerListReply(const std::string& country) const;
    // The server clock in hundredths of a second.
    static long long ServerClock();

    void Register(const std::shared_ptr<MessagingConnection>& connection);
    void Unregister(const MessagingConnection* connection);
    std::vector<std::shared_ptr<MessagingConnection>> ConnectionsOf(const std::string& userId) const;
    std::vector<std::shared_ptr<MessagingConnection>> Connections() const;
    bool HasKeyedConnection(const std::string& userId) const;

    // Control switches.
    std::set<std::string> refusedUsers;                // their key exchange is answered "N"
    std::optional<std::string> nextKeyExchangeAnswer;  // e.g. a "2" server assignment, sent once instead of the key
    bool hangUpAfterAnswer = false;                    // that answer's connection is closed once it is sent
    // First letter of a client line -> users ("*" for all) whose answer to such a line is cut halfway through, and
    // the connection closed.
    std::map<char, std::set<std::string>> cutReplyOnLine;
    // First letter of a client line -> users ("*" for all) whose connection is dropped when such a line comes in.
    std::map<char, std::set<std::string>> dropOnLine;
    // Web path -> status that its next request is answered with instead of the real answer.
    std::map<std::string, int> nextWebStatus;
    // updater: what the version query offers instead of the configured client version, and the package file the
    // download serves (UPDATE, --update-package).
    struct UpdateOffer {
        std::string version;
        std::string forceupgrade = "N";
        std::optional<std::string> url;  // the reply's url; none: the service's own download address
        std::string packageFile;         // empty: the download answers 404
    };
    std::optional<UpdateOffer> updateOffer;

    // Called for every line a client sends, before it is handled; returns false when the line was consumed (its
    // connection dropped by a switch).
    bool OnClientLine(MessagingConnection& connection, const std::string& line);
    // Hands over the oldest line from the user ("*": anyone) beginning with prefix that no earlier wait took, waiting
    // (asynchronously) for it when none has come yet; done receives it, or nullopt on timeout.
    void WaitForLine(const std::string& userId, const std::string& prefix, int timeoutMs,
                     std::function<void(std::optional<std::string>)> done);

private:
    struct LineWaiter {
        std::string userId;
        std::string prefix;
        std::shared_ptr<boost::asio::steady_timer> timer;
        std::function<void(std::optional<std::string>)> done;
    };

    struct ReceivedLine {
        std::string userId;
        std::string line;
        bool consumed;
    };
    static constexpr std::size_t kHistoryLimit = 10000;

    void Accept(boost::asio::ip::tcp::acceptor& acceptor, std::function<void(boost::asio::ip::tcp::socket)> take);
    void WritePorts();

    boost::asio::io_context& m_io;
    ServiceConfig m_config;
    AccountStore& m_accounts;
    boost::asio::ip::tcp::acceptor m_messaging;
    boost::asio::ip::tcp::acceptor m_web;
    boost::asio::ip::tcp::acceptor m_control;
    boost::asio::ip::tcp::acceptor m_file;
    std::unique_ptr<FileServer> m_files;
    std::unique_ptr<StickerShop> m_stickers;
    std::vector<std::weak_ptr<MessagingConnection>> m_connections;
    std::vector<std::shared_ptr<LineWaiter>> m_waiters;
    std::vector<ReceivedLine> m_history;
    std::unique_ptr<SocialStore> m_social;
    std::unique_ptr<Switchboard> m_board;
};

}  // namespace devserver
