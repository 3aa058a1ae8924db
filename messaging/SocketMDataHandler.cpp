/*
 * Runs the line protocol of the chat connection. Connect opens the session, the key exchange line
 * goes out in plain text, and the server's answer yields the line key that later lines are read
 * and written with. Received bytes pass from parse through ReadLine to DispatchLine, which picks a
 * handler by the line's first character; a server assignment makes the handler reconnect
 * elsewhere. The senders build colon-separated lines and hand them to SendLine. ResetState wipes
 * what belongs to one session, so nothing of an old key or half-read line reaches the next.
 */
#include "messaging/SocketMDataHandler.h"

#include <cerrno>
#include <cwchar>

#include "core/MyInfo.h"
#include "core/ServiceHosts.h"
#include "core/TextConversions.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/LineNames.h"
#include "messaging/ServerListStore.h"
#include "messaging/SessionMessages.h"
#include "platform/windows/WinUser.h"

namespace {

// JSON string content: quote, backslash and control characters escaped, everything else as it stands.
std::wstring JsonText(const std::wstring& value) {
    std::wstring out;
    out.reserve(value.size());
    for (wchar_t c : value) {
        switch (c) {
            case L'"':
                out += L"\\\"";
                break;
            case L'\\':
                out += L"\\\\";
                break;
            case L'\n':
                out += L"\\n";
                break;
            case L'\r':
                out += L"\\r";
                break;
            case L'\t':
                out += L"\\t";
                break;
            default:
                if (c < 0x20) {
                    wchar_t escaped[8];
                    std::swprintf(escaped, 8, L"\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out.push_back(c);
                }
        }
    }
    return out;
}

// The parts of a file name around its last "."; a name without one gives the whole name for both.
void SplitExtension(const std::wstring& name, std::wstring& base, std::wstring& extension) {
    // Only the last dot counts: "a.tar.gz" gives "a.tar" and "gz", "a." gives "a" and an empty
    // extension, and "readme" gives "readme" twice.
    std::size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos) {
        base = extension = name;
        return;
    }
    base = name.substr(0, dot);
    extension = name.substr(dot + 1);
}

constexpr std::size_t kMembersPerLine = 10;

}  // namespace

CSocketMDataHandler& CSocketMDataHandler::GetInstance() {
    static CSocketMDataHandler handler;
    return handler;
}

CSocketMDataHandler::CSocketMDataHandler() = default;

CSocketMDataHandler::~CSocketMDataHandler() {
    // Done here rather than left to the base destructor, because ResetState also stops the
    // session's web requests and needs this class's members.
    Disconnect();
}

// The stores are borrowed and not freed here, so they must outlive their use. With a null pointer,
// Buddies and Rooms fall back to the shared instances.
void CSocketMDataHandler::SetStores(CBuddyMngr* buddies, CChatRoomMngr* rooms) {
    m_buddies = buddies;
    m_rooms = rooms;
    m_notifier.SetRoomRegistry(rooms);
}

CBuddyMngr& CSocketMDataHandler::Buddies() const {
    return m_buddies ? *m_buddies : CBuddyMngr::GetInstance();
}

CChatRoomMngr& CSocketMDataHandler::Rooms() const {
    return m_rooms ? *m_rooms : GetRoomRegistry();
}

// ---- Connection ----

bool CSocketMDataHandler::IsLoginId(const std::wstring& id) {
    constexpr std::size_t kMaxDigits = 20;
    const std::size_t first = !id.empty() && id[0] == L'+' ? 1 : 0;
    // One leading plus is allowed and not counted: "+8210" has 4 digits, while "+" alone has none
    // and is refused. The character search starts after it, so a second plus fails, as does a
    // colon that would split the line the id is put in.
    const std::size_t digits = id.size() - first;
    return digits > 0 && digits <= kMaxDigits && id.find_first_not_of(L"0123456789", first) == std::wstring::npos;
}

