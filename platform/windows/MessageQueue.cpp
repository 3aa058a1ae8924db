// The GUI thread's message queue: posted messages (FIFO, from any thread), cross-thread sends (the sender waits
// until the GUI thread has handled them, or until the window goes), WM_QUIT, and the wake-up of Qt's event loop.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/windows/Application.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiObject.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"

namespace platform::detail {
namespace {

// One send on its way from another thread to the GUI thread. The sender and the queue share it
// through a shared_ptr, so it outlives whichever lets go first. The result and done fields are
// written under the queue mutex, and done must become true on every path that drops the entry, or
// a sender without a timeout waits forever.
struct PendingSend {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    bool notifyOnly = false;  // SendNotifyMessage: nobody waits
};

// Posted to the pump to ask for a drain. QEvent::User is 1000 and 0x5A1 is 1441, so the type is
// 2441, inside Qt's range for custom events. No other custom event sent to the pump may use the
// same value.
constexpr QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 0x5A1);

// Everything here is guarded by the one mutex, which must not be held while a window procedure or
// hook runs, since those may post or send and would lock it again.
struct QueueState {
    std::mutex mutex;
    // Shared by all waiting senders, so it is signalled with notify_all and each sender checks its
    // own done flag on waking.
    std::condition_variable sendDone;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<PendingSend>> sends;
    // The windows that may receive messages, kept under the queue mutex so that a poster on any
    // thread can check a window and queue for it in one step.
    std::unordered_set<HWND> live;
    bool shutDown = false;
};

QueueState& Queue() {
    static QueueState* state = new QueueState();  // lives for the whole process: workers may post at exit
    return *state;
}

// True while a wake event is on its way, so a burst of posts costs one Qt event: ten posts before
// the pump runs set the flag once and post once.
std::atomic<bool> g_wakePending{false};
std::atomic<QObject*> g_pump{nullptr};
std::thread::id g_guiThread;
std::atomic<bool> g_guiThreadSet{false};
int g_getMessageDepth = 0;  // inside GetMessage, posted messages wait for it instead of being dispatched
// Counts the cross-thread sends now being handled; a counter and not a flag, because a handler
// that runs a nested loop can start another send inside the first.
int g_sendDepth = 0;
// The message being run by RunQueuedMessage; GetMessageTime and GetMessagePos read it.
MSG g_currentMessage{};
PreTranslateHook g_preTranslate = nullptr;
ThreadMessageHook g_threadHook = nullptr;

DWORD ThreadIdNow() { return static_cast<DWORD>(::syscall(SYS_gettid)); }
DWORD g_guiThreadId = 0;

void ProcessSends();
void ProcessPosted(std::size_t maxCount);

// Qt delivers posted events on the thread a QObject belongs to, so creating the pump on the GUI
// thread is what carries work over from the other threads.
class MessagePump : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != kWakeEvent) return QObject::event(e);
        // Cleared before the queues are drained: a post that arrives during the drain then raises
        // a new wake event. Cleared afterwards, that post could be left without one.
        g_wakePending.store(false);
        ProcessSends();
        std::size_t count;
        {
            std::lock_guard<std::mutex> lock(Queue().mutex);
            // Only as many messages as are queued now are run in this turn. A handler that posts
            // to itself each time therefore cannot keep Qt from its input, paint and timer events.
            count = Queue().posted.size();
        }
        if (g_getMessageDepth == 0) ProcessPosted(count);
        return true;
    }
};

// Runs the queued sends in order until none are left. Each is taken off under the lock but run
// without it, so the handler may itself post, send or destroy windows.
void ProcessSends() {
    for (;;) {
        std::shared_ptr<PendingSend> send;
        {
            std::lock_guard<std::mutex> lock(Queue().mutex);
            if (Queue().sends.empty()) return;
            send = Queue().sends.front();
            Queue().sends.pop_front();
        }
        LRESULT result = 0;
        // The window can have gone since the send was queued; the sender is then released with
        // result 0.
        if (FindLive(send->hwnd)) {
            ++g_sendDepth;
            result = SendDirect(send->hwnd, send->message, send->wParam, send->lParam);
            --g_sendDepth;
        }
        {
            std::lock_guard<std::mutex> lock(Queue().mutex);
            // The result goes in before done and under the same lock, so a sender that sees done
            // also sees its result.
            send->result = result;
            send->done = true;
        }
        Queue().sendDone.notify_all();
    }
}

