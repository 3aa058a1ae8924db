// What a later instance (or any process of this user) writes to the running instance's local socket: the notice
// line is cut, checked and decoded on the GUI thread, and only a well-formed notice reaches the handler. Whatever
// arrives, the running instance must neither crash nor hand on a room id that is too long or holds control
// characters.
#include <QCoreApplication>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/TextConversions.h"
#include "platform/system/SingleInstance.h"

namespace {

void CheckNotice(const platform::SingleInstance::Notice& notice) {
    if (notice.roomId.size() > platform::SingleInstance::kMaxRoomIdLength)
        std::abort();
    for (wchar_t c : notice.roomId)
        if (c < 0x20)
            std::abort();
}

platform::SingleInstance& Running() {
    static platform::SingleInstance* instance = [] {
        auto* running = new platform::SingleInstance(L"VorbelFuzzInstance");
        if (!running->Acquire())
            std::abort();  // the fuzzer's own private runtime folder: nothing else holds the lock
        running->SetNoticeHandler(CheckNotice);
        return running;
    }();
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Running();
    static const std::string path = WideToUtf8(platform::SingleInstance::SocketPath(L"VorbelFuzzInstance"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        std::abort();
    std::size_t written = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    bool closed = false;
    if (size == 0)
        ::shutdown(fd, SHUT_WR);
    while (!closed && std::chrono::steady_clock::now() < deadline) {
        if (written < size) {
            const ssize_t n = ::send(fd, data + written, size - written, MSG_NOSIGNAL);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EAGAIN)
                break;
            if (written == size)
                ::shutdown(fd, SHUT_WR);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        char reply[64];
        const ssize_t got = ::recv(fd, reply, sizeof reply, 0);
        closed = got == 0 || (got < 0 && errno != EAGAIN);
    }
    ::close(fd);
    QCoreApplication::processEvents();
    return 0;
}
