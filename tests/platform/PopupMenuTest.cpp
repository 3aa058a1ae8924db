// TrackPopupMenu: the pop-up window a menu is shown in, its placement, mouse and keyboard tracking, owner-drawn
// items measured and drawn by the owner window, and the command it reports; the menu button that opens one.
#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/windows/Menu.h"
#include "platform/windows/MenuButton.h"
#include "platform/windows/MenuInternal.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/Wnd.h"
#include "tests/support/WindowTesting.h"

namespace {

using testing_support::Grab;
using testing_support::Key;
using testing_support::Mouse;
using testing_support::Pump;
using testing_support::RgbAt;
using testing_support::SaveGrab;
using testing_support::WaitFor;

constexpr UINT kOpen = 101;
constexpr UINT kSave = 102;
constexpr UINT kDisabled = 103;
constexpr UINT kAlpha = 201;
constexpr UINT kBeta = 202;
// Positions in the test menu.
constexpr int kOpenItem = 0;
// Index 2 is the separator, which takes up a position like any other item.
constexpr int kSaveItem = 1;
constexpr int kDisabledItem = 3;
constexpr int kMoreItem = 4;

// The open menu windows, the root first.
std::vector<HWND> MenuWindows() {
    // EnumWindows goes from the top of the z-order down. Inserting each hit at the front reverses
    // that, so the root, which lies below its sub-menus, ends up first.
    std::vector<HWND> windows;
    ::EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            wchar_t name[32] = {};
            ::GetClassNameW(hwnd, name, 32);
            // #32768 is the window class name Windows uses for menus.
            if (std::wstring(name) == L"#32768" && ::IsWindowVisible(hwnd))
                reinterpret_cast<std::vector<HWND>*>(param)->insert(
                    reinterpret_cast<std::vector<HWND>*>(param)->begin(), hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

RECT WindowRect(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r;
}

// The top-level window that owns the menus; it records what the menu loop tells it.
class OwnerWnd : public CWnd {
public:
    // Its corner at (20, 20) and size of 300 by 200 put the menus that open at (60, 60) over it.
    BOOL CreateTopLevel() {
        return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"owner", WS_POPUP | WS_VISIBLE, 20, 20, 300, 200, nullptr,
                        nullptr);
    }
    std::vector<MSG> m_messages;
    int Count(UINT message) const {
        int n = 0;
        for (const MSG& m : m_messages)
            n += m.message == message;
        return n;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Recorded before the base class handles it, so messages that lead to further ones appear
        // in the order of arrival.
        m_messages.push_back(MSG{m_hWnd, message, wParam, lParam, 0, {0, 0}});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Runs a script against the menu once it is on the screen; a safety net closes the menu should the script not.
class MenuScript {
public:
    // Construct it before tracking starts: TrackPopupMenu returns only when the menu has closed,
    // so the script has to run from a timer inside the menu's own loop. levels is the number of
    // menu windows to wait for.
    explicit MenuScript(std::function<void()> script, std::size_t levels = 1) : m_script(std::move(script)) {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this, levels] {
            if (MenuWindows().size() < levels)
                return;
            // Stopped before the script runs, because a script that waits for something lets
            // timers fire and would otherwise be started again from within itself.
            m_poll.stop();
            m_ran = true;
            m_script();
        });
        m_poll.start();
        m_safety.setSingleShot(true);
        QObject::connect(&m_safety, &QTimer::timeout, [] { ::EndMenu(); });
        // After a minute the menu is closed by force, so a script that fails early makes the test
        // fail rather than hang.
        m_safety.start(60000);
    }
    // Lets a test tell a dismissed menu from one that never opened, since tracking can return 0
    // for both.
    bool Ran() const { return m_ran; }

private:
    std::function<void()> m_script;
    QTimer m_poll;
    QTimer m_safety;
    bool m_ran = false;
};

// Gives each test an owner window and a menu of five entries, the last with a sub-menu. The
// members are public because the scripts in the case tables reach them through a PopupMenuTest
// reference, which protected access would not allow from a derived test class.
class PopupMenuTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(m_owner.CreateTopLevel());
        m_menu = ::CreatePopupMenu();
        ::AppendMenuW(m_menu, MF_STRING, kOpen, L"&Open");
        ::AppendMenuW(m_menu, MF_STRING, kSave, L"Save\tCtrl+S");
        ::AppendMenuW(m_menu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(m_menu, MF_STRING | MF_GRAYED, kDisabled, L"Disabled");
        // Once appended, the sub-menu belongs to m_menu and is destroyed with it, so TearDown
        // frees just the root.
        HMENU more = ::CreatePopupMenu();
        ::AppendMenuW(more, MF_STRING, kAlpha, L"Alpha");
        ::AppendMenuW(more, MF_STRING, kBeta, L"Beta");
        ::AppendMenuW(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), L"More");
    }
    void TearDown() override {
        ::DestroyMenu(m_menu);
        m_owner.DestroyWindow();
        // Handles what is still queued, so that nothing runs over into the next test.
        Pump();
    }

