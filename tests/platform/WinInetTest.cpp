/*
 * Checks the WinInet-style HTTP calls against small local servers with scripted replies: splitting
 * URLs, sending, reading bodies, querying headers, and ending in time when a peer or a lookup
 * stalls. Transfer carries the session, connection and request handles of one exchange; a test
 * opens them, sends, reads to the end and only then looks at the reply and at what the server
 * recorded. The tests about closing run the blocking call on a second thread, so they also depend
 * on when a handle member may be changed. Servers are declared before the transfers that use them,
 * so the handles close first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "platform/network/WinInet.h"
#include "tests/messaging/SlowLookup.h"
#include "tests/support/ScriptedHttpServer.h"

namespace {

using vorbel_test::HttpExchange;
using vorbel_test::HttpReply;
using vorbel_test::ScriptedHttpServer;

struct Cracked {
    INTERNET_SCHEME scheme;
    std::wstring host;
    INTERNET_PORT port;
    std::wstring path;
};

Cracked Crack(const std::wstring& url) {
    wchar_t host[256] = {};
    wchar_t path[256] = {};
    // Zeroed fields ask for nothing: with no buffer for extra info, the query has to stay in the
    // path, and a user name or password in the URL is not returned.
    URL_COMPONENTSW c{};
    c.dwStructSize = sizeof c;
    c.lpszHostName = host;
    c.dwHostNameLength = 256;
    c.lpszUrlPath = path;
    c.dwUrlPathLength = 256;
    // This expectation does not stop the helper, so a URL that fails to parse still returns, and
    // the caller's comparisons then report the differences as well.
    EXPECT_TRUE(InternetCrackUrlW(url.c_str(), 0, 0, &c)) << std::string(url.begin(), url.end());
    return {c.nScheme, host, c.nPort, path};
}

TEST(WinInetCrackUrl, QueryStaysInThePathWhenExtraInfoIsNotAskedFor) {
    struct Case {
        const wchar_t* url;
        INTERNET_SCHEME scheme;
        const wchar_t* host;
        INTERNET_PORT port;
        const wchar_t* path;
    };
    const Case cases[] = {
        {L"http://web.example:8080/pc/getMyinfo.php", INTERNET_SCHEME_HTTP, L"web.example", 8080, L"/pc/getMyinfo.php"},
        {L"https://h/a/b?x=1&y=2", INTERNET_SCHEME_HTTPS, L"h", 443, L"/a/b?x=1&y=2"},
        {L"http://h", INTERNET_SCHEME_HTTP, L"h", 80, L""},
        {L"http://user:pw@h:81/p", INTERNET_SCHEME_HTTP, L"h", 81, L"/p"},
        {L"http://[::1]:9/x", INTERNET_SCHEME_HTTP, L"[::1]", 9, L"/x"},
    };
    for (const Case& c : cases) {
        Cracked got = Crack(c.url);
        EXPECT_EQ(got.scheme, c.scheme) << c.url;
        EXPECT_EQ(got.host, c.host) << c.url;
        EXPECT_EQ(got.port, c.port) << c.url;
        EXPECT_EQ(got.path, c.path) << c.url;
    }
    URL_COMPONENTSW c{};
    c.dwStructSize = sizeof c;
    EXPECT_FALSE(InternetCrackUrlW(L"no scheme here", 0, 0, &c));
}

// One request through the whole chain of handles, as the program's HTTP transfer makes it.
struct Transfer {
    // Null means there is nothing left to close. A test that closes one of these itself must clear
    // the member, or the destructor closes the same handle again.
    HINTERNET session = nullptr, connection = nullptr, request = nullptr;
    // Closes in the reverse order of opening, each child before the handle it was made from.
    ~Transfer() {
        if (request)
            InternetCloseHandle(request);
        if (connection)
            InternetCloseHandle(connection);
        if (session)
            InternetCloseHandle(session);
    }
    void Open(unsigned short port, const wchar_t* verb, const wchar_t* path, const wchar_t* host = L"127.0.0.1") {
        session = InternetOpenW(L"Vorbel/PC", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        connection = InternetConnectW(session, host, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        request = HttpOpenRequestW(connection, verb, path, nullptr, nullptr, nullptr,
                                   INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
        // Only the last handle of the chain is checked. A failed assertion returns from Open
        // alone, not from the test that called it.
        ASSERT_NE(request, nullptr);
    }
    BOOL Send(const std::wstring& headers, const std::string& body = std::string()) {
        // The header length counts characters, not bytes, while the body length is in bytes. An
        // empty body goes out as a null pointer with length zero.
        return HttpSendRequestW(request, headers.c_str(), static_cast<DWORD>(headers.size()),
                                body.empty() ? nullptr : const_cast<char*>(body.data()),
                                static_cast<DWORD>(body.size()));
    }
    // Reads to the end; false when a read failed.
    bool ReadAll(std::string& out) {
        char buffer[8192];
        for (;;) {
            DWORD n = 0;
            // A failed read leaves in out whatever earlier rounds appended, so a caller can still
            // examine the part that arrived.
            if (!InternetReadFile(request, buffer, sizeof buffer, &n))
                return false;
            if (n == 0)
                return true;
            // Appending by count keeps zero bytes, which the gzip body contains.
            out.append(buffer, n);
        }
    }
    std::wstring Query(DWORD level, DWORD index = 0) {
        DWORD size = 0;
        // The first call has no buffer, so it is meant to fail and report the size needed.
        // Success, or a size still zero, means there is no such header.
        if (HttpQueryInfoW(request, level, nullptr, &size, &index) || size == 0)
            return L"<none>";
        std::wstring text(size / sizeof(wchar_t) + 2, L'\0');
        if (!HttpQueryInfoW(request, level, text.data(), &size, &index))
            return L"<none>";
        // The size comes back in bytes: with a four-byte wchar_t, 12 bytes are the three
        // characters of "200". The resize drops the spare room.
        text.resize(size / sizeof(wchar_t));
        return text;
    }
};

TEST(WinInetRequest, SendsOnlyTheCallersHeadersAndHandsTheBodyOverUndecoded) {
    // Bytes of a gzip stream: they must arrive exactly as sent, never inflated by the library.
    const std::string gzipBody("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x4b\x04\x00\x43\xbe\xb7\xe8\x01\x00\x00\x00",
                               21);
    // The handler refers to gzipBody, which must therefore be declared before the server and
    // outlive it.
    ScriptedHttpServer server([&](const HttpExchange&) {
        return HttpReply{ScriptedHttpServer::Response(
            200, gzipBody, {"Content-Encoding:  gzip ", "Set-Cookie: a=1; path=/", "Set-Cookie: b=2"})};
    });
    Transfer t;
    t.Open(server.Port(), L"POST", L"/pc/getMyinfo.php?v=1");
    ASSERT_TRUE(
        t.Send(L"Content-Type: application/x-www-form-urlencoded\r\nAccept-Encoding: gzip,deflate\r\n"
               L"Range: bytes=1000-\r\n",
               "id=01012345678"));
    std::string body;
    ASSERT_TRUE(t.ReadAll(body));
    EXPECT_EQ(body, gzipBody);

    auto exchanges = server.Exchanges();
    ASSERT_EQ(exchanges.size(), 1u);
    const HttpExchange& e = exchanges[0];
    EXPECT_EQ(e.requestLine, "POST /pc/getMyinfo.php?v=1 HTTP/1.1");
    EXPECT_EQ(e.body, "id=01012345678");
    EXPECT_EQ(e.Header("User-Agent"), "Vorbel/PC");
    EXPECT_EQ(e.Header("Accept-Encoding"), "gzip,deflate");
    EXPECT_EQ(e.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(e.Header("Range"), "bytes=1000-");
    EXPECT_FALSE(e.HasHeader("Expect"));
    EXPECT_FALSE(e.HasHeader("Accept"));

    EXPECT_EQ(t.Query(HTTP_QUERY_STATUS_CODE), L"200");
    // The length is that of the encoded bytes, 21, not of the text they would unpack to.
    EXPECT_EQ(t.Query(HTTP_QUERY_CONTENT_LENGTH), std::to_wstring(gzipBody.size()));
    // The reply writes this value with blanks on both sides; the query returns it trimmed.
    EXPECT_EQ(t.Query(HTTP_QUERY_CONTENT_ENCODING), L"gzip");
    EXPECT_EQ(t.Query(HTTP_QUERY_SET_COOKIE, 0), L"a=1; path=/");
    EXPECT_EQ(t.Query(HTTP_QUERY_SET_COOKIE, 1), L"b=2");
    // Two cookies were sent, so index 2 is the first one past the end.
    EXPECT_EQ(t.Query(HTTP_QUERY_SET_COOKIE, 2), L"<none>");
    EXPECT_EQ(t.Query(HTTP_QUERY_LOCATION), L"<none>");
}

TEST(WinInetRequest, PostWithoutContentTypeSendsNone) {
    ScriptedHttpServer server([](const HttpExchange&) { return HttpReply{ScriptedHttpServer::Response(200, "")}; });
    Transfer t;
    t.Open(server.Port(), L"POST", L"/x");
    ASSERT_TRUE(t.Send(L"", "a=b"));
    std::string body;
    EXPECT_TRUE(t.ReadAll(body));
    ASSERT_EQ(server.Exchanges().size(), 1u);
    EXPECT_FALSE(server.Exchanges()[0].HasHeader("Content-Type"));
}

TEST(WinInetRequest, EndOfBodyAndBrokenBodiesAreToldApart) {
    struct Case {
        const char* name;
        std::string reply;
        bool readSucceeds;
        std::string body;
    };
    // A body may end by its length, by the connection closing or by the last chunk. Ten bytes out
    // of an announced 100 are an error, yet those ten are still handed over. The chunks "abc" and
    // "de" join to "abcde", and the 404 status makes neither the send nor the read fail.
    const Case cases[] = {
        {"length given", ScriptedHttpServer::Response(200, "hello"), true, "hello"},
        {"no length, ends by close", ScriptedHttpServer::Response(200, "hello", {}, false), true, "hello"},
        {"dropped before the announced length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789", false,
         "0123456789"},
        {"chunked", "HTTP/1.1 404 NF\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", true,
         "abcde"},
    };
    for (const Case& c : cases) {
        ScriptedHttpServer server([&](const HttpExchange&) { return HttpReply{c.reply}; });
        Transfer t;
        t.Open(server.Port(), L"GET", L"/");
        ASSERT_TRUE(t.Send(L"")) << c.name;
        std::string body;
        EXPECT_EQ(t.ReadAll(body), c.readSucceeds) << c.name;
        EXPECT_EQ(body, c.body) << c.name;
    }
}

TEST(WinInetRequest, RefusedConnectionFailsTheSendAndTheRead) {
    unsigned short port;
    {
        // The server lives just long enough to obtain a port number; once the block ends, nothing
        // of this test listens there and a connection is refused.
        ScriptedHttpServer server([](const HttpExchange&) { return HttpReply{}; });
        port = server.Port();
    }
    Transfer t;
    t.Open(port, L"GET", L"/");
    EXPECT_FALSE(t.Send(L""));
    char buffer[16];
    // Starts at a value other than zero, so the check below proves that the failed read reset the
    // count.
    DWORD n = 99;
    EXPECT_FALSE(InternetReadFile(t.request, buffer, sizeof buffer, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(t.Query(HTTP_QUERY_STATUS_CODE), L"<none>");
}

TEST(WinInetRequest, ClosingTheHandleEndsABlockedReadPromptly) {
    ScriptedHttpServer server([](const HttpExchange&) {
        // Announces 1000 bytes and sends four, so the reader still has 996 to wait for when the
        // handle is closed.
        return HttpReply{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npart", true};
    });
    // Closing the request itself and closing the session above it must both end the read.
    for (bool closeSession : {false, true}) {
        Transfer t;
        t.Open(server.Port(), L"GET", L"/slow");
        ASSERT_TRUE(t.Send(L""));
        auto reader = std::async(std::launch::async, [&] {
            std::string body;
            return t.ReadAll(body);
        });
        // Only a hint to the scheduler: the close may still come before the first read. Either
        // order has to end in false, and the body is not checked.
        std::this_thread::yield();
        auto start = std::chrono::steady_clock::now();
        if (closeSession) {
            InternetCloseHandle(t.session);
            // The reader uses only t.request, so this member can be cleared while it is still
            // running.
            t.session = nullptr;
        } else {
            InternetCloseHandle(t.request);
        }
        // Well below the half minute of the receive time-out that a read left waiting would end by.
        ASSERT_EQ(reader.wait_for(std::chrono::seconds(15)), std::future_status::ready);
        EXPECT_FALSE(reader.get());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
        // Cleared only after get() has returned, because until then the reader thread may still be
        // loading this member for its next read.
        if (!closeSession)
            t.request = nullptr;
    }
}

// A guarded request resolves its host before the transfer starts; a lookup the system never answers must not hold
// the send once the request is closed (the program's end closes it and then joins the sending thread).
TEST(WinInetRequest, ClosingEndsASendWhoseGuardedLookupNeverAnswers) {
    vorbel_test::SlowLookup lookup;
    Transfer t;
    // The chain is built by hand because Open leaves no place to set the option before the
    // connection is made.
    t.session = InternetOpenW(L"Vorbel/PC", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_TRUE(InternetSetOptionW(t.session, INTERNET_OPTION_GUARD_ADDRESSES, const_cast<wchar_t*>(L""), 0));
    const std::string name = vorbel_test::SlowLookup::kHost;
    const std::wstring host(name.begin(), name.end());
    t.connection = InternetConnectW(t.session, host.c_str(), 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    t.request = HttpOpenRequestW(t.connection, L"GET", L"/held", nullptr, nullptr, nullptr, 0, 0);
    ASSERT_NE(t.request, nullptr);
    auto sender = std::async(std::launch::async, [&] { return t.Send(L""); });
    // Makes sure that the close meets a send already inside its lookup. By then Send has also
    // finished reading t.request, so the exchange below cannot disturb it.
    ASSERT_TRUE(lookup.WaitStarted());
    InternetCloseHandle(std::exchange(t.request, nullptr));
    if (sender.wait_for(std::chrono::seconds(15)) != std::future_status::ready) {
        // The future's destructor waits for the sender, so the lookup has to be let go before FAIL
        // returns, or the test would hang.
        lookup.Release();
        FAIL() << "the send waited for the lookup";
    }
    EXPECT_FALSE(sender.get());
    // The lookup is still unanswered, so it was the close that ended the send.
    EXPECT_TRUE(lookup.Held());
}

TEST(WinInetRequest, SilentServerFailsTheRequestAfterTheReceiveTimeOut) {
    // No answer at all, and an answer whose body stops: both end in an error, not in a wait without end.
    const HttpReply replies[] = {{"", true}, {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npart", true}};
    for (const HttpReply& reply : replies) {
        ScriptedHttpServer server([&](const HttpExchange&) { return reply; });
        Transfer t;
        t.Open(server.Port(), L"GET", L"/silent");
        DWORD ms = 1000;
        ASSERT_TRUE(InternetSetOptionW(t.session, INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms));
        auto transfer = std::async(std::launch::async, [&] {
            std::string body;
            return t.Send(L"") && t.ReadAll(body);
        });
        // The minute only guards against an endless wait. It does not measure the one second set
        // above.
        ASSERT_EQ(transfer.wait_for(std::chrono::minutes(1)), std::future_status::ready) << reply.bytes;
        EXPECT_FALSE(transfer.get()) << reply.bytes;
    }
    HINTERNET session = InternetOpenW(L"Vorbel/PC", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    WORD tooShort = 5;
    // The size passed is two bytes, where the accepted call above passed the four of a DWORD.
    EXPECT_FALSE(InternetSetOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, &tooShort, sizeof tooShort));
    DWORD none = 0;  // no time-out at all is not an option
    EXPECT_FALSE(InternetSetOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &none, sizeof none));
    InternetCloseHandle(session);
}

TEST(WinInetRequest, ProxyComesFromTheEnvironment) {
    ScriptedHttpServer proxy([](const HttpExchange&) { return HttpReply{ScriptedHttpServer::Response(200, "via")}; });
    // Copied into strings because the pointer from getenv may not survive the setenv below. A
    // variable that was set but empty counts as unset.
    std::string saved = std::getenv("http_proxy") ? std::getenv("http_proxy") : "";
    std::string savedNo = std::getenv("no_proxy") ? std::getenv("no_proxy") : "";
    setenv("http_proxy", proxy.BaseUrl().c_str(), 1);
    // An exemption list from the surroundings could otherwise send the request past the proxy.
    unsetenv("no_proxy");
    {
        Transfer t;
        // Names under .invalid are reserved and never resolve, so the answer "via" can only have
        // come through the proxy.
        t.Open(8123, L"GET", L"/info", L"web.vorbel.invalid");
        ASSERT_TRUE(t.Send(L""));
        std::string body;
        EXPECT_TRUE(t.ReadAll(body));
        EXPECT_EQ(body, "via");
    }
    saved.empty() ? unsetenv("http_proxy") : setenv("http_proxy", saved.c_str(), 1);
    if (!savedNo.empty())
        setenv("no_proxy", savedNo.c_str(), 1);
    ASSERT_EQ(proxy.Exchanges().size(), 1u);
    // A proxy is given the whole URL as the target, with host and port 8123, where a direct
    // request names just the path.
    EXPECT_EQ(proxy.Exchanges()[0].target, "http://web.vorbel.invalid:8123/info");
}

}  // namespace