// Copies out the oldest message that passes both filters and erases it if remove is set. Messages
// that do not match keep their place and order.
bool TakePosted(MSG& out, HWND hwnd, UINT minMsg, UINT maxMsg, bool remove) {
    std::lock_guard<std::mutex> lock(Queue().mutex);
    auto& q = Queue().posted;
    for (auto it = q.begin(); it != q.end(); ++it) {
        // A null hwnd accepts everything, while -1 accepts only messages posted without a window.
        bool windowMatches = hwnd == nullptr || it->hwnd == hwnd ||
                             (hwnd == reinterpret_cast<HWND>(-1) && it->hwnd == nullptr);
        // A range of 0 to 0 means no filter; otherwise both ends are included, so 0x100 to 0x108
        // accepts 0x108 but not 0x109.
        bool rangeMatches = (minMsg == 0 && maxMsg == 0) || (it->message >= minMsg && it->message <= maxMsg);
        // A quit request passes whatever range was asked for, so a loop that filters by message
        // can still end. The window filter continues to apply.
        if (it->message == WM_QUIT) rangeMatches = true;
        if (windowMatches && rangeMatches) {
            out = *it;
            if (remove) q.erase(it);
            return true;
        }
    }
    return false;
}

void ProcessPosted(std::size_t maxCount) {
    for (std::size_t i = 0; i < maxCount; ++i) {
        MSG msg;
        if (!TakePosted(msg, nullptr, 0, 0, true)) return;
        if (msg.message == WM_QUIT && msg.hwnd == nullptr) {
            // The loop ends; what was posted after the quit still gets a wake-up, so a loop that runs later (or a
            // nested one) does not find it stranded.
            QCoreApplication::exit(static_cast<int>(msg.wParam));
            break;
        }
        RunQueuedMessage(msg);
        // Sends are served between posted messages too, so a waiting thread is held up by one
        // handler at most and not by the whole batch.
        ProcessSends();
    }
    std::lock_guard<std::mutex> lock(Queue().mutex);
    if (!Queue().posted.empty() && g_getMessageDepth == 0) {
        // More arrived while we were busy: come back after Qt had its turn.
        if (!g_wakePending.exchange(true)) {
            if (QObject* pump = g_pump.load()) QCoreApplication::postEvent(pump, new QEvent(kWakeEvent));
        }
    }
}

DWORD MessageTimeNow() { return static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch()); }

}  // namespace

// Callable from any thread once something has been queued. The exchange lets only the first caller
// post the event; the rest rely on the one already pending.
void WakeGuiThread() {
    if (!g_wakePending.exchange(true)) {
        if (QObject* pump = g_pump.load()) {
            QCoreApplication::postEvent(pump, new QEvent(kWakeEvent));
        } else {
            // Without a pump no event was posted, so the flag goes back to false. Left true, it
            // would suppress every later wake. InitializeGuiThread looks for messages queued in
            // the meantime.
            g_wakePending.store(false);
        }
    }
}

void RegisterLiveWindow(HWND hwnd) {
    std::lock_guard<std::mutex> lock(Queue().mutex);
    Queue().live.insert(hwnd);
}

// Removing the window and purging its messages happen under one lock, so nothing can be queued for
// it in between. Senders still waiting for it are released with result 0.
void UnregisterLiveWindow(HWND hwnd) {
    {
        std::lock_guard<std::mutex> lock(Queue().mutex);
        Queue().live.erase(hwnd);
        auto& q = Queue().posted;
        for (auto it = q.begin(); it != q.end();) {
            // Erasing from a deque invalidates its iterators, so the loop goes on from the one
            // that erase returns.
            it = (it->hwnd == hwnd) ? q.erase(it) : it + 1;
        }
        for (auto it = Queue().sends.begin(); it != Queue().sends.end();) {
            if ((*it)->hwnd == hwnd) {
                (*it)->result = 0;
                (*it)->done = true;
                it = Queue().sends.erase(it);
            } else {
                ++it;
            }
        }
    }
    Queue().sendDone.notify_all();
}

bool IsLiveWindow(HWND hwnd) {
    std::lock_guard<std::mutex> lock(Queue().mutex);
    return Queue().live.count(hwnd) != 0;
}

void SetPreTranslateHook(PreTranslateHook hook) { g_preTranslate = hook; }
void SetThreadMessageHook(ThreadMessageHook hook) { g_threadHook = hook; }

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{hwnd, message, wParam, lParam, MessageTimeNow(), KnownCursorPos()};
    return msg;
}

