// The notification-area icon: adding it with its tooltip, the tooltip while shown and hidden, coming back after the
// tray host restarts, the tray menu's entries by window visibility and login state (plain and skinned), the double
// click, and hiding to and restoring from the tray, also under a real window manager (on an Xvfb of its own with
// openbox), where the window comes back active and takes the keyboard, or gives it to the modal box over it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

#include "core/VorbelApp.h"
#include "mainwnd/FrameMessages.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/SystemTray.h"
#include "platform/shell/NotifyIcon.h"
#include "platform/windows/Resources.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"
#include "platform/windows/X11Selection.h"
#include "res/Resource.h"
#include "tests/mainwnd/TrayTesting.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"
#include "tests/support/X11Testing.h"
#include "tests/support/XvfbHelper.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"

namespace {

using testing_support::Grab;
using testing_support::Pump;
using testing_support::SaveGrab;
using testing_support::WaitFor;
using testing_support::WaitForDesktop;
using tray_testing::TrayTestFrame;

// Gives each test a frame, a saved main window pointer and a simulated tray host. The tests read
// the icon from the host's record, so they check what the tray told the host and not only what the
// tray believes about itself.
class SystemTrayTest : public ::testing::Test {
protected:
    // The program's resources are registered before any test loads its icon from them. The host is
    // switched on for each test, so one that switches it off does not affect the next.
    void SetUp() override {
        res::RegisterProgramResources();
        platform::SetTrayHostForTesting(true);
        m_savedMain = theApp.m_pMainWnd;
    }
    // The main window pointer is put back before the frame is destroyed, so it does not go on
    // pointing at a window without a handle. The last Pump handles messages that the destroyed
    // windows left behind.
    void TearDown() override {
        theApp.m_pMainWnd = m_savedMain;
        if (m_frame.GetSafeHwnd())
            m_frame.DestroyWindow();
        Pump();
    }

    // The tray as the frame creates it, with the frame as the main window.
    bool MakeTray(CSystemTray& tray, bool frameVisible = true) {
        // A false result can also mean that the frame was not made. The frame becomes the main
        // window before Create, since the tray sends its menu and commands to theApp's main
        // window.
        if (!m_frame.Make(frameVisible))
            return false;
        theApp.m_pMainWnd = &m_frame;
        return tray.Create(::LoadIconW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME))) != FALSE;
    }

    // Looks the icon up by the tray's window and kIconId. A missing icon is reported as a failure,
    // but the test goes on with an empty record, so the comparisons after it may fail too.
    static platform::NotifyIconRecord Icon(const CSystemTray& tray) {
        platform::NotifyIconRecord record;
        EXPECT_TRUE(platform::GetNotifyIcon(tray.GetSafeHwnd(), CSystemTray::kIconId, &record)) << "no icon";
        return record;
    }

    TempHome m_home;
    TrayTestFrame m_frame;
    CWnd* m_savedMain = nullptr;
};

TEST_F(SystemTrayTest, CreateAddsTheIconWithItsTooltipAndCallback) {
    CSystemTray tray;
    ASSERT_TRUE(MakeTray(tray));
    EXPECT_FALSE(tray.IsHidden());
    EXPECT_FALSE(tray.IsRemoved());
    platform::NotifyIconRecord icon = Icon(tray);
    EXPECT_EQ(icon.tip, L"보벨");
    // The number is written out and not taken from the program's header: it is WM_APP (0x8000)
    // plus 10.
    EXPECT_EQ(icon.callbackMessage, 0x800Au);
    EXPECT_NE(icon.icon, nullptr);
    EXPECT_TRUE(icon.balloonText.empty()) << "the empty balloon shows nothing";
    EXPECT_FALSE(tray.IsWindowVisible()) << "the tray's own window is never shown";

    EXPECT_TRUE(tray.RemoveIcon());
    // Without a record to fill, the call only answers whether the host knows the icon.
    EXPECT_FALSE(platform::GetNotifyIcon(tray.GetSafeHwnd(), CSystemTray::kIconId, nullptr));
    EXPECT_TRUE(tray.IsRemoved());
}

// Create fails without a host but leaves the tray's window alive, and that window hears the first
// host arrive. Two trays tell the cases apart: one keeps waiting and gets its icon, the other is
// hidden while it waits and must not get one.
TEST_F(SystemTrayTest, WithoutATrayHostTheIconWaitsHiddenForTheFirstHostToAppear) {
    platform::SetTrayHostForTesting(false);
    CSystemTray tray, hiddenMeanwhile;
    EXPECT_FALSE(MakeTray(tray));
    EXPECT_FALSE(hiddenMeanwhile.Create(::LoadIconW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME))));
    EXPECT_TRUE(tray.IsHidden());
    EXPECT_TRUE(tray.IsRemoved());
    // Succeeds although no icon exists: the text is only stored, and the icon added later has to
    // carry it.
    EXPECT_TRUE(tray.SetTooltipText(L"보벨(접속 중)")) << "kept for later, nothing to send";
    EXPECT_FALSE(platform::GetNotifyIcon(tray.GetSafeHwnd(), CSystemTray::kIconId, nullptr));
    // The icon was not shown before either; what this call takes away is the wish to be added when
    // a host appears.
    hiddenMeanwhile.HideIcon();

    platform::SetTrayHostForTesting(true);  // the panel starts after the program
    // The tray adds its icon while handling a message about the new host, so the test has to let
    // messages run until it is there.
    ASSERT_TRUE(WaitFor([&] { return platform::GetNotifyIcon(tray.GetSafeHwnd(), CSystemTray::kIconId, nullptr); }));
    EXPECT_EQ(Icon(tray).tip, L"보벨(접속 중)");
    EXPECT_EQ(Icon(tray).callbackMessage, 0x800Au);
    EXPECT_FALSE(tray.IsHidden());
    EXPECT_FALSE(tray.IsRemoved());
    // An icon that must not come cannot be waited for. The other tray has already reacted, and 50
    // ms more leave this one time to do so wrongly.
    Pump(50);
    EXPECT_FALSE(platform::GetNotifyIcon(hiddenMeanwhile.GetSafeHwnd(), CSystemTray::kIconId, nullptr))
        << "an icon hidden while it waited stays away";
}

