/*
 * Checks that session events raised on a worker thread reach the thread that pumps the
 * dispatcher's window messages, complete and in order. Tests raise events through onReceive,
 * onConnected, onClosed and onError, or through a real session; the recorder overrides the
 * matching handlers whose names end in Event and turns each call into text. Its list has no lock,
 * which works because the handlers run while the test thread pumps.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "messaging/TCPSession.h"
#include "messaging/TCPSessionEventDispatcherWin32.h"
#include "tests/messaging/LoopbackPeer.h"
#include "tests/messaging/MessageRecorder.h"

namespace {

using vorbel_test::LoopbackPeer;
using vorbel_test::PumpUntil;

// Records the events that reach the UI thread, as readable text.
class RecordingDispatcher : public TCPSessionEventDispatcherWin32 {
public:
    void onReceiveEvent(const std::vector<char>& bytes) override {
        events.push_back("receive " + std::string(bytes.begin(), bytes.end()));
    }
    void onConnectedEvent(TCPSession*) override { events.push_back("connected"); }
    void onClosedEvent(TCPSession*) override { events.push_back("closed"); }
    void onErrorEvent(TCPSession*, const SessionErrorRecord& record) override {
        events.push_back("error " + std::to_string(record.type) + " " + record.message);
    }
    std::vector<std::string> events;
};

TEST(TCPSessionEventDispatcher, EventsFromAnotherThreadArriveInOrderOnTheUiThread) {
    RecordingDispatcher dispatcher;
    ASSERT_NE(dispatcher.GetEventWindow(), nullptr);
    std::thread worker([&] {
        // The null session is enough here, because the recorder ignores that pointer.
        dispatcher.onReceive(nullptr, std::vector<char>{'a', 'b'});
        dispatcher.onClosed(nullptr);
        // The recorded text keeps the type and the message, so the code 104 is passed along but
        // not compared below.
        dispatcher.onError(nullptr, 4, 104, "reset");
    });
    worker.join();
    EXPECT_TRUE(dispatcher.events.empty()) << "nothing runs on the worker thread";
    ASSERT_TRUE(PumpUntil([&] { return dispatcher.events.size() == 3; }));
    EXPECT_EQ(dispatcher.events, (std::vector<std::string>{"receive ab", "closed", "error 4 reset"}));
}

TEST(TCPSessionEventDispatcher, GoingWithEventsQueuedFreesTheirPayloadsUnhandled) {
    // Two dispatchers at once: the second class registration fails harmlessly and both windows work.
    RecordingDispatcher other;
    auto dispatcher = std::make_unique<RecordingDispatcher>();
    ASSERT_NE(other.GetEventWindow(), nullptr);
    ASSERT_NE(dispatcher->GetEventWindow(), nullptr);
    std::thread worker([&] {
        dispatcher->onReceive(nullptr, std::vector<char>(100, 'x'));
        dispatcher->onReceive(nullptr, std::vector<char>(100, 'y'));
        dispatcher->onError(nullptr, 3, 32, "broken pipe");
        other.onConnected(nullptr);
    });
    worker.join();
    dispatcher.reset();  // the leak checker sees any payload left behind
    // One dispatcher is gone with three events unpumped; the other's event must still come through
    // its own window.
    ASSERT_TRUE(PumpUntil([&] { return other.events.size() == 1; }));
    EXPECT_EQ(other.events, (std::vector<std::string>{"connected"}));
}

TEST(TCPSessionEventDispatcher, CarriesARealSessionsEvents) {
    LoopbackPeer peer;
    // Declared before the session, so it is destroyed after it and the session's pointer to it
    // stays valid.
    RecordingDispatcher dispatcher;
    TCPSession session;
    session.setEventDispatcher(&dispatcher);
    ASSERT_TRUE(session.connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(PumpUntil([&] { return !dispatcher.events.empty(); }));
    peer.Write("hello");
    // Waiting for each event before the next step fixes the order; a count of two expects "hello"
    // to come as one chunk.
    ASSERT_TRUE(PumpUntil([&] { return dispatcher.events.size() == 2; }));
    peer.Close();
    ASSERT_TRUE(PumpUntil([&] { return dispatcher.events.size() == 3; }));
    EXPECT_EQ(dispatcher.events, (std::vector<std::string>{"connected", "receive hello", "closed"}));
    session.close(2);
}

}  // namespace