bool CSocketMDataHandler::Connect() {
    // A held session blocks a new one, even one whose connect returned false, so Disconnect has to
    // come before another try.
    if (m_session)
        return false;
    m_session = std::make_shared<TCPSession>();
    m_session->setEventDispatcher(this);
    // An assigned server outlives ResetState, so once the server has assigned one, later connects
    // go there instead of to the location host.
    std::string host = m_assignedHost.empty() ? GetServiceHosts().location : m_assignedHost;
    std::string port = m_assignedPort.empty() ? std::string(kDefaultPort) : m_assignedPort;
    // The reset comes before connect, so the new session starts without a key, with an empty
    // buffer and with its close counted as a failure.
    ResetState(false);
    return m_session->connect(host, port);
}

void CSocketMDataHandler::Disconnect() {
    // The session is closed before the state is wiped, and the reset then marks the close as asked
    // for.
    if (m_session) {
        m_session->close(2);
        m_session.reset();
    }
    ResetState(true);
}

// Wipes what belongs to one session: keys, token, cookie, clock offset, unread bytes and pending
// requests. The user id, auth text, assigned server and stores stay, since a reconnect needs them.
void CSocketMDataHandler::ResetState(bool closingByRequest) {
    m_lineKey.clear();
    m_webKey.clear();
    m_tokenText.clear();
    m_searchText.clear();
    m_searchListener = nullptr;
    m_searchValue = 0;
    // Waiting listeners are dropped without a call; they get no answer for a session that has
    // ended.
    m_serverInfoRequests.clear();
    // The web requests of a session that ends are stopped, not only forgotten: their transfers end now and are
    // reaped, rather than running to their time-outs after a log-out.
    for (int task : m_sessionRequests)
        RetireRequest(task);
    m_sessionRequests.clear();
    m_searchRequests.clear();
    m_receiveBuffer.Clear();
    m_receiveRefused = false;
    m_loginCookie.clear();
    m_closingByRequest = closingByRequest;
    m_cipherEnabled = false;
    m_roomListLoaded = false;
    m_serverTimeOffset = 0;
    m_loginCookieTime = 0;
}

std::wstring CSocketMDataHandler::GetServerTime() const {
    return ServerTimeText(m_serverTimeOffset);
}

void CSocketMDataHandler::ReportFailure() {
    SendMessageW(m_notifier.frameWnd, UWM_SESSION_STATE, 1, 0);
}

// The user id must be set before Connect, because the key exchange is sent from here and
// SendKeyExchange refuses an id that fails IsLoginId.
void CSocketMDataHandler::onConnectedEvent(TCPSession*) {
    SendKeyExchange(m_userId);
    SendMessageW(m_notifier.frameWnd, UWM_SESSION_CONNECTED, 0, 0);
}

void CSocketMDataHandler::onClosedEvent(TCPSession*) {
    SendMessageW(m_notifier.frameWnd, UWM_SESSION_CLOSED, 0, 0);
    // The frame first hears of the close itself; state 1 follows only when this side did not ask
    // for it.
    if (!m_closingByRequest)
        ReportFailure();
}

void CSocketMDataHandler::onStaleClosedEvent() {
    // After a log-out the frame still hears of the close, never as a failure; once a new session runs, the old
    // one's close says nothing about it.
    if (!m_session)
        SendMessageW(m_notifier.frameWnd, UWM_SESSION_CLOSED, 0, 0);
}

// ---- Receiving ----

bool CSocketMDataHandler::parse(const std::string& bytes) {
    // Once a line has been refused, further bytes are ignored until ResetState clears the flag, so
    // the failure below is reported once per session.
    if (m_receiveRefused)
        return true;
    m_receiveBuffer.Append(bytes.data(), bytes.size());
    std::wstring line;
    // Lines are taken and handled one at a time, because handling one can change how the next is
    // read: a key exchange answer turns the cipher on, and a server assignment empties the buffer
    // and so ends the loop.
    while (ReadLine(line))
        DispatchLine(line);
    if (m_receiveRefused) {
        // A line that never ends within the limit is treated like a failed read.
        m_receiveBuffer.Clear();
        ReportFailure();
    }
    return true;
}