    // The middle of an item of a menu that is open.
    static POINT ItemPoint(HMENU menu, int index) {
        // The rectangle is in screen coordinates and exists only while the menu is open, so this
        // is for use inside a script.
        RECT r{};
        EXPECT_TRUE(::GetMenuItemRect(nullptr, menu, static_cast<UINT>(index), &r)) << "item " << index;
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // Input goes to whichever widget the desktop gives it; the menu takes all of it while it is open.
    void Move(POINT p) { Mouse(m_owner.m_hWnd, QEvent::MouseMove, p, Qt::NoButton); }
    void Click(POINT p) {
        // The pointer goes to the place first, as with a real mouse, so the item is highlighted
        // before the button goes down.
        Move(p);
        Mouse(m_owner.m_hWnd, QEvent::MouseButtonPress, p, Qt::LeftButton);
        Mouse(m_owner.m_hWnd, QEvent::MouseButtonRelease, p, Qt::LeftButton);
    }
    void Press(int qtKey, const QString& text = QString()) { Key(m_owner.m_hWnd, qtKey, text); }
    HMENU More() const { return ::GetSubMenu(m_menu, kMoreItem); }

    // Blocks until the menu closes. With TPM_RETURNCMD the result is the chosen command or 0,
    // otherwise it is TRUE or FALSE.
    UINT Track(UINT flags, int x = 60, int y = 60) {
        return ::TrackPopupMenu(m_menu, flags, x, y, 0, m_owner, nullptr);
    }

    OwnerWnd m_owner;
    HMENU m_menu = nullptr;
};

TEST_F(PopupMenuTest, MouseAndKeysChooseOnlyEnabledItems) {
    struct Case {
        const char* name;
        std::function<void(PopupMenuTest&)> script;
        UINT expected;
    };
    const Case cases[] = {
        {"click an item", [](PopupMenuTest& t) { t.Click(ItemPoint(t.m_menu, kSaveItem)); }, kSave},
        {"escape", [](PopupMenuTest& t) { t.Press(Qt::Key_Escape); }, 0},
        {"click outside the menu",
         [](PopupMenuTest& t) {
             RECT work{};
             ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
             // The far corner of the work area is well away from a menu opened at (60, 60).
             t.Click(POINT{work.right - 2, work.bottom - 2});
         },
         0},
        {"a click on a grey item keeps the menu open",
         [](PopupMenuTest& t) {
             t.Click(ItemPoint(t.m_menu, kDisabledItem));
             // Checked while the script still runs: a menu closed by the click would return 0 as
             // well, so the final result alone would not show the difference.
             EXPECT_EQ(MenuWindows().size(), 1u);
             t.Press(Qt::Key_Escape);
         },
         0},
        {"a click on the separator keeps the menu open",
         [](PopupMenuTest& t) {
             RECT sep{};
             ::GetMenuItemRect(nullptr, t.m_menu, 2, &sep);
             t.Click(POINT{(sep.left + sep.right) / 2, (sep.top + sep.bottom) / 2});
             EXPECT_EQ(MenuWindows().size(), 1u);
             // Choosing a real item afterwards proves that the menu still reacts and was not
             // merely left on the screen.
             t.Click(ItemPoint(t.m_menu, kOpenItem));
         },
         kOpen},
        {"down, down, enter",
         [](PopupMenuTest& t) {
             // Nothing is highlighted at first, so the first press lands on Open and the second on
             // Save.
             t.Press(Qt::Key_Down);
             t.Press(Qt::Key_Down);
             t.Press(Qt::Key_Return);
         },
         kSave},
        {"enter on a grey item chooses nothing",
         [](PopupMenuTest& t) {
             // The three presses reach Open, Save and Disabled: grey items can be highlighted
             // although they cannot be chosen.
             for (int i = 0; i < 3; ++i)  // the separator is skipped
                 t.Press(Qt::Key_Down);
             t.Press(Qt::Key_Return);
             EXPECT_EQ(MenuWindows().size(), 1u);
             t.Press(Qt::Key_Escape);
         },
         0},
        {"mnemonic letter", [](PopupMenuTest& t) { t.Press(Qt::Key_O, QStringLiteral("o")); }, kOpen},
        {"sub-menu by keys",
         [](PopupMenuTest& t) {
             t.Press(Qt::Key_Up);  // wraps to the last item
             // Opening by key highlights the first entry, Alpha, so the single Down that follows
             // reaches Beta.
             t.Press(Qt::Key_Right);
             EXPECT_EQ(MenuWindows().size(), 2u);
             t.Press(Qt::Key_Down);
             t.Press(Qt::Key_Return);
         },
         kBeta},
        {"escape in a sub-menu closes only the sub-menu",
         [](PopupMenuTest& t) {
             t.Press(Qt::Key_Up);
             t.Press(Qt::Key_Right);
             // Stops the script if the sub-menu is not there, as the first Escape would then close
             // the root.
             ASSERT_EQ(MenuWindows().size(), 2u);
             t.Press(Qt::Key_Escape);
             EXPECT_EQ(MenuWindows().size(), 1u);
             t.Press(Qt::Key_Escape);
         },
         0},
        {"sub-menu opens to the side when the pointer rests on its item",
         [](PopupMenuTest& t) {
             t.Move(ItemPoint(t.m_menu, kMoreItem));
             // The sub-menu opens after a delay, so the script has to wait; the menu keeps working
             // during the wait.
             ASSERT_TRUE(WaitFor([] { return MenuWindows().size() == 2; }));
             RECT root = WindowRect(MenuWindows()[0]);
             RECT sub = WindowRect(MenuWindows()[1]);
             // The sub-menu may overlap the root's edge by up to 4 pixels, and its top may differ
             // from its item's by as much.
             EXPECT_GE(sub.left, root.right - 4);
             RECT more{};
             ::GetMenuItemRect(nullptr, t.m_menu, kMoreItem, &more);
             EXPECT_LE(std::abs(sub.top - more.top), 4);
             t.Click(ItemPoint(t.More(), 1));
         },
         kBeta},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh script, set up before Track blocks.
        MenuScript script([&] { c.script(*this); });
        EXPECT_EQ(Track(TPM_RETURNCMD), c.expected);
        EXPECT_TRUE(script.Ran());
        EXPECT_TRUE(MenuWindows().empty());
        // Lets a wrongly posted WM_COMMAND arrive before the count is taken; without it the check
        // could pass too early.
        Pump();
        EXPECT_EQ(m_owner.Count(WM_COMMAND), 0) << "TPM_RETURNCMD posts nothing";
        // The next case counts from zero.
        m_owner.m_messages.clear();
    }
}

TEST_F(PopupMenuTest, WithoutReturnCmdTheChoiceIsPostedToTheOwner) {
    {
        MenuScript script([&] { Click(ItemPoint(m_menu, kSaveItem)); });
        // TRUE reports that the menu was shown, not what was chosen.
        EXPECT_EQ(Track(TPM_LEFTALIGN), TRUE);
        EXPECT_EQ(m_owner.Count(WM_COMMAND), 0) << "posted, not sent";
        ASSERT_TRUE(WaitFor([&] { return m_owner.Count(WM_COMMAND) == 1; }));
        for (const MSG& m : m_owner.m_messages) {
            if (m.message == WM_COMMAND) {
                // The command id is in the low word, and a high word of 0 marks the source as a
                // menu.
                EXPECT_EQ(m.wParam, MAKEWPARAM(kSave, 0));
                EXPECT_EQ(m.lParam, 0);
            }
        }
        // The owner heard the menu loop begin and end, and each level open.
        EXPECT_EQ(m_owner.Count(WM_ENTERMENULOOP), 1);
        // One only, because the script never opens the sub-menu.
        EXPECT_EQ(m_owner.Count(WM_INITMENUPOPUP), 1);
        EXPECT_EQ(m_owner.Count(WM_EXITMENULOOP), 1);
    }
    m_owner.m_messages.clear();
    {
        MenuScript script([&] { Press(Qt::Key_Escape); });
        // Dismissing the menu returns TRUE too, so the missing WM_COMMAND is the only sign that
        // nothing was chosen.
        EXPECT_EQ(Track(TPM_LEFTALIGN), TRUE);
        Pump(50);
        EXPECT_EQ(m_owner.Count(WM_COMMAND), 0);
    }
}

// A menu button's parent: counts the clicks its own command routing hears of, after the button had its say.
class MenuButtonParent : public CWnd {
public:
    static constexpr UINT kButtonId = 1028;
    int m_clicks = 0;

protected:
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override {
        if (id == kButtonId && code == BN_CLICKED)
            ++m_clicks;
        return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
    }
};

TEST_F(PopupMenuTest, AMenuButtonOpensBesideItselfAndPassesOnlyAChoiceToItsParent) {
    MenuButtonParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"parent", WS_POPUP | WS_VISIBLE, 20, 20, 300, 200,
                                nullptr, nullptr));
    CMFCMenuButton button;
    ASSERT_TRUE(button.Create(L"source", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 100, 35), &parent,
                              MenuButtonParent::kButtonId));
    // The button uses the fixture's menu, which TearDown still destroys.
    button.m_hMenu = m_menu;
    button.m_bRightArrow = TRUE;
    CRect face;
    // Screen coordinates, to match those of the item rectangles.
    button.GetWindowRect(&face);

    int menuLeft = 0;
    {
        MenuScript script([&] {
            RECT item{};
            ::GetMenuItemRect(nullptr, m_menu, kOpenItem, &item);
            // Kept for the check after the click, as the item has no place on the screen once the
            // menu is closed.
            menuLeft = item.left;
            Click(ItemPoint(m_menu, kSaveItem));
        });
        // The click tracks the menu before it returns, so the script has run and the result is set
        // by the next line.
        button.SendMessage(BM_CLICK);
        EXPECT_TRUE(script.Ran());
    }
    EXPECT_GE(menuLeft, face.right) << "the menu opens to the right of the button";
    EXPECT_EQ(parent.m_clicks, 1);
    EXPECT_EQ(button.m_nMenuResult, int(kSave));
    {
        MenuScript script([&] { Press(Qt::Key_Escape); });
        button.SendMessage(BM_CLICK);
    }
    EXPECT_EQ(parent.m_clicks, 1) << "a dismissed menu is no click";
    // The earlier kSave must not linger after a menu that was dismissed.
    EXPECT_EQ(button.m_nMenuResult, 0);
    parent.DestroyWindow();
}

