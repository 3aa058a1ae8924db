// The account strip: the text colour on a skin colour, the photo in its place and the hover over it, the account menu
// with "always on top" following the frame, its commands (memo room, topmost, log-out, exit, settings), and the
// account button showing the strip behind it as the strip is now.
#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>
#include <functional>
#include <utility>

#include "mainwnd/AccountWnd.h"
#include "mainwnd/FrameMessages.h"
#include "mainwnd/MainViewCommands.h"
#include "tests/mainwnd/MainViewFixture.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"
#include "ui/UiMessages.h"

using namespace mainwnd_testing;

// Checks the strip from outside: four of the tests build a ViewFixture, call OpenUserData and then
// send window messages straight to the strip. The results are read back from the host window's
// style and recorded messages, from the room registry, from the strip's own flags, or from pixels
// of a grabbed image. Only the text colour test needs no window, as it calls a static function.
// The photo, the skin settings and the rooms are reached through global accessors, so what a test
// sets there is not held in its own locals.
TEST(AccountStrip, TextIsWhiteOnDarkSkinColoursAndBlackOnLightOnes) {
    struct Case {
        Gdiplus::ARGB skin;
        Gdiplus::ARGB text;
    };
    // The third colour pins the rounding: its sum 371 divided by 3 is 123.67, which must be cut to
    // 123 and give white. Rounded to 124, it would give black.
    const Case cases[] = {
        {0xFF7B7B7B, 0xFFFFFFFF},           // mean 123
        {0xFF7C7C7C, 0xFF000000},           // mean 124
        {0xFFFF0000 | 0x7400, 0xFFFFFFFF},  // (255 + 116 + 0) / 3 = 123
        {0xFF000000, 0xFFFFFFFF},          {0xFFFFFFFF, 0xFF000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAccountWnd::TextColorOn(c.skin), c.text) << std::hex << c.skin;
}

TEST(AccountStrip, TheMenuAndItsCommandsReachTheFrameAndTheMemoRoom) {
    ViewFixture f;
    f.view.OpenUserData();
    CAccountWnd& strip = f.view.m_wndAccount;
    CRect button;
    strip.m_btnAccount.GetWindowRect(&button);
    strip.ScreenToClient(&button);
    EXPECT_EQ(button, CRect(300 - 36, 21, 300 - 6, 51));

    // Builds the menu afresh on each call, so the check mark reflects the frame's style at that
    // moment and not an earlier menu.
    auto checked = [&] {
        CMenu menu;
        CMenu* popup = strip.PrepareAccountMenu(menu);
        // GetMenuState returns -1 for an unknown command, which has the MF_CHECKED bit set, so a
        // missing item reads as checked and fails the first EXPECT_FALSE. A null popup reads as
        // unchecked and fails the later EXPECT_TRUE.
        const bool on = popup && (popup->GetMenuState(32802, MF_BYCOMMAND) & MF_CHECKED);
        menu.DestroyMenu();
        return on;
    };
    EXPECT_FALSE(checked());
    strip.SendMessage(WM_COMMAND, 32802, 0);
    EXPECT_TRUE(f.host.GetExStyle() & WS_EX_TOPMOST);
    EXPECT_TRUE(checked());
    strip.SendMessage(WM_COMMAND, 32802, 0);
    EXPECT_FALSE(f.host.GetExStyle() & WS_EX_TOPMOST);

    // Drops what the topmost commands left in the record, so the counts below cover just the next
    // three commands: two arrive as WM_COMMAND, one as UWM_FRAME_QUIT.
    f.host.Clear();
    strip.SendMessage(WM_COMMAND, 32803, 0);
    strip.SendMessage(WM_COMMAND, 32801, 0);
    strip.SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
    Pump(30);
    EXPECT_EQ(f.host.Count(WM_COMMAND), 2);
    EXPECT_EQ(f.host.Count(UWM_FRAME_QUIT), 1);

    // The memo room is the user's own id, the same every time.
    strip.SendMessage(WM_COMMAND, 32800, 0);
    strip.SendMessage(WM_COMMAND, 32800, 0);
    ASSERT_NE(GetRoomRegistry().FindRoom(L"01012345678"), nullptr);
    EXPECT_EQ(GetRoomRegistry().GetRooms().size(), 1u);
    EXPECT_NE(GetRoomRegistry().GetChatWindow(L"01012345678"), nullptr);
}

TEST(AccountStrip, ThePhotoIsDrawnInItsPlaceAndHoverFollowsThePointer) {
    ViewFixture f;
    CMyInfo::GetInstance()->SetStatusMessage(L"오늘도 맑음");
    auto* photo = new Gdiplus::Bitmap(50, 50, PixelFormat32bppARGB);
    {
        // The inner scope destroys the Graphics before the bitmap is handed to SetPhoto, so no
        // drawing is still pending on it.
        Gdiplus::Graphics g(photo);
        Gdiplus::SolidBrush red{Gdiplus::Color(0xFFD02020)};
        g.FillRectangle(&red, 0, 0, 50, 50);
    }
    CMyInfo::GetInstance()->SetPhoto(photo);
    // The strip's background picture, drawn in three slices with the middle stretched.
    constexpr QRgb kBackground = 0xFFF0F4F8;
    ui_testing::WritePng(f.skin.Folder() / "bg_me.png", ui_testing::Filled(12, 75, kBackground));
    CResManager::GetInstance()->Load();
    f.view.OpenUserData();
    CAccountWnd& strip = f.view.m_wndAccount;
    Pump(30);
    QImage normal = Grab(strip.m_hWnd);
    SaveGrab(normal, "mainview-account-strip");
    EXPECT_EQ(qRed(normal.pixel(8, 30)), 0xD0);
    EXPECT_NE(qRed(normal.pixel(7, 30)), 0xD0) << "50 x 50 from (8, 12)";
    // These points lie on the outer rows and columns and in the stretched middle, clear of the
    // photo. Or-ing in the alpha byte leaves only the colour to compare.
    for (const QPoint at : {QPoint(0, 0), QPoint(2, 0), QPoint(150, 0), QPoint(2, 40), QPoint(150, 74)})
        EXPECT_EQ(normal.pixel(at) | 0xFF000000, kBackground) << "no dark edge at " << at.x() << "," << at.y();
    strip.m_bTracking = 1;  // offscreen a leave request would be answered at once
    strip.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(30, 30));
    EXPECT_TRUE(strip.m_bHover);
    strip.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 30));
    EXPECT_FALSE(strip.m_bHover) << "off the photo";
    // Hover is switched on again first, so that the leave message has something to clear.
    strip.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(30, 30));
    strip.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(strip.m_bHover || strip.m_bTracking);
}