// Runs one message already taken from the queue. The pre-translate hook sees it first and can
// swallow it; otherwise a message without a window goes to the thread hook and one with a live
// window is translated and dispatched. Returns false only if the pre-translate hook took it.
bool RunQueuedMessage(MSG& msg) {
    // Saved and restored because a handler may run a nested loop; afterwards the outer handler
    // must again see its own message's time and position.
    MSG saved = g_currentMessage;
    g_currentMessage = msg;
    bool handled = false;
    if (msg.hwnd == nullptr) {
        handled = g_preTranslate && g_preTranslate(&msg);
        if (!handled && g_threadHook) g_threadHook(&msg);
    } else if (FindLive(msg.hwnd)) {
        handled = g_preTranslate && g_preTranslate(&msg);
        if (!handled) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    g_currentMessage = saved;
    return !handled;
}

}  // namespace platform::detail

using namespace platform::detail;

namespace platform {

// Must run on the thread that is to own the windows, as it records that thread's identity and
// creates the pump there. A second call keeps the existing pump.
void InitializeGuiThread() {
    g_guiThread = std::this_thread::get_id();
    g_guiThreadId = ThreadIdNow();
    g_guiThreadSet.store(true);
    {
        std::lock_guard<std::mutex> lock(Queue().mutex);
        Queue().shutDown = false;
    }
    if (!g_pump.load()) {
        g_pump.store(new MessagePump());
        // When the loop has nothing left to do, the temporary GDI wrappers of the last messages go.
        if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
            // The pump is the context object, so the connection ends when ShutdownGuiThread
            // deletes it.
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, g_pump.load(), [] {
                CDC::DeleteTempMap();
                CGdiObject::DeleteTempMap();
            });
        }
    }
    bool pending = false;
    {
        std::lock_guard<std::mutex> lock(Queue().mutex);
        // Messages may have been queued before there was a pump to wake, so they get their wake-up
        // now.
        pending = !Queue().posted.empty() || !Queue().sends.empty();
    }
    if (pending) WakeGuiThread();
}

void ShutdownGuiThread() {
    // UI threads end first: their windows are theirs to destroy.
    EndUiThreads();
    std::vector<HWND> windows = TopLevelWindows();
    for (HWND h : windows) DestroyWindow(h);
    // Message-only windows of process-wide services go too, with their timers.
    for (HWND h : AllWindows()) {
        // The list is a snapshot, and destroying one window can take others with it, so each
        // handle is checked again first.
        if (FindLive(h)) DestroyWindow(h);
    }
    // Runs the deletions that were put off with deleteLater, which the destroyed windows may have
    // left behind, since no event loop may follow to do it.
    if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        std::lock_guard<std::mutex> lock(Queue().mutex);
        // Set in the same locked step that releases the waiting senders, so no send can slip in
        // after the release and wait for a thread that no longer serves it.
        Queue().shutDown = true;
        for (auto& s : Queue().sends) {
            s->result = 0;
            s->done = true;
        }
        Queue().sends.clear();
        Queue().posted.clear();
    }
    Queue().sendDone.notify_all();
    // The pointer is cleared before the object is deleted, so a later wake finds null and posts
    // nothing.
    if (QObject* pump = g_pump.exchange(nullptr)) delete pump;
    // A wake event still pending was dropped with the pump, so the flag must be cleared for a
    // later InitializeGuiThread to be able to wake its new one.
    g_wakePending.store(false);
}

bool IsGuiThread() { return g_guiThreadSet.load() && std::this_thread::get_id() == g_guiThread; }

int RunMessageLoop() {
    if (!QCoreApplication::instance()) return 0;
    return QCoreApplication::exec();
}

