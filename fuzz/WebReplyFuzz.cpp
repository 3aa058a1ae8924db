// The replies of the web endpoints. The first byte chooses what the rest is:
//  0-4  a reply body after its transfer: the own profile, the friend list, the room list, the friend search, and
//       the enciphered (hexadecimal) form of the room list;
//  5-7  the whole HTTP answer (status line, headers, a body that may be gzip) to the own-profile, friend-list and
//       room-list requests, fetched from a loopback server and routed by the handler like a real one;
//  8    the answers to the friend search's web login (its cookies) and to the search itself, the second byte saying
//       where the first answer ends.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MyInfo.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/ISearchFriendListener.h"
#include "messaging/ServerListStore.h"
#include "messaging/SocketMDataHandler.h"
#include "messaging/TCPSession.h"
#include "platform/windows/Application.h"
#include "tests/support/ScriptedHttpServer.h"

namespace {

using vorbel_test::HttpExchange;
using vorbel_test::HttpReply;
using vorbel_test::ScriptedHttpServer;

// A logged-in handler whose session never connects; web requests go wherever the server list says.
class Handler : public CSocketMDataHandler, public ISearchFriendListener {
public:
    Handler() {
        SetStores(&buddies, &rooms);
        SetAuthText("619F90AD09A3E0AA54D3DC6A77103FDA");
        SetUserId(L"01012345678");
        DispatchLine(L"s:p:7:TOKEN:0102030405");
        m_session = std::make_shared<TCPSession>();
    }
    ~Handler() override { m_session.reset(); }
    void OnSearchResult(int, const tagSearchUserResult*, int) override { searchEnded = true; }
    // Waits for the transfers and the loaders they started; a sanitizer or a hang is what the fuzzer looks for.
    void Settle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((GetRunningCount() || buddies.IsLoading() || rooms.IsLoading()) &&
               std::chrono::steady_clock::now() < deadline)
            platform::PumpMessage(1);
        platform::ProcessPendingMessages();
    }
    CBuddyMngr buddies{this};
    CChatRoomMngr rooms{this};
    bool searchEnded = false;
};

ServerRecord LoopbackRecord(const ScriptedHttpServer& server) {
    ServerRecord record;
    record.countryCode = L"KR";
    record.webHost = L"127.0.0.1";
    record.webPort = std::to_wstring(server.Port());
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
    const int choice = data[0] % 9;
    if (choice < 5) {
        static Handler* handler = new Handler;
        switch (choice) {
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
                std::vector<tagRoomListEntry> rooms;
                CChatRoomMngr::ParseRoomList(handler->DecodeWebReply(reply), rooms);
                break;
            }
        }
        return 0;
    }
    ServerListStore::GetInstance().Clear();
    CMyInfo::GetInstance()->SetUserId(L"01012345678");
    Handler handler;
    if (choice < 8) {
        ScriptedHttpServer server([&](const HttpExchange&) { return HttpReply{reply}; });
        ServerListStore::GetInstance().ParseReply(
            {L"A", L"!", L"D", L"1", L"KR,WEB,127.0.0.1," + std::to_wstring(server.Port())});
        if (choice == 5)
            handler.RequestMyInfo();
        else if (choice == 6)
            handler.RequestFriendInfo();
        else
            handler.RequestRoomInfo();
        handler.Settle();
        return 0;
    }
    const std::size_t split = reply.empty() ? 0 : std::min<std::size_t>(reply.size(), 1 + data[1] * 4u);
    const std::string login = reply.substr(reply.empty() ? 0 : 1, split > 0 ? split - 1 : 0);
    const std::string search = reply.substr(split);
    ScriptedHttpServer server([&](const HttpExchange& exchange) {
        return HttpReply{exchange.target.find("login") != std::string::npos ? login : search};
    });
    if (!handler.SearchFriend(L"01023456789", &handler))
        return 0;
    const ServerRecord record = LoopbackRecord(server);
    handler.OnServerInfo(&record, L"", 0);
    handler.Settle();
    return 0;
}
