/*
 * Offers WinInet-shaped HTTP calls on top of libcurl. Each HINTERNET is a number that a registry
 * maps to a shared object, and the objects form a chain from request to connection to session, so
 * closing one counts as closing what hangs below it. Calls come in the order open, connect, open
 * request, send, then query and read. Sending runs the transfer on the caller's thread until the
 * final response headers are in, and each read drives it further for body bytes. Libcurl's
 * callbacks fill the request's header and body fields, with one lock for whoever drives the
 * transfer and another for the headers. A failure leaves its code in a per-thread variable.
 */
#include "platform/network/WinInet.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cwctype>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/TextFormat.h"
#include "platform/network/AddressGuard.h"

// Transfers are let go without waiting for the resolver (CURLOPT_QUICK_EXIT).
static_assert(LIBCURL_VERSION_NUM >= 0x075700, "libcurl 7.87 or later is needed");

namespace {

// Kept per thread, so a failure on one thread does not overwrite the code another is about to
// read. Successful calls do not reset it, so it means something only right after a failed call.
thread_local DWORD g_lastError = 0;

// Records the code and gives FALSE, so a BOOL function can fail in one return statement. Functions
// that return a handle call it for the record and then return nullptr themselves.
BOOL Fail(DWORD error) {
    g_lastError = error;
    return FALSE;
}

// Null becomes an empty string, so a missing agent or proxy is stored the same way as an empty
// one.
std::string Narrow(LPCWSTR text) {
    return text ? platform::WideToUtf8(std::wstring(text)) : std::string();
}

// Folds only the ASCII letters, independent of the locale, which is enough for header names. The
// lengths are compared first, so the loop can index both texts with one counter.
bool EqualsNoCase(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// Text made up of blanks gives an empty string: the first loop moves b to the end, and the second
// stops as soon as e meets b.
std::string Trim(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == '\r' || text[b] == '\n'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r' || text[e - 1] == '\n'))
        --e;
    return text.substr(b, e - b);
}

// Base of the three handle kinds. A child holds a strong reference to its parent and the parent
// holds none back, so ancestors outlive their children and no reference cycle arises.
struct InetHandle {
    enum class Kind { Session, Connection, Request };
    explicit InetHandle(Kind k, std::shared_ptr<InetHandle> p) : kind(k), parent(std::move(p)) {}
    virtual ~InetHandle() = default;
    // Walks up the chain, so a request counts as closed once its connection or session is. No lock
    // is needed: the parent links are const and the flag is atomic.
    bool IsClosed() const {
        for (const InetHandle* h = this; h; h = h->parent.get()) {
            if (h->closed.load())
                return true;
        }
        return false;
    }
    // Starts at the parent, so a handle is not its own descendant; InternetCloseHandle therefore
    // wakes the closed handle itself separately.
    bool DescendsFrom(const InetHandle* ancestor) const {
        for (const InetHandle* h = parent.get(); h; h = h->parent.get()) {
            if (h == ancestor)
                return true;
        }
        return false;
    }
    // Does nothing for sessions and connections, on which no call blocks; requests override it.
    virtual void Wake() {}

    const Kind kind;
    const std::shared_ptr<InetHandle> parent;
    // Set once by InternetCloseHandle and not set back.
    std::atomic<bool> closed{false};
};

// Options shared by the requests below it. HttpSendRequestW takes them over at the moment of
// sending, so a later change affects only requests not yet sent.
struct SessionHandle : InetHandle {
    SessionHandle() : InetHandle(Kind::Session, nullptr) {}
    std::mutex lock;  // the options may be set while a request of this session starts
    std::string agent;
    DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG;
    std::string proxy;
    std::string proxyUser;
    std::string proxyPassword;
    // In milliseconds. For a guarded session it also limits, separately, the wait for the name
    // lookup that comes before the transfer.
    DWORD connectTimeoutMs = 60000;
    DWORD receiveTimeoutMs = 30000;
    // Once switched on it stays on for the session's life, as no option clears it.
    bool guarded = false;
    std::vector<std::string> trustedHosts;
};

// Holds just the target; no network connection is made until a request is sent.
struct ConnectionHandle : InetHandle {
    explicit ConnectionHandle(std::shared_ptr<InetHandle> session) : InetHandle(Kind::Connection, std::move(session)) {}
    std::string host;
    INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
};

// The answer of a guarded request's name lookup. The lookup runs on a thread of its own that nothing waits for (the
// system's resolver cannot be interrupted); it shares only this record, so a request closed meanwhile, or a program
// that ends, never waits for it and it never touches what they let go.
struct GuardedLookup {
    std::mutex lock;
    std::condition_variable answered;
    // Written after host and under the same lock, so whoever sees it true while holding the lock
    // may read host.
    bool done = false;
    platform::GuardedHost host;
};

// One request with its libcurl handles, good for one send. What libcurl only points to (the header
// and resolve lists, the body) lives here so that it lasts as long as the transfer.
struct RequestHandle : InetHandle {
    explicit RequestHandle(std::shared_ptr<InetHandle> connection) : InetHandle(Kind::Request, std::move(connection)) {}
    // The order matters: the easy handle leaves the multi handle before either is cleaned up, and
    // the lists are freed last because the easy handle refers to them.
    ~RequestHandle() override {
        if (multi && easy && added)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        if (headerList)
            curl_slist_free_all(headerList);
        if (resolveList)
            curl_slist_free_all(resolveList);
    }
    // Runs on the closing thread while another may be blocked. curl_multi_wakeup may be called
    // from another thread during curl_multi_poll. The lookup pointer is copied out so that
    // stateLock is released before the lookup's own lock is taken; the two are not held together
    // anywhere.
    void Wake() override {
        if (multi)
            curl_multi_wakeup(multi);
        std::shared_ptr<GuardedLookup> waiting;
        {
            std::lock_guard<std::mutex> guard(stateLock);
            waiting = lookup;
        }
        if (waiting) {
            // Taken so that a sender about to wait sees the close before it sleeps.
            std::lock_guard<std::mutex> guard(waiting->lock);
            waiting->answered.notify_all();
        }
    }

    std::string verb;
    std::string path;
    DWORD flags = 0;
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* headerList = nullptr;
    curl_slist* resolveList = nullptr;
    // Tells the destructor whether the easy handle was attached to the multi handle and has to be
    // detached.
    bool added = false;
    // Must agree with CURLOPT_FOLLOWLOCATION: OnHeader uses it to decide whether a 3xx answer is
    // final or just a step on the way.
    bool followRedirects = true;

    // Only the thread that sends or reads drives the transfer; the pump lock keeps two such calls apart.
    std::mutex pumpLock;
    // Libcurl keeps a pointer to these bytes and makes no copy, so they must not change once the
    // transfer has been set up.
    std::string body;
    bool sent = false;
    // Set when libcurl reports the end, or when a guarded lookup fails before anything started.
    // The result below means something only once this is true.
    bool transferDone = false;
    CURLcode result = CURLE_OK;
    // Body bytes received but not yet read, with the unread part starting at pendingOffset. Both
    // are touched only by the thread that holds pumpLock.
    std::string pending;
    std::size_t pendingOffset = 0;

    // The response headers are written while the transfer runs and read by whoever asks for them.
    std::mutex stateLock;
    // True once the headers of the final response are complete; interim answers and followed
    // redirects leave it false.
    bool headersDone = false;
    int status = 0;
    std::string statusText;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string rawHeaders;
    bool locationSeen = false;
    std::shared_ptr<GuardedLookup> lookup;  // while the sender waits for a guarded lookup
};

// Hands out counter values instead of pointers, so a handle that was closed is simply not found
// rather than leading to freed memory.
class Registry {
public:
    HINTERNET Add(std::shared_ptr<InetHandle> handle) {
        std::lock_guard<std::mutex> guard(m_lock);
        // Incremented before use, so the first id is 1 and a null HINTERNET matches no entry.
        std::uintptr_t id = ++m_next;
        m_handles.emplace(id, std::move(handle));
        return reinterpret_cast<HINTERNET>(id);
    }
    // Returns a shared reference, so the object stays alive through the caller's work even if
    // another thread closes the handle meanwhile.
    std::shared_ptr<InetHandle> Find(HINTERNET h) {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_handles.find(reinterpret_cast<std::uintptr_t>(h));
        return it == m_handles.end() ? nullptr : it->second;
    }
    std::shared_ptr<InetHandle> Remove(HINTERNET h) {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_handles.find(reinterpret_cast<std::uintptr_t>(h));
        if (it == m_handles.end())
            return nullptr;
        // Moved out before the erase so that the object is not destroyed under the registry's
        // lock; the caller decides when the reference goes.
        auto handle = std::move(it->second);
        m_handles.erase(it);
        return handle;
    }
    // Wakes every request under the given handle so that a call blocked on it notices the close.
    void WakeDescendants(const InetHandle* ancestor) {
        // Held while Wake takes a request's stateLock and then its lookup's lock, so code holding
        // either of those must not call into the registry, or the two could deadlock.
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& [id, handle] : m_handles) {
            if (handle->DescendsFrom(ancestor))
                handle->Wake();
        }
    }

private:
    std::mutex m_lock;
    std::uintptr_t m_next = 0;
    std::unordered_map<std::uintptr_t, std::shared_ptr<InetHandle>> m_handles;
};

Registry& Handles() {
    // Never destroyed: a transfer's thread may still look its handle up while the program's statics go at exit.
    static Registry* const registry = new Registry;
    return *registry;
}

// Called from InternetOpenW, which is early enough: a request needs a connection and a connection
// needs a session, so no other libcurl call can come first.
void InitCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A handle of the wrong kind is treated like an unknown one. The kind is checked before the static
// cast, which is sound because each derived class passes its own kind to the base.
template <typename T>
std::shared_ptr<T> FindAs(HINTERNET h, InetHandle::Kind kind) {
    auto handle = Handles().Find(h);
    if (!handle || handle->kind != kind)
        return nullptr;
    return std::static_pointer_cast<T>(handle);
}

// Libcurl calls this once per header line, including the status line and the blank line that ends
// a block. It must return the full byte count, as any other value aborts the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<RequestHandle*>(user);
    std::string line(data, size * count);
    std::lock_guard<std::mutex> guard(r->stateLock);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response begins (an interim answer or a redirect came before): only the last one counts.
        r->headers.clear();
        r->rawHeaders.clear();
        r->locationSeen = false;
        r->headersDone = false;
        // For "HTTP/1.1 404 Not Found" the first space is at 8 and the second at 12, giving status
        // 404 and the text "Not Found". "HTTP/2 200" has no second space, so its text stays empty.
        std::string status = Trim(line);
        std::size_t sp = status.find(' ');
        r->status = sp == std::string::npos ? 0 : std::atoi(status.c_str() + sp + 1);
        std::size_t sp2 = sp == std::string::npos ? std::string::npos : status.find(' ', sp + 1);
        r->statusText = sp2 == std::string::npos ? std::string() : status.substr(sp2 + 1);
        r->rawHeaders += status + "\r\n";
        return size * count;
    }
    std::string trimmed = Trim(line);
    if (trimmed.empty()) {
        // The blank line ends one block, not necessarily the last. After a 100, or a 302 with
        // Location that libcurl follows, headersDone stays false and the sender pumps on; a 302
        // without Location, or with following switched off, is the final answer.
        bool interim = r->status < 200;
        bool redirected = r->followRedirects && r->locationSeen && r->status >= 300 && r->status < 400;
        if (!interim && !redirected)
            r->headersDone = true;
        return size * count;
    }
    r->rawHeaders += trimmed + "\r\n";
    std::size_t colon = trimmed.find(':');
    if (colon == std::string::npos)
        return size * count;
    std::string name = Trim(trimmed.substr(0, colon));
    std::string value = Trim(trimmed.substr(colon + 1));
    if (EqualsNoCase(name, "Location"))
        r->locationSeen = true;
    // Repeated headers stay separate and in order of arrival, which lets HttpQueryInfoW pick one
    // by index.
    r->headers.emplace_back(std::move(name), std::move(value));
    return size * count;
}

