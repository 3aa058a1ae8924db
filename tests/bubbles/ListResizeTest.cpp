// The bubble list at a new width lays out the rows on screen at once and the others when a scroll brings them into
// view. Resized lists are scrolled through rows not laid out yet: the rows must lie one under another at their
// height for the new width, the view must keep its place, the scroll range must end at the true height and clicks
// must reach the bubble under the pointer. The last test leaves grabs of the list at each width under test-output/.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/bubbles/BubbleTestSupport.h"
#include "tests/support/WindowTesting.h"

using namespace bubble_testing;
using namespace testing_support;

namespace {

constexpr int kBubbles = 60;
constexpr int kHeight = 200;
// Below each message bubble.
constexpr int kGap = 2;

struct ResizeFixture {
    ResizeFixture() {
        CVorbelListCtrl::s_margins = CRect(8, 0, 5, 5);
        parent.CreateTopLevel(CRect(40, 40, 540, 40 + kHeight));
        EXPECT_TRUE(list.Create(CRect(0, 0, 300, kHeight), &parent));
        list.SetAutoScroll(1);
        for (int i = 0; i < kBubbles; ++i) {
            // Texts of several lengths, so that a new width changes the rows by different amounts.
            std::wstring text = L"<a href='link:" + std::to_wstring(i) + L"'>link " + std::to_wstring(i) + L"</a>";
            for (int word = 0; word < i % 7 * 4; ++word)
                text += L" 단어 word";
            const int zero = 0, color = 0, background = -1, weight = 400, kind = 2, two = 2, markup = 1, size = 12;
            const RECT margins{9, 1, 9, 1};
            CString stamp;
            stamp.Format(L"201403%02d130500", 1 + i / 20);
            list.AddItem(text, L"", L"", L"", L"dotum", size, color, background, weight, zero, zero, zero, kind, two,
                         zero, (i / 3) % 2 ? L"kim" : L"lee", zero, zero, markup, margins, -1, stamp, zero);
        }
        Paint();
    }
    ~ResizeFixture() {
        list.DestroyWindow();
        CVorbelListCtrl::ReleaseSharedCaches();
    }
    void Paint() {
        list.Invalidate(FALSE);
        Grab(parent.m_hWnd);
    }
    void Resize(int width) {
        list.MoveWindow(0, 0, width, kHeight, TRUE);
        Paint();
    }
    // The rows the last paint laid out, in list order.
    std::vector<CBubbleItem*> PaintedRows() {
        CRect client;
        list.GetClientRect(&client);
        std::vector<CBubbleItem*> rows;
        for (int index = 0; index < list.GetCount(); ++index) {
            CBubbleItem* item = list.GetItem(index);
            if (!item->rowRect.IsRectEmpty() && item->rowRect.bottom >= client.top &&
                item->rowRect.top <= client.bottom)
                rows.push_back(item);
        }
        return rows;
    }
    // Each painted row has the height a measure at the list's width gives and starts right under the row above,
    // and together they fill the view. Measuring moves the runs, so the list is painted again afterwards.
    void ExpectRowsLaidOutAtTheWidth() {
        CRect client;
        list.GetClientRect(&client);
        const std::vector<CBubbleItem*> rows = PaintedRows();
        ASSERT_FALSE(rows.empty());
        EXPECT_LE(rows.front()->rowRect.top, client.top + kGap);
        if (rows.back()->index != kBubbles - 1)
            EXPECT_GE(rows.back()->rowRect.bottom + kGap, client.bottom);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "row " << rows[i]->index);
            EXPECT_EQ(rows[i]->rowRect.Height(), list.MeasureItem(rows[i]).cy);
            if (i > 0) {
                EXPECT_EQ(rows[i]->index, rows[i - 1]->index + 1);
                EXPECT_EQ(rows[i]->rowRect.top, rows[i - 1]->rowRect.bottom + kGap);
            }
        }
        Paint();
    }
    // A click on each painted row's link reaches that bubble.
    void ExpectClicksHitTheirBubbles() {
        CRect client;
        list.GetClientRect(&client);
        for (const CBubbleItem* item : PaintedRows()) {
            const CRect link = item->messageBlock.LinkAreas().begin()->second[0].rect;
            if (link.top < client.top || link.bottom > client.bottom)
                continue;
            parent.m_notices.clear();
            const CPoint centre = link.CenterPoint();
            list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
            list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
            ASSERT_EQ(parent.m_notices.size(), 1u) << "row " << item->index;
            EXPECT_EQ(parent.m_notices[0].command, L"link:" + std::to_wstring(item->index));
        }
    }
    // Scrolls the list to its middle, away from both ends.
    void ScrollToTheMiddle() {
        list.SetAutoScroll(0);
        list.m_scrollPos = list.m_totalHeight / 2;
        list.SetScrollPos(SB_VERT, static_cast<int>(list.m_scrollPos), TRUE);
        Paint();
    }
    ListParent parent;
    CVorbelListCtrl list;
};

