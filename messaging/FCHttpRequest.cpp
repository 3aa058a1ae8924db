/*
 * Carries one WinInet transfer through two worker threads that report to a window on the UI
 * thread. The constructor opens the session and starts the connect thread; its notice leads to
 * OpenRequest, which starts the read thread. That thread sends the request, waits while the UI
 * thread reads the response headers, then gathers the body and inflates it if it is gzip. A step
 * that fails is not reported by itself: the later calls fail in turn, and IsComplete tells the
 * outcome. Handles are swapped to null as they are closed, so several paths may close them.
 */
#include "messaging/FCHttpRequest.h"

#include <cryptopp/gzip.h>

#include <algorithm>
#include <system_error>
#include <cwchar>
#include <vector>

#include "messaging/SessionMessages.h"
#include "platform/network/WinInet.h"
#include "platform/windows/WinUser.h"

namespace {

// Paces progress notices over all running transfers: one notice for every sixth chunk.
std::atomic<int> g_progressChunks{0};

constexpr DWORD kReadChunk = 8192;
// Inflation is fed in small pieces so that an oversized result is noticed before much of it exists.
constexpr std::size_t kInflateStep = 4096;

std::wstring Trim(const std::wstring& text) {
    std::size_t b = text.find_first_not_of(L" \t\r\n");
    if (b == std::wstring::npos)
        return std::wstring();
    std::size_t e = text.find_last_not_of(L" \t\r\n");
    return text.substr(b, e - b + 1);
}

// Text without leading digits gives 0. The clamp matters where long is wider than int:
// "5000000000" becomes 2147483647, a length no body can reach under kMaxBody, so IsComplete
// rejects it.
int ToInt(const std::wstring& text) {
    long value = std::wcstol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, -2147483647L - 1, 2147483647L));
}

}  // namespace

namespace inner {

void CReceiveBuffer::Append(const char* data, std::size_t length) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_data.append(data, length);
}

void CReceiveBuffer::TakeInto(std::string& out) {
    std::lock_guard<std::mutex> guard(m_lock);
    out = std::move(m_data);
    m_data.clear();
}

std::string CReceiveBuffer::Copy() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_data;
}

std::size_t CReceiveBuffer::Size() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_data.size();
}

}  // namespace inner

// Asks twice: the first call has no buffer and only yields the size in bytes, the second fetches
// the text. WinInet may advance the index, so each call gets its own copy.
std::wstring HttpResponseInfo::QueryText(DWORD infoLevel, DWORD index) const {
    if (!m_requestHandle)
        return std::wstring();
    DWORD size = 0;
    DWORD probe = index;
    HttpQueryInfoW(m_requestHandle, infoLevel, nullptr, &size, &probe);
    if (size == 0)
        return std::wstring();
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 2, L'\0');
    DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD at = index;
    if (!HttpQueryInfoW(m_requestHandle, infoLevel, text.data(), &bytes, &at))
        return std::wstring();
    return std::wstring(text.data());
}

// A missing header leaves its field at the default: status 0 never passes IsComplete, and length 0
// makes it rely on m_completed.
void HttpResponseInfo::Query() {
    std::wstring status = QueryText(HTTP_QUERY_STATUS_CODE);
    if (!status.empty())
        m_statusCode = ToInt(status);
    std::wstring length = QueryText(HTTP_QUERY_CONTENT_LENGTH);
    if (!length.empty())
        m_contentLength = ToInt(length);
    m_gzip = Trim(QueryText(HTTP_QUERY_CONTENT_ENCODING)) == L"gzip";
}