TEST_F(PopupMenuTest, TheThreadKeepsRunningWhileTheMenuIsOpen) {
    const UINT probe = WM_USER + 7;
    // Posted before the menu opens and not pumped here, so it can be delivered only by the menu's
    // own loop.
    m_owner.PostMessage(probe, 0, 0);
    m_owner.SetTimer(5, 10, nullptr);
    MenuScript script([&] {
        // The wait runs inside the open menu, so both the posted message and a timer tick have to
        // reach the owner before Escape is pressed.
        EXPECT_TRUE(WaitFor([&] { return m_owner.Count(probe) == 1 && m_owner.Count(WM_TIMER) > 0; }));
        Press(Qt::Key_Escape);
    });
    EXPECT_EQ(Track(TPM_RETURNCMD), 0u);
    m_owner.KillTimer(5);
}

TEST_F(PopupMenuTest, PlacementFollowsTheAlignmentFlagsWithinTheWorkArea) {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The centre of the work area leaves room on every side, so the first three cases show pure
    // alignment without any correction.
    const int cx = (work.left + work.right) / 2;
    const int cy = (work.top + work.bottom) / 2;
    struct Case {
        const char* name;
        UINT flags;
        POINT at;
        std::function<void(const RECT&)> check;
    };
    const Case cases[] = {
        {"left top",
         TPM_LEFTALIGN | TPM_TOPALIGN,
         {cx, cy},
         [&](const RECT& r) {
             EXPECT_EQ(r.left, cx);
             EXPECT_EQ(r.top, cy);
         }},
        {"right bottom",
         TPM_RIGHTALIGN | TPM_BOTTOMALIGN,
         {cx, cy},
         [&](const RECT& r) {
             EXPECT_EQ(r.right, cx);
             EXPECT_EQ(r.bottom, cy);
         }},
        {"centred",
         TPM_CENTERALIGN | TPM_VCENTERALIGN,
         {cx, cy},
         [&](const RECT& r) {
             // Halving whole numbers can be off by one pixel when the menu's size is odd.
             EXPECT_LE(std::abs((r.left + r.right) / 2 - cx), 1);
             EXPECT_LE(std::abs((r.top + r.bottom) / 2 - cy), 1);
         }},
        {"no room right or below: flips to the other side of the point",
         TPM_LEFTALIGN | TPM_TOPALIGN,
         {work.right - 5, work.bottom - 5},
         [&](const RECT& r) {
             // Five pixels from the corner the menu does not fit, so its right and bottom edges
             // take the place of the left and top ones at the point.
             EXPECT_EQ(r.right, work.right - 5);
             EXPECT_EQ(r.bottom, work.bottom - 5);
         }},
        {"above and left of the screen: kept inside",
         TPM_RIGHTALIGN | TPM_BOTTOMALIGN,
         {work.left + 3, work.top + 3},
         [&](const RECT& r) {
             // Aligned to end at a point 3 pixels inside the corner, the menu would stick out to
             // the left and above; it is moved to the edge instead.
             EXPECT_EQ(r.left, work.left);
             EXPECT_EQ(r.top, work.top);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuScript script([&] {
            HWND window = MenuWindows().front();
            c.check(WindowRect(window));
            // A topmost tool window that never takes activation.
            DWORD ex = static_cast<DWORD>(::GetWindowLongW(window, GWL_EXSTYLE));
            EXPECT_TRUE(ex & WS_EX_TOPMOST);
            EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
            EXPECT_TRUE(ex & WS_EX_NOACTIVATE);
            EXPECT_NE(::GetActiveWindow(), window);
            Press(Qt::Key_Escape);
        });
        // The result is not needed, since each script ends with Escape.
        Track(TPM_RETURNCMD | c.flags, c.at.x, c.at.y);
        EXPECT_TRUE(script.Ran());
    }
}

// A menu whose owner-drawn items are measured and drawn by its permanent CMenu: solid colours by state.
class ColourMenu : public CMenu {
public:
    std::vector<MEASUREITEMSTRUCT> m_measured;
    std::vector<DRAWITEMSTRUCT> m_drawn;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
        // Sizes come from the item data, so each item has its own: data 1 gives 100 by 22, data 3
        // gives 140 by 30 and data 2 gives 120 by 26.
        mis->itemWidth = 80 + 20 * static_cast<UINT>(mis->itemData);
        mis->itemHeight = 18 + 4 * static_cast<UINT>(mis->itemData);
        // Copied after the sizes are filled in. The copies outlive the call, which the struct
        // passed in need not do.
        m_measured.push_back(*mis);
    }
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        // The copy's hDC is good only during this call; the tests read just the plain values.
        m_drawn.push_back(*dis);
        // Grey is tested first, so a grey item keeps its colour even when it is highlighted.
        COLORREF color = (dis->itemState & ODS_GRAYED)     ? RGB(128, 128, 128)
                         : (dis->itemState & ODS_SELECTED) ? RGB(0, 0, 255)
                                                           : RGB(255, 255, 0);
        HBRUSH brush = ::CreateSolidBrush(color);
        ::FillRect(dis->hDC, &dis->rcItem, brush);
        ::DeleteObject(brush);
    }
};

