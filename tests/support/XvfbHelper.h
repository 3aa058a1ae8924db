// Runs one "...Helper" test of this test program as a second process on the display of an Xvfb of its own (a free
// display the server picks), for checks of what a real X display without a compositing manager shows; on request
// with a window manager (openbox, or another one named) on that display, for what the desktop does to windows. The
// window manager runs with a home folder of its own, so that it reads its defaults and no person's settings.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace testing_support {

struct XvfbRun {
    bool noXvfb = false;           // no Xvfb installed: the caller skips
    bool noWindowManager = false;  // a window manager was asked for and none is installed: the caller skips
    std::string failure;           // empty when the helper test ran and passed
};

// The helper itself waits until the window manager runs (see ExpectDesktop). windowManagerName is the program of the
// window manager ("openbox", "icewm", "fluxbox"); none when empty.
inline XvfbRun RunHelperOnXvfbUnder(const QString& helperFilter, const QString& windowManagerName) {
    XvfbRun run;
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        run.noXvfb = true;
        return run;
    }
    const bool withWindowManager = !windowManagerName.isEmpty();
    const QString windowManager = withWindowManager ? QStandardPaths::findExecutable(windowManagerName) : QString();
    if (withWindowManager && windowManager.isEmpty()) {
        run.noWindowManager = true;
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display.trimmed()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Outlives the window manager, which is declared after it.
    QTemporaryDir managerHome;
    // Declared after the server, so that it ends first also when this function leaves early.
    QProcess manager;
    const auto stopManager = [&] {
        if (manager.state() == QProcess::NotRunning)
            return;
        manager.terminate();
        if (!manager.waitForFinished(5000))
            manager.kill(), manager.waitForFinished(5000);
    };
    if (withWindowManager) {
        if (!managerHome.isValid()) {
            stopServer();
            run.failure = "no home folder for the window manager";
            return run;
        }
        // fluxbox lays its style's picture on the root window through a helper that, failing here, puts up a message
        // window of its own, which takes the focus from the test's windows: the style is told to leave the root as it
        // is.
        if (windowManagerName == QLatin1String("fluxbox")) {
            QDir(managerHome.path()).mkpath(QStringLiteral(".fluxbox"));
            QFile overlay(managerHome.filePath(QStringLiteral(".fluxbox/overlay")));
            if (!overlay.open(QIODevice::WriteOnly) || overlay.write("background: none\n") < 0) {
                stopServer();
                run.failure = "the window manager's settings could not be written";
                return run;
            }
        }
        QProcessEnvironment managerEnv = env;
        managerEnv.insert(QStringLiteral("HOME"), managerHome.path());
        managerEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), managerHome.path() + QStringLiteral("/.config"));
        managerEnv.insert(QStringLiteral("XDG_DATA_HOME"), managerHome.path() + QStringLiteral("/.local/share"));
        managerEnv.insert(QStringLiteral("XDG_CACHE_HOME"), managerHome.path() + QStringLiteral("/.cache"));
        manager.setProcessEnvironment(managerEnv);
        manager.setProcessChannelMode(QProcess::MergedChannels);
        // openbox would otherwise look for a session manager.
        manager.start(windowManager, windowManagerName == QLatin1String("openbox")
                                         ? QStringList{QStringLiteral("--sm-disable")}
                                         : QStringList{});
        if (!manager.waitForStarted(60000)) {
            stopServer();
            run.failure = "the window manager did not start";
            return run;
        }
    }
    QProcess helper;
    helper.setProcessEnvironment(env);
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + helperFilter});
    const bool finished = helper.waitForFinished(240000);
    const QByteArray output = helper.readAll();
    if (!finished)
        helper.kill(), helper.waitForFinished(60000);
    stopManager();
    stopServer();
    if (!finished)
        run.failure = "the helper did not finish:\n";
    else if (helper.exitCode() != 0 || !output.contains("[  PASSED  ] 1 test"))
        run.failure = "the helper failed:\n";
    if (!run.failure.empty())
        run.failure += output.toStdString();
    return run;
}

inline XvfbRun RunHelperOnXvfb(const QString& helperFilter, bool withWindowManager = false) {
    return RunHelperOnXvfbUnder(helperFilter, withWindowManager ? QStringLiteral("openbox") : QString());
}

// Runs the helper under each window manager people use that differ in focus and taskbar rules; skipped where Xvfb or
// one of them is missing, as the other on-display tests are.
inline void RunUnderEachWindowManager(const QString& helperFilter) {
    QString missing;
    for (const char* manager : {"openbox", "icewm", "fluxbox"}) {
        SCOPED_TRACE(manager);
        const XvfbRun run = RunHelperOnXvfbUnder(helperFilter, QString::fromLatin1(manager));
        if (run.noXvfb)
            GTEST_SKIP() << "no Xvfb";
        if (run.noWindowManager)
            missing += QStringLiteral(" ") + QString::fromLatin1(manager);
        EXPECT_TRUE(run.failure.empty()) << run.failure;
    }
    if (!missing.isEmpty())
        GTEST_SKIP() << "no" << missing.toStdString();
}

}  // namespace testing_support
