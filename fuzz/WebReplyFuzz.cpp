// The XML replies of the web endpoints, after their deciphering: the own profile, the friend list, the room list and
// the friend search. The first byte chooses the reader; the rest is the reply.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/SocketMDataHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static CSocketMDataHandler* handler = [] {
        auto* h = new CSocketMDataHandler;
        h->SetAuthText("619F90AD09A3E0AA54D3DC6A77103FDA");
        h->DispatchLine(L"s:p:7:TOKEN:0102030405");
        return h;
    }();
    const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
        case 0:
            handler->OnMyInfoReply(reply);
            break;
        case 1: {
            std::vector<tagFriendListEntry> entries;
            CBuddyMngr::ParseFriendList(reply, L"01012345678", {L"010"}, entries);
            break;
        }
        case 2: {
            std::vector<tagRoomListEntry> rooms;
            CChatRoomMngr::ParseRoomList(reply, rooms);
            break;
        }
        case 3: {
            tagSearchUserResult result;
            handler->OnSearchReply(reply, result);
            break;
        }
        default: {
            // The enciphered form as it arrives: hexadecimal text.
            std::vector<tagRoomListEntry> rooms;
            CChatRoomMngr::ParseRoomList(handler->DecodeWebReply(reply), rooms);
            break;
        }
    }
    return 0;
}
