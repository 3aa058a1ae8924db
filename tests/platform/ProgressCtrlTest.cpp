// The progress bar control: its range and position, and the share of its track it fills.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/windows/ProgressCtrl.h"
#include "tests/support/WindowTesting.h"

namespace {

TEST(ProgressCtrl, KeepsItsPositionInRangeAndFillsThatShareOfTheTrack) {
    CWnd host;
    ASSERT_TRUE(
        host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, 10, 10, 240, 60, nullptr, nullptr));
    CProgressCtrl bar;
    // A 102-pixel track inside the 1-pixel border: each percent is about one pixel.
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 114, 30), &host, 1023));
    bar.SetBarColor(RGB(255, 0, 0));
    bar.SetBkColor(RGB(255, 255, 255));
    bar.SetRange(0, 100);
    struct Case {
        int set;
        int expected;
    };
    const Case cases[] = {{40, 40}, {-5, 0}, {250, 100}, {100, 100}, {0, 0}};
    for (const Case& c : cases) {
        bar.SetPos(c.set);
        EXPECT_EQ(bar.GetPos(), c.expected) << c.set;
    }
    bar.SetPos(40);
    EXPECT_EQ(bar.OffsetPos(10), 40);
    EXPECT_EQ(bar.GetPos(), 50);
    int low = -1, high = -1;
    bar.SetRange32(10, 20);
    bar.GetRange(low, high);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 20);
    EXPECT_EQ(bar.GetPos(), 20) << "a position outside the new range moves into it";

    bar.SetRange(0, 100);
    bar.SetPos(40);
    const QImage grab = testing_support::Grab(host.m_hWnd);
    testing_support::SaveGrab(grab, QStringLiteral("platform-progress-40"));
    // Filled up to 40 % of the track from its left edge, white after it.
    EXPECT_EQ(testing_support::RgbAt(grab, 10 + 1 + 2, 20), 0xFF0000u);
    EXPECT_EQ(testing_support::RgbAt(grab, 10 + 1 + 38, 20), 0xFF0000u);
    EXPECT_EQ(testing_support::RgbAt(grab, 10 + 1 + 43, 20), 0xFFFFFFu);
    EXPECT_EQ(testing_support::RgbAt(grab, 10 + 1 + 100, 20), 0xFFFFFFu);
    host.DestroyWindow();
}

}  // namespace
