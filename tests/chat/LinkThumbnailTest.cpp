// A received link's thumbnail: which addresses are fetched at all, that the fetch reaches this machine only when it
// is the service's configured host, stops above the size cap and at the time-out, and the thumbnail files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chat/LinkThumbnail.h"
#include "core/ServiceHosts.h"
#include "core/VorbelApp.h"
#include "messaging/FCHttpRequestManager.h"
#include "tests/messaging/MessageRecorder.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/TempHome.h"

using vorbel_test::HttpExchange;
using vorbel_test::HttpReply;
using vorbel_test::PumpUntil;
using vorbel_test::PumpWithinBound;
using vorbel_test::ScriptedHttpServer;

namespace {

class Recording : public FCHttpRequestManager {
public:
    void OnRequestFinished(FCHttpRequest& r) override {
        std::string body;
        if (r.IsComplete())
            r.TakeBody(body);
        outcome = r.IsComplete() ? "ok " + std::to_string(body.size()) : "failed";
        userValue = r.GetHeader().m_userValue;
    }
    void OnRequestTimeout(FCHttpRequest&) override { outcome = "timeout"; }
    std::string outcome;
    int userValue = 0;
};

// The service's hosts for one test: the defaults, or those of an override file naming another host.
class Hosts {
public:
    explicit Hosts(const std::string& mapHost = "") {
        if (mapHost.empty())
            return;
        const std::filesystem::path stage = m_home.Data() / "stage.ini";
        std::ofstream(stage) << "[HOST]\nlocation=" << mapHost << "\nmap=http://" << mapHost << "\ndownload=http://"
                             << mapHost << "\nbridge=http://" << mapHost << "\nstickerweb=http://" << mapHost << "\n";
        LoadServiceHosts(CString(stage.wstring().c_str()));
    }
    ~Hosts() { LoadServiceHosts(L"/nonexistent/stage.ini"); }

private:
    TempHome m_home;
};

std::string Fetch(const std::string& url, int timeoutMs = 0) {
    HttpRequestHeader header;
    if (!MakeThumbnailRequest(CString(std::wstring(url.begin(), url.end()).c_str()), 7, &header))
        return "not fetched";
    if (timeoutMs)
        header.m_timeoutMs = timeoutMs;
    Recording manager;
    manager.AddRequest(header);
    // A short time-out of the caller's ends the transfer well before the thumbnail's own would: the wait for it is
    // bounded below that one, so that a time-out left at the thumbnail's own fails.
    const auto told = [&] { return !manager.outcome.empty(); };
    const bool outcome = timeoutMs ? PumpWithinBound(told, kThumbnailTimeoutMs * 2 / 3) : PumpUntil(told, 10000);
    if (!outcome)
        return "no outcome";
    EXPECT_EQ(manager.userValue, manager.outcome == "timeout" ? 0 : 7);
    return manager.outcome;
}

}  // namespace

TEST(LinkThumbnail, OnlyWebAddressesAreFetchedWithCapTimeOutAndGuard) {
    Hosts hosts;
    const char* refused[] = {"ftp://127.0.0.1/x.png", "file:///etc/passwd", "javascript:alert(1)", "", "http://",
                             "http://a b/x.png",      "//127.0.0.1/x.png",  "gopher://x/"};
    for (const char* url : refused) {
        HttpRequestHeader header;
        EXPECT_FALSE(MakeThumbnailRequest(url, 1, &header)) << url;
    }
    HttpRequestHeader header;
    ASSERT_TRUE(MakeThumbnailRequest(L"https://cdn.example.com:8443/t.png?a=1", 42, &header));
    EXPECT_EQ(header.m_url, L"https://cdn.example.com:8443/t.png?a=1");
    EXPECT_EQ(header.m_serverPort, 8443);
    EXPECT_EQ(header.m_userValue, 42);
    EXPECT_TRUE(header.m_guardAddresses);
    EXPECT_EQ(header.m_maxBodyBytes, kMaxThumbnailBytes);
    EXPECT_GT(header.m_timeoutMs, 0);
    EXPECT_NE(header.m_trustedHosts.find(L"127.0.0.1"), std::wstring::npos) << "the default service host";
}

