// Profile lines through the real protocol: people change their name, status message and photo on the local
// service, and the logged-in main view follows (a friend the address book names keeps that name); the user's own
// change from another device reaches the account.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QTimer>

#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "mainwnd/MainViewCommands.h"
#include "mainwnd/ProfilePhotoCache.h"
#include "messaging/BuddyFlags.h"
#include "ui/UiMessages.h"
#include "res/Resource.h"
#include "tests/e2e/MainViewLogin.h"
#include "tests/mainwnd/MainViewTesting.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ResManager.h"

using namespace testing_support;
using e2e_testing::LoginDriver;
using vorbel_test::DevServerProcess;
using vorbel_test::PumpUntil;

namespace {

const wchar_t kKim[] = L"+821012345678";

std::string Texts(CBuddyListCtrl& list, const std::wstring& key) {
    std::string text;
    for (const GroupListEntry* e : list.FindItemsByKey(key.c_str()))
        text += WideToUtf8(e->strText.str()) + "/" + WideToUtf8(e->strSubText.str()) + ";";
    return text;
}

// What a picture shows: its size and every pixel. A new picture may take the address of the one deleted before it,
// so a change of picture is told by what it shows.
std::vector<Gdiplus::ARGB> LookOf(Gdiplus::Bitmap* picture) {
    std::vector<Gdiplus::ARGB> look;
    if (!picture)
        return look;
    look = {picture->GetWidth(), picture->GetHeight()};
    for (UINT y = 0; y < picture->GetHeight(); ++y) {
        for (UINT x = 0; x < picture->GetWidth(); ++x) {
            Gdiplus::Color colour;
            picture->GetPixel(INT(x), INT(y), &colour);
            look.push_back(colour.GetValue());
        }
    }
    return look;
}

}  // namespace

// The account, skin and main view of the test, torn down whatever the test's end.
struct Session {
    Session() : savedSkin(theApp.m_strSkinFolder), savedTemp(theApp.m_strTempFolder) {
        res::RegisterProgramResources();
        std::filesystem::create_directories(home.Root() / "Temp");
        theApp.m_strTempFolder = TempHome::Folder(home.Root() / "Temp").c_str();
        theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
        CResManager::GetInstance()->Load();
        CMyInfo::GetInstance()->OpenUser(kKim);
        CMyInfo::GetInstance()->SetName(L"김민준");
        host.CreateTopLevel(CRect(0, 0, 320, 640));
        created = view.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 640), &host, 1);
    }
    ~Session() {
        view.ResetAtLogout(FALSE);
        view.DestroyWindow();
        host.DestroyWindow();
        CMyInfo::GetInstance()->Reset();
        theApp.m_strSkinFolder = savedSkin;
        theApp.m_strTempFolder = savedTemp;
        CResManager::GetInstance()->Release();
    }
    TempHome home;
    CString savedSkin;
    CString savedTemp;
    ui_testing::RecorderWnd host;
    CVorbelMainView view;
    bool created = false;
};

