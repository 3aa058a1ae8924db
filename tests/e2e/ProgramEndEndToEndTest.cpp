// The client program itself against vorbel-devserver, ended by a signal as the desktop ends it at log-out: the
// groups a person made survive into the next run.
#include <gtest/gtest.h>

#include <signal.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/Config.h"
#include "core/DbCodec.h"
#include "mainwnd/GroupDatabase.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"

namespace {

using testing_support::WaitFor;
using vorbel_test::DevServerProcess;

const wchar_t kUserId[] = L"+821012345678";

// Whether the process holds the file open (the program keeps its group database open while logged in).
bool HoldsOpen(qint64 pid, const std::filesystem::path& file) {
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code ignored;
        if (std::filesystem::read_symlink(fd.path(), ignored) == file)
            return true;
    }
    return false;
}

// The group database of the account, wherever the program made the account's folder.
std::filesystem::path FindGroupDatabase(const std::filesystem::path& appData) {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(appData, error))
        if (entry.path().filename() == "groupuser.db")
            return entry.path();
    return {};
}

class Program {
public:
    Program(const TempHome& home, const std::filesystem::path& runtime) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(home.Config().string()));
        env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(home.Data().string()));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
        // No secret store: the saved password comes from the settings, as on a desktop without one.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(VORBEL_INSTALL_ROOT "vorbel"), {});
    }
    ~Program() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(60000);
        }
    }
    qint64 Pid() const { return m_process.processId(); }
    // Sends TERM and waits for the end; true when the program ended by itself with code 0.
    bool Terminate() {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
        return m_process.waitForFinished(120000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

TEST(ProgramEndEndToEnd, GroupsSurviveARunEndedByTerm) {
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(VORBEL_INSTALL_ROOT "vorbel")));
    DevServerProcess server({"--demo"});
    ASSERT_TRUE(server.Started());
    TempHome home;
    const std::filesystem::path runtime = home.Root() / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const std::filesystem::path appData = home.Data() / "Quillfen";
    std::filesystem::create_directories(appData);
    std::ofstream(appData / "stage.ini") << "[M]\nip=127.0.0.1\nport=" << server.MessagingPort() << "\n";
    {
        // A person who ticked "log in automatically" on an earlier run.
        CConfig settings;
        settings.Load((appData / "config.xml").wstring().c_str(), true, false);
        settings.SetValue(L"last_login_id", L"01012345678");
        settings.SetValue(L"save_login_pwd", L"true");
        settings.SetValue(L"auto_login", L"true");
        settings.SetValue(L"last_login_pwd", L"vorbel1234");
        ASSERT_TRUE(settings.Save());
    }
    // What the program keeps on disk is read as the next run reads it: the key of the group database comes from
    // the saved settings alone.
    auto openAsTheNextRun = [&](CGroupDatabase& db, const std::filesystem::path& file) {
        GetAppConfig().Unbind();
        GetAppConfig().Load((appData / "config.xml").wstring().c_str(), true, false);
        db.Open(file.string(), kUserId);
    };

    std::filesystem::path file;
    {
        Program first(home, runtime);
        ASSERT_TRUE(WaitFor(
            [&] { return !(file = FindGroupDatabase(appData)).empty() && HoldsOpen(first.Pid(), file); }, 180000))
            << "the program logs in and opens the account's groups";
        // The person makes a group while the program runs.
        CGroupDatabase db;
        ASSERT_NO_THROW(openAsTheNextRun(db, file)) << "the key of an open database is on the disk";
        db.CreateGroup(L"가족");
        db.Close();
        EXPECT_TRUE(first.Terminate()) << "TERM ends the program as its exit command does";
    }
    {
        Program second(home, runtime);
        ASSERT_TRUE(WaitFor([&] { return HoldsOpen(second.Pid(), file); }, 180000));
        EXPECT_TRUE(second.Terminate());
    }
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".unreadable")) << "the second run read the file";
    CGroupDatabase db;
    ASSERT_NO_THROW(openAsTheNextRun(db, file));
    EXPECT_EQ(db.GroupNames(), std::vector<std::wstring>{L"가족"});
    db.Close();
    GetAppConfig().Unbind();
    DbCodecClearKey();
}

}  // namespace
