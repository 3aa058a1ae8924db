/*
 * Checks how transfer events travel from the thread that reports them to the thread that handles
 * them. The onProgress, onCompleted and onError calls queue messages for the dispatcher's window,
 * and the handlers run when the test's thread pumps that queue. The tests cover order and session,
 * a dispatcher that goes while events are queued, one whose window is gone, and an event left over
 * from an ended transfer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "messaging/SessionMessages.h"
#include "messaging/TCPFileRequest.h"
#include "messaging/TCPFileSession.h"
#include "messaging/TCPFileSessionEventDispatcherWin32.h"
#include "tests/messaging/FileEventRecorder.h"
#include "tests/messaging/MessageRecorder.h"

namespace {

using vorbel_test::FileEventWindow;
using vorbel_test::PumpUntil;

// Sessions that never start; the dispatcher reads their ids as it would on a transfer's thread.
TCPFileSession g_first, g_second;
// The tests compare just these addresses, to see which session an event came with.
TCPFileSession* const kFirst = &g_first;
TCPFileSession* const kSecond = &g_second;

TEST(TCPFileSessionEventDispatcher, EventsFromATransferThreadArriveInOrderOnTheUiThreadWithTheirSession) {
    FileEventWindow dispatcher;
    ASSERT_NE(dispatcher.GetEventWindow(), nullptr);
    TCPFileRequest request;
    std::thread worker([&] {
        dispatcher.onProgress(kFirst, request, 1400, 3000);
        dispatcher.onProgress(kSecond, request, 0, 0);
        dispatcher.onCompleted(kSecond, request);
        dispatcher.onProgress(kFirst, request, 2800, 3000);
        // The 4 turns up in the recorded text below; the 2 does not.
        dispatcher.onError(kFirst, 4, 2, "End of file");
    });
    // Joining before the check means that all five events are queued by then, so an empty list
    // shows they wait for the pump.
    worker.join();
    EXPECT_TRUE(dispatcher.events.empty()) << "nothing runs on the transfer's thread";
    ASSERT_TRUE(PumpUntil([&] { return dispatcher.events.size() == 5; }));
    EXPECT_EQ(dispatcher.events, (std::vector<std::string>{"progress 1400/3000", "progress 0/0", "completed",
                                                           "progress 2800/3000", "error 4 End of file"}));
    EXPECT_EQ(dispatcher.sessions, (std::vector<TCPFileSession*>{kFirst, kSecond, kSecond, kFirst, kFirst}));
}

TEST(TCPFileSessionEventDispatcher, GoingWithEventsQueuedFreesTheirPayloadsAndCallsNothing) {
    // The handlers record into a list that outlives the dispatcher, so a late call would show.
    auto calls = std::make_shared<std::vector<std::string>>();
    // Overrides the handlers directly instead of using FileEventWindow, whose own list would go
    // away with the dispatcher.
    struct Dispatcher : TCPFileSessionEventDispatcherWin32 {
        std::shared_ptr<std::vector<std::string>> calls;
        void onProgressEvent(TCPFileSession*, const std::pair<int, int>&) override { calls->push_back("progress"); }
        void onCompletedEvent(TCPFileSession*) override { calls->push_back("completed"); }
        void onErrorEvent(TCPFileSession*, const SessionErrorRecord&) override { calls->push_back("error"); }
    };
    FileEventWindow other;  // a second dispatcher at the same time keeps working
    auto dispatcher = std::make_unique<Dispatcher>();
    dispatcher->calls = calls;
    ASSERT_NE(dispatcher->GetEventWindow(), nullptr);
    TCPFileRequest request;
    std::thread worker([&] {
        for (int i = 1; i <= 3; ++i)
            dispatcher->onProgress(kFirst, request, i * 1400, 5000);
        dispatcher->onCompleted(kFirst, request);
        dispatcher->onError(kFirst, 7, -1, std::string(500, 'x'));
        // Queued last, behind the five events of the dispatcher about to go. Once it has arrived,
        // a late call from one of those would have shown in the list.
        other.onCompleted(kSecond, request);
    });
    worker.join();
    dispatcher.reset();  // the leak checker sees any payload left behind
    ASSERT_TRUE(PumpUntil([&] { return other.events.size() == 1; }));
    EXPECT_TRUE(calls->empty());
    EXPECT_EQ(other.events, (std::vector<std::string>{"completed"}));
}

TEST(TCPFileSessionEventDispatcher, WithoutItsWindowEventsAreSwallowed) {
    // Gives the test access to destroyEventWindow, which it cannot call from outside.
    struct Dispatcher : FileEventWindow {
        void DropWindow() { destroyEventWindow(); }
    };
    Dispatcher dispatcher;
    dispatcher.DropWindow();
    EXPECT_EQ(dispatcher.GetEventWindow(), nullptr);
    TCPFileRequest request;
    dispatcher.onProgress(kFirst, request, 1, 2);  // nothing posted, nothing allocated for long
    dispatcher.onError(kFirst, 2, 0, "lost");
    dispatcher.onCompleted(kFirst, request);
    dispatcher.DropWindow();  // a second time changes nothing
    // An event sent after the swallowed ones, through a working window. When it arrives, the queue
    // has been pumped, and the empty list means something.
    FileEventWindow marker;
    marker.onCompleted(kSecond, request);
    ASSERT_TRUE(PumpUntil([&] { return !marker.events.empty(); }));
    EXPECT_TRUE(dispatcher.events.empty());
}

TEST(TCPFileSessionEventDispatcher, AnEventOfAnEndedTransferIsDroppedEvenWhenALaterOneUsesTheSameSession) {
    // Only the id set in current is accepted. It is 0 until the test sets it, after the second
    // start.
    struct Dispatcher : FileEventWindow {
        std::uint64_t current = 0;
        bool IsCurrentSession(std::uint64_t id) const override { return id == current; }
    };
    Dispatcher dispatcher;
    // A port nobody listens on: every transfer ends in a refused connection.
    unsigned short port = 0;
    {
        // Port 0 lets the system choose a free port. The acceptor closes at the end of this block,
        // which leaves the number with no listener.
        boost::asio::io_context io;
        boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::address_v4::loopback(), 0});
        port = acceptor.local_endpoint().port();
    }
    TCPFileRequest request;
    request.mode = TCPFileRequest::kDownloadMemory;
    request.fileKey = "k";
    request.host = "127.0.0.1";
    request.port = std::to_string(port);
    request.dispatcher = &dispatcher;
    TCPFileSession session;

    ASSERT_TRUE(session.start(request));
    const std::uint64_t first = session.id();
    // The first transfer's failure waits in the queue, unhandled, while the same session starts the next one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    MSG queued;
    // PM_NOREMOVE looks at the message without taking it, so the first failure stays queued
    // through the stop and the second start.
    while (!::PeekMessageW(&queued, dispatcher.GetEventWindow(), UWM_FILE_ERROR, UWM_FILE_ERROR, PM_NOREMOVE) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(queued.message, static_cast<UINT>(UWM_FILE_ERROR));
    session.stop();
    ASSERT_TRUE(session.start(request));
    EXPECT_NE(session.id(), first);
    // Both failures carry the same session pointer, so only the id tells them apart. It is set
    // before the wait below handles the queue.
    dispatcher.current = session.id();

    ASSERT_TRUE(dispatcher.WaitForEnd());
    EXPECT_EQ(dispatcher.Outcomes().size(), 1u) << "only the current transfer's failure is handled";
    EXPECT_EQ(dispatcher.sessions, (std::vector<TCPFileSession*>{&session}));
}

}  // namespace