FCHttpRequest::FCHttpRequest(int taskId, HWND notifyWnd, const HttpRequestHeader& header)
    : m_taskId(taskId), m_notifyWnd(notifyWnd), m_header(header) {
    m_header.CrackUrl(m_host, m_path, m_scheme);
    HINTERNET session = nullptr;
    const bool webScheme = m_scheme == INTERNET_SCHEME_HTTP || m_scheme == INTERNET_SCHEME_HTTPS;
    if (m_header.m_guardAddresses && !webScheme) {
        // No session: the transfer fails at its first step.
    } else if (!m_header.m_proxyHost.empty()) {
        std::wstring proxy = m_header.m_proxyHost + L":" + std::to_wstring(m_header.m_proxyPort);
        session = InternetOpenW(m_header.m_userAgent.c_str(), INTERNET_OPEN_TYPE_PROXY, proxy.c_str(), nullptr, 0);
    } else {
        session = InternetOpenW(m_header.m_userAgent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    }
    if (session && m_header.m_guardAddresses) {
        InternetSetOptionW(session, INTERNET_OPTION_GUARD_ADDRESSES, m_header.m_trustedHosts.data(),
                           static_cast<DWORD>(m_header.m_trustedHosts.size()));
    }
    if (session && !m_header.m_proxyUserName.empty()) {
        InternetSetOptionW(session, INTERNET_OPTION_PROXY_USERNAME, m_header.m_proxyUserName.data(),
                           static_cast<DWORD>(m_header.m_proxyUserName.size()));
    }
    if (session && !m_header.m_proxyPassword.empty()) {
        InternetSetOptionW(session, INTERNET_OPTION_PROXY_PASSWORD, m_header.m_proxyPassword.data(),
                           static_cast<DWORD>(m_header.m_proxyPassword.size()));
    }
    // Stored after the options are set and before the thread starts, because ConnectThread loads
    // it straight away.
    m_session = session;
    auto ended = m_connectThread.ended;
    // The failure notice below is posted, not sent: the manager has not yet put this transfer in
    // its list, and a sent message would be handled at once and find no transfer with this id.
    try {
        m_connectThread.thread = std::thread([this, ended] {
            ConnectThread();
            ended->Set();
        });
    } catch (const std::system_error&) {
        // Without a thread the transfer cannot run: it finishes at once, as a failed one.
        PostMessageW(m_notifyWnd, UWM_HTTP_EVENT, static_cast<WPARAM>(m_taskId), HTTP_EVENT_FINISHED);
    }
    if (m_header.m_timeoutMs != 0)
        SetTimer(m_notifyWnd, static_cast<UINT_PTR>(m_taskId), m_header.m_timeoutMs, nullptr);
}

// Closing comes before joining, to wake a worker blocked in a network call. After Release it also
// catches a handle stored once Release had emptied the member.
FCHttpRequest::~FCHttpRequest() {
    if (!m_released)
        KillTimer(m_notifyWnd, static_cast<UINT_PTR>(m_taskId));
    CloseHandleOnce(m_requestHandle);
    CloseHandleOnce(m_connection);
    CloseHandleOnce(m_session);
    JoinThreads();
}

void FCHttpRequest::CloseHandleOnce(std::atomic<void*>& handle) {
    if (void* h = handle.exchange(nullptr))
        InternetCloseHandle(h);
}

void FCHttpRequest::Notify(int kind, bool wait) {
    // A released transfer may end after its window (at exit, after much else) has gone.
    if (m_released)
        return;
    if (wait) {
        SendMessageW(m_notifyWnd, UWM_HTTP_EVENT, static_cast<WPARAM>(m_taskId), kind);
    } else {
        SendNotifyMessageW(m_notifyWnd, UWM_HTTP_EVENT, static_cast<WPARAM>(m_taskId), kind);
    }
}

void FCHttpRequest::ConnectThread() {
    INTERNET_PORT port = m_scheme == INTERNET_SCHEME_HTTPS ? INTERNET_DEFAULT_HTTPS_PORT
                                                           : static_cast<INTERNET_PORT>(m_header.m_serverPort);
    m_connection =
        InternetConnectW(m_session.load(), m_host.c_str(), port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    Notify(HTTP_EVENT_CONNECTED, false);
}

void FCHttpRequest::OpenRequest() {
    // The connect notice is sent without waiting for exactly this join: a connect thread held
    // until its notice was handled would wait for this thread while this thread waits for it.
    if (m_connectThread.thread.joinable())
        m_connectThread.thread.join();
    if (m_readThread.thread.joinable())
        return;  // opened already
    DWORD flags = m_header.m_openFlags;
    if (m_scheme == INTERNET_SCHEME_HTTPS)
        flags |= INTERNET_FLAG_SECURE;
    HINTERNET request = HttpOpenRequestW(m_connection.load(), m_header.GetVerbText(), m_path.c_str(), nullptr, nullptr,
                                         nullptr, flags, 0);
    // Stored before the thread starts, so that the headers notice finds it; the thread uses its
    // own copy, as CloseHandleOnce may null the member.
    m_requestHandle = request;
    auto ended = m_readThread.ended;
    try {
        m_readThread.thread = std::thread([this, ended, request] {
            ReadThread(request);
            ended->Set();
        });
    } catch (const std::system_error&) {
        PostMessageW(m_notifyWnd, UWM_HTTP_EVENT, static_cast<WPARAM>(m_taskId), HTTP_EVENT_FINISHED);
    }
}

void FCHttpRequest::ReadThread(void* request) {
    std::wstring headers = m_header.m_extraHeaders;
    // An offset of 1000 gives "Range: bytes=1000-". It is appended directly, so m_extraHeaders
    // must end in its own line break unless it is empty.
    if (m_header.m_startOffset != 0)
        headers += L"Range: bytes=" + std::to_wstring(m_header.m_startOffset) + L"-\r\n";
    const std::string& body = m_header.m_body;
    // A failed send shows in the reads that follow.
    HttpSendRequestW(request, headers.c_str(), static_cast<DWORD>(headers.size()),
                     body.empty() ? nullptr : const_cast<char*>(body.data()), static_cast<DWORD>(body.size()));
    // Waits, because the handler fills m_response on the UI thread and the loop below relies on
    // m_gzip.
    Notify(HTTP_EVENT_HEADERS, true);

    bool ended = false;
    std::vector<char> buffer(kReadChunk);
    for (;;) {
        DWORD read = 0;
        if (!InternetReadFile(request, buffer.data(), kReadChunk, &read))
            break;
        if (read == 0) {
            ended = true;
            if (m_response.m_gzip)
                Inflate();
            break;
        }
        // Checked before the chunk is kept. With a limit of 10000, a first chunk of 8192 is
        // stored, but a second would make 16384, so the loop stops with ended still false and the
        // transfer is not completed.
        if (static_cast<std::size_t>(m_received.m_count.load()) + read > BodyLimit())
            break;
        m_received.m_count += static_cast<long>(read);
        m_received.Append(buffer.data(), read);
        int chunks = g_progressChunks.load();
        if (chunks >= 5) {
            g_progressChunks = 0;
            Notify(HTTP_EVENT_PROGRESS, false);
        } else {
            g_progressChunks = chunks + 1;
        }
        std::this_thread::yield();
    }
    m_response.m_completed = ended && !m_inflateFailed;
    Notify(HTTP_EVENT_FINISHED, true);
}

void FCHttpRequest::Inflate() {
    // A body that does not inflate fails the transfer; it never ends the process.
    try {
        const std::string raw = m_received.Copy();
        CryptoPP::Gunzip gunzip;
        // Deflate can expand about 1032 times, so one 4096-byte piece may yield some 4 MiB; hence
        // the size check after each piece.
        for (std::size_t pos = 0; pos < raw.size(); pos += kInflateStep) {
            // Lets a released transfer give up between pieces, so that a large body does not use
            // up the time Release waits.
            if (m_released)
                throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "released");
            std::size_t n = std::min(kInflateStep, raw.size() - pos);
            gunzip.Put(reinterpret_cast<const CryptoPP::byte*>(raw.data() + pos), n);
            if (gunzip.MaxRetrievable() > BodyLimit())
                throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "too big");
        }
        // Flushes the last output, hence the second size check, and throws on a truncated stream
        // or a wrong checksum.
        gunzip.MessageEnd();
        auto size = static_cast<std::size_t>(gunzip.MaxRetrievable());
        if (size > BodyLimit())
            throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "too big");
        std::string inflated(size + 1, '\0');
        gunzip.Get(reinterpret_cast<CryptoPP::byte*>(inflated.data()), size);
        m_inflated.Append(inflated.data(), size);
        m_inflated.m_count += static_cast<long>(size);
        m_gunzipped = 1;
    } catch (const std::exception&) {
        m_inflateFailed = true;
    }
}

