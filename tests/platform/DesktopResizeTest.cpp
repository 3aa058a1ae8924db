// A top-level window that the desktop gives a new size (a window manager, another program, or the X server with no
// window manager) hears of it as of its own size change, lays itself out at the new size, paints it and takes clicks
// everywhere in it. Offscreen the toolkit's own window stands for the desktop; on an Xvfb of its own, xdotool sizes
// the window with no window manager and under openbox.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

#include <vector>

#include "platform/windows/Afx.h"
#include "platform/windows/X11Selection.h"
#include "tests/support/WindowTesting.h"
#include "tests/support/X11Testing.h"
#include "tests/support/XvfbHelper.h"

namespace {

using testing_support::WaitFor;

constexpr COLORREF kPaneColour = RGB(0x20, 0x70, 0xD0);
constexpr int kBorder = 4;
constexpr int kCaption = 24;

// The window's only content: a child that its window lays over the whole client area.
class Pane : public CWnd {
public:
    int presses = 0;

protected:
    afx_msg void OnLButtonDown(UINT, CPoint) { ++presses; }
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, kPaneColour);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Pane, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_PAINT()
END_MESSAGE_MAP()

// A sizable window with a frame of its own that lays its pane out on WM_SIZE and cuts its corners to its new size, as
// a skinned room window does (a shape that stayed at the old size would show nothing of the grown part), and notes
// the size messages it hears.
class LaidOutWnd : public CWnd {
public:
    Pane pane;
    int changing = 0;
    int changed = 0;
    std::vector<CSize> sizes;

    BOOL Create(const CRect& rect) {
        if (!CreateEx(WS_EX_LAYERED, AfxRegisterWndClass(0), L"laid out", WS_POPUP | WS_THICKFRAME, rect.left, rect.top,
                      rect.Width(), rect.Height(), nullptr, nullptr))
            return FALSE;
        SetLayeredWindowAttributes(0, 250, LWA_ALPHA);
        CRect client;
        GetClientRect(&client);
        return pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, this, 1);
    }

protected:
    afx_msg void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params) {
        RECT& r = params->rgrc[0];
        r.left += kBorder;
        r.top += kCaption;
        r.right -= kBorder;
        r.bottom -= kBorder;
    }
    afx_msg void OnNcPaint() {
        CWindowDC dc(this);
        CRect window;
        GetWindowRect(&window);
        dc.FillSolidRect(CRect(0, 0, window.Width(), window.Height()), RGB(0x90, 0x90, 0x90));
    }
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos) {
        ++changing;
        CWnd::OnWindowPosChanging(pos);
    }
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos) {
        ++changed;
        CWnd::OnWindowPosChanged(pos);
    }
    afx_msg void OnSize(UINT kind, int cx, int cy) {
        CWnd::OnSize(kind, cx, cy);
        sizes.emplace_back(cx, cy);
        if (pane.m_hWnd)
            pane.MoveWindow(0, 0, cx, cy);
        CRect window;
        GetWindowRect(&window);
        SetWindowRgn(::CreateRoundRectRgn(0, 0, window.Width() + 1, window.Height() + 1, 6, 6), TRUE);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LaidOutWnd, CWnd)
ON_WM_NCCALCSIZE()
ON_WM_NCPAINT()
ON_WM_WINDOWPOSCHANGING()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SIZE()
END_MESSAGE_MAP()

// What the screen shows at a point, as 0xRRGGBB.
unsigned ScreenRgbAt(QPoint point) {
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, point.x(), point.y(), 1, 1)
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    return shot.isNull() ? 0xFFFFFFFFu : shot.pixel(0, 0) & 0xFFFFFFu;
}

constexpr unsigned kPaneRgb = (GetRValue(kPaneColour) << 16) | (GetGValue(kPaneColour) << 8) | GetBValue(kPaneColour);

// Sizes the window by `resize` to each size in turn, and checks after each what the window heard, how it laid itself
// out, what the screen shows in the part it grew by, and that a click there reaches it. `click` clicks at a point of
// the screen.
void ExpectFollowsSizes(LaidOutWnd& w, const std::vector<QSize>& sizes, const std::function<void(QSize)>& resize,
                        const std::function<void(QPoint)>& click) {
    for (const QSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        CRect before;
        w.GetWindowRect(&before);
        const int changing = w.changing, changed = w.changed;
        w.sizes.clear();
        resize(size);
        const CSize client(size.width() - 2 * kBorder, size.height() - kCaption - kBorder);
        ASSERT_TRUE(WaitFor([&] {
            CRect rect;
            w.GetClientRect(&rect);
            return rect.Size() == client;
        })) << "the window kept its old size";
        EXPECT_GT(w.changing, changing) << "no WM_WINDOWPOSCHANGING";
        EXPECT_GT(w.changed, changed) << "no WM_WINDOWPOSCHANGED";
        ASSERT_FALSE(w.sizes.empty()) << "no WM_SIZE";
        EXPECT_EQ(w.sizes.back(), client);
        CRect pane;
        w.pane.GetWindowRect(&pane);
        EXPECT_EQ(pane.Size(), client) << "the window laid itself out at its new size";
        // Where it grew: the lowest client rows, near the right edge.
        CRect window;
        w.GetWindowRect(&window);
        const QPoint grown(window.right - kBorder - 6, window.bottom - kBorder - 6);
        ASSERT_TRUE(size.height() > before.Height() || size.width() > before.Width());
        EXPECT_TRUE(WaitFor([&] { return ScreenRgbAt(grown) == kPaneRgb; }))
            << "the screen shows " << std::hex << ScreenRgbAt(grown) << " where the window grew";
        const int presses = w.pane.presses;
        click(grown);
        EXPECT_TRUE(WaitFor([&] { return w.pane.presses == presses + 1; })) << "the click there did not reach it";
    }
}

