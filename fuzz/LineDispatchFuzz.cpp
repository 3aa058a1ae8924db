// Received bytes from the messaging server, in chunks as the session delivers them: line cutting, key stream
// decoding, UTF-8 decoding and dispatch of every line must neither crash nor trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/SocketMDataHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    CSocketMDataHandler handler;
    // Stores of its own, so that what one input adds never reaches the next.
    CBuddyMngr buddies(&handler);
    CChatRoomMngr rooms(&handler);
    handler.SetStores(&buddies, &rooms);
    // With an auth text a "6" line in the input switches the key stream on; without a user id a server
    // assignment can never pick a server, so no input makes the handler connect anywhere.
    handler.SetAuthText("619F90AD09A3E0AA54D3DC6A77103FDA");
    const std::size_t chunk = 1 + data[0] % 97;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    for (std::size_t pos = 0; pos < size - 1; pos += chunk) {
        std::size_t n = std::min(chunk, size - 1 - pos);
        handler.parse(std::string(bytes + pos, n));
    }
    return 0;
}
