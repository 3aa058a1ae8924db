// User-interface threads of CWinThread::CreateThread: their start, their own messages in order, their end at WM_QUIT
// with the object deleting itself, and nothing reaching them afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/Afx.h"
#include "platform/windows/WindowInternal.h"
#include "tests/support/WindowTesting.h"

namespace {

using testing_support::Pump;
using testing_support::WaitFor;

constexpr UINT kNote = WM_USER + 92;

// Writes what happens to it into a log that outlives it.
class LoggingThread : public CWinThread {
public:
    explicit LoggingThread(std::vector<std::string>* log) : m_log(log) {}
    ~LoggingThread() override { m_log->push_back("deleted"); }
    BOOL InitInstance() override {
        m_log->push_back("init");
        return TRUE;
    }
    int ExitInstance() override {
        m_log->push_back("exit");
        return 0;
    }

protected:
    afx_msg void OnNote(WPARAM wParam, LPARAM) { m_log->push_back("note " + std::to_string(wParam)); }
    DECLARE_MESSAGE_MAP()

private:
    std::vector<std::string>* m_log;
};

BEGIN_MESSAGE_MAP(LoggingThread, CWinThread)
ON_THREAD_MESSAGE(kNote, OnNote)
END_MESSAGE_MAP()

// The GUI thread's pre-translation, which must never see another thread's messages.
class GuiThread : public CWinApp {
public:
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == kNote)
            ++seen;
        return CWinApp::PreTranslateMessage(msg);
    }
    int seen = 0;
};

}  // namespace

TEST(UiThread, StartsAfterCreateThreadRunsItsMessagesInOrderAndDeletesItselfAtQuit) {
    std::vector<std::string> log;
    auto* thread = new LoggingThread(&log);
    ASSERT_TRUE(thread->CreateThread());
    const DWORD id = thread->m_nThreadID;
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, ::GetCurrentThreadId());
    // Posted before the thread had its turn: they wait behind its start.
    EXPECT_TRUE(::PostThreadMessageW(id, kNote, 1, 0));
    EXPECT_TRUE(thread->PostThreadMessage(kNote, 2, 0));
    EXPECT_TRUE(log.empty()) << "the thread starts from its queue, not inside CreateThread";
    EXPECT_TRUE(::PostThreadMessageW(id, WM_QUIT, 0, 0));
    // A message behind the quit is never handled.
    EXPECT_TRUE(::PostThreadMessageW(id, kNote, 3, 0));
    ASSERT_TRUE(WaitFor([&] { return !log.empty() && log.back() == "deleted"; }));
    EXPECT_EQ(log, (std::vector<std::string>{"init", "note 1", "note 2", "exit", "deleted"}));
    EXPECT_FALSE(::PostThreadMessageW(id, kNote, 4, 0)) << "an ended thread takes no more messages";
    Pump();
    EXPECT_EQ(log.size(), 5u);
}

TEST(UiThread, ItsMessagesPassNeitherTheGuiThreadsPreTranslationNorItsQuit) {
    // The platform tests run without an application object of the program's own.
    ASSERT_EQ(AfxGetApp(), nullptr);
    GuiThread gui;
    std::vector<std::string> log;
    auto* thread = new LoggingThread(&log);
    ASSERT_TRUE(thread->CreateThread());
    ::PostThreadMessageW(thread->m_nThreadID, kNote, 1, 0);
    ::PostThreadMessageW(thread->m_nThreadID, WM_QUIT, 0, 0);
    MSG peeked{};
    EXPECT_FALSE(::PeekMessageW(&peeked, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE))
        << "the thread's quit is not the GUI thread's";
    ASSERT_TRUE(WaitFor([&] { return !log.empty() && log.back() == "deleted"; }));
    EXPECT_EQ(gui.seen, 0);
}

TEST(UiThread, AThreadStillRunningWhenTheProgramEndsIsEndedAndFreed) {
    std::vector<std::string> log;
    auto* thread = new LoggingThread(&log);
    ASSERT_TRUE(thread->CreateThread());
    const DWORD id = thread->m_nThreadID;
    ASSERT_TRUE(WaitFor([&] { return log == std::vector<std::string>{"init"}; }));
    EXPECT_EQ(AfxFindUiThread(id), thread);
    // What the GUI thread's end does first.
    platform::detail::EndUiThreads();
    EXPECT_EQ(log, (std::vector<std::string>{"init", "exit", "deleted"}));
    EXPECT_EQ(AfxFindUiThread(id), nullptr);
    EXPECT_FALSE(::PostThreadMessageW(id, kNote, 1, 0));
}