TEST_F(SystemTrayTest, TooltipIsCutTo127CharactersAndNotSentWhileHidden) {
    CSystemTray tray;
    ASSERT_TRUE(MakeTray(tray));
    ASSERT_TRUE(tray.SetTooltipText(L"보벨(접속 중)"));
    EXPECT_EQ(Icon(tray).tip, L"보벨(접속 중)");

    // The shell's tip field holds 128 characters with the closing zero, so 127 of the 200 remain.
    const std::wstring longTip(200, L'가');
    ASSERT_TRUE(tray.SetTooltipText(longTip.c_str()));
    EXPECT_EQ(Icon(tray).tip, std::wstring(127, L'가'));

    ASSERT_TRUE(tray.HideIcon());
    EXPECT_TRUE(tray.IsHidden());
    // A hidden icon still has its record with the host, marked as hidden, whereas a removed one
    // has no record at all.
    EXPECT_TRUE(Icon(tray).hidden);
    EXPECT_TRUE(tray.SetTooltipText(L"보벨"));
    // The new text is accepted but the host still holds the old one. ShowIcon sends it later, as
    // its own test below checks.
    EXPECT_EQ(Icon(tray).tip, std::wstring(127, L'가')) << "a hidden icon is not sent the new text";
}

// A restarted host has forgotten its icons, so each tray has to decide by its own state whether to
// add its icon again. Both trays use the same kIconId; only their window handles tell the two
// icons apart.
TEST_F(SystemTrayTest, TrayHostRestartAddsAShownIconAgainButNotAHiddenOne) {
    CSystemTray shown, hidden;
    ASSERT_TRUE(MakeTray(shown));
    ASSERT_TRUE(hidden.Create(::LoadIconW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME))));
    ASSERT_TRUE(shown.SetTooltipText(L"보벨(접속 중)"));
    ASSERT_TRUE(hidden.HideIcon());

    platform::SetTrayHostForTesting(false);
    EXPECT_FALSE(platform::GetNotifyIcon(shown.GetSafeHwnd(), CSystemTray::kIconId, nullptr)) << "the host took it";
    platform::SetTrayHostForTesting(true);  // broadcasts "TaskbarCreated"
    ASSERT_TRUE(WaitFor([&] { return platform::GetNotifyIcon(shown.GetSafeHwnd(), CSystemTray::kIconId, nullptr); }));
    // The new record is filled from what the tray has kept: the tooltip was set before the restart
    // and is not set again.
    EXPECT_EQ(Icon(shown).tip, L"보벨(접속 중)");
    EXPECT_EQ(Icon(shown).callbackMessage, 0x800Au);
    EXPECT_FALSE(shown.IsHidden());
    Pump(50);
    EXPECT_FALSE(platform::GetNotifyIcon(hidden.GetSafeHwnd(), CSystemTray::kIconId, nullptr));
    EXPECT_TRUE(hidden.IsHidden());
}

