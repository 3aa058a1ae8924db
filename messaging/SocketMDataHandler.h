// The one connection to the messaging server: connects and disconnects the TCP session, performs the key exchange,
// follows the server's reassignment, keeps the server clock, reports the session and each login step to the main
// frame, hands every received line to the handler of its first character, and builds every line the client sends.
// Runs entirely on the UI thread.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "messaging/ISearchFriendListener.h"
#include "messaging/IServerListListener.h"
#include "messaging/KeyedLineReader.h"
#include "messaging/MessageRecords.h"
#include "messaging/NameNumberPair.h"
#include "messaging/ServerInfoRequest.h"
#include "messaging/SocketDataHandler.h"

class CBuddyMngr;
class CChatRoomMngr;

class CSocketMDataHandler : public CSocketDataHandler, public IServerListListener {
public:
    static CSocketMDataHandler& GetInstance();

    CSocketMDataHandler();
    ~CSocketMDataHandler() override;

    // The buddy store and room registry this handler's lines change (by default the process-wide ones). A second
    // engine in one process (the end-to-end tests) gives its handler stores of its own.
    void SetStores(CBuddyMngr* buddies, CChatRoomMngr* rooms);
    CBuddyMngr& Buddies() const;
    CChatRoomMngr& Rooms() const;

    // Connection and login road. Connect is virtual so that a test or fuzz target can follow a server assignment
    // without opening a connection.
    virtual bool Connect();
    // A login id is a phone number: digits, after an optional "+" of the country code. Nothing else may enter the
    // lines that carry it, where a ":" or a line break would end or split them.
    static bool IsLoginId(const std::wstring& id);
    void Disconnect();
    void ResetState(bool closingByRequest);
    std::wstring GetServerTime() const;
    // The messaging server named by the override file (start-up), replaced by a server assignment.
    void SetAssignedServer(const std::string& host, const std::string& port) {
        m_assignedHost = host;
        m_assignedPort = port;
    }
    const std::string& GetAssignedHost() const { return m_assignedHost; }
    const std::string& GetAssignedPort() const { return m_assignedPort; }
    bool IsCipherEnabled() const { return m_cipherEnabled; }
    bool IsRoomListLoaded() const { return m_roomListLoaded; }
    void SetRoomListLoaded(bool loaded) { m_roomListLoaded = loaded; }

    void onConnectedEvent(TCPSession* session) override;
    void onClosedEvent(TCPSession* session) override;
    // The close of a session that was disconnected while its close was on its way.
    void onStaleClosedEvent() override;
    bool parse(const std::string& bytes) override;
    void DispatchLine(const std::wstring& line);
    bool ReadLine(std::wstring& line);

    // Outgoing lines: each returns true when the bytes were handed to the session.
    bool SendKeyExchange(const std::wstring& userId);
    bool SendLogin(const std::wstring& userId, const std::wstring& displayName, const std::wstring& clientVersion);
    bool SendSessionState();
    bool SendServerInfoLine(const std::wstring& listVersion, const std::wstring& countryCode);
    bool SendTextMessage(const std::wstring& target, const std::wstring& text, const std::wstring& ownId,
                         const std::wstring& ownName);
    bool SendStickerMessage(const std::wstring& target, const std::wstring& sticker, const std::wstring& ownId,
                            const std::wstring& ownName);
    bool SendImageMessage(const std::wstring& target, unsigned int size, const std::wstring& fileName,
                          const std::wstring& localName, const std::wstring& ownId, const std::wstring& ownName);
    bool SendFileMessage(const std::wstring& target, int size, const std::wstring& localName,
                         const std::wstring& serverFileName, wchar_t category, const std::wstring& ownId,
                         const std::wstring& ownName);
    bool SendReadNotice(const std::wstring& target);
    bool SendCreateGroup(const std::wstring& roomId, const std::wstring& ownId, const std::wstring& ownName,
                         const std::vector<NameNumberPair>& members);
    bool SendInviteMembers(const std::wstring& roomId, const std::wstring& ownId, const std::wstring& ownName,
                           const std::vector<NameNumberPair>& members);
    bool SendInviteBatches(const std::wstring& roomId, const std::wstring& ownId, const std::wstring& ownName,
                           const std::vector<NameNumberPair>& members, std::size_t first);
    bool SendLeaveRoom(const std::wstring& roomId, const std::wstring& ownId);
    bool SendRoomTitle(const std::wstring& roomId, const std::wstring& ownId, const std::wstring& title);
    bool SendProfileUpdate(const std::wstring& ownId, int kind, const std::wstring& value);
    bool SendBuddyCommand(const std::wstring& number, int flagWord, int kind);
    bool RequestServerInfo(IServerListListener* listener, const std::wstring& tag, const std::wstring& countryCode,
                           int value);
    void CancelServerInfoRequests(IServerListListener* listener);
    std::size_t GetPendingServerInfoCount() const { return m_serverInfoRequests.size(); }

    std::wstring BuildMessageHeader(const std::wstring& target, wchar_t letter, const std::wstring& ownId,
                                    const std::wstring& ownName) const;
    std::wstring BuildOneToOneHeader(const std::wstring& target, wchar_t letter) const;
    std::wstring BuildGroupHeader(const std::wstring& roomId, wchar_t letter, const std::wstring& ownId,
                                  const std::wstring& ownName) const;