TEST_F(PopupMenuTest, OwnerDrawnItemsAreMeasuredAndDrawnThroughTheOwner) {
    ColourMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // For an owner-drawn item the last argument is not text but the item data, here a small number
    // that sets the size.
    menu.AppendMenu(MF_OWNERDRAW, 11, reinterpret_cast<LPCTSTR>(1));
    menu.AppendMenu(MF_OWNERDRAW, 12, reinterpret_cast<LPCTSTR>(3));
    menu.AppendMenu(MF_OWNERDRAW | MF_GRAYED, 13, reinterpret_cast<LPCTSTR>(2));
    MenuScript script([&] {
        // All three items have been measured by the time the menu is visible, as its window size
        // depends on them.
        ASSERT_EQ(menu.m_measured.size(), 3u);
        EXPECT_EQ(menu.m_measured[1].CtlType, static_cast<UINT>(ODT_MENU));
        EXPECT_EQ(menu.m_measured[1].itemID, 12u);
        ASSERT_TRUE(WaitFor([&] { return menu.m_drawn.size() >= 3; }));
        for (const DRAWITEMSTRUCT& dis : menu.m_drawn) {
            EXPECT_EQ(dis.CtlType, static_cast<UINT>(ODT_MENU));
            EXPECT_EQ(dis.hwndItem, reinterpret_cast<HWND>(menu.m_hMenu));
            EXPECT_EQ(dis.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
            // Every item spans the widest one's width, at its own height.
            EXPECT_EQ(dis.rcItem.right - dis.rcItem.left, 140);
            // The height follows the item's own data, for instance 18 + 4 * 3 = 30 for item 12,
            // while the width is that of item 12 for all.
            EXPECT_EQ(dis.rcItem.bottom - dis.rcItem.top, 18 + 4 * static_cast<int>(dis.itemData));
            EXPECT_EQ((dis.itemState & ODS_GRAYED) != 0, dis.itemID == 13);
        }
        // Forgets the first painting, so what is found next comes from the pointer's move.
        menu.m_drawn.clear();
        Move(ItemPoint(menu, 1));
        // Checked without waiting: the item has to be redrawn while the move is being handled.
        ASSERT_FALSE(menu.m_drawn.empty());
        EXPECT_EQ(menu.m_drawn.back().itemAction, static_cast<UINT>(ODA_SELECT));
        EXPECT_EQ(menu.m_drawn.back().itemID, 12u);
        EXPECT_TRUE(menu.m_drawn.back().itemState & ODS_SELECTED);

        HWND window = MenuWindows().front();
        QImage grab = Grab(window);
        SaveGrab(grab, QStringLiteral("popup-menu-owner-drawn"));
        RECT r = WindowRect(window);
        // Item points are in screen coordinates, so the window's corner is subtracted to find the
        // pixel in the image. With the corner at (60, 60), screen point (130, 75) is read at (70,
        // 15).
        auto pixel = [&](UINT index) {
            POINT p = ItemPoint(menu, static_cast<int>(index));
            return RgbAt(grab, p.x - r.left, p.y - r.top);
        };
        EXPECT_EQ(pixel(0), 0xFFFF00u);
        // Item 12 is still highlighted from the move, hence blue while the others show their
        // resting colours.
        EXPECT_EQ(pixel(1), 0x0000FFu);
        EXPECT_EQ(pixel(2), 0x808080u);
        Click(ItemPoint(menu, 2));  // grey: nothing
        EXPECT_EQ(MenuWindows().size(), 1u);
        // Ends the menu with command 11, which shows that the click on the grey item did not spoil
        // the tracking.
        Click(ItemPoint(menu, 0));
    });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 60, 60, &m_owner), 11);
    // The owner measured and drew through the framework's routing, by the message.
    EXPECT_GE(m_owner.Count(WM_MEASUREITEM), 3);
    EXPECT_GE(m_owner.Count(WM_DRAWITEM), 3);
}

TEST_F(PopupMenuTest, RefusesWhatCannotBeShown) {
    // No MenuScript is set up in this test, because each call has to return at once without
    // showing a menu.
    HMENU empty = ::CreatePopupMenu();
    EXPECT_EQ(::TrackPopupMenu(empty, TPM_RETURNCMD, 10, 10, 0, m_owner, nullptr), 0);
    // The menu itself can be shown, so the missing owner is the sole reason for the refusal.
    EXPECT_EQ(::TrackPopupMenu(m_menu, 0, 10, 10, 0, nullptr, nullptr), FALSE) << "no owner";
    ::DestroyMenu(empty);
    EXPECT_TRUE(MenuWindows().empty());
}

}  // namespace
