// A tray host that starts after the program, on a session bus of the test's own: the icon that found no host is
// added when the host's watcher appears or announces a host, leaves with a watcher that goes and comes back with the
// next one. The program runs as a second process so that its session bus is the test's private one from the start.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>

#include "mainwnd/SystemTray.h"
#include "platform/shell/NotifyIcon.h"
#include "res/Resource.h"
#include "tests/support/HelperProcess.h"
#include "tests/support/WindowTesting.h"

namespace {

using testing_support::WaitFor;

constexpr char kWatcherService[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";

// The panel's watcher as far as the program asks it: whether a host has registered.
class FakeWatcher : public QDBusVirtualObject {
public:
    std::atomic<bool> hostRegistered{false};
    std::atomic<int> questions{0};

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties") ||
            message.member() != QLatin1String("Get"))
            return false;
        ++questions;
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(hostRegistered.load()))));
        return true;
    }
};

// This test program started again on the private bus; see LateTrayHost below.
TEST(LateTrayHostHelper, IconFollowsTheWatcher) {
    if (qEnvironmentVariableIsEmpty("VORBEL_TRAY_BUS_CHILD"))
        GTEST_SKIP() << "runs only as the second process of the late tray host test";
    res::RegisterProgramResources();
    platform::UseRealTrayHostForTesting();
    CSystemTray tray;
    ASSERT_FALSE(tray.Create(::LoadIconW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME)))) << "no panel yet";
    ASSERT_TRUE(tray.IsHidden());
    auto iconShown = [&] {
        return platform::GetNotifyIcon(tray.GetSafeHwnd(), CSystemTray::kIconId, nullptr) && !tray.IsHidden();
    };

    // The panel's own connection.
    QDBusConnection panel =
        QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("panel"));
    ASSERT_TRUE(panel.isConnected());
    FakeWatcher watcher;
    ASSERT_TRUE(panel.registerVirtualObject(QString::fromLatin1(kWatcherPath), &watcher));

    // The watcher starts before any host registers with it (as a desktop's service does ahead of the panel).
    ASSERT_TRUE(panel.registerService(QString::fromLatin1(kWatcherService)));
    ASSERT_TRUE(WaitFor([&] { return watcher.questions.load() >= 1; })) << "the program never asked the watcher";
    EXPECT_FALSE(iconShown());

    // The panel registers as host: the watcher announces it.
    watcher.hostRegistered = true;
    ASSERT_TRUE(
        panel.send(QDBusMessage::createSignal(QString::fromLatin1(kWatcherPath), QString::fromLatin1(kWatcherService),
                                              QStringLiteral("StatusNotifierHostRegistered"))));
    ASSERT_TRUE(WaitFor(iconShown, 10000)) << "the announced host did not get the icon";
    EXPECT_TRUE(platform::IsTrayHostAvailable());

    // The panel ends, taking the icon; the next one starts with its host in place and gets the icon again.
    ASSERT_TRUE(panel.unregisterService(QString::fromLatin1(kWatcherService)));
    ASSERT_TRUE(WaitFor([&] { return !platform::IsTrayHostAvailable(); }, 10000));
    EXPECT_FALSE(platform::GetNotifyIcon(tray.GetSafeHwnd(), CSystemTray::kIconId, nullptr));
    ASSERT_TRUE(panel.registerService(QString::fromLatin1(kWatcherService)));
    ASSERT_TRUE(
        WaitFor([&] { return platform::GetNotifyIcon(tray.GetSafeHwnd(), CSystemTray::kIconId, nullptr); }, 10000));

    panel.unregisterObject(QString::fromLatin1(kWatcherPath));
    QDBusConnection::disconnectFromBus(QStringLiteral("panel"));
}

// A private session bus: nothing on it but what the test puts there, no service started on demand.
class PrivateBus {
public:
    bool Start() {
        if (!m_folder.isValid())
            return false;
        const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                  "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                  "<auth>EXTERNAL</auth><policy context=\"default\">"
                                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                  "<allow own=\"*\"/></policy></busconfig>\n")
                       .arg(m_folder.path())
                       .toUtf8());
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                                       QStringLiteral("--config-file=") + config});
        if (!m_daemon.waitForStarted(60000))
            return false;
        QByteArray line;
        if (!WaitFor(
                [&] {
                    line += m_daemon.readAllStandardOutput();
                    return line.contains('\n') || m_daemon.state() == QProcess::NotRunning;
                },
                10000))
            return false;
        m_address = QString::fromUtf8(line.left(line.indexOf('\n')).trimmed());
        return !m_address.isEmpty();
    }
    ~PrivateBus() {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(60000);
        }
    }
    const QString& Address() const { return m_address; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

TEST(LateTrayHost, TheIconComesWithAPanelThatStartsAfterTheProgram) {
    PrivateBus bus;
    ASSERT_TRUE(bus.Start()) << "dbus-daemon could not start";
    EXPECT_EQ(testing_support::RunHelperOnBus(bus.Address(), QStringLiteral("VORBEL_TRAY_BUS_CHILD"),
                                              QStringLiteral("LateTrayHostHelper.IconFollowsTheWatcher")),
              "");
}

}  // namespace
