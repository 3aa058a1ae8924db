/*
 * Runs a connected engine's web requests against a scripted HTTP server and checks what reaches
 * the frame, the stores and the search listener. Web::Open supplies the server's address and then
 * dispatches the line with the token and web key; the test thread pumps messages until an outcome
 * shows. Lists and the user's own info are answered as one enciphered text, search answers as XML
 * whose fields are keyed one by one. Server callbacks capture test locals by reference, so
 * changing a local changes the next reply. Gates hold replies back to test answers that arrive
 * after a log-out or a newer search.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "messaging/ServerListStore.h"
#include "tests/messaging/EngineTesting.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/TempHome.h"

namespace {

using vorbel_test::ConnectedEngine;
using vorbel_test::HttpExchange;
using vorbel_test::HttpReply;
using vorbel_test::PumpUntil;
using vorbel_test::ScriptedHttpServer;
using vorbel_test::U8;

// Must match the hexadecimal key 0102030405 in the line that Web::Open dispatches, or the keyed
// fields would not decode to the expected text.
const std::vector<int> kWebKey = {1, 2, 3, 4, 5};

// Subtracts the bytes of the test auth digest, repeated over the text, and writes each result as
// hexadecimal. The cast wraps below zero: 65 minus 70 becomes 251. The digest must not be empty,
// as its size is the divisor.
std::string Encipher(const std::string& plain) {
    std::string digest = CSocketParsingUtil::HexToBytesStrict(vorbel_test::kTestAuth), hex;
    for (std::size_t i = 0; i < plain.size(); ++i)
        AppendHexByte(hex, static_cast<unsigned char>(plain[i] - digest[i % digest.size()]));
    return hex;
}

// A search reply value: the hexadecimal text of each byte minus the web key, from key position 0.
std::string WebKeyed(const std::string& text) {
    // With the key 1 to 5, "011" turns into the bytes 2F 2F 2E, and the sixth byte of a longer
    // text uses the first key value again.
    std::string hex;
    for (std::size_t i = 0; i < text.size(); ++i)
        AppendHexByte(hex, static_cast<unsigned char>(text[i] - kWebKey[i % kWebKey.size()]));
    return hex;
}

// Feeds the store directly instead of dispatching a line. The store is a singleton that outlives
// each test, so every Web::Open has to set the port of its own server again. The commas remain
// inside the last field, because the split is at colons.
void PointServerListAt(unsigned short port) {
    std::vector<std::wstring> fields;
    CSocketParsingUtil::Split(fields, L"A:!:D:1:KR,WEB,127.0.0.1," + std::to_wstring(port), L":");
    ServerListStore::GetInstance().ParseReply(fields);
}

// A connected engine whose web requests go to a scripted server.
struct Web : ConnectedEngine {
    explicit Web(ScriptedHttpServer& server) : server(server) {}
    // Can be called again after Disconnect for a second login. The address goes in before the
    // engine opens, and the token line follows only if opening succeeded.
    bool Open() {
        PointServerListAt(server.Port());
        if (!ConnectedEngine::Open())
            return false;
        handler.DispatchLine(L"s:p:7:TOKEN:0102030405");
        return true;
    }
    // Waits until every transfer the handler started has finished and been handled.
    bool Settled() {
        return PumpUntil([&] { return handler.GetRunningCount() == 0; }, 10000);
    }
    ScriptedHttpServer& server;
};

TEST(WebRequests, FriendAndRoomListsReachTheStoresOrReportTheFailure) {
    TempHome home;
    std::string friends = Encipher(
        "<root><friends><f><number>011</number><status>hi</status><state>65</state>"
        "<lut>1</lut><name>Bo</name></f></friends></root>");
    std::string roomList = Encipher("<root><rooms><r><roomID>g</roomID><roomName>t</roomName></r></rooms></root>");
    int status = 200;
    // Picks the list by the request's target. Any status other than 200 is sent with an empty
    // body.
    ScriptedHttpServer server([&](const HttpExchange& x) {
        const std::string& body = x.target.find("getFinfo2") != std::string::npos ? friends : roomList;
        return HttpReply{ScriptedHttpServer::Response(status, status == 200 ? body : "")};
    });
    Web w(server);
    ASSERT_TRUE(w.Open());
    w.handler.RequestFriendInfo();
    ASSERT_TRUE(PumpUntil([&] { return w.frame.Has("BUDDY_LIST_LOADED"); }));
    // Take also empties the record, so each later comparison sees just the messages that came
    // after it.
    EXPECT_EQ(w.frame.Take(), (std::vector<std::string>{"BUDDY_LIST_LOADED 1 8"}));
    EXPECT_NE(w.buddies.FindBuddy(L"011"), nullptr);
    w.handler.RequestRoomInfo();
    ASSERT_TRUE(PumpUntil([&] { return w.frame.Has("JUMPLIST_REFRESH"); }));
    EXPECT_EQ(w.frame.Take(), (std::vector<std::string>{"ROOM_LIST_LOADED 1", "JUMPLIST_REFRESH"}));
    EXPECT_NE(w.rooms.FindRoom(L"g"), nullptr);

    // The friend list was requested first, so its exchange is at the front.
    const HttpExchange first = server.Exchanges().front();
    EXPECT_EQ(first.requestLine, "POST /pc/getFinfo2.php HTTP/1.1");
    EXPECT_EQ(first.body, "id=01012345678");
    EXPECT_EQ(first.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(first.Header("Accept-Encoding"), "gzip,deflate");

    status = 500;
    w.handler.RequestFriendInfo();
    w.handler.RequestRoomInfo();
    ASSERT_TRUE(PumpUntil([&] { return w.frame.Messages().size() == 2; }));
    std::vector<std::string> failures = w.frame.Take();
    // Both requests are under way together and may fail in either order, so the messages are
    // sorted before the comparison.
    std::sort(failures.begin(), failures.end());
    EXPECT_EQ(failures, (std::vector<std::string>{"BUDDY_LIST_LOADED 0 7", "ROOM_LIST_LOADED none"}));

    // A request of the session is stopped at the log-out, and whatever it would have brought changes nothing.
    status = 200;
    w.handler.RequestRoomInfo();
    w.handler.Disconnect();
    // Disconnect takes the transfer out of the running count at once; it is counted as retiring
    // until it has really ended.
    EXPECT_EQ(w.handler.GetRunningCount(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return w.handler.GetRetiringCount() == 0; }, 10000)) << "its transfer ended";
    // One more pump delivers anything still queued, so that the empty check that follows means
    // something.
    testing_support::Pump();
    EXPECT_TRUE(w.frame.Take().empty());
}

// Holds a scripted server's reply until the test lets it go (at most a minute, so nothing hangs).
class ReplyGate {
public:
    // Announces the arrival before it waits, so the test knows that the request has reached the
    // server. Once released, the gate stays open: later calls find the condition met and return
    // without waiting.
    void Hold() {
        std::unique_lock<std::mutex> guard(m_lock);
        m_arrived = true;
        m_changed.notify_all();
        m_changed.wait_for(guard, std::chrono::minutes(1), [&] { return m_released; });
    }
    // Polled from within PumpUntil, so it answers at once; blocking here would stop the message
    // pump.
    bool Arrived() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_arrived;
    }
    void Release() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_arrived = false;
    bool m_released = false;
};

TEST(WebRequests, AReplyAskedForByTheLastLoginChangesNothingInTheNext) {
    TempHome home;
    ReplyGate gate;
    ScriptedHttpServer server([&](const HttpExchange&) {
        gate.Hold();
        return HttpReply{ScriptedHttpServer::Response(
            200, Encipher("<root><myInfo><name>%EA%B9%80</name><status></status></myInfo></root>"))};
    });
    Web w(server);
    ASSERT_TRUE(w.Open());
    w.handler.RequestMyInfo();
    // The request must be at the server before the log-out, or there would be no late reply to
    // test.
    ASSERT_TRUE(PumpUntil([&] { return gate.Arrived(); }));
    w.handler.Disconnect();
    // Another account logs in; the reply was enciphered for the first one.
    w.handler.SetAuthText("00112233445566778899AABBCCDDEEFF");
    ASSERT_TRUE(w.Open());
    // Drops the messages of the logins, so anything found later was caused by the old reply.
    w.frame.Take();
    gate.Release();
    ASSERT_TRUE(w.Settled());
    EXPECT_TRUE(w.frame.Take().empty()) << "the old reply failed the new login";
    EXPECT_TRUE(w.Sent().empty()) << "the old reply sent a login line";
}

class Listener : public ISearchFriendListener {
public:
    // Writes status, found flag, id, name, status text and value, separated by spaces. Empty
    // fields leave their separators, so a result with nothing found reads "1 0", four spaces, "0".
    void OnSearchResult(int status, const tagSearchUserResult* r, int value) override {
        calls.push_back(std::to_string(status) + " " + std::to_string(r->found) + " " + U8(r->userId) + " " +
                        U8(r->name) + " " + U8(r->status) + " " + std::to_string(value));
    }
    std::vector<std::string> calls;
};

TEST(WebRequests, TheFriendSearchLogsInOnceAndReusesItsCookie) {
    TempHome home;
    // The stray spaces around the second cookie are deliberate: the search must send "a=1;
    // Path=/;b=2", trimmed, with attributes kept and joined by a semicolon.
    std::vector<std::string> cookies = {"Set-Cookie: a=1; Path=/", "Set-Cookie:  b=2 "};
    std::string result = "ok";
    std::string name = WebKeyed("이서연");
    ScriptedHttpServer server([&](const HttpExchange& x) {
        if (x.target == "/userid/login.php")
            return HttpReply{ScriptedHttpServer::Response(200, "OK", cookies)};
        return HttpReply{ScriptedHttpServer::Response(
            200, "<root><result>" + result + "</result><phoneNumber>" + WebKeyed("01023456789") +
                     "</phoneNumber><name>" + name + "</name><status>" + WebKeyed("회의 중") + "</status></root>")};
    });
    Web w(server);
    Listener listener;
    EXPECT_FALSE(w.handler.SearchFriend(L"010", &listener)) << "no search before the server's token";
    ASSERT_TRUE(w.Open());
    // Starts a search, supplies the address it waits for and pumps until the listener hears
    // something. The calls must be cleared before another search, or the wait would end at once on
    // the old result.
    auto search = [&](const wchar_t* text) {
        EXPECT_TRUE(w.handler.SearchFriend(text, &listener));
        // The handler asked for the server list; the answer addresses the search.
        w.handler.DispatchLine(L"A:!:D:1:KR,WEB,127.0.0.1," + std::to_wstring(server.Port()));
        return PumpUntil([&] { return !listener.calls.empty(); }, 10000);
    };

    ASSERT_TRUE(search(L"01023456789"));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"1 1 01023456789 이서연 회의 중 0"}));
    std::vector<HttpExchange> x = server.Exchanges();
    // The first search costs two requests: the web login that yields the cookies, then the search
    // itself.
    ASSERT_EQ(x.size(), 2u);
    EXPECT_EQ(x[0].requestLine, "POST /userid/login.php HTTP/1.1");
    // The phone number travels keyed with the web key, while the token is sent as it is.
    EXPECT_EQ(x[0].body, "phoneNumber=" + CSocketParsingUtil::KeyedHex("01012345678", kWebKey) + "&authkey=TOKEN");
    EXPECT_EQ(x[1].requestLine, "POST /userid/searchUserId.php HTTP/1.1");
    EXPECT_EQ(x[1].Header("cookie"), "a=1; Path=/;b=2");
    EXPECT_EQ(x[1].body, "userid=" + CSocketParsingUtil::KeyedHex("01023456789", kWebKey) + "&authkey=TOKEN");
    EXPECT_FALSE(x[1].HasHeader("Accept-Encoding"));

    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* heard;
        // One new request shows that the login was not repeated.
        std::size_t requests;  // new ones
    };
    // The cases run in order and share the reply's variables, so the third has to set the result
    // back to "ok" after the second made it "no".
    const Case cases[] = {
        {"the cookie is reused", [] {}, "1 1 01023456789 이서연 회의 중 0", 1},
        {"not found", [&] { result = "no"; }, "1 0    0", 1},
        {"a field that is not hexadecimal",
         [&] {
             result = "ok";
             // Not hexadecimal, so the name comes out empty while the number and the status still
             // arrive; hence the two spaces in the expected text.
             name = "zz";
         },
         "1 1 01023456789  회의 중 0", 1},
    };
    for (const Case& c : cases) {
        listener.calls.clear();
        c.prepare();
        std::size_t before = server.Exchanges().size();
        ASSERT_TRUE(search(L"01023456789")) << c.name;
        EXPECT_EQ(listener.calls, (std::vector<std::string>{c.heard})) << c.name;
        EXPECT_EQ(server.Exchanges().size() - before, c.requests) << c.name;
    }

    // A new session forgets the cookie; a web login that gives only one cookie fails the search.
    cookies = {"Set-Cookie: a=1"};
    w.handler.Disconnect();
    ASSERT_TRUE(w.Open());
    listener.calls.clear();
    ASSERT_TRUE(search(L"01023456789"));
    // A leading 0 marks the search itself as failed, unlike "1 0" above, where it ran and found
    // nobody.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"0 0    0"}));
    EXPECT_TRUE(w.handler.GetLoginCookie().empty());
}

TEST(WebRequests, AnAnswerToASearchReplacedMeanwhileIsDroppedAndTheNewSearchGetsItsOwn) {
    TempHome home;
    // Each search's answer waits until the test lets it go, so the first can be made to arrive first.
    ReplyGate firstGate, secondGate;
    ScriptedHttpServer server([&](const HttpExchange& x) {
        if (x.target == "/userid/login.php")
            return HttpReply{ScriptedHttpServer::Response(200, "OK", {"Set-Cookie: a=1", "Set-Cookie: b=2"})};
        // The id is in the body in keyed form, so the search is recognised by the same keyed text.
        const bool first = x.body.find(CSocketParsingUtil::KeyedHex("jimin77", kWebKey)) != std::string::npos;
        (first ? firstGate : secondGate).Hold();
        const std::string number = first ? "01077770001" : "01088880002";
        return HttpReply{ScriptedHttpServer::Response(
            200, "<root><result>ok</result><phoneNumber>" + WebKeyed(number) + "</phoneNumber><name>" +
                     WebKeyed(first ? "한지민" : "지호") + "</name><status></status></root>")};
    });
    Web w(server);
    ASSERT_TRUE(w.Open());
    Listener listener;
    const std::wstring serverList = L"A:!:D:1:KR,WEB,127.0.0.1," + std::to_wstring(server.Port());
    ASSERT_TRUE(w.handler.SearchFriend(L"jimin77", &listener));
    w.handler.DispatchLine(serverList);
    ASSERT_TRUE(PumpUntil([&] { return firstGate.Arrived(); }, 10000));
    // The person corrects the id and presses Enter before the first answer.
    ASSERT_TRUE(w.handler.SearchFriend(L"jiho", &listener));
    w.handler.DispatchLine(serverList);
    ASSERT_TRUE(PumpUntil([&] { return secondGate.Arrived(); }, 10000));
    firstGate.Release();
    // One running transfer leaves the second search, still held at its gate; the pump below then
    // delivers whatever the first answer may have queued.
    ASSERT_TRUE(PumpUntil([&] { return w.handler.GetRunningCount() == 1; }, 10000));
    testing_support::Pump();
    EXPECT_TRUE(listener.calls.empty()) << "the answer for jimin77 reached the search for jiho";
    secondGate.Release();
    ASSERT_TRUE(w.Settled());
    testing_support::Pump();
    // The empty status leaves two spaces before the final 0.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"1 1 01088880002 지호  0"}));

    // The same id may be asked again, and its answer comes once.
    listener.calls.clear();
    // The second gate is already open, so this answer is not held back.
    ASSERT_TRUE(w.handler.SearchFriend(L"jiho", &listener));
    w.handler.DispatchLine(serverList);
    ASSERT_TRUE(PumpUntil([&] { return !listener.calls.empty(); }, 10000));
    // Waiting until all transfers are done before comparing would let a second call for the same
    // answer show up.
    ASSERT_TRUE(w.Settled());
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"1 1 01088880002 지호  0"}));
}

}  // namespace