TEST(DesktopResize, AWindowTheToolkitResizesLaysItselfOutPaintsAndTakesClicksThere) {
    LaidOutWnd w;
    ASSERT_TRUE(w.Create(CRect(30, 20, 30 + 302, 20 + 300)));
    w.ShowWindow(SW_SHOWNOACTIVATE);
    QWidget* frame = testing_support::FrameWidgetOf(w.GetSafeHwnd());
    ASSERT_TRUE(frame && frame->windowHandle());
    // Resized as the desktop resizes it: through the toolkit's own window, never through the program's calls.
    ExpectFollowsSizes(
        w, {QSize(480, 420), QSize(520, 500)}, [&](QSize size) { frame->windowHandle()->resize(size); },
        [&](QPoint at) {
            testing_support::Mouse(w.pane.GetSafeHwnd(), QEvent::MouseButtonPress, POINT{at.x(), at.y()});
            testing_support::Mouse(w.pane.GetSafeHwnd(), QEvent::MouseButtonRelease, POINT{at.x(), at.y()});
        });
    w.DestroyWindow();
}

// On an X display: xdotool sizes the window as another program would. With no window manager a window shown
// minimised (as a room that a new message opens) stays on the screen, so it is sized there too.
void ExpectXdotoolSizes(int showCommand, bool windowManager) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is missing (scripts/setup installs it)";
    LaidOutWnd w;
    ASSERT_TRUE(w.Create(CRect(30, 20, 30 + 302, 20 + 300)));
    w.ShowWindow(showCommand);
    QWidget* frame = testing_support::FrameWidgetOf(w.GetSafeHwnd());
    ASSERT_TRUE(frame);
    const auto id = static_cast<testing_support::XWindow>(frame->winId());
    ASSERT_TRUE(testing_support::WaitForDesktop([&] {
        return testing_support::Viewable(id) && frame->windowHandle()->isExposed();
    })) << "the window did not come on the screen";
    ExpectFollowsSizes(
        w, {QSize(480, 420), QSize(520, 450)},
        [&](QSize size) {
            ASSERT_TRUE(testing_support::RunXdotool({QStringLiteral("windowsize"), QString::number(id),
                                                     QString::number(size.width()), QString::number(size.height())}));
        },
        [&](QPoint at) {
            ASSERT_TRUE(testing_support::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                     QString::number(at.x()), QString::number(at.y()),
                                                     QStringLiteral("click"), QStringLiteral("1")}));
        });

    // Sizes the program sets itself, one right after the other, are taken once: the desktop's reports of them bring
    // no size back, and the window ends at the last one.
    w.SetWindowPos(nullptr, 0, 0, 360, 330, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    w.SetWindowPos(nullptr, 0, 0, 400, 360, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitFor([&] { return frame->size() == QSize(400, 360); }));
    const int changed = w.changed;
    testing_support::Pump(1000);
    CRect rect;
    w.GetWindowRect(&rect);
    EXPECT_EQ(QSize(rect.Width(), rect.Height()), QSize(400, 360));
    EXPECT_EQ(frame->size(), QSize(400, 360));
    // A window manager reports each size the program set, and may report the first after the second was set: the
    // window then passes through it on its way to the last. With no window manager the X server's reports come in
    // order, and none brings a size back.
    if (!windowManager)
        EXPECT_EQ(w.changed, changed) << "the window's own sizes came back to it";
    w.DestroyWindow();
}

TEST(DesktopResizeOnDisplay, AWindowSizedFromOutsideWithNoWindowManagerLaysItselfOut) {
    const testing_support::XvfbRun run =
        testing_support::RunHelperOnXvfb(QStringLiteral("DesktopResizeXvfbHelper.NoWindowManager"), false);
    if (run.noXvfb)
        GTEST_SKIP() << "no Xvfb";
    EXPECT_TRUE(run.failure.empty()) << run.failure;
}

TEST(DesktopResizeOnDisplay, AWindowSizedFromOutsideUnderAWindowManagerLaysItselfOut) {
    const testing_support::XvfbRun run =
        testing_support::RunHelperOnXvfb(QStringLiteral("DesktopResizeXvfbHelper.UnderOpenbox"), true);
    if (run.noXvfb)
        GTEST_SKIP() << "no Xvfb";
    if (run.noWindowManager)
        GTEST_SKIP() << "no openbox";
    EXPECT_TRUE(run.failure.empty()) << run.failure;
}

TEST(DesktopResizeXvfbHelper, NoWindowManager) {
    ExpectXdotoolSizes(SW_SHOWMINNOACTIVE, false);
}

TEST(DesktopResizeXvfbHelper, UnderOpenbox) {
    ASSERT_TRUE(testing_support::WaitForDesktop([] {
        return platform::detail::X11SelectionOwned("WM_S0").value_or(false);
    })) << "the window manager did not come up";
    ExpectXdotoolSizes(SW_SHOWNOACTIVATE, true);
}

}  // namespace