// An update that did not happen shows the icon again that was hidden for it: as it was before the hide, whatever
// happened to the tray meanwhile.
TEST_F(SystemTrayTest, ShowIconBringsBackWhatHideIconHid) {
    enum Meanwhile { NOTHING, NEW_TOOLTIP, HOST_RESTARTED, REMOVED };
    // hostAtStart says whether Create finds a tray host. shownAfter is what ShowIcon itself must
    // achieve, and tipAfter is compared only when that is true, so it is left empty in the other
    // cases.
    struct Case {
        const char* what;
        bool hostAtStart;
        Meanwhile meanwhile;
        bool shownAfter;
        const wchar_t* tipAfter;
    };
    const Case cases[] = {
        {"a shown icon", true, NOTHING, true, L"보벨(접속 중)"},
        {"a shown icon, its tooltip changed while hidden", true, NEW_TOOLTIP, true, L"보벨"},
        {"a shown icon, its tray host restarted while hidden", true, HOST_RESTARTED, true, L"보벨(접속 중)"},
        {"an icon waiting for a tray host", false, NOTHING, false, L""},
        {"a removed icon", true, REMOVED, false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::SetTrayHostForTesting(c.hostAtStart);
        CSystemTray tray;
        EXPECT_EQ(tray.Create(::LoadIconW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME))) != FALSE, c.hostAtStart);
        ASSERT_TRUE(tray.SetTooltipText(L"보벨(접속 중)"));
        // A hidden icon and one without a record both count as not shown.
        const auto shown = [&] {
            platform::NotifyIconRecord icon;
            return platform::GetNotifyIcon(tray.GetSafeHwnd(), CSystemTray::kIconId, &icon) && !icon.hidden;
        };
        // The removal comes before the hide, so HideIcon meets an icon that is already gone. It
        // must not remember it as one for ShowIcon to bring back.
        if (c.meanwhile == REMOVED)
            tray.RemoveIcon();
        tray.HideIcon();
        EXPECT_FALSE(shown());
        // The text changes while nothing may be sent, so ShowIcon has to pass on the stored 보벨 and
        // not just clear the hidden mark on the old record.
        if (c.meanwhile == NEW_TOOLTIP)
            tray.SetTooltipText(L"보벨");
        if (c.meanwhile == HOST_RESTARTED) {
            // Off and on again is a restart. The host's record is lost with it, so ShowIcon cannot
            // unhide anything and has to add the icon with its tooltip and callback anew.
            platform::SetTrayHostForTesting(false);
            platform::SetTrayHostForTesting(true);
            Pump(50);
            ASSERT_FALSE(shown()) << "a hidden icon stays away when the host comes back";
        }

        EXPECT_EQ(tray.ShowIcon() != FALSE, c.shownAfter);
        EXPECT_EQ(shown(), c.shownAfter);
        // The tray's own view has to agree with the host's record just checked.
        EXPECT_EQ(tray.IsHidden() == FALSE, c.shownAfter);
        if (c.shownAfter) {
            EXPECT_EQ(Icon(tray).tip, c.tipAfter);
            EXPECT_EQ(Icon(tray).callbackMessage, 0x800Au);
        }
        // ShowIcon could show nothing here and returned FALSE, but it has to restore the waiting:
        // the icon appears with the first host. Compare the tray above that is hidden while
        // waiting and stays away because ShowIcon is not called.
        if (!c.hostAtStart) {
            platform::SetTrayHostForTesting(true);
            EXPECT_TRUE(WaitFor(shown)) << "the first tray host to appear takes it, as before the hide";
        }
        if (c.meanwhile == REMOVED) {
            Pump(50);
            EXPECT_FALSE(shown()) << "a removed icon has no way back";
        }
        // The next round starts with a new tray, so this one's icon and window go first and do not
        // react to the host being switched again.
        tray.RemoveIcon();
        tray.DestroyWindow();
    }
}

