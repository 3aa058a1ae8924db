// Runs one "...Helper" test of this test program as a second process on a given session bus: for code that opens its
// bus once per process, so that a test can give it a private bus from the start.
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <string>

#include "tests/support/WindowTesting.h"

namespace testing_support {

// Starts the helper with DBUS_SESSION_BUS_ADDRESS set to the bus and the marker variable set to "1", waits up to
// three minutes for it to end and returns what went wrong, or an empty text when it passed. Its output goes to ours.
inline std::string RunHelperOnBus(const QString& busAddress, const QString& marker, const QString& helperTest) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    env.insert(marker, QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + helperTest});
    if (!child.waitForStarted(60000))
        return "the second process did not start";
    if (!WaitFor([&] { return child.state() == QProcess::NotRunning; }, 180000)) {
        child.kill();
        child.waitForFinished(60000);
        return "the second process did not finish";
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return "the second process failed: see its output above";
    return {};
}

}  // namespace testing_support