// Appends without stateLock because it runs inside Pump, whose callers hold pumpLock. Body bytes
// mean that the headers are over, so the flag is set here as well.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<RequestHandle*>(user);
    r->pending.append(data, size * count);
    std::lock_guard<std::mutex> guard(r->stateLock);
    r->headersDone = true;
    return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A closed handle aborts the transfer from inside libcurl, wherever it is waiting.
    return static_cast<RequestHandle*>(user)->IsClosed() ? 1 : 0;
}

// Drives the transfer on the calling thread until done() holds, the transfer ends or the handle is closed.
bool Pump(RequestHandle& r, const std::function<bool()>& done) {
    // Checked before any network work, so a read that finds bytes left from an earlier round
    // returns at once.
    while (!done()) {
        if (r.IsClosed())
            return false;
        int running = 0;
        curl_multi_perform(r.multi, &running);
        int left = 0;
        // The multi handle carries a single transfer, so one DONE message settles the request.
        // Libcurl reports it once, which is why it is stored: later calls find transferDone set
        // and leave the loop.
        while (CURLMsg* msg = curl_multi_info_read(r.multi, &left)) {
            if (msg->msg == CURLMSG_DONE) {
                r.transferDone = true;
                r.result = msg->data.result;
            }
        }
        // The perform call may have just brought what was wanted; testing again avoids a needless
        // sleep in the poll.
        if (r.transferDone || done())
            break;
        // Sleeps until there is socket activity, a libcurl timer falls due or Wake is called, but
        // at most 200 ms before the closed flag is looked at again.
        curl_multi_poll(r.multi, nullptr, 0, 200, nullptr);
    }
    // True does not mean success: a failed transfer also ends the loop, so callers must look at
    // transferDone and result.
    return !r.IsClosed();
}