// On a change of the work area the tray looks after its icon, though the host still has it. The
// tooltip shows that the tray did not end up hidden: a hidden icon would not have been sent the
// new text.
TEST_F(SystemTrayTest, WorkAreaChangeKeepsASurvivingIconShown) {
    CSystemTray tray;
    ASSERT_TRUE(MakeTray(tray));
    tray.SendMessage(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_FALSE(tray.IsHidden());
    ASSERT_TRUE(tray.SetTooltipText(L"보벨(접속 중)"));
    EXPECT_EQ(Icon(tray).tip, L"보벨(접속 중)");
}

// Opens the tray menu as a right click on the icon does, records its entries' states and closes it again.
void RightClickAndClose(CSystemTray& tray, TrayTestFrame& frame, const QString& grabName) {
    // The message sent at the end does not return while the menu is open, so the steps that look
    // at the menu and close it have to run from a timer started beforehand.
    QTimer script;
    script.setInterval(5);
    QObject::connect(&script, &QTimer::timeout, [&] {
        // Two things are waited for: the frame has noted the menu it opened, and the first entry
        // has a rectangle, so the menu is laid out and can be grabbed.
        if (!frame.openedMenu)
            return;
        RECT item{};
        if (!::GetMenuItemRect(nullptr, frame.openedMenu, 0, &item))
            return;
        // Stopped before the grab, so that a later tick cannot run these steps a second time.
        script.stop();
        // #32768 is the window class of Windows menus.
        if (!grabName.isEmpty())
            SaveGrab(Grab(::FindWindowW(L"#32768", nullptr)), grabName);
        ::EndMenu();
    });
    script.start();
    // If the menu never gets as far as the script expects, it is closed after a minute, and the
    // test fails on its checks and does not hang.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] { ::EndMenu(); });
    safety.start(60000);
    // Returns once the menu is closed. Both timers are local and end with the function, so neither
    // can close a menu opened later.
    tray.SendMessage(UWM_TRAY_NOTIFY, CSystemTray::kIconId, WM_RBUTTONUP);
}

TEST_F(SystemTrayTest, TrayMenuEntriesFollowVisibilityAndLoginState) {
    theApp.m_strSkinFolder = VORBEL_INSTALL_ROOT L"skin/";
    CResManager::GetInstance()->Load();
    CSystemTray tray;
    ASSERT_TRUE(MakeTray(tray));
    ASSERT_TRUE(tray.SetMenuDefaultItem());
    const bool savedSkin = CSkinMngr::GetInstance()->m_bUseSkinColor;

    struct Case {
        const char* name;
        bool visible;
        int loginState;
        bool skinned;
        bool openEnabled, settingsEnabled, logoutEnabled;
    };
    // Settings and logout follow the login state: 5 still leaves them grey, 6 is the lowest state
    // here that enables them. The skinned cases repeat this for the menu drawn with the skin's
    // colours.
    const Case cases[] = {
        {"logged-out", true, 0, false, true, false, false},
        {"logging-in", true, 5, false, true, false, false},
        {"state-6", true, 6, false, true, true, true},
        {"logged-in-hidden", false, 7, false, false, true, true},
        {"skinned-logged-out", true, 0, true, true, false, false},
        {"skinned-logged-in", true, 7, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_frame.ShowWindow(c.visible ? SW_SHOW : SW_HIDE);
        m_frame.SetLoginState(c.loginState);
        CSkinMngr::GetInstance()->m_bUseSkinColor = c.skinned;
        // The menu handle has to be cleared before each round, or the script would take the last
        // round's menu for the new one. Clearing the other lists keeps old entries and messages
        // out of this round's checks.
        m_frame.openedMenu = nullptr;
        m_frame.openedStates.clear();
        m_frame.nulls.clear();
        RightClickAndClose(tray, m_frame, QStringLiteral("tray-menu-") + QString::fromLatin1(c.name));
        ASSERT_EQ(m_frame.openedStates.size(), 4u);
        // An entry counts as enabled when its recorded state lacks the MF_GRAYED bit.
        auto enabled = [&](std::size_t i) { return (m_frame.openedStates[i].second & MF_GRAYED) == 0; };
        EXPECT_EQ(enabled(0), c.openEnabled);
        EXPECT_EQ(enabled(1), c.settingsEnabled);
        EXPECT_EQ(enabled(2), c.logoutEnabled);
        EXPECT_TRUE(enabled(3)) << "exit is always offered";
        if (!c.skinned) {
            EXPECT_TRUE(m_frame.openedStates[0].second & MF_DEFAULT) << "the open entry is the default (bold)";
        }
        // This message is posted, so it may arrive only after RightClickAndClose has returned.
        EXPECT_TRUE(WaitFor([&] { return !m_frame.nulls.empty(); })) << "WM_NULL follows the menu";
    }
    CSkinMngr::GetInstance()->m_bUseSkinColor = savedSkin;
    CResManager::GetInstance()->Release();
}

// Drives a real choice: the script waits for the menu, moves to the middle of entry 1, settings,
// and presses and releases the right button there. Login state 7 is needed because that entry is
// grey in the lower states.
TEST_F(SystemTrayTest, ChosenTrayEntryGoesToTheMainWindow) {
    CSystemTray tray;
    ASSERT_TRUE(MakeTray(tray));
    m_frame.SetLoginState(7);
    QTimer script;
    script.setInterval(5);
    QObject::connect(&script, &QTimer::timeout, [&] {
        RECT item{};
        if (!m_frame.openedMenu || !::GetMenuItemRect(nullptr, m_frame.openedMenu, 1, &item))
            return;
        script.stop();
        const POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        // The move comes first, as it would with a real mouse, so the entry is under the pointer
        // when the button goes down.
        testing_support::Mouse(m_frame.GetSafeHwnd(), QEvent::MouseMove, middle, Qt::NoButton);
        testing_support::Mouse(m_frame.GetSafeHwnd(), QEvent::MouseButtonPress, middle, Qt::RightButton);
        testing_support::Mouse(m_frame.GetSafeHwnd(), QEvent::MouseButtonRelease, middle, Qt::RightButton);
    });
    script.start();
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] { ::EndMenu(); });
    safety.start(60000);
    tray.SendMessage(UWM_TRAY_NOTIFY, CSystemTray::kIconId, WM_RBUTTONUP);
    // The command reaches the frame through the message queue, after the menu has closed and
    // SendMessage has returned.
    ASSERT_TRUE(WaitFor([&] { return !m_frame.commands.empty(); }));
    EXPECT_EQ(m_frame.commands.front(), UINT(ID_TRAY_SETTINGS)) << "chosen with the right button";
}

// Sends what must be ignored first: a single click, and a double and a right click that carry
// another icon's id. The closing comparison of the whole vector shows that the real double click
// gives exactly one command.
TEST_F(SystemTrayTest, DoubleClickPostsTheOpenCommandAndOtherMessagesDoNothing) {
    CSystemTray tray;
    ASSERT_TRUE(MakeTray(tray, false));
    ASSERT_TRUE(tray.SetMenuDefaultItem());
    tray.SendMessage(UWM_TRAY_NOTIFY, CSystemTray::kIconId, WM_LBUTTONUP);
    tray.SendMessage(UWM_TRAY_NOTIFY, CSystemTray::kIconId + 1, WM_LBUTTONDBLCLK);
    tray.SendMessage(UWM_TRAY_NOTIFY, CSystemTray::kIconId + 1, WM_RBUTTONUP);
    // Leaves time for a command posted by mistake to arrive; otherwise the check for none would
    // pass too early.
    Pump(20);
    EXPECT_TRUE(m_frame.commands.empty()) << "a single click and other icons' messages are ignored";
    EXPECT_EQ(m_frame.openedMenu, nullptr);
    tray.SendMessage(UWM_TRAY_NOTIFY, CSystemTray::kIconId, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitFor([&] { return !m_frame.commands.empty(); }));
    EXPECT_EQ(m_frame.commands, std::vector<UINT>{UINT(ID_TRAY_OPEN)});
}