bool CSocketMDataHandler::ReadLine(std::wstring& line) {
    if (m_receiveRefused)
        return false;
    std::string bytes;
    // A null key means plain lines, as before the key exchange is answered. The choice is made
    // anew for each line.
    const std::vector<int>* key = m_cipherEnabled ? &m_lineKey : nullptr;
    switch (m_receiveBuffer.ReadLine(key, bytes)) {
        case CKeyedLineReader::Result::Line:
            line = Utf8ToWide(bytes);
            return true;
        // The flag, not the return value, tells parse that a line was too long rather than merely
        // incomplete.
        case CKeyedLineReader::Result::TooLong:
            m_receiveRefused = true;
            return false;
        default:
            return false;
    }
}

void CSocketMDataHandler::DispatchLine(const std::wstring& line) {
    if (line.empty())
        return;
    std::vector<std::wstring> fields;
    // An F line is split at commas after its first two characters, so "F:a,b" gives the fields "a"
    // and "b" without the letter. The other lines are split at colons and keep their first part as
    // field 0, which shifts the field numbers by one.
    if (line[0] == L'F') {
        if (line.size() < 3)
            return;
        Split(fields, line.substr(2), L",");
    } else {
        Split(fields, line, L":");
    }
    switch (line[0]) {
        case L'!':
            if (Field(fields, 1) == L"?")
                OnBuddyNotice(fields);
            break;
        case L'2':
            OnServerAssignment(fields);
            break;
        case L'6':
            OnKeyExchange(fields);
            break;
        case L'A':
            // Two answers share this letter: "A:6" is passed to the frame as state 5, and "A:!:D"
            // carries a server list.
            if (Field(fields, 1) == L"6") {
                SendMessageW(m_notifier.frameWnd, UWM_SESSION_STATE, 5, 0);
            } else if (Field(fields, 1) == L"!" && Field(fields, 2) == L"D") {
                OnServerListReply(fields);
            }
            break;
        case L'B':
            OnLineB(fields);
            break;
        case L'D':
            OnLineD(fields);
            break;
        case L'E':
            OnMemberExitLine(fields);
            break;
        case L'F':
            OnLineF(fields);
            break;
        case L'G':
            OnGroupMessageLine(fields);
            break;
        case L'H':
            OnOwnMessageLine(fields);
            break;
        case L'I':
            OnMemberInviteLine(fields);
            break;
        case L'J':
            OnLineJ(fields);
            break;
        case L'K':
            OnLineK(fields);
            break;
        case L'L':
            OnLineL(fields);
            break;
        case L'M':
            OnMessageLine(fields);
            break;
        case L'N':
            OnLineN(fields);
            break;
        case L'Q':
            OnLineQ(fields);
            break;
        case L'S':
            OnLineS(fields);
            break;
        case L'T':
            OnServerTimeLine(fields);
            break;
        case L's':
            OnSessionLine(fields);
            break;
        default:
            break;
    }
}

void CSocketMDataHandler::OnKeyExchange(const std::vector<std::wstring>& fields) {
    const std::wstring material = Field(fields, 2);
    // An "N" in place of the key material means the server knows no such user; the frame is told
    // and no key is set.
    if (material == L"N") {
        SendMessageW(m_notifier.frameWnd, UWM_LOGIN_KEY_EXCHANGED, 0, 0);
        return;
    }
    std::vector<int> server, client;
    // The server's half arrives as hexadecimal, while the own half comes from the auth text, which
    // must therefore be set before the answer arrives.
    HexToInts(WideToAnsi(material), server);
    StringToInts(m_authText, client);
    if (server.empty() || client.empty()) {
        // Without key material no line can be keyed or read: the answer is unusable, the login cannot go on.
        ReportFailure();
        return;
    }
    // Key and flag are set before the frame is told, because SendMessageW returns only when the
    // frame has handled the message, and a login line sent from within that handler already needs
    // the key.
    BuildLineKey(server, client, m_lineKey);
    m_cipherEnabled = true;
    SendMessageW(m_notifier.frameWnd, UWM_LOGIN_KEY_EXCHANGED, 1, 0);
}

