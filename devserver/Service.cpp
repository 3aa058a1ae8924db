/*
 * Runs the local service on one io_context: four listening ports, each handing its sockets to its
 * own kind of handler. Start prepares data and ports, and Stop closes them again. In between,
 * messaging connections register here and pass every received line through OnClientLine before
 * acting on it. That call feeds the line history and the waiters of WaitForLine, and applies
 * one-shot switches that cut a reply or drop the connection.
 */
#include "devserver/Service.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "devserver/ControlConnection.h"
#include "devserver/ContactListConnection.h"
#include "devserver/DemoData.h"
#include "devserver/MessagingConnection.h"
#include "devserver/WebConnection.h"

namespace devserver {

namespace {

// Each step throws on failure, so a taken port ends the start. The address must be a numeric IP,
// and port 0 lets the system choose one.
boost::asio::ip::tcp::acceptor Listen(boost::asio::io_context& io, const std::string& address, std::uint16_t port) {
    boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address(address), port);
    boost::asio::ip::tcp::acceptor acceptor(io);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(boost::asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen();
    return acceptor;
}

}  // namespace

// The database path is read from m_config because config has already been moved from. The
// switchboard is given *m_social, so the store has to be created first.
Service::Service(boost::asio::io_context& io, ServiceConfig config, AccountStore& accounts)
    : m_io(io),
      m_config(std::move(config)),
      m_accounts(accounts),
      m_messaging(io),
      m_web(io),
      m_control(io),
      m_file(io),
      m_social(std::make_unique<SocialStore>((std::filesystem::path(m_config.dataFolder) / "devserver.db").string())),
      m_board(std::make_unique<Switchboard>(*this, *m_social)) {}

void Service::Start() {
    if (!m_config.updatePackage.empty()) {
        // The offered version is the one the package's manifest names (its "version=" line).
        std::ifstream in(m_config.updatePackage, std::ios::binary);
        // Only the first 4096 bytes are searched. A file that cannot be opened yields no bytes and
        // so ends in the same exception, before any port is opened.
        std::string head(4096, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(in.gcount()));
        const std::size_t at = head.find("\nversion=");
        if (at == std::string::npos)
            throw std::runtime_error("no update package: " + m_config.updatePackage);
        const std::size_t end = head.find('\n', at + 1);
        // "\nversion=" is 9 characters long: found at 20 with the next line end at 32, the version
        // is the 3 characters from 29.
        updateOffer = UpdateOffer{head.substr(at + 9, end - at - 9), "N", std::nullopt, m_config.updatePackage};
    }
    m_messaging = Listen(m_io, m_config.bindAddress, m_config.messagingPort);
    m_web = Listen(m_io, m_config.bindAddress, m_config.webPort);
    m_control = Listen(m_io, m_config.bindAddress, m_config.controlPort);
    m_file = Listen(m_io, m_config.bindAddress, m_config.filePort);
    // Replaces a configured port 0 by the real one, which the server list and the ports file must
    // name.
    m_config.messagingPort = m_messaging.local_endpoint().port();
    m_config.webPort = m_web.local_endpoint().port();
    m_config.controlPort = m_control.local_endpoint().port();
    m_config.filePort = m_file.local_endpoint().port();

    Accept(m_messaging, [this](boost::asio::ip::tcp::socket socket) {
        auto connection = std::make_shared<MessagingConnection>(std::move(socket), *this);
        // Registering keeps only a weak reference; the pending read begun by Start is what keeps
        // the connection alive.
        Register(connection);
        connection->Start();
    });
    Accept(m_web, [this](boost::asio::ip::tcp::socket socket) {
        std::make_shared<WebConnection>(std::move(socket), *this)->Start();
    });
    Accept(m_control, [this](boost::asio::ip::tcp::socket socket) {
        std::make_shared<ControlConnection>(std::move(socket), *this)->Start();
    });
    // Comes before the account list is read below, so that accounts added here get photos as well.
    if (m_config.demoWorld)
        AddDemoWorld(m_accounts, *m_social);
    m_files = std::make_unique<FileServer>(m_io, m_config.dataFolder);
    std::vector<std::string> userIds;
    for (const Account& account : m_accounts.All())
        userIds.push_back(account.userId);
    m_files->AddDemoPhotos(userIds);
    m_stickers = std::make_unique<StickerShop>(*m_files, m_config.hostileStickers);
    m_stickers->Install();
    // The contact list shares the file port: its request is "P:_<user id>:0" (a large photo's is "P:<key>:0").
    m_files->otherRequest = [this](boost::asio::ip::tcp::socket& socket, const std::string& line) {
        // Returning false leaves the socket untouched, so the file server can go on with the
        // request.
        if (line.rfind("P:_", 0) != 0)
            return false;
        std::make_shared<ContactListConnection>(std::move(socket), *this)->Answer(line);
        return true;
    };
    // Chat files go only to where their messages went.
    m_files->mayTransfer = [this](const std::string& store, const std::string& key, bool upload) {
        if (store != "message")
            return true;
        return upload ? m_board->MayStoreFile(key) : m_board->MayServeFile(key);
    };
    if (m_config.demoWorld)
        AddDemoMedia(*m_files, m_accounts, *m_social);
    // The port has been listening since above, but its clients are taken only now that m_files and
    // its two hooks are set.
    Accept(m_file, [this](boost::asio::ip::tcp::socket socket) { m_files->Serve(std::move(socket)); });
    // Written last: whoever waits for the ports file finds the service fully set up.
    WritePorts();
}

void Service::Stop() {
    boost::system::error_code ignored;
    m_messaging.close(ignored);
    m_web.close(ignored);
    m_control.close(ignored);
    m_file.close(ignored);
    // Connections() returns a copy holding strong references, which matters because Drop calls
    // Unregister and so changes m_connections during the loop.
    for (auto& connection : Connections())
        connection->Drop();
    m_io.stop();
}

void Service::Accept(boost::asio::ip::tcp::acceptor& acceptor, std::function<void(boost::asio::ip::tcp::socket)> take) {
    // Each completed accept starts the next one, and a failed accept does not end the loop. The
    // acceptor is captured by reference and must outlive it; closing it is what stops the chain.
    acceptor.async_accept([this, &acceptor, take](boost::system::error_code ec, boost::asio::ip::tcp::socket socket) {
        if (ec == boost::asio::error::operation_aborted || !acceptor.is_open())
            return;
        if (!ec)
            take(std::move(socket));
        Accept(acceptor, take);
    });
}

void Service::WritePorts() {
    std::string text = "messaging=" + std::to_string(m_config.messagingPort) + "\n" +
                       "web=" + std::to_string(m_config.webPort) + "\n" +
                       "control=" + std::to_string(m_config.controlPort) + "\n" +
                       "file=" + std::to_string(m_config.filePort) + "\n";
    std::string path = m_config.portsFile.empty() ? (std::filesystem::path(m_config.dataFolder) / "ports").string()
                                                  : m_config.portsFile;
    // Written under another name first, so a reader never sees half a file.
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << text;
    }
    // The stream was closed by the end of its block, so the text is written out before the file
    // gets its final name.
    std::filesystem::rename(temporary, path);
    std::cout << "vorbel-devserver ready: "
              << "messaging=" << m_config.messagingPort << " web=" << m_config.webPort
              << " control=" << m_config.controlPort << " file=" << m_config.filePort << std::endl;
}