TEST_F(SystemTrayTest, HideToTrayAndRestoreWithAndWithoutAnimation) {
    ASSERT_TRUE(m_frame.Make(true));
    for (int animate : {0, 1}) {
        SCOPED_TRACE(animate);
        // The system setting decides whether the way to the tray and back is animated, so both
        // paths are run and must end in the same state.
        ANIMATIONINFO info{sizeof(ANIMATIONINFO), animate};
        ASSERT_TRUE(::SystemParametersInfoW(SPI_SETANIMATION, sizeof(info), &info, 0));
        CSystemTray::HideToTray(&m_frame);
        EXPECT_FALSE(m_frame.IsWindowVisible());
        CSystemTray::RestoreFromTray(&m_frame);
        EXPECT_TRUE(m_frame.IsWindowVisible());
        // The frame must come back as a window of its own, without a parent left over from hiding.
        EXPECT_EQ(m_frame.GetParent(), nullptr);
    }
    // The loop ends with the animation on; it is switched off again for what runs afterwards.
    ANIMATIONINFO off{sizeof(ANIMATIONINFO), 0};
    ::SystemParametersInfoW(SPI_SETANIMATION, sizeof(off), &off, 0);
    // Without a taskbar the animation ends at the work area's bottom-right corner.
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // For a work area that ends at (1000, 700) this is the rectangle from (850, 670) to (1000,
    // 700).
    EXPECT_EQ(CSystemTray::GetTrayWndRect(), CRect(work.right - 150, work.bottom - 30, work.right, work.bottom));
}

// A frame that comes back from the tray through the program's own path and counts the keys typed into it.
class RestoringFrame : public TrayTestFrame {
public:
    QWidget* Frame() const { return testing_support::FrameWidgetOf(GetSafeHwnd()); }
    testing_support::XWindow Id() const { return testing_support::XWindowOf(GetSafeHwnd()); }
    int keys = 0;

protected:
    // Does for the tray's open command what brings the window back, and then passes each message
    // on, so the base class still sees the command.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN)
            ++keys;
        if (message == WM_COMMAND && LOWORD(wParam) == ID_TRAY_OPEN)
            CSystemTray::RestoreFromTray(this);
        return TrayTestFrame::WindowProc(message, wParam, lParam);
    }
};

// Stands for the icon on the desktop's tray: a window that never takes the focus and passes a click on it to the
// tray as a double click, as the toolkit's tray icon does.
class IconStandIn : public CWnd {
public:
    // The style without activation matters: a click must not take the focus, or the tests could
    // not tell who gave it to the restored window. The place is fixed as well, since the scripted
    // clicks go to (600, 440), the middle of this 40 by 40 square at (580, 420).
    BOOL Create(const CSystemTray& tray) {
        m_tray = tray.GetSafeHwnd();
        return CreateEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, AfxRegisterWndClass(0), L"icon", WS_POPUP,
                        580, 420, 40, 40, nullptr, nullptr);
    }

protected:
    // One press is passed on as a double click, so the scripts need only a single click. The
    // message is posted, so the press is finished before the tray acts on it.
    afx_msg void OnLButtonDown(UINT, CPoint) {
        ::PostMessageW(m_tray, UWM_TRAY_NOTIFY, CSystemTray::kIconId, WM_LBUTTONDBLCLK);
    }
    DECLARE_MESSAGE_MAP()

private:
    HWND m_tray = nullptr;
};

BEGIN_MESSAGE_MAP(IconStandIn, CWnd)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

// A dialog or a message box over the main window, modal as the program's modal run makes it (its owner disabled),
// that counts the keys typed into it.
class ModalPopup : public CWnd {
public:
    // Creates the window hidden, disables its owner and only then shows itself, so the owner can
    // no longer take input when the popup appears. The owner is not enabled again here; ModalChain
    // destroys all its windows together.
    BOOL Open(const CRect& rect, CWnd& owner) {
        if (!CreateEx(0, AfxRegisterWndClass(0), L"modal", WS_POPUP, rect.left, rect.top, rect.Width(), rect.Height(),
                      owner.GetSafeHwnd(), nullptr))
            return FALSE;
        owner.EnableWindow(FALSE);
        ShowWindow(SW_SHOW);
        return TRUE;
    }
    QWidget* Frame() const { return testing_support::FrameWidgetOf(GetSafeHwnd()); }
    testing_support::XWindow Id() const { return testing_support::XWindowOf(GetSafeHwnd()); }
    int keys = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN)
            ++keys;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The main window with a modal dialog and a modal box over the dialog, as 환경 설정 with its information box.
struct ModalChain {
    RestoringFrame frame;
    ModalPopup dialog;
    ModalPopup box;

    // Each window is owned by the one before it, so the frame and the dialog are both disabled and
    // only the box takes input. The chain stops at the first window that cannot be opened.
    bool Open() {
        return frame.Make(true) && dialog.Open(CRect(180, 150, 380, 330), frame) &&
               box.Open(CRect(220, 190, 360, 270), dialog);
    }
    // From the top down, because destroying an owner takes the windows it owns with it.
    ~ModalChain() {
        box.DestroyWindow();
        dialog.DestroyWindow();
        frame.DestroyWindow();
    }
};

