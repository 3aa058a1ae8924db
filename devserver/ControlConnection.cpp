#include "devserver/ControlConnection.h"

#include <filesystem>
#include <istream>
#include <sstream>
#include <system_error>

#include "devserver/ChatMedia.h"
#include "devserver/Codec.h"
#include "devserver/ControlText.h"
#include "devserver/DemoData.h"
#include "devserver/MessagingConnection.h"
#include "devserver/Service.h"
#include "devserver/Switchboard.h"

namespace devserver {

namespace {

// Room for a command that carries the longest line a client may send (1 MiB), escaped; a longer one ends the
// connection instead of growing the buffer without end.
constexpr std::size_t kMaxCommandLine = 4 * 1024 * 1024;

}  // namespace

ControlConnection::ControlConnection(boost::asio::ip::tcp::socket socket, Service& service)
    : m_socket(std::move(socket)), m_service(service), m_input(kMaxCommandLine) {}

void ControlConnection::Start() {
    ReadCommand();
}

void ControlConnection::ReadCommand() {
    auto self = shared_from_this();
    boost::asio::async_read_until(m_socket, m_input, '\n', [this, self](boost::system::error_code ec, std::size_t) {
        if (ec)
            return;
        std::istream in(&m_input);
        std::string command;
        std::getline(in, command);
        if (!command.empty() && command.back() == '\r')
            command.pop_back();
        Execute(command);
    });
}

void ControlConnection::Reply(const std::string& text) {
    m_output = text + "\n";
    auto self = shared_from_this();
    boost::asio::async_write(m_socket, boost::asio::buffer(m_output),
                             [this, self](boost::system::error_code ec, std::size_t) {
                                 if (!ec)
                                     ReadCommand();
                             });
}

void ControlConnection::Execute(const std::string& line) {
    std::string rest = line;
    const std::string command = Word(rest);
    const ServiceConfig& config = m_service.Config();

    if (command == "PING") {
        // The data folder follows, resolved, so a caller that found the port in a folder's ports file can tell
        // whether this service is that folder's or another's that took the same ports later.
        std::error_code error;
        std::filesystem::path folder = std::filesystem::absolute(config.dataFolder, error);
        if (error)
            folder = config.dataFolder;
        std::filesystem::path resolved = std::filesystem::weakly_canonical(folder, error);
        if (!error)
            folder = resolved;
        return Reply("OK pong " + Escape(folder.string()));
    }
    if (command == "PORTS") {
        return Reply("OK messaging=" + std::to_string(config.messagingPort) + " web=" + std::to_string(config.webPort) +
                     " control=" + std::to_string(config.controlPort) + " file=" + std::to_string(config.filePort));
    }
    if (command == "USERS") {
        std::string users;
        for (auto& connection : m_service.Connections()) {
            if (!connection->IsKeyed())
                continue;
            if (!users.empty())
                users += ",";
            users += connection->UserId() + (connection->IsLoggedIn() ? "+" : "");
        }
        return Reply("OK " + users);
    }
    if (command == "SEND") {
        const std::string user = Word(rest);
        auto connections = m_service.ConnectionsOf(user);
        for (auto& connection : connections)
            connection->SendLine(rest);
        return Reply(connections.empty() ? "ERR no connection of " + user : "OK " + std::to_string(connections.size()));
    }
    if (command == "DROP") {
        auto connections = m_service.ConnectionsOf(Word(rest));
        for (auto& connection : connections)
            connection->Drop();
        return Reply("OK " + std::to_string(connections.size()));
    }
    if (command == "DROPON") {
        const std::string letter = Word(rest);
        const std::string user = Word(rest);
        if (letter.size() != 1 || user.empty())
            return Reply("ERR usage: DROPON <letter> <user|*>");
        m_service.dropOnLine[letter[0]].insert(user);
        return Reply("OK");
    }
    if (command == "REFUSE" || command == "ACCEPT") {
        const std::string user = Word(rest);
        if (user.empty())
            return Reply("ERR usage: " + command + " <user>");
        if (command == "REFUSE") {
            m_service.refusedUsers.insert(user);
        } else {
            m_service.refusedUsers.erase(user);
        }
        return Reply("OK");
    }
    if (command == "ASSIGN" || command == "ASSIGNCLOSE") {
        if (rest.empty())
            return Reply("ERR usage: " + command + " <line>");
        m_service.nextKeyExchangeAnswer = Unescape(rest);
        m_service.hangUpAfterAnswer = command == "ASSIGNCLOSE";
        return Reply("OK");
    }
    if (command == "CUTON") {
        const std::string letter = Word(rest);
        const std::string user = Word(rest);
        if (letter.size() != 1 || user.empty())
            return Reply("ERR usage: CUTON <letter> <user|*>");
        m_service.cutReplyOnLine[letter[0]].insert(user);
        return Reply("OK");
    }
    if (command == "WEBSTATUS") {
        const std::string path = Word(rest);
        int status = std::atoi(Word(rest).c_str());
        if (path.empty() || status < 100 || status > 599)
            return Reply("ERR usage: WEBSTATUS <path> <status>");
        m_service.nextWebStatus[path] = status;
        return Reply("OK");
    }
    // updater
    if (command == "UPDATE") {
        const std::string version = Word(rest);
        if (version == "OFF") {
            m_service.updateOffer.reset();
            return Reply("OK");
        }
        Service::UpdateOffer offer;
        offer.version = version;
        offer.forceupgrade = Word(rest);
        const std::string file = Word(rest);
        const std::string url = Word(rest);
        if (version.empty() || offer.forceupgrade.empty() || file.empty())
            return Reply(
                "ERR usage: UPDATE <version> <forceupgrade> <package file or -> [url or - for none] | UPDATE OFF");
        if (file != "-")
            offer.packageFile = file;
        if (!url.empty())
            offer.url = url == "-" ? std::string() : url;
        m_service.updateOffer = offer;
        return Reply("OK");
    }
    if (command == "ADDUSER") {
        const std::string user = Word(rest);
        const std::string password = Word(rest);
        const std::string name = Word(rest);
        if (user.empty() || password.empty() || name.empty()) {
            return Reply("ERR usage: ADDUSER <user> <password> <name> [status]");
        }
        if (!IsLineSafeName(name))
            return Reply("ERR a name cannot hold ':' or ','");
        m_service.Accounts().Put(user, password, name, rest);
        return Reply("OK");
    }
    if (command == "SEARCHID") {
        const std::string user = Word(rest);
        const std::string id = Word(rest);
        if (user.empty() || id.empty())
            return Reply("ERR usage: SEARCHID <user> <search id>");
        if (!m_service.Accounts().SetSearchId(user, id))
            return Reply("ERR no such user, an id of another account, or not 4 to 20 letters and digits");
        return Reply("OK");
    }
    if (command == "SEED") {
        const std::string user = Word(rest);
        const std::string password = Word(rest);
        const int friends = std::atoi(Word(rest).c_str());
        const int rooms = std::atoi(Word(rest).c_str());
        if (user.empty() || password.empty() || friends < 0 || rooms < 0 || friends > 100000 || rooms > 10000)
            return Reply("ERR usage: SEED <user> <password> <friends> <rooms>");
        SeedAccount(m_service.Accounts(), m_service.Social(), user, password, friends, rooms);
        return Reply("OK");
    }
    if (command == "WAITLINE") {
        const std::string user = Word(rest);
        int timeout = std::atoi(Word(rest).c_str());
        if (user.empty() || timeout <= 0)
            return Reply("ERR usage: WAITLINE <user|*> <timeout ms> <prefix>");
        auto self = shared_from_this();
        m_service.WaitForLine(user, rest, timeout, [this, self](std::optional<std::string> received) {
            Reply(received ? "OK " + Escape(*received) : std::string("ERR timeout"));
        });
        return;
    }
    if (command == "ACT") {
        const std::string user = Word(rest);
        if (user.empty() || rest.empty())
            return Reply("ERR usage: ACT <user> <line>");
        if (!m_service.Accounts().Find(user))
            return Reply("ERR no such user " + user);
        m_service.Board().OnLine(user, nullptr, Unescape(rest));
        return Reply("OK");
    }
    if (command == "PROFILE") {
        // The user changes the profile as a client would: its friends and its other connections hear of it.
        const std::string user = Word(rest);
        const std::string what = Word(rest);
        const char* kind = what == "name" ? "N" : what == "status" ? "S" : what == "photo" ? "I" : nullptr;
        if (user.empty() || !kind)
            return Reply("ERR usage: PROFILE <user> <name|status|photo> <value>");
        if (!m_service.Accounts().Find(user))
            return Reply("ERR no such user " + user);
        if (what == "name" && !IsLineSafeName(Unescape(rest)))
            return Reply("ERR a name cannot hold ':' or ','");
        const std::string clock = std::to_string(Service::ServerClock());
        m_service.Board().OnLine(user, nullptr, "S:" + user + ":" + clock + ":" + kind + ":" + Unescape(rest));
        return Reply("OK");
    }
    if (command == "JOIN") {
        // A member of the room invites the others into it.
        const std::string room = Word(rest);
        const std::string inviter = Word(rest);
        if (room.empty() || inviter.empty() || rest.empty())
            return Reply("ERR usage: JOIN <room> <inviter> <member>[,<member>...]");
        if (!m_service.Accounts().Find(inviter))
            return Reply("ERR no such user " + inviter);
        std::string line = "I:" + room + ":" + std::to_string(Service::ServerClock()) + "_" + inviter + ":x";
        std::stringstream members(rest);
        for (std::string member; std::getline(members, member, ',');) {
            if (!member.empty())
                line += "," + member + ":x";
        }
        m_service.Board().OnLine(inviter, nullptr, line);
        return Reply("OK");
    }
    if (command == "LEAVE") {
        const std::string user = Word(rest);
        const std::string room = Word(rest);
        if (user.empty() || room.empty())
            return Reply("ERR usage: LEAVE <user> <room>");
        if (!m_service.Accounts().Find(user))
            return Reply("ERR no such user " + user);
        m_service.Board().OnLine(user, nullptr,
                                 "E:" + room + ":" + std::to_string(Service::ServerClock()) + "_" + user);
        return Reply("OK");
    }
    if (command == "TYPING") {
        const std::string user = Word(rest);
        const std::string target = Word(rest);
        if (user.empty() || target.empty())
            return Reply("ERR usage: TYPING <user> <room or peer>");
        return Reply(m_service.Board().Typing(user, target) ? "OK" : "ERR no such room or peer");
    }
    if (command == "SENDMEDIA") {
        // The user sends a picture, file, voice message or video of generated content, as its client would after the
        // upload.
        const std::string user = Word(rest), target = Word(rest), letter = Word(rest), name = Word(rest);
        const std::string bytes = Word(rest);
        if (user.empty() || target.empty() || letter.size() != 1 ||
            std::string("IFAV").find(letter) == std::string::npos || name.empty() || bytes.empty() ||
            bytes.size() > 12 || bytes.find_first_not_of("0123456789") != std::string::npos) {
            return Reply("ERR usage: SENDMEDIA <user> <room or peer> <I|F|A|V> <name> <bytes>");
        }
        if (!m_service.Accounts().Find(user))
            return Reply("ERR no such user " + user);
        const long long clock = Service::ServerClock();
        const std::string stamp = std::to_string(clock);
        if (m_service.Board().MessageLine(user, target, stamp, "T:").empty())
            return Reply("ERR no such room or peer");
        auto message = StoreMediaMessage(m_service.Files(), user, clock, letter[0], Unescape(name), std::stoll(bytes));
        if (!message)
            return Reply("ERR cannot store " + bytes + " bytes");
        m_service.Board().OnLine(user, nullptr, m_service.Board().MessageLine(user, target, stamp, message->content));
        return Reply("OK " + message->key);
    }
    if (command == "CONTACTCUT") {
        const std::string user = Word(rest);
        if (user.empty())
            return Reply("ERR usage: CONTACTCUT <user|*>");
        m_service.Board().cutContactList.insert(user);
        return Reply("OK");
    }
    if (command == "QUIT") {
        boost::system::error_code ignored;
        boost::asio::write(m_socket, boost::asio::buffer(std::string("OK\n")), ignored);
        m_service.Stop();
        return;
    }
    if (auto answer = m_service.Files().Control(command, rest))
        return Reply(*answer);
    if (auto answer = m_service.Stickers().Control(command, rest))
        return Reply(*answer);
    Reply("ERR unknown command " + command);
}

}  // namespace devserver
