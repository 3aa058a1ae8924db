// Posting, sending across threads, timers and registered messages of the message queue.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/windows/Application.h"
#include "platform/windows/WinUser.h"
#include "tests/support/WindowTesting.h"
#include "tests/support/XvfbHelper.h"

namespace {

using testing_support::WaitFor;

// A message-only window whose procedure records what it gets.
struct Recorder {
    // Filled without a lock, because the procedure runs on the thread that created the window,
    // even for messages coming from workers.
    std::vector<MSG> messages;
    // Optional: when empty, a recorded message is answered with 0.
    std::function<LRESULT(UINT, WPARAM, LPARAM)> onMessage;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Recorder*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Messages below WM_USER, such as the ones sent during creation or WM_TIMER, are left to
        // DefWindowProcW, so tests can count exactly what they sent.
        if (self && message >= WM_USER) {
            self->messages.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
            if (self->onMessage) return self->onMessage(message, wParam, lParam);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    HWND Create() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &Proc;
        wc.lpszClassName = L"TestRecorder";
        RegisterClassExW(&wc);  // a second registration fails harmlessly
        HWND hwnd = CreateWindowExW(0, L"TestRecorder", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        // Until this is set the procedure finds a null pointer and records nothing. The window
        // keeps a raw pointer, so the Recorder has to outlive it; the tests destroy the window
        // before the Recorder leaves scope.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return hwnd;
    }
};

TEST(MessageQueue, PostsFromManyThreadsArriveInOrderPerThreadWithTheirPayloads) {
    Recorder recorder;
    HWND hwnd = recorder.Create();
    ASSERT_TRUE(IsWindow(hwnd));
    constexpr int kThreads = 8;
    constexpr int kPerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([hwnd, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // The number encodes sender and position: thread 3, message 7 carries 300007. With
                // 500 messages per thread the ranges cannot overlap. The receiver takes over the
                // allocation and deletes it below.
                auto* payload = new int(t * 100000 + i);
                ASSERT_TRUE(PostMessageW(hwnd, WM_USER + 1, static_cast<WPARAM>(t), reinterpret_cast<LPARAM>(payload)));
            }
        });
    }
    // Joining before any message is handled works because a post does not wait for the receiver;
    // with sends this would hang.
    for (auto& th : threads) th.join();
    // 8 threads times 500 posts makes 4000 messages.
    ASSERT_TRUE(WaitFor([&] { return recorder.messages.size() == kThreads * kPerThread; }));
    std::map<int, int> next;
    for (const MSG& m : recorder.messages) {
        auto* payload = reinterpret_cast<int*>(m.lParam);
        int t = static_cast<int>(m.wParam);
        // next[t] starts at 0 and counts per sender, so messages of different threads may
        // interleave freely while each thread's own have to arrive in rising order.
        EXPECT_EQ(*payload, t * 100000 + next[t]) << "thread " << t;
        ++next[t];
        delete payload;
    }
    DestroyWindow(hwnd);
}

TEST(MessageQueue, PostToADestroyedWindowFailsAndQueuedMessagesCanBeDrained) {
    Recorder recorder;
    HWND hwnd = recorder.Create();
    // Posts WM_USER + 28, + 29 and + 30, all inside the range drained below, while the + 50 that
    // follows lies outside it.
    for (int i = 0; i < 3; ++i) PostMessageW(hwnd, WM_USER + 28 + i, i, 0);
    PostMessageW(hwnd, WM_USER + 50, 0, 0);
    // Draining a range removes exactly those, leaving the rest queued.
    MSG msg;
    // Nothing may pump between the posts and this loop, or the window procedure would receive the
    // messages first. Peeked messages are not dispatched, so the recorder never sees these three.
    int drained = 0;
    while (PeekMessageW(&msg, hwnd, WM_USER + 28, WM_USER + 36, PM_REMOVE)) ++drained;
    EXPECT_EQ(drained, 3);
    ASSERT_TRUE(WaitFor([&] { return recorder.messages.size() == 1; }));
    EXPECT_EQ(recorder.messages[0].message, static_cast<UINT>(WM_USER + 50));
    DestroyWindow(hwnd);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessageW(hwnd, WM_USER + 1, 0, 0));
}