// Here the active window and the toolkit's focus window are compared within the program, without a
// window manager. Whether the frame was hidden or only behind another window, and whether the tray
// or the program restores it, the box at the end of the chain must become active, not the disabled
// frame.
TEST_F(SystemTrayTest, TheTrayBringsBackTheBoxOverADisabledMainWindowAsTheActiveOne) {
    CSystemTray tray;
    ASSERT_TRUE(MakeTray(tray));
    ASSERT_TRUE(tray.SetMenuDefaultItem());
    // The tray goes on without the frame it was made with; each case makes its own main window.
    // With this one gone it cannot become active in place of the windows under test.
    m_frame.DestroyWindow();
    struct Case {
        const char* what;
        bool inTray;       // the main window went to the tray while the box was open
        bool doubleClick;  // else the program's own restore
    };
    const Case cases[] = {
        {"the tray's double click", false, true},
        {"the tray's double click, the window in the tray", true, true},
        {"the restore from the tray", true, false},
        {"the restore of the shown window", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModalChain w;
        ASSERT_TRUE(w.Open());
        // The tray takes its target from theApp, so the pointer has to follow the new frame in
        // each case.
        theApp.m_pMainWnd = &w.frame;
        // Another window of the program takes the activation away first; otherwise the box would
        // simply still be active and the final checks would prove nothing.
        TrayTestFrame other;
        ASSERT_TRUE(other.Make(false));
        if (c.inTray)
            CSystemTray::HideToTray(&w.frame);
        other.ShowWindow(SW_SHOW);
        Pump(20);
        ASSERT_EQ(::GetActiveWindow(), other.GetSafeHwnd());

        if (c.doubleClick)
            tray.SendMessage(UWM_TRAY_NOTIFY, CSystemTray::kIconId, WM_LBUTTONDBLCLK);
        else
            CSystemTray::RestoreFromTray(&w.frame);
        ASSERT_TRUE(WaitFor([&] { return w.frame.IsWindowVisible() != FALSE; }));
        Pump(20);  // the restore the double click posted, and the desktop's answer
        // Two records have to agree: the program's own idea of the active window, and the window
        // the toolkit last gave the focus to.
        EXPECT_EQ(::GetActiveWindow(), w.box.GetSafeHwnd());
        EXPECT_EQ(QGuiApplication::focusWindow(), w.box.Frame()->windowHandle())
            << "the desktop was asked to activate another window than the box";
        other.DestroyWindow();
    }
}

// Runs the helper test below, chosen by name, on a display of its own. A missing display server or
// window manager skips the test; anything else that went wrong arrives as the text in failure.
TEST(SystemTrayOnDisplay, AWindowBroughtBackFromTheTrayIsActiveAndTakesTheKeyboard) {
    const testing_support::XvfbRun run =
        testing_support::RunHelperOnXvfb(QStringLiteral("SystemTrayXvfbHelper.AWindowBroughtBack*"), true);
    if (run.noXvfb)
        GTEST_SKIP() << "no Xvfb";
    if (run.noWindowManager)
        GTEST_SKIP() << "no openbox";
    EXPECT_TRUE(run.failure.empty()) << run.failure;
}

// A name of its own lets the tests above pick the helper cases by filter.
class SystemTrayXvfbHelper : public SystemTrayTest {};

TEST_F(SystemTrayXvfbHelper, AWindowBroughtBackFromTheTrayIsActiveAndTakesTheKeyboard) {
    using testing_support::ActiveWindow;
    // A fatal failure in a called function only leaves that function, so this wrapper is what ends
    // the test when the desktop is not as needed.
    ASSERT_NO_FATAL_FAILURE(testing_support::ExpectDesktop());
    RestoringFrame frame;
    ASSERT_TRUE(frame.Make(true));
    theApp.m_pMainWnd = &frame;
    CSystemTray tray;
    ASSERT_TRUE(tray.Create(::LoadIconW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME))));
    IconStandIn icon;
    ASSERT_TRUE(icon.Create(tray));
    icon.ShowWindow(SW_SHOWNOACTIVATE);
    // State 1 is NormalState in the X conventions, a window that is neither withdrawn nor
    // iconified. Being exposed shows in addition that the toolkit can draw it.
    const auto shown = [](const RestoringFrame& f) {
        return testing_support::WmState(f.Id()) == 1 && f.Frame()->windowHandle()->isExposed();
    };
    ASSERT_TRUE(WaitForDesktop([&] { return shown(frame) && ActiveWindow() == frame.Id(); }))
        << "the window is not shown and active to begin with";

    CSystemTray::HideToTray(&frame);
    // Any state other than normal will do, whether the window was withdrawn or iconified.
    ASSERT_TRUE(WaitForDesktop([&] { return testing_support::WmState(frame.Id()) != 1; })) << "the window stayed";
    // The person works in another program meanwhile.
    testing_support::ForeignWindow other(380, 20, 200, 150);
    ASSERT_NE(other.Id(), 0u);
    ASSERT_TRUE(WaitForDesktop([&] { return testing_support::WmState(other.Id()) == 1; }))
        << "the window manager did not take the other program's window";
    // A real click through the X server, so the other window gets the focus and a click time from
    // the server. The activation request is measured against that time further down.
    ASSERT_TRUE(testing_support::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                             QString::number(other.Middle().x()), QString::number(other.Middle().y()),
                                             QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(WaitForDesktop([&] { return ActiveWindow() == other.Id(); }))
        << "the other program's window did not take the focus";

    // The person double-clicks the icon.
    ASSERT_TRUE(
        testing_support::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("600"),
                                     QStringLiteral("440"), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(WaitFor([&] { return frame.IsWindowVisible() != FALSE; })) << "the window did not come back";
    // The window manager, the toolkit and the program each keep their own record of the active
    // window, and all three must name the frame.
    EXPECT_TRUE(WaitForDesktop([&] {
        return shown(frame) && ActiveWindow() == frame.Id() && frame.Frame()->isActiveWindow() &&
               ::GetActiveWindow() == frame.GetSafeHwnd();
    })) << "the window brought back is not the active one: the window manager calls 0x"
        << std::hex << ActiveWindow() << " active (the window 0x" << frame.Id() << ", the other program's 0x"
        << other.Id() << ")";
    // Asked as a person's request, with the time of the click on the icon, which is later than the person's click
    // into the other program.
    const std::uint32_t otherClick = other.LastClickTime();
    // Without a click time the comparison below would mean nothing, so the test stops here.
    ASSERT_NE(otherClick, 0u) << "the other program heard no click";
    int requests = 0;
    // The other window has recorded the activation requests; those for windows other than the
    // frame are left out.
    for (const testing_support::ActivationRequest& request : other.ActivationRequests()) {
        if (request.window != frame.Id())
            continue;
        ++requests;
        // In the window manager conventions source 2 stands for a person's direct action and 1 for
        // an ordinary application, whose request may be refused to protect the focus.
        EXPECT_EQ(request.source, 2u) << "asked as the program's own wish";
        // X times are 32-bit milliseconds and wrap around, so the signed difference is tested. A
        // request at 0x10 after a click at 0xFFFFFFF0 gives 0x20, 32 ms later, where a plain
        // comparison would call it earlier.
        EXPECT_GT(static_cast<std::int32_t>(request.time - otherClick), 0)
            << "asked with a time before the person's click into the other program";
    }
    EXPECT_GT(requests, 0) << "the window manager was never asked";
    // A user time of 0 asks the window manager not to give a window the focus when it appears, so
    // the property must be there and not 0.
    const std::optional<std::uint32_t> userTime = testing_support::UserTime(frame.Id());
    EXPECT_TRUE(userTime && *userTime != 0) << "the window told its window manager no input asked for it";

    // The last proof: a key typed on the display, with no window named, has to arrive at the
    // frame.
    ASSERT_TRUE(testing_support::RunXdotool({QStringLiteral("key"), QStringLiteral("a")}));
    EXPECT_TRUE(WaitFor([&] { return frame.keys > 0; })) << "the typed key did not reach the window";
    icon.DestroyWindow();
    tray.RemoveIcon();
    tray.DestroyWindow();
    frame.DestroyWindow();
}

TEST(SystemTrayOnDisplay, AModalBoxKeepsTheKeyboardHoweverItsWindowComesBack) {
    const testing_support::XvfbRun run =
        testing_support::RunHelperOnXvfb(QStringLiteral("SystemTrayXvfbHelper.AModalBox*"), true);
    if (run.noXvfb)
        GTEST_SKIP() << "no Xvfb";
    if (run.noWindowManager)
        GTEST_SKIP() << "no openbox";
    EXPECT_TRUE(run.failure.empty()) << run.failure;
}

// Runs xdotool with these words on the display; true when it ended well.
bool Xdotool(const QString& words) {
    // The words are split at single spaces, so none of them can contain a space itself.
    return testing_support::RunXdotool(words.split(QLatin1Char(' ')));
}

// Runs every way back, with and without always on top, against a real window manager. Each round
// opens a new chain, gives the focus to the other program, brings the main window back, and then
// types Return to see who gets it. The tray, the icon and the other program's window serve all
// rounds.
TEST_F(SystemTrayXvfbHelper, AModalBoxKeepsTheKeyboardHoweverItsWindowComesBack) {
    using testing_support::ActiveWindow;
    using testing_support::InputFocus;
    using testing_support::WmState;
    ASSERT_NO_FATAL_FAILURE(testing_support::ExpectDesktop());
    CSystemTray tray;
    ASSERT_TRUE(tray.Create(::LoadIconW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME))));
    IconStandIn icon;
    ASSERT_TRUE(icon.Create(tray));
    icon.ShowWindow(SW_SHOWNOACTIVATE);
    // The person works in another program meanwhile; it lies beside the program's windows.
    testing_support::ForeignWindow other(420, 20, 200, 150);
    ASSERT_NE(other.Id(), 0u);

    // TrayShown leaves the main window on the desktop, and TrayHidden sends it to the tray first.
    // WindowManager minimises and activates it from outside the program, and Click presses on the
    // disabled window itself.
    enum class Back { TrayShown, TrayHidden, WindowManager, Click };
    struct Case {
        const char* what;
        Back back;
        bool onTop;  // 항상 위
    };
    const Case cases[] = {
        {"the tray's double click", Back::TrayShown, false},
        {"the tray's double click, always on top", Back::TrayShown, true},
        {"the tray's double click after the window went to the tray", Back::TrayHidden, false},
        {"the tray's double click after the window went to the tray, always on top", Back::TrayHidden, true},
        {"the window manager's restore", Back::WindowManager, false},
        {"the window manager's restore, always on top", Back::WindowManager, true},
        {"a click on the disabled window", Back::Click, false},
        {"a click on the disabled window, always on top", Back::Click, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The chain is opened step by step and not with Open, because the frame has to be made
        // topmost before the dialog and the box appear over it.
        ModalChain w;
        ASSERT_TRUE(w.frame.Make(true));
        theApp.m_pMainWnd = &w.frame;
        if (c.onTop)
            ::SetWindowPos(w.frame.GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ASSERT_TRUE(w.dialog.Open(CRect(180, 150, 380, 330), w.frame));
        ASSERT_TRUE(w.box.Open(CRect(220, 190, 360, 270), w.dialog));
        // The window manager, the X server's input focus, the toolkit and the program must all
        // name the box, which must also be in the normal state. Any one of them alone could still
        // be out of date.
        const auto boxHasTheKeyboard = [&] {
            return WmState(w.box.Id()) == 1 && ActiveWindow() == w.box.Id() && InputFocus() == w.box.Id() &&
                   w.box.Frame()->isActiveWindow() && ::GetActiveWindow() == w.box.GetSafeHwnd();
        };
        // The always on top state is compared both ways: it must be set when asked for and absent
        // otherwise.
        ASSERT_TRUE(WaitForDesktop([&] {
            return boxHasTheKeyboard() && WmState(w.frame.Id()) == 1 &&
                   testing_support::HasNetState(w.frame.Id(), "_NET_WM_STATE_ABOVE") == c.onTop;
        })) << "the box is not shown and active to begin with";
        const QString mainId = QString::number(w.frame.Id());
        if (c.back == Back::TrayHidden) {
            CSystemTray::HideToTray(&w.frame);
            ASSERT_TRUE(WaitForDesktop([&] { return WmState(w.frame.Id()) != 1; })) << "the window stayed";
        }
        if (c.back == Back::WindowManager) {
            ASSERT_TRUE(Xdotool(QStringLiteral("windowminimize ") + mainId));
            // State 3 is IconicState, the X name for a minimised window.
            ASSERT_TRUE(WaitForDesktop([&] { return WmState(w.frame.Id()) == 3; })) << "the window was not minimised";
        }
        ASSERT_TRUE(
            Xdotool(QStringLiteral("mousemove --sync %1 %2 click 1").arg(other.Middle().x()).arg(other.Middle().y())));
        // The toolkit must have noticed the loss as well; otherwise its old answer could satisfy
        // the final check before anything was brought back.
        ASSERT_TRUE(WaitForDesktop([&] { return ActiveWindow() == other.Id() && !w.box.Frame()->isActiveWindow(); }))
            << "the other program's window did not take the focus";

        switch (c.back) {
            case Back::TrayShown:
            case Back::TrayHidden:
                ASSERT_TRUE(Xdotool(QStringLiteral("mousemove --sync 600 440 click 1")));
                break;
            // The request names the disabled main window, as a task list would, and the keyboard
            // must still end up with the box.
            case Back::WindowManager:
                // As a task list asks for it.
                ASSERT_TRUE(Xdotool(QStringLiteral("windowactivate ") + mainId));
                break;
            case Back::Click:
                // The point (120, 300) is left of the dialog, which starts at x 180, and left of
                // the other program's window at 420, so the click meets only the main window.
                ASSERT_TRUE(Xdotool(QStringLiteral("mousemove --sync 120 300 click 1")));
                break;
        }
        // A failure is reported with all the windows' ids and ends only this round: without the
        // focus the key check would say nothing new, and the remaining cases still run.
        if (!WaitForDesktop([&] { return WmState(w.frame.Id()) == 1 && boxHasTheKeyboard(); })) {
            ADD_FAILURE() << "the box does not have the keyboard: the window manager calls 0x" << std::hex
                          << ActiveWindow() << " active and 0x" << InputFocus() << " has the X focus (the box 0x"
                          << w.box.Id() << ", the dialog 0x" << w.dialog.Id() << ", the disabled main window 0x"
                          << w.frame.Id() << "); the program calls "
                          << (::GetActiveWindow() == w.box.GetSafeHwnd()     ? "the box"
                              : ::GetActiveWindow() == w.frame.GetSafeHwnd() ? "the main window"
                              : ::GetActiveWindow()                          ? "another window"
                                                                             : "no window")
                          << " active";
            continue;
        }
        ASSERT_TRUE(Xdotool(QStringLiteral("key Return")));
        // Waits for the key at any of the three windows, so one that went astray ends the wait at
        // once and the next check names the fault.
        EXPECT_TRUE(WaitFor([&] { return w.box.keys + w.dialog.keys + w.frame.keys > 0; }))
            << "the typed Return reached no window";
        // Exactly 1: the key arrives once and is not repeated by the way the focus came back.
        EXPECT_EQ(w.box.keys, 1) << "the typed Return did not reach the box";
    }
    // As in the other helper, the window that posts to the tray goes before the tray.
    icon.DestroyWindow();
    tray.RemoveIcon();
    tray.DestroyWindow();
}

}  // namespace
