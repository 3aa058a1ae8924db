// Owned windows stay above their owner on the desktop as they do in the program's own order: the window manager
// learns each window's owner, also again when the owner comes back from the notification area, staying on top changes
// only a window's stacking state (its native window stays), every way of activating a window that a modal dialog
// disabled (a click included) activates the box at the top of its modal chain, a modal box takes the keyboard as it
// opens, and the window manager is asked nothing about windows that are going. The on-display tests run as a second
// process on an Xvfb of their own with openbox, and read the stacking from the X server.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/windows/Afx.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"
#include "platform/windows/X11Selection.h"
#include "tests/support/WindowTesting.h"
#include "tests/support/X11Testing.h"
#include "tests/support/XvfbHelper.h"

namespace {

using testing_support::ExpectDesktop;
using testing_support::FrameOf;
using testing_support::StackedAbove;
using testing_support::TopAt;
using testing_support::WaitFor;
using testing_support::WaitForDesktop;
using testing_support::WmState;
using testing_support::XWindow;

// A plain pop-up, owned or not, that counts the presses of the left button on it and the keys typed into it.
class PlainWnd : public CWnd {
public:
    BOOL Create(const CRect& rect, const CWnd* owner = nullptr) {
        return CreateEx(0, AfxRegisterWndClass(0), L"plain", WS_POPUP, rect.left, rect.top, rect.Width(), rect.Height(),
                        owner ? owner->GetSafeHwnd() : nullptr, nullptr);
    }
    QWidget* Frame() const { return testing_support::FrameWidgetOf(GetSafeHwnd()); }
    XWindow Id() const { return testing_support::XWindowOf(GetSafeHwnd()); }
    // The window manager has taken the window and it is on the screen.
    bool Shown() const { return WmState(Id()) == 1 && Frame()->windowHandle()->isExposed(); }
    CPoint Middle() const {
        CRect r;
        GetWindowRect(&r);
        return r.CenterPoint();
    }
    int presses = 0;
    int keys = 0;
    int activations = 0;            // WM_ACTIVATE that made it the active window
    std::function<void()> onPress;  // what a press does besides being counted

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE)
            ++activations;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    afx_msg void OnLButtonDown(UINT, CPoint) {
        ++presses;
        if (onPress)
            onPress();
    }
    afx_msg void OnKeyDown(UINT, UINT, UINT) { ++keys; }
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(0x30, 0x90, 0xE0));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PlainWnd, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_PAINT()
END_MESSAGE_MAP()

// A main window, a dialog it owns and a message box the dialog owns, each over part of the one below.
struct OwnedChain {
    PlainWnd main;
    PlainWnd dialog;
    PlainWnd box;

    OwnedChain() {
        EXPECT_TRUE(main.Create(CRect(20, 20, 420, 380)));
        EXPECT_TRUE(dialog.Create(CRect(100, 80, 340, 300), &main));
        EXPECT_TRUE(box.Create(CRect(160, 120, 300, 200), &dialog));
    }
    ~OwnedChain() {
        box.DestroyWindow();
        dialog.DestroyWindow();
        main.DestroyWindow();
    }
    // Shows the dialog as a modal one, with its owner disabled.
    static void ShowModal(PlainWnd& owned, PlainWnd& owner) {
        owner.EnableWindow(FALSE);
        owned.ShowWindow(SW_SHOW);
    }
};

