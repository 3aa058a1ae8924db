// The whole update road against the local service: the version query, the update dialog's download, the package
// checks, the staging folder, the swap and the start of the new program (through the start seam, so nothing runs).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Config.h"
#include "core/ServiceHosts.h"
#include "core/VorbelApp.h"
#include "core/WindowUtils.h"
#include "mainwnd/FrameMessages.h"
#include "platform/system/Profile.h"
#include "platform/windows/WinUser.h"
#include "res/Resource.h"
#include "settings/UpdatePackage.h"
#include "settings/UpgradeDlg.h"
#include "settings/UpgradeMngr.h"
#include "tests/mainwnd/MainViewLink.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"
#include "tools/UpdatePackageWriter.h"

namespace fs = std::filesystem;
using testing_support::Grab;
using testing_support::SaveGrab;
using testing_support::WaitFor;

namespace {

// One recorded call of the start seam. Program and arguments are held as copies, so a test can
// compare them after the call is over.
struct Start {
    std::wstring program;
    std::vector<std::wstring> arguments;
};
// Shared by all tests of the process, so SetUp empties it. A test that runs several successful
// updates must empty it between rounds too: AskAndAnswer stops waiting as soon as the list holds
// anything, so a leftover entry would end the next wait before the update has run.
std::vector<Start> g_started;

// Answering true counts as a successful start, after which the update goes on to ask the frame to
// end the client. A seam that answers false leads to the swap back instead.
bool RecordStart(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    g_started.push_back({program, arguments});
    return true;
}

// Stands in for the main frame: counts the requests to end the client.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only a request with wParam 1 is counted; the same message with another value falls through
    // to the default handling. The counter is reached through the window's user data, which SetUp
    // fills by passing &m_quitRequests, so the window must not outlive the fixture.
    if (message == UWM_FRAME_QUIT && wParam == 1) {
        ++*reinterpret_cast<int*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// A file that cannot be opened reads as an empty string, not as an error. Comparing the result
// with a non-empty text therefore also checks that the file is there.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Missing parent folders are made on the way and older content is cut off. The stream is a
// temporary that closes at the end of the statement, so the bytes are in the file before the
// caller's next step.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Only the first line of the key file is the key. Without a line break find answers npos and
// substr hands back the whole text.
std::string TestKey() {
    const std::string text = ReadFile(std::string(VORBEL_UPDATE_TEST_KEY_DIR) + "test-only-signing.key");
    return text.substr(0, text.find('\n'));
}

// The program must stay the first entry, because the test of bad packages makes its package
// without a program by erasing begin(). Its text differs from the "old program" that SetUp writes,
// which is how the tests tell which version lies in the install folder.
std::vector<updatepkg::ArchiveEntry> NewInstallFolder() {
    return {{"vorbel", "#!/bin/sh\necho new\n", 0755},
            {"Bin/", "", 0755, updatepkg::ArchiveEntry::Folder},
            {"Bin/lang.xml", "<lang/>", 0644}};
}

// Points the updater's process-wide state at a local service, an install folder inside a temporary
// home, a start seam that only records, and a window that poses as the main frame. Tests drive it
// through RunUpdate or AskAndAnswer and then look at g_started, m_quitRequests and the folders.
// Whatever a test changes beyond that shared state, it has to put back itself.
class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.Started());
        res::RegisterProgramResources();
        // The order bin, skin, temp matters: TearDown puts the folders back by index.
        m_saved = {theApp.m_strBinFolder, theApp.m_strSkinFolder, theApp.m_strTempFolder};
        theApp.m_strBinFolder = CString(VORBEL_INSTALL_ROOT) + L"Bin/";
        theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
        theApp.m_strTempFolder = CString(TempHome::Folder(m_home.Root() / "Temp").c_str());
        GetLangConfig().Load(CString(VORBEL_INSTALL_ROOT) + L"Bin/lang.xml", false, false);
        WriteFile(Install() / "vorbel", "old program");
        // The old version needs its list before an update is offered. An install folder without
        // one is refused by the dialog, so the download would not begin.
        ASSERT_TRUE(WriteInstallManifest(Install().wstring()));
        CUpgradeDlg::s_strInstallRoot = CString(TempHome::Folder(Install()).c_str());
        CUpgradeMngr::s_startProgram = &RecordStart;
        g_started.clear();
        m_frame = CreateOwnedMessageWindow(L"UpdaterTestFrame", &FrameProc, &m_quitRequests);
        CString handle;
        handle.Format(L"%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_frame)));
        // The frame is made known to the updater through the profile, as its handle in hexadecimal
        // text: a handle of 0x1A2B is written as "1a2b". The window must therefore exist before
        // this line, and the quit request that a successful update sends arrives by this road.
        platform::WriteProfileString(L"Setting", L"HWND", handle.GetString());
        Manager().m_strQueryUrlOverride.Format(L"http://127.0.0.1:%u/pcSetupFile.do?method=getClientInfo",
                                               m_server.WebPort());
    }
    // The manager is a singleton and the seams are static, so they outlive the fixture. Anything
    // left set here would send a later test to a server port or an install folder that no longer
    // exists.
    void TearDown() override {
        if (m_frame)
            ::DestroyWindow(m_frame);
        Manager().m_strQueryUrlOverride.Empty();
        CUpgradeDlg::s_strInstallRoot.Empty();
        CUpgradeMngr::s_startProgram = nullptr;
        theApp.m_strBinFolder = m_saved[0];
        theApp.m_strSkinFolder = m_saved[1];
        theApp.m_strTempFolder = m_saved[2];
        GetLangConfig().Clear();
    }