void ProcessPendingMessages() {
    if (!QCoreApplication::instance()) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Gives Qt one turn: 0 handles what is there without waiting, INFINITE waits for the next event,
// and any other value waits at most that many milliseconds. Returns false if a quit message is
// still in the queue, and leaves it there for the caller's loop to take.
bool PumpMessage(DWORD timeoutMs) {
    if (!QCoreApplication::instance()) return true;
    if (timeoutMs == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        // A timer guarantees the wait ends; a message or input ends it sooner.
        std::unique_ptr<QTimer> timer;
        if (timeoutMs != INFINITE) {
            timer = std::make_unique<QTimer>();
            timer->setSingleShot(true);
            timer->start(static_cast<int>(timeoutMs));
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    std::lock_guard<std::mutex> lock(Queue().mutex);
    for (const MSG& m : Queue().posted) {
        if (m.message == WM_QUIT && m.hwnd == nullptr) return false;
    }
    return true;
}

// Lets long work on the GUI thread serve waiting senders without running posted messages or Qt
// events.
void ProcessIncomingSends() {
    if (IsGuiThread()) ProcessSends();
}

}  // namespace platform

// ---- The message functions ----

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        // Broadcasts reach every top-level window of the program; only the GUI thread knows them.
        if (!platform::IsGuiThread()) return FALSE;
        for (HWND h : TopLevelWindows()) PostMessageW(h, message, wParam, lParam);
        return TRUE;
    }
    // A message without a window is a thread message, here for the GUI thread.
    if (hwnd == nullptr) return PostThreadMessageW(g_guiThreadId, message, wParam, lParam);
    MSG msg{hwnd, message, wParam, lParam, MessageTimeNow(), {0, 0}};
    {
        std::lock_guard<std::mutex> lock(Queue().mutex);
        // Check and push share one lock with UnregisterLiveWindow, so a message is either refused
        // here or removed by that purge.
        if (Queue().shutDown || Queue().live.count(hwnd) == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        Queue().posted.push_back(msg);
    }
    WakeGuiThread();
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    // UI threads are tried first, as they take their messages through PostToUiThread and not
    // through this queue.
    if (platform::detail::IsUiThreadId(threadId)) {
        if (platform::detail::PostToUiThread(threadId, message, wParam, lParam))
            return TRUE;
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The id is 0 until InitializeGuiThread has run, and until then thread messages are refused.
    if (threadId != g_guiThreadId || g_guiThreadId == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    MSG msg{nullptr, message, wParam, lParam, MessageTimeNow(), {0, 0}};
    {
        std::lock_guard<std::mutex> lock(Queue().mutex);
        if (Queue().shutDown) return FALSE;
        Queue().posted.push_back(msg);
    }
    WakeGuiThread();
    return TRUE;
}

// The quit request queues behind what was posted earlier, so those messages still run first. The
// exit code travels in wParam.
void PostQuitMessage(int exitCode) {
    MSG msg{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0, MessageTimeNow(), {0, 0}};
    {
        std::lock_guard<std::mutex> lock(Queue().mutex);
        Queue().posted.push_back(msg);
    }
    WakeGuiThread();
}

// Hands a send from another thread to the GUI thread; null when the window is gone or the queue has shut down.
static std::shared_ptr<PendingSend> QueueCrossThreadSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                         bool notifyOnly) {
    auto send = std::make_shared<PendingSend>();
    send->hwnd = hwnd;
    send->message = message;
    send->wParam = wParam;
    send->lParam = lParam;
    send->notifyOnly = notifyOnly;
    {
        std::lock_guard<std::mutex> lock(Queue().mutex);
        if (Queue().shutDown || Queue().live.count(hwnd) == 0) return nullptr;
        Queue().sends.push_back(send);
    }
    WakeGuiThread();
    return send;
}

// On the GUI thread the window procedure runs at once, ahead of anything posted. From another
// thread the call blocks until ProcessSends has run the message, or until the window's removal or
// the shutdown releases it with 0.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        if (!platform::IsGuiThread()) return 0;
        for (HWND h : TopLevelWindows()) SendMessageW(h, message, wParam, lParam);
        return 0;
    }
    // Before a GUI thread is set nobody would drain the queue, so the send runs directly on the
    // calling thread.
    if (platform::IsGuiThread() || !g_guiThreadSet.load()) {
        if (!FindLive(hwnd)) return 0;
        return SendDirect(hwnd, message, wParam, lParam);
    }
    auto send = QueueCrossThreadSend(hwnd, message, wParam, lParam, false);
    if (!send) return 0;
    std::unique_lock<std::mutex> lock(Queue().mutex);
    // The wait gives up the mutex, which the GUI thread needs to finish the send. The condition
    // also covers a send that was finished before the wait began.
    Queue().sendDone.wait(lock, [&] { return send->done; });
    return send->result;
}