TEST(WindowStacking, AClickOnAWindowItsModalDialogDisabledBringsTheDialogForward) {
    struct Case {
        const char* what;
        bool withBox;
        bool clickDialog;
        bool boxActive;  // else the dialog
    };
    const Case cases[] = {
        {"a click on the main window under a dialog", false, false, false},
        {"a click on the main window under a dialog and its message box", true, false, true},
        {"a click on the dialog under its message box", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedChain w;
        PlainWnd other;
        ASSERT_TRUE(other.Create(CRect(500, 20, 600, 120)));
        w.main.ShowWindow(SW_SHOW);
        OwnedChain::ShowModal(w.dialog, w.main);
        if (c.withBox)
            OwnedChain::ShowModal(w.box, w.dialog);
        other.ShowWindow(SW_SHOW);
        ASSERT_EQ(::GetActiveWindow(), other.GetSafeHwnd());

        const POINT at = c.clickDialog ? POINT{110, 250} : POINT{30, 30};
        const HWND clicked = c.clickDialog ? w.dialog.GetSafeHwnd() : w.main.GetSafeHwnd();
        testing_support::Mouse(clicked, QEvent::MouseButtonPress, at);
        testing_support::Mouse(clicked, QEvent::MouseButtonRelease, at);
        EXPECT_EQ(::GetActiveWindow(), c.boxActive ? w.box.GetSafeHwnd() : w.dialog.GetSafeHwnd());
        EXPECT_EQ(w.main.presses + w.dialog.presses, 0) << "a disabled window takes no click";
        other.DestroyWindow();
    }
}

TEST(WindowStacking, TheDesktopActivatingADisabledWindowLeavesTheActivationWithItsDialog) {
    struct Case {
        const char* what;
        bool boxClosing;  // the message box is hidden, its dialog not enabled yet
    };
    const Case cases[] = {
        {"the desktop's focus falls back to the main window under a dialog", false},
        {"the desktop's focus falls back to the main window as a message box closes", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedChain w;
        w.main.ShowWindow(SW_SHOW);
        OwnedChain::ShowModal(w.dialog, w.main);
        OwnedChain::ShowModal(w.box, w.dialog);
        if (c.boxClosing) {
            w.box.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        } else {
            w.box.DestroyWindow();
            w.dialog.EnableWindow(TRUE);
            ::SetActiveWindow(w.dialog.GetSafeHwnd());
        }
        testing_support::Pump(20);  // the program's own requests have been answered
        const HWND before = ::GetActiveWindow();
        platform::detail::NotifyQtActivation(platform::detail::FindLive(w.main.GetSafeHwnd()), true);
        EXPECT_EQ(::GetActiveWindow(), before) << "the disabled main window became the active one";
        EXPECT_EQ(before, c.boxClosing ? w.box.GetSafeHwnd() : w.dialog.GetSafeHwnd());
    }
}

TEST(WindowStacking, EveryActivationOfAWindowItsModalChainDisabledGoesToTheBoxOnTop) {
    struct Case {
        const char* what;
        bool hiddenFirst;  // the main window went to the notification area while the box was open
        std::function<void(OwnedChain&)> activate;
    };
    const auto mainOf = [](OwnedChain& w) { return w.main.GetSafeHwnd(); };
    const Case cases[] = {
        {"SetActiveWindow", false, [&](OwnedChain& w) { ::SetActiveWindow(mainOf(w)); }},
        {"SetForegroundWindow", false, [&](OwnedChain& w) { ::SetForegroundWindow(mainOf(w)); }},
        {"ShowWindow of the shown window", false, [&](OwnedChain& w) { ::ShowWindow(mainOf(w), SW_SHOW); }},
        {"SetWindowPos to the top", false,
         [&](OwnedChain& w) { ::SetWindowPos(mainOf(w), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
        {"the desktop's activation", false,
         [&](OwnedChain& w) { platform::detail::NotifyQtActivation(platform::detail::FindLive(mainOf(w)), true); }},
        {"a click on the window", false,
         [&](OwnedChain& w) {
             testing_support::Mouse(mainOf(w), QEvent::MouseButtonPress, POINT{30, 30});
             testing_support::Mouse(mainOf(w), QEvent::MouseButtonRelease, POINT{30, 30});
         }},
        {"ShowWindow of the hidden window", true, [&](OwnedChain& w) { ::ShowWindow(mainOf(w), SW_SHOW); }},
        {"brought to the front while hidden, then shown without activating", true,
         [&](OwnedChain& w) {
             ::SetForegroundWindow(mainOf(w));
             ::ShowWindow(mainOf(w), SW_SHOWNA);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedChain w;
        PlainWnd other;
        ASSERT_TRUE(other.Create(CRect(500, 20, 600, 120)));
        w.main.ShowWindow(SW_SHOW);
        OwnedChain::ShowModal(w.dialog, w.main);
        OwnedChain::ShowModal(w.box, w.dialog);
        if (c.hiddenFirst)
            w.main.ShowWindow(SW_HIDE);
        // The person works in another window meanwhile.
        other.ShowWindow(SW_SHOW);
        testing_support::Pump(20);
        ASSERT_EQ(::GetActiveWindow(), other.GetSafeHwnd());
        w.main.activations = w.dialog.activations = w.box.activations = 0;

        c.activate(w);
        testing_support::Pump(20);  // the desktop's answer
        EXPECT_EQ(::GetActiveWindow(), w.box.GetSafeHwnd());
        EXPECT_EQ(w.main.activations + w.dialog.activations, 0) << "a disabled window was made the active one";
        EXPECT_EQ(w.box.activations, 1);
        EXPECT_EQ(QGuiApplication::focusWindow(), w.box.Frame()->windowHandle())
            << "the desktop was asked to activate another window than the box";
        other.DestroyWindow();
    }
}

// Runs the helper of that name on an Xvfb of its own with openbox.
void RunOnDisplay(const char* helper) {
    const testing_support::XvfbRun run =
        testing_support::RunHelperOnXvfb(QStringLiteral("WindowStackingXvfbHelper.") + QLatin1String(helper), true);
    if (run.noXvfb)
        GTEST_SKIP() << "no Xvfb";
    if (run.noWindowManager)
        GTEST_SKIP() << "no openbox";
    EXPECT_TRUE(run.failure.empty()) << run.failure;
}

// Turns "always on top" on for the main window, as the account menu does, and waits until the desktop holds it.
void KeepOnTop(PlainWnd& main) {
    main.ShowWindow(SW_SHOW);
    ::SetWindowPos(main.GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_TRUE(WaitForDesktop([&] {
        return main.Shown() && testing_support::HasNetState(main.Id(), "_NET_WM_STATE_ABOVE");
    })) << "the main window is not kept on top";
}

// Clicks that screen point through the display; true once a window got it.
bool ClickOnScreen(CPoint at, const std::function<bool()>& got) {
    return testing_support::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x),
                                        QString::number(at.y), QStringLiteral("click"), QStringLiteral("1")}) &&
           WaitFor(got);
}

TEST(WindowStackingOnDisplay, AModalDialogStaysAboveItsAlwaysOnTopOwner) {
    RunOnDisplay("AModalDialog*");
}

TEST(WindowStackingXvfbHelper, AModalDialogStaysAboveItsAlwaysOnTopOwner) {
    ASSERT_NO_FATAL_FAILURE(ExpectDesktop());
    OwnedChain w;
    ASSERT_NO_FATAL_FAILURE(KeepOnTop(w.main));
    OwnedChain::ShowModal(w.dialog, w.main);
    ASSERT_TRUE(WaitForDesktop([&] { return w.dialog.Shown(); })) << "the window manager did not take the dialog";
    EXPECT_EQ(testing_support::TransientFor(w.dialog.Id()), w.main.Id()) << "the window manager knows the owner";
    // The program brings its main window forward (as its dimming does before a message box).
    ::ShowWindow(w.main.GetSafeHwnd(), SW_SHOW);
    ::SetForegroundWindow(w.main.GetSafeHwnd());

    const CPoint middle = w.dialog.Middle();
    ASSERT_TRUE(WaitForDesktop([&] {
        return testing_support::TopAt(QPoint(middle.x, middle.y)) == testing_support::FrameOf(w.dialog.Id());
    })) << "the dialog is hidden behind its owner";
    EXPECT_TRUE(StackedAbove(w.dialog.Id(), w.main.Id()));
    ASSERT_TRUE(ClickOnScreen(middle, [&] { return w.dialog.presses + w.main.presses > 0; }));
    EXPECT_EQ(w.dialog.presses, 1) << "the dialog takes the click at its middle";

    // A click on the disabled main window beside the dialog brings the dialog forward with the keyboard.
    ASSERT_TRUE(
        testing_support::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("40"),
                                     QStringLiteral("360"), QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(WaitForDesktop([&] {
        return testing_support::ActiveWindow() == w.dialog.Id() && w.dialog.Frame()->isActiveWindow() &&
               ::GetActiveWindow() == w.dialog.GetSafeHwnd();
    })) << "the dialog is not the active window";
    EXPECT_TRUE(StackedAbove(w.dialog.Id(), w.main.Id()));
    EXPECT_EQ(w.main.presses, 0);
}

TEST(WindowStackingOnDisplay, AMessageBoxOverADialogLeavesTheDialogAboveItsOwner) {
    RunOnDisplay("AMessageBox*");
}

TEST(WindowStackingXvfbHelper, AMessageBoxOverADialogLeavesTheDialogAboveItsOwner) {
    ASSERT_NO_FATAL_FAILURE(ExpectDesktop());
    OwnedChain w;
    ASSERT_NO_FATAL_FAILURE(KeepOnTop(w.main));
    OwnedChain::ShowModal(w.dialog, w.main);
    OwnedChain::ShowModal(w.box, w.dialog);
    // What the program does around its message box: it brings the main window forward, then the box closes.
    ::ShowWindow(w.main.GetSafeHwnd(), SW_SHOW);
    ::SetForegroundWindow(w.main.GetSafeHwnd());
    const CPoint boxMiddle = w.box.Middle();
    const CPoint besideBox(110, 280);
    ASSERT_TRUE(WaitForDesktop([&] {
        return w.box.Shown() &&
               testing_support::TopAt(QPoint(boxMiddle.x, boxMiddle.y)) == testing_support::FrameOf(w.box.Id()) &&
               testing_support::TopAt(QPoint(besideBox.x, besideBox.y)) == testing_support::FrameOf(w.dialog.Id());
    })) << "the message box or its dialog is hidden";
    EXPECT_TRUE(StackedAbove(w.box.Id(), w.dialog.Id()));
    EXPECT_TRUE(StackedAbove(w.dialog.Id(), w.main.Id()));

    w.dialog.EnableWindow(TRUE);
    w.box.DestroyWindow();
    ASSERT_TRUE(WaitForDesktop([&] {
        return testing_support::TopAt(QPoint(boxMiddle.x, boxMiddle.y)) == testing_support::FrameOf(w.dialog.Id()) &&
               testing_support::ActiveWindow() == w.dialog.Id();
    })) << "the dialog is not on top and active after its message box";
    EXPECT_TRUE(StackedAbove(w.dialog.Id(), w.main.Id()));
}

TEST(WindowStackingOnDisplay, AnOwnedWindowStaysAboveItsAlwaysOnTopOwnerShownAgain) {
    RunOnDisplay("AnOwnedWindow*");
}

TEST(WindowStackingXvfbHelper, AnOwnedWindowStaysAboveItsAlwaysOnTopOwnerShownAgain) {
    ASSERT_NO_FATAL_FAILURE(ExpectDesktop());
    OwnedChain w;
    ASSERT_NO_FATAL_FAILURE(KeepOnTop(w.main));
    // A modeless window of the main window, as the skin settings are.
    w.dialog.ShowWindow(SW_SHOW);
    const CPoint middle = w.dialog.Middle();
    const auto dialogOnTop = [&] { return TopAt(QPoint(middle.x, middle.y)) == FrameOf(w.dialog.Id()); };
    ASSERT_TRUE(WaitForDesktop([&] { return w.dialog.Shown() && dialogOnTop(); })) << "the dialog is hidden";
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // The main window goes to the notification area, the dialog stays, and the main window comes back.
        w.main.ShowWindow(SW_HIDE);
        ASSERT_TRUE(WaitForDesktop([&] { return WmState(w.main.Id()) != 1; })) << "the main window stayed";
        w.main.ShowWindow(SW_SHOW);
        ::SetForegroundWindow(w.main.GetSafeHwnd());
        // Once the main window is on the screen again, it lies over the dialog until the dialog is stacked again.
        ASSERT_TRUE(WaitForDesktop([&] { return w.main.Shown() && dialogOnTop(); }))
            << "the dialog stays behind the main window shown again";
        EXPECT_TRUE(StackedAbove(w.dialog.Id(), w.main.Id()));
        EXPECT_EQ(testing_support::TransientFor(w.dialog.Id()), w.main.Id());
        EXPECT_TRUE(testing_support::HasNetState(w.main.Id(), "_NET_WM_STATE_ABOVE"));
    }
}

TEST(WindowStackingOnDisplay, AModalBoxTakesTheKeyboardWhenItOpens) {
    RunOnDisplay("AModalBox*");
}

TEST(WindowStackingXvfbHelper, AModalBoxTakesTheKeyboardWhenItOpens) {
    ASSERT_NO_FATAL_FAILURE(ExpectDesktop());
    OwnedChain w;
    w.main.ShowWindow(SW_SHOW);
    OwnedChain::ShowModal(w.dialog, w.main);
    ASSERT_TRUE(WaitForDesktop([&] {
        return w.dialog.Shown() && testing_support::ActiveWindow() == w.dialog.Id() &&
               w.dialog.Frame()->isActiveWindow();
    })) << "the dialog is not the active window";
    // A click on the dialog opens the box, as a click on a dialog's button does.
    w.dialog.onPress = [&] { OwnedChain::ShowModal(w.box, w.dialog); };
    const CPoint onDialog(110, 280);
    ASSERT_TRUE(ClickOnScreen(onDialog, [&] { return w.dialog.presses > 0; }));
    ASSERT_TRUE(WaitForDesktop([&] {
        return w.box.Shown() && testing_support::ActiveWindow() == w.box.Id() && w.box.Frame()->isActiveWindow() &&
               ::GetActiveWindow() == w.box.GetSafeHwnd();
    })) << "the box is not the active window: the window manager calls 0x"
        << std::hex << testing_support::ActiveWindow() << " active (box 0x" << w.box.Id() << ", dialog 0x"
        << w.dialog.Id() << ", main 0x" << w.main.Id() << ")";
    ASSERT_TRUE(testing_support::RunXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(WaitFor([&] { return w.box.keys + w.dialog.keys + w.main.keys > 0; })) << "no window got the key";
    EXPECT_EQ(w.box.keys, 1) << "the key went elsewhere than the box";
}

TEST(WindowStackingOnDisplay, NothingIsAskedAboutAWindowThatIsGoing) {
    RunOnDisplay("NothingIsAsked*");
}

TEST(WindowStackingXvfbHelper, NothingIsAskedAboutAWindowThatIsGoing) {
    ASSERT_NO_FATAL_FAILURE(ExpectDesktop());
    // Another program hears what the program asks of the window manager.
    testing_support::ForeignWindow other(460, 300, 120, 100);
    ASSERT_TRUE(WaitForDesktop([&] { return WmState(other.Id()) == 1; }));
    struct Case {
        const char* what;
        bool modal;  // else the dialog is a window of its own that the main window owns (a room, the skin settings)
    };
    const Case cases[] = {
        {"the main window goes with the modal dialog and the box it owns, the box active", true},
        {"the main window goes with a window it owns, that one active", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedChain w;
        w.main.ShowWindow(SW_SHOW);
        // A click into the program first: it then asks the window manager itself, as for a person's request.
        ASSERT_TRUE(WaitForDesktop([&] { return w.main.Shown(); }));
        ASSERT_TRUE(ClickOnScreen(CPoint(30, 30), [&] { return w.main.presses > 0; }));
        PlainWnd& active = c.modal ? w.box : w.dialog;
        if (c.modal) {
            OwnedChain::ShowModal(w.dialog, w.main);
            OwnedChain::ShowModal(w.box, w.dialog);
        } else {
            w.dialog.ShowWindow(SW_SHOW);
        }
        ASSERT_TRUE(WaitForDesktop([&] { return active.Shown() && testing_support::ActiveWindow() == active.Id(); }))
            << "the window on top is not the active one to begin with";
        const std::vector<XWindow> going = {w.main.Id(), w.dialog.Id(), w.box.Id()};
        const auto askedAbout = [&] {
            int count = 0;
            for (const testing_support::ActivationRequest& request : other.ActivationRequests())
                count += static_cast<int>(std::count(going.begin(), going.end(), request.window));
            return count;
        };
        ASSERT_TRUE(other.HearAllSentSoFar()) << "the other program hears nothing the program sends";
        const int before = askedAbout();

        // As at the program's end: the main window goes, and first the windows it owns.
        w.main.DestroyWindow();
        ASSERT_TRUE(other.HearAllSentSoFar());
        EXPECT_EQ(askedAbout(), before) << "the window manager was asked to activate a window that was going";
    }
}

TEST(WindowStackingOnDisplay, AWindowKeepsItsNativeWindowWhenItsTopMostChanges) {
    RunOnDisplay("AWindowKeeps*");
}

TEST(WindowStackingXvfbHelper, AWindowKeepsItsNativeWindowWhenItsTopMostChanges) {
    ASSERT_NO_FATAL_FAILURE(ExpectDesktop());
    PlainWnd window;
    ASSERT_TRUE(window.Create(CRect(40, 40, 240, 200)));
    const XWindow id = window.Id();
    struct Step {
        const char* what;
        HWND insertAfter;
        int show;  // a ShowWindow command before the change, or -1
        bool above;
    };
    const Step steps[] = {
        {"top-most while hidden", HWND_TOPMOST, -1, true},
        {"shown", HWND_TOPMOST, SW_SHOW, true},
        {"no longer top-most", HWND_NOTOPMOST, -1, false},
        {"top-most again", HWND_TOPMOST, -1, true},
        {"hidden and no longer top-most", HWND_NOTOPMOST, SW_HIDE, false},
        {"shown again", HWND_NOTOPMOST, SW_SHOW, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.show >= 0)
            window.ShowWindow(step.show);
        ::SetWindowPos(window.GetSafeHwnd(), step.insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        EXPECT_EQ(window.Id(), id) << "the native window was made anew";
        if (!window.IsWindowVisible())
            continue;
        EXPECT_TRUE(WaitForDesktop(
            [&] { return window.Shown() && testing_support::HasNetState(id, "_NET_WM_STATE_ABOVE") == step.above; }));
    }
    window.DestroyWindow();
}

}  // namespace
