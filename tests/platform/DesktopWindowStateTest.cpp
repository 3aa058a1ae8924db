// What the desktop does to top-level windows reaches the program's records: a window the desktop minimises or
// restores is iconic or not as it is on the screen, and a click goes to the top-level window the display server
// delivered it to, whatever the program's own stacking says. Offscreen, the toolkit's report of a state change
// stands for the desktop; on an Xvfb of its own, openbox and xdotool restore the window and click it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

#include "platform/windows/Afx.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"
#include "platform/windows/X11Selection.h"
#include "tests/support/WindowTesting.h"
#include "tests/support/XvfbHelper.h"

namespace {

using testing_support::WaitFor;

// A pop-up that notes the sizes it is told of and counts the presses of the left button on its client area.
class NotedWnd : public CWnd {
public:
    BOOL Create(const CRect& rect, CWnd* parent = nullptr) {
        const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_POPUP;
        return CreateEx(0, AfxRegisterWndClass(0), L"noted", style, rect.left, rect.top, rect.Width(), rect.Height(),
                        parent ? parent->GetSafeHwnd() : nullptr, nullptr);
    }
    int presses = 0;
    std::vector<UINT> sizes;

protected:
    afx_msg void OnLButtonDown(UINT, CPoint) { ++presses; }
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
    QWidget* ChatFrame() const {
        platform::detail::WindowRecord* rec = platform::detail::FindLive(chat.GetSafeHwnd());
        return rec ? reinterpret_cast<QWidget*>(rec->frame) : nullptr;
    }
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

// Runs xdotool with those arguments on this display while the GUI thread goes on; true when it ended well.
bool RunXdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments);
    if (!tool.waitForStarted(10000))
        return false;
    const bool ended = WaitFor([&] { return tool.state() == QProcess::NotRunning; }, 60000);
    if (!ended) {
        tool.kill();
        tool.waitForFinished(5000);
    }
    return ended && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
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
    ASSERT_TRUE(WaitFor([] { return platform::detail::X11SelectionOwned("WM_S0").value_or(false); }, 60000))
        << "the window manager did not come up";
    TwoWindows w;
    w.chat.ShowWindow(SW_SHOWMINNOACTIVE);
    w.main.ShowWindow(SW_SHOW);
    QWidget* frame = w.ChatFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(w.chat.IsIconic());
    const QString id = QString::number(frame->winId());

    // The desktop restores it (as its taskbar does); the window manager may take it over only after a moment, so
    // the request is repeated until the window is on the screen.
    QElapsedTimer timer;
    timer.start();
    bool shown = false;
    while (!shown && timer.elapsed() < 60000) {
        RunXdotool({QStringLiteral("windowactivate"), id});
        shown = WaitFor(
            [&] { return frame->windowHandle()->isExposed() && !(frame->windowState() & Qt::WindowMinimized); }, 2000);
    }
    ASSERT_TRUE(shown) << "the window manager did not restore the window";
    EXPECT_FALSE(w.chat.IsIconic()) << "the record follows the screen";

    const CPoint middle = w.InputMiddle();
    CRect mainRect;
    w.main.GetWindowRect(&mainRect);
    ASSERT_TRUE(mainRect.PtInRect(middle)) << "the main window lies under the input box";
    ASSERT_TRUE(RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(middle.x),
                            QString::number(middle.y), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(WaitFor([&] { return w.input.presses + w.list.presses > 0; }, 60000)) << "no window got the click";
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
    ASSERT_TRUE(WaitFor([] { return platform::detail::X11SelectionOwned("WM_S0").value_or(false); }, 60000))
        << "the window manager did not come up";
    SizedWnd w;
    ASSERT_TRUE(w.Create(CRect(50, 50, 400, 320)));
    w.ShowWindow(SW_SHOW);
    platform::detail::WindowRecord* rec = platform::detail::FindLive(w.GetSafeHwnd());
    ASSERT_TRUE(rec && rec->frame);
    QWidget* frame = rec->frame;
    ASSERT_TRUE(WaitFor([&] { return frame->windowHandle() && frame->windowHandle()->isExposed(); }, 60000));
    const QPoint before = frame->pos();
    // The window manager handles the two requests in turn: once the move shows, the size request was handled.
    ASSERT_TRUE(RunXdotool({QStringLiteral("windowsize"), QString::number(frame->winId()), QStringLiteral("120"),
                            QStringLiteral("150"), QStringLiteral("windowmove"), QString::number(frame->winId()),
                            QStringLiteral("90"), QStringLiteral("70")}));
    ASSERT_TRUE(WaitFor([&] { return frame->pos() != before; }, 60000)) << "the window manager did not move it";
    testing_support::Pump(100);
    EXPECT_GE(frame->width(), 300);
    EXPECT_GE(frame->height(), 250);
    CRect r;
    w.GetWindowRect(&r);
    EXPECT_EQ(QSize(r.Width(), r.Height()), frame->size()) << "the record and the screen agree";
    w.DestroyWindow();
}

}  // namespace
