// Start-up of the application object: the default window placement, the override file, the folders, and the
// single-instance rule with the words a second instance forwards — in process and across two real processes.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <atomic>
#include <filesystem>
#include <thread>
#include <fstream>

#include "core/Config.h"
#include "core/ServiceHosts.h"
#include "core/VorbelApp.h"
#include "mainwnd/FrameMessages.h"
#include "mainwnd/MainFrame.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/system/Folders.h"
#include "platform/system/Profile.h"
#include "platform/system/SingleInstance.h"
#include "settings/UpgradeMngr.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"

namespace {

using testing_support::WaitFor;

// The tests drive the process-wide objects of the program, such as theApp, CUpgradeMngr and the
// service hosts, then read the outcome back from the profile, the file system, window text or a
// local HTTP server. Folders come first: TempHome, and where locks matter TempRuntime, must stand
// before the code that looks folders up, and files such as stage.ini are written before the call
// that reads them. Because those objects outlive a test, flags and addresses left by one case
// could decide the next, so several tests set them back. Work that finishes on another thread or
// in another process is awaited with WaitFor or a process wait before its result is checked.
const wchar_t kMutexName[] = L"{5FEAE20F-F79E-4665-BF1A-7495ABE9D318}";

// A private runtime folder, so single-instance locks and sockets never meet another test's.
class TempRuntime {
public:
    explicit TempRuntime(const std::filesystem::path& root) : m_folder(root / "runtime") {
        // The folder has to exist before its permissions are set, since permissions() throws on a
        // missing path. Owner-only access is what the XDG base directory standard asks of a
        // runtime folder.
        std::filesystem::create_directories(m_folder);
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all);
        // The old value is copied into a string before setenv runs, because the pointer getenv
        // returns may no longer hold once the variable changes.
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // getenv gives null for an unset variable, and a std::string must not be built from null.
        m_saved = old ? old : "";
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
    }
    // Locals are destroyed in reverse order, so a TempRuntime declared after its TempHome puts the
    // variable back before the home goes.
    ~TempRuntime() { ::setenv("XDG_RUNTIME_DIR", m_saved.c_str(), 1); }
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
    std::string m_saved;
};

// Replaces a file that already exists. The stream is a temporary, closed at the end of its
// statement, so the text can be read by other code as soon as this returns.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(Startup, DefaultPlacementIsCentredInTheWorkAreaAndAStoredOneIsKept) {
    TempHome home;
    theApp.SetDefaultWindowPlacement();
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT stored{};
    // Neither value is one the test expects, so a load that left them untouched would fail the
    // checks below.
    int flags = -1, show = -1;
    ASSERT_TRUE(platform::LoadWindowPlacement(stored, flags, show));
    // For a work area that ends at 1920 by 1080 this gives left (1920 - 300) / 2 = 810 and top
    // (1080 - 500) / 2 = 290.
    EXPECT_EQ(stored.left, (work.right - 300) / 2);
    EXPECT_EQ(stored.top, (work.bottom - 500) / 2);
    EXPECT_EQ(stored.right - stored.left, 300);
    EXPECT_EQ(stored.bottom - stored.top, 500);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(show, SW_SHOWNORMAL);
    // A placement that differs from the default in position, size and show state; the second
    // SetDefaultWindowPlacement must find it and leave it alone.
    platform::StoreWindowPlacement(RECT{5, 6, 405, 706}, 0, SW_SHOWMAXIMIZED);
    theApp.SetDefaultWindowPlacement();
    ASSERT_TRUE(platform::LoadWindowPlacement(stored, flags, show));
    EXPECT_EQ(stored.left, 5);
    EXPECT_EQ(show, SW_SHOWMAXIMIZED);
}