bool HeadersDone(RequestHandle& r) {
    std::lock_guard<std::mutex> guard(r.stateLock);
    return r.headersDone;
}

// Resolves and checks the host of a guarded request on a thread of its own, and waits for the answer until the
// request is closed or the connect time-out has passed. False in those cases and when no thread could be started.
bool ResolveGuarded(RequestHandle& r, const std::string& host, const std::vector<std::string>& trusted, DWORD timeoutMs,
                    platform::GuardedHost& out) {
    auto lookup = std::make_shared<GuardedLookup>();
    try {
        // Captures by value, because the thread may outlive the request, the session and this
        // call.
        std::thread([lookup, host, trusted] {
            platform::GuardedHost found = platform::ResolveGuardedHost(host, trusted);
            std::lock_guard<std::mutex> guard(lookup->lock);
            lookup->host = std::move(found);
            lookup->done = true;
            lookup->answered.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    {
        // Published before the wait so that Wake can find it. A close that came earlier is not
        // lost, since the wait tests its condition before it first sleeps.
        std::lock_guard<std::mutex> guard(r.stateLock);
        r.lookup = lookup;
    }
    bool answered = false;
    {
        std::unique_lock<std::mutex> guard(lookup->lock);
        // The condition covers an answer that arrived before the wait began as well as wake-ups
        // without cause. After a time-out, the late answer goes into a record that the lookup
        // thread frees with the last reference.
        lookup->answered.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                  [&] { return lookup->done || r.IsClosed(); });
        // An answer that arrives together with a close counts as none, so no transfer starts for a
        // closed request.
        answered = lookup->done && !r.IsClosed();
        if (answered)
            out = lookup->host;
    }
    std::lock_guard<std::mutex> guard(r.stateLock);
    r.lookup.reset();
    return answered;
}

// An empty result means the level has no header name here; HttpQueryInfoW then reports the header
// as not found.
std::string HeaderName(DWORD level) {
    switch (level) {
        case HTTP_QUERY_CONTENT_LENGTH:
            return "Content-Length";
        case HTTP_QUERY_CONTENT_ENCODING:
            return "Content-Encoding";
        case HTTP_QUERY_LOCATION:
            return "Location";
        case HTTP_QUERY_SET_COOKIE:
            return "Set-Cookie";
        default:
            return std::string();
    }
}

// Copies one piece of a URL into the caller's component, the way the caller asked for it.
bool PutComponent(LPCWSTR url, std::size_t begin, std::size_t length, LPWSTR& buffer, DWORD& bufferLength) {
    // With no buffer, a non-zero length asks for a pointer into the caller's own URL, which is not
    // null-terminated at the end of the piece; the length tells where it stops. A zero length
    // means the piece is not wanted.
    if (!buffer) {
        if (bufferLength != 0) {
            buffer = const_cast<LPWSTR>(url + begin);
            bufferLength = static_cast<DWORD>(length);
        }
        return true;
    }
    // Lengths count characters and need room for the terminator: "example.com" has 11, so a buffer
    // of 11 is refused and the length set to 12. On success the length excludes the terminator.
    if (bufferLength <= length) {
        bufferLength = static_cast<DWORD>(length + 1);
        return false;
    }
    std::copy(url + begin, url + begin + length, buffer);
    buffer[length] = L'\0';
    bufferLength = static_cast<DWORD>(length);
    return true;
}

}  // namespace

DWORD InternetGetLastErrorCode() {
    return g_lastError;
}

BOOL InternetCrackUrlW(LPCWSTR url, DWORD urlLength, DWORD, LPURL_COMPONENTSW c) {
    if (!url || !c)
        return Fail(ERROR_INVALID_PARAMETER);
    // A length of zero means that the text is null-terminated.
    std::wstring text = urlLength ? std::wstring(url, urlLength) : std::wstring(url);
    std::size_t schemeEnd = text.find(L"://");
    if (schemeEnd == std::wstring::npos || schemeEnd == 0)
        return Fail(ERROR_INTERNET_INVALID_URL);
    std::wstring scheme = text.substr(0, schemeEnd);
    // Lower-cased only for the comparison; the scheme handed back keeps the caller's spelling. An
    // unknown scheme is no error and leaves port 0 unless the URL names one.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](wchar_t ch) { return std::towlower(ch); });
    INTERNET_SCHEME kind = INTERNET_SCHEME_UNKNOWN;
    INTERNET_PORT port = 0;
    if (scheme == L"http") {
        kind = INTERNET_SCHEME_HTTP;
        port = INTERNET_DEFAULT_HTTP_PORT;
    } else if (scheme == L"https") {
        kind = INTERNET_SCHEME_HTTPS;
        port = INTERNET_DEFAULT_HTTPS_PORT;
    } else if (scheme == L"ftp") {
        kind = INTERNET_SCHEME_FTP;
        port = 21;
    }
    std::size_t authBegin = schemeEnd + 3;
    // Found first so that an @ or a colon in the path or query is not taken for a login or a port.
    std::size_t authEnd = text.find_first_of(L"/?#", authBegin);
    if (authEnd == std::wstring::npos)
        authEnd = text.size();
    std::size_t hostBegin = authBegin;
    std::size_t userBegin = 0, userLength = 0, passBegin = 0, passLength = 0;
    // The last @ of the authority separates the login from the host: "a@b@host" gives the user
    // "a@b" and the host "host".
    std::size_t at = text.rfind(L'@', authEnd == 0 ? 0 : authEnd - 1);
    if (at != std::wstring::npos && at >= authBegin) {
        // The first colon ends the user name, so a password may contain colons: "u:a:b@h" has the
        // password "a:b".
        std::size_t colon = text.find(L':', authBegin);
        userBegin = authBegin;
        if (colon != std::wstring::npos && colon < at) {
            userLength = colon - authBegin;
            passBegin = colon + 1;
            passLength = at - colon - 1;
        } else {
            userLength = at - authBegin;
        }
        hostBegin = at + 1;
    }
    std::size_t hostEnd = authEnd;
    std::size_t portColon = std::wstring::npos;
    // The colons inside a bracketed IPv6 address are not port separators, so the port is looked
    // for only right after the closing bracket. The host handed back keeps its brackets.
    if (hostBegin < authEnd && text[hostBegin] == L'[') {
        std::size_t close = text.find(L']', hostBegin);
        if (close == std::wstring::npos || close > authEnd)
            return Fail(ERROR_INTERNET_INVALID_URL);
        if (close + 1 < authEnd && text[close + 1] == L':')
            portColon = close + 1;
        hostEnd = close + 1;
    } else {
        portColon = text.find(L':', hostBegin);
        if (portColon != std::wstring::npos && portColon >= authEnd)
            portColon = std::wstring::npos;
        if (portColon != std::wstring::npos)
            hostEnd = portColon;
    }
    if (portColon != std::wstring::npos) {
        // "host:" with nothing after the colon is refused. At most five digits pass, so the
        // conversion cannot overflow, and 99999 is then caught by the range check.
        std::wstring digits = text.substr(portColon + 1, authEnd - portColon - 1);
        if (digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](wchar_t ch) { return ch >= L'0' && ch <= L'9'; })) {
            return Fail(ERROR_INTERNET_INVALID_URL);
        }
        unsigned long value = std::wcstoul(digits.c_str(), nullptr, 10);
        if (value > 65535)
            return Fail(ERROR_INTERNET_INVALID_URL);
        port = static_cast<INTERNET_PORT>(value);
    }
    std::size_t extraBegin = text.find_first_of(L"?#", authEnd);
    if (extraBegin == std::wstring::npos)
        extraBegin = text.size();
    // A caller that does not ask for the extra part gets the query and fragment as part of the
    // path, so nothing is lost.
    bool wantsExtra = c->lpszExtraInfo != nullptr || c->dwExtraInfoLength != 0;
    std::size_t pathEnd = wantsExtra ? extraBegin : text.size();

    // Offsets into the copy are offsets into the caller's text, so pointers handed back point into the latter.
    bool ok = true;
    auto put = [&](std::size_t b, std::size_t n, LPWSTR& buffer, DWORD& length) {
        // PutComponent stands before "&& ok" so that it runs even after an earlier piece failed;
        // one call then reports the needed size for each buffer that is too small.
        ok = PutComponent(url, b, n, buffer, length) && ok;
    };
    put(0, schemeEnd, c->lpszScheme, c->dwSchemeLength);
    put(hostBegin, hostEnd - hostBegin, c->lpszHostName, c->dwHostNameLength);
    put(userBegin, userLength, c->lpszUserName, c->dwUserNameLength);
    put(passBegin, passLength, c->lpszPassword, c->dwPasswordLength);
    put(authEnd, pathEnd - authEnd, c->lpszUrlPath, c->dwUrlPathLength);
    if (wantsExtra)
        put(extraBegin, text.size() - extraBegin, c->lpszExtraInfo, c->dwExtraInfoLength);
    // Filled in even when a buffer was too small.
    c->nScheme = kind;
    c->nPort = port;
    return ok ? TRUE : Fail(ERROR_INSUFFICIENT_BUFFER);
}

