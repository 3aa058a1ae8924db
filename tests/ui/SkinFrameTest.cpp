// The skinned frame on a real window: the client area it leaves, its hit testing, the caption buttons pressed,
// moved away from and released, the maximised look, the opacity slider, the rounded region and the painting.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/SkinFrame.h"
#include "ui/UiMessages.h"

namespace {

using namespace ui_testing;
using testing_support::Grab;
using testing_support::Mouse;
using testing_support::Pump;
using testing_support::RgbAt;
using testing_support::SaveGrab;

// The visible style lets a window paint and take its activation messages as soon as it is created.
// Both box bits are needed by tests that expect a minimise and a maximise button beside the close
// button.
constexpr DWORD kSizable = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE;

// A top-level window that feeds its skinned frame the way skinned windows do, and counts WM_CLOSE.
class FrameHost : public CWnd {
public:
    // The look is chosen before the window exists, because creating the window already sends
    // WM_NCCALCSIZE to the frame, and the bottom inset depends on the look.
    explicit FrameHost(bool mainStyle = true) : m_frame(this, FALSE) { m_frame.m_bMainStyle = mainStyle; }
    // The window has to go here and not in the CWnd destructor. DestroyWindow still sends
    // messages, and at this point WindowProc and m_frame are alive to take them.
    ~FrameHost() override {
        if (m_hWnd)
            DestroyWindow();
    }
    // The window is created at 200 x 100 and then moved to the wanted size, so a caller must ask
    // for something other than 200 x 100 or no change of size happens. On failure m_hWnd stays
    // null and the destructor has nothing to destroy.
    bool Open(DWORD style = kSizable, int width = 320, int height = 200) {
        if (!CreateEx(0,
                      AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                          static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH))),
                      L"host", style, 100, 100, 200, 100, nullptr, nullptr))
            return false;
        // The skinned client area is calculated from the first change of size on, as for every skinned window.
        MoveWindow(100, 100, width, height);
        return true;
    }
    // Takes a point counted from the window's top left corner, not the client's, so caption points
    // are positive: at (100, 100) the point (60, 20) becomes (160, 120). The result goes stale
    // once the window moves or is maximised.
    POINT Screen(POINT windowPoint) const {
        RECT w;
        ::GetWindowRect(m_hWnd, &w);
        return POINT{w.left + windowPoint.x, w.top + windowPoint.y};
    }
    // For the close button of a 320 wide window, (300, 7) to (315, 21), integer division gives
    // (307, 14).
    static POINT Centre(const CRect& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    CSkinFrame m_frame;
    int m_closes = 0;

protected:
    // The frame sees a queued message first. When it returns TRUE the message is not dispatched,
    // so WindowProc never gets it.
    BOOL PreTranslateMessage(MSG* msg) override {
        if (m_frame.PreTranslateMessage(msg))
            return TRUE;
        return CWnd::PreTranslateMessage(msg);
    }
    // Messages the frame settles alone return at once. The others go on to CWnd, either before the
    // frame's work (WM_SIZE) or after it (WM_NCCALCSIZE and an unclaimed WM_NCHITTEST).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_NCPAINT:
                // CWnd is left out on purpose: the default handling would draw the system caption
                // and border over the skin.
                m_frame.PaintFrame();
                return 0;
            case WM_NCACTIVATE:
                // The flag is set before painting so that the frame is drawn in its new state.
                // Returning TRUE lets a deactivation go ahead, and skipping the default keeps the
                // system caption from being drawn.
                m_frame.m_bActive = wParam != 0;
                m_frame.PaintFrame();
                return TRUE;
            case WM_NCCALCSIZE:
                // When wParam is FALSE, lParam points to a plain RECT, not to NCCALCSIZE_PARAMS.
                // The flag is passed along with the pointer so the frame can tell which one it
                // has.
                m_frame.OnNcCalcSize(static_cast<BOOL>(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
                break;
            case WM_SIZE: {
                // The buttons are laid out after CWnd has handled the new size. Their places count
                // from the right edge, so a layout for the old width would leave them, and their
                // hit testing, in the wrong spot.
                LRESULT result = CWnd::WindowProc(message, wParam, lParam);
                m_frame.LayoutButtons();
                return result;
            }
            case WM_NCHITTEST: {
                LRESULT hit = m_frame.NcHitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
                // Zero means the frame makes no claim on the point, and the default hit test
                // decides.
                if (hit)
                    return hit;
                break;
            }
            case UWM_SKINFRAME_UPDATE:
                m_frame.ApplyOpacity();
                return 0;
            case WM_CLOSE:
                // The message is swallowed, so the window survives and a test can go on to read
                // the count, which also shows a close that arrives twice.
                ++m_closes;
                return 0;
            default:
                break;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The skin-colour mode of the skin state, for one test.
class SkinColorMode {
public:
    // The skin manager is one shared object, so its old values are saved before they are
    // overwritten. Declare this before the window: the window is then created with the mode set
    // and destroyed before the mode is put back.
    SkinColorMode(bool on, Gdiplus::ARGB color = 0xFF204080) {
        CSkinMngr* skin = CSkinMngr::GetInstance();
        m_on = skin->m_bUseSkinColor;
        m_color = skin->m_skinColor;
        skin->m_bUseSkinColor = on;
        skin->m_skinColor = color;
    }
    // Restoring in the destructor also covers a failed ASSERT, which leaves the test early and
    // would otherwise pass the colour on to later tests.
    ~SkinColorMode() {
        CSkinMngr::GetInstance()->m_bUseSkinColor = m_on;
        CSkinMngr::GetInstance()->m_skinColor = m_color;
    }

private:
    bool m_on;
    Gdiplus::ARGB m_color;
};

TEST(SkinFrame, ClientAreaStartsBelowTheCaptionInsideOnePixelSides) {
    // The skin is built from the home, so the home has to be declared first; it is then also
    // destroyed last.
    TempHome home;
    TestSkin skin(home);
    struct Case {
        const char* name;
        bool mainStyle;
        DWORD style;
        // The main look keeps a 9 pixel bottom border, so a 300 x 220 window has a 298 x 182
        // client area. A pop-up keeps 1 pixel and gets 298 x 190.
        int bottomInset;
    };
    const Case cases[] = {
        {"main, sizable", true, kSizable, 9},
        {"pop-up, sizable", false, kSizable, 1},
        {"pop-up, dialog frame", false, WS_POPUP | WS_CAPTION | WS_VISIBLE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameHost host(c.mainStyle);
        ASSERT_TRUE(host.Open(c.style, 300, 220));
        CRect window, client;
        host.GetWindowRect(&window);
        host.GetClientRect(&client);
        // Both corners are converted, so the client and window rectangles are in screen
        // coordinates and their differences are the insets.
        host.ClientToScreen(&client);
        EXPECT_EQ(client.top - window.top, 29);
        EXPECT_EQ(client.left - window.left, 1);
        EXPECT_EQ(window.right - client.right, 1);
        EXPECT_EQ(window.bottom - client.bottom, c.bottomInset);
    }
}

TEST(SkinFrame, HitTestTakesButtonsThenSliderThenTheCaptionBand) {
    TempHome home;
    TestSkin skin(home);
    FrameHost host;
    ASSERT_TRUE(host.Open());
    const CSkinFrame& f = host.m_frame;
    const int w = 320;
    // Buttons 15 wide from 5 pixels off the right edge, 1 apart, 7 from the top.
    EXPECT_EQ(f.m_closeRect, CRect(w - 20, 7, w - 5, 21));
    // Right edges are exclusive: this button covers x 284 to 298 and the close button starts at
    // 300, which leaves pixel 299 as the gap.
    EXPECT_EQ(f.m_maxRect, CRect(w - 36, 7, w - 21, 21));
    EXPECT_EQ(f.m_minRect, CRect(w - 52, 7, w - 37, 21));
    // The bar is 34 pixels wide, from 213 up to 247. The opacity test's click offsets are worked
    // out from that width.
    EXPECT_EQ(f.m_sliderBarRect, CRect(w - 107, 9, w - 73, 21));

    struct Case {
        int x, y;
        bool resizable;
        LRESULT expected;
    };
    // The fixed cases mark the ends of the caption band: x 9 is inside while x 8 and w - 5 are
    // not. Row 29 is the first client row, so the frame claims nothing there.
    const Case cases[] = {
        {w - 12, 14, true, HTCLOSE},
        {w - 28, 14, true, HTMAXBUTTON},
        {w - 44, 14, true, HTMINBUTTON},
        {w - 90, 15, true, HTSKINSLIDER},
        {w - 12, 24, true, HTCAPTION},  // below the buttons, still in the band
        {9, 7, true, HTCAPTION},
        {30, 6, true, HTTOP},  // the top 7 pixels of a resizable window are its sizing edge
        {9, 0, false, HTCAPTION},
        {8, 15, false, 0},  // a fixed window leaves its edges to the default
        {w - 5, 24, false, 0},
        {40, 29, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << (c.resizable ? " resizable" : " fixed"));
        // Setting the flag on the frame tries both kinds of window without creating a second one.
        // It is set for each case, so the order of the cases does not matter.
        host.m_frame.m_bResizable = c.resizable;
        EXPECT_EQ(host.m_frame.NcHitTest(host.Screen(POINT{c.x, c.y})), c.expected);
    }
}

TEST(SkinFrame, AResizableFrameSizesFromEveryEdgeAndLongCorners) {
    TempHome home;
    TestSkin skin(home);
    const int w = 320, h = 200;
    struct Case {
        int x, y;
        LRESULT expected;
    };
    // The sides are 4 pixels deep, the top 7 and the bottom 9, and a corner reaches 16 pixels
    // along its edges. So (15, h - 8) is a bottom left corner, being under 16 from the left and
    // inside the bottom border, while (150, h - 8) would be plain bottom. In the caption rows the
    // sides widen to meet the band, which starts at x 9.
    const Case cases[] = {
        {0, 100, HTLEFT},
        {3, 100, HTLEFT},
        {4, 100, 0},  // inside: the client's
        {w - 1, 100, HTRIGHT},
        {w - 4, 100, HTRIGHT},
        {w - 5, 100, 0},
        {150, 0, HTTOP},
        {150, 6, HTTOP},
        {150, h - 9, HTBOTTOM},  // the whole bottom border
        {150, h - 1, HTBOTTOM},
        {8, 20, HTLEFT},
        {w - 5, 24, HTRIGHT},  // caption rows beside the band
        {3, 3, HTTOPLEFT},
        {15, 2, HTTOPLEFT},
        {2, 15, HTTOPLEFT},
        {w - 3, 3, HTTOPRIGHT},
        {w - 16, 2, HTTOPRIGHT},
        {w - 2, 15, HTTOPRIGHT},
        {3, h - 3, HTBOTTOMLEFT},
        {15, h - 8, HTBOTTOMLEFT},
        {0, h - 16, HTBOTTOMLEFT},
        {w - 3, h - 3, HTBOTTOMRIGHT},
        {w - 8, h - 6, HTBOTTOMRIGHT},
        {w - 16, h - 9, HTBOTTOMRIGHT},
        {w - 1, h - 16, HTBOTTOMRIGHT},
    };
    FrameHost host;
    ASSERT_TRUE(host.Open(kSizable, w, h));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(host.m_frame.NcHitTest(host.Screen(POINT{c.x, c.y})), c.expected);
    }
    // Maximised, a window has no edges to size.
    host.ShowWindow(SW_MAXIMIZE);
    CRect maximised;
    host.GetWindowRect(&maximised);
    // On the normal window these two points would be the bottom right corner and the left edge.
    EXPECT_EQ(host.m_frame.NcHitTest(CPoint(maximised.right - 3, maximised.bottom - 3)), 0);
    EXPECT_EQ(host.m_frame.NcHitTest(CPoint(maximised.left, maximised.top + 100)), 0);
}

TEST(SkinFrame, CloseActsOnlyWhenReleasedOverItAndPostsOneClose) {
    TempHome home;
    TestSkin skin(home);
    FrameHost host;
    ASSERT_TRUE(host.Open());
    // Both points are worked out once, as the window does not move in this test. The caption point
    // lies in the band, left of the slider and the buttons.
    const POINT close = host.Screen(FrameHost::Centre(host.m_frame.m_closeRect));
    const POINT caption = host.Screen(POINT{60, 20});

    Mouse(host.m_hWnd, QEvent::MouseButtonPress, close, Qt::LeftButton);
    EXPECT_EQ(host.m_frame.m_nPressedPart, CSkinFrame::PRESSED_CLOSE);
    // Without the capture, a move or release away from the button could go to another window and
    // the button would stay pressed.
    EXPECT_EQ(::GetCapture(), host.m_hWnd);
    QImage pressed = Grab(host.m_hWnd);
    // Taking away 100 turns the screen point back into an image point, as the host opened at (100,
    // 100). Cell 2 is the pressed picture, and the mask drops the alpha byte, which the grabbed
    // colour does not have.
    EXPECT_EQ(RgbAt(pressed, close.x - 100, close.y - 100), kCloseCells[2] & 0xFFFFFF);
    Mouse(host.m_hWnd, QEvent::MouseMove, caption, Qt::NoButton, Qt::LeftButton);
    Mouse(host.m_hWnd, QEvent::MouseButtonRelease, caption, Qt::LeftButton);
    // The close is posted, so the queue has to run before the count means anything. Without this
    // the check for 0 would pass even if a close were waiting.
    Pump();
    EXPECT_EQ(host.m_closes, 0);
    EXPECT_EQ(host.m_frame.m_nPressedPart, CSkinFrame::PRESSED_NONE);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(host.m_frame.m_nCloseState, 0);

    Mouse(host.m_hWnd, QEvent::MouseButtonPress, close, Qt::LeftButton);
    Mouse(host.m_hWnd, QEvent::MouseButtonRelease, close, Qt::LeftButton);
    Pump(50);
    EXPECT_EQ(host.m_closes, 1);
}

TEST(SkinFrame, MaximisedWindowShowsTheRestoreCellsAndIsNotDraggedByItsCaption) {
    TempHome home;
    TestSkin skin(home);
    FrameHost host;
    ASSERT_TRUE(host.Open());
    // The maximise state is also the index of the cell painted: 0 is normal and 2 pressed, 3 is
    // normal while maximised, and 5 is both hovered and pressed while maximised.
    const POINT max = host.Screen(FrameHost::Centre(host.m_frame.m_maxRect));
    Mouse(host.m_hWnd, QEvent::MouseButtonPress, max, Qt::LeftButton);
    EXPECT_EQ(host.m_frame.m_nMaxState, 2);
    Mouse(host.m_hWnd, QEvent::MouseButtonRelease, max, Qt::LeftButton);
    ASSERT_TRUE(host.IsZoomed());
    EXPECT_EQ(host.m_frame.m_nMaxState, 3);
    CRect maxRect = host.m_frame.m_maxRect;  // laid out again for the new width
    QImage restored = Grab(host.m_hWnd);
    SaveGrab(restored, "skinframe-maximised");
    EXPECT_EQ(RgbAt(restored, maxRect.left + 3, maxRect.top + 3), kMaxCells[3] & 0xFFFFFF);

    // Maximising moves both the window's origin and the button, so the point is worked out again
    // from the new rectangle.
    const POINT hover = host.Screen(FrameHost::Centre(maxRect));
    Mouse(host.m_hWnd, QEvent::MouseMove, hover);
    EXPECT_EQ(host.m_frame.m_nMaxState, 5);
    EXPECT_EQ(RgbAt(Grab(host.m_hWnd), maxRect.left + 3, maxRect.top + 3), kMaxCells[5] & 0xFFFFFF);

    CRect before;
    host.GetWindowRect(&before);
    const POINT caption = host.Screen(POINT{60, 20});
    Mouse(host.m_hWnd, QEvent::MouseButtonPress, caption, Qt::LeftButton);
    // A move of 40 by 30 pixels with the button held would carry a normal window along.
    Mouse(host.m_hWnd, QEvent::MouseMove, POINT{caption.x + 40, caption.y + 30}, Qt::NoButton, Qt::LeftButton);
    Mouse(host.m_hWnd, QEvent::MouseButtonRelease, POINT{caption.x + 40, caption.y + 30}, Qt::LeftButton);
    CRect after;
    host.GetWindowRect(&after);
    EXPECT_EQ(after, before);

    Mouse(host.m_hWnd, QEvent::MouseButtonPress, hover, Qt::LeftButton);
    EXPECT_EQ(host.m_frame.m_nMaxState, 5);
    Mouse(host.m_hWnd, QEvent::MouseButtonRelease, hover, Qt::LeftButton);
    EXPECT_FALSE(host.IsZoomed());
    EXPECT_EQ(host.m_frame.m_nMaxState, 0);
}

TEST(SkinFrame, OpacityNeverGoesBelowAlpha25AndStopsLayeringAbove240) {
    TempHome home;
    TestSkin skin(home);
    FrameHost host;
    ASSERT_TRUE(host.Open());
    EXPECT_FALSE(host.GetExStyle() & WS_EX_LAYERED);
    const CRect bar = host.m_frame.m_sliderBarRect;
    // The opacity is offset * 100 / 34, cut to a whole number, and the alpha is opacity * 255 /
    // 100 with a floor of 25. Offset 32 gives 94 and alpha 239. Offset 33 gives 97 and 247, which
    // is above 240, so the window stops being layered.
    struct Case {
        int offset;  // from the bar's left edge
        int opacity;
        bool layered;
        BYTE alpha;
    };
    const Case cases[] = {
        // In an order that never lands on the thumb where the previous click left it.
        {0, 0, true, 25}, {32, 94, true, 239}, {5, 14, true, 35}, {33, 97, false, 0}, {17, 50, true, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // A click on the bar jumps there without taking the mouse.
        const POINT at = host.Screen(POINT{bar.left + c.offset, 15});
        Mouse(host.m_hWnd, QEvent::MouseButtonPress, at, Qt::LeftButton);
        // A press on the thumb starts a drag and takes the capture, so this also proves that the
        // click hit the bar itself.
        EXPECT_EQ(::GetCapture(), nullptr);
        Mouse(host.m_hWnd, QEvent::MouseButtonRelease, at, Qt::LeftButton);
        Pump();
        EXPECT_EQ(host.m_frame.m_nOpacity, c.opacity);
        EXPECT_EQ((host.GetExStyle() & WS_EX_LAYERED) != 0, c.layered);
        BYTE alpha = 0;
        DWORD flags = 0;
        // The attributes can be read only from a layered window; the call fails on any other.
        if (c.layered) {
            ASSERT_TRUE(::GetLayeredWindowAttributes(host.m_hWnd, nullptr, &alpha, &flags));
            EXPECT_EQ(alpha, c.alpha);
            EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
        }
    }
    // Dragging the thumb past the left end gives alpha 25, not 0.
    const POINT thumb = host.Screen(FrameHost::Centre(host.m_frame.m_sliderThumbRect));
    Mouse(host.m_hWnd, QEvent::MouseButtonPress, thumb, Qt::LeftButton);
    EXPECT_EQ(host.m_frame.m_nPressedPart, CSkinFrame::PRESSED_THUMB);
    // The pointer ends 30 pixels left of the bar, so the position has to be clamped: the opacity
    // stops at 0 and does not go negative.
    Mouse(host.m_hWnd, QEvent::MouseMove, host.Screen(POINT{bar.left - 30, 15}), Qt::NoButton, Qt::LeftButton);
    Mouse(host.m_hWnd, QEvent::MouseButtonRelease, host.Screen(POINT{bar.left - 30, 15}), Qt::LeftButton);
    Pump();
    EXPECT_EQ(host.m_frame.m_nOpacity, 0);
    BYTE alpha = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(host.m_hWnd, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 25);
    // At opacity 0 the thumb hangs 4 pixels over the bar's end: with the bar at 213 it starts at
    // 209.
    EXPECT_EQ(host.m_frame.m_sliderThumbRect.left, bar.left - 4);
}

TEST(SkinFrame, RegionRoundsCornersWithDiameter14OnlyForTheMainLookWithoutSkinColour) {
    TempHome home;
    TestSkin skin(home);
    struct Case {
        const char* name;
        bool mainStyle;
        bool skinColor;
        bool bigCorners;  // diameter 14, else 6
        bool roundedBottom;
    };
    // Only a pop-up in the skin colour keeps square bottom corners; the top corners are rounded in
    // every case.
    const Case cases[] = {
        {"main window", true, false, true, true},
        {"main window, skin colour", true, true, false, true},
        {"pop-up", false, false, false, true},
        {"pop-up, skin colour", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkinColorMode mode(c.skinColor);
        FrameHost host(c.mainStyle);
        ASSERT_TRUE(host.Open(kSizable, 300, 200));
        CRgn region;
        // GetWindowRgn copies into a region that must already exist, so an empty one is made
        // first. ERROR would mean that the window has no region at all.
        region.CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(host.GetWindowRgn(region), ERROR);
        const int w = 300, h = 200;
        // (1, 1) lies outside a circle of diameter 14 in the corner and inside one of diameter 6.
        const POINT top[] = {{1, 1}, {w - 2, 1}};
        // The middle of pixel (1, 1) is about 7.8 from the centre (7, 7) of the large corner,
        // beyond its radius of 7. It is about 2.1 from the centre (3, 3) of the small one, within
        // its radius of 3.
        const POINT bottom[] = {{1, h - 2}, {w - 2, h - 2}};
        for (POINT p : top)
            EXPECT_EQ(region.PtInRegion(p) != FALSE, !c.bigCorners) << p.x << "," << p.y;
        for (POINT p : bottom)
            EXPECT_EQ(region.PtInRegion(p) != FALSE, !c.bigCorners || !c.roundedBottom);
        EXPECT_FALSE(region.PtInRegion(0, 0));
        EXPECT_FALSE(region.PtInRegion(w - 1, 0));
        EXPECT_EQ(region.PtInRegion(0, h - 1) != FALSE, !c.roundedBottom);
        EXPECT_EQ(region.PtInRegion(w - 1, h - 1) != FALSE, !c.roundedBottom);
        // The straight part of the top edge starts one radius in, at x 7 or x 3.
        EXPECT_TRUE(region.PtInRegion(c.bigCorners ? 7 : 3, 0));
        EXPECT_TRUE(region.PtInRegion(w / 2, h / 2));
    }
}

TEST(SkinFrame, PaintsTheSkinImagesOrTheSkinColour) {
    TempHome home;
    TestSkin skin(home);
    {
        // Each look gets its own block, so its window is destroyed before the next one opens at
        // the same place.
        FrameHost main(true);
        ASSERT_TRUE(main.Open());
        QImage grab = Grab(main.m_hWnd);
        SaveGrab(grab, "skinframe-main");
        EXPECT_EQ(RgbAt(grab, 100, 3), kCaptionColor & 0xFFFFFF);
        EXPECT_EQ(RgbAt(grab, 0, 100), kSideColor & 0xFFFFFF);
        EXPECT_EQ(RgbAt(grab, 319, 100), kSideColor & 0xFFFFFF);
        // Row 195 lies in the main look's bottom border, rows 191 to 199 of 200.
        EXPECT_EQ(RgbAt(grab, 100, 195), kBottomColor & 0xFFFFFF);
        const CRect close = main.m_frame.m_closeRect;
        EXPECT_EQ(RgbAt(grab, close.left + 2, close.top + 2), kCloseCells[0] & 0xFFFFFF);
        const CRect thumb = main.m_frame.m_sliderThumbRect;
        EXPECT_EQ(RgbAt(grab, thumb.left + 4, thumb.top + 4), kThumbColor & 0xFFFFFF);
        // The separator is 8 pixels left of the leftmost button, here at x 260, between the
        // slider's end at 247 and the minimise button at 268.
        EXPECT_EQ(RgbAt(grab, main.m_frame.m_minRect.left - 8, 10), kSeparatorColor & 0xFFFFFF);
    }
    {
        FrameHost popup(false);
        ASSERT_TRUE(popup.Open(WS_POPUP | WS_CAPTION | WS_VISIBLE));
        QImage grab = Grab(popup.m_hWnd);
        SaveGrab(grab, "skinframe-popup");
        EXPECT_EQ(RgbAt(grab, 100, 3), kPopupCaptionColor & 0xFFFFFF);
        // The pop-up bottom is painted 4 high, but the client area reaches down to 1 pixel above the edge.
        EXPECT_EQ(RgbAt(grab, 100, 199), kPopupBottomColor & 0xFFFFFF);
        // This is the client area, white from the host's class brush.
        EXPECT_EQ(RgbAt(grab, 100, 197), 0xFFFFFFu);
        // No minimise or maximise box: the separator sits 8 pixels left of the close button.
        EXPECT_TRUE(popup.m_frame.m_maxRect.IsRectEmpty());
        EXPECT_EQ(RgbAt(grab, popup.m_frame.m_closeRect.left - 8, 10), kSeparatorColor & 0xFFFFFF);
    }
    {
        SkinColorMode mode(true, 0xFF204080);
        FrameHost colored(true);
        ASSERT_TRUE(colored.Open());
        QImage grab = Grab(colored.m_hWnd);
        SaveGrab(grab, "skinframe-skincolour");
        EXPECT_EQ(RgbAt(grab, 100, 15), 0x204080u);
        EXPECT_EQ(RgbAt(grab, 100, 195), 0x204080u);
    }
}

TEST(SkinFrame, TitleTextTakesTheColourTheSkinAsksFor) {
    TempHome home;
    TestSkin skin(home);
    FrameHost host;
    ASSERT_TRUE(host.Open());
    // Sizes are in pixels, so the expected text positions do not change with the screen's
    // resolution setting.
    Gdiplus::Font twelve(L"Tahoma", 12, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    Gdiplus::Font eleven(L"dotum", 11, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::Font nine(L"굴림", 9, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    struct Case {
        bool skinColor;
        Gdiplus::ARGB skin;
        Gdiplus::Font* font;
        Gdiplus::ARGB expectedColor;
        // The top of the text follows the font's size: 8 for the 12 pixel font and 9 for the 11
        // pixel one.
        float expectedY;
    };
    const Case cases[] = {
        {false, 0xFF204080, &twelve, 0xFF2C8BBF, 8},  // without the skin colour the caller's colour stays
        {true, 0xFF204080, &eleven, 0xFFFFFFFF, 9},   // dark skin: white text
        {true, 0xFFC0C0C0, &twelve, 0xFF000000, 8},   // light skin: black text
    };
    for (const Case& c : cases) {
        SkinColorMode mode(c.skinColor, c.skin);
        // SetTitleText may overwrite the main colour it is given, so each case starts from fresh
        // ones.
        Gdiplus::Color main(0xFF2C8BBF), second(0xFF19FFFF);
        host.m_frame.SetTitleText(L"Vorbel", c.font, main, &nine, second, L"");
        EXPECT_EQ(main.GetValue(), c.expectedColor);
        EXPECT_FLOAT_EQ(host.m_frame.m_titleRect.Y, c.expectedY);
        ASSERT_NE(host.m_frame.m_pTitleBitmap, nullptr);
        EXPECT_GT(host.m_frame.m_pTitleBitmap->GetWidth(), 30u);
    }
}

TEST(SkinFrame, TheStylesBoxesGetTheirButtonsAtTheFirstLayout) {
    TempHome home;
    TestSkin skin(home);
    FrameHost host;
    // Laid out before any client calculation: the window system may size a window first.
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"host", kSizable, 100, 100, 320, 200, nullptr, nullptr));
    host.m_frame.LayoutButtons();
    EXPECT_FALSE(host.m_frame.m_maxRect.IsRectEmpty());
    EXPECT_FALSE(host.m_frame.m_minRect.IsRectEmpty());
    // The strict comparison asks for at least one free pixel between neighbours, since a right
    // edge is exclusive.
    EXPECT_LT(host.m_frame.m_minRect.right, host.m_frame.m_maxRect.left);
    EXPECT_LT(host.m_frame.m_maxRect.right, host.m_frame.m_closeRect.left);
}

TEST(SkinFrame, ALogoTitlesTextEndsWithinTheTitle) {
    TempHome home;
    TestSkin skin(home);
    FrameHost host;
    ASSERT_TRUE(host.Open());
    // A logo as tall as the title (the main window's is 69 x 15).
    Gdiplus::Bitmap logo(69, 15, PixelFormat32bppARGB);
    // The temporary Graphics is gone at the end of this statement, so nothing still holds the logo
    // when the title is drawn from it.
    Gdiplus::Graphics(&logo).Clear(Gdiplus::Color(0xFF2C8BBF));
    Gdiplus::Font nine(L"굴림", 9, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::Color colour(0xFF2C8BBF);
    // The width is set before the title is made, leaving 51 pixels beside the 69 pixel logo.
    host.m_frame.m_titleRect.Width = 120;
    host.m_frame.SetTitleLogoText(&logo, L"STAGE", &nine, colour);
    Gdiplus::Bitmap* title = host.m_frame.m_pTitleBitmap;
    ASSERT_NE(title, nullptr);
    const int height = int(title->GetHeight());
    // Rows that hold some of the text (right of the logo).
    int first = height, last = -1;
    for (int y = 0; y < height; ++y) {
        // The logo has the same colour as the text, so only the position tells them apart: the
        // scan starts at x 74, past the logo and a few pixels more.
        for (int x = 69 + 5; x < int(title->GetWidth()); ++x) {
            Gdiplus::Color pixel;
            title->GetPixel(x, y, &pixel);
            // Faint pixels from smoothed edges are left out, as they would make the text seem
            // taller than it is.
            if (pixel.GetAlpha() > 128) {
                first = std::min(first, y);
                last = y;
            }
        }
    }
    ASSERT_GE(last, 0) << "the text is drawn";
    // The bottom row must hold no text: in a title 15 high, the last text row may be 13 at most.
    EXPECT_LT(last, height - 1) << "the text's foot is not cut off at the title's edge";
    // A difference above 5 means at least 7 rows from first to last, so text cut off at the top
    // fails as well.
    EXPECT_GT(last - first, 5) << "the whole height of the capitals is there";
}

}  // namespace