TEST(Startup, OverrideFileSetsFlagsServerAndTitle) {
    struct Case {
        const char* ini;
        bool stage;
        bool updateUrl;
        const wchar_t* title;
    };
    // The last row sets both a server and an update address: both flags go up, but the title shows
    // only STAGE, so the server mark wins over +UP.
    const Case cases[] = {
        {"", false, false, L"Vorbel  beta"},
        {"[VER]\nurl=http://127.0.0.1:8080/q\n", false, true, L"Vorbel  +UP"},
        {"[M]\nip=127.0.0.2\nport=23999\n[VER]\nurl=http://127.0.0.1:8080/q\n", true, true, L"Vorbel  STAGE"},
    };
    for (const Case& c : cases) {
        // A fresh home for each case, so that its stage.ini and profile hold nothing from the case
        // before.
        TempHome home;
        WriteFile(home.Data() / "Quillfen" / "stage.ini", c.ini);
        // theApp and the upgrade manager are shared by the cases; without this reset a flag or
        // address from the previous row could make a check pass.
        theApp.m_bStage = theApp.m_bUpdateUrlOverridden = false;
        CUpgradeMngr::GetInstance()->m_strQueryUrlOverride.Empty();
        theApp.ReadStageOverrides();
        EXPECT_EQ(theApp.m_bStage, c.stage) << c.ini;
        EXPECT_EQ(theApp.m_bUpdateUrlOverridden, c.updateUrl) << c.ini;
        if (c.updateUrl) {
            EXPECT_EQ(CUpgradeMngr::GetInstance()->QueryUrl(), L"http://127.0.0.1:8080/q");
        }
        if (c.stage) {
            EXPECT_EQ(CSocketMDataHandler::GetInstance().GetAssignedHost(), "127.0.0.2");
            EXPECT_EQ(CSocketMDataHandler::GetInstance().GetAssignedPort(), "23999");
        }
        auto* frame = new CMainFrame();  // frames delete themselves with their window
        ASSERT_TRUE(frame->CreateEx(0, nullptr, L"", WS_POPUP | WS_CAPTION, 0, 0, 300, 500, nullptr, nullptr));
        frame->UpdateTitle();
        CString title;
        frame->GetWindowText(title);
        EXPECT_EQ(title, c.title);
        // Destroying the window also deletes the frame, so the pointer must not be used after this
        // line. The title was copied out before.
        frame->DestroyWindow();
    }
    // Later tests in this process use the same theApp and must not start out marked as staging or
    // overridden.
    theApp.m_bStage = theApp.m_bUpdateUrlOverridden = false;
}

TEST(Startup, ApplicationDataFoldersAreCreatedAndInstallFoldersOnlyComputed) {
    TempHome home;
    std::filesystem::path install = home.Root() / "install";
    std::filesystem::create_directories(install);
    // Must come before PrepareFoldersAndDocuments, which works out the program's own folders, such
    // as m_strBinFolder, from this root.
    platform::SetInstallRoot(install.wstring());
    // What a run that was killed left in the program's temporary folders goes at start; its cache stays.
    const std::filesystem::path data = home.Data() / "Quillfen";
    WriteFile(data / "Sticker" / "Temp" / ".vorbel-0123456789ab.part", "half");
    WriteFile(data / "Temp" / ".vorbel-ba9876543210.part", "half");
    // Lies beside one of the .part files, so its survival shows that the clean-up picks out
    // leftovers and does not empty the folder.
    WriteFile(data / "Sticker" / "Temp" / "pack_02.gif", "whole");
    ASSERT_TRUE(theApp.PrepareFoldersAndDocuments());
    EXPECT_FALSE(std::filesystem::exists(data / "Sticker" / "Temp" / ".vorbel-0123456789ab.part"));
    EXPECT_FALSE(std::filesystem::exists(data / "Temp" / ".vorbel-ba9876543210.part"));
    EXPECT_TRUE(std::filesystem::exists(data / "Sticker" / "Temp" / "pack_02.gif"));
    for (const CString* folder : {&theApp.m_strAppDataFolder, &theApp.m_strTempFolder, &theApp.m_strUserStickerFolder,
                                  &theApp.m_strUserStickerTempFolder}) {
        EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(folder->GetString()))) << folder->GetString();
    }
    EXPECT_EQ(theApp.m_strUserStickerTempFolder,
              TempHome::Folder(home.Data() / "Quillfen" / "Sticker" / "Temp").c_str());
    EXPECT_EQ(theApp.m_strBinFolder, TempHome::Folder(install / "Bin").c_str());
    // The test made only the install folder itself, so any of these found inside it would have
    // been created by the start-up.
    for (const char* name : {"Bin", "skin", "Emoticon", "Sound", "sticker"}) {
        EXPECT_FALSE(std::filesystem::exists(install / name)) << name;
    }
    // The end stops the version query the start-up sent, as the program's end does; releasing then saves the
    // application settings where they were loaded from.
    theApp.EndProgramWork();
    // Checked between the two closing steps: no transfer may still be held when the resources are
    // released.
    EXPECT_EQ(FCHttpRequest::KeptTransferCount(), 0u);
    GetAppConfig().SetValue(L"Test.Value", L"1");
    theApp.ReleaseResources();
    EXPECT_TRUE(std::filesystem::exists(home.Data() / "Quillfen" / "config.xml"));
    platform::SetInstallRoot(L"");
}

