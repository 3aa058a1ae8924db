#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>

#include "messaging/SocketMDataHandler.h"
#include "platform/windows/WinUser.h"
#include "tests/support/WindowTesting.h"

namespace {

using testing_support::WaitFor;

LRESULT CALLBACK PlainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The second process: the messaging handler is made before the first top-level window, as the program makes it while
// it reads its override file, and the process then ends through exit() from inside its run, without the orderly
// teardown, as it does when the display connection is lost. "...Helper" suites are left out of the discovered tests.
TEST(ExitWithoutTeardownHelper, Act) {
    if (!qEnvironmentVariableIsSet("VORBEL_EXIT_WITHOUT_TEARDOWN"))
        GTEST_SKIP() << "run by ExitWithoutTeardown only";
    CSocketMDataHandler::GetInstance();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = PlainWndProc;
    wc.lpszClassName = L"ExitWithoutTeardownTop";
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"top", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    std::fflush(nullptr);
    std::exit(0);
}

// The process-wide handler's destructor at exit runs after window tables made later are gone; it must leave them be.
TEST(ExitWithoutTeardown, StaticHandlerOutlivingTheWindowTablesEndsCleanly) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORBEL_EXIT_WITHOUT_TEARDOWN"), QStringLiteral("1"));
    // What the toolkit leaves behind when exit() is called inside its loop is no concern here; memory faults are.
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + ":detect_leaks=0");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ExitWithoutTeardownHelper.Act")});
    ASSERT_TRUE(child.waitForStarted(60000));
    if (!WaitFor([&] { return child.state() == QProcess::NotRunning; }, 60000)) {
        child.kill();
        child.waitForFinished(60000);
        FAIL() << "the second process did not end";
    }
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_FALSE(output.contains("Sanitizer")) << output.constData();
}

}  // namespace