// Only stores the settings; nothing goes over the network yet.
HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR, DWORD) {
    InitCurl();
    auto session = std::make_shared<SessionHandle>();
    session->agent = Narrow(agent);
    session->accessType = accessType;
    session->proxy = Narrow(proxy);
    return Handles().Add(session);
}

// Accepts session handles only. Buffers are read before the session's lock is taken, so a sender
// waits only for the assignment.
BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength) {
    auto session = FindAs<SessionHandle>(handle, InetHandle::Kind::Session);
    if (!session)
        return Fail(ERROR_INVALID_HANDLE);
    if (option == INTERNET_OPTION_CONNECT_TIMEOUT || option == INTERNET_OPTION_RECEIVE_TIMEOUT) {
        if (!buffer || bufferLength < sizeof(DWORD))
            return Fail(ERROR_INVALID_PARAMETER);
        DWORD ms = *static_cast<const DWORD*>(buffer);
        if (ms == 0)
            return Fail(ERROR_INVALID_PARAMETER);  // no request goes without a time-out
        std::lock_guard<std::mutex> guard(session->lock);
        (option == INTERNET_OPTION_CONNECT_TIMEOUT ? session->connectTimeoutMs : session->receiveTimeoutMs) = ms;
        return TRUE;
    }
    if (option == INTERNET_OPTION_GUARD_ADDRESSES) {
        const auto* text = static_cast<const wchar_t*>(buffer);
        std::string hosts = text ? platform::WideToUtf8(text, bufferLength) : std::string();
        std::vector<std::string> trusted;
        std::size_t from = 0;
        // One host per line, blank ones dropped. For "a\n\n b" the start goes 0, 2, 3 and then 6,
        // past the size of 5, and the list is "a" and "b".
        while (from <= hosts.size()) {
            std::size_t end = hosts.find('\n', from);
            if (end == std::string::npos)
                end = hosts.size();
            if (std::string host = Trim(hosts.substr(from, end - from)); !host.empty())
                trusted.push_back(host);
            from = end + 1;
        }
        // The flag and the list change under one lock, so a sender sees both or neither. Each call
        // replaces the whole list, and a null buffer leaves no trusted hosts.
        std::lock_guard<std::mutex> guard(session->lock);
        session->guarded = true;
        session->trustedHosts = std::move(trusted);
        return TRUE;
    }
    if (option != INTERNET_OPTION_PROXY_USERNAME && option != INTERNET_OPTION_PROXY_PASSWORD) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const auto* text = static_cast<const wchar_t*>(buffer);
    // A null buffer stores an empty value, which later sends treat as no credential at all.
    std::string value = text ? platform::WideToUtf8(text, bufferLength) : std::string();
    std::lock_guard<std::mutex> guard(session->lock);
    (option == INTERNET_OPTION_PROXY_USERNAME ? session->proxyUser : session->proxyPassword) = value;
    return TRUE;
}

