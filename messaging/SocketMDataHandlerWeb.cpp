// The messaging handler's web requests: the own profile, the friend and room lists of the login, and the friend
// search by id with its web login. Replies are told apart by their address.
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <cwchar>
#include <sstream>

#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "core/UrlCoding.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "core/DocumentDepth.h"
#include "messaging/EngineMessages.h"
#include "messaging/ServerListStore.h"
#include "messaging/SessionMessages.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/network/WinInet.h"
#include "platform/windows/WinUser.h"

namespace {

const wchar_t kMyInfoPath[] = L"/pc/getMyinfo.php";
const wchar_t kFriendInfoPath[] = L"/pc/getFinfo2.php";
const wchar_t kRoomInfoPath[] = L"/pc/getRinfo2.php";
const wchar_t kWebLoginPath[] = L"/userid/login.php";
const wchar_t kSearchPath[] = L"/userid/searchUserId.php";

const wchar_t kFormHeader[] = L"Content-Type: application/x-www-form-urlencoded\r\n";

// The cookie obtained by the web login is reused for twelve hours.
constexpr std::uint64_t kCookieLifetimeMs = 43200000;

// The port of a record as a number; 0 when it is not one.
int PortNumber(const std::wstring& text) {
    wchar_t* end = nullptr;
    long port = std::wcstol(text.c_str(), &end, 10);
    if (text.empty() || *end != L'\0' || port <= 0 || port > 65535)
        return 0;
    return static_cast<int>(port);
}

std::wstring TrimSpace(const std::wstring& text) {
    std::size_t b = text.find_first_not_of(L" \t\r\n");
    if (b == std::wstring::npos)
        return std::wstring();
    return text.substr(b, text.find_last_not_of(L" \t\r\n") - b + 1);
}

bool Contains(const std::wstring& url, const wchar_t* path) {
    return url.find(path) != std::wstring::npos;
}

}  // namespace

bool CSocketMDataHandler::StartDataRequest(const wchar_t* path) {
    // The login asks for the server list first; without its record the request has no address.
    const ServerRecord* record = ServerListStore::GetInstance().Find(L"KR");
    const int port = record ? PortNumber(record->webPort) : 0;
    if (!record || record->webHost.empty() || port == 0)
        return false;
    HttpRequestHeader header(2);
    header.m_url = L"http://" + record->webHost + path;
    header.m_serverPort = port;
    header.m_extraHeaders = std::wstring(kFormHeader) + L"Accept-Encoding: gzip,deflate\r\n";
    header.m_body = "id=" + UrlEncode(WideToAnsi(m_userId));
    m_sessionRequests.insert(AddRequest(header));
    return true;
}

void CSocketMDataHandler::RequestMyInfo() {
    if (!StartDataRequest(kMyInfoPath))
        SendMessageW(m_notifier.frameWnd, UWM_LOGIN_ANSWER, 0, LOGIN_ANSWER_WEB_FAILED);
}

void CSocketMDataHandler::RequestFriendInfo() {
    if (!StartDataRequest(kFriendInfoPath))
        PostMessageW(m_reportWnd[0], UWM_BUDDY_LIST_LOADED, 0, 7);
}

void CSocketMDataHandler::RequestRoomInfo() {
    if (!StartDataRequest(kRoomInfoPath))
        PostMessageW(m_reportWnd[0], UWM_ROOM_LIST_LOADED, 0, CurrentSessionTag());
}

bool CSocketMDataHandler::SearchFriend(const std::wstring& text, ISearchFriendListener* listener) {
    if (m_tokenText.empty())
        return false;
    m_searchText = text;
    m_searchListener = listener;
    m_searchValue = 0;
    ++m_searchSerial;
    if (!RequestServerInfo(this, L"", CMyInfo::GetInstance()->GetCountryCode().str(), m_searchSerial)) {
        // The request never reached the server, so no answer would ever carry the search on.
        ClearSearch();
        return false;
    }
    return true;
}

void CSocketMDataHandler::CancelSearch(const ISearchFriendListener* listener) {
    if (listener && m_searchListener == listener)
        ClearSearch();
}

void CSocketMDataHandler::OnServerInfo(const ServerRecord* record, const std::wstring&, int value) {
    // The handler asks for server information only for a friend search, and answers it only while that search is
    // the one pending.
    if (!m_searchListener || value != m_searchSerial)
        return;
    if (!record)
        return FailSearch();
    SearchWebStep(record->webHost, record->webPort);
}

void CSocketMDataHandler::ClearSearch() {
    m_searchText.clear();
    m_searchListener = nullptr;
    m_searchValue = 0;
}

void CSocketMDataHandler::FailSearch() {
    ISearchFriendListener* listener = m_searchListener;
    const int value = m_searchValue;
    // Forgotten first, so a listener may start the next search from inside its call.
    ClearSearch();
    if (listener) {
        tagSearchUserResult empty;
        listener->OnSearchResult(0, &empty, value);
    }
}

void CSocketMDataHandler::SearchWebStep(const std::wstring& host, const std::wstring& port) {
    if (!m_searchListener)
        return;
    const int portNumber = PortNumber(port);
    if (host.empty() || portNumber == 0)
        return FailSearch();
    HttpRequestHeader header(1);
    header.m_serverPort = portNumber;
    // The token is the server's; encoded, it can never add a field of its own to the form.
    const std::string token = UrlEncode(WideToAnsi(m_tokenText));
    const bool cookieFresh =
        !m_loginCookie.empty() && static_cast<std::uint64_t>(EpochMillis() - m_loginCookieTime) < kCookieLifetimeMs;
    if (cookieFresh) {
        header.m_url = L"http://" + host + kSearchPath;
        header.m_extraHeaders = L"cookie: " + m_loginCookie + L"\r\n" + kFormHeader;
        header.m_body = "userid=" + KeyedHex(WideToAnsi(m_searchText), m_webKey) + "&authkey=" + token;
    } else {
        header.m_url = L"http://" + host + kWebLoginPath;
        header.m_extraHeaders = kFormHeader;
        header.m_body = "phoneNumber=" + KeyedHex(WideToAnsi(m_userId), m_webKey) + "&authkey=" + token;
    }
    const int task = AddRequest(header);
    m_sessionRequests.insert(task);
    m_searchRequests[task] = m_searchSerial;
}

