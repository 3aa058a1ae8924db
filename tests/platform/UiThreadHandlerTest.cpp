// A UI thread's quit, posted from any thread, that arrives while one of its handlers still runs (the handler lets
// the queue run) ends the thread only once that handler has returned.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/windows/Afx.h"
#include "tests/support/WindowTesting.h"

using namespace testing_support;

namespace {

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
ON_THREAD_MESSAGE(kNested, OnNested)
END_MESSAGE_MAP()

TEST(UiThread, AQuitDuringAHandlerWaitsForIt) {
    std::string log;
    auto* thread = new RecordingThread(&log);
    ASSERT_TRUE(thread->CreateThread());
    const DWORD id = thread->m_nThreadID;
    ::PostThreadMessageW(id, kNested, 0, 0);
    std::thread worker([id] { ::PostThreadMessageW(id, WM_QUIT, 0, 0); });
    worker.join();
    ASSERT_TRUE(WaitFor([&] { return AfxFindUiThread(id) == nullptr; }));
    EXPECT_EQ(log, "init;nested;nested-end;exit;deleted;");
}

}  // namespace