    static CUpgradeMngr& Manager() { return *CUpgradeMngr::GetInstance(); }
    fs::path Install() const { return m_home.Root() / "install"; }
    std::string DownloadUrl() const {
        return "http://127.0.0.1:" + std::to_string(m_server.WebPort()) + "/pcSetupFile.do?method=download";
    }

    // Offers the package as version 1,0,1,246, lets the manager ask, and answers what the update leads to: the
    // notice's text, or empty when the new program was started.
    std::wstring RunUpdate(const std::string& package, const std::string& force = "Y", const std::string& url = "") {
        const fs::path file = m_home.Root() / "offered.pkg";
        WriteFile(file, package);
        // Builds for example "UPDATE 1,0,1,246 Y /home/offered.pkg". A non-empty url is added as
        // one more word; the caller passes "-" to get a reply whose url is empty.
        EXPECT_EQ(m_server.Control("UPDATE 1,0,1,246 " + force + " " + file.string() + (url.empty() ? "" : " " + url)),
                  "OK");
        return AskAndAnswer();
    }
    // The answer to the notice is arranged before the request, since the box can come up while the
    // wait below is running. The result is the notice's text whatever ended the wait: empty after
    // a good start, and after a failed start the notice even though g_started is filled as well.
    // Running out of time also gives an empty text, but fails the expectation here.
    std::wstring AskAndAnswer() {
        CString told;
        auto answer = mainwnd_testing::AnswerNextBox(told);
        Manager().RequestVersionInfo();
        EXPECT_TRUE(WaitFor([&] { return !g_started.empty() || !told.IsEmpty(); }, 20000));
        return told.GetString();
    }

    // No download, staging or parked folder is left behind, and the install folder is untouched.
    void ExpectNothingChanged(const char* what) {
        // An attempted start counts as a change, so a test that expects a failed start has to
        // check and clear g_started before calling this.
        EXPECT_TRUE(g_started.empty()) << what;
        EXPECT_EQ(m_quitRequests, 0) << what;
        EXPECT_EQ(ReadFile(Install() / "vorbel"), "old program") << what;
        // The work folders lie beside the install folder, not in it, and take their names from it:
        // "install" gives ".install.update-staging" and ".install.update-old", just as "vorbel"
        // gives ".vorbel.update-staging" in a test further down.
        EXPECT_FALSE(fs::exists(m_home.Root() / ".install.update-staging")) << what;
        EXPECT_FALSE(fs::exists(m_home.Root() / ".install.update-old")) << what;
        EXPECT_FALSE(fs::exists(m_home.Root() / "Temp" / "VorbelUpdate.pkg")) << what;
    }

    // Declared before the server and so destroyed after it: the folder with the offered package is
    // still there while the server goes away.
    TempHome m_home;
    vorbel_test::DevServerProcess m_server;
    std::vector<CString> m_saved;
    HWND m_frame = nullptr;
    int m_quitRequests = 0;
};