TEST(MessageQueue, SendFromAWorkerWaitsForTheGuiThreadAndReturnsItsResult) {
    Recorder recorder;
    HWND hwnd = recorder.Create();
    std::thread::id handledOn;
    recorder.onMessage = [&](UINT, WPARAM w, LPARAM) -> LRESULT {
        handledOn = std::this_thread::get_id();
        return static_cast<LRESULT>(w * 2);
    };
    // -1 marks that no reply has come yet; the handler answers 21 with 42, so the two cannot be
    // confused.
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] { result = SendMessageW(hwnd, WM_USER + 2, 21, 0); });
    // This wait has to come before the join: the worker stays blocked in SendMessageW until this
    // thread handles the message.
    ASSERT_TRUE(WaitFor([&] { return result.load() != -1; }));
    worker.join();
    EXPECT_EQ(result.load(), 42);
    // The handler must have run here, on the thread that owns the window, and not on the worker
    // that sent the message.
    EXPECT_EQ(handledOn, std::this_thread::get_id());
    DestroyWindow(hwnd);
}

TEST(MessageQueue, PendingCrossThreadSendIsReleasedWithZeroWhenItsWindowGoes) {
    Recorder recorder;
    HWND hwnd = recorder.Create();
    std::atomic<bool> sending{false};
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] {
        // Set just before the send, so it shows only that the worker is about to call; the pause
        // below gives it time to be really waiting.
        sending = true;
        result = SendMessageW(hwnd, WM_USER + 3, 5, 0);
    });
    // The GUI thread does not pump: it destroys the window while the worker waits.
    while (!sending) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Has to precede the join, since destroying the window is what ends the worker's wait in this
    // test.
    DestroyWindow(hwnd);
    worker.join();
    EXPECT_EQ(result.load(), 0);
    // The released send was dropped, not delivered late: the procedure never saw it.
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(MessageQueue, SendOnTheGuiThreadIsDirectAndReentrant) {
    Recorder recorder;
    HWND hwnd = recorder.Create();
    int depth = 0;
    recorder.onMessage = [&](UINT m, WPARAM w, LPARAM) -> LRESULT {
        ++depth;
        // Each level sends w - 1 to the same window from inside the handler and adds 1 to the
        // answer. Starting at 4 the handler runs for 4, 3, 2, 1 and 0, and the returns add up to
        // 5. Nothing pumps here, so a send that was queued instead of called directly would never
        // come back.
        LRESULT r = w == 0 ? 1 : 1 + SendMessageW(hwnd, m, w - 1, 0);
        --depth;
        return r;
    };
    EXPECT_EQ(SendMessageW(hwnd, WM_USER + 4, 4, 0), 5);
    DestroyWindow(hwnd);
}

TEST(MessageQueue, TimersFireByIdAndStopWhenKilled) {
    // Recorder ignores messages below WM_USER, and WM_TIMER is one of them, so this test needs a
    // procedure of its own.
    struct TimerWindow {
        std::map<UINT_PTR, int> fired;
        static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
            auto* self = reinterpret_cast<TimerWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            if (self && message == WM_TIMER) {
                // wParam carries the timer's id, which keeps the two timers' counts apart.
                ++self->fired[wParam];
                return 0;
            }
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    } tw;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &TimerWindow::Proc;
    wc.lpszClassName = L"TestTimerWindow";
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, L"TestTimerWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&tw));
    EXPECT_EQ(SetTimer(hwnd, 7, 10, nullptr), 7u);
    EXPECT_EQ(SetTimer(hwnd, 9, 10, nullptr), 9u);
    ASSERT_TRUE(WaitFor([&] { return tw.fired[7] >= 3 && tw.fired[9] >= 3; }));
    EXPECT_TRUE(KillTimer(hwnd, 7));
    int sevenAfterKill = tw.fired[7];
    int nine = tw.fired[9];
    // Timer 9 serves as the clock: both timers have the same 10 ms period, so three more of its
    // ticks leave timer 7 enough time to show itself if it were still running.
    ASSERT_TRUE(WaitFor([&] { return tw.fired[9] >= nine + 3; }));
    EXPECT_EQ(tw.fired[7], sevenAfterKill);
    // The id is no longer known after the first kill, so a second one reports failure.
    EXPECT_FALSE(KillTimer(hwnd, 7));
    DestroyWindow(hwnd);
}

