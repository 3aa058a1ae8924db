// A small program that shows the skin settings with the install folder's skin, for screenshots people look at:
//   skin_showcase <help|unfolded|place>
// "help" is the first opening with its guidance pop-up; "unfolded" shows the samples, the palette and some recent
// skins under a sample skin; "place" is the frozen screen with the picture placement frame over it. The account's
// folders go to a fresh temporary folder.
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>

#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/VorbelApp.h"
#include "platform/system/Folders.h"
#include "platform/windows/Afx.h"
#include "platform/windows/Application.h"
#include "res/Resource.h"
#include "settings/SkinSetDlg.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"

int main(int argc, char** argv) {
    const char* scene = argc > 1 ? argv[1] : "help";
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QApplication qt(argc, argv);
    platform::InitializeGuiThread();
    platform::InstallFontSubstitutions();
    res::RegisterProgramResources();
    const CString root = platform::GetInstallRoot().c_str();
    theApp.m_strRootFolder = root;
    theApp.m_strBinFolder = root + L"Bin/";
    theApp.m_strSkinFolder = root + L"skin/";
    GetLangConfig().Load(theApp.m_strBinFolder + L"lang.xml", false, false);
    CResManager::GetInstance()->Load();
    CMyInfo::GetInstance()->OpenUser(L"01012345678");

    CSkinMngr* skin = CSkinMngr::GetInstance();
    const CString samples = theApp.m_strSkinFolder + L"skinsample/";
    if (std::strcmp(scene, "unfolded") == 0) {
        GetUserConfig().SetValue(L"UseSkinHelp", L"1");
        skin->AddRecentSkin(CSkinMngr::SKIN_COLOR, L"-1903368");
        skin->AddRecentSkin(CSkinMngr::SKIN_SAMPLE, samples + L"skin4.png");
        skin->AddRecentSkin(CSkinMngr::SKIN_SAMPLE, samples + L"skin1.png");
        skin->SetSkinImage(samples + L"skin1.png", false, false, 0);
    }
    auto* dialog = new CSkinSetDlg;
    dialog->Create(IDD_SKIN_SET, nullptr);
    dialog->SetWindowPos(nullptr, 120, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog->ShowWindow(SW_SHOW);
    QTimer::singleShot(300, [&] {
        if (std::strcmp(scene, "unfolded") == 0)
            dialog->StartUnfold();
        else if (std::strcmp(scene, "place") == 0) {
            // As after choosing a picture: the dialog steps aside while the picture is placed.
            dialog->ShowWindow(SW_HIDE);
            dialog->StartPlacePicture(samples + L"skin3.png");
        }
    });
    const int result = platform::RunMessageLoop();
    CResManager::GetInstance()->Release();
    platform::ShutdownGuiThread();
    return result;
}