HINTERNET InternetConnectW(HINTERNET sessionHandle, LPCWSTR serverName, INTERNET_PORT serverPort, LPCWSTR, LPCWSTR,
                           DWORD service, DWORD, DWORD_PTR) {
    auto session = FindAs<SessionHandle>(sessionHandle, InetHandle::Kind::Session);
    if (!session || session->IsClosed()) {
        Fail(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (service != INTERNET_SERVICE_HTTP || !serverName || !*serverName) {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto connection = std::make_shared<ConnectionHandle>(session);
    connection->host = Narrow(serverName);
    // The default is the plain HTTP port even if a request is later opened with
    // INTERNET_FLAG_SECURE, so callers wanting HTTPS have to pass its port.
    connection->port = serverPort == INTERNET_INVALID_PORT_NUMBER ? INTERNET_DEFAULT_HTTP_PORT : serverPort;
    return Handles().Add(connection);
}

HINTERNET HttpOpenRequestW(HINTERNET connectionHandle, LPCWSTR verb, LPCWSTR objectName, LPCWSTR, LPCWSTR, LPCWSTR*,
                           DWORD flags, DWORD_PTR) {
    auto connection = FindAs<ConnectionHandle>(connectionHandle, InetHandle::Kind::Connection);
    if (!connection || connection->IsClosed()) {
        Fail(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto request = std::make_shared<RequestHandle>(connection);
    request->verb = verb && *verb ? Narrow(verb) : std::string("GET");
    request->path = objectName && *objectName ? Narrow(objectName) : std::string("/");
    // The URL is built as host, port and path without a separator, so the slash has to be here:
    // "a?b" becomes "/a?b".
    if (request->path[0] != '/')
        request->path.insert(0, "/");
    request->flags = flags;
    request->followRedirects = (flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
    request->easy = curl_easy_init();
    request->multi = curl_multi_init();
    // Returning here drops the only reference, and the request's destructor frees whichever of the
    // two was created.
    if (!request->easy || !request->multi) {
        Fail(ERROR_INTERNET_INVALID_OPERATION);
        return nullptr;
    }
    // Letting a transfer go never waits for a name lookup the library still runs: its resolver thread is left to
    // end on its own, with nothing but its own data.
    curl_easy_setopt(request->easy, CURLOPT_QUICK_EXIT, 1L);
    return Handles().Add(request);
}

// Returns once the final headers are in, usually before the whole body is. It holds pumpLock
// throughout, so a second send or a read on the same request waits until it is done.
BOOL HttpSendRequestW(HINTERNET requestHandle, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                      DWORD optionalLength) {
    auto request = FindAs<RequestHandle>(requestHandle, InetHandle::Kind::Request);
    if (!request)
        return Fail(ERROR_INVALID_HANDLE);
    RequestHandle& r = *request;
    std::lock_guard<std::mutex> pump(r.pumpLock);
    if (r.IsClosed())
        return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    if (r.sent)
        return Fail(ERROR_INTERNET_INVALID_OPERATION);
    // Set before anything can fail, so a request that failed to go out cannot be sent again; the
    // caller has to open a new one.
    r.sent = true;

    // The casts rely on HttpOpenRequestW and InternetConnectW, which accept only a parent of the
    // right kind. The request's reference keeps both objects alive.
    auto* connection = static_cast<ConnectionHandle*>(r.parent.get());
    auto* session = static_cast<SessionHandle*>(connection->parent.get());
    std::string host = connection->host;
    // A bare IPv6 address would have its colons read as a port, so "::1" with port 443 becomes
    // "[::1]:443".
    if (host.find(':') != std::string::npos && host.front() != '[')
        host = "[" + host + "]";
    std::string url = std::string((r.flags & INTERNET_FLAG_SECURE) ? "https://" : "http://") + host + ":" +
                      std::to_string(connection->port) + r.path;
    CURL* e = r.easy;
    bool guarded = false;
    std::vector<std::string> trusted;
    DWORD connectTimeoutMs = 0;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for time-outs, which is unsuitable in a program with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &r);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
    // Libcurl calls the progress function only when this is off; without it a close would not
    // abort from inside the transfer.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &r);
    // The body is handed over as it came: the caller decides whether and how to decompress it.
    curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r.followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    {
        // Libcurl copies the strings it is given here, so the session may change them once the
        // lock is released.
        std::lock_guard<std::mutex> guard(session->lock);
        if (!session->agent.empty())
            curl_easy_setopt(e, CURLOPT_USERAGENT, session->agent.c_str());
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(session->connectTimeoutMs));
        // Together with the next option, ends a transfer that stays below one byte per second for
        // the receive time-out. It limits stalls, not the total time; 1500 ms rounds up to 2
        // seconds because the option takes whole seconds.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME,
                         static_cast<long>(std::max<DWORD>((session->receiveTimeoutMs + 999) / 1000, 1)));
        if (session->accessType == INTERNET_OPEN_TYPE_PROXY) {
            curl_easy_setopt(e, CURLOPT_PROXY, session->proxy.c_str());
        } else if (session->accessType == INTERNET_OPEN_TYPE_DIRECT) {
            // An empty name switches proxies off, including those from the environment.
            curl_easy_setopt(e, CURLOPT_PROXY, "");
        }
        // Without a named proxy libcurl takes it from the environment (http_proxy, https_proxy, no_proxy).
        if (!session->proxyUser.empty())
            curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, session->proxyUser.c_str());
        if (!session->proxyPassword.empty()) {
            curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, session->proxyPassword.c_str());
        }
        // Copied so that the lookup below runs without the session's lock and does not hold up
        // InternetSetOptionW.
        guarded = session->guarded;
        trusted = session->trustedHosts;
        connectTimeoutMs = session->connectTimeoutMs;
    }
    if (guarded) {
        // Resolved once before the transfer starts; the library then connects only to what was checked.
        platform::GuardedHost target;
        if (!ResolveGuarded(r, connection->host, trusted, connectTimeoutMs, target) || !target.allowed) {
            // Nothing was started: reads that follow fail at once instead of waiting for a transfer.
            r.transferDone = true;
            r.result = CURLE_COULDNT_RESOLVE_HOST;
            return Fail(ERROR_INTERNET_NAME_NOT_RESOLVED);
        }
        // Builds libcurl's form host:port:address,address. For host h, port 443 and addresses A
        // and B this is "h:443:A,B", with brackets around each IPv6 address.
        std::string pinned = connection->host + ":" + std::to_string(connection->port) + ":";
        for (std::size_t i = 0; i < target.addresses.size(); ++i) {
            const std::string& address = target.addresses[i];
            pinned += (i ? "," : "") + (address.find(':') != std::string::npos ? "[" + address + "]" : address);
        }
        // A bracketed host is already an address, so there is no name to pin.
        if (connection->host.front() != '[')
            r.resolveList = curl_slist_append(r.resolveList, pinned.c_str());
        curl_easy_setopt(e, CURLOPT_RESOLVE, r.resolveList);
        // A redirect could lead to a host that was not checked, so it is handed back to the caller
        // instead. These options override those set above and must come after them.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        // A proxy would look the name up itself and bypass the checked addresses.
        curl_easy_setopt(e, CURLOPT_PROXY, "");
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Without this, OnHeader would take a 3xx with Location for an intermediate step and not
        // mark its headers as complete.
        r.followRedirects = false;
    }

    // A length of -1 means that the header text is null-terminated.
    std::wstring headerText;
    if (headers)
        headerText =
            headersLength == static_cast<DWORD>(-1) ? std::wstring(headers) : std::wstring(headers, headersLength);
    bool hasContentType = false, hasAccept = false;
    std::size_t pos = 0;
    while (pos < headerText.size()) {
        std::size_t end = headerText.find(L'\n', pos);
        if (end == std::wstring::npos)
            end = headerText.size();
        // Lines are split at the line feed and the trim removes the carriage return. Blank lines
        // and lines without a colon are skipped.
        std::string line = Trim(platform::WideToUtf8(headerText.substr(pos, end - pos)));
        pos = end + 1;
        if (line.empty() || line.find(':') == std::string::npos)
            continue;
        std::string name = Trim(line.substr(0, line.find(':')));
        if (EqualsNoCase(name, "Content-Type"))
            hasContentType = true;
        if (EqualsNoCase(name, "Accept"))
            hasAccept = true;
        r.headerList = curl_slist_append(r.headerList, line.c_str());
    }
    // Only what the caller asked for goes out: no library defaults for the body type, Accept or Expect.
    if (!hasContentType)
        r.headerList = curl_slist_append(r.headerList, "Content-Type:");
    // A name with nothing after the colon tells libcurl to leave that header out.
    if (!hasAccept)
        r.headerList = curl_slist_append(r.headerList, "Accept:");
    r.headerList = curl_slist_append(r.headerList, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, r.headerList);

    // Copied because the caller's buffer need not outlive this call, while libcurl may still be
    // sending from it during later reads.
    if (optional && optionalLength)
        r.body.assign(static_cast<const char*>(optional), optionalLength);
    if (r.verb == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // An explicit size lets the body contain zero bytes and makes a POST without a body send
        // an empty one.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
    } else if (r.verb == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        if (r.verb != "GET")
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.verb.c_str());
        if (!r.body.empty()) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
            // Setting POSTFIELDS turns the request into a POST, so the verb is put back by name;
            // other verbs were named above.
            if (r.verb == "GET")
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "GET");
        }
    }
    if (curl_multi_add_handle(r.multi, e) != CURLM_OK)
        return Fail(ERROR_INTERNET_INVALID_OPERATION);
    r.added = true;

    if (!Pump(r, [&] { return HeadersDone(r); }))
        return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    // Complete headers count as success even if the transfer has failed since; InternetReadFile
    // reports that failure after the bytes that did arrive.
    if (HeadersDone(r))
        return TRUE;
    if (r.transferDone && r.result == CURLE_OK)
        return TRUE;
    return Fail(ERROR_INTERNET_CANNOT_CONNECT);
}