// The lines of a copied text.
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    for (std::size_t at = 0; !text.empty();) {
        const std::size_t end = text.find(L"\r\n", at);
        lines.push_back(text.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at));
        if (end == std::wstring::npos)
            break;
        at = end + 2;
    }
    return lines;
}

}  // namespace

TEST(BubbleListResize, AtTheEndRowsComeIntoViewLaidOutAtTheNewWidthUpToTheTrueHeight) {
    for (const int width : {180, 420}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        ResizeFixture f;
        f.Resize(width);
        // The view stays at the end, and rows far above it are not laid out yet.
        CRect client;
        f.list.GetClientRect(&client);
        EXPECT_EQ(f.list.m_scrollPos, f.list.m_totalHeight - static_cast<unsigned>(client.Height()));
        ASSERT_EQ(f.PaintedRows().back()->index, kBubbles - 1);
        EXPECT_EQ(f.PaintedRows().back()->rowRect.bottom + kGap + CVorbelListCtrl::s_margins.bottom, client.bottom);
        EXPECT_NE(f.list.GetItem(0)->layoutWidth, client.Width());
        f.ExpectRowsLaidOutAtTheWidth();
        f.ExpectClicksHitTheirBubbles();

        // Up three wheel notches at a time (less than the view): rows laid out as they come in do not move the rows
        // that were on screen.
        f.list.SetAutoScroll(0);
        for (int step = 0; f.list.m_scrollPos > 0 && step < 500; ++step) {
            const CBubbleItem* kept = f.PaintedRows().front();
            const int top = kept->rowRect.top;
            f.list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 360), 0);
            f.Paint();
            SCOPED_TRACE(testing::Message() << "position " << f.list.m_scrollPos);
            if (f.list.m_scrollPos > 0)
                EXPECT_EQ(kept->rowRect.top, top + 150);
            f.ExpectRowsLaidOutAtTheWidth();
        }
        ASSERT_EQ(f.list.m_scrollPos, 0u);

        // Every row has come by, so the height is the sum of the rows at this width, and the end of the scroll
        // range shows the last row at the bottom.
        unsigned total = CVorbelListCtrl::s_margins.top + CVorbelListCtrl::s_margins.bottom;
        for (int index = 0; index < kBubbles; ++index)
            total += kGap + f.list.MeasureItem(f.list.GetItem(index)).cy;
        EXPECT_EQ(f.list.m_totalHeight, total);
        SCROLLINFO range{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
        f.list.GetScrollInfo(SB_VERT, &range, SIF_RANGE);
        EXPECT_EQ(range.nMax, static_cast<int>(total));
        for (int page = 0; page < 200 && f.list.m_scrollPos + client.Height() < total; ++page)
            f.list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
        f.Paint();
        EXPECT_EQ(f.list.m_scrollPos, total - static_cast<unsigned>(client.Height()));
        EXPECT_EQ(f.PaintedRows().back()->rowRect.bottom + kGap + CVorbelListCtrl::s_margins.bottom, client.bottom);
        f.ExpectRowsLaidOutAtTheWidth();
    }
}

