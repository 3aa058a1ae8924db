// Top-level windows as the program's skinned windows use them: the non-client protocol, painting through
// window DCs, regions, opacity, mouse capture and leave tracking, focus and activation, and the icon the desktop
// shows for them.
#include <gtest/gtest.h>

#include <QIcon>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/Resources.h"
#include "platform/windows/WindowWidgets.h"
#include "platform/windows/Wnd.h"
#include "tests/support/WindowTesting.h"
#include "tests/support/X11Testing.h"

namespace {

using testing_support::Grab;
using testing_support::Mouse;
using testing_support::RgbAt;
using testing_support::SaveGrab;
using testing_support::WaitFor;

// Height in pixels of the caption band. The client calculation, the hit test, the band's painting
// and the expected values in the tests all use it, so they change together.
constexpr int kCaption = 29;

// A window that draws its own caption band (red) and client (green), as skinned windows do.
class SkinnedWindow : public CWnd {
public:
    // Messages in the order they arrived, recorded by the handlers of WM_NCPAINT, WM_PAINT and
    // WM_NCLBUTTONUP; the other handlers add nothing here. The tests search it or count in it.
    std::vector<UINT> seen;
    int leaves = 0;
    int ncLeaves = 0;

    // The position and size are those of the whole window, caption included. WS_VISIBLE is not
    // among the styles, so the window stays hidden until a test shows it, and WS_THICKFRAME is
    // what gives it sizing edges.
    BOOL CreateTopLevel(int x, int y, int w, int h) {
        return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW)), L"창",
                        WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, x, y, w, h, nullptr,
                        nullptr);
    }

protected:
    // The first rectangle comes in as the whole window in screen coordinates and goes out as the
    // client area. For a 300 x 200 window at (100, 100) it becomes (101, 129) to (399, 299), a
    // client of 298 x 170. The base handler is not called, so no standard frame is taken off as
    // well.
    afx_msg void OnNcCalcSize(BOOL calc, NCCALCSIZE_PARAMS* params) {
        RECT& r = params->rgrc[0];
        r.top += kCaption;
        r.left += 1;
        r.right -= 1;
        r.bottom -= 1;
        (void)calc;
    }
    // The point is in screen coordinates, so the window's corner is subtracted first. Within the
    // top 29 rows, offsets up to 40 from the left give HTCLOSE and those from 41 on give
    // HTCAPTION. The order of the two tests matters, as the second takes whatever the first left
    // of the band. Everything below goes to the base class, which finds the client area and the
    // sizing edges.
    afx_msg LRESULT OnNcHitTest(CPoint p) {
        RECT wr;
        GetWindowRect(&wr);
        if (p.y - wr.top < kCaption && p.x - wr.left > 40) return HTCAPTION;
        if (p.y - wr.top < kCaption) return HTCLOSE;
        return CWnd::OnNcHitTest(p);
    }
    // A window DC has its origin at the window's top-left corner, not the client's, so the band
    // starts at (0, 0) and only the window's width has to be worked out. The one-pixel border at
    // the sides and the bottom is not painted.
    afx_msg void OnNcPaint() {
        seen.push_back(WM_NCPAINT);
        HDC dc = ::GetWindowDC(m_hWnd);
        RECT wr;
        GetWindowRect(&wr);
        RECT band{0, 0, wr.right - wr.left, kCaption};
        HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
        ::FillRect(dc, &band, red);
        ::DeleteObject(red);
        ::ReleaseDC(m_hWnd, dc);
    }
    // Fills the whole client, which is needed because the erase handler paints nothing. The text
    // starts at (4, 4) in the client, which is (5, 33) in the window and in a grab of it.
    afx_msg void OnPaint() {
        seen.push_back(WM_PAINT);
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        RECT rc;
        GetClientRect(&rc);
        HBRUSH green = ::CreateSolidBrush(RGB(0, 200, 0));
        ::FillRect(dc, &rc, green);
        ::DeleteObject(green);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(0, 0, 0));
        ::TextOutW(dc, 4, 4, L"한글 창", 4);
        ::EndPaint(m_hWnd, &ps);
    }
    // TRUE reports the background as erased, so no class brush is painted before WM_PAINT. The
    // message map passes a null DC here, so this handler must not use its parameter.
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnMouseLeave() { ++leaves; }
    afx_msg void OnNcMouseLeave() { ++ncLeaves; }
    // Records the message, then lets the base class act on it. The count of these records tells a
    // click in the caption from the end of a move.
    afx_msg void OnNcLButtonUp(UINT hit, CPoint p) {
        seen.push_back(WM_NCLBUTTONUP);
        CWnd::OnNcLButtonUp(hit, p);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SkinnedWindow, CWnd)
    ON_WM_NCCALCSIZE()
    ON_WM_NCHITTEST()
    ON_WM_NCPAINT()
    ON_WM_PAINT()
    VORBEL_WM(WM_ERASEBKGND, *pResult = self->OnEraseBkgnd(nullptr); return true;)
    ON_WM_MOUSELEAVE()
    ON_WM_NCMOUSELEAVE()
    ON_WM_NCLBUTTONUP()
