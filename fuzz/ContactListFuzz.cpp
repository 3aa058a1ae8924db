// The contact list as the service sends it on the profile-file port: the header line and the keyed body through
// the connection's own framing and deciphering, and the deciphered document through the buddy store's reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "messaging/BuddyMngr.h"
#include "messaging/SocketCDataHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::set<std::wstring, Utf16Less> cached = {L"01023456789"};
    BuddyMap buddies;
    CBuddyMngr::ParseContactList(text, L"01012345678", cached, buddies);
    // The header lines decide the body's length; a length over the limit must fail before anything is reserved.
    static CBuddyMngr store;
    CSocketCDataHandler& connection = store.GetContactConnection();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break;
        connection.OnHeaderLine(text.substr(start, end + 1 - start));
        start = end + 1;
    }
    return 0;
}
