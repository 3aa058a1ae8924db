// Taskbar progress: the state each call leaves (kept per window), and the LauncherEntry signal a dock receives on
// a session bus of the test's own.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <string>

#include "platform/shell/JumpList.h"
#include "platform/shell/ShellLink.h"
#include "platform/shell/Taskbar.h"
#include "platform/windows/Afx.h"
#include "tests/support/HelperProcess.h"
#include "tests/support/WindowTesting.h"

namespace {

using testing_support::WaitFor;

struct TaskbarHolder {
    ITaskbarList3* list = nullptr;
    TaskbarHolder() {
        EXPECT_EQ(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_ALL, IID_ITaskbarList3,
                                     reinterpret_cast<void**>(&list)),
                  S_OK);
    }
    ~TaskbarHolder() {
        if (list)
            list->Release();
    }
};

class TaskbarProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            m_window.CreateEx(0, AfxRegisterWndClass(0), L"progress", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, 0));
        ASSERT_NE(m_taskbar.list, nullptr);
    }
    void TearDown() override { m_window.DestroyWindow(); }

    CWnd m_window;
    TaskbarHolder m_taskbar;
};

TEST_F(TaskbarProgressTest, EachCallLeavesItsStateForTheWindow) {
    ITaskbarList3* t = m_taskbar.list;
    HWND w = m_window.GetSafeHwnd();
    struct Step {
        const char* what;
        HRESULT (*call)(ITaskbarList3*, HWND);
        HRESULT result;
        TBPFLAG state;
        ULONGLONG completed, total;
    };
    const Step steps[] = {
        {"indeterminate", [](ITaskbarList3* l, HWND h) { return l->SetProgressState(h, TBPF_INDETERMINATE); }, S_OK,
         TBPF_INDETERMINATE, 0, 0},
        {"normal", [](ITaskbarList3* l, HWND h) { return l->SetProgressState(h, TBPF_NORMAL); }, S_OK, TBPF_NORMAL, 0,
         0},
        {"full value", [](ITaskbarList3* l, HWND h) { return l->SetProgressValue(h, 100, 100); }, S_OK, TBPF_NORMAL,
         100, 100},
        {"error", [](ITaskbarList3* l, HWND h) { return l->SetProgressState(h, TBPF_ERROR); }, S_OK, TBPF_ERROR, 100,
         100},
        {"bad state", [](ITaskbarList3* l, HWND h) { return l->SetProgressState(h, static_cast<TBPFLAG>(3)); },
         E_INVALIDARG, TBPF_ERROR, 100, 100},
        {"value over total", [](ITaskbarList3* l, HWND h) { return l->SetProgressValue(h, 500, 200); }, S_OK,
         TBPF_ERROR, 200, 200},
        {"zero total", [](ITaskbarList3* l, HWND h) { return l->SetProgressValue(h, 1, 0); }, E_INVALIDARG, TBPF_ERROR,
         200, 200},
        {"none", [](ITaskbarList3* l, HWND h) { return l->SetProgressState(h, TBPF_NOPROGRESS); }, S_OK,
         TBPF_NOPROGRESS, 0, 0},
        {"value turns no progress into normal", [](ITaskbarList3* l, HWND h) { return l->SetProgressValue(h, 30, 60); },
         S_OK, TBPF_NORMAL, 30, 60},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.call(t, w), s.result);
        const platform::TaskbarProgress p = platform::GetTaskbarProgress(w);
        EXPECT_EQ(p.state, s.state);
        EXPECT_EQ(p.completed, s.completed);
        EXPECT_EQ(p.total, s.total);
    }
    EXPECT_EQ(t->SetProgressState(nullptr, TBPF_NORMAL), E_INVALIDARG) << "no window";
}

// The states a window goes through while a dock listens; runs only as the second process of the test below, whose
// session bus is the test's private one from its first use (a program makes its session bus once and keeps it).
class TaskbarProgressHelper : public TaskbarProgressTest {};

TEST_F(TaskbarProgressHelper, SendsErrorThenNone) {
    if (qEnvironmentVariableIsEmpty("VORBEL_TASKBAR_BUS_CHILD"))
        GTEST_SKIP() << "runs only as the second process of the dock test";
    HWND w = m_window.GetSafeHwnd();
    ASSERT_EQ(m_taskbar.list->SetProgressValue(w, 100, 100), S_OK);
    ASSERT_EQ(m_taskbar.list->SetProgressState(w, TBPF_ERROR), S_OK);
    ASSERT_EQ(m_taskbar.list->SetProgressState(w, TBPF_NOPROGRESS), S_OK);
    // The bus handles a connection's messages in order: once it answers, it has passed on every signal sent before,
    // and none is left unsent when this process ends.
    const QDBusMessage answer = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")),
        QDBus::Block, 60000);
    EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
}

