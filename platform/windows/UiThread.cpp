// User-interface threads other than the GUI thread. Their windows must live on the GUI thread (the toolkit allows
// no other), so such a thread is a queue of its own on the GUI thread: a message-only window carries the messages
// posted to the thread's id, in order, to the thread's message map. InitInstance runs from that queue after
// CreateThread returns, as it would on a thread that starts; WM_QUIT ends the thread (ExitInstance, then the object
// deletes itself when it auto-deletes), and posts to an ended thread fail.
#include <atomic>
#include <map>
#include <mutex>

#include "platform/windows/Application.h"
#include "platform/windows/WinThread.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"

namespace platform::detail {
namespace {

const wchar_t kQueueClass[] = L"VorbelUiThreadQueue";

struct UiThreads {
    std::mutex mutex;
    std::map<DWORD, HWND> queues;
};

UiThreads& Threads() {
    static UiThreads* threads = new UiThreads();  // workers may post at exit
    return *threads;
}

// Far above the ids the kernel gives threads, so a UI thread's id never names a real thread.
std::atomic<DWORD> g_nextId{0x40000000};

UINT StartMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"VorbelUiThreadStart");
    return message;
}

UINT QuitMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"VorbelUiThreadQuit");
    return message;
}

void Forget(DWORD id) {
    std::lock_guard<std::mutex> lock(Threads().mutex);
    Threads().queues.erase(id);
}

// The thread is over: nothing more reaches it, then its exit hook runs and it deletes itself.
void EndThread(HWND queue, CWinThread* thread, bool destroyQueue) {
    ::SetWindowLongPtrW(queue, GWLP_USERDATA, 0);
    Forget(thread->m_nThreadID);
    if (destroyQueue)
        ::DestroyWindow(queue);
    thread->ExitInstance();
    if (thread->m_bAutoDelete)
        delete thread;
}

LRESULT CALLBACK QueueProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* thread = reinterpret_cast<CWinThread*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!thread)
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == StartMessage()) {
        if (!thread->InitInstance())
            EndThread(hwnd, thread, true);
        return 0;
    }
    if (message == QuitMessage()) {
        EndThread(hwnd, thread, true);
        return 0;
    }
    if (message == WM_DESTROY) {
        // The program is ending with the thread still running.
        EndThread(hwnd, thread, false);
        return 0;
    }
    MSG msg{nullptr, message, wParam, lParam, 0, {0, 0}};
    if (thread->DispatchThreadMessageEx(&msg))
        return 0;
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

HWND UiThreadQueue(DWORD threadId) {
    std::lock_guard<std::mutex> lock(Threads().mutex);
    auto it = Threads().queues.find(threadId);
    return it == Threads().queues.end() ? nullptr : it->second;
}

bool IsUiThreadQueue(HWND hwnd) {
    if (!hwnd)
        return false;
    std::lock_guard<std::mutex> lock(Threads().mutex);
    for (const auto& [id, queue] : Threads().queues) {
        if (queue == hwnd)
            return true;
    }
    return false;
}

BOOL PostToUiThread(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND queue = UiThreadQueue(threadId);
    if (!queue) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The thread's own quit, so no message loop of the GUI thread takes it for its own.
    return ::PostMessageW(queue, message == WM_QUIT ? QuitMessage() : message, wParam, lParam);
}

}  // namespace platform::detail

BOOL CWinThread::CreateThread(DWORD, UINT, void*) {
    if (!platform::IsGuiThread() || m_nThreadID != 0)
        return FALSE;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = platform::detail::QueueProc;
    wc.lpszClassName = platform::detail::kQueueClass;
    ::RegisterClassExW(&wc);
    HWND queue = ::CreateWindowExW(0, platform::detail::kQueueClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                   nullptr);
    if (!queue)
        return FALSE;
    m_nThreadID = platform::detail::g_nextId.fetch_add(1);
    m_hThread = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(m_nThreadID));
    {
        std::lock_guard<std::mutex> lock(platform::detail::Threads().mutex);
        platform::detail::Threads().queues[m_nThreadID] = queue;
    }
    ::SetWindowLongPtrW(queue, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::PostMessageW(queue, platform::detail::StartMessage(), 0, 0);
    return TRUE;
}
