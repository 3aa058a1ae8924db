// The local service as a client meets it: one connection per input to the port the first byte chooses, carrying
// the rest of the input. Messaging lines go plain, or keyed after a real key exchange and login (so the lines between
// users reach the switchboard); the file port takes file requests and contact-list requests; the control port its
// commands; the web port HTTP requests. The service runs in this process on its own I/O thread, so a sanitizer sees
// its faults; it keeps its state between inputs, as a running service does.
#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "devserver/AccountStore.h"
#include "devserver/Codec.h"
#include "devserver/Service.h"
#include "devserver/ServerLineCodec.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr const char* kUser = "01012345678";
constexpr const char* kPassword = "vorbel1234";

struct Running {
    Running() : accounts((vorbel_fuzz::Folder() / "devserver.db").string()), service(io, Config(), accounts) {
        service.Start();
        thread = std::thread([this] { io.run(); });
        thread.detach();
    }
    static devserver::ServiceConfig Config() {
        devserver::ServiceConfig config;
        config.messagingPort = config.webPort = config.controlPort = config.filePort = 0;
        config.dataFolder = (vorbel_fuzz::Folder() / "service").string();
        std::filesystem::create_directories(config.dataFolder);
        return config;
    }
    devserver::AccountStore accounts;
    boost::asio::io_context io;
    devserver::Service service;
    std::thread thread;
};

using Clock = std::chrono::steady_clock;

class Connection {
public:
    explicit Connection(std::uint16_t port) : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            std::abort();  // the service listens on loopback: not reaching it is the harness's fault
    }
    ~Connection() { ::close(m_fd); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Writes what the service takes before the deadline; false when it stopped taking.
    bool Write(const std::string& bytes, Clock::time_point deadline) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            if (!Wait(POLLOUT, deadline))
                return false;
            const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Reads until the text appears, the service closes or the deadline passes.
    std::string ReadUntil(const std::string& text, Clock::time_point deadline) {
        std::string received;
        char buffer[4096];
        while (text.empty() || received.find(text) == std::string::npos) {
            if (!Wait(POLLIN, deadline))
                break;
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return received;
    }
    void EndWriting() { ::shutdown(m_fd, SHUT_WR); }

private:
    bool Wait(short events, Clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{m_fd, events, 0};
        return ::poll(&p, 1, static_cast<int>(left)) > 0;
    }
    int m_fd;
};

// Key exchange and login as the client does them; the codec then keys what the input sends.
bool LogIn(Connection& connection, devserver::ServerLineCodec& codec, Clock::time_point deadline) {
    if (!connection.Write(std::string("6:") + kUser + "\r\n", deadline))
        return false;
    const std::string answer = connection.ReadUntil("\r\n", deadline);
    const std::string prefix = std::string("6:") + kUser + ":";
    std::string material;
    if (answer.rfind(prefix, 0) != 0 ||
        !devserver::HexDecode(answer.substr(prefix.size(), answer.find("\r\n") - prefix.size()), material))
        return false;
    codec.SetKey(devserver::BuildLineKey(material, devserver::Md5Hex(kPassword)));
    return connection.Write(codec.Encode(std::string("u:") + kUser + ":1,0,1,245"), deadline);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static Running* running = new Running;
    const devserver::ServiceConfig& config = running->service.Config();
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto deadline = Clock::now() + std::chrono::milliseconds(500);
    switch (data[0] % 5) {
        case 0: {  // plain messaging lines, as before the key exchange
            Connection connection(config.messagingPort);
            connection.Write(input, deadline);
            connection.EndWriting();
            connection.ReadUntil("", deadline);
            break;
        }
        case 1: {  // keyed lines after login, one per LF-ended piece
            Connection connection(config.messagingPort);
            devserver::ServerLineCodec codec;
            if (!LogIn(connection, codec, deadline))
                return 0;
            std::string keyed;
            std::size_t start = 0;
            while (start < input.size()) {
                std::size_t end = input.find('\n', start);
                if (end == std::string::npos)
                    end = input.size();
                std::string line = input.substr(start, end - start);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                keyed += codec.Encode(line);
                start = end + 1;
            }
            connection.Write(keyed, deadline);
            connection.EndWriting();
            connection.ReadUntil("", deadline);
            break;
        }
        case 2: {  // the file port: file transfers and contact-list requests
            Connection connection(config.filePort);
            connection.Write(input, deadline);
            connection.EndWriting();
            connection.ReadUntil("", deadline);
            break;
        }
        case 3: {  // control commands
            // QUIT would end the service, and ADDUSER of the keyed inputs' account would change its password.
            if (input.find("QUIT") != std::string::npos ||
                (input.find("ADDUSER") != std::string::npos && input.find(kUser) != std::string::npos))
                return -1;
            Connection connection(config.controlPort);
            connection.Write(input, deadline);
            connection.EndWriting();
            connection.ReadUntil("", deadline);
            // The switches a command set would change every later input; each input starts without them.
            std::promise<void> cleared;
            boost::asio::post(running->io, [&] {
                devserver::Service& service = running->service;
                service.refusedUsers.clear();
                service.nextKeyExchangeAnswer.reset();
                service.dropOnLine.clear();
                service.nextWebStatus.clear();
                service.Board().cutContactList.clear();
                cleared.set_value();
            });
            cleared.get_future().wait();
            break;
        }
        default: {  // HTTP requests on the web port
            Connection connection(config.webPort);
            connection.Write(input, deadline);
            connection.EndWriting();
            connection.ReadUntil("", deadline);
            break;
        }
    }
    return 0;
}