// KR is always listed, followed by the asked country if it differs: "KR" gives five entries, "US"
// ten, all pointing at the same host. An empty country would add entries without a code, so
// OnServerInfo substitutes KR.
std::string Service::ServerListReply(const std::string& country) const {
    const std::string host = m_config.publicHost;
    const std::string web = std::to_string(m_config.webPort);
    const std::string file = std::to_string(m_config.filePort);
    const std::string messaging = std::to_string(m_config.messagingPort);
    std::string reply = "A:!:D:" + m_config.listVersion;
    std::vector<std::string> countries = {"KR"};
    if (country != "KR")
        countries.push_back(country);
    for (const auto& cc : countries) {
        reply += ":" + cc + ",SSW," + host + "," + messaging;
        reply += ":" + cc + ",WEB," + host + "," + web;
        reply += ":" + cc + ",PRF_F," + host + "," + file;
        reply += ":" + cc + ",MSG_F," + host + "," + file;
        reply += ":" + cc + ",SC_F," + host + "," + file;
    }
    return reply;
}

long long Service::ServerClock() {
    using namespace std::chrono;
    // Counts hundredths of a second since the Unix epoch: 1500 ms become 150.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 10;
}

void Service::Register(const std::shared_ptr<MessagingConnection>& connection) {
    m_connections.push_back(connection);
}

void Service::Unregister(const MessagingConnection* connection) {
    // Also sweeps out entries whose connection has already gone.
    std::erase_if(m_connections, [&](const std::weak_ptr<MessagingConnection>& weak) {
        auto strong = weak.lock();
        return !strong || strong.get() == connection;
    });
}

