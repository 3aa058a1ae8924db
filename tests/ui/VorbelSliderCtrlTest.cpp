// The slider: which sizes it accepts, its integer and two-decimal ranges, the position a click or a drag sets with
// the notifications posted to the owner, and what it paints.
#include <gtest/gtest.h>

#include <functional>

#include "core/ImageUtils.h"
#include "tests/support/TempHome.h"
#include "tests/ui/ControlTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/VorbelSliderCtrl.h"

namespace {

using namespace control_testing;
using testing_support::Pump;
using testing_support::SaveGrab;
using testing_support::WaitFor;

// Passed to CreateSlider and expected back in wParam of the change messages, so a notification
// carrying another id fails the test.
constexpr int kSliderId = 77;

// Using-declarations in the public section let the tests read the control's ranges, texts and
// rectangles directly, without changing its behaviour.
class SliderProbe : public CVorbelSliderCtrl {
public:
    using CVorbelSliderCtrl::FormatValue;
    using CVorbelSliderCtrl::m_bFloat;
    using CVorbelSliderCtrl::m_nMax;
    using CVorbelSliderCtrl::m_nLabelWidth;
    using CVorbelSliderCtrl::m_nMin;
    using CVorbelSliderCtrl::m_rcThumb;
    using CVorbelSliderCtrl::m_rcTrack;
    using CVorbelSliderCtrl::m_strMax;
    using CVorbelSliderCtrl::m_strMin;
};

// Member order matters: the skin is built from the home folder, and the board and slider are
// declared after the skin, so they are destroyed before its destructor releases the images.
class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(m_board.CreateBoard(400, 120));
        ASSERT_TRUE(m_slider.CreateSlider(CRect(10, 20, 310, 60), &m_board, kSliderId));
    }
    void TearDown() override { m_board.DestroyWindow(); }
    // The notifications that reached the board so far, each checked for the slider's id.
    int Notifications() {
        // Notifications are posted, so the queue has to be pumped before counting. Nothing clears
        // the board's record, so the result is the running total since the test began.
        Pump();
        int n = 0;
        for (const MSG& m : m_board.Messages(UWM_SLIDER_CHANGED)) {
            EXPECT_EQ(m.wParam, static_cast<WPARAM>(kSliderId));
            ++n;
        }
        return n;
    }

    TempHome m_home;
    ui_testing::TestSkin m_skin{m_home};
    BoardWnd m_board;
    SliderProbe m_slider;
};