// Reads only what has been stored and takes stateLock, not pumpLock, so it can answer while
// another thread is blocked reading the body.
BOOL HttpQueryInfoW(HINTERNET requestHandle, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index) {
    auto request = FindAs<RequestHandle>(requestHandle, InetHandle::Kind::Request);
    if (!request)
        return Fail(ERROR_INVALID_HANDLE);
    if (!bufferLength)
        return Fail(ERROR_INVALID_PARAMETER);
    RequestHandle& r = *request;
    // The low 16 bits select the item; flags such as the number flag lie above them.
    DWORD level = infoLevel & 0xFFFFu;
    bool asNumber = (infoLevel & HTTP_QUERY_FLAG_NUMBER) != 0;
    DWORD wanted = index ? *index : 0;

    std::string value;
    bool found = false;
    {
        std::lock_guard<std::mutex> guard(r.stateLock);
        if (!r.headersDone || r.status == 0)
            return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
        if (level == HTTP_QUERY_STATUS_CODE) {
            // There is just one status line and one raw block, so any index above 0 finds nothing.
            found = wanted == 0;
            value = std::to_string(r.status);
        } else if (level == HTTP_QUERY_STATUS_TEXT) {
            found = wanted == 0;
            value = r.statusText;
        } else if (level == HTTP_QUERY_RAW_HEADERS_CRLF) {
            found = wanted == 0;
            value = r.rawHeaders;
        } else {
            // For a custom query the buffer carries the header's name in and its value out. It is
            // left untouched when too small, so the caller still has the name there.
            std::string name =
                level == HTTP_QUERY_CUSTOM && buffer ? Narrow(static_cast<LPCWSTR>(buffer)) : HeaderName(level);
            if (name.empty())
                return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
            DWORD seen = 0;
            for (const auto& [headerName, headerValue] : r.headers) {
                if (!EqualsNoCase(headerName, name.c_str()))
                    continue;
                // Counts only matching names: with two Set-Cookie headers, index 1 passes over the
                // first and takes the second.
                if (seen++ == wanted) {
                    value = headerValue;
                    found = true;
                    break;
                }
            }
        }
    }
    if (!found)
        return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
    if (asNumber) {
        if (!buffer || *bufferLength < sizeof(DWORD)) {
            *bufferLength = sizeof(DWORD);
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        }
        // Takes the leading digits; a value that starts with no number gives 0.
        DWORD number = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        std::memcpy(buffer, &number, sizeof number);
        *bufferLength = sizeof(DWORD);
    } else {
        std::wstring wide = platform::Utf8ToWide(value);
        // Sizes are in bytes. With a two-byte wchar_t, "200" needs 8 including the terminator,
        // while the length reported on success is 6.
        DWORD needed = static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t));
        if (!buffer || *bufferLength < needed) {
            *bufferLength = needed;
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        }
        std::memcpy(buffer, wide.c_str(), needed);
        *bufferLength = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
    }
    // Moves on only after success, so a retry with a larger buffer gets the same header, and a
    // loop can collect repeats until none is found.
    if (index)
        ++*index;
    return TRUE;
}