TEST_F(UpdaterTest, AGoodSignedPackageIsStagedSwappedInAndStartedWithUpgrade) {
    const std::string package =
        updatepkg::SignPackage(updatepkg::WriteTarGz(NewInstallFolder()), "1,0,1,246", TestKey());
    // An empty url in the reply: the package comes from the built-in download address on the download host.
    const fs::path stage = m_home.Data() / "stage.ini";
    // The reply will carry no url, so the download host has to point at the local service before
    // the update is asked for.
    WriteFile(stage, "[HOST]\ndownload=http://127.0.0.1:" + std::to_string(m_server.WebPort()) + "\n");
    LoadServiceHosts(CString(stage.wstring().c_str()));
    EXPECT_EQ(RunUpdate(package, "Y", "-"), L"");
    LoadServiceHosts(L"");

    ASSERT_EQ(g_started.size(), 1u);
    // The program is named by its place in the install folder, not in the staging folder, so the
    // swap has to come before the start.
    EXPECT_EQ(g_started[0].program, Install().wstring() + L"/vorbel");
    EXPECT_EQ(g_started[0].arguments, std::vector<std::wstring>{L"/Upgrade"});
    EXPECT_EQ(ReadFile(Install() / "vorbel"), "#!/bin/sh\necho new\n");
    EXPECT_EQ(ReadFile(Install() / "Bin" / "lang.xml"), "<lang/>");
    // The mode 0755 of the package entry has to survive the unpacking, or the new program could
    // not be run.
    EXPECT_NE(fs::status(Install() / "vorbel").permissions() & fs::perms::owner_exec, fs::perms::none);
    // The new install lists what it laid down, so that the next update may replace it.
    EXPECT_EQ(ReadFile(Install() / "InstallManifest.txt"), "Bin/\nBin/lang.xml\nvorbel\n");
    // The list just read does not name InstallManifest.txt itself, yet the folder passes. The list
    // file is thus not taken for a foreign file; if it were, each updated install would refuse its
    // next update.
    EXPECT_TRUE(HoldsOnlyInstalledFiles(Install().wstring()));
    // The replaced version is parked beside it until the new program removes it; the package itself is gone.
    EXPECT_EQ(ReadFile(m_home.Root() / ".install.update-old" / "vorbel"), "old program");
    EXPECT_FALSE(fs::exists(m_home.Root() / ".install.update-staging"));
    EXPECT_FALSE(fs::exists(m_home.Root() / "Temp" / "VorbelUpdate.pkg"));
    // The main frame is told to end the client.
    EXPECT_EQ(m_quitRequests, 1);
}

// The attempt is recorded before it is refused, so a test can show that the swap got as far as the
// start.
bool FailToStart(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    RecordStart(program, arguments);
    return false;
}

TEST_F(UpdaterTest, ANewProgramThatCannotStartIsSwappedBackOut) {
    // The seam is replaced after SetUp has set the recording one; TearDown clears it, so nothing
    // has to be put back here.
    CUpgradeMngr::s_startProgram = &FailToStart;
    // A forced update ("y" as well as "Y") downloads at once and never offers a cancel button.
    bool cancelShown = true, downloading = false;
    // The dialog is examined at the moment it is shown, so the watch must be set before the update
    // begins. Both flags start with the value that fails the test, so a dialog that does not come
    // up cannot pass unnoticed.
    auto watch = mainwnd_testing::WhenShown<CUpgradeDlg>([&](CUpgradeDlg* dlg) {
        downloading = dlg->DownloadStarted();
        cancelShown = dlg->GetDlgItem(IDCANCEL)->IsWindowVisible() || dlg->GetDlgItem(IDOK)->IsWindowVisible();
    });
    const std::string package =
        updatepkg::SignPackage(updatepkg::WriteTarGz(NewInstallFolder()), "1,0,1,246", TestKey());
    EXPECT_EQ(RunUpdate(package, "y"), GetLangConfig().GetValue(L"lang.upgrade.start_failed", L"").GetString());
    EXPECT_TRUE(downloading);
    EXPECT_FALSE(cancelShown);
    ASSERT_EQ(g_started.size(), 1u);
    // The one expected attempt has been checked; ExpectNothingChanged demands an empty list.
    g_started.clear();
    ExpectNothingChanged("the new program did not start");
}

// Moves the new version out of the install folder as it "starts", so the swap back cannot happen.
bool MoveInstallAwayAndFail(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    RecordStart(program, arguments);
    // The program is "<home>/install/vorbel", so its parent is the install folder itself. Renaming
    // that to "moved-away" leaves nothing at the install path that could be exchanged for the old
    // version.
    const fs::path install = fs::path(program).parent_path();
    fs::rename(install, install.parent_path() / "moved-away");
    return false;
}

