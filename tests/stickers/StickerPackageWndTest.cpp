// The sticker package strip: its arrows scrolling the row one tab at a time, clicks that select a tab and notify the
// parent exactly when the selection changes, and the tab pictures it reads from the category folders.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

#include "core/VorbelApp.h"
#include "platform/windows/ListCtrl.h"
#include "stickers/StickerMngr.h"
#include "stickers/StickerPackageWnd.h"
#include "tests/support/TempHome.h"
#include "tests/ui/ControlTesting.h"
#include "ui/ResManager.h"

namespace {

using namespace control_testing;
using testing_support::Pump;

// A parent that keeps what each notification said while it was valid.
class NotifyBoard : public BoardWnd {
public:
    std::vector<NMHDR> m_notices;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // A notification without a header is not recorded, but like every other message it still
        // reaches BoardWnd.
        if (message == WM_NOTIFY && lParam)
            m_notices.push_back(*reinterpret_cast<NMHDR*>(lParam));
        return BoardWnd::WindowProc(message, wParam, lParam);
    }
};

class StickerPackageWndTest : public ::testing::Test {
protected:
    // The app object, the resource manager and the sticker manager outlive a test, so what is
    // changed here has to be undone in TearDown. The skin folder is set before Load so that it is
    // in place when the resources are loaded.
    void SetUp() override {
        m_savedSkin = theApp.m_strSkinFolder;
        theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
        CResManager::GetInstance()->Load();
        Mngr().m_strBuiltInFolder = TempHome::Folder(m_home.Root() / "builtin");
        Mngr().m_strDownloadedFolder = TempHome::Folder(m_home.Root() / "downloaded");
        // Four different colours let one pixel tell both the category and the state: red and blue
        // for inza selected and normal, green and orange for pack normal and selected.
        Picture("builtin/inza/inza_tab_select.png", 0xFFD02020);
        Picture("builtin/inza/inza_tab_normal.png", 0xFF2040E0);
        Picture("downloaded/pack/pack_tab_normal.png", 0xFF20A040);
        Picture("downloaded/pack/pack_tab_select.png", 0xFFE0A020);
        ASSERT_TRUE(m_board.CreateBoard(300, 60));
    }
    // The board goes first, and a strip still open goes with it as its child window, so no window
    // is left when the folders are cleared and the resources released.
    void TearDown() override {
        m_board.DestroyWindow();
        Mngr().m_strBuiltInFolder.clear();
        Mngr().m_strDownloadedFolder.clear();
        CResManager::GetInstance()->Release();
        theApp.m_strSkinFolder = m_savedSkin;
    }

    static CStickerMngr& Mngr() { return *CStickerMngr::GetInstance(); }
    void Picture(const char* name, QRgb color) {
        const std::filesystem::path path = m_home.Root() / name;
        std::filesystem::create_directories(path.parent_path());
        // The picture is one flat colour, 22 pixels wide. In cell 0 it covers x = 20 to 41, so the
        // centre at x = 31 reads that colour.
        QImage image(22, 22, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
    }
    // The control id 3 given here comes back as idFrom in the notifications.
    void CreateStrip(int width, std::vector<tagStickerPackageTab> tabs) {
        ASSERT_TRUE(m_strip.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, width, 30), &m_board, 3));
        m_strip.m_tabs = std::move(tabs);
        // Filling m_tabs directly asks for no repaint, so the strip is invalidated by hand, and
        // Pump lets the painting happen before a test reads pixels or state.
        m_strip.Invalidate(FALSE);
        Pump();
    }
    // In these tests kind 1 takes its pictures from the built-in folder, kind 0 from the
    // downloaded folder, and kind 2 is the more tab, which needs no icon name.
    static tagStickerPackageTab Tab(int kind, const wchar_t* icon, const wchar_t* category) {
        return tagStickerPackageTab{kind, icon, icon, category};
    }
    // The centre of drawn cell k: cells are drawn from x = 16, 30 pixels apart, their picture 4 pixels in.
    static POINT CellCentre(int k) { return POINT{16 + 30 * k + 15, 15}; }

    // Declared before the windows and so destroyed after them: the picture folders exist for as
    // long as a strip might read them.
    TempHome m_home;
    CString m_savedSkin;
    NotifyBoard m_board;
    CStickerPackageWnd m_strip;
};

