// What the desktop does to top-level windows reaches the program's records: a window the desktop minimises or
// restores is iconic or not as it is on the screen, and a click goes to the top-level window the display server
// delivered it to, whatever the program's own stacking says. Offscreen, the toolkit's report of a state change
// stands for the desktop; on an Xvfb of its own, openbox and xdotool restore the window and click it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

#include "platform/windows/Afx.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"
#include "platform/windows/X11Selection.h"
#include "tests/support/WindowTesting.h"
#include "tests/support/X11Testing.h"
#include "tests/support/XvfbHelper.h"

namespace {

using testing_support::RunXdotool;
using testing_support::WaitFor;
using testing_support::WaitForDesktop;
using testing_support::WmState;
using testing_support::XWindow;

// A pop-up that notes the sizes it is told of and counts the presses of the left button on its client area.
class NotedWnd : public CWnd {
public:
    BOOL Create(const CRect& rect, CWnd* parent = nullptr) {
        const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_POPUP;
        return CreateEx(0, AfxRegisterWndClass(0), L"noted", style, rect.left, rect.top, rect.Width(), rect.Height(),
                        parent ? parent->GetSafeHwnd() : nullptr, nullptr);
    }
    int presses = 0;
    int keys = 0;
    int chars = 0;
    std::vector<UINT> sizes;

protected:
    afx_msg void OnLButtonDown(UINT, CPoint) { ++presses; }
    afx_msg void OnKeyDown(UINT, UINT, UINT) { ++keys; }
    afx_msg void OnChar(UINT, UINT, UINT) { ++chars; }
    afx_msg void OnSize(UINT kind, int, int) { sizes.push_back(kind); }
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(0x30, 0x90, 0xE0));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(NotedWnd, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_SIZE()
ON_WM_PAINT()
END_MESSAGE_MAP()

// A main window with a list filling it and a chat window over part of it with an input box.
struct TwoWindows {
    NotedWnd main;
    NotedWnd list;
    NotedWnd chat;
    NotedWnd input;

    TwoWindows() {
        EXPECT_TRUE(main.Create(CRect(20, 20, 420, 380)));
        EXPECT_TRUE(list.Create(CRect(0, 0, 400, 360), &main));
        EXPECT_TRUE(chat.Create(CRect(120, 100, 360, 300)));
        EXPECT_TRUE(input.Create(CRect(10, 120, 230, 190), &chat));
    }
    ~TwoWindows() {
        chat.DestroyWindow();
        main.DestroyWindow();
    }
    static QWidget* FrameOf(const CWnd& wnd) { return testing_support::FrameWidgetOf(wnd.GetSafeHwnd()); }
    QWidget* ChatFrame() const { return FrameOf(chat); }
    // The middle of the chat window's input box on the screen.
    CPoint InputMiddle() const {
        CRect r;
        input.GetWindowRect(&r);
        return r.CenterPoint();
    }
};

TEST(DesktopWindowState, TheRecordFollowsTheDesktopsMinimiseAndRestore) {
    TwoWindows w;
    w.main.ShowWindow(SW_SHOW);
    w.chat.ShowWindow(SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(w.chat.IsIconic());
    QWindow* window = w.ChatFrame() ? w.ChatFrame()->windowHandle() : nullptr;
    ASSERT_NE(window, nullptr);
    w.chat.sizes.clear();

    // Restored from the taskbar.
    window->setWindowStates(Qt::WindowNoState);
    ASSERT_TRUE(WaitFor([&] { return !w.chat.IsIconic(); }));
    EXPECT_TRUE(w.chat.IsWindowVisible());
    WINDOWPLACEMENT placement{};
    ASSERT_TRUE(w.chat.GetWindowPlacement(&placement));
    EXPECT_EQ(placement.showCmd, UINT(SW_SHOWNORMAL));
    EXPECT_EQ(w.chat.sizes, std::vector<UINT>{SIZE_RESTORED});

    // Minimised from the taskbar, and restored by the program.
    window->setWindowStates(Qt::WindowMinimized);
    ASSERT_TRUE(WaitFor([&] { return w.chat.IsIconic() != FALSE; }));
    EXPECT_EQ(w.chat.sizes, (std::vector<UINT>{SIZE_RESTORED, SIZE_MINIMIZED}));
    w.chat.ShowWindow(SW_RESTORE);
    EXPECT_FALSE(w.chat.IsIconic());
    testing_support::Pump(50);
    EXPECT_FALSE(w.chat.IsIconic()) << "the program's own restore is no change of the desktop's";
    EXPECT_EQ(w.chat.sizes, (std::vector<UINT>{SIZE_RESTORED, SIZE_MINIMIZED, SIZE_RESTORED}));
}

TEST(DesktopWindowState, AClickGoesToTheWindowItWasDeliveredTo) {
    TwoWindows w;
    w.chat.ShowWindow(SW_SHOWNOACTIVATE);
    w.main.ShowWindow(SW_SHOW);  // above the chat window in the program's own stacking
    const CPoint middle = w.InputMiddle();
    // The desktop shows the chat window on top there and gives it the click.
    testing_support::Mouse(w.input.GetSafeHwnd(), QEvent::MouseButtonPress, POINT{middle.x, middle.y});
    testing_support::Mouse(w.input.GetSafeHwnd(), QEvent::MouseButtonRelease, POINT{middle.x, middle.y});
    EXPECT_EQ(w.input.presses, 1);
    EXPECT_EQ(w.list.presses, 0);
    // A click the main window receives there is its own.
    testing_support::Mouse(w.list.GetSafeHwnd(), QEvent::MouseButtonPress, POINT{middle.x, middle.y});
    testing_support::Mouse(w.list.GetSafeHwnd(), QEvent::MouseButtonRelease, POINT{middle.x, middle.y});
    EXPECT_EQ(w.input.presses, 1);
    EXPECT_EQ(w.list.presses, 1);
}

// A sizable pop-up that takes no less than 300 x 250.
class SizedWnd : public CWnd {
public:
    BOOL Create(const CRect& rect) {
        return CreateEx(0, AfxRegisterWndClass(0), L"sized", WS_POPUP | WS_THICKFRAME, rect.left, rect.top,
                        rect.Width(), rect.Height(), nullptr, nullptr);
    }

protected:
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info) { info->ptMinTrackSize = POINT{300, 250}; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SizedWnd, CWnd)
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

TEST(DesktopWindowState, TheDesktopsOwnActivationIsFollowedWhileTheProgramsIsOnItsWay) {
    // The desktop's report of an activation comes after the program's request; only the reports of windows the
    // program asked for before are echoes.
    struct Case {
        const char* what;
        bool chatAskedFirst;
        bool chatActiveAfter;
    };
    const Case cases[] = {
        {"the echo of an earlier request", true, false},
        {"the desktop activated a window of its own accord", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoWindows w;
        w.main.ShowWindow(SW_SHOW);
        w.chat.ShowWindow(SW_SHOWNOACTIVATE);
        testing_support::Pump(20);
        // The toolkit calls the main window active, so that a request for the chat window is one it reports.
        testing_support::FrameWidgetOf(w.main.GetSafeHwnd())->windowHandle()->requestActivate();
        testing_support::Pump(20);
        ::SetActiveWindow(nullptr);
        if (c.chatAskedFirst)
            ::SetActiveWindow(w.chat.GetSafeHwnd());
        ::SetActiveWindow(w.main.GetSafeHwnd());
        platform::detail::NotifyQtActivation(platform::detail::FindLive(w.chat.GetSafeHwnd()), true);
        EXPECT_EQ(::GetActiveWindow() == w.chat.GetSafeHwnd(), c.chatActiveAfter);
    }
}

TEST(DesktopWindowState, AKeyGoesWholeToTheWindowItWasTypedInto) {
    TwoWindows w;
    w.main.ShowWindow(SW_SHOW);
    w.chat.ShowWindow(SW_SHOWNOACTIVATE);
    w.list.SetFocus();
    // The desktop typed into the chat window before the record followed its activation.
    testing_support::Key(w.input.GetSafeHwnd(), Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(w.input.keys, 1);
    EXPECT_EQ(w.input.chars, 1) << "the character went with its key";
    EXPECT_EQ(w.list.keys + w.list.chars, 0);
}

// Under a real window manager: a chat window shown minimised without activation, restored by the desktop, takes the
// click into its input box. Runs as a second process on an Xvfb of its own with openbox; skipped where either is
// not installed.
TEST(DesktopWindowStateOnDisplay, ARestoredWindowTakesItsClicks) {
    const testing_support::XvfbRun run =
        testing_support::RunHelperOnXvfb(QStringLiteral("DesktopWindowStateXvfbHelper.*"), true);
    if (run.noXvfb)
        GTEST_SKIP() << "no Xvfb";
    if (run.noWindowManager)
        GTEST_SKIP() << "no openbox";
    EXPECT_TRUE(run.failure.empty()) << run.failure;
}

TEST(DesktopWindowStateXvfbHelper, ARestoredWindowTakesItsClicks) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is missing (scripts/setup installs it)";
    ASSERT_TRUE(WaitForDesktop([] { return platform::detail::X11SelectionOwned("WM_S0").value_or(false); }))
        << "the window manager did not come up";
    TwoWindows w;
    w.chat.ShowWindow(SW_SHOWMINNOACTIVE);
    w.main.ShowWindow(SW_SHOW);
    // In the program's own order the main window is on top.
    w.main.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    QWidget* frame = w.ChatFrame();
    QWidget* mainFrame = TwoWindows::FrameOf(w.main);
    ASSERT_TRUE(frame && mainFrame);
    ASSERT_TRUE(w.chat.IsIconic());
    const auto id = static_cast<XWindow>(frame->winId());
    const auto mainId = static_cast<XWindow>(mainFrame->winId());

    // The window manager has taken both windows, and the main window's own activation (which goes out only once the
    // window is mapped) has come: a late one would raise it over the chat window restored meanwhile.
    ASSERT_TRUE(WaitForDesktop([&] {
        return WmState(id) == 3 && WmState(mainId) == 1 && mainFrame->windowHandle()->isExposed() &&
               mainFrame->isActiveWindow() && testing_support::ActiveWindow() == mainId;
    })) << "the window manager did not take the windows: chat "
        << WmState(id) << ", main " << WmState(mainId);

    // The desktop restores it (as its taskbar does); the request is repeated until the window is on the screen.
    QElapsedTimer timer;
    timer.start();
    bool shown = false;
    while (!shown && timer.elapsed() < 60000) {
        RunXdotool({QStringLiteral("windowactivate"), QString::number(id)});
        shown = testing_support::PollFor(
            [&] {
                return WmState(id) == 1 && frame->windowHandle()->isExposed() &&
                       !(frame->windowState() & Qt::WindowMinimized);
            },
            2000);
    }
    ASSERT_TRUE(shown) << "the window manager did not restore the window";
    EXPECT_FALSE(w.chat.IsIconic()) << "the record follows the screen";

    const CPoint middle = w.InputMiddle();
    CRect mainRect;
    w.main.GetWindowRect(&mainRect);
    ASSERT_TRUE(mainRect.PtInRect(middle)) << "the main window lies under the input box";
    ASSERT_TRUE(WaitForDesktop([&] {
        return testing_support::TopAt(QPoint(middle.x, middle.y)) == testing_support::FrameOf(id);
    })) << "the display does not show the chat window on top at the input box";
    EXPECT_EQ(::WindowFromPoint(middle), w.input.GetSafeHwnd()) << "the program finds the window the display shows";
    ASSERT_TRUE(RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(middle.x),
                            QString::number(middle.y), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(WaitFor([&] { return w.input.presses + w.list.presses > 0; })) << "no window got the click";
    EXPECT_EQ(w.input.presses, 1);
    EXPECT_EQ(w.list.presses, 0) << "the main window behind took the click";
}

// Under a real window manager: it sizes a window no smaller than the window takes, and the record and the screen
// agree on the size. Runs like the test above.
TEST(DesktopWindowStateOnDisplay, TheWindowManagerSizesNoSmallerThanTheWindowTakes) {
    const testing_support::XvfbRun run =
        testing_support::RunHelperOnXvfb(QStringLiteral("DesktopWindowSizeXvfbHelper.*"), true);
    if (run.noXvfb)
        GTEST_SKIP() << "no Xvfb";
    if (run.noWindowManager)
        GTEST_SKIP() << "no openbox";
    EXPECT_TRUE(run.failure.empty()) << run.failure;
}

TEST(DesktopWindowSizeXvfbHelper, TheWindowManagerSizesNoSmallerThanTheWindowTakes) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is missing (scripts/setup installs it)";
    ASSERT_TRUE(WaitForDesktop([] { return platform::detail::X11SelectionOwned("WM_S0").value_or(false); }))
        << "the window manager did not come up";
    SizedWnd w;
    ASSERT_TRUE(w.Create(CRect(50, 50, 400, 320)));
    w.ShowWindow(SW_SHOW);
    platform::detail::WindowRecord* rec = platform::detail::FindLive(w.GetSafeHwnd());
    ASSERT_TRUE(rec && rec->frame);
    QWidget* frame = rec->frame;
    ASSERT_TRUE(WaitForDesktop([&] {
        return frame->windowHandle() && WmState(static_cast<XWindow>(frame->winId())) == 1 &&
               frame->windowHandle()->isExposed();
    })) << "the window manager did not take the window";
    const QPoint before = frame->pos();
    // The window manager handles the two requests in turn: once the move shows, the size request was handled.
    ASSERT_TRUE(RunXdotool({QStringLiteral("windowsize"), QString::number(frame->winId()), QStringLiteral("120"),
                            QStringLiteral("150"), QStringLiteral("windowmove"), QString::number(frame->winId()),
                            QStringLiteral("90"), QStringLiteral("70")}));
    ASSERT_TRUE(WaitFor([&] { return frame->pos() != before; })) << "the window manager did not move it";
    testing_support::Pump(100);
    EXPECT_GE(frame->width(), 300);
    EXPECT_GE(frame->height(), 250);
    CRect r;
    w.GetWindowRect(&r);
    EXPECT_EQ(QSize(r.Width(), r.Height()), frame->size()) << "the record and the screen agree";
    w.DestroyWindow();
}

}  // namespace