TEST(Startup, SecondInstanceForwardsItsWordToTheRunningOne) {
    struct Case {
        const wchar_t* commandLine;
        WPARAM code;
        LPARAM param;
        const wchar_t* room;  // the profile value "ROOM" afterwards, or null when it is not written
    };
    // Words are matched with their case: "/room:12345" is not recognised, so it only activates the
    // running window and writes no ROOM. "/ROOM" without a number does write ROOM, as an empty
    // value, which is not the same as no entry.
    const Case cases[] = {
        {L"/QUIT", UWM_FRAME_QUIT, 1, nullptr},
        {L"/LOGOUT", UWM_FRAME_LOGOUT, 2, nullptr},
        {L"/ROOM:12345", UWM_FRAME_OPEN_ROOM, 2, L"12345"},
        {L"/ROOM", UWM_FRAME_OPEN_ROOM, 2, L""},
        {L"/room:12345", UWM_FRAME_ACTIVATE, 0, nullptr},
        {L"", UWM_FRAME_ACTIVATE, 0, nullptr},
    };
    // The table compares against these same constants and would still pass if they were
    // renumbered. The codes pass between instances as plain numbers, so the values themselves are
    // pinned here.
    EXPECT_EQ(UWM_FRAME_LOGOUT, 1086);
    EXPECT_EQ(UWM_FRAME_QUIT, 1087);
    EXPECT_EQ(UWM_FRAME_ACTIVATE, 1088);
    EXPECT_EQ(UWM_FRAME_OPEN_ROOM, 1089);
    TempHome home;
    TempRuntime runtime(home.Root());
    // Takes the name that ForwardCommandLine looks for; under another name the forwarded words
    // would not arrive here.
    platform::SingleInstance running(kMutexName);
    ASSERT_TRUE(running.Acquire());
    std::vector<platform::SingleInstance::Notice> received;
    running.SetNoticeHandler([&](const platform::SingleInstance::Notice& n) { received.push_back(n); });
    for (const Case& c : cases) {
        // A null value removes the entry, so a ROOM found after this case was written by this
        // case.
        platform::WriteProfileString(L"Setting", L"ROOM", nullptr);
        received.clear();
        // The second instance waits for the running one's answer, so it talks from its own thread here.
        std::atomic<bool> sent{false};
        std::thread second([&] {
            CVorbelApp::ForwardCommandLine(c.commandLine);
            sent = true;
        });
        // Waits for both the notice and the end of the forwarding, so the profile is not read
        // while the second instance may still be at work.
        bool arrived = WaitFor([&] { return !received.empty() && sent; });
        // Joined before the assertion, because a failed ASSERT returns from the test and
        // destroying a thread that is still joinable ends the whole process.
        second.join();
        ASSERT_TRUE(arrived) << c.commandLine;
        EXPECT_EQ(received[0].code, c.code) << c.commandLine;
        EXPECT_EQ(received[0].param, c.param) << c.commandLine;
        EXPECT_EQ(platform::HasProfileEntry(L"Setting", L"ROOM"), c.room != nullptr) << c.commandLine;
        if (c.room) {
            // The default "?" tells a missing value from the empty one that "/ROOM" stores.
            EXPECT_EQ(platform::GetProfileString(L"Setting", L"ROOM", L"?"), c.room);
        }
    }
    // The handler refers to received, which was declared after running and so is destroyed before
    // it; releasing here ends the instance while the list is still alive.
    running.Release();
}

TEST(Startup, TwoRealProcessesOneRunsTheOtherForwardsAndEnds) {
    TempHome home;
    TempRuntime runtime(home.Root());
    // The two literals are joined as they stand, so VORBEL_INSTALL_ROOT has to end with a path
    // separator.
    QString program = QStringLiteral(VORBEL_INSTALL_ROOT "vorbel");
    ASSERT_TRUE(QFileInfo::exists(program));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets Qt run the program without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Both processes get this test's own folders, so they share one profile and one lock with each
    // other, and the test can read what they write.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(home.Config().string()));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(home.Data().string()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.Folder().string()));
    // Settings saved by an earlier run; only a process that started completely saves them again at exit.
    std::filesystem::path config = home.Data() / "Quillfen" / "config.xml";
    WriteFile(config, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Earlier>1</Earlier>\n");
    // Asks the file system anew on each call, so the same lambda serves before, during and after
    // the runs.
    auto modified = [&] { return std::filesystem::last_write_time(config); };
    const auto before = modified();
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    // The running instance has started when its frame handle is in the profile.
    // A sanitized program starting on a busy machine: minutes at worst, and the wait ends as soon as it has.
    ASSERT_TRUE(WaitFor([&] { return platform::HasProfileEntry(L"Setting", L"HWND"); }, 180000));

    // Runs one further instance to its end, for at most two minutes, and gives its exit code.
    // EXPECT is used because ASSERT needs a function that returns void.
    auto runSecond = [&](const QString& word) {
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(program, {word});
        EXPECT_TRUE(second.waitForFinished(120000)) << word.toStdString();
        return second.exitCode();
    };
    EXPECT_EQ(runSecond(QStringLiteral("/ROOM:12345")), 0);
    EXPECT_EQ(platform::GetProfileString(L"Setting", L"ROOM", L""), L"12345");
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(modified(), before) << "the second instance stopped during start-up and saved nothing";
    // Comes last because it ends the first process, which the checks above still need running.
    EXPECT_EQ(runSecond(QStringLiteral("/QUIT")), 0);
    EXPECT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    // The exit saved the application settings it had loaded.
    EXPECT_TRUE(std::filesystem::exists(config));
    EXPECT_NE(modified(), before);
}

}  // namespace