// Picks a server by weight. From field 2 on, each field is a "host,port,weight" entry, and the
// weights are added up until the sum exceeds the user's number.
void CSocketMDataHandler::OnServerAssignment(const std::vector<std::wstring>& fields) {
    // Field 1 (the total capability) is only checked for being negative; the entries' weights decide.
    if (std::wcstol(Field(fields, 1).c_str(), nullptr, 10) < 0)
        return ReportFailure();
    // The account's own number (the last two digits of its id) picks the server.
    const std::wstring userId = CMyInfo::GetInstance()->GetUserId().GetString();
    if (userId.size() < 2)
        return ReportFailure();
    const long number = std::wcstol(userId.substr(userId.size() - 2).c_str(), nullptr, 10);
    if (number <= 0)
        return ReportFailure();
    long sum = 0;
    for (std::size_t i = 2; i < fields.size(); ++i) {
        std::vector<std::wstring> parts;
        Split(parts, fields[i], L",");
        if (parts.size() < 3)
            return ReportFailure();
        // With weights 50 and 50 and an id ending in 73, the first sum of 50 is not above 73 but
        // the second, 100, is, so the second server is taken.
        sum += std::wcstol(parts[2].c_str(), nullptr, 10);
        if (number < sum) {
            m_assignedHost = WideToAnsi(parts[0]);
            m_assignedPort = WideToAnsi(parts[1]);
            // The old session has to go first, since Connect refuses while one is held. This also
            // drops lines still unread from the old server. The frame hears state 3 before the new
            // connect starts.
            Disconnect();
            SendMessageW(m_notifier.frameWnd, UWM_SESSION_STATE, 3, 0);
            Connect();
            return;
        }
    }
    // The weights added up to no more than the user's number, so no entry covers it.
    ReportFailure();
}

void CSocketMDataHandler::OnServerTimeLine(const std::vector<std::wstring>& fields) {
    const std::wstring clock = Field(fields, 2);
    if (!clock.empty()) {
        // Only a whole decimal number within 64 bits sets the clock; anything else leaves it as it was.
        wchar_t* end = nullptr;
        errno = 0;
        // The offset is the local tick count minus the server's value: 5000 here and 4200 there
        // give 800, and a server that is ahead gives a negative offset. Text such as "12x" stops
        // short of the end and is refused, as is a value that overflows and sets errno.
        long long value = std::wcstoll(clock.c_str(), &end, 10);
        if (errno == 0 && end && *end == L'\0' && end != clock.c_str())
            m_serverTimeOffset = TickHundredths() - value;
    }
    // This line also stands for an accepted login, and the frame is told so even when the clock
    // field is empty or unreadable.
    SendMessageW(m_notifier.frameWnd, UWM_LOGIN_ANSWER, 1, 0);
}

void CSocketMDataHandler::OnSessionLine(const std::vector<std::wstring>& fields) {
    if (Field(fields, 1) != L"p")
        return;
    const std::wstring kind = Field(fields, 2);
    if (kind == L"T") {
        int number = static_cast<int>(std::strtol(WideToAnsi(Field(fields, 3)).c_str(), nullptr, 10));
        // The address of a local works only because SendMessageW waits for the handler; the frame
        // must copy the number and not keep the pointer.
        SendMessageW(m_notifier.frameWnd, UWM_SESSION_NOTICE_T, reinterpret_cast<WPARAM>(&number), 0);
    } else if (kind == L"7") {
        // The token is replaced by whatever field 3 holds, even nothing, while the web key is kept
        // when field 4 is empty.
        m_tokenText = Field(fields, 3);
        std::string webKey = WideToAnsi(Field(fields, 4));
        if (!webKey.empty()) {
            m_webKey.clear();
            HexToInts(webKey, m_webKey);
        }
    } else if (kind == L"a") {
        static const struct {
            const wchar_t* word;
            int code;
        } kWords[] = {
            {L"exit", FORCED_LOGOUT_EXIT},
            {L"disablePC", FORCED_LOGOUT_DISABLE_PC},
            {L"updatePassword", FORCED_LOGOUT_UPDATE_PASSWORD},
            {L"anotherPC", FORCED_LOGOUT_ANOTHER_PC},
            {L"uninstalled", FORCED_LOGOUT_UNINSTALLED},
            {L"invalidVersion", FORCED_LOGOUT_INVALID_VERSION},
        };
        // A word not in the table leaves the code at 0, and the frame is still sent the message
        // with that 0.
        int code = 0;
        for (const auto& w : kWords) {
            if (Field(fields, 3) == w.word)
                code = w.code;
        }
        SendMessageW(m_notifier.frameWnd, UWM_FORCED_LOGOUT, reinterpret_cast<WPARAM>(&code), 0);
    }
}