TEST(BubbleListResize, AViewAwayFromTheEndKeepsItsTopRowAndClicksHitTheirBubbles) {
    ResizeFixture f;
    f.ScrollToTheMiddle();
    // A drag of the frame narrower, wider and back.
    for (const int width : {180, 420, 300}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        const CBubbleItem* top = f.PaintedRows().front();
        const int at = top->rowRect.top;
        f.Resize(width);
        ASSERT_FALSE(f.PaintedRows().empty());
        EXPECT_EQ(f.PaintedRows().front(), top);
        EXPECT_EQ(top->rowRect.top, at);
        f.ExpectRowsLaidOutAtTheWidth();
        f.ExpectClicksHitTheirBubbles();
        // For a person to look at.
        SaveGrab(Grab(f.parent.m_hWnd), QString("bubble-list-resized-%1").arg(width));
    }
}

// Rows measured after a select-all, taller or shorter than they were estimated, are still selected: a copy holds
// every bubble, also after the view went down through them and the window changed its width again.
TEST(BubbleListResize, SelectAllCopiesEveryBubbleWhateverIsMeasuredLater) {
    for (const int width : {180, 420}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        ResizeFixture f;
        f.list.SetAutoScroll(0);
        f.list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
        f.Paint();
        f.Resize(width);
        f.list.SelectAll();
        ASSERT_EQ(Lines(f.list.GetSelectedText()).size(), static_cast<std::size_t>(kBubbles));
        for (int page = 0; page < 200 && f.list.m_scrollPos < f.list.m_totalHeight - kHeight; ++page) {
            f.list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
            f.Paint();
        }
        std::vector<std::wstring> lines = Lines(f.list.GetSelectedText());
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(kBubbles));
        EXPECT_EQ(lines.back().substr(0, 8), L"link 59 ");
        f.Resize(300);
        f.list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
        f.Paint();
        lines = Lines(f.list.GetSelectedText());
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(kBubbles));
        EXPECT_EQ(lines.front(), L"link 0");
    }
}

// A drag that starts at the end of a bubble and goes up past the top scrolls the list into rows not measured at the
// new width yet; as they are measured the bubble the drag began in moves, and the selection must still end there.
TEST(BubbleListResize, AnUpwardDragThroughRowsMeasuredOnTheWayKeepsTheBubbleItBeganIn) {
    for (const int width : {180, 420}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        ResizeFixture f;
        f.ScrollToTheMiddle();
        f.Resize(width);
        CRect client;
        f.list.GetClientRect(&client);
        // The bubble whose text ends highest on screen: the list scrolls up by steps and it stays in view.
        CBubbleItem* began = nullptr;
        for (CBubbleItem* row : f.PaintedRows()) {
            if (!began && row->messageBlock.Runs().back().rect.top >= client.top)
                began = row;
        }
        ASSERT_NE(began, nullptr);
        const int steps =
            std::min(3, static_cast<int>(client.bottom - began->messageBlock.Runs().back().rect.bottom) / 50);
        ASSERT_GE(steps, 1);
        const CPoint from = began->messageBlock.Runs().back().rect.CenterPoint();
        f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        f.list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x, static_cast<WORD>(-10)));
        // The drag's timer steps, driven here and each painted as it would be.
        f.list.KillTimer(1);
        for (int step = 0; step < steps; ++step) {
            f.list.SendMessage(WM_TIMER, 1, 0);
            f.Paint();
        }
        f.list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 5));
        f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        f.Paint();
        const std::vector<std::wstring> lines = Lines(f.list.GetSelectedText());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), Visible(began->messageBlock)) << "the drag began at the end of bubble " << began->index;
    }
}