void CSocketMDataHandler::OnRequestFinished(FCHttpRequest& request) {
    // Replies that arrive after a log-out or a drop change nothing, and neither do those asked for by an earlier
    // login: they were made with another account's key and for its stores.
    const auto search = m_searchRequests.find(request.GetTaskId());
    const int searchNumber = search == m_searchRequests.end() ? 0 : search->second;
    if (search != m_searchRequests.end())
        m_searchRequests.erase(search);
    if (!m_sessionRequests.erase(request.GetTaskId()) || !m_session || m_session->isStopped())
        return;
    // The answer to a search replaced meanwhile is not the answer to the search that runs now.
    if (searchNumber != 0 && searchNumber != m_searchSerial)
        return;
    const bool succeeded = request.IsComplete();
    std::string body;
    if (succeeded)
        request.TakeBody(body);
    const std::wstring& url = request.GetHeader().m_url;
    if (Contains(url, kMyInfoPath)) {
        if (succeeded) {
            OnMyInfoReply(DecodeWebReply(body));
        } else {
            SendMessageW(m_notifier.frameWnd, UWM_LOGIN_ANSWER, 0, LOGIN_ANSWER_WEB_FAILED);
        }
    } else if (Contains(url, kFriendInfoPath)) {
        if (succeeded) {
            Buddies().StartFriendListLoader(DecodeWebReply(body));
        } else {
            PostMessageW(m_reportWnd[0], UWM_BUDDY_LIST_LOADED, 0, 7);
        }
    } else if (Contains(url, kRoomInfoPath)) {
        if (succeeded) {
            Rooms().StartRoomListLoader(body);
        } else {
            PostMessageW(m_reportWnd[0], UWM_ROOM_LIST_LOADED, 0, CurrentSessionTag());
        }
    } else if (Contains(url, kWebLoginPath)) {
        if (!m_searchListener)
            return;
        if (succeeded) {
            OnWebLoginReply(request);
        } else {
            FailSearch();
        }
    } else if (Contains(url, kSearchPath)) {
        if (!succeeded)
            return FailSearch();
        tagSearchUserResult result;
        OnSearchReply(body, result);
        ISearchFriendListener* listener = m_searchListener;
        const int value = m_searchValue;
        ClearSearch();
        if (listener)
            listener->OnSearchResult(1, &result, value);
    }
}

void CSocketMDataHandler::OnMyInfoReply(const std::string& text) {
    std::wstring name, status;
    try {
        if (!XmlDepthWithin(text))
            throw std::runtime_error("nested too deeply");
        boost::property_tree::ptree document;
        std::istringstream in(text);
        boost::property_tree::read_xml(in, document);
        const boost::property_tree::ptree& root = document.get_child("root");
        auto myInfo = root.find("myInfo");
        if (myInfo == root.not_found())
            throw std::runtime_error("no myInfo");
        name = Utf8ToWide(UrlDecode(myInfo->second.get_child("name").data()));
        status = Utf8ToWide(UrlDecode(myInfo->second.get_child("status").data()));
    } catch (const std::exception&) {
        SendMessageW(m_notifier.frameWnd, UWM_LOGIN_ANSWER, 0, 0);
        return;
    }
    m_displayName = name;
    CMyInfo::GetInstance()->SetName(name.c_str());
    CMyInfo::GetInstance()->SetStatusMessage(status.c_str());
    SendLogin(m_userId, m_displayName, m_clientVersion);
}

void CSocketMDataHandler::OnWebLoginReply(FCHttpRequest& request) {
    const HttpResponseInfo& response = request.GetResponseInfo();
    const std::wstring first = TrimSpace(response.QueryText(HTTP_QUERY_SET_COOKIE, 0));
    const std::wstring second = TrimSpace(response.QueryText(HTTP_QUERY_SET_COOKIE, 1));
    if (first.empty() || second.empty())
        return FailSearch();
    m_loginCookie = first + L";" + second;
    m_loginCookieTime = EpochMillis();
    const ServerRecord* record = ServerListStore::GetInstance().Find(CMyInfo::GetInstance()->GetCountryCode().str());
    if (!record)
        return FailSearch();
    SearchWebStep(record->webHost, record->webPort);
}

void CSocketMDataHandler::OnSearchReply(const std::string& body, tagSearchUserResult& result) {
    try {
        if (!XmlDepthWithin(body))
            return;
        boost::property_tree::ptree document;
        std::istringstream in(body);
        boost::property_tree::read_xml(in, document);
        if (document.get<std::string>("root.result", "") != "ok")
            return;
        result.found = 1;
        auto field = [&](const char* path) {
            std::size_t position = 0;
            const std::string bytes = HexToBytesStrict(document.get<std::string>(path, ""));
            return Utf8ToWide(DecodeKeyedBytes(bytes, m_webKey, position));
        };
        result.userId = field("root.phoneNumber");
        result.name = field("root.name");
        result.status = field("root.status");
    } catch (const std::exception&) {
        // An unreadable reply leaves the result as constructed.
    }
}