// A private session bus and a monitor of the launcher signals on it; both end with the test.
class SessionBus {
public:
    SessionBus() {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(60000) ||
            !WaitFor([&] { return m_daemon.canReadLine() || m_daemon.state() != QProcess::Running; }, 10000))
            return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        if (m_address.isEmpty())
            return;
        m_monitor.setProcessChannelMode(QProcess::MergedChannels);
        m_monitor.start(QStringLiteral("dbus-monitor"),
                        {QStringLiteral("--address"), m_address,
                         QStringLiteral("type='signal',interface='com.canonical.Unity.LauncherEntry'")});
        m_monitor.waitForStarted(60000);
    }
    ~SessionBus() {
        for (QProcess* p : {&m_monitor, &m_daemon}) {
            p->kill();
            p->waitForFinished(60000);
        }
    }
    const QString& Address() const { return m_address; }
    // Everything the monitor printed so far.
    const QByteArray& Seen() {
        m_seen += m_monitor.readAll();
        return m_seen;
    }
    bool MonitorRunning() const { return m_monitor.state() == QProcess::Running; }
    // The monitor first gets a name like any client and gives it up when the bus makes it a monitor: only from that
    // loss on does it see every message. The name it got is no sign of that.
    bool MonitorListening() { return Seen().contains("member=NameLost"); }

private:
    QProcess m_daemon;
    QProcess m_monitor;
    QString m_address;
    QByteArray m_seen;
};

// The value of one property in a signal as the monitor prints it: the line after the name reads
// "variant   <type> <value>".
std::string Property(const QByteArray& update, const char* name) {
    const QByteArray key = QByteArray("string \"") + name + "\"";
    qsizetype at = update.indexOf(key);
    if (at < 0)
        return {};
    at = update.indexOf("variant", at + key.size());
    if (at < 0)
        return {};
    at += qsizetype(sizeof("variant") - 1);
    return update.mid(at, update.indexOf('\n', at) - at).trimmed().toStdString();
}

TEST_F(TaskbarProgressTest, StatesReachTheDockAsLauncherEntrySignals) {
    const QByteArray uri = QString::fromStdWString(platform::LauncherUri()).toUtf8();
    ASSERT_TRUE(uri.endsWith(".desktop"));
    ASSERT_TRUE(QString::fromStdWString(platform::LauncherUri())
                    .endsWith(QString::fromStdWString(platform::DesktopEntryFileName())));

    SessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start";
    ASSERT_TRUE(bus.MonitorRunning());
    ASSERT_TRUE(WaitFor([&] { return bus.MonitorListening() || !bus.MonitorRunning(); }, 10000) &&
                bus.MonitorListening())
        << bus.Seen().constData();

    ASSERT_EQ(testing_support::RunHelperOnBus(bus.Address(), QStringLiteral("VORBEL_TASKBAR_BUS_CHILD"),
                                              QStringLiteral("TaskbarProgressHelper.SendsErrorThenNone")),
              "");

    ASSERT_TRUE(WaitFor([&] { return bus.Seen().count("member=Update") >= 3; }, 10000)) << bus.Seen().constData();
    const QByteArray seen = bus.Seen();
    ASSERT_EQ(seen.count("member=Update"), 3) << seen.constData();
    const struct {
        const char* what;
        const char* progress;
        const char* visible;
        const char* urgent;
    } expected[] = {
        {"full value", "double 1", "boolean true", "boolean false"},
        {"error: a full bar that asks for attention", "double 1", "boolean true", "boolean true"},
        {"no progress: hidden and not urgent", "double 0", "boolean false", "boolean false"},
    };
    qsizetype at = -1;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.what);
        at = seen.indexOf("member=Update", at + 1);
        const qsizetype next = seen.indexOf("member=Update", at + 1);
        const QByteArray update = seen.mid(at, next < 0 ? -1 : next - at);
        EXPECT_TRUE(update.contains("string \"" + uri + "\"")) << update.constData();
        EXPECT_EQ(Property(update, "progress"), e.progress) << update.constData();
        EXPECT_EQ(Property(update, "progress-visible"), e.visible) << update.constData();
        EXPECT_EQ(Property(update, "urgent"), e.urgent) << update.constData();
    }
}

}  // namespace