// Hands over what has arrived, up to toRead, and waits only while nothing is buffered. TRUE with
// zero bytes read marks the end of the body, so callers loop until then.
BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD toRead, LPDWORD read) {
    if (read)
        *read = 0;
    auto request = FindAs<RequestHandle>(file, InetHandle::Kind::Request);
    if (!request || !read || (!buffer && toRead))
        return Fail(ERROR_INVALID_HANDLE);
    RequestHandle& r = *request;
    std::lock_guard<std::mutex> pump(r.pumpLock);
    if (!r.sent)
        return Fail(ERROR_INTERNET_INVALID_OPERATION);
    auto available = [&] { return r.pending.size() > r.pendingOffset; };
    if (!Pump(r, available))
        return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    if (available()) {
        std::size_t n = std::min<std::size_t>(toRead, r.pending.size() - r.pendingOffset);
        std::memcpy(buffer, r.pending.data() + r.pendingOffset, n);
        // Moving an offset avoids shifting the buffer on each read: 10 pending bytes read 4 at a
        // time go out as 4, 4 and 2, after which the buffer is emptied.
        r.pendingOffset += n;
        if (r.pendingOffset == r.pending.size()) {
            r.pending.clear();
            r.pendingOffset = 0;
        }
        *read = static_cast<DWORD>(n);
        return TRUE;
    }
    // Reached only when the buffer is empty, so the bytes received before a failure are delivered
    // before the failure is reported.
    if (r.transferDone && r.result == CURLE_OK)
        return TRUE;
    return Fail(ERROR_INTERNET_CONNECTION_ABORTED);
}

// Does not wait for a call still running on the handle: that call holds its own reference, and the
// object goes when the last one does. Handles below the closed one stay registered until they are
// closed themselves, but count as closed.
BOOL InternetCloseHandle(HINTERNET handle) {
    auto found = Handles().Remove(handle);
    if (!found)
        return Fail(ERROR_INVALID_HANDLE);
    // Set before the wake-ups, so that a woken thread finds the flag already true and does not go
    // back to sleep.
    found->closed = true;
    found->Wake();
    Handles().WakeDescendants(found.get());
    // This may be the transfer's last reference: it goes here, at once, as no teardown waits for a name lookup.
    return TRUE;
}