void CSocketMDataHandler::OnServerListReply(const std::vector<std::wstring>& fields) {
    ServerListStore& store = ServerListStore::GetInstance();
    // The reply is stored even when nobody waits for it, so later lookups see the new list.
    store.ParseReply(fields);
    if (m_serverInfoRequests.empty())
        return;
    // Answers carry no request id, so the oldest request takes this one. It is copied and removed
    // before the listener is called, so a new request made inside that call joins the end of an
    // already shortened queue.
    ServerInfoRequest request = m_serverInfoRequests.front();
    m_serverInfoRequests.erase(m_serverInfoRequests.begin());
    if (request.listener)
        request.listener->OnServerInfo(store.Find(request.countryCode), request.tag, request.value);
}

// ---- Sending ----

bool CSocketMDataHandler::SendLine(const std::wstring& line, bool plain) {
    // False means that nothing was handed to the session: there is none, or the line could not be
    // encoded. Otherwise the session's own result is returned.
    if (!m_session)
        return false;
    std::string bytes = plain ? WideToAnsi(line) : EncodeLine(line);
    // Before the key exchange no keyed line exists: refusing it is better than reporting it as sent.
    if (bytes.empty())
        return false;
    return m_session->send(bytes.data(), static_cast<int>(bytes.size()));
}

bool CSocketMDataHandler::SendKeyExchange(const std::wstring& userId) {
    if (!IsLoginId(userId))
        return false;
    // Sent plain, since the key that would encode it comes only with the answer to this line.
    return SendLine(L"6:" + userId + L"\r\n", true);
}

bool CSocketMDataHandler::SendLogin(const std::wstring& userId, const std::wstring& displayName,
                                    const std::wstring& clientVersion) {
    if (!IsLoginId(userId))
        return false;
    return SendLine(L"u:" + userId + L":" + LineSafeName(displayName) + L":P:0:" + clientVersion + L"\r\n");
}

bool CSocketMDataHandler::SendSessionState() {
    return SendLine(L"s:p:7\r\n");
}

bool CSocketMDataHandler::SendServerInfoLine(const std::wstring& listVersion, const std::wstring& countryCode) {
    return SendLine(L"!:D:" + listVersion + L":" + countryCode + L"\r\n");
}

std::wstring CSocketMDataHandler::BuildOneToOneHeader(const std::wstring& target, wchar_t letter) const {
    // An unknown content letter falls back to T rather than failing the message.
    if (!ValidContentLetter(std::wstring(1, letter)))
        letter = L'T';
    return L"M:" + target + L":" + GetServerTime() + L":" + letter + L":";
}

std::wstring CSocketMDataHandler::BuildGroupHeader(const std::wstring& roomId, wchar_t letter,
                                                   const std::wstring& ownId, const std::wstring& ownName) const {
    if (!ValidContentLetter(std::wstring(1, letter)))
        letter = L'T';
    // The server time and the sender's id share one field, joined by an underscore, and the
    // sender's name follows. A one-to-one header carries neither id nor name.
    return L"G:" + roomId + L":" + GetServerTime() + L"_" + ownId + L":" + LineSafeName(ownName) + L":" + letter + L":";
}

std::wstring CSocketMDataHandler::BuildMessageHeader(const std::wstring& target, wchar_t letter,
                                                     const std::wstring& ownId, const std::wstring& ownName) const {
    // An empty own id selects the one-to-one form, with the target as the other user; otherwise
    // the target is a room id. All the message senders below rely on this.
    return ownId.empty() ? BuildOneToOneHeader(target, letter) : BuildGroupHeader(target, letter, ownId, ownName);
}

bool CSocketMDataHandler::SendTextMessage(const std::wstring& target, const std::wstring& text,
                                          const std::wstring& ownId, const std::wstring& ownName) {
    return SendLine(BuildMessageHeader(target, L'R', ownId, ownName) + text + L"\r\n");
}

