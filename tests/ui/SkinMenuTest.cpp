// The skinned menu: how a converted menu measures (the longest text + 46, items 23 and separators 2 high), how an
// item is painted in the skin colour, and the menu tracked for real in its pop-up window.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

#include "core/ImageUtils.h"
#include "platform/windows/MenuInternal.h"
#include "tests/support/TempHome.h"
#include "tests/ui/ControlTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/SkinMenu.h"

namespace {

using namespace control_testing;
using testing_support::Grab;
using testing_support::Pump;
using testing_support::RgbAt;
using testing_support::SaveGrab;
using testing_support::WaitFor;

// Checks owner-drawn menus at three depths: the records and sizes a conversion leaves on each
// item, the pixels one item paints into an off-screen bitmap, and a menu opened and clicked in its
// own modal loop. The fixture builds a fresh five-item popup for each test and writes the check
// icon into a temporary skin. The skin colour lives in the shared CSkinMngr instance, so the
// fixture saves and restores it. In the tracked tests a timer plays the user, because
// TrackPopupMenu does not return until the menu closes.
constexpr unsigned kCheckColour = 0x10A040;
const wchar_t* const kLongest = L"친구와 대화 하기(&G)\tCtrl+G";

// The width the menu must take for a text: measured in the same font as the menu measures, plus 46.
int ExpectedWidth(const wchar_t* text) {
    // The tab and the shortcut after it are part of the measured string. The fraction is cut off
    // before 46 is added, so a text 150.8 wide gives 196.
    HDC screen = ::GetDC(nullptr);
    Gdiplus::RectF box =
        MeasureStringGdiPlus(screen, text, static_cast<int>(wcslen(text)), CResManager::GetGlobalGdipFont(L"dotum.12"));
    ::ReleaseDC(nullptr, screen);
    return static_cast<int>(box.Width) + 46;
}

// Reads the item data straight from the platform layer's menu record. at() throws on a position
// out of range, so a wrong index fails the test instead of reading past the items.
ULONG_PTR ItemData(HMENU menu, int position) {
    return menu->items.at(static_cast<std::size_t>(position)).itemData;
}

// Each test gets a new popup from SetUp. TearDown leaves it alone: a CSkinMenu attached to it
// destroys it when the object goes, and the test that attaches none destroys it itself.
class SkinMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Written before Load, so the icon is already in the skin folder when the resources load.
        // Alpha 0xFF makes it opaque, which lets the paint test look for exactly 0x10A040.
        ui_testing::WritePng(m_skin.Folder() / "icn_check.png", ui_testing::Filled(8, 8, 0xFF000000 | kCheckColour));
        CResManager::GetInstance()->Load();
        m_saved = CSkinMngr::GetInstance()->m_skinColor;
        // The menu the friend pop-up would show, with a sub-menu of eight items (its state counts them).
        m_popup = ::CreatePopupMenu();
        ::AppendMenuW(m_popup, MF_STRING, 1, kLongest);
        ::AppendMenuW(m_popup, MF_STRING | MF_CHECKED, 2, L"항상 위");
        ::AppendMenuW(m_popup, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(m_popup, MF_STRING | MF_DISABLED, 3, L"차단");
        // GetMenuState returns a sub-menu's item count in the high byte. Eight items give 8 << 8 =
        // 0x800, the same bit as MF_SEPARATOR, so code that tests for a separator before looking
        // at MF_POPUP would take this entry for one and make it 2 high instead of 23.
        HMENU sub = ::CreatePopupMenu();
        for (int i = 0; i < 8; ++i)
            ::AppendMenuW(sub, MF_STRING, 10 + i, i == 5 ? L"A sub-menu item that is the longest of all here" : L"S");
        ::AppendMenuW(m_popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"그룹");
    }
    void TearDown() override { CSkinMngr::GetInstance()->m_skinColor = m_saved; }

    // Declared before m_skin because m_skin is built from it; members are destroyed in reverse
    // order, so the home also outlives the skin.
    TempHome m_home;
    ui_testing::TestSkin m_skin{m_home};
    Gdiplus::ARGB m_saved = 0;
    HMENU m_popup = nullptr;
};