END_MESSAGE_MAP()

// A child that counts its paints, and a parent that resizes it to its own client without a redraw, as a wrapper
// around a list does.
class PaintCounter : public CWnd {
public:
    int paints = 0;

protected:
    // Draws nothing, but still needs the BeginPaint and EndPaint pair: it validates the update
    // region, without which WM_PAINT would keep coming and the count would mean nothing.
    afx_msg void OnPaint() {
        ++paints;
        PAINTSTRUCT ps;
        ::BeginPaint(m_hWnd, &ps);
        ::EndPaint(m_hWnd, &ps);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintCounter, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

class ResizingParent : public CWnd {
public:
    PaintCounter child;

protected:
    // The new client size is handed straight to the child. SWP_NOREDRAW means that this call
    // requests no repaint, so a later paint of the child has to come from the parent's own resize.
    afx_msg void OnSize(UINT type, int cx, int cy) {
        CWnd::OnSize(type, cx, cy);
        // WM_SIZE can arrive while the parent is being created, before the child has a window.
        if (child.m_hWnd)
            ::SetWindowPos(child.m_hWnd, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ResizingParent, CWnd)
    ON_WM_SIZE()
END_MESSAGE_MAP()

class WindowTest : public ::testing::Test {
protected:
    // Destroys the window also after a failed assertion left the test early; the check covers a
    // test that never created it. Pumping afterwards handles what is still queued before the next
    // test starts.
    void TearDown() override {
        if (window.m_hWnd) window.DestroyWindow();
        testing_support::Pump();
    }
    SkinnedWindow window;
};

TEST_F(WindowTest, NonClientCalculationDecidesTheClientArea) {
    ASSERT_TRUE(window.CreateTopLevel(100, 100, 300, 200));
    CRect client;
    window.GetClientRect(&client);
    // One pixel goes at each side, 300 - 2 = 298, and the caption and one pixel at the bottom go
    // from the height, 200 - 29 - 1 = 170.
    EXPECT_EQ(client, CRect(0, 0, 298, 200 - kCaption - 1));
    CPoint origin(0, 0);
    window.ClientToScreen(&origin);
    EXPECT_EQ(origin, CPoint(101, 100 + kCaption));
    // A resize recalculates it.
    window.SetWindowPos(nullptr, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    window.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 398, 250 - kCaption - 1));
}

TEST_F(WindowTest, NonClientAndClientPaintingShowInTheGrab) {
    ASSERT_TRUE(window.CreateTopLevel(50, 60, 240, 160));
    window.ShowWindow(SW_SHOW);
    QImage grab = Grab(window.m_hWnd);
    SaveGrab(grab, QStringLiteral("platform-skinned-window"));
    // The grab covers the whole window, so the points below are window coordinates and the client
    // starts at (1, 29).
    ASSERT_EQ(grab.size(), QSize(240, 160));
    EXPECT_EQ(RgbAt(grab, 5, 5), 0xFF0000u) << "caption band painted by WM_NCPAINT";
    EXPECT_EQ(RgbAt(grab, 120, 120), 0x00C800u) << "client painted by WM_PAINT";
    // The Korean text left dark pixels in its box.
    int dark = 0;
    // The scan starts at the text's origin in the window, (5, 33). A pixel is dark when its green
    // part is below 0x80: the background has 0xC8 there and black text 0.
    for (int y = kCaption + 4; y < kCaption + 20; ++y)
        for (int x = 5; x < 60; ++x) dark += (RgbAt(grab, x, y) & 0xFF00) < 0x8000 ? 1 : 0;
    EXPECT_GT(dark, 10);
    EXPECT_NE(std::find(window.seen.begin(), window.seen.end(), WM_NCPAINT), window.seen.end());
}

TEST_F(WindowTest, HitCodesDecideNonClientMessagesAndCaptionDragMovesTheWindow) {
    ASSERT_TRUE(window.CreateTopLevel(100, 100, 300, 200));
    window.ShowWindow(SW_SHOW);
    POINT start{100 + 150, 100 + 10};
    Mouse(window.m_hWnd, QEvent::MouseButtonPress, start);
    Mouse(window.m_hWnd, QEvent::MouseMove, POINT{start.x + 30, start.y + 20}, Qt::NoButton, Qt::LeftButton);
    Mouse(window.m_hWnd, QEvent::MouseButtonRelease, POINT{start.x + 30, start.y + 20});
    CRect wr;
    window.GetWindowRect(&wr);
    // The press at (250, 110) is 150 pixels from the left edge and 10 from the top, so it hits
    // HTCAPTION and starts a move. The drag by (30, 20) then takes the corner from (100, 100) to
    // (130, 120).
    EXPECT_EQ(wr.TopLeft(), CPoint(130, 120));
    // The button-up that ends a move is not reported as a click.
    EXPECT_EQ(std::count(window.seen.begin(), window.seen.end(), UINT(WM_NCLBUTTONUP)), 0);

    // Over another hit code the buttons arrive as non-client messages with that code.
    Mouse(window.m_hWnd, QEvent::MouseButtonPress, POINT{wr.left + 10, wr.top + 10});
    Mouse(window.m_hWnd, QEvent::MouseButtonRelease, POINT{wr.left + 10, wr.top + 10});
    // An offset of (10, 10) from the moved window's corner is HTCLOSE, which starts no move, so
    // the release is reported. The count was 0 before, so exactly this click is counted.
    EXPECT_EQ(std::count(window.seen.begin(), window.seen.end(), UINT(WM_NCLBUTTONUP)), 1);
}

TEST_F(WindowTest, SizingEdgeResizesWithinTheMinimumTrackSize) {
    ASSERT_TRUE(window.CreateTopLevel(100, 100, 300, 200));
    window.ShowWindow(SW_SHOW);
    // The bottom-right corner of a sizable window is a sizing hit code by default.
    POINT corner{100 + 299, 100 + 199};
    // (399, 299) is the last pixel inside the window, as right and bottom edges are exclusive. It
    // lies below the caption band, so the window's own hit test passes it on to the base class.
    EXPECT_EQ(::SendMessageW(window.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTBOTTOMRIGHT);
    Mouse(window.m_hWnd, QEvent::MouseButtonPress, corner);
    Mouse(window.m_hWnd, QEvent::MouseMove, POINT{corner.x + 50, corner.y + 40}, Qt::NoButton, Qt::LeftButton);
    Mouse(window.m_hWnd, QEvent::MouseButtonRelease, POINT{corner.x + 50, corner.y + 40});
    CRect wr;
    window.GetWindowRect(&wr);
    // The top-left corner stays, and the drag of (50, 40) moves the right edge from 400 to 450 and
    // the bottom from 300 to 340.
    EXPECT_EQ(wr, CRect(100, 100, 450, 340));
}

TEST_F(WindowTest, WindowRegionIsRecordedAndMasksTheWidget) {
    ASSERT_TRUE(window.CreateTopLevel(10, 10, 100, 80));
    HRGN rgn = ::CreateRoundRectRgn(0, 0, 101, 81, 14, 14);
    // By the Win32 rule the window owns the region after this call, so the test deletes only its
    // own copy and must not use this handle again.
    window.SetWindowRgn(rgn, TRUE);
    // GetWindowRgn fills a region that already exists, so an empty one is made first.
    HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(window.GetWindowRgn(copy), ERROR);
    EXPECT_FALSE(::PtInRegion(copy, 0, 0)) << "the rounded corner is cut away";
    EXPECT_TRUE(::PtInRegion(copy, 50, 40));
    auto* rec = platform::detail::FindLive(window.m_hWnd);
    ASSERT_NE(rec, nullptr);
    EXPECT_FALSE(rec->frame->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(rec->frame->mask().contains(QPoint(50, 40)));
    ::DeleteObject(copy);
}

TEST_F(WindowTest, LayeredAlphaBecomesWindowOpacityAndLeavingLayeringMakesItOpaque) {
    ASSERT_TRUE(window.CreateTopLevel(10, 10, 100, 80));
    auto* rec = platform::detail::FindLive(window.m_hWnd);
    // The order matters: the alpha is refused while WS_EX_LAYERED is missing and accepted once the
    // style is set.
    EXPECT_FALSE(window.SetLayeredWindowAttributes(0, 128, LWA_ALPHA)) << "only layered windows take an alpha";
    window.ModifyStyleEx(0, WS_EX_LAYERED);
    ASSERT_TRUE(window.SetLayeredWindowAttributes(0, 128, LWA_ALPHA));
    EXPECT_NEAR(rec->frame->windowOpacity(), 128 / 255.0, 0.01);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(window.m_hWnd, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
    window.ModifyStyleEx(WS_EX_LAYERED, 0);
    EXPECT_DOUBLE_EQ(rec->frame->windowOpacity(), 1.0);
}

TEST_F(WindowTest, CaptureRoutesMouseToItsWindowAndLeaveIsReportedOnce) {
    ASSERT_TRUE(window.CreateTopLevel(100, 100, 200, 150));
    window.ShowWindow(SW_SHOW);
    POINT inside{100 + 100, 100 + 80};
    // Puts the pointer over the client area before tracking is asked for, as leaving can only be
    // reported for a pointer that is inside.
    Mouse(window.m_hWnd, QEvent::MouseMove, inside, Qt::NoButton);
    TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, window.m_hWnd, 0};
    ASSERT_TRUE(::TrackMouseEvent(&tme));
    Mouse(window.m_hWnd, QEvent::MouseMove, POINT{inside.x + 5, inside.y}, Qt::NoButton);
    // Handles whatever is queued, so that a wrongly sent leave message would be counted before the
    // check.
    testing_support::Pump();
    EXPECT_EQ(window.leaves, 0);
    // Moving into the non-client caption leaves the client area.
    Mouse(window.m_hWnd, QEvent::MouseMove, POINT{100 + 100, 100 + 5}, Qt::NoButton);
    ASSERT_TRUE(WaitFor([&] { return window.leaves == 1; }));
    Mouse(window.m_hWnd, QEvent::MouseMove, POINT{100 + 120, 100 + 5}, Qt::NoButton);
    testing_support::Pump();
    EXPECT_EQ(window.leaves, 1) << "tracking ends with the report";

    // Non-client tracking reports leaving the non-client area.
    TRACKMOUSEEVENT nc{sizeof(nc), TME_LEAVE | TME_NONCLIENT, window.m_hWnd, 0};
    // The pointer is at (220, 105), in the caption, when this tracking starts. The move to the
    // client area that follows is therefore a leave of the non-client area.
    ASSERT_TRUE(::TrackMouseEvent(&nc));
    Mouse(window.m_hWnd, QEvent::MouseMove, inside, Qt::NoButton);
    ASSERT_TRUE(WaitFor([&] { return window.ncLeaves == 1; }));

    // SetCapture returns the window that held the capture before, and here there was none.
    EXPECT_EQ(::SetCapture(window.m_hWnd), nullptr);
    EXPECT_EQ(::GetCapture(), window.m_hWnd);
    ::ReleaseCapture();
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(WindowTest, ShowStatesAndActivation) {
    ASSERT_TRUE(window.CreateTopLevel(100, 100, 200, 150));
    EXPECT_FALSE(window.IsWindowVisible());
    window.ShowWindow(SW_SHOWNA);
    EXPECT_TRUE(window.IsWindowVisible());
    EXPECT_NE(::GetActiveWindow(), window.m_hWnd) << "shown without activation";
    window.ShowWindow(SW_SHOW);
    EXPECT_EQ(::GetActiveWindow(), window.m_hWnd);
    EXPECT_EQ(::GetFocus(), window.m_hWnd);
    window.ShowWindow(SW_MAXIMIZE);
    EXPECT_TRUE(window.IsZoomed());
    MONITORINFO mi{sizeof(mi), {}, {}, 0};
    ::GetMonitorInfoW(::MonitorFromWindow(window.m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
    CRect wr;
    window.GetWindowRect(&wr);
    // A maximized window fills the monitor's work area, which leaves out panels, and not the whole
    // monitor.
    EXPECT_EQ(wr, CRect(mi.rcWork));
    window.ShowWindow(SW_RESTORE);
    EXPECT_FALSE(window.IsZoomed());
    window.GetWindowRect(&wr);
    // The rectangle from before maximizing comes back: 100 + 200 = 300 and 100 + 150 = 250.
    EXPECT_EQ(wr, CRect(100, 100, 300, 250));
    window.ShowWindow(SW_HIDE);
    EXPECT_FALSE(window.IsWindowVisible());
    EXPECT_NE(::GetActiveWindow(), window.m_hWnd);
}

// A window asked to be wider or higher than the screens takes their size, and its surface no more; a hidden window
// lets its surface go and has a fresh one, painted whole, when it shows again.
TEST_F(WindowTest, NoWindowIsLargerThanTheScreensAndAHiddenOneHoldsNoSurface) {
    ASSERT_TRUE(window.CreateTopLevel(0, 0, 100, 60));
    window.ShowWindow(SW_SHOWNA);
    const int screensWide = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int screensHigh = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Looks the record up again at each call, so it reads the surface as it is at that moment.
    const auto surface = [&] { return platform::detail::Find(window.m_hWnd)->surface.size(); };
    struct Case {
        int width, height;
    };
    // One size meant to fit, two that are too wide and one that is too high. On a screen of 1920 x
    // 1080, 40'000 x 40 would become 1920 x 40, while 200 x 40 would stay as it is.
    const Case cases[] = {{200, 40}, {40'000, 40}, {1'000'000, 40}, {300, 1'000'000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        window.SetWindowPos(nullptr, -1000, 10, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
        CRect rect;
        window.GetWindowRect(&rect);
        EXPECT_EQ(rect.Width(), std::min(c.width, screensWide));
        EXPECT_EQ(rect.Height(), std::min(c.height, screensHigh));
        EXPECT_EQ(surface(), QSize(rect.Width(), rect.Height()));

        window.ShowWindow(SW_HIDE);
        EXPECT_TRUE(surface().isEmpty());
        window.ShowWindow(SW_SHOWNA);
        EXPECT_EQ(surface(), QSize(rect.Width(), rect.Height()));
    }
    window.SetWindowPos(nullptr, 0, 0, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    // Setting WS_VISIBLE through the style shows the window without ShowWindow, so that path has
    // to make a new surface too.
    const std::pair<const char*, std::function<void()>> shows[] = {
        {"shown", [&] { window.ShowWindow(SW_SHOWNA); }},
        {"shown by its style",
         [&] { ::SetWindowLongPtrW(window.m_hWnd, GWL_STYLE, LONG_PTR(window.GetStyle() | WS_VISIBLE)); }},
    };
    for (const auto& [how, show] : shows) {
        SCOPED_TRACE(how);
        window.ShowWindow(SW_HIDE);
        show();
        EXPECT_EQ(surface(), QSize(200, 150));
        // Paints at once, so the grab does not depend on a paint message still waiting in the
        // queue.
        window.UpdateWindow();
        const QImage grab = Grab(window.m_hWnd);
        SaveGrab(grab, "window_shown_again");
        // The point is below the caption and so in the client. Its green can only come from a new
        // WM_PAINT, since hiding let the old surface go.
        EXPECT_EQ(RgbAt(grab, 100, 100), 0x00C800u) << "painted whole when shown again";
    }
}

TEST(WindowResize, AChildResizedWithoutARedrawRepaintsWithItsResizedParent) {
    ResizingParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                nullptr));
    ASSERT_TRUE(parent.child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &parent, 1));
    ASSERT_TRUE(WaitFor([&] { return parent.child.paints > 0; }));
    testing_support::Pump();
    // The first paint has been waited for and the queue emptied, so from here on the count shows
    // just what the resize causes.
    parent.child.paints = 0;
    parent.MoveWindow(0, 0, 400, 300);
    EXPECT_TRUE(WaitFor([&] { return parent.child.paints > 0; })) << "the child shows its new size";
    CRect child;
    parent.child.GetClientRect(&child);
    // The parent is a plain pop-up without a border, so its client is the full 400 x 300 and the
    // child gets the same.
    EXPECT_EQ(child.Size(), CSize(400, 300));
    parent.DestroyWindow();
}

// An icon resource of one colour.
HICON PlainIcon(UINT id, int size, std::uint32_t argb) {
    platform::ImageResource icon;
    icon.id = id;
    icon.width = icon.height = size;
    // The size is widened before multiplying, so the pixel count is worked out as a size_t. The
    // colour is 0xAARRGGBB.
    icon.argb.assign(static_cast<std::size_t>(size) * size, argb);
    platform::RegisterIcon(icon);
    return platform::LoadResourceIcon(id);
}

// The colour of the icon the window gives the desktop, at a size.
QRgb ShownIconColour(HWND hwnd, int size) {
    // Returns 0 for a window without a widget or an icon. That cannot pass for an expected colour,
    // since those all have an alpha of 0xFF.
    QWidget* widget = testing_support::FrameWidgetOf(hwnd);
    if (!widget || widget->windowIcon().isNull())
        return 0;
    return widget->windowIcon().pixmap(QSize(size, size)).toImage().pixel(size / 2, size / 2);
}

TEST(WindowIcon, AWindowShowsItsOwnIconsElseItsClassesElseTheProgramsAndSoDoOwnedDialogs) {
    // The program's icon is the one of the lowest id.
    const HICON program = PlainIcon(7, 32, 0xFF0000FF);
    const HICON classIcon = PlainIcon(8, 32, 0xFF00FF00);
    const HICON big = PlainIcon(9, 32, 0xFFFF0000);
    const HICON small = PlainIcon(10, 16, 0xFFFFFF00);
    ASSERT_TRUE(program && classIcon && big && small);
    struct Case {
        const char* what;
        HICON classIcon;
        bool owned;
        bool ownIcons;  // sets a big and a small icon of its own
        QRgb big, small;
    };
    // Where one 32-pixel icon serves both sizes, the same colour is expected twice. Different
    // colours at 32 and 16 show that the big and the small icon are kept apart.
    const Case cases[] = {
        {"its own big and small icons", classIcon, false, true, 0xFFFF0000, 0xFFFFFF00},
        {"its class's icon", classIcon, false, false, 0xFF00FF00, 0xFF00FF00},
        {"neither: the program's", nullptr, false, false, 0xFF0000FF, 0xFF0000FF},
        {"an owned dialog with neither: the program's", nullptr, true, false, 0xFF0000FF, 0xFF0000FF},
        {"an owned dialog with its own", nullptr, true, true, 0xFFFF0000, 0xFFFFFF00},
    };
    CWnd owner;
    ASSERT_TRUE(
        owner.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP | WS_CAPTION, 0, 0, 200, 100, nullptr, nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWnd window;
        ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0, nullptr, nullptr, c.classIcon), L"window",
                                    WS_POPUP | WS_CAPTION, 20, 20, 200, 100, c.owned ? owner.m_hWnd : nullptr,
                                    nullptr));
        if (c.ownIcons) {
            // Null is expected even in the case whose class has an icon: SetIcon returns the
            // window's own previous icon, not the one it was showing. The program's icon is set
            // first so that the next call has something to replace.
            EXPECT_EQ(window.SetIcon(program, TRUE), nullptr);
            EXPECT_EQ(window.SetIcon(big, TRUE), program) << "the icon it replaced";
            // FALSE picks the small icon, which is still unset although the big one has been set
            // twice.
            EXPECT_EQ(window.SetIcon(small, FALSE), nullptr);
            EXPECT_EQ(window.GetIcon(TRUE), big);
            EXPECT_EQ(window.GetIcon(FALSE), small);
        }
        window.ShowWindow(SW_SHOWNOACTIVATE);
        EXPECT_EQ(ShownIconColour(window.m_hWnd, 32), c.big);
        EXPECT_EQ(ShownIconColour(window.m_hWnd, 16), c.small);
        // The owned window goes before the next case and before its owner, which is destroyed
        // after the loop.
        window.DestroyWindow();
    }
    owner.DestroyWindow();
}

}  // namespace
