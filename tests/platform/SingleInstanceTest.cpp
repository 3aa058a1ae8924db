/*
 * Tests a lock that one holder of a name can have at a time, and the local socket that brings
 * notices to that holder. A test takes the name, then starts this same program again: RunChild
 * puts scenario, name and notice into environment variables, and the helper test reads them back
 * and either acquires or sends. The child's exit code is its verdict, since a failed assertion
 * there ends the run with a non-zero code. Meanwhile the parent goes on processing Qt events
 * through WaitUntil, so its side of the socket is not starved.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <functional>
#include <thread>
#include <vector>

#include "platform/system/SingleInstance.h"
#include "platform/base/TextFormat.h"

namespace {

using platform::SingleInstance;

// Runs the GUI thread's events until done() or the deadline.
bool WaitUntil(const std::function<bool()>& done, int ms = 60000) {
    QDeadlineTimer deadline(ms);
    QTimer tick;
    tick.start(10);  // wakes the wait below regularly
    // The condition is tested before the deadline, so one that already holds succeeds even with no
    // time left.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The process id keeps test programs running side by side apart, the counter keeps the tests of
// one program apart: process 4711 gets {vorbel-test-4711-1}, then {vorbel-test-4711-2}.
std::wstring UniqueName() {
    static int counter = 0;
    return L"{vorbel-test-" + std::to_wstring(::getpid()) + L"-" + std::to_wstring(++counter) + L"}";
}

// This test program started again as a later instance; the scenario comes through the environment. Suites named
// "...Helper" are left out of the discovered tests.
TEST(SingleInstanceHelper, Act) {
    const QByteArray scenario = qgetenv("VORBEL_SINGLE_INSTANCE_CHILD");
    if (scenario.isEmpty())
        GTEST_SKIP() << "runs only as the second process of the single-instance tests";
    const std::wstring name = QString::fromUtf8(qgetenv("VORBEL_SINGLE_INSTANCE_NAME")).toStdWString();
    SingleInstance instance(name);
    if (scenario == "acquire") {
        ASSERT_TRUE(instance.Acquire());
        return;
    }
    // Sending makes sense only while the parent holds the name; a child that got the lock would be
    // the first instance itself.
    ASSERT_FALSE(instance.Acquire());  // another instance runs
    SingleInstance::Notice notice;
    notice.code = qgetenv("VORBEL_SINGLE_INSTANCE_CODE").toULongLong();
    notice.param = qgetenv("VORBEL_SINGLE_INSTANCE_PARAM").toLongLong();
    notice.roomId = QString::fromUtf8(qgetenv("VORBEL_SINGLE_INSTANCE_ROOM")).toStdWString();
    ASSERT_TRUE(SingleInstance::SendNotice(name, notice));
}

// Starts the child scenario and waits for it to end; returns its exit code (-1 when it did not end in time).
int RunChild(const std::wstring& name, const char* scenario, const SingleInstance::Notice& notice = {}) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORBEL_SINGLE_INSTANCE_CHILD"), QString::fromLatin1(scenario));
    env.insert(QStringLiteral("VORBEL_SINGLE_INSTANCE_NAME"), QString::fromStdWString(name));
    env.insert(QStringLiteral("VORBEL_SINGLE_INSTANCE_CODE"), QString::number(notice.code));
    env.insert(QStringLiteral("VORBEL_SINGLE_INSTANCE_PARAM"), QString::number(notice.param));
    env.insert(QStringLiteral("VORBEL_SINGLE_INSTANCE_ROOM"), QString::fromStdWString(notice.roomId));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The filter limits the child to the helper test; without it the child would run the whole
    // suite and start children of its own.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SingleInstanceHelper.Act")});
    if (!child.waitForStarted(60000))
        return -1;
    // Waits by processing events, not in waitForFinished, because the parent has to serve its own
    // socket while the child sends.
    if (!WaitUntil([&] { return child.state() == QProcess::NotRunning; }, 120000)) {
        child.kill();
        child.waitForFinished(60000);
        return -1;
    }
    // After a crash the exit code means nothing, so it is reported as -1, like a child that never
    // started.
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

TEST(SingleInstance, SecondProcessHandsItsNoticeToTheFirst) {
    const std::wstring name = UniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.Acquire());
    std::vector<SingleInstance::Notice> received;
    first.SetNoticeHandler([&](const SingleInstance::Notice& n) { received.push_back(n); });

    // The channel is a socket only this user can reach.
    struct stat st {};
    ASSERT_EQ(::stat(platform::WideToUtf8(SingleInstance::SocketPath(name)).c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask keeps the group and other bits: mode 0600 leaves 0, while 0660 would leave 060 and
    // fail.
    EXPECT_EQ(st.st_mode & 077, 0u);
    ASSERT_EQ(::stat(platform::WideToUtf8(SingleInstance::RuntimeFolder()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    const SingleInstance::Notice cases[] = {
        {1087, 1, L""}, {1086, 2, L""}, {1089, 2, L"12345"}, {1088, 0, L""}, {1089, 2, L"방 Ω x"},
    };
    for (const auto& c : cases) {
        const std::size_t before = received.size();
        ASSERT_EQ(RunChild(name, "send", c), 0) << c.code;
        // The child may exit before the handler has run here, so its exit code alone does not show
        // that the notice arrived. The list grows over all cases, hence the comparison with the
        // earlier size.
        ASSERT_TRUE(WaitUntil([&] { return received.size() > before; }));
        EXPECT_EQ(received.back().code, c.code);
        EXPECT_EQ(received.back().param, c.param);
        EXPECT_EQ(received.back().roomId, c.roomId);
    }
}

TEST(SingleInstance, LockIsHeldUntilTheFirstLetsGo) {
    const std::wstring name = UniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.Acquire());
    EXPECT_TRUE(first.IsHeld());
    SingleInstance again(name);
    EXPECT_FALSE(again.Acquire());            // in this process too
    EXPECT_NE(RunChild(name, "acquire"), 0);  // and in another
    first.Release();
    EXPECT_FALSE(first.IsHeld());
    // The child gives the name up when it ends, which is why the next line can take it, with an
    // object whose first attempt failed.
    EXPECT_EQ(RunChild(name, "acquire"), 0);
    EXPECT_TRUE(again.Acquire());
}

TEST(SingleInstance, BadMessagesAreDroppedAndTheChannelStaysUp) {
    const std::wstring name = UniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.Acquire());
    std::vector<SingleInstance::Notice> received;
    first.SetNoticeHandler([&](const SingleInstance::Notice& n) { received.push_back(n); });

    std::atomic<bool> clientDone{false};
    bool delivered = false;
    // The client blocks in its socket waits, so it needs a thread of its own while the main thread
    // processes events.
    std::thread client([&] {
        const QString path = QString::fromStdWString(SingleInstance::SocketPath(name));
        const QByteArray garbage[] = {"hello\n", "VORBEL1 x 1 \n", "VORBEL1 1 1 zz\n", QByteArray(4096, 'a'),
                                      "VORBEL1 1089 2 0a0b\n"};  // the last: a room id with line breaks
        for (const QByteArray& bytes : garbage) {
            QLocalSocket socket;
            socket.connectToServer(path);
            if (!socket.waitForConnected(60000))
                continue;
            socket.write(bytes);
            socket.waitForBytesWritten(60000);
            // Lets the receiver hang up before the next connection starts, so the bad messages
            // come one after another.
            socket.waitForDisconnected(60000);
        }
        // The valid notice goes last: its arrival shows that the channel outlived all the bad
        // input before it.
        delivered = SingleInstance::SendNotice(name, {1088, 0, L""});
        clientDone = true;
    });
    // An EXPECT, so that join() is reached even after a timeout; leaving the test with a joinable
    // thread would terminate the program. The join also makes the plain bool readable here.
    EXPECT_TRUE(WaitUntil([&] { return clientDone.load(); }));
    client.join();
    EXPECT_TRUE(delivered);
    ASSERT_TRUE(WaitUntil([&] { return !received.empty(); }));
    // Exactly one: a bad message let through would have added an entry of its own.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].code, 1088u);
}

TEST(SingleInstance, NoticeWithNobodyListeningFails) {
    EXPECT_FALSE(SingleInstance::SendNotice(UniqueName(), {1088, 0, L""}, 200));
}

}  // namespace