TEST_F(SkinMenuTest, ConvertedItemsMeasureTheLongestTextPlus46) {
    CSkinMenu menu;
    ASSERT_TRUE(menu.Attach(m_popup));
    menu.ConvertToOwnerDraw();
    HMENU sub = ::GetSubMenu(m_popup, 4);
    ASSERT_NE(sub, nullptr) << "the item still opens its sub-menu";
    const int width = ExpectedWidth(kLongest);
    const int subWidth = ExpectedWidth(L"A sub-menu item that is the longest of all here");
    EXPECT_EQ(menu.GetWidestWidth(), width);
    struct Case {
        HMENU menu;
        int position;
        int width, height;
        // Item 3 was appended with MF_DISABLED, a different bit from MF_GRAYED, and is expected to
        // be grayed after the conversion.
        UINT flags;  // expected among the item's flags
        // 0 for both the separator and the entry that opens the sub-menu, so the id alone does not
        // tell these two apart.
        int recordId;
    };
    const Case cases[] = {
        {m_popup, 0, width, 23, MF_OWNERDRAW, 1},
        {m_popup, 1, width, 23, MF_OWNERDRAW, 2},
        {m_popup, 2, width, 2, MF_OWNERDRAW | MF_SEPARATOR, 0},
        {m_popup, 3, width, 23, MF_OWNERDRAW | MF_GRAYED, 3},
        {m_popup, 4, width, 23, MF_OWNERDRAW | MF_POPUP, 0},
        {sub, 0, subWidth, 23, MF_OWNERDRAW, 10},
        {sub, 5, subWidth, 23, MF_OWNERDRAW, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.menu == sub ? "sub-menu item " : "item ") << c.position);
        const UINT state = ::GetMenuState(c.menu, static_cast<UINT>(c.position), MF_BYPOSITION);
        // Compared through a mask because the state holds more than the listed flags, such as the
        // check mark of item 1 and the item count of the sub-menu.
        EXPECT_EQ(state & c.flags, c.flags);
        const auto* record = reinterpret_cast<const tagSkinMenuItem*>(ItemData(c.menu, c.position));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->nID, c.recordId);
        EXPECT_EQ(record->nPosition, c.position);
        // Win32 reports -1 as the id of an entry that opens a sub-menu, though its record holds 0.
        // In the main popup that is position 4; the sub-menu's own entries have ordinary ids.
        EXPECT_EQ(::GetMenuItemID(c.menu, c.position),
                  c.menu == sub || c.position < 4 ? static_cast<UINT>(c.recordId) : static_cast<UINT>(-1));
        // The framework asks the permanent menu of the item, as the owner window's default routing does.
        MEASUREITEMSTRUCT mis{ODT_MENU, 0, static_cast<UINT>(record->nID), 0, 0, ItemData(c.menu, c.position)};
        // Width and height go in as 0, so the values checked below come from this call. Positions
        // 2 and 4 both ask with id 0 and must still get heights of 2 and 23, which means the item
        // data has to decide.
        ASSERT_TRUE(AfxMeasureMenuItem(&mis));
        EXPECT_EQ(static_cast<int>(mis.itemWidth), c.width);
        EXPECT_EQ(static_cast<int>(mis.itemHeight), c.height);
    }
    // The texts stay for drawing.
    CString text;
    menu.GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(text, kLongest);
}

// Paints one item of the converted menu into a bitmap and returns it.
QImage PaintItem(CSkinMenu& menu, int position, UINT itemState, int width, int height) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    // The previous bitmap is kept so that it can be selected back at the end: GDI does not delete
    // a bitmap that is still selected into a DC.
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    DRAWITEMSTRUCT dis{ODT_MENU,
                       0,
                       0,
                       ODA_DRAWENTIRE,
                       itemState,
                       reinterpret_cast<HWND>(menu.m_hMenu),
                       dc,
                       RECT{0, 0, width, height},
                       ItemData(menu.m_hMenu, position)};
    // Called directly, with no window or message routing involved. For a menu, hwndItem carries
    // the menu handle, hence the cast above.
    menu.DrawItem(&dis);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A COLORREF stores red in its lowest byte while QRgb stores blue there, so the
            // channels are taken apart and packed again.
            COLORREF c = ::GetPixel(dc, x, y);
            image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return image;
}

// The colour of a horizontal gradient across a width at a pixel column.
Gdiplus::ARGB GradientAt(Gdiplus::ARGB from, Gdiplus::ARGB to, int x, int width) {
    // The colour is sampled at the middle of the pixel. For x = 100 and a width of 200, t is 100.5
    // / 200 = 0.5025.
    const double t = (x + 0.5) / width;
    Gdiplus::ARGB result = 0;
    for (int shift : {24, 16, 8, 0}) {
        const double a = (from >> shift) & 0xFF;
        const double b = (to >> shift) & 0xFF;
        // Alpha is blended like the colour channels, and 0.5 rounds to the nearest value. From
        // 0xC8 (200) to 0x1E (30) at t = 0.5025 this gives 200 - 85.4 + 0.5 = 115.1, stored as
        // 115.
        result |= static_cast<Gdiplus::ARGB>(a + (b - a) * t + 0.5) << shift;
    }
    return result;
}

