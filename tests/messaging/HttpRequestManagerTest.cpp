/*
 * Checks FCHttpRequestManager through a subclass that logs its callbacks as text, with a scripted
 * local server at the other end. Tests add requests, pump messages until the log or the counters
 * reach the wanted state, then compare them. A request may wait under a cap, then runs, and on
 * finishing or timing out moves to a retiring set that is emptied later. The last two tests
 * destroy the manager while a transfer is stuck, in its body or in a name lookup, and expect it
 * not to wait the obstacle out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "messaging/FCHttpRequestManager.h"
#include "tests/messaging/MessageRecorder.h"
#include "tests/messaging/SlowLookup.h"
#include "tests/support/ScriptedHttpServer.h"

namespace {

using vorbel_test::HttpExchange;
using vorbel_test::HttpReply;
using vorbel_test::PumpUntil;
using vorbel_test::ScriptedHttpServer;
using vorbel_test::SlowLookup;

// Records every callback as text, and the body of each finished transfer when it passed the completeness test.
class RecordingManager : public FCHttpRequestManager {
public:
    void OnHeadersReceived(FCHttpRequest& r) override { events.push_back("headers " + std::to_string(r.GetTaskId())); }
    // This callback comes for failed transfers too, so IsComplete decides whether there is a body
    // to take. A failed one leaves the body empty and its entry ends in a blank, as in "finished
    // 100 failed ".
    void OnRequestFinished(FCHttpRequest& r) override {
        std::string body;
        bool complete = r.IsComplete();
        if (complete)
            r.TakeBody(body);
        events.push_back("finished " + std::to_string(r.GetTaskId()) + (complete ? " ok " : " failed ") + body);
    }
    void OnRequestTimeout(FCHttpRequest& r) override { events.push_back("timeout " + std::to_string(r.GetTaskId())); }
    // Counts both ways a transfer can end. At least count is enough, so a surplus callback ends
    // the wait and then shows up in the comparison of the events.
    bool Finished(std::size_t count) const {
        std::size_t n = 0;
        for (const auto& e : events)
            n += e.rfind("finished", 0) == 0 || e.rfind("timeout", 0) == 0;
        return n >= count;
    }
    std::vector<std::string> events;
};

// The URL must name its port and have no later colon: the number is read from behind the last one,
// and stoi stops at the slash, so ":8080/x" gives 8080. Without a port stoi throws. The widening
// copies byte by byte and therefore suits ASCII only.
HttpRequestHeader Get(const std::string& url, int timeoutMs = 0) {
    HttpRequestHeader header(0);
    header.m_url = std::wstring(url.begin(), url.end());
    std::size_t colon = url.rfind(':');
    header.m_serverPort = std::stoi(url.substr(colon + 1));
    header.m_timeoutMs = timeoutMs;
    return header;
}

// The length is given because the data holds zero bytes; built from the pointer alone, the string
// would stop after three.
const std::string kGzipHello(
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xcb\x48\xcd\xc9\xc9\x07\x00\x86\xa6\x10\x36\x05\x00\x00\x00", 25);

TEST(HttpRequestManager, CompletenessAndGzipDecideWhatAFinishedTransferDelivers) {
    struct Case {
        const char* name;
        std::string reply;
        std::string expected;
    };
    // A body without a length counts as complete when the connection ends, while 4 bytes out of a
    // promised 50 do not. The encoding word is trimmed but compared with its case, so "GZIP"
    // passes the body on untouched. A body that fails to inflate makes the whole transfer
    // incomplete.
    const Case cases[] = {
        {"length given", ScriptedHttpServer::Response(200, "body"), "finished 100 ok body"},
        {"no length, ended", ScriptedHttpServer::Response(200, "body", {}, false), "finished 100 ok body"},
        {"short of its length", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nbody", "finished 100 failed "},
        {"not 200", ScriptedHttpServer::Response(500, "oops"), "finished 100 failed "},
        {"gzip, blanks around the word", ScriptedHttpServer::Response(200, kGzipHello, {"Content-Encoding:  gzip  "}),
         "finished 100 ok hello"},
        {"gzip in capitals is not gzip", ScriptedHttpServer::Response(200, "plain", {"Content-Encoding: GZIP"}),
         "finished 100 ok plain"},
        {"gzip that does not inflate", ScriptedHttpServer::Response(200, "not gzip at all", {"Content-Encoding: gzip"}),
         "finished 100 failed "},
    };
    // Server and manager are new for each case, which is why the id is 100 throughout. The manager
    // is declared after the server and so goes first.
    for (const Case& c : cases) {
        ScriptedHttpServer server([&](const HttpExchange&) { return HttpReply{c.reply}; });
        RecordingManager manager;
        EXPECT_EQ(manager.AddRequest(Get(server.BaseUrl() + "/x")), 100);
        ASSERT_TRUE(PumpUntil([&] { return manager.Finished(1); })) << c.name;
        EXPECT_EQ(manager.events, (std::vector<std::string>{"headers 100", c.expected})) << c.name;
    }
}

TEST(HttpRequestManager, TaskIdsCountPerManagerAndEndedTransfersAreReapedLater) {
    ScriptedHttpServer server([](const HttpExchange&) { return HttpReply{ScriptedHttpServer::Response(200, "x")}; });
    RecordingManager first, second;
    EXPECT_EQ(first.AddRequest(Get(server.BaseUrl() + "/a")), 100);
    EXPECT_EQ(first.AddRequest(Get(server.BaseUrl() + "/b")), 101);
    EXPECT_EQ(second.AddRequest(Get(server.BaseUrl() + "/c")), 100);
    ASSERT_TRUE(PumpUntil([&] { return first.Finished(2) && second.Finished(1); }));
    EXPECT_EQ(first.FindRequest(100), nullptr) << "a finished transfer is retired at once";
    EXPECT_EQ(first.GetRunningCount(), 0u);
    // A finished transfer leaves the running set at once but is kept as retiring for a while, so
    // this count needs more pumping to reach zero.
    ASSERT_TRUE(PumpUntil([&] { return first.GetRetiringCount() == 0 && second.GetRetiringCount() == 0; }));
}

TEST(HttpRequestManager, ATimeOutIsReportedOnceAndNothingFollows) {
    // Nothing is sent back, so only the 300 ms limit can end the transfer, and no headers entry is
    // expected before the time-out.
    ScriptedHttpServer server([](const HttpExchange&) { return HttpReply{"", true}; });
    RecordingManager manager;
    int id = manager.AddRequest(Get(server.BaseUrl() + "/slow", 300));
    ASSERT_TRUE(PumpUntil([&] { return manager.Finished(1); }));
    // Let the stopped transfer end and be reaped; no finish may be reported for it.
    ASSERT_TRUE(PumpUntil([&] { return manager.GetRetiringCount() == 0; }));
    EXPECT_EQ(manager.events, (std::vector<std::string>{"timeout " + std::to_string(id)}));
}

// A capped manager runs that many transfers at once; the others wait in the order added and start one by one as
// earlier ones end (here by a time-out and by finishing), and one retired while it waits never goes out.
TEST(HttpRequestManager, ACapKeepsTheRestWaitingUntilEarlierTransfersEnd) {
    // "/hold-briefly" also starts with "/hold" and gets no answer; its own limit ends it. Other
    // targets are answered with their path without the slash, which ties each body to its request.
    ScriptedHttpServer server([](const HttpExchange& e) {
        if (e.target.rfind("/hold", 0) == 0)
            return HttpReply{"", true};
        return HttpReply{ScriptedHttpServer::Response(200, e.target.substr(1))};
    });
    RecordingManager manager;
    manager.SetMaxRunning(2);
    EXPECT_EQ(manager.AddRequest(Get(server.BaseUrl() + "/hold")), 100);
    EXPECT_EQ(manager.AddRequest(Get(server.BaseUrl() + "/hold-briefly", 300)), 101);
    EXPECT_EQ(manager.AddRequest(Get(server.BaseUrl() + "/a")), 102);
    EXPECT_EQ(manager.AddRequest(Get(server.BaseUrl() + "/dropped")), 103);
    EXPECT_EQ(manager.AddRequest(Get(server.BaseUrl() + "/b")), 104);
    EXPECT_EQ(manager.GetRunningCount(), 2u);
    EXPECT_EQ(manager.GetWaitingCount(), 3u);
    EXPECT_EQ(manager.FindRequest(102), nullptr) << "a waiting transfer is not running";
    manager.RetireRequest(103);
    EXPECT_EQ(manager.GetWaitingCount(), 2u);

    // Request 100 holds one of the two slots throughout, so the rest pass through the other one by
    // one: 101 times out, 102 runs, then 104. That makes the order of the events certain. The
    // three ends awaited are those of 101, 102 and 104.
    ASSERT_TRUE(PumpUntil([&] { return manager.Finished(3); }));
    EXPECT_EQ(manager.events, (std::vector<std::string>{"timeout 101", "headers 102", "finished 102 ok a",
                                                        "headers 104", "finished 104 ok b"}));
    EXPECT_EQ(manager.GetRunningCount(), 1u);
    EXPECT_EQ(manager.GetWaitingCount(), 0u);
    ASSERT_TRUE(server.WaitForExchanges(4, 60000));
    std::vector<std::string> targets;
    for (const HttpExchange& e : server.Exchanges())
        targets.push_back(e.target);
    // The first two requests run side by side and may reach the server in either order, so the
    // targets are sorted. The missing "/dropped" shows that the retired request never went out.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{"/a", "/b", "/hold", "/hold-briefly"}));
}

TEST(HttpRequestManager, GoingWhileATransferIsBlockedEndsPromptly) {
    ScriptedHttpServer server([](const HttpExchange&) {
        return HttpReply{"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npartial", true};
    });
    auto manager = std::make_unique<RecordingManager>();
    manager->AddRequest(Get(server.BaseUrl() + "/stall"));
    ASSERT_TRUE(PumpUntil([&] { return !manager->events.empty(); }));  // headers are in, the body stalls
    auto start = std::chrono::steady_clock::now();
    manager.reset();
    // Well below the half minute of the receive time-out that a transfer left waiting would end by.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

TEST(HttpRequestManager, GoingWhileANameLookupIsHeldDoesNotWaitForIt) {
    SlowLookup lookup;
    auto manager = std::make_unique<RecordingManager>();
    manager->AddRequest(Get(std::string("http://") + SlowLookup::kHost + ":80/held"));
    // The manager must go while the lookup is really in progress, so its start is awaited first.
    // The port in the URL above is there because Get needs one.
    ASSERT_TRUE(PumpUntil([&] { return lookup.WaitStarted(0); }));
    manager.reset();
    EXPECT_TRUE(lookup.Held()) << "the manager waited for the lookup";
    EXPECT_EQ(FCHttpRequest::KeptTransferCount(), 0u) << "the transfer's worker was not joined";
    // Let go only after the checks, as Held would otherwise prove nothing. The lookup is then
    // awaited so that it does not outlive the object controlling it.
    lookup.Release();
    ASSERT_TRUE(lookup.WaitEnded());
}

}  // namespace