// The header can lower the cap but not raise it: 0 gives 256 MiB, 1 MiB gives 1 MiB, 1 GiB gives
// 256 MiB.
std::size_t FCHttpRequest::BodyLimit() const {
    return m_header.m_maxBodyBytes != 0 ? std::min(m_header.m_maxBodyBytes, kMaxBody) : kMaxBody;
}

// Wakes the worker but does not wait for it, so the object must live on until ThreadsEnded. While
// the connect thread runs there may be no connection handle yet, so the session is what gets
// closed.
bool FCHttpRequest::StopThreads() {
    if (m_readThread.Running()) {
        CloseHandleOnce(m_requestHandle);
        return true;
    }
    if (m_connectThread.Running()) {
        CloseHandleOnce(m_session);
        return true;
    }
    return false;
}

namespace {

// Transfers whose workers did not end when released: kept, never deleted, for as long as those workers may run.
std::vector<FCHttpRequest*>& KeptTransfers() {
    static auto* const kept = new std::vector<FCHttpRequest*>;
    return *kept;
}

}  // namespace

// Changing the value under the lock keeps a waiter from missing it between its test and its sleep.
void FCHttpRequest::Ended::Set() {
    {
        std::lock_guard<std::mutex> guard(lock);
        value = true;
    }
    changed.notify_all();
}

