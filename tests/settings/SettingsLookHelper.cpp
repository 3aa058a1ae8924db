// Not a test: shows the settings dialog with the install folder's skin and texts and a few friends, for people to
// look at on a real screen (run with --gtest_filter=SettingsLookHelper.* under a display). VORBEL_LOOK_TAB=1 opens
// the friend page with one friend ticked; VORBEL_LOOK_SKIN_COLOR (hexadecimal ARGB) paints in that skin colour;
// VORBEL_LOOK_MS is how long the dialog stays open (default 4000).
#include <QElapsedTimer>

#include <cstdlib>

#include "core/Config.h"
#include "tests/settings/SettingsTesting.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"

using namespace settings_testing;

namespace {

Gdiplus::Bitmap* Portrait(Gdiplus::ARGB colour) {
    auto* photo = new Gdiplus::Bitmap(75, 75, PixelFormat32bppARGB);
    Gdiplus::Graphics g(photo);
    g.Clear(Gdiplus::Color(0xFFE8ECEF));
    Gdiplus::SolidBrush face{Gdiplus::Color(colour)};
    g.FillEllipse(&face, 22, 12, 31, 31);
    g.FillEllipse(&face, 8, 46, 59, 50);
    return photo;
}

}  // namespace

TEST(SettingsLookHelper, Show) {
    SettingsFixture f;
    theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
    theApp.m_strBinFolder = CString(VORBEL_INSTALL_ROOT) + L"Bin/";
    GetLangConfig().Load(theApp.m_strBinFolder + L"lang.xml", false, false);
    CResManager::GetInstance()->Release();
    CResManager::GetInstance()->Load();
    const int hidden = kListed | BUDDY_FLAG_HIDDEN, blocked = kListed | BUDDY_FLAG_BLOCKED;
    AddBuddies(
        CBuddyMngr::GetInstance(),
        {Buddy(L"+821050000011", L"문채원", L"ㅁㅊㅇ", hidden), Buddy(L"+821050000012", L"조은서", L"ㅈㅇㅅ", hidden),
         Buddy(L"+821050000013", L"Daniel Park", L"", hidden), Buddy(L"+821050000014", L"송민서", L"ㅅㅁㅅ", blocked),
         Buddy(L"+821050000015", L"emma", L"", blocked)});
    const Gdiplus::ARGB colours[] = {0xFF5B8DB8, 0xFFD98C5F, 0xFF6BAF7A, 0xFFB07CC6, 0xFFCF6A7A};
    int i = 0;
    for (const wchar_t* key :
         {L"+821050000011", L"+821050000012", L"+821050000013", L"+821050000014", L"+821050000015"})
        CBuddyMngr::GetInstance().SetBuddySecondPhoto(key, Portrait(colours[i++]), false);

    if (const char* colour = std::getenv("VORBEL_LOOK_SKIN_COLOR")) {
        CSkinMngr::GetInstance()->m_skinColor = static_cast<Gdiplus::ARGB>(std::strtoul(colour, nullptr, 16));
        CSkinMngr::GetInstance()->m_bUseSkinColor = true;
    }
    const char* tab = std::getenv("VORBEL_LOOK_TAB");
    const char* ms = std::getenv("VORBEL_LOOK_MS");
    const int hold = ms ? std::atoi(ms) : 4000;
    f.RunSettings([&](CConfigDlg& dialog) {
        dialog.MoveWindow(360, 60, CConfigDlg::kWidth, CConfigDlg::kHeight);
        if (tab && *tab == '1') {
            ClickClient(dialog.m_hWnd, POINT{130, 20});
            Tick(dialog.m_buddyPage.m_hiddenList, L"+821050000012");
        }
        QElapsedTimer shown;
        shown.start();
        while (!shown.hasExpired(hold))
            Pump(50);
        SaveGrab(Grab(dialog.m_hWnd), QStringLiteral("settings-look-%1").arg(tab ? tab : "0"));
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
}
