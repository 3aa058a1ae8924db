// 김민준 opens the program information from the account strip of his main view; the window asks the local service
// for the newest version, offers the update, and the update dialog downloads the service's signed package, verifies
// it and puts it in place of a stand-in install folder. Starting the new program is a seam here: nothing is run.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "app/VorbelDialogs.h"
#include "core/ServiceHosts.h"
#include "core/TextConversions.h"
#include "mainwnd/DesktopShell.h"
#include "mainwnd/FrameMessages.h"
#include "platform/shell/NotifyIcon.h"
#include "platform/system/Profile.h"
#include "settings/PCInforDlg.h"
#include "settings/UpdatePackage.h"
#include "settings/UpgradeDlg.h"
#include "settings/UpgradeMngr.h"
#include "tests/e2e/KimChatFixture.h"
#include "tests/mainwnd/MainViewLink.h"
#include "tests/mainwnd/MainWndTesting.h"
#include "tests/support/FileBytes.h"
#include "tests/support/WindowTesting.h"
#include "ui/InforDlg.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e_testing;
using mainwnd_testing::FindShown;

constexpr UINT kAccountPcInfoCommand = 32874;

// What the update would have started.
struct Started {
    std::wstring program;
    std::vector<std::wstring> arguments;
};
std::vector<Started> g_started;

bool RecordStart(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    g_started.push_back({program, arguments});
    return true;
}

class ProgramInfoUpdateEndToEnd : public KimChatFixture {
protected:
    void SetUp() override {
        InstallVorbelDialogs();
        StartKimSession();
        m_mainWindow = std::make_unique<ui_testing::MainWindowScope>(&host);
        // The program notes its main window where the update's end finds it.
        CString handle;
        handle.Format(L"%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(host.m_hWnd)));
        platform::WriteProfileString(L"Setting", L"HWND", handle);

        const fs::path stage = home.Root() / "stage.ini";
        const std::string web = "http://127.0.0.1:" + std::to_string(server.WebPort());
        vorbel_test::WriteAll(stage, "[HOST]\ndownload=" + web + "\nbridge=" + web + "\n");
        LoadServiceHosts(Utf8ToWide(stage.string()).c_str());

        // A stand-in install folder, which the update replaces; the keys it trusts are the build's.
        m_install = home.Root() / "install";
        fs::create_directories(m_install / "Bin");
        vorbel_test::WriteAll(m_install / "Bin" / "old-version.txt", "1,0,1,245");
        ASSERT_TRUE(WriteInstallManifest(m_install.wstring()));
        CUpgradeDlg::s_strInstallRoot = TempHome::Folder(m_install).c_str();
        m_savedBin = theApp.m_strBinFolder;
        m_savedTemp = theApp.m_strTempFolder;
        theApp.m_strBinFolder = CString(VORBEL_INSTALL_ROOT) + L"Bin/";
        fs::create_directories(home.Root() / "Temp");
        theApp.m_strTempFolder = TempHome::Folder(home.Root() / "Temp").c_str();
        g_started.clear();
        CUpgradeMngr::s_startProgram = &RecordStart;
    }
    void TearDown() override {
        CUpgradeMngr::s_startProgram = nullptr;
        CUpgradeDlg::s_strInstallRoot.Empty();
        theApp.m_strBinFolder = m_savedBin;
        theApp.m_strTempFolder = m_savedTemp;
        LoadServiceHosts(L"");
        host.ShowWindow(SW_SHOW);
        m_mainWindow.reset();
        EndKimSession();
        CVorbelMainView::s_dialogsFactory = nullptr;
    }

    fs::path m_install;
    CString m_savedBin;
    CString m_savedTemp;
    std::unique_ptr<ui_testing::MainWindowScope> m_mainWindow;
};

TEST_F(ProgramInfoUpdateEndToEnd, TheWindowSaysWhatTheServicesVersionCheckFound) {
    using S = CPCInforDlg::CheckState;
    struct Case {
        const char* what;
        std::string control;  // told to the service before the window opens
        S state;
        bool button;
    };
    const Case cases[] = {
        {"no offer: the service names the client's own version", "UPDATE OFF", S::CHECK_UP_TO_DATE, false},
        {"a newer version on offer", "UPDATE 1,0,1,246 N -", S::CHECK_NEWER, true},
        {"the version query fails", "WEBSTATUS /pcSetupFile.do 500", S::CHECK_FAILED, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(server.Control(c.control), "OK") << c.what;
        CPCInforDlg info;
        ASSERT_TRUE(info.Create(CPCInforDlg::IDD, nullptr));
        info.ShowWindow(SW_SHOW);
        ASSERT_TRUE(testing_support::WaitFor([&] { return info.GetCheckState() != S::CHECK_RUNNING; }, 60000))
            << c.what;
        testing_support::Pump();
        EXPECT_EQ(info.GetCheckState(), c.state) << c.what;
        EXPECT_EQ(info.m_btnUpdate.IsWindowVisible() != FALSE, c.button) << c.what;
        testing_support::SaveGrab(testing_support::Grab(info.m_hWnd), c.state == S::CHECK_NEWER ? "pcinfor-e2e-newer"
                                                                      : c.state == S::CHECK_UP_TO_DATE
                                                                          ? "pcinfor-e2e-up-to-date"
                                                                          : "pcinfor-e2e-check-failed");
        info.DestroyWindow();
    }
    ASSERT_EQ(server.Control("UPDATE OFF"), "OK");
}

TEST_F(ProgramInfoUpdateEndToEnd, ANewerSignedVersionIsOfferedDownloadedVerifiedAndPutInPlace) {
    const fs::path package =
        fs::path(VORBEL_INSTALL_ROOT).parent_path().parent_path() / "update-test-key" / "VorbelUpdate-1.0.1.246.pkg";
    ASSERT_TRUE(fs::exists(package)) << package;
    ASSERT_EQ(server.Control("UPDATE 1,0,1,246 N " + package.string()), "OK");

    // The person's part: the update button once the answer came, OK to the question, the update dialog's button.
    enum { OFFER, CONFIRM, UPDATE, DONE } step = OFFER;
    bool frameHiddenAtUpdate = false;
    CString notice;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (step == OFFER) {
            CPCInforDlg* info = FindShown<CPCInforDlg>();
            if (info && info->m_btnUpdate.IsWindowVisible()) {
                testing_support::SaveGrab(testing_support::Grab(info->m_hWnd), "pcinfor-e2e-offer");
                info->PostMessage(WM_COMMAND, CPCInforDlg::kUpdateButtonId, 0);
                step = CONFIRM;
            }
        } else if (step == CONFIRM) {
            if (CInforDlg* box = FindShown<CInforDlg>()) {
                box->SendMessage(WM_COMMAND, IDOK, 0);
                step = UPDATE;
            }
        } else if (step == UPDATE) {
            if (CUpgradeDlg* update = FindShown<CUpgradeDlg>()) {
                frameHiddenAtUpdate = !host.IsWindowVisible();
                update->PostMessage(WM_COMMAND, IDOK, 0);
                step = DONE;
            }
        } else if (CInforDlg* box = FindShown<CInforDlg>()) {
            // Only a failure would tell the person something now.
            notice = box->m_strText;
            box->SendMessage(WM_COMMAND, IDOK, 0);
        }
    });
    driver.start(10);
    view.m_wndAccount.SendMessage(WM_COMMAND, kAccountPcInfoCommand, 0);
    driver.stop();