// On a display the pointer can be anywhere, and asking the display server where is a round trip; a timer message
// carries where the program last saw the pointer instead, so the ticks of an idle program never ask. Runs as a
// second process on an Xvfb of its own; skipped where Xvfb is not installed.
TEST(MessageQueueOnDisplay, ATimerMessageCarriesThePointerWhereTheProgramLastSawIt) {
    // The filter names the helper suite below, which does the real checking in the second process;
    // this test only passes on its outcome.
    const testing_support::XvfbRun run = testing_support::RunHelperOnXvfb(QStringLiteral("MessageQueueXvfbHelper.*"));
    if (run.noXvfb)
        GTEST_SKIP() << "no Xvfb";
    EXPECT_TRUE(run.failure.empty()) << run.failure;
}

TEST(MessageQueueXvfbHelper, ATimerMessageCarriesThePointerWhereTheProgramLastSawIt) {
    // The test needs a real display server with a pointer; on another platform plugin it stops
    // here instead of passing without having tested anything.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    struct TimerWindow {
        std::vector<DWORD> positions;
        static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
            auto* self = reinterpret_cast<TimerWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            if (self && message == WM_TIMER) {
                // The position is packed into one DWORD, x in the low word and y in the high word.
                self->positions.push_back(GetMessagePos());
                return 0;
            }
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    } tw;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &TimerWindow::Proc;
    wc.lpszClassName = L"TestPointerTimerWindow";
    RegisterClassExW(&wc);
    HWND hwnd =
        CreateWindowExW(0, L"TestPointerTimerWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&tw));
    // A move made by the program itself counts as seen, so (40, 50) becomes the position the timer
    // messages have to carry.
    ASSERT_TRUE(SetCursorPos(40, 50));
    // The pointer moves where the program has no window: nothing tells the program.
    QCursor::setPos(300, 200);
    // Makes sure the display server has really moved the pointer before any timer runs; otherwise
    // the old position could be reported for the wrong reason.
    ASSERT_TRUE(WaitFor([] { return QCursor::pos() == QPoint(300, 200); }));
    POINT asked{};
    // An explicit question gets the true position, yet it does not change what later timer
    // messages carry: the ticks below still expect (40, 50).
    ASSERT_TRUE(GetCursorPos(&asked));
    EXPECT_EQ(asked.x, 300) << "a program that asks for the pointer is told where it is";

    SetTimer(hwnd, 3, 10, nullptr);
    ASSERT_TRUE(WaitFor([&] { return tw.positions.size() >= 2; }));
    KillTimer(hwnd, 3);
    for (DWORD pos : tw.positions) {
        // The cast to short keeps the sign, as screen coordinates can be negative.
        EXPECT_EQ(static_cast<short>(LOWORD(pos)), 40);
        EXPECT_EQ(static_cast<short>(HIWORD(pos)), 50);
    }
    DestroyWindow(hwnd);
}

TEST(MessageQueue, RegisteredMessagesShareOneNumberPerNameCaseInsensitive) {
    UINT a = RegisterWindowMessageW(L"VorbelCreated");
    UINT b = RegisterWindowMessageW(L"vorbelcreated");
    UINT c = RegisterWindowMessageW(L"TaskbarCreated");
    // Registered messages are numbered from 0xC000 upwards, clear of the WM_USER and WM_APP
    // ranges.
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(MessageQueue, ThreadMessagesAndIncomingSendsAreHandledWhileTheGuiThreadWaits) {
    Recorder recorder;
    HWND hwnd = recorder.Create();
    std::atomic<LRESULT> result{-1};
    recorder.onMessage = [](UINT, WPARAM, LPARAM) -> LRESULT { return 7; };
    // The worker blocks until its send is answered, so joining it without serving sends in between
    // would leave both threads waiting for each other.
    std::thread worker([&] { result = SendMessageW(hwnd, WM_USER + 5, 0, 0); });
    // A GUI thread that waits for a worker keeps serving the worker's sends.
    while (result.load() == -1) platform::ProcessIncomingSends();
    worker.join();
    EXPECT_EQ(result.load(), 7);
    DestroyWindow(hwnd);
}

}  // namespace