bool FCHttpRequest::Worker::Running() const {
    if (!thread.joinable())
        return false;
    std::lock_guard<std::mutex> guard(ended->lock);
    return !ended->value;
}

bool FCHttpRequest::Worker::WaitUntil(std::chrono::steady_clock::time_point deadline) const {
    if (!thread.joinable())
        return true;
    std::unique_lock<std::mutex> guard(ended->lock);
    return ended->changed.wait_until(guard, deadline, [&] { return ended->value; });
}

void FCHttpRequest::Release(FCHttpRequest* request) {
    KillTimer(request->m_notifyWnd, static_cast<UINT_PTR>(request->m_taskId));
    // Raised before the handles are closed, so that a worker woken by the closing finds it set and
    // sends nothing.
    request->m_released = true;
    request->CloseHandleOnce(request->m_requestHandle);
    request->CloseHandleOnce(request->m_connection);
    request->CloseHandleOnce(request->m_session);
    // One deadline serves both waits: if the connect thread takes 3000 ms, the read thread has
    // 2000 ms left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReleaseWaitMs);
    if (request->m_connectThread.WaitUntil(deadline) && request->m_readThread.WaitUntil(deadline)) {
        delete request;
        return;
    }
    // A worker may still be using the transfer's members, so the object is kept, and nothing will
    // join its threads.
    for (Worker* worker : {&request->m_connectThread, &request->m_readThread}) {
        if (worker->thread.joinable())
            worker->thread.detach();
    }
    KeptTransfers().push_back(request);
}

std::size_t FCHttpRequest::KeptTransferCount() {
    return KeptTransfers().size();
}

bool FCHttpRequest::ThreadsEnded() const {
    return !m_connectThread.Running() && !m_readThread.Running();
}

void FCHttpRequest::JoinThreads() {
    if (m_connectThread.thread.joinable())
        m_connectThread.thread.join();
    if (m_readThread.thread.joinable())
        m_readThread.thread.join();
}

void FCHttpRequest::TakeReceivedBody(std::string& out) {
    m_received.TakeInto(out);
}

void FCHttpRequest::TakeGunzippedBody(std::string& out) {
    m_inflated.TakeInto(out);
}

// The length header counts bytes as sent, so it is held against m_received, not the inflated size:
// a gzip body of 500 bytes that inflates to 2000 must match 500.
bool FCHttpRequest::IsComplete() const {
    if (m_response.m_statusCode != 200)
        return false;
    if (m_response.m_gzip && m_gunzipped != 1)
        return false;
    if (m_response.m_contentLength == 0)
        return m_response.m_completed;
    return m_response.m_contentLength == m_received.m_count.load();
}

// Moves the body out, so a second call yields nothing. A gzip body that failed to inflate comes
// out still compressed, so ask IsComplete first.
void FCHttpRequest::TakeBody(std::string& out) {
    if (m_gunzipped == 1) {
        TakeGunzippedBody(out);
    } else {
        TakeReceivedBody(out);
    }
}
