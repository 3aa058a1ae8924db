// UI threads: a thread of its own id and queue that starts with InitInstance, handles its thread messages in order
// (posted from any thread), and ends at WM_QUIT with ExitInstance, deleting itself; a quit that arrives while one of
// its handlers still runs waits for that handler.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/windows/Afx.h"
#include "tests/support/WindowTesting.h"

using namespace testing_support;

namespace {

constexpr UINT kNote = WM_USER + 300;
constexpr UINT kNested = WM_USER + 301;

class RecordingThread : public CWinThread {
public:
    explicit RecordingThread(std::string* log) : m_log(log) {}
    ~RecordingThread() override { *m_log += "deleted;"; }
    BOOL InitInstance() override {
        *m_log += "init;";
        return TRUE;
    }
    int ExitInstance() override {
        *m_log += "exit;";
        return 0;
    }

protected:
    void OnNote(WPARAM wParam, LPARAM) { *m_log += "note" + std::to_string(wParam) + ";"; }
    // Lets the queue run inside the handler, where the quit arrives.
    void OnNested(WPARAM, LPARAM) {
        *m_log += "nested;";
        Pump(50);
        *m_log += "nested-end;";
    }
    DECLARE_MESSAGE_MAP()

private:
    std::string* m_log;
};

BEGIN_MESSAGE_MAP(RecordingThread, CWinThread)
ON_THREAD_MESSAGE(kNote, OnNote)
ON_THREAD_MESSAGE(kNested, OnNested)
END_MESSAGE_MAP()

TEST(UiThread, StartsHandlesInOrderFromAnyThreadAndEndsAtQuit) {
    std::string log;
    auto* thread = new RecordingThread(&log);
    ASSERT_TRUE(thread->CreateThread());
    const DWORD id = thread->m_nThreadID;
    EXPECT_NE(id, ::GetCurrentThreadId());
    EXPECT_EQ(AfxFindUiThread(id), thread);
    ::PostThreadMessageW(id, kNote, 1, 0);
    std::thread worker([id] { ::PostThreadMessageW(id, kNote, 2, 0); });
    worker.join();
    ::PostThreadMessageW(id, WM_QUIT, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return AfxFindUiThread(id) == nullptr; }));
    EXPECT_EQ(log, "init;note1;note2;exit;deleted;");
    EXPECT_FALSE(::PostThreadMessageW(id, kNote, 3, 0));  // ended: refused
}

TEST(UiThread, AQuitDuringAHandlerWaitsForIt) {
    std::string log;
    auto* thread = new RecordingThread(&log);
    ASSERT_TRUE(thread->CreateThread());
    const DWORD id = thread->m_nThreadID;
    ::PostThreadMessageW(id, kNested, 0, 0);
    ::PostThreadMessageW(id, WM_QUIT, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return AfxFindUiThread(id) == nullptr; }));
    EXPECT_EQ(log, "init;nested;nested-end;exit;deleted;");
}

}  // namespace