TEST(ProfileLinesEndToEnd, PeopleChangeTheirProfileAndTheMainViewFollows) {
    Session session;
    ASSERT_TRUE(session.created);
    DevServerProcess server({"--demo"});
    ASSERT_TRUE(server.Started());
    CVorbelMainView& view = session.view;
    LoginDriver login(server, view);
    ASSERT_TRUE(LoginDriver::Handler().Connect());
    ASSERT_TRUE(PumpUntil([&] { return login.roomsLoaded || login.failed; }, 20000));
    ASSERT_FALSE(login.failed);

    // The photos come one at a time after the login: the own photo first, then every friend's, each kept as a
    // cache file for the next login.
    ASSERT_TRUE(PumpUntil([&] { return view.m_pPhotoCache && mainview_testing::PhotosSettled(view); }, 180000));
    EXPECT_NE(CMyInfo::GetInstance()->GetPhoto(), nullptr);
    const tagBuddyInfo* withPhoto = CBuddyMngr::GetInstance().FindBuddy(L"+821023456789");
    ASSERT_NE(withPhoto, nullptr);
    EXPECT_NE(withPhoto->photo, nullptr);
    EXPECT_TRUE(std::filesystem::exists(WideToUtf8(CProfilePhotoCache::CacheFileOf(L"+821023456789").str())));
    Pump(100);
    SaveGrab(Grab(session.host.m_hWnd), "e2e-mainview-photos");

    // Listed friends with accounts of their own: one the address book names (the phone bit) and one it does not,
    // where the demo set has them.
    std::vector<std::wstring> people;
    bool seenPhone = false, seenOther = false;
    for (const auto& [key, buddy] : CBuddyMngr::GetInstance().GetBuddies()) {
        const bool phone = (buddy.flags & BUDDY_FLAG_PHONE) != 0;
        if ((phone ? seenPhone : seenOther) || view.m_wndBuddyList.FindItemsByKey(key.c_str()).empty())
            continue;
        if (server.Control("PROFILE " + WideToUtf8(key) + " status probe").rfind("OK", 0) != 0)
            continue;
        (phone ? seenPhone : seenOther) = true;
        people.push_back(key);
    }
    ASSERT_FALSE(people.empty());

    for (const std::wstring& person : people) {
        const std::string who = WideToUtf8(person);
        SCOPED_TRACE(who);
        const bool phone = (CBuddyMngr::GetInstance().FindBuddy(person)->flags & BUDDY_FLAG_PHONE) != 0;
        const std::string oldName = WideToUtf8(CBuddyMngr::GetInstance().FindBuddy(person)->name);
        ASSERT_TRUE(
            PumpUntil([&] { return Texts(view.m_wndBuddyList, person).find("/probe;") != std::string::npos; }, 10000));

        EXPECT_EQ(server.Control("PROFILE " + who + " name 새 이름"), "OK");
        EXPECT_EQ(server.Control("PROFILE " + who + " status 오늘은 바빠요"), "OK");
        const std::string name = phone ? oldName : std::string("새 이름");  // a phone contact keeps its name
        ASSERT_TRUE(
            PumpUntil([&] { return Texts(view.m_wndBuddyList, person).find(name + "/오늘은 바빠요;") == 0; }, 10000))
            << Texts(view.m_wndBuddyList, person);
        EXPECT_EQ(WideToUtf8(CBuddyMngr::GetInstance().FindBuddy(person)->name), name);

        const std::vector<Gdiplus::ARGB> before = LookOf(CBuddyMngr::GetInstance().FindBuddy(person)->thumbnail);
        EXPECT_EQ(server.Control("PROFILE " + who + " photo D"), "OK");
        ASSERT_TRUE(
            PumpUntil([&] { return LookOf(CBuddyMngr::GetInstance().FindBuddy(person)->thumbnail) != before; }, 10000));
        EXPECT_NE(CBuddyMngr::GetInstance().FindBuddy(person)->photo, nullptr);
    }

    // The user's own change, made on another device.
    EXPECT_EQ(server.Control("PROFILE +821012345678 name 민준"), "OK");
    EXPECT_EQ(server.Control("PROFILE +821012345678 status 출장 중"), "OK");
    ASSERT_TRUE(PumpUntil([&] { return CMyInfo::GetInstance()->GetStatusMessage() == L"출장 중"; }, 10000));
    EXPECT_EQ(CMyInfo::GetInstance()->GetName(), L"민준");

    // Colons in a status message come through whole; a name with them is refused by the service, since names travel
    // in fields that are not the last of a line.
    const std::string friendId = WideToUtf8(people.front());
    EXPECT_EQ(server.Control("PROFILE " + friendId + " status 회의: 3:30까지"), "OK");
    ASSERT_TRUE(PumpUntil(
        [&] { return Texts(view.m_wndBuddyList, people.front()).find("/회의: 3:30까지;") != std::string::npos; },
        10000))
        << Texts(view.m_wndBuddyList, people.front());
    EXPECT_EQ(server.Control("PROFILE +821012345678 name 민준:회사").rfind("ERR", 0), 0u);
    EXPECT_EQ(CMyInfo::GetInstance()->GetName(), L"민준");

    // The search strip in the skin: initial consonants typed, the friend list filtered.
    CBuddySearchWnd& strip = view.m_wndBuddySearch;
    strip.m_edit.SetWindowText(L"ㄱ");
    strip.SendMessage(UWM_SEARCHEDIT_CHANGED, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return view.m_wndBuddyList.m_nListMode == 1; }, 3000));
    EXPECT_EQ(view.m_wndBuddyList.GetGroupAt(0)->strText, L"ㄱ");
    Pump(100);
    SaveGrab(Grab(session.host.m_hWnd), "e2e-mainview-search-initials");

    // The account strip's menu in the skin.
    bool menuShown = false;
    QTimer::singleShot(100, [&] {
        if (HWND menu = ::FindWindowW(L"#32768", nullptr)) {
            menuShown = true;
            SaveGrab(Grab(menu), "e2e-mainview-account-menu");
        }
        ::EndMenu();
    });
    view.m_wndAccount.SendMessage(WM_COMMAND, CAccountWnd::kAccountButtonId, 0);
    EXPECT_TRUE(menuShown);
    ASSERT_TRUE(PumpUntil([&] { return mainview_testing::PhotosSettled(view); }, 180000));
}