    EXPECT_EQ(step, DONE);
    EXPECT_TRUE(frameHiddenAtUpdate) << "the main window is out of the way while the update runs";
    EXPECT_TRUE(notice.IsEmpty()) << notice.GetString();
    ASSERT_EQ(g_started.size(), 1u) << "the verified package is handed over once";
    EXPECT_EQ(g_started[0].program, TempHome::Folder(m_install) + L"vorbel");
    EXPECT_EQ(g_started[0].arguments, std::vector<std::wstring>{L"/Upgrade"});
    EXPECT_TRUE(fs::is_regular_file(m_install / "vorbel")) << "the package's program is in the install folder";
    EXPECT_FALSE(fs::exists(m_install / "Bin" / "old-version.txt")) << "the old install folder was swapped out";
    EXPECT_TRUE(testing_support::WaitFor([&] { return host.Count(UWM_TRAY_HIDE) == 1; }, 2000));
    const MSG* quit = host.Last(UWM_FRAME_QUIT);
    ASSERT_NE(quit, nullptr) << "the running client is told to end";
    EXPECT_EQ(quit->wParam, 1u);
}

// The program as it runs on a desktop with a notification area (the real main frame and its desktop shell) takes an
// update from the program information window that does not happen: the update dialog refuses an install folder it
// cannot replace, or the download fails. The program carries on whole: the main window is back, and so is the tray
// icon that was hidden while the update ran, with its double click; an icon that no tray host had taken yet is not
// shown, and the first host to appear takes it, as before.
TEST(ProgramInfoUpdateOnTheDesktop, AnUpdateThatDidNotHappenLeavesTheWindowAndTheTrayIconAsTheyWere) {
    struct Case {
        const char* what;
        std::string offer;  // told to the service
        bool replaceable;   // the install folder holds only what an install laid down
        bool trayHost;      // a tray host runs from the start
    };
    const Case cases[] = {
        {"the install folder cannot be replaced", "UPDATE 9.9.9 0 -", false, true},
        {"the download fails", "UPDATE 1,0,1,246 N -", true, true},
        {"the download fails, no tray host yet", "UPDATE 1,0,1,246 N -", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::SetTrayHostForTesting(c.trayHost);
        mainwnd_testing::FrameFixture f(false);
        CMainFrame::s_shellFactory = [](CMainFrame& frame) { return std::make_unique<CDesktopShell>(frame); };
        f.CreateFrame();
        auto* shell = dynamic_cast<CDesktopShell*>(f.frame->GetShell());
        ASSERT_NE(shell, nullptr);
        const HWND trayWnd = shell->GetTray().GetSafeHwnd();
        const auto iconShown = [&] {
            platform::NotifyIconRecord icon;
            return platform::GetNotifyIcon(trayWnd, CSystemTray::kIconId, &icon) && !icon.hidden &&
                   icon.callbackMessage == UWM_TRAY_NOTIFY;
        };
        ASSERT_EQ(iconShown(), c.trayHost) << "the icon is in the notification area to begin with, where there is one";
        CString handle;
        handle.Format(L"%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(f.frameHandle)));
        platform::WriteProfileString(L"Setting", L"HWND", handle);

        vorbel_test::DevServerProcess server;
        ASSERT_TRUE(server.Started());
        ASSERT_EQ(server.Control(c.offer), "OK");
        const fs::path stage = f.home.Root() / "stage.ini";
        const std::string web = "http://127.0.0.1:" + std::to_string(server.WebPort());
        vorbel_test::WriteAll(stage, "[HOST]\ndownload=" + web + "\n");
        LoadServiceHosts(Utf8ToWide(stage.string()).c_str());
        const fs::path install = f.home.Root() / "install";
        fs::create_directories(install / "Bin");
        if (c.replaceable)
            ASSERT_TRUE(WriteInstallManifest(install.wstring()));
        CUpgradeDlg::s_strInstallRoot = TempHome::Folder(install).c_str();
        const CString savedTemp = theApp.m_strTempFolder;
        fs::create_directories(f.home.Root() / "Temp");
        theApp.m_strTempFolder = TempHome::Folder(f.home.Root() / "Temp").c_str();
        g_started.clear();
        CUpgradeMngr::s_startProgram = &RecordStart;

        // The person's part: the update button, OK to the question, then the update dialog's own button (close for
        // a folder it refuses, update otherwise), and OK to the notice.
        enum { OFFER, CONFIRM, UPDATE, NOTICE, DONE } step = OFFER;
        bool iconHiddenDuringUpdate = false;
        QElapsedTimer updateShown;
        CString notice;
        CPCInforDlg info;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (step == OFFER) {
                CPCInforDlg* shown = FindShown<CPCInforDlg>();
                if (shown && shown->m_btnUpdate.IsWindowVisible()) {
                    shown->PostMessage(WM_COMMAND, CPCInforDlg::kUpdateButtonId, 0);
                    step = CONFIRM;
                }
            } else if (step == CONFIRM) {
                if (CInforDlg* box = FindShown<CInforDlg>()) {
                    box->SendMessage(WM_COMMAND, IDOK, 0);
                    step = UPDATE;
                }
            } else if (step == UPDATE) {
                CUpgradeDlg* update = FindShown<CUpgradeDlg>();
                if (update && !updateShown.isValid())
                    updateShown.start();
                // The hide was posted before the update dialog came up; it is given a while to arrive.
                if (update && (!iconShown() || updateShown.hasExpired(2000))) {
                    iconHiddenDuringUpdate = !iconShown();
                    update->PostMessage(WM_COMMAND, c.replaceable ? IDOK : IDCANCEL, 0);
                    step = NOTICE;
                }
            } else if (step == NOTICE) {
                if (CInforDlg* box = FindShown<CInforDlg>()) {
                    notice = box->m_strText;
                    box->SendMessage(WM_COMMAND, IDOK, 0);
                    step = DONE;
                }
            }
        });
        driver.start(10);
        info.RunModal();
        driver.stop();

        EXPECT_EQ(step, DONE);
        EXPECT_TRUE(g_started.empty()) << "nothing was started";
        EXPECT_FALSE(notice.IsEmpty()) << "the person is told that the update did not happen";
        EXPECT_TRUE(iconHiddenDuringUpdate) << "the icon is out of the way while the update runs";
        EXPECT_TRUE(f.frame->IsWindowVisible()) << "the main window is back";
        if (c.trayHost) {
            EXPECT_TRUE(testing_support::WaitFor(iconShown, 2000)) << "the icon is back in the notification area";
        } else {
            testing_support::Pump(50);
            EXPECT_FALSE(iconShown());
            platform::SetTrayHostForTesting(true);
            EXPECT_TRUE(testing_support::WaitFor(iconShown, 2000)) << "the first tray host to appear takes the icon";
        }
        // The icon works as before: its double click brings the main window back from the tray.
        f.frame->SendMessage(WM_CLOSE);
        ASSERT_FALSE(f.frame->IsWindowVisible()) << "closed to the tray";
        ::SendMessageW(trayWnd, UWM_TRAY_NOTIFY, CSystemTray::kIconId, WM_LBUTTONDBLCLK);
        EXPECT_TRUE(testing_support::WaitFor([&] { return f.frame->IsWindowVisible() != FALSE; }, 2000));

        CUpgradeMngr::s_startProgram = nullptr;
        CUpgradeDlg::s_strInstallRoot.Empty();
        theApp.m_strTempFolder = savedTemp;
        LoadServiceHosts(L"");
    }
}

}  // namespace
