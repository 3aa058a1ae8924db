// Not a test: shows the update dialog with the default skin, for screenshots people look at:
//   upgrade_showcase <offer|download|system|shared>
// "offer" waits for the user, "download" shows a download at 40 percent (from a loopback server of its own),
// "system" is an install folder this user may not replace, "shared" one that holds more than the install laid down.
#include <QApplication>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/Config.h"
#include "core/VorbelApp.h"
#include "platform/system/Folders.h"
#include "platform/windows/Application.h"
#include "res/Resource.h"
#include "settings/UpdatePackage.h"
#include "settings/UpgradeDlg.h"
#include "tests/support/ScriptedHttpServer.h"
#include "ui/ResManager.h"

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "offer";
    QApplication qt(argc, argv);
    platform::InitializeGuiThread();
    platform::InstallFontSubstitutions();
    res::RegisterProgramResources();
    CString root = platform::GetInstallRoot().c_str();
    theApp.m_strRootFolder = root;
    theApp.m_strBinFolder = root + L"Bin/";
    theApp.m_strSkinFolder = root + L"skin/";
    GetLangConfig().Load(theApp.m_strBinFolder + L"lang.xml", false, false);
    CResManager::GetInstance()->Load();

    // Forty of a hundred bytes, then nothing more: the bar stays where it is.
    vorbel_test::ScriptedHttpServer server([](const vorbel_test::HttpExchange&) {
        return vorbel_test::HttpReply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(40, 'x'), true};
    });
    const std::wstring url =
        QString::fromStdString(server.BaseUrl() + "/pcSetupFile.do?method=download").toStdWString();
    // An install folder of its own; "shared" leaves it without the list of what was installed, as a folder the
    // program was unpacked into among other files.
    const std::filesystem::path install = std::filesystem::temp_directory_path() / "vorbel-upgrade-showcase";
    std::filesystem::create_directories(install);
    std::filesystem::remove(install / "InstallManifest.txt");
    if (mode != "shared")
        WriteInstallManifest(install.wstring());
    CUpgradeDlg::s_strInstallRoot =
        mode == "system" ? CString(L"/nonexistent/vorbel/") : CString((install.wstring() + L"/").c_str());
    CUpgradeDlg dlg(
        url,
        L"보벨 1.0.1.246\r\n- 대화창에서 스티커를 더 빨리 찾습니다.\r\n- 업데이트 파일은 서명을 확인한 뒤에만 "
        L"설치됩니다.",
        mode == "download" ? L"Y" : L"N");
    dlg.m_strDownloadFolder = L"/tmp/";
    // The transfer reports its progress every few pieces; the picture shows the bar as a longer download leaves it.
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, [&] {
        if (dlg.m_hWnd && dlg.DownloadStarted())
            ::SendDlgItemMessageW(dlg.m_hWnd, IDC_UPGRADE_PROGRESS, PBM_SETPOS, 40, 0);
    });
    progress.start(200);
    dlg.RunModal();
    return 0;
}
