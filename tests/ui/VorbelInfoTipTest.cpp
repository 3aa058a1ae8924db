// The notification pop-up: line splitting, the balloon's size from the measured text, the tail under the anchor
// and kept inside the owner, the painted box and border, and the close reports to the owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/windows/WindowInternal.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/UiMessages.h"
#include "ui/VorbelInfoTip.h"

using namespace testing_support;
using ui_testing::RecorderWnd;

namespace {

// The size of a text as the balloon takes it: the height in the GDI font, the width the wider of the GDI font's
// and the GDI+ font's it is drawn with.
CSize Measure(const wchar_t* text) {
    CClientDC dc(nullptr);
    CFont* old = dc.SelectObject(CResManager::GetGlobalFont(L"dotum.11"));
    CRect r(0, 0, 0, 0);
    dc.DrawText(text, -1, &r, DT_CALCRECT | DT_EXTERNALLEADING);
    dc.SelectObject(old);
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    Gdiplus::RectF bounds;
    Gdiplus::StringFormat format;
    graphics.MeasureString(text, -1, CResManager::GetGlobalGdipFont(L"dotum.11"), Gdiplus::PointF(0, 0), &format,
                           &bounds);
    return CSize(std::max(r.Width(), static_cast<int>(std::ceil(bounds.Width))), r.Height());
}

// An owner at (100, 100), 600 x 400, and its balloon with the colours every owner sets.
struct TipFixture {
    explicit TipFixture(const TempHome& home) : skin(home) {
        owner.CreateTopLevel(CRect(100, 100, 700, 500));
        tip.m_bkColor = 0xFFFFFF;
        tip.m_textColor = 0x292929;
        tip.m_frameColor = 0xEEEDEB;
        tip.m_borderColor = 0x969696;
        EXPECT_TRUE(tip.CreateTip(&owner));
    }
    ~TipFixture() {
        tip.DestroyWindow();
        owner.DestroyWindow();
    }
    CRect WindowRect() const {
        CRect r;
        tip.GetWindowRect(&r);
        return r;
    }
    ui_testing::TestSkin skin;
    RecorderWnd owner;
    CVorbelInfoTip tip;
};

const int kMainViewPlacement = 10;

}  // namespace