// Whether some pixel of a column range is near a colour (text is anti-aliased, so one close pixel is enough).
bool AnyNear(const QImage& image, int fromX, int toX, unsigned colour, int tolerance) {
    // The column range is clamped to the image and toX is exclusive. The first three rows and the
    // last two are skipped, so a 23 high item is searched in rows 3 to 20 and a 2 high separator
    // not at all.
    for (int x = std::max(fromX, 0); x < std::min(toX, image.width()); ++x)
        for (int y = 3; y < image.height() - 2; ++y)
            if (Near(RgbAt(image, x, y), colour, tolerance))
                return true;
    return false;
}

// The menu is converted once and the skin colour changes between the cases, so DrawItem has to
// pick up the current colour at each paint rather than keep the one from the conversion.
TEST_F(SkinMenuTest, ItemsPaintInTheSkinColour) {
    CSkinMenu menu;
    ASSERT_TRUE(menu.Attach(m_popup));
    menu.ConvertToOwnerDraw();
    const int W = 200;
    struct Case {
        const char* name;
        Gdiplus::ARGB skin;
        int position;
        UINT itemState;
        int height;
        std::function<void(const QImage&)> check;
    };
    const Case cases[] = {
        {"at rest", 0xFF202020, 0, 0, 23,
         [](const QImage& img) {
             EXPECT_EQ(RgbAt(img, 100, 1), 0xFAFAFAu);
             EXPECT_EQ(RgbAt(img, 19, 12), 0xE2E2E2u) << "icon column line";
             EXPECT_EQ(RgbAt(img, 20, 12), 0xFFFFFFu);
             EXPECT_TRUE(AnyNear(img, 23, 80, 0x000000, 60)) << "black label";
         }},
        {"dark skin, selected: white text on the box under a light veil", 0xFF202020, 0, ODS_SELECTED, 23,
         [](const QImage& img) {
             // A white veil with alpha 0x32, 50 of 255, lifts a channel of 32 to about 76. Row 2
             // at column 100 lies above the rows searched for text, so a glyph is unlikely to
             // disturb the sample.
             EXPECT_TRUE(Near(RgbAt(img, 100, 2), Blend(0x202020, 0x32FFFFFF))) << std::hex << RgbAt(img, 100, 2);
             EXPECT_EQ(RgbAt(img, 10, 12), 0xFAFAFAu) << "the box starts right of the icon column";
             EXPECT_TRUE(AnyNear(img, 23, 80, 0xFFFFFF, 40)) << "white label";
         }},
        {"light skin, selected: black text under a dark veil", 0xFFFAFAFA, 0, ODS_SELECTED, 23,
         [](const QImage& img) {
             // Black with alpha 0x14, 20 of 255, lowers a channel from 250 to about 230. 0xFA is
             // 250, the first brightness past the range without a veil that the next case covers.
             EXPECT_TRUE(Near(RgbAt(img, 100, 2), Blend(0xFAFAFA, 0x14000000))) << std::hex << RgbAt(img, 100, 2);
             EXPECT_TRUE(AnyNear(img, 23, 80, 0x000000, 60));
         }},
        {"brightness 240 to 249: no veil", 0xFFF2F2F2, 0, ODS_SELECTED, 23,
         [](const QImage& img) { EXPECT_EQ(RgbAt(img, 100, 2), 0xF2F2F2u); }},
        {"the shortcut ends 10 pixels before the right edge", 0xFF3060A0, 0, 0, 23,
         [=](const QImage& img) {
             // The wide tolerance of 120 works both ways: even a faint edge of a glyph in the last
             // 10 columns fails this check, while the next one is met by a single fairly dark
             // pixel in columns 184 to 189.
             EXPECT_FALSE(AnyNear(img, W - 10, W, 0x000000, 120));
             EXPECT_TRUE(AnyNear(img, W - 16, W - 10, 0x000000, 120));
         }},
        {"grey item, selected", 0xFF3060A0, 3, ODS_SELECTED, 23,
         [](const QImage& img) {
             // The highlight of a disabled item is a fixed grey: the blue skin set for this case
             // must not show in it.
             EXPECT_EQ(RgbAt(img, 100, 2), 0xE6E6E6u);
             EXPECT_TRUE(AnyNear(img, 23, 60, 0x6D6D6D, 30)) << "grey label";
         }},
        {"checked item keeps its check mark while highlighted", 0xFF3060A0, 1, ODS_SELECTED, 23,
         [](const QImage& img) {
             // The two points lie 5 pixels apart both ways, so both fit inside the 8 by 8 icon. An
             // exact match shows that neither the highlight nor its veil tints the mark.
             EXPECT_EQ(RgbAt(img, 5, 9), kCheckColour);
             EXPECT_EQ(RgbAt(img, 10, 14), kCheckColour);
         }},
        {"separator in a dark skin: skin colour fading to the right", 0xFF3060A0, 2, 0, 2,
         [=](const QImage& img) {
             // Column 196 is the last one the band covers: 200 - 3 = 197 is the first left in the
             // background colour.
             for (int x : {22, 100, W - 4}) {
                 SCOPED_TRACE(x);
                 // Just the alpha changes along the band, from 0xC8 to 0x1E, over the background
                 // 0xFAFAFA. The gradient is computed over the full width W, not from the column
                 // where the band starts.
                 EXPECT_TRUE(Near(RgbAt(img, x, 1), Blend(0xFAFAFA, GradientAt(0xC83060A0, 0x1E3060A0, x, W)), 4))
                     << std::hex << RgbAt(img, x, 1);
             }
             EXPECT_EQ(RgbAt(img, W - 2, 1), 0xFAFAFAu) << "the band ends 3 pixels before the edge";
         }},
        {"separator in a light skin: grey", 0xFFF0F0F0, 2, 0, 2,
         [=](const QImage& img) {
             // A skin of 0xF0F0F0 differs from the background by 10 per channel, so the band is
             // expected in 0xD4D4D4 instead of the skin colour.
             EXPECT_TRUE(Near(RgbAt(img, 22, 1), Blend(0xFAFAFA, GradientAt(0xC8D4D4D4, 0x1ED4D4D4, 22, W)), 4))
                 << std::hex << RgbAt(img, 22, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSkinMngr::GetInstance()->m_skinColor = c.skin;
        QImage image = PaintItem(menu, c.position, c.itemState, W, c.height);
        c.check(image);
    }
}

// A window that owns the menu and lets the framework route the owner-drawn items to the skinned menu.
class MenuOwner : public BoardWnd {};

// Moves the mouse to a screen point of the open menu and clicks there.
void ClickAt(HWND owner, POINT at) {
    // The move comes first so that the item under the point is the current one when the button
    // goes down.
    testing_support::Mouse(owner, QEvent::MouseMove, at, Qt::NoButton);
    testing_support::Mouse(owner, QEvent::MouseButtonPress, at, Qt::LeftButton);
    testing_support::Mouse(owner, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

// Ends the open menu after a minute, so a tracking whose click never lands fails instead of hanging.
class MenuDeadline {
public:
    MenuDeadline() {
        m_timer.setSingleShot(true);
        // EndMenu makes the tracking return 0 instead of the expected id 2. The timer is a member,
        // so a menu that closes in time takes the pending call away with this object.
        QObject::connect(&m_timer, &QTimer::timeout, [] { ::EndMenu(); });
        m_timer.start(60000);
    }

private:
    QTimer m_timer;
};

TEST_F(SkinMenuTest, TrackedMenuShowsTheSkinAndReturnsTheChosenItem) {
    CSkinMngr::GetInstance()->m_skinColor = 0xFF3060A0;
    MenuOwner owner;
    ASSERT_TRUE(owner.CreateBoard(300, 200, 20, 20));
    // Allocated on the heap so that the test can delete it before its end and then look at what
    // became of the menu handle.
    auto* menu = new CSkinMenu();
    ASSERT_TRUE(menu->Attach(m_popup));
    menu->ConvertToOwnerDraw();
    HMENU sub = ::GetSubMenu(m_popup, 4);
    bool ran = false;
    QTimer script;
    script.setInterval(5);
    QObject::connect(&script, &QTimer::timeout, [&] {
        RECT item{};
        // Fails until the menu window is open, so the script tries again every 5 ms from inside
        // the menu's own loop.
        if (!::GetMenuItemRect(nullptr, m_popup, 1, &item))
            return;
        // Must stop before the steps below: WaitFor handles events while it waits, and a timer
        // still running would start this script a second time inside itself.
        script.stop();
        ran = true;
        EXPECT_EQ(item.right - item.left, ExpectedWidth(kLongest));
        EXPECT_EQ(item.bottom - item.top, 23);
        const POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        testing_support::Mouse(owner, QEvent::MouseMove, middle, Qt::NoButton);
        HWND window = ::FindWindowW(L"#32768", nullptr);
        RECT r{};
        ::GetWindowRect(window, &r);
        QImage grab = Grab(window);
        SaveGrab(grab, QStringLiteral("skin-menu-open"));
        // The item rectangle is in screen coordinates and the grab starts at the window's corner,
        // so r is subtracted. Pointing at the item must already have highlighted it.
        EXPECT_TRUE(Near(RgbAt(grab, middle.x - r.left, item.top + 2 - r.top), Blend(0x3060A0, 0x32FFFFFF)));
        // The sub-menu is as wide as its own longest text.
        RECT group{};
        ::GetMenuItemRect(nullptr, m_popup, 4, &group);
        testing_support::Mouse(owner, QEvent::MouseMove, POINT{middle.x, (group.top + group.bottom) / 2}, Qt::NoButton);
        RECT subItem{};
        // The sub-menu opens some time after the mouse reaches its entry, so its first item has no
        // rectangle straight away.
        EXPECT_TRUE(WaitFor([&] { return ::GetMenuItemRect(nullptr, sub, 0, &subItem) != FALSE; }));
        EXPECT_EQ(subItem.right - subItem.left, ExpectedWidth(L"A sub-menu item that is the longest of all here"));
        SaveGrab(Grab(::FindWindowW(L"#32768", nullptr)), QStringLiteral("skin-menu-sub"));
        ClickAt(owner, middle);
    });
    script.start();
    const MenuDeadline deadline;
    // The result is the id of the chosen item, 2, not its position, 1. The script and the deadline
    // have to be running before this call, as it blocks.
    EXPECT_EQ(menu->TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, 60, 60, &owner), 2);
    EXPECT_TRUE(ran);
    // Five is the number of entries in the main popup, so each can be measured and drawn at least
    // once; the sub-menu may add more.
    EXPECT_GE(owner.Count(WM_MEASUREITEM), 5);
    EXPECT_GE(owner.Count(WM_DRAWITEM), 5);
    delete menu;
    EXPECT_FALSE(::IsMenu(m_popup)) << "the skinned menu destroys its menu";
    owner.DestroyWindow();
}

// The shared tracking for owners that keep their menu: the skinned look only while the skin colour is in use, the
// chosen command handed back either way, and the menu left alive for its owner to destroy.
TEST_F(SkinMenuTest, TrackSkinPopupMenuFollowsTheSkinSwitchAndKeepsTheMenu) {
    ::DestroyMenu(m_popup);  // each case builds its own menu
    const bool savedUse = CSkinMngr::GetInstance()->m_bUseSkinColor;
    for (const bool useSkin : {true, false}) {
        SCOPED_TRACE(useSkin ? "skin colour in use" : "plain");
        CSkinMngr::GetInstance()->m_bUseSkinColor = useSkin;
        HMENU popup = ::CreatePopupMenu();
        ::AppendMenuW(popup, MF_STRING, 1, kLongest);
        ::AppendMenuW(popup, MF_STRING, 2, L"항상 위");
        MenuOwner owner;
        ASSERT_TRUE(owner.CreateBoard(300, 200, 20, 20));
        QTimer script;
        script.setInterval(5);
        QObject::connect(&script, &QTimer::timeout, [&] {
            RECT item{};
            if (!::GetMenuItemRect(nullptr, popup, 1, &item))
                return;
            script.stop();
            const POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
            ClickAt(owner, middle);
        });
        script.start();
        const MenuDeadline deadline;
        CMenu menu;
        menu.Attach(popup);
        EXPECT_EQ(TrackSkinPopupMenu(&menu, TPM_RETURNCMD | TPM_LEFTALIGN, 60, 60, &owner), 2);
        ASSERT_TRUE(::IsMenu(popup)) << "the menu stays its owner's";
        // The owner-draw flag is read after the tracking has ended, so a converted menu is
        // expected to stay converted. With the skin off, the items must be untouched.
        EXPECT_EQ((popup->items.at(1).flags & MF_OWNERDRAW) != 0, useSkin);
        EXPECT_EQ(owner.Count(WM_DRAWITEM) > 0, useSkin);
        menu.DestroyMenu();
        owner.DestroyWindow();
    }
    CSkinMngr::GetInstance()->m_bUseSkinColor = savedUse;
    // Without a menu the call has to return at once; no script or deadline is running here to
    // close one.
    EXPECT_EQ(TrackSkinPopupMenu(nullptr, TPM_RETURNCMD, 0, 0, nullptr), FALSE);
}

}  // namespace
