// Runs one "...Helper" test of this test program as a second process on the display of an Xvfb of its own (a free
// display the server picks), for checks of what a real X display without a compositing manager shows.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <string>

namespace testing_support {

struct XvfbRun {
    bool noXvfb = false;  // no Xvfb installed: the caller skips
    std::string failure;  // empty when the helper test ran and passed
};

inline XvfbRun RunHelperOnXvfb(const QString& helperFilter) {
    XvfbRun run;
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        run.noXvfb = true;
        return run;
    }
    QProcess server;
    // The server picks a free display and writes its number once it accepts clients.
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server.waitForStarted(60000)) {
        run.failure = "Xvfb did not start";
        return run;
    }
    // Up to a minute (a busy machine is slow to start it); the wait ends with the number or with the server.
    QByteArray display;
    QDeadlineTimer deadline(60000);
    while (!display.contains('\n') && !deadline.hasExpired() && server.state() == QProcess::Running) {
        server.waitForReadyRead(100);
        display += server.readAllStandardOutput();
    }
    const auto stopServer = [&] {
        server.terminate();
        if (!server.waitForFinished(60000))
            server.kill(), server.waitForFinished(60000);
    };
    if (!display.contains('\n')) {
        stopServer();
        run.failure = "Xvfb did not start";
        return run;
    }
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display.trimmed()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    helper.setProcessEnvironment(env);
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + helperFilter});
    const bool finished = helper.waitForFinished(240000);
    const QByteArray output = helper.readAll();
    if (!finished)
        helper.kill(), helper.waitForFinished(60000);
    stopServer();
    if (!finished)
        run.failure = "the helper did not finish:\n";
    else if (helper.exitCode() != 0 || !output.contains("[  PASSED  ] 1 test"))
        run.failure = "the helper failed:\n";
    if (!run.failure.empty())
        run.failure += output.toStdString();
    return run;
}

}  // namespace testing_support