BOOL SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (platform::IsGuiThread()) {
        if (!FindLive(hwnd)) return FALSE;
        SendDirect(hwnd, message, wParam, lParam);
        return TRUE;
    }
    return QueueCrossThreadSend(hwnd, message, wParam, lParam, true) ? TRUE : FALSE;
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result) {
    if (platform::IsGuiThread()) {
        LRESULT r = SendMessageW(hwnd, message, wParam, lParam);
        if (result) *result = static_cast<DWORD_PTR>(r);
        // The handler may have destroyed the window, and the call then reports failure. No timeout
        // applies on this path, because the message runs on the caller's own stack.
        return FindLive(hwnd) ? 1 : 0;
    }
    auto send = QueueCrossThreadSend(hwnd, message, wParam, lParam, false);
    if (!send) return 0;
    std::unique_lock<std::mutex> lock(Queue().mutex);
    // Returns false only if the send is still not done when the time is up; a send that finishes
    // at the last moment counts as a success.
    bool ok = Queue().sendDone.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return send->done; });
    if (!ok) {
        // The GUI thread has not taken it yet: take it back so it never runs after we gave up.
        auto& s = Queue().sends;
        for (auto it = s.begin(); it != s.end(); ++it) {
            if (*it == send) {
                s.erase(it);
                break;
            }
        }
        send->notifyOnly = true;
        return 0;
    }
    if (result) *result = static_cast<DWORD_PTR>(send->result);
    return 1;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    // Waiting senders are served on each peek, even if no posted message matches, so a loop that
    // only peeks does not block them.
    if (platform::IsGuiThread()) ProcessSends();
    MSG found;
    if (!TakePosted(found, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) return FALSE;
    if (msg) *msg = found;
    return TRUE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    // While the depth is above 0 the pump leaves posted messages in the queue. Without this,
    // processEvents below would dispatch the very message this call is meant to return.
    ++g_getMessageDepth;
    MSG found{};
    for (;;) {
        ProcessSends();
        if (TakePosted(found, hwnd, filterMin, filterMax, true)) break;
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            // With no Qt application there is no event to wait for, so the queue is polled every
            // millisecond.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    --g_getMessageDepth;
    if (msg) *msg = found;
    return found.message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    // A timer message with a callback in lParam calls that function directly and bypasses the
    // window procedure; with lParam 0 it is dispatched like any other message.
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!FindLive(msg->hwnd)) return 0;
    return SendDirect(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// True only inside a send that came from another thread; direct sends on the GUI thread are not
// counted.
BOOL InSendMessage() { return g_sendDepth > 0; }
DWORD GetMessageTime() { return g_currentMessage.time; }
DWORD GetMessagePos() {
    POINT p = g_currentMessage.pt;
    // Packs x into the low 16 bits and y into the high 16 bits: x 100 and y 50 give 0x00320064.
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}
BOOL ChangeWindowMessageFilter(UINT, DWORD) { return TRUE; }

// Gives the same id for the same name throughout the process, ignoring case. The first name gets
// 0xC000 and the next new one 0xC001; names are never removed, so the map's size always yields the
// next free id. A null or empty name returns 0.
UINT RegisterWindowMessageW(LPCWSTR name) {
    static std::mutex mutex;
    static std::map<std::wstring, UINT> names;
    if (!name || !*name) return 0;
    std::wstring key(name);
    for (auto& c : key) c = static_cast<wchar_t>(std::towlower(c));
    std::lock_guard<std::mutex> lock(mutex);
    auto it = names.find(key);
    if (it != names.end()) return it->second;
    UINT id = 0xC000 + static_cast<UINT>(names.size());
    names.emplace(key, id);
    return id;
}

DWORD GetCurrentThreadId() { return ThreadIdNow(); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    if (processId) *processId = GetCurrentProcessId();
    return g_guiThreadId;
}

// Keeps the low 32 bits, so the value wraps to 0 after about 49.7 days. Unsigned subtraction of
// two readings still gives the right interval across one wrap.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

ULONGLONG GetTickCount64() {
    using namespace std::chrono;
    // The steady clock never runs backwards, so intervals hold even when the system time is
    // changed.
    return static_cast<ULONGLONG>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace {
void FillSystemTime(const QDateTime& t, SYSTEMTIME* out) {
    QDate d = t.date();
    QTime tm = t.time();
    out->wYear = static_cast<WORD>(d.year());
    out->wMonth = static_cast<WORD>(d.month());
    // Qt counts Monday as 1 to Sunday as 7, while SYSTEMTIME has Sunday as 0: 7 % 7 gives 0, and
    // Monday to Saturday keep 1 to 6.
    out->wDayOfWeek = static_cast<WORD>(d.dayOfWeek() % 7);
    out->wDay = static_cast<WORD>(d.day());
    out->wHour = static_cast<WORD>(tm.hour());
    out->wMinute = static_cast<WORD>(tm.minute());
    out->wSecond = static_cast<WORD>(tm.second());
    out->wMilliseconds = static_cast<WORD>(tm.msec());
}
}  // namespace

void GetLocalTime(SYSTEMTIME* out) {
    if (out) FillSystemTime(QDateTime::currentDateTime(), out);
}
void GetSystemTime(SYSTEMTIME* out) {
    if (out) FillSystemTime(QDateTime::currentDateTimeUtc(), out);
}
BOOL AttachThreadInput(DWORD, DWORD, BOOL) { return TRUE; }

namespace {
// Each thread has its own value, so a failure on a worker does not overwrite the error the GUI
// thread is about to read.
thread_local DWORD t_lastError = 0;
}
DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }
