// The contact list as the service sends it on the profile-file port, in chunks as the session delivers them: the
// connection's framing (header lines, the counted body), the deciphering of the body with the password digest, and
// the buddy store's loader (friend cache, document reader, thumbnails) with its result applied to a fresh store.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "messaging/BuddyMngr.h"
#include "messaging/SocketCDataHandler.h"
#include "messaging/TCPSession.h"
#include "platform/windows/Application.h"

namespace {

// A fetch in progress, as after the connection to the file server was made (the session itself never connects).
class Fetch : public CSocketCDataHandler {
public:
    explicit Fetch(CBuddyMngr& owner) : CSocketCDataHandler(owner) {
        SetAuthText("619F90AD09A3E0AA54D3DC6A77103FDA");
        SetUserId(L"01012345678");
        m_session = std::make_shared<TCPSession>();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    CBuddyMngr store;
    Fetch fetch(store);
    const std::size_t chunk = 1 + data[0] % 251;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    for (std::size_t pos = 0; pos < size - 1 && fetch.IsFetching(); pos += chunk)
        fetch.parse(std::string(bytes + pos, std::min(chunk, size - 1 - pos)));
    // The loader runs on a thread of its own and posts its result to the store's window.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (store.IsLoading() && std::chrono::steady_clock::now() < deadline)
        platform::PumpMessage(1);
    platform::ProcessPendingMessages();
    return 0;
}
