// Taskbar progress: the state each call leaves (kept per window), and the LauncherEntry signal a dock receives on
// a session bus of the test's own.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <cstdlib>
#include <string>

#include "platform/shell/JumpList.h"
#include "platform/shell/ShellLink.h"
#include "platform/shell/Taskbar.h"
#include "platform/windows/Afx.h"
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

// A private session bus and a monitor of the launcher signals on it; both end with the test.
class SessionBus {
public:
    SessionBus() {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000) ||
            !WaitFor([&] { return m_daemon.canReadLine() || m_daemon.state() != QProcess::Running; }, 5000))
            return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        if (m_address.isEmpty())
            return;
        m_monitor.setProcessChannelMode(QProcess::MergedChannels);
        m_monitor.start(QStringLiteral("dbus-monitor"),
                        {QStringLiteral("--address"), m_address,
                         QStringLiteral("type='signal',interface='com.canonical.Unity.LauncherEntry'")});
        m_monitor.waitForStarted(5000);
    }
    ~SessionBus() {
        for (QProcess* p : {&m_monitor, &m_daemon}) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
    const QString& Address() const { return m_address; }
    // Everything the monitor printed so far.
    const QByteArray& Seen() {
        m_seen += m_monitor.readAll();
        return m_seen;
    }
    bool MonitorRunning() const { return m_monitor.state() == QProcess::Running; }

private:
    QProcess m_daemon;
    QProcess m_monitor;
    QString m_address;
    QByteArray m_seen;
};

TEST_F(TaskbarProgressTest, StatesReachTheDockAsLauncherEntrySignals) {
    SessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start";
    ASSERT_TRUE(bus.MonitorRunning());
    // The monitor is listening once it has printed its own greeting from the bus.
    ASSERT_TRUE(WaitFor([&] { return bus.Seen().contains("NameAcquired") || bus.Seen().contains("signal"); }, 5000));
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8().constData(), 1);

    const QByteArray uri = QString::fromStdWString(platform::LauncherUri()).toUtf8();
    ASSERT_TRUE(uri.endsWith(".desktop"));
    ASSERT_TRUE(QString::fromStdWString(platform::LauncherUri())
                    .endsWith(QString::fromStdWString(platform::DesktopEntryFileName())));
    ASSERT_EQ(m_taskbar.list->SetProgressValue(m_window.GetSafeHwnd(), 100, 100), S_OK);
    ASSERT_EQ(m_taskbar.list->SetProgressState(m_window.GetSafeHwnd(), TBPF_ERROR), S_OK);
    ASSERT_TRUE(WaitFor([&] { return bus.Seen().count("member=Update") >= 2; }, 5000)) << bus.Seen().constData();
    const QByteArray& seen = bus.Seen();
    EXPECT_TRUE(seen.contains("string \"" + uri + "\"")) << seen.constData();
    // The error state: a full bar that asks for attention.
    const qsizetype error = seen.lastIndexOf("member=Update");
    const QByteArray last = seen.mid(error);
    EXPECT_TRUE(last.contains("string \"progress\""));
    EXPECT_TRUE(last.contains("double 1")) << last.constData();
    EXPECT_TRUE(last.contains("string \"urgent\"")) << last.constData();
    EXPECT_TRUE(last.contains("boolean true")) << last.constData();

    ASSERT_EQ(m_taskbar.list->SetProgressState(m_window.GetSafeHwnd(), TBPF_NOPROGRESS), S_OK);
    ASSERT_TRUE(WaitFor([&] { return bus.Seen().count("member=Update") >= 3; }, 5000));
    const QByteArray none = bus.Seen().mid(bus.Seen().lastIndexOf("member=Update"));
    EXPECT_FALSE(none.contains("boolean true")) << "hidden and not urgent: " << none.constData();
}

}  // namespace