    // Web requests: the own profile (answered with the login line), the friend and room lists of the login, and the
    // friend search by id (SocketMDataHandlerWeb.cpp).
    void RequestMyInfo();
    void RequestFriendInfo();
    void RequestRoomInfo();
    // False before the server's token has arrived, or when the request cannot be sent; a pending search is replaced.
    bool SearchFriend(const std::wstring& text, ISearchFriendListener* listener);
    // Forgets the pending search of this listener (one that goes away), so that a late reply reaches nobody.
    void CancelSearch(const ISearchFriendListener* listener);
    void OnRequestFinished(FCHttpRequest& request) override;
    void OnMyInfoReply(const std::string& text);
    // Reads a search reply into the result (found 0 and empty texts when it is not a readable "ok").
    void OnSearchReply(const std::string& body, tagSearchUserResult& result);
    void OnServerInfo(const ServerRecord* record, const std::wstring& tag, int value) override;
    const std::wstring& GetLoginCookie() const { return m_loginCookie; }

    // Incoming message lines (SocketMDataHandlerMessages.cpp). The line handlers are virtual so that a test can
    // see which one a line reached.
    virtual void OnMessageLine(const std::vector<std::wstring>& fields);
    virtual void OnGroupMessageLine(const std::vector<std::wstring>& fields);
    virtual void OnOwnMessageLine(const std::vector<std::wstring>& fields);
    void ParseMessageBody(int contentType, const tagMessageHeader* header, std::wstring body);

    // Room and member lines (SocketMDataHandlerRooms.cpp).
    virtual void OnLineJ(const std::vector<std::wstring>& fields);
    virtual void OnLineK(const std::vector<std::wstring>& fields);
    virtual void OnLineN(const std::vector<std::wstring>& fields);
    virtual void OnMemberExitLine(const std::vector<std::wstring>& fields);
    virtual void OnMemberInviteLine(const std::vector<std::wstring>& fields);
    virtual void OnLineB(const std::vector<std::wstring>& fields);
    virtual void OnLineL(const std::vector<std::wstring>& fields);

    // Buddy and presence lines (SocketMDataHandlerBuddies.cpp).
    virtual void OnLineS(const std::vector<std::wstring>& fields);
    virtual void OnLineQ(const std::vector<std::wstring>& fields);
    virtual void OnLineD(const std::vector<std::wstring>& fields);
    virtual void OnLineF(const std::vector<std::wstring>& fields);
    virtual void OnBuddyNotice(const std::vector<std::wstring>& fields);

    // The port of the messaging server used while none is assigned; its host is the configured location host.
    static constexpr const char* kDefaultPort = "23018";

protected:
    // Session and server lines.
    void OnKeyExchange(const std::vector<std::wstring>& fields);
    void OnServerAssignment(const std::vector<std::wstring>& fields);
    void OnServerTimeLine(const std::vector<std::wstring>& fields);
    void OnSessionLine(const std::vector<std::wstring>& fields);
    void OnServerListReply(const std::vector<std::wstring>& fields);

    // Content handlers: each fills its record from the body and hands it to the notifier.
    void OnTextContent(const tagMessageHeader* header, const std::wstring& body);
    void OnStickerCodeContent(const tagMessageHeader* header, const std::wstring& body);
    void OnStickerContent(const tagMessageHeader* header, const std::wstring& body);
    void OnImageContent(const tagMessageHeader* header, const boost::property_tree::wptree& body);
    void OnAudioContent(const tagMessageHeader* header, const boost::property_tree::wptree& body);
    void OnVideoContent(const tagMessageHeader* header, const boost::property_tree::wptree& body);
    void OnMapContent(const tagMessageHeader* header, const boost::property_tree::wptree& body);
    void OnContactContent(const tagMessageHeader* header, const boost::property_tree::wptree& body);
    void OnLinkContent(const tagMessageHeader* header, const boost::property_tree::wptree& body);
    void OnFileContent(const tagMessageHeader* header, const boost::property_tree::wptree& body);

private:
    // The friend search's web step: the search itself with a fresh cookie, else the web login first.
    void SearchWebStep(const std::wstring& host, const std::wstring& port);
    void OnWebLoginReply(FCHttpRequest& request);
    // Reports a failed search to a pending listener and forgets the search.
    void FailSearch();
    void ClearSearch();
    // Starts one of the login's data requests; false when the server list has no usable web address.
    bool StartDataRequest(const wchar_t* path);

    // Encodes and hands one line to the session; the key exchange line travels plain, every other one keyed.
    bool SendLine(const std::wstring& line, bool plain = false);
    // Reports a failed or lost connection.
    void ReportFailure();

    std::vector<ServerInfoRequest> m_serverInfoRequests;
    std::set<int> m_sessionRequests;  // task ids of the web requests made for the current session
    std::wstring m_searchText;
    ISearchFriendListener* m_searchListener = nullptr;
    int m_searchValue = 0;
    // Each search gets a new number; its server-list question and web requests carry it, so an answer that comes
    // after the person searched again is dropped instead of being taken for the new search's.
    int m_searchSerial = 0;
    std::map<int, int> m_searchRequests;  // web request task id -> search number
    bool m_cipherEnabled = false;
    bool m_closingByRequest = false;
    std::string m_assignedHost;
    std::string m_assignedPort;
    bool m_roomListLoaded = false;
    CKeyedLineReader m_receiveBuffer;
    bool m_receiveRefused = false;  // an overlong line: nothing more is read until the next reset
    std::int64_t m_serverTimeOffset = 0;
    std::int64_t m_loginCookieTime = 0;
    std::wstring m_loginCookie;
    CBuddyMngr* m_buddies = nullptr;
    CChatRoomMngr* m_rooms = nullptr;
};