TEST(VorbelInfoTip, SplitsLinesAtEachSeparator) {
    struct Case {
        const wchar_t* text;
        std::vector<CString> lines;
    };
    const Case cases[] = {
        {L"", {}},
        {L"one", {L"one"}},
        {L"one\r\n\r\ntwo", {L"one", L"", L"two"}},
        {L"one\r\n", {L"one"}},
        {L"\r\none", {L"", L"one"}},
        {L"one\ntwo", {L"one\ntwo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.text).GetString());
        CStringArray lines;
        CVorbelInfoTip::SplitLines(c.text, lines);
        ASSERT_EQ(lines.GetSize(), static_cast<INT_PTR>(c.lines.size()));
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(lines[static_cast<INT_PTR>(i)], c.lines[i]);
    }
}

TEST(VorbelInfoTip, SizesTheBoxFromTheTextAndHangsBelowTheRectangle) {
    TempHome home;
    TipFixture f(home);
    const wchar_t* first = L"대화방 목록을 여기서 볼 수 있어요.";
    const wchar_t* second = L"Click to close";
    const CSize a = Measure(first), b = Measure(second);
    ASSERT_LT(a.cy, 17) << "the font is smaller than the minimum line spacing";

    CString text;
    text.Format(L"%s\r\n%s", first, second);
    const RECT tab{300, 150, 400, 180};
    f.tip.ShowAboveRect(0, text, &tab, &kMainViewPlacement, nullptr, nullptr);
    ASSERT_TRUE(f.tip.IsWindowVisible());
    const int W = std::max(a.cx, b.cx) + 26;
    const int H = a.cy + 17 + 15;  // lines below 17 pixels are spaced 17 apart
    const CRect r = f.WindowRect();
    EXPECT_EQ(r.Width(), W);
    EXPECT_EQ(r.Height(), H + 7);
    EXPECT_EQ(f.tip.m_nLineHeight, 17);
    // Hanging from the rectangle's bottom, the tail's point at the middle of that edge.
    EXPECT_EQ(r.top, tab.bottom);
    EXPECT_EQ(r.left + f.tip.m_ptTail[1].x, (tab.left + tab.right) / 2);
    EXPECT_EQ(f.tip.m_ptTail[1].y, 0);
    EXPECT_EQ(f.tip.m_ptTail[0].x, W / 2 - 7);

    // The recorded shape is the box joined with the tail.
    platform::detail::WindowRecord* rec = platform::detail::FindLive(f.tip.m_hWnd);
    ASSERT_TRUE(rec && rec->region);
    EXPECT_TRUE(rec->region->contains(QPoint(W / 2, 3)));  // inside the tail
    EXPECT_FALSE(rec->region->contains(QPoint(2, 3)));     // beside it, above the box
    EXPECT_TRUE(rec->region->contains(QPoint(2, 8)));

    // Painted: the background inside, the border along the box edge, black text on the first line.
    const QImage grab = Grab(f.tip.m_hWnd);
    SaveGrab(grab, QStringLiteral("notification-popup"));
    EXPECT_EQ(RgbAt(grab, W - 3, H + 7 - 3), 0xFFFFFFu);
    EXPECT_EQ(RgbAt(grab, 0, H / 2 + 7), 0x969696u);
    EXPECT_EQ(RgbAt(grab, W - 1, H / 2 + 7), 0x969696u);
    auto ink = [&](int left, int right, int top) {
        for (int x = left; x < right; ++x) {
            for (int y = top; y < top + a.cy; ++y) {
                if (RgbAt(grab, x, y) < 0x808080u)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(ink(13, 23, 17));
    // The line is drawn whole: its last word is at its end, not pushed onto the next line.
    EXPECT_TRUE(ink(13 + a.cx - 10, 13 + a.cx + 4, 17));

    // Shown again while visible: the new text, size and place at once.
    const RECT lower{300, 250, 400, 280};
    f.tip.ShowAboveRect(0, second, &lower, &kMainViewPlacement, nullptr, nullptr);
    EXPECT_EQ(f.WindowRect().top, lower.bottom);
    EXPECT_EQ(f.WindowRect().Width(), b.cx + 26);
    EXPECT_EQ(f.WindowRect().Height(), b.cy + 15 + 7);
}

TEST(VorbelInfoTip, TheTailKeepsTheBoxInsideTheOwner) {
    TempHome home;
    TipFixture f(home);
    const wchar_t* text = L"A hint long enough to need some room";
    const int W = Measure(text).cx + 26;
    struct Case {
        const char* name;
        int anchorX;
        int wantLeft;  // the box's left edge on the screen
        int wantX0;    // the tail's left end
    };
    const Case cases[] = {
        {"centred", 400, 400 - (W / 2 - 7) - 7, W / 2 - 7},
        // Sticking out on the left: the box starts 7 pixels left of the owner's window.
        {"left", 110, 100 - 7, 10},
        // Sticking out on the right: the tail moves right, at most to W - 14.
        {"right", 690, 690 - std::min(590 + W - 600, W - 14) - 7, std::min(590 + W - 600, W - 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const POINT anchor{c.anchorX, 200};
        f.tip.m_rcAnchor = RECT{0, 0, 0, 0};
        f.tip.ShowTip(0, text, &anchor, &kMainViewPlacement, nullptr, nullptr);
        EXPECT_EQ(f.tip.m_ptTail[0].x, c.wantX0);
        EXPECT_EQ(f.WindowRect().left, c.wantLeft);
        EXPECT_EQ(f.WindowRect().left + f.tip.m_ptTail[1].x, c.anchorX) << "the tail's point";
    }

    // The side tail of the capture overlay: on the left edge, the text moved right.
    f.tip.m_bSideTail = 1;
    const POINT cursor{300, 300};
    f.tip.ShowTip(0, text, &cursor, &kMainViewPlacement, nullptr, nullptr);
    EXPECT_EQ(f.WindowRect().TopLeft(), CPoint(300, 300 - 9));
    EXPECT_EQ(f.WindowRect().Width(), W + 7);
    EXPECT_EQ(f.tip.m_ptTail[1].x, 0);
}

TEST(VorbelInfoTip, ReleasingAButtonHidesItAndTellsTheOwnerWhichOne) {
    TempHome home;
    TipFixture f(home);
    const POINT anchor{300, 200};
    struct Case {
        QEvent::Type press;
        Qt::MouseButton button;
        UINT posted;
        UINT notPosted;
    };
    const Case cases[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, UWM_INFOTIP_CLOSED, UWM_INFOTIP_RIGHT_CLOSED},
        {QEvent::MouseButtonPress, Qt::RightButton, UWM_INFOTIP_RIGHT_CLOSED, UWM_INFOTIP_CLOSED},
    };
    for (const Case& c : cases) {
        f.owner.Clear();
        f.tip.ShowTip(0, L"hint", &anchor, &kMainViewPlacement, nullptr, nullptr);
        ASSERT_TRUE(f.tip.IsWindowVisible());
        CRect r = f.WindowRect();
        const POINT inside{r.left + 5, r.bottom - 5};
        Mouse(f.tip.m_hWnd, c.press, inside, c.button);
        Mouse(f.tip.m_hWnd, QEvent::MouseButtonRelease, inside, c.button);
        EXPECT_FALSE(f.tip.IsWindowVisible());
        // Posted, so it arrives after the click.
        EXPECT_TRUE(WaitFor([&] { return f.owner.Count(c.posted) == 1; }));
        EXPECT_EQ(f.owner.Count(c.notPosted), 0);
    }
}