namespace {

TEST(Startup, VersionQueryGoesToTheOverrideAddressInTheBackground) {
    vorbel_test::ScriptedHttpServer server([](const vorbel_test::HttpExchange&) {
        return vorbel_test::HttpReply{vorbel_test::ScriptedHttpServer::Response(200, "<version>1,0,1,245</version>")};
    });
    CUpgradeMngr* manager = CUpgradeMngr::GetInstance();
    // Holds path and query as well as the host; the request line checked below shows that the
    // address is used whole.
    manager->m_strQueryUrlOverride = CString(server.BaseUrl().c_str()) + L"/pcSetupFile.do?method=getClientInfo";
    manager->RequestVersionInfo();
    // RequestVersionInfo returns before the answer is there, so the test polls for up to ten
    // seconds.
    ASSERT_TRUE(WaitFor([&] { return !manager->LastVersionAnswer().empty(); }, 10000));
    auto exchanges = server.Exchanges();
    // An ASSERT, since the next line reads the first element and must not run on an empty list.
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0].requestLine, "GET /pcSetupFile.do?method=getClientInfo HTTP/1.1");
    EXPECT_EQ(manager->LastVersionAnswer(), "<version>1,0,1,245</version>");
    // The manager outlives this test's server, so its address must not stay behind for later
    // queries.
    manager->m_strQueryUrlOverride.Empty();
}

TEST(Startup, HostsAreTheLocalServiceUnlessTheOverrideFileNamesOthers) {
    vorbel_test::ScriptedHttpServer server([](const vorbel_test::HttpExchange&) {
        return vorbel_test::HttpReply{vorbel_test::ScriptedHttpServer::Response(200, "<root/>")};
    });
    TempHome home;
    const std::filesystem::path stage = home.Data() / "Quillfen" / "stage.ini";
    // A file that exists but names no host, so every value checked next is the built-in one.
    WriteFile(stage, "[VER]\n");
    theApp.ReadStageOverrides();
    // A reference to the shared hosts: the later checks see what each reload changed without
    // fetching it again.
    const ServiceHosts& hosts = GetServiceHosts();
    EXPECT_EQ(hosts.location, "127.0.0.1");
    for (const CString* host : {&hosts.download, &hosts.bridge, &hosts.stickerWeb, &hosts.map})
        EXPECT_EQ(*host, L"http://127.0.0.1:23080");
    EXPECT_EQ(VersionQueryUrl(), L"http://127.0.0.1:23080/pcSetupFile.do?method=getClientInfo");
    EXPECT_EQ(SetupDownloadUrl(), L"http://127.0.0.1:23080/pcSetupFile.do?method=download");

    // A trailing '/' is the same host; keys are matched without case like the rest of the file.
    WriteFile(stage, "[HOST]\nLocation=10.0.0.5\ndownload=" + server.BaseUrl() + "/\nbridge=https://b.example\n"
                     "stickerweb=http://s.example:81\nmap=http://m.example\n");
    theApp.ReadStageOverrides();
    EXPECT_FALSE(theApp.m_bStage) << "only [M] marks a staging server";
    EXPECT_EQ(hosts.location, "10.0.0.5");
    EXPECT_EQ(hosts.bridge, L"https://b.example");
    EXPECT_EQ(hosts.stickerWeb, L"http://s.example:81");
    EXPECT_EQ(hosts.map, L"http://m.example");
    CUpgradeMngr* manager = CUpgradeMngr::GetInstance();
    manager->RequestVersionInfo();
    ASSERT_TRUE(WaitFor([&] { return !server.Exchanges().empty(); }, 10000));
    // The override file gave the address with a trailing slash; had it been kept, the request
    // would be for "//pcSetupFile.do".
    EXPECT_EQ(server.Exchanges()[0].requestLine, "GET /pcSetupFile.do?method=getClientInfo HTTP/1.1");

    std::filesystem::remove(stage);
    // Loading from a file that is gone brings the built-in download host back, so later tests are
    // not sent to this test's server.
    LoadServiceHosts(CString(stage.wstring().c_str()));
    EXPECT_EQ(hosts.download, L"http://127.0.0.1:23080");
}

}  // namespace