TEST_F(SliderTest, RefusesSizesBelow150By25) {
    struct Case {
        int width, height;
        BOOL created;
    };
    // Each limit is broken on its own: 149 fails although the height is ample, and 24 fails at the
    // smallest allowed width. 150 x 25 is the exact minimum.
    const Case cases[] = {{149, 40, FALSE}, {150, 25, TRUE}, {150, 24, FALSE}, {400, 25, TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        SliderProbe slider;
        EXPECT_EQ(slider.CreateSlider(CRect(0, 0, c.width, c.height), &m_board, 1), c.created);
        EXPECT_EQ(slider.GetSafeHwnd() != nullptr, c.created == TRUE);
        if (!c.created) {
            // With no window the label width counts as zero, leaving just the 10 that SetLabel
            // adds to a measured width.
            EXPECT_EQ(slider.SetLabel(L"Label", CResManager::GetGlobalGdipFont(L"dotum.11")), 10);
            slider.SetRange(0, 5);
            EXPECT_EQ(slider.m_nMax, 100) << "setters that need the window do nothing";
        }
    }
}

TEST_F(SliderTest, IntegerAndTwoDecimalRanges) {
    m_slider.SetPos(70);
    m_slider.SetRange(10, 50);
    EXPECT_EQ(m_slider.GetPos(), 50) << "clamped into the new range";
    EXPECT_EQ(m_slider.m_strMin, L"10");
    EXPECT_EQ(m_slider.m_strMax, L"50");
    m_slider.SetRange(30, 30);
    EXPECT_EQ(m_slider.m_nMin, 10) << "an empty range is ignored";

    // Fractional values are held as whole hundredths, so 0.0 to 1.0 becomes 0 to 100 and 0.5
    // becomes position 50.
    m_slider.SetRangeFloat(0.0f, 1.0f);
    EXPECT_EQ(m_slider.m_nMin, 0);
    EXPECT_EQ(m_slider.m_nMax, 100);
    EXPECT_TRUE(m_slider.m_bFloat);
    EXPECT_EQ(m_slider.m_strMin, L"0.00");
    EXPECT_EQ(m_slider.m_strMax, L"1.00");
    m_slider.SetPosFloat(0.5f);
    EXPECT_EQ(m_slider.GetPos(), 50);
    EXPECT_EQ(m_slider.FormatValue(m_slider.GetPosFloat()), L"0.50");
    // Expecting 29 requires rounding to the nearest hundredth; cutting off the fraction would give
    // 28.
    m_slider.SetPosFloat(0.29f);  // 28.99... in floating point
    EXPECT_EQ(m_slider.GetPos(), 29);

    // The label's measured width moves the track; a fixed width stays.
    Gdiplus::Font* font = CResManager::GetGlobalGdipFont(L"dotum.11");
    HDC screen = ::GetDC(nullptr);
    const int measured = static_cast<int>(MeasureStringGdiPlus(screen, L"선명도", 3, font).Width);
    ::ReleaseDC(nullptr, screen);
    EXPECT_EQ(m_slider.SetLabel(L"선명도", font), measured + 10);
    // The track starts 20 pixels after the label's width and is 80 narrower than the control plus
    // that width: for 60, X is 80 and the width 300 - 60 - 80 = 160.
    EXPECT_EQ(m_slider.m_rcTrack.X, measured + 20);
    m_slider.SetLabelWidth(60);
    EXPECT_EQ(m_slider.m_rcTrack.X, 80);
    EXPECT_EQ(m_slider.m_rcTrack.Width, 300 - 60 - 80);
    // With a fixed width a new label is measured and kept, but the track does not move until the next layout.
    screen = ::GetDC(nullptr);
    const int second = static_cast<int>(MeasureStringGdiPlus(screen, L"밝기", 2, font).Width);
    ::ReleaseDC(nullptr, screen);
    // If the new label happened to measure 60 as well, the checks below could not tell a kept
    // fixed width from a new layout.
    ASSERT_NE(second, 60);
    m_slider.SetLabel(L"밝기", font);
    EXPECT_EQ(m_slider.m_rcTrack.X, 80);
    EXPECT_EQ(m_slider.m_nLabelWidth, second);
}

TEST_F(SliderTest, ClicksAndDragsSetThePositionAndNotifyTheOwner) {
    // The range 0 to 100 spreads over 220 pixels, 2.2 per unit, so an offset of 110 gives 50 and
    // one of 22 gives 10.
    const Gdiplus::Rect track = m_slider.m_rcTrack;  // no label: x 20, 220 wide, at y 25
    ASSERT_EQ(track.X, 20);
    ASSERT_EQ(track.Width, 220);
    const int y = track.Y + 1;
    m_slider.SetPos(50);  // the thumb away from the points clicked first
    const HWND slider = m_slider.m_hWnd;
    struct Step {
        const char* name;
        std::function<void()> action;
        int position;
        int notifications;  // in total so far
    };
    // The steps share one slider and run in order, each starting from the state the last one left.
    // A click on the track adds one notification; the drag adds one each for the press, two moves
    // and release, so 3 becomes 7.
    const Step steps[] = {
        {"click at the track's left end", [&] { ClickAt(slider, track.X, y); }, 0, 1},
        {"click in the middle", [&] { ClickAt(slider, track.X + 110, y); }, 50, 2},
        {"click at the right end", [&] { ClickAt(slider, track.X + track.Width, y); }, 100, 3},
        {"click above the track does nothing", [&] { ClickAt(slider, track.X + 50, track.Y - 10); }, 100, 3},
        {"drag the thumb from the right end beyond the left end, two steps, then release",
         [&] {
             // The thumb's rectangle is read when the step runs, after the earlier click has moved
             // it to the right end.
             MouseAt(slider, QEvent::MouseMove, m_slider.m_rcThumb.X + 6, m_slider.m_rcThumb.Y + 6);
             MouseAt(slider, QEvent::MouseButtonPress, m_slider.m_rcThumb.X + 6, m_slider.m_rcThumb.Y + 6);  // 1
             MouseAt(slider, QEvent::MouseMove, track.X + 22, y, Qt::LeftButton);                            // 2
             EXPECT_EQ(m_slider.GetPos(), 10);
             // The pointer is now outside the window, yet the drag goes on and the position stops
             // at 0.
             MouseAt(slider, QEvent::MouseMove, -40, y, Qt::LeftButton);  // 3
             MouseAt(slider, QEvent::MouseButtonRelease, -40, y);         // 4
         },
         0, 7},
        {"moves after the release do nothing", [&] { MouseAt(slider, QEvent::MouseMove, track.X + 100, y); }, 0, 7},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.action();
        EXPECT_EQ(m_slider.GetPos(), step.position);
        EXPECT_EQ(Notifications(), step.notifications);
    }
}

TEST_F(SliderTest, PaintsTheTrackAndTheThumbImageInTheSkin) {
    m_slider.SetPos(50);
    const Gdiplus::Rect track = m_slider.m_rcTrack;
    const Gdiplus::Rect thumb = m_slider.m_rcThumb;
    // Position 50 lies 110 pixels along the track, and the thumb starts 6 pixels left of that
    // point.
    EXPECT_EQ(thumb.X, track.X + 110 - 6);
    EXPECT_EQ(thumb.Y, track.Y - 3);
    CSkinMngr* skin = CSkinMngr::GetInstance();
    struct Case {
        const char* name;
        bool skinMode;
        Gdiplus::ARGB skinColor;
        unsigned background;
        unsigned trackFill;
    };
    // Both cases set the same skin colour, so the plain one also shows that the colour has no
    // effect while the mode is off.
    const Case cases[] = {
        {"plain", false, 0xFF3060A0, 0xFFFFFF, 0xD2DBE0},
        {"skin colour", true, 0xFF3060A0, Blend(0x3060A0, 0xC8FFFFFF), 0x3060A0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skin->m_bUseSkinColor = c.skinMode;
        skin->m_skinColor = c.skinColor;
        // The skin fields are assigned directly, so the repaint has to be requested here.
        m_slider.Invalidate();
        EXPECT_TRUE(Near(PixelAt(m_slider, 5, 2), c.background, 2)) << std::hex << PixelAt(m_slider, 5, 2);
        // Offset 40 is well left of the thumb, which starts at 104, so the thumb does not cover
        // the sampled pixels.
        EXPECT_EQ(PixelAt(m_slider, track.X + 40, track.Y + 1), c.trackFill);
        EXPECT_EQ(PixelAt(m_slider, track.X + 40, track.Y), 0xAAB4BEu) << "the outline";
        // The thumb picture of the test skin is 9 x 9 in the thumb colour.
        EXPECT_EQ(PixelAt(m_slider, thumb.X + 4, thumb.Y + 4), ui_testing::kThumbColor & 0xFFFFFF);
        SaveGrab(testing_support::Grab(m_board), QStringLiteral("slider-%1").arg(c.skinMode ? "skin" : "plain"));
    }
}

}  // namespace