std::vector<std::shared_ptr<MessagingConnection>> Service::Connections() const {
    std::vector<std::shared_ptr<MessagingConnection>> all;
    for (const auto& weak : m_connections) {
        if (auto strong = weak.lock())
            all.push_back(strong);
    }
    return all;
}

// A connection has an empty user id until its key exchange is accepted, so it is not found under
// its user before that.
std::vector<std::shared_ptr<MessagingConnection>> Service::ConnectionsOf(const std::string& userId) const {
    std::vector<std::shared_ptr<MessagingConnection>> found;
    for (auto& connection : Connections()) {
        if (connection->UserId() == userId)
            found.push_back(connection);
    }
    return found;
}

bool Service::HasKeyedConnection(const std::string& userId) const {
    for (auto& connection : ConnectionsOf(userId)) {
        if (connection->IsKeyed())
            return true;
    }
    return false;
}

bool Service::OnClientLine(MessagingConnection& connection, const std::string& line) {
    // Before the key exchange the connection has no user yet; the "6" line names it.
    std::string userId = connection.UserId();
    if (userId.empty() && line.rfind("6:", 0) == 0)
        userId = line.substr(2, line.find(':', 2) - 2);
    if (m_history.size() >= kHistoryLimit)
        m_history.erase(m_history.begin());
    m_history.push_back(ReceivedLine{userId, line, false});
    for (auto it = m_waiters.begin(); it != m_waiters.end(); ++it) {
        auto waiter = *it;
        if ((waiter->userId == "*" || waiter->userId == userId) && line.rfind(waiter->prefix, 0) == 0) {
            // A line serves one waiter, the earliest registered that matches, and is then hidden
            // from later WaitForLine calls.
            m_history.back().consumed = true;
            // The waiter leaves the list before done runs, since done may register a new wait. The
            // local copy keeps it alive, and the break is needed because the iterator is no longer
            // valid.
            m_waiters.erase(it);
            waiter->timer->cancel();
            waiter->done(line);
            break;
        }
    }
    if (!line.empty()) {
        auto cut = cutReplyOnLine.find(line[0]);
        if (cut != cutReplyOnLine.end() && (cut->second.count(userId) || cut->second.count("*"))) {
            // Each entry works once, and the user's own goes before "*": with both set, a line
            // from u1 uses up "u1" and leaves "*" for the next match.
            cut->second.erase(cut->second.count(userId) ? userId : std::string("*"));
            if (cut->second.empty())
                cutReplyOnLine.erase(cut);
            // Set before the line is handled, so its reply is the one cut; if it has none, the
            // next line sent is.
            connection.CutNextLine();
        }
        auto drop = dropOnLine.find(line[0]);
        if (drop != dropOnLine.end() && (drop->second.count(userId) || drop->second.count("*"))) {
            drop->second.erase(drop->second.count(userId) ? userId : std::string("*"));
            if (drop->second.empty())
                dropOnLine.erase(drop);
            // The line is already recorded and handed to its waiter, so waiting for it succeeds
            // even though the connection never acts on it.
            connection.Drop();
            return false;
        }
    }
    return true;
}

void Service::WaitForLine(const std::string& userId, const std::string& prefix, int timeoutMs,
                          std::function<void(std::optional<std::string>)> done) {
    // Looks back first, oldest line first, so a line that came before the wait still counts.
    for (auto& received : m_history) {
        if (!received.consumed && (userId == "*" || received.userId == userId) && received.line.rfind(prefix, 0) == 0) {
            received.consumed = true;
            // Posted so that done does not run inside this call; the line is copied because its
            // history entry may be gone by then.
            boost::asio::post(m_io, [done, line = received.line] { done(line); });
            return;
        }
    }
    auto waiter = std::make_shared<LineWaiter>();
    waiter->userId = userId;
    waiter->prefix = prefix;
    waiter->timer = std::make_shared<boost::asio::steady_timer>(m_io, std::chrono::milliseconds(timeoutMs));
    waiter->done = std::move(done);
    m_waiters.push_back(waiter);
    // The handler shares ownership of the waiter, and thereby of the timer. On expiry it removes
    // the waiter first, so a late line cannot match it, and then reports nullopt.
    waiter->timer->async_wait([this, waiter](boost::system::error_code ec) {
        if (ec)
            return;  // cancelled: the line came
        std::erase(m_waiters, waiter);
        waiter->done(std::nullopt);
    });
}

}  // namespace devserver