bool CSocketMDataHandler::SendStickerMessage(const std::wstring& target, const std::wstring& sticker,
                                             const std::wstring& ownId, const std::wstring& ownName) {
    return SendLine(BuildMessageHeader(target, L'S', ownId, ownName) + sticker + L"\r\n");
}

bool CSocketMDataHandler::SendImageMessage(const std::wstring& target, unsigned int size, const std::wstring& fileName,
                                           const std::wstring& localName, const std::wstring& ownId,
                                           const std::wstring& ownName) {
    // Size 10, file name "x1" and local name "cat.png" give
    // {"size":10,"fileName":"x1","ofn":"cat","ext":"png"}. Without a local name the last two
    // members are left out.
    std::wstring body = L"{\"size\":" + std::to_wstring(size) + L",\"fileName\":\"" + JsonText(fileName) + L"\"";
    if (!localName.empty()) {
        std::wstring base, extension;
        SplitExtension(localName, base, extension);
        body += L",\"ofn\":\"" + JsonText(base) + L"\",\"ext\":\"" + JsonText(extension) + L"\"";
    }
    body += L"}";
    return SendLine(BuildMessageHeader(target, L'I', ownId, ownName) + body + L"\r\n");
}

bool CSocketMDataHandler::SendFileMessage(const std::wstring& target, int size, const std::wstring& localName,
                                          const std::wstring& serverFileName, wchar_t category,
                                          const std::wstring& ownId, const std::wstring& ownName) {
    // A name ending in "." announces an empty extension; the upload it follows has already reached the server.
    std::wstring base, extension;
    SplitExtension(localName, base, extension);
    // Unlike in the image message, the size is written as quoted text here. Names pass through
    // JsonText, so a quote or line break in them cannot end the string or the line.
    std::wstring body = L"{\"sz\":\"" + std::to_wstring(size) + L"\",\"ofn\":\"" + JsonText(base) + L"\",\"sfn\":\"" +
                        JsonText(serverFileName) + L"\",\"ct\":\"" + JsonText(std::wstring(1, category)) +
                        L"\",\"ext\":\"" + JsonText(extension) + L"\"}";
    return SendLine(BuildMessageHeader(target, L'F', ownId, ownName) + body + L"\r\n");
}

bool CSocketMDataHandler::SendReadNotice(const std::wstring& target) {
    return SendLine(L"N:" + target + L":R:" + GetServerTime() + L"\r\n");
}

bool CSocketMDataHandler::SendCreateGroup(const std::wstring& roomId, const std::wstring& ownId,
                                          const std::wstring& ownName, const std::vector<NameNumberPair>& members) {
    // The B line itself names at most the first ten members, each as a comma, the number, a colon
    // and the name.
    std::wstring line = L"B:" + roomId + L":" + GetServerTime() + L"_" + ownId + L":" + LineSafeName(ownName);
    for (std::size_t i = 0; i < members.size() && i < kMembersPerLine; ++i) {
        line += L"," + members[i].number + L":" + LineSafeName(members[i].name);
    }
    if (!SendLine(line + L"\r\n"))
        return false;
    if (members.size() <= kMembersPerLine)
        return true;
    // The rest are invited from index 10 on. If that fails, the result is false although the B
    // line has already been sent.
    return SendInviteBatches(roomId, ownId, ownName, members, kMembersPerLine);
}

bool CSocketMDataHandler::SendInviteMembers(const std::wstring& roomId, const std::wstring& ownId,
                                            const std::wstring& ownName, const std::vector<NameNumberPair>& members) {
    return SendInviteBatches(roomId, ownId, ownName, members, 0);
}