TEST_F(StickerPackageWndTest, ArrowsScrollOneTabAtATimeAndOnlyAChangedSelectionNotifies) {
    // 120 pixels hold three whole cells; five tabs leave two to scroll to.
    CreateStrip(120,
                {Tab(1, L"a", L"a"), Tab(0, L"b", L"b"), Tab(0, L"c", L"c"), Tab(0, L"d", L"d"), Tab(2, L"", L"")});
    ASSERT_EQ(m_strip.m_nVisibleCount, 3);
    const POINT right{113, 15}, left{5, 15};
    // State after the click. The steps build on each other: first and selected carry over from the
    // step before, and notices is the running total, so inserting or moving a step changes the
    // numbers of those after it.
    struct Step {
        const char* name;
        POINT at;
        unsigned first;
        unsigned selected;
        size_t notices;
    };
    // The selected tab is the first visible one plus the cell hit, (x - 14) / 30. Scrolled to 2, x
    // = 84 hits cell 2 and selects tab 4, while x = 105 hits cell 3, which would be tab 5 and does
    // not exist.
    const Step steps[] = {
        {"right arrow", right, 1, 0, 0},
        {"right arrow: the last tab in the last cell", right, 2, 0, 0},
        {"right arrow at the end does nothing", right, 2, 0, 0},
        {"first cell, scrolled: the third tab", POINT{20, 15}, 2, 2, 1},
        {"the selected tab again", POINT{30, 15}, 2, 2, 1},
        {"the partial cell past the last tab", POINT{105, 15}, 2, 2, 1},
        {"the more tab", POINT{84, 15}, 2, 4, 2},
        {"the more tab again: it is a command, not a place", POINT{84, 15}, 2, 4, 3},
        {"left arrow", left, 1, 4, 3},
        {"left arrow", left, 0, 4, 3},
        {"left arrow at the first tab stays there", left, 0, 4, 3},
        // Hit cells start at 14 while drawn ones start at 16: x = 44 is already the second cell.
        {"second cell's first pixel", POINT{44, 15}, 0, 1, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ClickAt(m_strip.m_hWnd, s.at.x, s.at.y);
        Pump();
        EXPECT_EQ(m_strip.m_nFirstVisible, s.first);
        EXPECT_EQ(m_strip.m_nSelected, s.selected);
        // A wrong count ends the test here, so the steps after it do not fail in its wake and
        // back() below has a notification to return.
        ASSERT_EQ(m_board.m_notices.size(), s.notices);
    }
    const NMHDR notice = m_board.m_notices.back();
    EXPECT_EQ(notice.hwndFrom, m_strip.m_hWnd);
    EXPECT_EQ(notice.idFrom, 3u);
    EXPECT_EQ(notice.code, static_cast<UINT>(NM_CLICK));

    // The window's end forgets the tabs and the scroll, so the next opening starts afresh.
    m_strip.DestroyWindow();
    EXPECT_TRUE(m_strip.m_tabs.empty());
    EXPECT_EQ(m_strip.m_nFirstVisible, 0u);
    EXPECT_EQ(m_strip.m_nSelected, 0u);
}

TEST_F(StickerPackageWndTest, TabsShowTheirFolderPicturesAndAMissingOneLeavesItsCellWhite) {
    // At 200 pixels wide the strip shows all five tabs without scrolling, so cell k is tab k.
    CreateStrip(200, {Tab(1, L"inza_tab", L"inza"), Tab(0, L"gone_tab", L"gone"), Tab(0, L"pack_tab", L"pack"),
                      Tab(0, L"../pack/pack_tab", L"pack"), Tab(2, L"", L"")});
    struct Cell {
        int k;
        unsigned rgb;
        const char* why;
    };
    // Tab 0 is selected from the start, without a click. The icon name in cell 3 leads back to the
    // existing green pack picture, so white there shows that the name was refused and not that the
    // file was missing.
    const Cell cells[] = {
        {0, 0xD02020, "selected built-in tab: its _select picture from the built-in folder"},
        {1, 0xFFFFFF, "no icon file: white"},
        {2, 0x20A040, "downloaded tab: its _normal picture from the downloaded folder"},
        {3, 0xFFFFFF, "an icon name that leaves its folder is never read"},
    };
    for (const Cell& c : cells)
        EXPECT_EQ(PixelAt(m_strip.m_hWnd, CellCentre(c.k).x, CellCentre(c.k).y), c.rgb) << c.why;
    // The more picture comes from the skin and its colour is not set by this test, so it only has
    // to differ from the white of an empty cell.
    EXPECT_NE(PixelAt(m_strip.m_hWnd, CellCentre(4).x, CellCentre(4).y), 0xFFFFFFu) << "the shop's more picture";
    EXPECT_EQ(PixelAt(m_strip.m_hWnd, 100, 29), 0xE6E6E6u) << "the bottom line";

    // The centre of cell 2 is x = 91, and (91 - 14) / 30 is also 2, so the small offset between
    // hit cells and drawn cells does not matter here.
    ClickAt(m_strip.m_hWnd, CellCentre(2).x, 15);
    Pump();
    EXPECT_EQ(PixelAt(m_strip.m_hWnd, CellCentre(2).x, 15), 0xE0A020u) << "selected now: its _select picture";
    EXPECT_EQ(PixelAt(m_strip.m_hWnd, CellCentre(0).x, 15), 0x2040E0u) << "no longer selected: _normal";
    testing_support::SaveGrab(testing_support::Grab(m_board.m_hWnd), "sticker-package-strip");
}

TEST_F(StickerPackageWndTest, AStripTooNarrowForOneCellDrawsNoTab) {
    CreateStrip(50, {Tab(1, L"inza_tab", L"inza"), Tab(2, L"", L"")});
    // A negative count passes as well as zero; what matters is that no cell counts as visible.
    EXPECT_LE(m_strip.m_nVisibleCount, 0);
    // Tab 0 is selected and its red picture exists, so white at x = 31, inside the 50 pixels,
    // means that the tab was not drawn.
    EXPECT_EQ(PixelAt(m_strip.m_hWnd, CellCentre(0).x, 15), 0xFFFFFFu);
}

}  // namespace
