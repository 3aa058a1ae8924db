/*
 * Runs a session over real loopback sockets and checks what it reports and which sends it accepts.
 * The recorder implements the dispatcher interface directly, so callbacks may arrive on another
 * thread; they store under a lock and signal a condition variable on which the test waits with a
 * timeout. The usual order is to set the dispatcher, connect, accept on the peer and wait for
 * "connected" before data flows or the connection is broken. Each recorder is declared before its
 * session, so it outlives the session that reports to it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "messaging/TCPSession.h"
#include "tests/messaging/LoopbackPeer.h"
#include "tests/messaging/SlowLookup.h"

namespace {

using vorbel_test::LoopbackPeer;
using vorbel_test::SlowLookup;

// Records what a session reports, in order, as readable text.
class Recorder : public ITCPSessionEventDispatcher {
public:
    void onReceive(TCPSession*, const std::vector<char>& bytes) override {
        // Received data is kept apart from the event list, so exact comparisons of events do not
        // depend on how TCP split the stream.
        std::lock_guard<std::mutex> guard(m_lock);
        m_chunks.push_back(bytes.size());
        m_received.append(bytes.begin(), bytes.end());
        m_changed.notify_all();
    }
    void onConnected(TCPSession*) override { Add("connected"); }
    void onClosed(TCPSession*) override { Add("closed"); }
    void onError(TCPSession*, int type, int, const std::string&) override { Add("error " + std::to_string(type)); }

    // Searches the whole history, so an event that came before the call counts at once. The wait
    // gives up the lock while it sleeps, which lets callbacks in; false means the time ran out.
    bool WaitFor(const std::string& event, int timeoutMs = 60000) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (const auto& e : m_events)
                if (e == event)
                    return true;
            return false;
        });
    }
    bool WaitForBytes(std::size_t count, int timeoutMs = 60000) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_received.size() >= count; });
    }
    // Counts the entries made through Add; received data does not raise this count.
    bool WaitForCount(std::size_t count, int timeoutMs = 60000) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_events.size() >= count; });
    }
    std::vector<std::string> Events() {
        // The copy is made under the lock, so a caller can compare it while callbacks go on.
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events;
    }
    std::string Received() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_received;
    }
    std::vector<std::size_t> Chunks() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_chunks;
    }

private:
    void Add(const std::string& event) {
        // Changing the list under the waiters' lock means that none of them can miss the change
        // between testing its condition and going to sleep.
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.push_back(event);
        m_changed.notify_all();
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
    std::string m_received;
    std::vector<std::size_t> m_chunks;
};

TEST(TCPSession, ReceivesInChunksAndReportsThePeersCloseOnce) {
    LoopbackPeer peer;
    Recorder recorder;
    TCPSession session;
    session.setEventDispatcher(&recorder);
    ASSERT_TRUE(session.connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(recorder.WaitFor("connected"));

    std::string data(12000, '\0');
    // The cast keeps the low byte, so index 37 gives 259 and stores 3. The pattern repeats after
    // 256 bytes and includes zeros, which would expose code that treats the data as a C string.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    peer.Write(data);
    ASSERT_TRUE(recorder.WaitForBytes(data.size()));
    EXPECT_EQ(recorder.Received(), data);
    // Only the upper bound is fixed, since TCP may deliver less in one read.
    for (std::size_t n : recorder.Chunks())
        EXPECT_LE(n, TCPSession::kReadChunk);

    peer.Close();
    ASSERT_TRUE(recorder.WaitFor("closed"));
    EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"connected", "closed"}));
    // The peer's close alone makes send fail; the session's own close has not been called yet.
    EXPECT_FALSE(session.send("x", 1));
    EXPECT_FALSE(session.connect("127.0.0.1", peer.Port())) << "a session serves one connection";
    EXPECT_TRUE(session.close(2));
    EXPECT_FALSE(session.connect("127.0.0.1", peer.Port())) << "a closed session never connects again";
}

TEST(TCPSession, WritesBuffersWholeAndInCallOrder) {
    LoopbackPeer peer;
    Recorder recorder;
    TCPSession session;
    session.setEventDispatcher(&recorder);
    EXPECT_FALSE(session.send("early", 5)) << "nothing is stored before the connection is up";
    ASSERT_TRUE(session.connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(recorder.WaitFor("connected"));

    // A null buffer with a length is refused, while an empty send succeeds and must add nothing to
    // the stream.
    EXPECT_FALSE(session.send(nullptr, 3));
    EXPECT_TRUE(session.send("", 0));
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 1 to 6994 and wrap: piece 189 has 6994 bytes, piece 190 has 7030 % 7000
        // + 1 = 31. Neighbouring pieces use different letters, so a swap or a cut shows up.
        std::string piece(static_cast<std::size_t>(1 + (i * 37) % 7000), static_cast<char>('a' + i % 26));
        expected += piece;
        ASSERT_TRUE(session.send(piece.data(), static_cast<int>(piece.size())));
        if (i % 50 == 0) {
            ASSERT_TRUE(session.send("", 0));
        }
    }
    // The peer starts to read after all 300 sends, 889,750 bytes in total, have been accepted, so
    // a send must not depend on the peer reading first.
    EXPECT_EQ(peer.Read(expected.size()), expected);
    EXPECT_TRUE(session.close(2));
    // Closing from this side adds no "closed" event.
    EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"connected"}));
}

TEST(TCPSession, ResolveAndConnectFailuresAreErrorEvents) {
    struct Case {
        const char* host;
        bool refusePort;
        const char* event;
    };
    const Case cases[] = {
        {"no-such-host.invalid", false, "error 1"},
        {"127.0.0.1", true, "error 2"},
    };
    for (const Case& c : cases) {
        LoopbackPeer peer;
        // The port is taken while the peer listens, so the refusing case connects to a real port
        // that nobody serves any more.
        std::string port = peer.Port();
        if (c.refusePort)
            peer.StopListening();
        Recorder recorder;
        TCPSession session;
        session.setEventDispatcher(&recorder);
        // True means that the attempt has started; its failure arrives later as an event.
        ASSERT_TRUE(session.connect(c.host, port));
        ASSERT_TRUE(recorder.WaitFor(c.event)) << c.host;
        EXPECT_EQ(recorder.Events(), (std::vector<std::string>{c.event}));
        EXPECT_FALSE(session.send("x", 1));
    }
}

TEST(TCPSession, AfterTheConnectionBreaksSendsAreRefused) {
    LoopbackPeer peer;
    Recorder recorder;
    TCPSession session;
    session.setEventDispatcher(&recorder);
    ASSERT_TRUE(session.connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(recorder.WaitFor("connected"));
    peer.Reset();
    std::string block(64 * 1024, 'z');
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    bool refused = false;
    // Sends may still be accepted until the session notices the break, so this tries again until
    // one is refused or a minute has passed.
    while (!refused && std::chrono::steady_clock::now() < deadline) {
        refused = !session.send(block.data(), static_cast<int>(block.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(refused);
    // Refusal comes with the report of what broke: a failed write or read, or the end of the stream.
    ASSERT_TRUE(recorder.WaitForCount(2));
    auto events = recorder.Events();
    EXPECT_TRUE(events[1] == "error 3" || events[1] == "error 4" || events[1] == "closed") << events[1];
}

TEST(TCPSession, CloseWhileConnectingEndsTheThread) {
    {
        // A listening socket that never accepts still completes the TCP handshake; close must not wait on the peer.
        LoopbackPeer peer;
        Recorder recorder;
        // Held by pointer so that the session can be destroyed at a chosen point, while the peer
        // and the recorder still exist.
        auto session = std::make_unique<TCPSession>();
        session->setEventDispatcher(&recorder);
        ASSERT_TRUE(session->connect("127.0.0.1", peer.Port()));
        EXPECT_TRUE(session->close(2));
        session.reset();
    }
    {
        // Nor on a name lookup, which nothing can interrupt: close and destruction return while it is still held,
        // and its end reaches nobody.
        SlowLookup lookup;
        Recorder recorder;
        auto session = std::make_unique<TCPSession>();
        session->setEventDispatcher(&recorder);
        ASSERT_TRUE(session->connect(SlowLookup::kHost, "80"));
        // Closing before the lookup has begun would not show that close can leave a running one
        // behind.
        ASSERT_TRUE(lookup.WaitStarted());
        EXPECT_TRUE(session->close(2));
        session.reset();
        EXPECT_TRUE(lookup.Held()) << "closing waited for the lookup";
        lookup.Release();
        // The recorder is read after the lookup has ended, so a late result has had its chance to
        // be reported.
        ASSERT_TRUE(lookup.WaitEnded());
        EXPECT_TRUE(recorder.Events().empty());
    }
}

TEST(TCPSession, ANameThatDoesNotResolveIsAResolveError) {
    SlowLookup lookup;
    lookup.Release();  // the reserved name then fails at once
    Recorder recorder;
    TCPSession session;
    session.setEventDispatcher(&recorder);
    ASSERT_TRUE(session.connect(SlowLookup::kHost, "80"));
    ASSERT_TRUE(recorder.WaitFor("error 1"));
    session.close(2);
    EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"error 1"}));
}

}  // namespace