TEST(AccountStrip, TheAccountButtonOpensTheMenu) {
    ViewFixture f;
    f.view.OpenUserData();
    bool shown = false;
    // The timer must be set before the command is sent: SendMessage does not return while the menu
    // is open, so the callback runs inside the menu's own message loop. It looks for the system's
    // menu window class, and EndMenu then lets SendMessage return.
    QTimer::singleShot(100, [&] {
        if (HWND menu = ::FindWindowW(L"#32768", nullptr)) {
            shown = true;
            SaveGrab(Grab(menu), "mainview-account-menu");
        }
        ::EndMenu();
    });
    // If the menu opens only after the first callback has run, this ends it after a minute, and
    // the test fails on shown instead of hanging.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] { ::EndMenu(); });
    safety.start(60000);
    f.view.m_wndAccount.SendMessage(WM_COMMAND, CAccountWnd::kAccountButtonId, 0);
    EXPECT_TRUE(shown);
}

TEST(AccountStrip, TheAccountButtonShowsTheStripAsItIsAfterASkinChangeOrAResize) {
    ViewFixture f;
    f.view.OpenUserData();
    CAccountWnd& strip = f.view.m_wndAccount;
    // A button picture that is see-through but for its middle.
    QImage picture(30, 30, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            picture.setPixel(x, y, 0xFF000000);
    const std::filesystem::path button = f.home.Root() / "button.png";
    ui_testing::WritePng(button, picture);
    // The same picture fills all four slots, so the sampled corner is see-through whichever one
    // the button draws.
    ASSERT_TRUE(strip.m_btnAccount.LoadImages(button.wstring().c_str(), button.wstring().c_str(),
                                              button.wstring().c_str(), button.wstring().c_str()));
    // A skin picture whose columns from 150 on are another colour.
    QImage halves(400, 200, QImage::Format_ARGB32);
    halves.fill(0xFF20A040);
    for (int y = 0; y < 200; ++y)
        for (int x = 150; x < 400; ++x)
            halves.setPixel(x, y, 0xFF8040C0);
    const std::filesystem::path skinPicture = f.home.Root() / "halves.png";
    ui_testing::WritePng(skinPicture, halves);

    // The button's see-through corner beside the strip's own pixel just left of the button, on the same row.
    auto seen = [&] {
        CRect client;
        strip.GetClientRect(&client);
        const QImage grab = Grab(strip.m_hWnd);
        // Taken from the current width, since the last step moves the button: at 300 the samples
        // are at x 265 and 262, at 160 they are at 125 and 122. These fall on either side of the
        // skin picture's column 150, provided it is drawn unscaled from the left edge.
        const int left = client.Width() - 36;
        return std::pair{grab.pixel(left + 1, 24), grab.pixel(left - 2, 24)};
    };
    CSkinMngr* skin = CSkinMngr::GetInstance();
    skin->m_bUseSkinColor = true;
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps build on each other and must run in this order.
    const Step steps[] = {
        {"skin colour switched on",
         [&] {
             skin->m_skinColor = 0xFF3060C0;
             f.view.RefreshSkin();
         }},
        {"another skin colour",
         [&] {
             skin->m_skinColor = 0xFFC08020;
             strip.SendMessage(UWM_SKIN_CHANGED, 0, 0);
         }},
        {"a skin picture",
         [&] {
             CMyInfo::GetInstance()->SetSkinImage(skinPicture.wstring().c_str());
             // The colour flag stays on, so the picture has to win over the colour for this step
             // to change the pixel.
             skin->m_bUseSkinImage = true;
             strip.SendMessage(UWM_SKIN_CHANGED, 0, 0);
         }},
        {"the strip narrowed over the picture's other half", [&] { strip.MoveWindow(0, 0, 160, 75); }},
    };
    // Zero is none of the colours used here, so the first step has something to differ from.
    unsigned previous = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const auto [corner, beside] = seen();
        EXPECT_EQ(corner, beside) << std::hex << corner << " " << beside;
        // Equality alone would also hold if neither the strip nor the button had repainted, so
        // each step must also give a new colour.
        EXPECT_NE(corner, previous) << "the step changed what lies under the button";
        previous = corner;
    }
    SaveGrab(Grab(strip.m_hWnd), "mainview-account-strip-skin-picture");
}