TEST_F(UpdaterTest, AFailedSwapBackKeepsTheRunningVersionInsteadOfDeletingIt) {
    CUpgradeMngr::s_startProgram = &MoveInstallAwayAndFail;
    const std::string package =
        updatepkg::SignPackage(updatepkg::WriteTarGz(NewInstallFolder()), "1,0,1,246", TestKey());
    EXPECT_EQ(RunUpdate(package), GetLangConfig().GetValue(L"lang.upgrade.restore_failed", L"").GetString());
    // After a failed swap back the old version lies under the staging name, whereas a successful
    // start leaves it under ".install.update-old". Clearing the staging folder on this road, as
    // other failures do, would delete the only copy of the running program.
    EXPECT_EQ(ReadFile(m_home.Root() / ".install.update-staging" / "vorbel"), "old program");
    EXPECT_EQ(m_quitRequests, 0);
}

TEST_F(UpdaterTest, AFolderHoldingFilesTheInstallDidNotLayDownIsNeverReplaced) {
    const fs::path offered = m_home.Root() / "offered.pkg";
    WriteFile(offered, updatepkg::SignPackage(updatepkg::WriteTarGz(NewInstallFolder()), "1,0,1,246", TestKey()));
    // The program unpacked among the person's own files, and an install whose list is missing.
    struct Case {
        const char* what;
        const char* ownFile;  // put into the install folder; empty: the manifest is removed instead
    };
    const Case cases[] = {{"a picture beside the program", "holiday.jpg"},
                          {"a file in a folder of the install", "Bin/my-notes.txt"},
                          {"no list of what was installed", ""}};
    for (const Case& c : cases) {
        const fs::path own = Install() / c.ownFile;
        // The first two cases add one foreign file to a listed install; the third takes away the
        // list, so that nothing in the folder can be shown to belong to the install.
        if (*c.ownFile)
            WriteFile(own, "mine");
        else
            fs::remove(Install() / "InstallManifest.txt");
        ASSERT_EQ(m_server.Control("UPDATE 1,0,1,246 Y " + offered.string()), "OK");
        bool refused = false;
        auto watch = mainwnd_testing::WhenShown<CUpgradeDlg>([&](CUpgradeDlg* dlg) {
            // Even a forced update downloads nothing; the dialog says why and its only button closes it.
            refused = !dlg->CanReplaceInstall() && !dlg->DownloadStarted() &&
                      !dlg->GetDlgItem(IDOK)->IsWindowVisible() && dlg->GetDlgItem(IDCANCEL)->IsWindowVisible();
            SaveGrab(Grab(dlg->m_hWnd), "upgrade-shared-folder");
            dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        Manager().RequestVersionInfo();
        // The watch goes inactive once the dialog has been seen. Waiting for the running count as
        // well lets this round's work end before the next case changes the folder and the offer.
        ASSERT_TRUE(WaitFor([&] { return !watch->isActive() && Manager().GetRunningCount() == 0; }, 60000));
        EXPECT_TRUE(refused) << c.what;
        ExpectNothingChanged(c.what);
        if (*c.ownFile) {
            EXPECT_EQ(ReadFile(own), "mine") << c.what;
            // Each round puts right what it disturbed, so the next case has exactly one reason to
            // be refused.
            fs::remove(own);
        } else {
            ASSERT_TRUE(WriteInstallManifest(Install().wstring()));
        }
    }

    // A file put into the folder while the package downloads stops the update at the swap.
    ASSERT_EQ(m_server.Control("UPDATE 1,0,1,246 N " + offered.string()), "OK");
    auto accept = mainwnd_testing::WhenShown<CUpgradeDlg>([&](CUpgradeDlg* dlg) {
        // Written while the offer, which is not forced, still waits for its button. The file is
        // thus certain to be there before the download begins, however fast that is. The button
        // press is posted, not sent, so this callback returns before the dialog acts on it.
        WriteFile(Install() / "saved-meanwhile.txt", "mine");
        dlg->PostMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(AskAndAnswer(), GetLangConfig().GetValue(L"lang.upgrade.shared_folder", L"").GetString());
    ExpectNothingChanged("a file saved during the download");
    EXPECT_EQ(ReadFile(Install() / "saved-meanwhile.txt"), "mine");
}

TEST_F(UpdaterTest, AVersionWithBlanksAroundItIsReadOnceTrimmedForTheOfferAndThePackage) {
    const std::string package =
        updatepkg::SignPackage(updatepkg::WriteTarGz(NewInstallFolder()), "1,0,1,246", TestKey());
    // The server's handler holds this by reference, so each round of the loop below changes the
    // next reply without a new server.
    std::string version;
    vorbel_test::ScriptedHttpServer host([&](const vorbel_test::HttpExchange& exchange) {
        // One server plays both parts: a target naming getClientInfo gets the version document,
        // anything else gets the package. The document's url is empty, which sends the download to
        // the host set in the stage file.
        if (exchange.target.find("getClientInfo") != std::string::npos)
            return vorbel_test::HttpReply{vorbel_test::ScriptedHttpServer::Response(
                200, "<root><url></url><description>d</description><forceupgrade>Y</forceupgrade><version>" + version +
                         "</version></root>")};
        return vorbel_test::HttpReply{vorbel_test::ScriptedHttpServer::Response(200, package)};
    });
    Manager().m_strQueryUrlOverride = CString(host.BaseUrl().c_str()) + L"/pcSetupFile.do?method=getClientInfo";
    const fs::path stage = m_home.Data() / "stage.ini";
    WriteFile(stage, "[HOST]\ndownload=" + host.BaseUrl() + "\n");
    LoadServiceHosts(CString(stage.wstring().c_str()));
    // Blanks, line breaks and a tab with CR LF. The package is signed for exactly "1,0,1,246", so
    // a version kept with its padding would not match it and the round would end in a notice
    // instead of a start.
    for (const char* padded : {" 1,0,1,246 ", "\n      1,0,1,246\n    ", "\t1,0,1,246\r\n"}) {
        version = padded;
        // Without this the start of the previous round would end the wait in AskAndAnswer at once.
        g_started.clear();
        EXPECT_EQ(AskAndAnswer(), L"") << "the signed package of the offered version is taken";
        EXPECT_EQ(g_started.size(), 1u);
        // The next round starts again from the old version.
        fs::remove_all(Install());
        // The round has parked the old version here and put the new one in its place. Both go, and
        // the list is written anew, because a folder without its list would be refused.
        fs::remove_all(m_home.Root() / ".install.update-old");
        WriteFile(Install() / "vorbel", "old program");
        ASSERT_TRUE(WriteInstallManifest(Install().wstring()));
    }
    LoadServiceHosts(L"");
}

TEST_F(UpdaterTest, AForcedDownloadThatTricklesFailsWithItsNoticeInsteadOfHangingOn) {
    const int savedWindow = CUpgradeDlg::s_nRateWindowMs;
    const long savedBytes = CUpgradeDlg::s_nMinBytesPerWindow;
    // At eight bytes a second a window of 1.5 seconds brings about 12 bytes, far below the 100
    // asked for, so the download is given up soon. Left alone, the 100000 bytes would take 12500
    // seconds, about three and a half hours.
    CUpgradeDlg::s_nRateWindowMs = 1500;
    CUpgradeDlg::s_nMinBytesPerWindow = 100;
    vorbel_test::ScriptedHttpServer host([&](const vorbel_test::HttpExchange& exchange) {
        if (exchange.target.find("getClientInfo") != std::string::npos)
            return vorbel_test::HttpReply{vorbel_test::ScriptedHttpServer::Response(
                200,
                "<root><url></url><description>d</description><forceupgrade>Y</forceupgrade>"
                "<version>1,0,1,246</version></root>")};
        // Eight bytes a second of a package of a hundred thousand: every byte comes within any idle time-out.
        vorbel_test::HttpReply reply{"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n"};
        // The body is as long as its Content-Length says, so the slow rate is the only thing wrong
        // with this reply.
        reply.trickle = std::string(100000, 'x');
        return reply;
    });
    Manager().m_strQueryUrlOverride = CString(host.BaseUrl().c_str()) + L"/pcSetupFile.do?method=getClientInfo";
    const fs::path stage = m_home.Data() / "stage.ini";
    WriteFile(stage, "[HOST]\ndownload=" + host.BaseUrl() + "\n");
    LoadServiceHosts(CString(stage.wstring().c_str()));
    CString told;
    auto answer = mainwnd_testing::AnswerNextBox(told);
    Manager().RequestVersionInfo();
    EXPECT_TRUE(WaitFor([&] { return !told.IsEmpty(); }, 60000));
    EXPECT_EQ(told, GetLangConfig().GetValue(L"lang.upgrade.download_failed", L""));
    ExpectNothingChanged("a trickling download");
    LoadServiceHosts(L"");
    // These limits are static and TearDown does not know them, so the test puts them back for the
    // ones that follow.
    CUpgradeDlg::s_nRateWindowMs = savedWindow;
    CUpgradeDlg::s_nMinBytesPerWindow = savedBytes;
}

TEST(InstallManifest, OnlyWhatTheInstallLaidDownIsRemovedFromAReplacedVersion) {
    TempHome home;
    const fs::path old = home.Root() / "old";
    WriteFile(old / "vorbel", "program");
    WriteFile(old / "Bin" / "lang.xml", "<lang/>");
    fs::create_directories(old / "skin");
    // The path ends with a slash here and without one in the calls below; both forms have to mean
    // the same folder.
    ASSERT_TRUE(WriteInstallManifest(old.wstring() + L"/"));
    EXPECT_TRUE(HoldsOnlyInstalledFiles(old.wstring()));
    // Something the install did not lay down, in a folder it did.
    WriteFile(old / "Bin" / "mine.txt", "mine");
    fs::create_symlink("/etc", old / "skin" / "link");
    EXPECT_FALSE(HoldsOnlyInstalledFiles(old.wstring()));
    // Files on the list go, and so does the list. "Bin" and "skin" are on it too but have to stay,
    // since each still holds something foreign; the link is kept as it is and not followed to its
    // target.
    RemoveInstalledFiles(old.wstring());
    EXPECT_EQ(ReadFile(old / "Bin" / "mine.txt"), "mine");
    EXPECT_TRUE(fs::is_symlink(old / "skin" / "link"));
    EXPECT_FALSE(fs::exists(old / "vorbel"));
    EXPECT_FALSE(fs::exists(old / "Bin" / "lang.xml"));
    EXPECT_FALSE(fs::exists(old / "InstallManifest.txt"));
    // A folder without a list is nobody's install: nothing in it is touched.
    WriteFile(home.Root() / "other" / "file", "kept");
    RemoveInstalledFiles((home.Root() / "other").wstring());
    EXPECT_EQ(ReadFile(home.Root() / "other" / "file"), "kept");
}

TEST(InstallManifest, ARemovalNeverFollowsALinkOutOfTheReplacedVersion) {
    struct Case {
        const char* what;
        const char* link;      // made inside the replaced version (".": the version's folder itself), to "outside"
        const char* manifest;  // the list of the replaced version
    };
    // The lists are written by hand so that their paths lead through the link: with "Bin" linked
    // to "outside", the entry "Bin/notes.txt" names the person's own file. A removal that only
    // joined folder and entry would delete it.
    const Case cases[] = {
        {"a linked folder", "Bin", "Bin/notes.txt\nBin/\nvorbel\n"},
        {"a linked folder deeper down", "Data/Sub", "Data/Sub/notes.txt\nData/Sub/\nData/\nvorbel\n"},
        {"the version's folder itself a link", ".", "notes.txt\nvorbel\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        const fs::path outside = home.Root() / "outside";
        WriteFile(outside / "notes.txt", "the person's notes");
        fs::path old = home.Root() / "old";
        // Here the version's folder is itself the link, so its list and program must be laid into
        // "outside" before the link is made.
        if (std::string(c.link) == ".") {
            WriteFile(outside / "InstallManifest.txt", c.manifest);
            WriteFile(outside / "vorbel", "not the program");
            fs::create_directory_symlink(outside, old);
        } else {
            WriteFile(old / "vorbel", "program");
            WriteFile(old / "InstallManifest.txt", c.manifest);
            // For "Data/Sub" this makes "old/Data", where the link will stand; for "Bin" the
            // parent is "old", which is already there.
            fs::create_directories((old / c.link).parent_path());
            fs::create_directory_symlink(outside, old / c.link);
        }
        RemoveInstalledFiles(old.wstring());
        EXPECT_EQ(ReadFile(outside / "notes.txt"), "the person's notes");
        // Each kind of case needs its own half of the condition. "old/." is resolved through the
        // link and reads as a plain folder, so the "." case is decided by the second half; in the
        // other cases "old" is a real folder and the first half decides.
        EXPECT_TRUE(fs::is_symlink(old / c.link) || fs::is_symlink(old)) << "the link itself is not the install's";
        if (std::string(c.link) == ".") {
            EXPECT_EQ(ReadFile(outside / "vorbel"), "not the program");
        } else {
            EXPECT_FALSE(fs::exists(old / "vorbel")) << "what the install laid down still goes";
        }
    }
}

TEST_F(UpdaterTest, ABadPackageIsRefusedWithAClearNoticeAndNothingStarts) {
    const std::string key = TestKey();
    const std::string archive = updatepkg::WriteTarGz(NewInstallFolder());
    const std::string good = updatepkg::SignPackage(archive, "1,0,1,246", key);
    std::string changedByte = good;
    // Flips one bit 40 bytes before the end. The notice expected is the one for damage, not the
    // one for a bad signature, so the two checks have to stay distinguishable.
    changedByte[changedByte.size() - 40] ^= 0x01;
    std::vector<updatepkg::ArchiveEntry> traversal = NewInstallFolder();
    // Seen from the staging folder this entry lands in the home's root, as "evil" beside the
    // install folder; the loop below looks for it there.
    traversal.push_back({"../evil", "owned", 0644});
    std::vector<updatepkg::ArchiveEntry> link = NewInstallFolder();
    link.push_back({"Bin/passwd", "", 0777, updatepkg::ArchiveEntry::SymbolicLink, "/etc/passwd"});
    std::vector<updatepkg::ArchiveEntry> noProgram = NewInstallFolder();
    noProgram.erase(noProgram.begin());

    struct Case {
        const char* what;
        std::string package;
        const wchar_t* notice;
    };
    // Apart from the foreign key, the flipped byte and the text that is no package, the packages
    // are correctly signed with the test key. Each is thus refused for its own fault: 247 and 245,
    // for instance, differ from the offered 246 only in the version.
    const Case cases[] = {
        {"signed by another key",
         updatepkg::SignPackage(archive, "1,0,1,246", updatepkg::GenerateKeyPair().privateKeyHex),
         L"lang.upgrade.bad_signature"},
        {"a byte of the archive changed", changedByte, L"lang.upgrade.damaged"},
        {"another version than offered", updatepkg::SignPackage(archive, "1,0,1,247", key),
         L"lang.upgrade.wrong_version"},
        {"no newer than the client", updatepkg::SignPackage(archive, "1,0,1,245", key), L"lang.upgrade.wrong_version"},
        {"an entry outside the folder", updatepkg::SignPackage(updatepkg::WriteTarGz(traversal), "1,0,1,246", key),
         L"lang.upgrade.bad_entry"},
        {"a symbolic link", updatepkg::SignPackage(updatepkg::WriteTarGz(link), "1,0,1,246", key),
         L"lang.upgrade.bad_entry"},
        {"no program in it", updatepkg::SignPackage(updatepkg::WriteTarGz(noProgram), "1,0,1,246", key),
         L"lang.upgrade.not_package"},
        {"no package at all", "MZ\x90\x00 a setup program", L"lang.upgrade.not_package"},
    };
    for (const Case& c : cases) {
        const std::wstring expected = GetLangConfig().GetValue(c.notice, L"").GetString();
        // RunUpdate answers an empty text when the new program was started. A notice missing from
        // the language file would also read as empty, and the comparison below would then hold for
        // a package that was wrongly accepted.
        ASSERT_FALSE(expected.empty()) << c.notice;
        EXPECT_EQ(RunUpdate(c.package), expected) << c.what;
        ExpectNothingChanged(c.what);
        EXPECT_FALSE(fs::exists(m_home.Root() / "evil")) << c.what;
        EXPECT_FALSE(fs::exists(m_home.Root() / ".install.update-staging" / ".." / "evil")) << c.what;
    }
}

TEST_F(UpdaterTest, AFailedDownloadEndsTheDialogAndTellsTheUser) {
    // The offer names no package: the forced download is answered 404, the dialog ends on its own.
    EXPECT_EQ(m_server.Control("UPDATE 1,0,1,246 Y -"), "OK");
    // The wait ends through the notice alone, since nothing can be started without a package.
    EXPECT_EQ(AskAndAnswer(), GetLangConfig().GetValue(L"lang.upgrade.download_failed", L"").GetString());
    ExpectNothingChanged("download answered 404");
}

TEST_F(UpdaterTest, TheOfferWaitsForTheUserAndACancelledOfferChangesNothing) {
    const fs::path file = m_home.Root() / "offered.pkg";
    WriteFile(file, updatepkg::SignPackage(updatepkg::WriteTarGz(NewInstallFolder()), "1,0,1,246", TestKey()));
    bool offered = false;
    // "YES" is no forced update: the dialog offers the update button and starts nothing by itself.
    EXPECT_EQ(m_server.Control("UPDATE 1,0,1,246 YES " + file.string()), "OK");
    auto watch = mainwnd_testing::WhenShown<CUpgradeDlg>([&](CUpgradeDlg* dlg) {
        CWnd* update = dlg->GetDlgItem(IDOK);
        CWnd* cancel = dlg->GetDlgItem(IDCANCEL);
        offered =
            update && update->IsWindowVisible() && cancel && !cancel->IsWindowVisible() && !dlg->DownloadStarted();
        CRect window;
        dlg->GetWindowRect(&window);
        EXPECT_EQ(window.Size(), CSize(302, 355));
        // The cancel button is hidden on an open offer, but its command still closes the dialog.
        dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Manager().RequestVersionInfo();
    ASSERT_TRUE(WaitFor([&] { return !watch->isActive(); }, 10000));
    EXPECT_TRUE(offered);
    ExpectNothingChanged("offer declined");
}

TEST_F(UpdaterTest, AnInstallFolderThisUserCannotReplaceIsLeftToThePackageManager) {
    // Someone else's folder: owned by another user, or (where this user cannot give it away) not writable.
    const fs::path locked = m_home.Root() / "system";
    const fs::path install = locked / "vorbel";
    fs::create_directories(install);
    // Mode bits do not hold root back, so root hands the folder to another user id. Other users
    // may not give folders away; they take the write right from the parent instead, which is what
    // renaming the install folder needs.
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(install.c_str(), 65534, 65534), 0);
    else
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // Replaces the root that SetUp chose, so the dialog judges the locked folder and not the
    // ordinary install beside it.
    CUpgradeDlg::s_strInstallRoot = CString(TempHome::Folder(install).c_str());

    const fs::path file = m_home.Root() / "offered.pkg";
    WriteFile(file, updatepkg::SignPackage(updatepkg::WriteTarGz(NewInstallFolder()), "1,0,1,246", TestKey()));
    EXPECT_EQ(m_server.Control("UPDATE 1,0,1,246 Y " + file.string()), "OK");
    bool toldToUsePackageManager = false;
    auto watch = mainwnd_testing::WhenShown<CUpgradeDlg>([&](CUpgradeDlg* dlg) {
        // Even a forced update downloads nothing; the only button closes the dialog.
        toldToUsePackageManager = !dlg->CanReplaceInstall() && !dlg->DownloadStarted() &&
                                  !dlg->GetDlgItem(IDOK)->IsWindowVisible() &&
                                  dlg->GetDlgItem(IDCANCEL)->IsWindowVisible();
        SaveGrab(Grab(dlg->m_hWnd), "upgrade-system-package");
        dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Manager().RequestVersionInfo();
    ASSERT_TRUE(WaitFor([&] { return !watch->isActive(); }, 10000));
    EXPECT_TRUE(toldToUsePackageManager);
    // The right to write comes back before the checks, so that the temporary home can be cleared
    // away afterwards.
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(install));
    EXPECT_FALSE(fs::exists(locked / ".vorbel.update-staging"));
    EXPECT_TRUE(g_started.empty());
}

// Runs without the fixture, so it registers the resources and clears the manager's address itself.
TEST(UpdaterReply, AReplyThatIsNoVersionDocumentNeverOpensTheDialog) {
    res::RegisterProgramResources();
    std::string body;
    vorbel_test::ScriptedHttpServer server([&](const vorbel_test::HttpExchange&) {
        return vorbel_test::HttpReply{vorbel_test::ScriptedHttpServer::Response(200, body)};
    });
    CUpgradeMngr& manager = *CUpgradeMngr::GetInstance();
    manager.m_strQueryUrlOverride = CString(server.BaseUrl().c_str()) + L"/pcSetupFile.do?method=getClientInfo";
    int opened = 0;
    auto watch = mainwnd_testing::WhenShown<CUpgradeDlg>([&](CUpgradeDlg* dlg) {
        ++opened;
        dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    // Three ways to be no version document: no markup at all, a document without description and
    // forceupgrade, and one without a version. The first two name 9,9,9,9, so a reader content
    // with the version alone would open the dialog.
    const char* bodies[] = {"version 9,9,9,9", "<root><url>x</url><version>9,9,9,9</version></root>",
                            "<root><url>x</url><description>d</description><forceupgrade>N</forceupgrade></root>"};
    for (const char* text : bodies) {
        body = text;
        manager.RequestVersionInfo();
        // The bodies all differ, so equality shows that this round's answer has arrived and not
        // the previous one. The wait for the running count then gives a wrongly opened dialog time
        // to be counted.
        ASSERT_TRUE(WaitFor([&] { return manager.LastVersionAnswer() == body; }, 10000)) << text;
        WaitFor([&] { return manager.GetRunningCount() == 0; }, 5000);
    }
    EXPECT_EQ(opened, 0);
    // The same road opens it for a reply that names a newer version.
    body =
        "<root><url>x</url><description>d</description><forceupgrade>N</forceupgrade><version>9,9,9,9</version>"
        "</root>";
    // Shows that the watch was armed all along: the zero above means that no dialog opened, not
    // that none would have been noticed.
    manager.RequestVersionInfo();
    EXPECT_TRUE(WaitFor([&] { return opened == 1; }, 10000));
    manager.m_strQueryUrlOverride.Empty();
}

}  // namespace