bool CSocketMDataHandler::SendInviteBatches(const std::wstring& roomId, const std::wstring& ownId,
                                            const std::wstring& ownName, const std::vector<NameNumberPair>& members,
                                            std::size_t first) {
    // Nothing left to invite sends nothing, which is no failure.
    if (first >= members.size())
        return m_session != nullptr;
    // Batches start at first and move on by ten: with 23 members and first at 10, they begin at 10
    // and 20. A failed send stops the loop, and the batches before it stay sent.
    for (std::size_t start = first; start < members.size(); start += kMembersPerLine) {
        // Every line carries a fresh server time.
        std::wstring line = L"I:" + roomId + L":" + GetServerTime() + L"_" + ownId + L":" + LineSafeName(ownName);
        for (std::size_t i = start; i < members.size() && i < start + kMembersPerLine; ++i) {
            line += L"," + members[i].number + L":" + LineSafeName(members[i].name);
        }
        if (!SendLine(line + L"\r\n"))
            return false;
    }
    return true;
}

bool CSocketMDataHandler::SendLeaveRoom(const std::wstring& roomId, const std::wstring& ownId) {
    return SendLine(L"E:" + roomId + L":" + GetServerTime() + L"_" + ownId + L"\r\n");
}

bool CSocketMDataHandler::SendRoomTitle(const std::wstring& roomId, const std::wstring& ownId,
                                        const std::wstring& title) {
    return SendLine(L"L:" + roomId + L":" + GetServerTime() + L"_" + ownId + L":" + title + L"\r\n");
}

bool CSocketMDataHandler::SendProfileUpdate(const std::wstring& ownId, int kind, const std::wstring& value) {
    static const wchar_t kLetters[] = {L'I', L'S', L'N'};
    if (kind < 0 || kind > 2)
        return false;
    // Kinds 0, 1 and 2 go out as I, S and N. Line breaks are taken out of S and N values, since
    // one inside the text would end the line early; a kind 0 value goes out as given.
    std::wstring text = kind == 0 ? value : StripCrLf(value);
    return SendLine(L"S:" + ownId + L":" + GetServerTime() + L":" + kLetters[kind] + L":" + text + L"\r\n");
}

bool CSocketMDataHandler::SendBuddyCommand(const std::wstring& number, int flagWord, int kind) {
    std::wstring command;
    switch (kind) {
        case 1:
            command = L"F:" + number;
            break;
        case 2:
            command = L"Q:" + number;
            break;
        case 3:
            command = L"D:B:" + number;
            break;
        case 4:
            command = L"D:A:" + number;
            break;
        // Kinds 5 to 8 name no number in the command itself; it still travels in the field before
        // the flags.
        case 5:
            command = L"D:H:O";
            break;
        case 6:
            command = L"D:H:X";
            break;
        case 7:
            command = L"D:L:O";
            break;
        case 8:
            command = L"D:L:X";
            break;
        default:
            return false;
    }
    // Kind 1 sends the flag 1 whatever flagWord holds. Kind 3 with number 123 and flagWord 4 ends
    // in ":123:4:D:B:123".
    std::wstring flags = kind == 1 ? std::wstring(L"1") : std::to_wstring(flagWord);
    return SendLine(L"!:?:" + GetServerTime() + L":" + number + L":" + flags + L":" + command + L"\r\n");
}

bool CSocketMDataHandler::RequestServerInfo(IServerListListener* listener, const std::wstring& tag,
                                            const std::wstring& countryCode, int value) {
    // Queued before sending, so the queue keeps the order in which the lines go out. The listener
    // is held as a bare pointer and must call CancelServerInfoRequests before it is destroyed.
    m_serverInfoRequests.push_back(ServerInfoRequest{listener, countryCode, tag, value});
    if (SendServerInfoLine(ServerListStore::GetInstance().GetListVersion(countryCode), countryCode))
        return true;
    // A request the server never saw gets no answer: left in line, it would take the answer of the next one.
    m_serverInfoRequests.pop_back();
    return false;
}

void CSocketMDataHandler::CancelServerInfoRequests(IServerListListener* listener) {
    // Answers are matched to requests by order, and the server still answers a request the listener no longer
    // wants: every one of them stays in line without its listener, so its answer reaches nobody instead of the next
    // requester.
    for (ServerInfoRequest& request : m_serverInfoRequests) {
        // The whole queue is searched, because one listener may have several requests waiting;
        // OnServerListReply skips the call for a null listener but still uses up the entry.
        if (request.listener == listener)
            request.listener = nullptr;
    }
}
