// The skin state: what it reads from and writes to the per-user settings, the list of recent skins, and the
// timing of an animated skin's frames.
#include <gtest/gtest.h>

#include <QTimer>

#include "platform/windows/WindowInternal.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/SkinGIFControl.h"
#include "ui/UiMessages.h"

namespace {

using namespace ui_testing;

// Loads the skin state with nothing told about frames and releases it afterwards.
class SkinStateScope {
public:
    SkinStateScope() { CSkinMngr::GetInstance()->Reset(); }
    ~SkinStateScope() {
        CSkinMngr* skin = CSkinMngr::GetInstance();
        skin->Reset();
        skin->m_bUseSkinColor = false;
        skin->m_bUseSkinImage = false;
        skin->m_bUseGIFImage = false;
        skin->m_strSkinImagePath.Empty();
    }
};

TEST(SkinMngr, LoadReadsTheSettingsAndStoresOnlyNonEmptyDefaults) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> stored;
        Gdiplus::ARGB color;
        bool skinMode;
        bool animated;
        std::string storedColor;  // what "SkinColor" holds after loading
    };
    const Case cases[] = {
        {"nothing stored", {}, 0xFFABABAB, false, false, "<absent>"},
        {"blue, mode on", {{"SkinColor", "-16776961"}, {"UseSkincolor", "1"}}, 0xFF0000FF, true, false, "-16776961"},
        {"not a number", {{"SkinColor", "abc"}}, 0x00000000, false, false, "abc"},
        {"only \"1\" is on", {{"UseSkincolor", "true"}, {"UseGIFImage", "yes"}}, 0xFFABABAB, false, false, "<absent>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserSettingsScope settings;
        SkinStateScope state;
        for (const auto& [key, value] : c.stored)
            GetUserConfig().SetValue(CString(key), CString(value));
        CSkinMngr* skin = CSkinMngr::GetInstance();
        skin->Load(nullptr, nullptr, nullptr);
        EXPECT_EQ(skin->m_skinColor, c.color);
        EXPECT_EQ(skin->m_bUseSkinColor, c.skinMode);
        EXPECT_EQ(skin->m_bUseGIFImage, c.animated);
        EXPECT_FALSE(skin->m_bUseSkinImage);
        // An empty default is not stored; "0" is.
        EXPECT_EQ(UserSettingsScope::Stored("SkinColor"), c.storedColor);
        EXPECT_EQ(UserSettingsScope::Stored("UseSkinImage"), "<absent>");
        EXPECT_EQ(UserSettingsScope::Stored("RecentSkin"), "<absent>");
        if (c.stored.empty()) {
            EXPECT_EQ(UserSettingsScope::Stored("UseSkincolor"), "0");
            EXPECT_EQ(UserSettingsScope::Stored("UseGIFImage"), "0");
        }
    }
}

TEST(SkinMngr, SettersStoreWhatTheyChange) {
    TempHome home;
    UserSettingsScope settings;
    SkinStateScope state;
    CSkinMngr* skin = CSkinMngr::GetInstance();
    skin->Load(nullptr, nullptr, nullptr);

    // A picture without a given colour takes the picture's average colour.
    const auto picture = home.Root() / "half.png";
    QImage halves(2, 1, QImage::Format_ARGB32);
    halves.setPixel(0, 0, 0xFF000000);
    halves.setPixel(1, 0, 0xFF204060);
    WritePng(picture, halves);
    skin->SetSkinImage(CString(picture.c_str()), false, false, 0);
    EXPECT_EQ(skin->m_skinColor, 0xFF102030u);
    EXPECT_TRUE(skin->m_bUseSkinColor);
    EXPECT_TRUE(skin->m_bUseSkinImage);
    EXPECT_EQ(UserSettingsScope::Stored("UseSkinImage"), picture.string());
    EXPECT_EQ(UserSettingsScope::Stored("UseSkincolor"), "1");
    EXPECT_EQ(UserSettingsScope::Stored("SkinColor"), std::to_string(static_cast<int>(0xFF102030u)));

    // An empty path and no colour keeps the colour, keeps the mode on and stores the empty path.
    skin->SetSkinImage(L"", false, false, 0);
    EXPECT_EQ(skin->m_skinColor, 0xFF102030u);
    EXPECT_TRUE(skin->m_bUseSkinColor);
    EXPECT_FALSE(skin->m_bUseSkinImage);
    EXPECT_EQ(UserSettingsScope::Stored("UseSkinImage"), "");

    // Do-not-save changes the state but not the settings.
    skin->SetUseSkinColor(false, true);
    EXPECT_FALSE(skin->m_bUseSkinColor);
    EXPECT_EQ(UserSettingsScope::Stored("UseSkincolor"), "1");
    skin->SetUseSkinColor(false, false);
    EXPECT_EQ(UserSettingsScope::Stored("UseSkincolor"), "0");
}

