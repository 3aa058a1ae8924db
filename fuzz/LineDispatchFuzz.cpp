// Received bytes from the messaging server, in chunks as the session delivers them: line cutting, key stream
// decoding, UTF-8 decoding and dispatch of every line must neither crash nor trip a sanitizer. Each input starts
// from the same state: an empty server list and per-user settings, a logged-in user, and a loaded room list with one
// group room and one open chat, so server assignments, group messages and room lines are reached.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Config.h"
#include "core/MyInfo.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/ServerListStore.h"
#include "messaging/SocketMDataHandler.h"

namespace {

// Follows a server assignment without connecting anywhere: the host comes from the input.
class Handler : public CSocketMDataHandler {
public:
    bool Connect() override {
        ResetState(false);
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    ServerListStore::GetInstance().Clear();
    GetUserConfig().Clear();
    CMyInfo::GetInstance()->SetUserId(L"01012345678");
    Handler handler;
    // Stores of its own, so that what one input adds never reaches the next.
    CBuddyMngr buddies(&handler);
    CChatRoomMngr rooms(&handler);
    handler.SetStores(&buddies, &rooms);
    handler.SetUserId(L"01012345678");
    rooms.OpenRoom(L"010", L"Ann");
    rooms.AddRoom({{L"Bob", L"011"}}, false, L"room", L"Room");
    handler.SetRoomListLoaded(true);
    // With an auth text a "6" line in the input switches the key stream on.
    handler.SetAuthText("619F90AD09A3E0AA54D3DC6A77103FDA");
    const std::size_t chunk = 1 + data[0] % 97;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    for (std::size_t pos = 0; pos < size - 1; pos += chunk) {
        std::size_t n = std::min(chunk, size - 1 - pos);
        handler.parse(std::string(bytes + pos, n));
    }
    return 0;
}