TEST(LinkThumbnail, ThisMachineIsReachedOnlyAsTheConfiguredServiceHost) {
    ScriptedHttpServer server([](const HttpExchange&) { return HttpReply{ScriptedHttpServer::Response(200, "PNG")}; });
    {
        Hosts configured;  // the service is on 127.0.0.1
        EXPECT_EQ(Fetch(server.BaseUrl() + "/t.png"), "ok 3");
    }
    {
        Hosts elsewhere("service.example");  // a configured service elsewhere: loopback is off limits
        EXPECT_EQ(Fetch(server.BaseUrl() + "/t.png"), "failed");
        EXPECT_EQ(Fetch("http://localhost:" + std::to_string(server.Port()) + "/t.png"), "failed");
        EXPECT_EQ(Fetch("http://[::ffff:127.0.0.1]:" + std::to_string(server.Port()) + "/t.png"), "failed");
    }
    EXPECT_EQ(server.Exchanges().size(), 1u);
}

TEST(LinkThumbnail, ARedirectIsNotFollowed) {
    Hosts configured;
    ScriptedHttpServer server([&](const HttpExchange& e) {
        if (e.target == "/moved")
            return HttpReply{"HTTP/1.1 302 Found\r\nLocation: /t.png\r\nContent-Length: 0\r\n\r\n"};
        return HttpReply{ScriptedHttpServer::Response(200, "PNG")};
    });
    EXPECT_EQ(Fetch(server.BaseUrl() + "/moved"), "failed");
    EXPECT_EQ(server.Exchanges().size(), 1u);
}

TEST(LinkThumbnail, ABodyOverTheCapFailsAndASilentServerTimesOut) {
    Hosts configured;
    const std::string big(kMaxThumbnailBytes + 1, 'x');
    ScriptedHttpServer server([&](const HttpExchange& e) {
        if (e.target == "/big")
            return HttpReply{ScriptedHttpServer::Response(200, big)};
        if (e.target == "/big-unannounced")
            return HttpReply{ScriptedHttpServer::Response(200, big, {}, false)};
        if (e.target == "/fits")
            return HttpReply{ScriptedHttpServer::Response(200, std::string(kMaxThumbnailBytes, 'x'))};
        return HttpReply{"", true};
    });
    EXPECT_EQ(Fetch(server.BaseUrl() + "/big"), "failed");
    EXPECT_EQ(Fetch(server.BaseUrl() + "/big-unannounced"), "failed");
    EXPECT_EQ(Fetch(server.BaseUrl() + "/fits"), "ok " + std::to_string(kMaxThumbnailBytes));
    // The thumbnail's own time-out is long; a short one shows that it is enforced.
    EXPECT_EQ(Fetch(server.BaseUrl() + "/silent", 300), "timeout");
}

TEST(LinkThumbnail, FilesAreUniqueWrittenWholeAndDeletedTogether) {
    TempHome home;
    const CString saved = theApp.m_strTempFolder;
    const std::filesystem::path temp = home.Data() / "Temp";
    std::filesystem::create_directories(temp);
    theApp.m_strTempFolder = CString(TempHome::Folder(temp).c_str());
    std::ofstream(temp / "keep.png") << "k";

    const CString first = SaveThumbnailFile("abc");
    const CString second = SaveThumbnailFile("");
    ASSERT_FALSE(first.IsEmpty());
    ASSERT_FALSE(second.IsEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.Right(12), L".VorbelThumb");
    EXPECT_EQ(first.Left(theApp.m_strTempFolder.GetLength()), theApp.m_strTempFolder);
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(first.GetString())), 3u);

    DeleteThumbnailFiles();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(first.GetString())));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(second.GetString())));
    EXPECT_TRUE(std::filesystem::exists(temp / "keep.png"));

    // A folder that is gone: no path to a file that does not exist.
    std::filesystem::remove_all(temp);
    EXPECT_TRUE(SaveThumbnailFile("abc").IsEmpty());
    theApp.m_strTempFolder = saved;
}