TEST(SkinMngr, RecentSkinsKeepTheNewestFourAndReadBackInOrder) {
    TempHome home;
    UserSettingsScope settings;
    SkinStateScope state;
    CSkinMngr* skin = CSkinMngr::GetInstance();
    skin->Load(nullptr, nullptr, nullptr);
    const auto picture = home.Root() / "picture.png";
    WritePng(picture, Filled(140, 100, 0xFF336699));
    const CString picturePath(picture.c_str());

    skin->AddRecentSkin(CSkinMngr::SKIN_PICTURE, picturePath);
    skin->AddRecentSkin(CSkinMngr::SKIN_COLOR, L"-16776961");
    EXPECT_EQ(UserSettingsScope::Stored("RecentSkin"), "1?-16776961|3?" + picture.string());
    skin->AddRecentSkin(CSkinMngr::SKIN_SAMPLE, L"/skins/skin12.png");
    skin->AddRecentSkin(CSkinMngr::SKIN_SAMPLE, L"abc");  // too short a sample name: not added
    skin->AddRecentSkin(CSkinMngr::SKIN_COLOR, L"-1");
    skin->AddRecentSkin(CSkinMngr::SKIN_COLOR, L"-16776961");  // already listed: the order stays
    ASSERT_EQ(skin->m_recentSkins.size(), 4u);
    EXPECT_EQ(skin->m_recentSkins[0].strPath, L"-1");
    EXPECT_EQ(skin->m_recentSkins[1].nNumber, 1);  // only the fifth character counts
    ASSERT_NE(skin->m_recentSkins[3].pThumbnail, nullptr);
    EXPECT_EQ(skin->m_recentSkins[3].pThumbnail->GetWidth(), 70u);
    EXPECT_EQ(skin->m_recentSkins[3].pThumbnail->GetHeight(), 70u);

    // A fifth distinct skin drops the oldest, the picture with its thumbnail.
    skin->AddRecentSkin(CSkinMngr::SKIN_GIF, L"/no/such/anim.gif");
    ASSERT_EQ(skin->m_recentSkins.size(), 4u);
    EXPECT_FALSE(skin->HasRecentSkin(CSkinMngr::SKIN_PICTURE, picturePath));
    const std::string stored = UserSettingsScope::Stored("RecentSkin");
    EXPECT_EQ(stored, "4?/no/such/anim.gif|1?-1|2?/skins/skin12.png|1?-16776961");
    EXPECT_EQ(skin->m_recentSkins[0].pThumbnail->GetWidth(), 0u);  // no file: a thumbnail without a picture

    // Log-out empties the list; the next login reads it again, dropping items without a kind.
    skin->Reset();
    EXPECT_TRUE(skin->m_recentSkins.empty());
    GetUserConfig().SetValue(L"RecentSkin", CString(("||" + stored + "|?lost||2?ab").c_str()));
    skin->Load(nullptr, nullptr, nullptr);
    ASSERT_EQ(skin->m_recentSkins.size(), 4u);
    const int kinds[] = {4, 1, 2, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(skin->m_recentSkins[i].nKind, kinds[i]);
    EXPECT_EQ(skin->m_recentSkins[2].nNumber, 1);
    EXPECT_TRUE(skin->HasRecentSkin(CSkinMngr::SKIN_COLOR, L"-16776961"));
    EXPECT_FALSE(skin->HasRecentSkin(CSkinMngr::SKIN_SAMPLE, L"/SKINS/skin12.png"));
}

int TimerInterval(HWND hwnd, UINT_PTR id) {
    platform::detail::WindowRecord* rec = platform::detail::FindLive(hwnd);
    if (!rec)
        return -1;
    auto it = rec->timers.find(id);
    return it == rec->timers.end() || !it->second.timer->isActive() ? -1 : it->second.timer->interval();
}

TEST(SkinMngr, AnimatedSkinTicksWithEachFramesDelayAndTellsTheThreeWindows) {
    TempHome home;
    UserSettingsScope settings;
    SkinStateScope state;
    RecorderWnd mainWnd, view, account, search;
    ASSERT_TRUE(mainWnd.CreateTopLevel(RECT{0, 0, 300, 500}));
    for (RecorderWnd* w : {&view, &account, &search})
        ASSERT_TRUE(w->CreateTopLevel(RECT{0, 0, 10, 10}, WS_POPUP));
    MainWindowScope main(&mainWnd);
    CSkinMngr* skin = CSkinMngr::GetInstance();
    skin->Load(view.m_hWnd, account.m_hWnd, search.m_hWnd);
    ASSERT_NE(skin->m_pGifControl, nullptr);
    ASSERT_TRUE(::IsWindow(skin->m_pGifControl->m_hWnd));
    EXPECT_EQ(::GetParent(skin->m_pGifControl->m_hWnd), mainWnd.m_hWnd);
    EXPECT_EQ(skin->m_pGifControl->GetDlgCtrlID(), 1000);
    EXPECT_EQ(skin->m_pGifControl->GetStyle() & 0xFFFF, static_cast<DWORD>(SS_NOTIFY | SS_OWNERDRAW));

    const auto gif = home.Root() / "anim.gif";
    WriteBytes(gif, AnimatedGif({0, 3, 7}));
    // A preview plays without marking the skin animated.
    skin->SetGifSkin(true, CString(gif.c_str()), true, true, 0xFF336699);
    EXPECT_TRUE(skin->m_pGifControl->m_bPlaying);
    EXPECT_FALSE(skin->m_bUseGIFImage);
    skin->SetGifSkin(true, CString(gif.c_str()), false, true, 0xFF336699);
    EXPECT_TRUE(skin->m_bUseGIFImage);
    EXPECT_EQ(UserSettingsScope::Stored("UseGIFImage"), "1");

    CSkinGIFControl* player = skin->m_pGifControl;
    ASSERT_EQ(player->m_nFrameCount, 3);
    // The first frame uses its own delay with no minimum: 0 gives the shortest timer there is.
    EXPECT_EQ(TimerInterval(player->m_hWnd, 1), USER_TIMER_MINIMUM);
    struct Tick {
        int interval;   // after this tick
        int nextFrame;  // the frame the following tick shows
    };
    const Tick ticks[] = {{100, 2}, {70, 0}, {100, 1}};  // delays 3 and 0 count as 10 hundredths, 7 stays
    int tick = 0;
    for (const Tick& t : ticks) {
        SCOPED_TRACE(testing::Message() << "tick " << ++tick);
        player->SendMessage(WM_TIMER, 1, 0);
        EXPECT_EQ(TimerInterval(player->m_hWnd, 1), t.interval);
        EXPECT_EQ(player->m_nCurrentFrame, t.nextFrame);
    }
    testing_support::Pump();
    for (RecorderWnd* w : {&view, &account, &search})
        EXPECT_EQ(w->Count(UWM_SKIN_CHANGED), 3);

    // A colour stops the animation and clears the flag.
    skin->SetSkinColor(0xFF445566);
    EXPECT_FALSE(player->m_bPlaying);
    EXPECT_EQ(TimerInterval(player->m_hWnd, 1), -1);
    EXPECT_EQ(UserSettingsScope::Stored("UseGIFImage"), "0");
    // A file that is no GIF leaves the player idle and reports its type.
    EXPECT_EQ(player->Load(CString((home.Root() / "missing.gif").c_str()), mainWnd.m_hWnd), -1);
    EXPECT_FALSE(player->m_bPlaying);
    skin->Reset();
}

}  // namespace
