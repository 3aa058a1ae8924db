// The queues of the program's UI threads (CWinThread::CreateThread). A UI thread has an id and a message queue of
// its own, and it starts, handles its thread messages and ends in that order; but its InitInstance, its handlers
// and its windows run on the GUI thread, where every window of the program lives. Posting to it is allowed from any
// thread; it ends at WM_QUIT and deletes itself when it auto-deletes.
#include <QCoreApplication>
#include <QMetaObject>

#include <deque>
#include <map>
#include <mutex>

#include "platform/windows/Application.h"
#include "platform/windows/WinThread.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"

namespace platform::detail {
namespace {

// Never a kernel thread id (those stay below 2^22), so a UI thread is never mistaken for a real one.
constexpr DWORD kFirstUiThreadId = 0x7F000001;
// The first message of every UI thread's queue: run InitInstance.
constexpr UINT kStartMessage = 0x7FFF0001;

struct UiThread {
    CWinThread* thread = nullptr;
    std::deque<MSG> queue;
    int busy = 0;             // handlers of this thread on the stack
    bool quitPending = false;  // WM_QUIT came while a handler ran: the thread ends when it returns
};

struct UiThreads {
    std::mutex mutex;
    std::map<DWORD, UiThread> threads;
    DWORD nextId = kFirstUiThreadId;
};

UiThreads& Threads() {
    static UiThreads* state = new UiThreads();  // lives for the whole process: workers may post at exit
    return *state;
}

void RunNext(DWORD id);

bool Enqueue(DWORD id, const MSG& msg) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    {
        std::lock_guard<std::mutex> lock(Threads().mutex);
        auto it = Threads().threads.find(id);
        if (it == Threads().threads.end())
            return false;
        it->second.queue.push_back(msg);
    }
    QMetaObject::invokeMethod(app, [id] { RunNext(id); }, Qt::QueuedConnection);
    return true;
}

// Ends a UI thread on the GUI thread: its queue goes, ExitInstance runs, the object goes when it auto-deletes.
void EndThread(DWORD id) {
    CWinThread* thread = nullptr;
    {
        std::lock_guard<std::mutex> lock(Threads().mutex);
        auto it = Threads().threads.find(id);
        if (it == Threads().threads.end())
            return;
        thread = it->second.thread;
        Threads().threads.erase(it);
    }
    thread->ExitInstance();
    if (thread->m_bAutoDelete)
        delete thread;
}

void RunNext(DWORD id) {
    MSG msg{};
    CWinThread* thread = nullptr;
    {
        std::lock_guard<std::mutex> lock(Threads().mutex);
        auto it = Threads().threads.find(id);
        if (it == Threads().threads.end() || it->second.queue.empty())
            return;
        msg = it->second.queue.front();
        it->second.queue.pop_front();
        thread = it->second.thread;
        if (msg.message == WM_QUIT && it->second.busy > 0) {
            it->second.quitPending = true;
            return;
        }
        if (msg.message != WM_QUIT)
            ++it->second.busy;
    }
    if (msg.message == WM_QUIT) {
        EndThread(id);
        return;
    }
    bool end = false;
    if (msg.message == kStartMessage) {
        // The framework gives a UI thread the application's main window.
        if (!thread->m_pMainWnd)
            thread->m_pMainWnd = AfxGetMainWnd();
        end = !thread->InitInstance();
    } else {
        thread->DispatchThreadMessageEx(&msg);
    }
    {
        std::lock_guard<std::mutex> lock(Threads().mutex);
        auto it = Threads().threads.find(id);
        if (it == Threads().threads.end())
            return;
        --it->second.busy;
        if (it->second.busy == 0 && it->second.quitPending)
            end = true;
    }
    if (end)
        EndThread(id);
}

}  // namespace

DWORD StartUiThread(CWinThread* thread) {
    DWORD id = 0;
    {
        std::lock_guard<std::mutex> lock(Threads().mutex);
        id = Threads().nextId++;
        Threads().threads[id].thread = thread;
    }
    thread->m_nThreadID = id;
    MSG start{nullptr, kStartMessage, 0, 0, 0, {0, 0}};
    if (!Enqueue(id, start)) {
        std::lock_guard<std::mutex> lock(Threads().mutex);
        Threads().threads.erase(id);
        thread->m_nThreadID = 0;
        return 0;
    }
    return id;
}

bool IsUiThreadId(DWORD id) {
    return id >= kFirstUiThreadId;
}

bool PostToUiThread(DWORD id, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{nullptr, message, wParam, lParam, 0, {0, 0}};
    return Enqueue(id, msg);
}

CWinThread* FindUiThread(DWORD id) {
    std::lock_guard<std::mutex> lock(Threads().mutex);
    auto it = Threads().threads.find(id);
    return it == Threads().threads.end() ? nullptr : it->second.thread;
}

void EndUiThreads() {
    std::vector<DWORD> ids;
    {
        std::lock_guard<std::mutex> lock(Threads().mutex);
        for (const auto& [id, entry] : Threads().threads)
            ids.push_back(id);
    }
    for (DWORD id : ids)
        EndThread(id);
}

}  // namespace platform::detail
