// The skinned scroll bars: the parts of a bar for a scroll state, a control wrapped with skinned bars that mirror
// its own scroll state, and the bars' input turned back into the control's WM_VSCROLL with the codes it expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/windows/WindowInternal.h"
#include "tests/support/TempHome.h"
#include "tests/ui/ControlTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/SkinScrollWnd.h"

namespace {

using namespace control_testing;
using testing_support::Pump;
using testing_support::SaveGrab;
using testing_support::WaitFor;

// Tests skinned scroll bars first alone, by the rectangles of their parts, and then wrapped around
// a list that scrolls itself. The list is the source of truth: it keeps its position in its own
// WS_VSCROLL bar, and the wrapper copies that state to the skinned bar from a timer, so checks on
// the bar often wait. Mouse input on the bar travels the other way, as WM_VSCROLL to the list,
// which records each code, moves and updates its own bar. Most expected numbers follow from a bar
// 198 long, arrows of 14 and a content height of 1000.
constexpr UINT kListId = 300;
constexpr int kRow = 20;

// A list that scrolls itself with WS_VSCROLL: content of a given height in rows of 20, a page of its client height.
class ScrollingList : public CWnd {
public:
    // The style flags go into the ordinary window style, so a caller can pass WS_BORDER and see it
    // move to the wrapper.
    BOOL CreateList(CWnd* parent, const RECT& rect, DWORD extraStyle) {
        return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"list", WS_CHILD | WS_VISIBLE | WS_VSCROLL | extraStyle,
                        rect, parent, kListId);
    }
    void SetContent(int height) {
        m_content = height;
        UpdateBar();
    }
    int Count(UINT code) const { return static_cast<int>(std::count(m_codes.begin(), m_codes.end(), code)); }
    std::vector<UINT> m_codes;
    // Filled in step with m_codes, one entry for each message, so the two have to be cleared
    // together.
    std::vector<int> m_positions;  // the position that came with each code
    int m_pos = 0;
    // Set once the list has been wrapped. The jump code reads the target position through it, so
    // it must be set before a click on an index letter.
    CSkinScrollWnd* m_pHost = nullptr;

protected:
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar*) {
        // Recorded before the switch, so codes the list does not act on are kept too. An
        // unexpected extra message therefore shows up when a test compares the whole sequence.
        m_codes.push_back(code);
        m_positions.push_back(static_cast<int>(position));
        CRect client;
        GetClientRect(&client);
        switch (code) {
            case SB_LINEUP:
                m_pos -= kRow;
                break;
            case SB_LINEDOWN:
                m_pos += kRow;
                break;
            case SB_PAGEUP:
                m_pos -= client.Height();
                break;
            case SB_PAGEDOWN:
                m_pos += client.Height();
                break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION:
                m_pos = static_cast<int>(position);
                break;
            case SB_SKIN_JUMPTOBAR: {
                SCROLLINFO si{};
                // This code takes its target from the skinned bar and not from the message's
                // position, so the bar must already stand at the chosen group when the message
                // arrives.
                m_pHost->GetVertScrollInfo(&si);
                m_pos = si.nPos;
                break;
            }
            default:
                break;
        }
        UpdateBar();
    }
    // The page size is the client height, so a resize changes both the page and the last reachable
    // position.
    afx_msg void OnSize(UINT, int, int) { UpdateBar(); }
    afx_msg BOOL OnEraseBkgnd(CDC* dc) {
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, RGB(255, 255, 255));
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()

private:
    void UpdateBar() {
        CRect client;
        GetClientRect(&client);
        // nMax is the last position inclusive, hence the - 1. With a height of 1000 and a page of
        // 198 the furthest position is 999 - 198 + 1 = 802.
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, m_content - 1, static_cast<UINT>(client.Height()), m_pos, 0};
        ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
        // The handler above moves m_pos without checking limits; SetScrollInfo clamps it and the
        // result is read back here. A step from 18 to -2 ends at 0.
        m_pos = ::GetScrollPos(m_hWnd, SB_VERT);
        Invalidate();
    }
    int m_content = 0;
};

BEGIN_MESSAGE_MAP(ScrollingList, CWnd)
ON_WM_VSCROLL()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

class WrapperProbe : public CSkinScrollWnd {
public:
    using CSkinScrollWnd::m_markers;
};

SCROLLINFO InfoOf(CScrollBar* bar) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    bar->GetScrollInfo(&si, SIF_ALL);
    return si;
}

CRect ChildRect(HWND hwnd) {
    CRect r;
    ::GetWindowRect(hwnd, &r);
    ::MapWindowPoints(nullptr, ::GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    // MapWindowPoints treats the rectangle as two points and turns screen coordinates into those
    // of the parent's client area.
    return r;
}

TEST(SkinScrollBar, PartsFollowTheScrollState) {
    TempHome home;
    ui_testing::TestSkin skin(home);
    BoardWnd board;
    ASSERT_TRUE(board.CreateBoard(300, 300));
    struct Case {
        const char* name;
        bool vertical;
        int length;
        int min, max, page, pos;
        CRect first, before, thumb, after, second;  // along the bar, 14 across
    };
    // A missing part must come back as exactly this rectangle. An empty one at some other place,
    // such as (0, 14, 14, 14), would not compare equal.
    const CRect none(0, 0, 0, 0);
    auto span = [](int from, int to) { return CRect(0, from, 14, to); };
    // In the first case the track is 100 - 28 = 72 and a page of 100 in 1000 would give a thumb of
    // 7, so the minimum of 17 applies. Position 900 is the last, which moves the thumb by the
    // remaining 72 - 17 = 55, from 14 to 69. In the third case the track is 172, the thumb half of
    // it, 86, and position 50 of 100 moves it by 43 to 57.
    const Case cases[] = {
        {"100 long, 1000 positions, page 100: thumb at its minimum of 17", true, 100, 0, 999, 100, 0, span(0, 14), none,
         span(14, 31), span(31, 86), span(86, 100)},
        {"the same at the last position", true, 100, 0, 999, 100, 900, span(0, 14), span(14, 69), span(69, 86), none,
         span(86, 100)},
        {"thumb in proportion to the page", true, 200, 0, 199, 100, 50, span(0, 14), span(14, 57), span(57, 143),
         span(143, 186), span(186, 200)},
        {"content that fits: no thumb", true, 100, 0, 99, 100, 0, span(0, 14), span(14, 50), none, span(50, 86),
         span(86, 100)},
        {"track shorter than 17: no thumb", true, 40, 0, 999, 100, 0, span(0, 14), none, none, span(14, 26),
         span(26, 40)},
        {"shorter than both arrows: each takes half", true, 20, 0, 999, 100, 0, span(0, 10), none, none, none,
         span(10, 20)},
        {"horizontal: x and y exchanged", false, 100, 0, 999, 100, 0, CRect(0, 0, 14, 14), none, CRect(14, 0, 31, 14),
         CRect(31, 0, 86, 14), CRect(86, 0, 100, 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSkinScrollBar bar;
        // The bar sits at (10, 10) in the board, yet the expected parts start at 0: they are in
        // the bar's own client coordinates.
        const CRect rect = c.vertical ? CRect(10, 10, 24, 10 + c.length) : CRect(10, 10, 10 + c.length, 24);
        ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | (c.vertical ? SBS_VERT : SBS_HORZ), rect, &board, 5));
        SCROLLINFO si{
            sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, c.min, c.max, static_cast<UINT>(c.page), c.pos, 0};
        bar.SetScrollInfo(&si, TRUE);
        EXPECT_EQ(bar.GetPartRect(CSkinScrollBar::kFirstArrow), c.first);
        EXPECT_EQ(bar.GetPartRect(CSkinScrollBar::kTrackBefore), c.before);
        EXPECT_EQ(bar.GetPartRect(CSkinScrollBar::kThumb), c.thumb);
        EXPECT_EQ(bar.GetPartRect(CSkinScrollBar::kTrackAfter), c.after);
        EXPECT_EQ(bar.GetPartRect(CSkinScrollBar::kSecondArrow), c.second);
        // Hit testing goes by the coordinate along the bar.
        for (int part : {CSkinScrollBar::kFirstArrow, CSkinScrollBar::kTrackBefore, CSkinScrollBar::kThumb,
                         CSkinScrollBar::kTrackAfter, CSkinScrollBar::kSecondArrow}) {
            const CRect r = bar.GetPartRect(part);
            // A part that is not there has no point to hit, and the centre of its empty rectangle
            // would land in the first arrow.
            if (!r.IsRectEmpty()) {
                EXPECT_EQ(bar.HitTest(r.CenterPoint()), part);
            }
        }
        EXPECT_EQ(bar.HitTest(c.vertical ? CPoint(5, -1) : CPoint(-1, 5)), CSkinScrollBar::kPartNone);
        bar.DestroyWindow();
    }
    board.DestroyWindow();
}

class SkinScrollWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_board.CreateBoard(300, 260));
        ASSERT_TRUE(m_list.CreateList(&m_board, CRect(20, 20, 220, 220), WS_BORDER));
        m_list.SetContent(1000);
        // WrapWindow returns the base class pointer. The cast back is valid because the object was
        // created as a WrapperProbe, which opens up m_markers to the tests.
        m_host = static_cast<WrapperProbe*>((new WrapperProbe())->WrapWindow(&m_list));
        ASSERT_NE(m_host, nullptr);
        m_list.m_pHost = m_host;
        m_bar = static_cast<CSkinScrollBar*>(m_host->GetScrollBarCtrl(SB_VERT));
        // The bar receives the list's range some time after the wrapping, so each test starts once
        // the content height of 1000 has arrived as a maximum of 999.
        ASSERT_TRUE(WaitFor([&] { return InfoOf(m_bar).nMax == 999; }));
    }
    void TearDown() override { m_board.DestroyWindow(); }

    bool BarMirrorsList() {
        SCROLLINFO bar = InfoOf(m_bar);
        SCROLLINFO list{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        ::GetScrollInfo(m_list, SB_VERT, &list);
        return bar.nMin == list.nMin && bar.nMax == list.nMax && bar.nPage == list.nPage && bar.nPos == list.nPos;
    }
    // Counts any timer on the wrapper's window as the one that keeps the bars in step. A window
    // without a live record counts as not running.
    bool SyncRuns() {
        platform::detail::WindowRecord* rec = platform::detail::FindLive(m_host->m_hWnd);
        return rec && !rec->timers.empty();
    }
    // The same question for the bar itself, where a running timer means that a held arrow is still
    // repeating.
    bool BarTimersRun() {
        platform::detail::WindowRecord* rec = platform::detail::FindLive(m_bar->m_hWnd);
        return rec && !rec->timers.empty();
    }
    // Coordinates are in the bar's client area. The move puts the mouse over the part before the
    // button goes down there.
    void Press(CPoint p) {
        MouseAt(*m_bar, QEvent::MouseMove, p.x, p.y);
        MouseAt(*m_bar, QEvent::MouseButtonPress, p.x, p.y);
    }
    void Release(CPoint p) { MouseAt(*m_bar, QEvent::MouseButtonRelease, p.x, p.y); }
    void Click(CPoint p) {
        Press(p);
        Release(p);
    }

    TempHome m_home;
    ui_testing::TestSkin m_skin{m_home};
    BoardWnd m_board;
    ScrollingList m_list;
    WrapperProbe* m_host = nullptr;
    CSkinScrollBar* m_bar = nullptr;
};

TEST_F(SkinScrollWndTest, WrappingPutsASkinnedBarWhereTheControlsOwnBarWas) {
    // The wrapper takes the control's place, id and border.
    EXPECT_EQ(::GetParent(*m_host), m_board.m_hWnd);
    EXPECT_EQ(::GetDlgCtrlID(*m_host), static_cast<int>(kListId));
    CString title;
    m_host->GetWindowText(title);
    EXPECT_EQ(title, L"SkinScrollBarFrame");
    EXPECT_EQ(ChildRect(*m_host), CRect(20, 20, 220, 220));
    EXPECT_TRUE(m_host->GetStyle() & WS_BORDER);
    EXPECT_FALSE(m_list.GetStyle() & WS_BORDER);

    CRect client;
    m_host->GetClientRect(&client);
    // The wrapper is 200 wide and now has the border, one pixel on each side.
    ASSERT_EQ(client.Width(), 198);
    HWND limit = ::GetDlgItem(*m_host, 200);
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(::GetParent(m_list), limit);
    // The layout may settle after the wrapping, so this waits. 14 is the width of the skinned bar,
    // which leaves 184 for the window that holds the list.
    EXPECT_TRUE(WaitFor([&] { return ChildRect(limit) == CRect(0, 0, 198 - 14, 198); }));
    // The control keeps its full size; its client area is exactly what "LIMIT" shows.
    EXPECT_EQ(ChildRect(m_list), CRect(0, 0, 198, 198));
    CRect listClient;
    m_list.GetClientRect(&listClient);
    // The list's own bar still takes 14 of its 198 pixels, but that strip lies outside the 184
    // wide parent and is clipped, right where the skinned bar stands.
    EXPECT_EQ(listClient.Width(), 198 - 14);
    EXPECT_EQ(ChildRect(*m_bar), CRect(198 - 14, 0, 198, 198));
    EXPECT_TRUE(m_bar->IsWindowVisible());
    EXPECT_FALSE(m_host->GetScrollBarCtrl(SB_HORZ)->IsWindowVisible());
    EXPECT_EQ(m_host->GetScrollBarCtrl(SB_CTL), nullptr);

    // The bar follows the control's scroll state, and is disabled when everything fits.
    EXPECT_TRUE(BarMirrorsList());
    EXPECT_TRUE(m_bar->IsWindowEnabled());
    m_list.SetContent(150);
    // A height of 150 is less than the page of 198. The skinned bar is then disabled.
    EXPECT_TRUE(WaitFor([&] { return BarMirrorsList() && !m_bar->IsWindowEnabled(); }));
    SaveGrab(testing_support::Grab(m_board), QStringLiteral("skin-scroll-fits"));

    // Destroying the control takes the wrapper with it.
    const HWND host = *m_host;
    m_list.DestroyWindow();
    EXPECT_FALSE(::IsWindow(host));
    // The wrapper had taken over the list's id, so finding nothing under it shows that neither
    // window is left in the board.
    EXPECT_EQ(::GetDlgItem(m_board, kListId), nullptr);
}

// The bars are kept in step only while they can be seen: no timer runs for a hidden or minimised window, and one
// that comes back shows the control's state at once, also a state that changed without a repaint meanwhile.
TEST_F(SkinScrollWndTest, BarsAreKeptInStepOnlyWhileOnScreen) {
    struct Case {
        const char* name;
        std::function<void()> away;
        std::function<void()> back;
    };
    const Case cases[] = {
        {"the window is hidden", [&] { m_board.ShowWindow(SW_HIDE); }, [&] { m_board.ShowWindow(SW_SHOW); }},
        {"the window is minimised", [&] { m_board.ShowWindow(SW_MINIMIZE); }, [&] { m_board.ShowWindow(SW_RESTORE); }},
        {"the control is hidden", [&] { m_list.ShowWindow(SW_HIDE); }, [&] { m_list.ShowWindow(SW_SHOW); }},
    };
    int content = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Holds at the start of each case because the one before ended with the sync running
        // again.
        ASSERT_TRUE(SyncRuns());
        c.away();
        EXPECT_TRUE(WaitFor([&] { return !SyncRuns(); }));
        // A new height each time, 1500, 2000 and 2500, so a bar that still shows the state of an
        // earlier case cannot pass.
        content += 500;
        // Changes the range alone and asks for no redraw, so no paint of the list can hint to the
        // wrapper that something is different.
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, 0, content - 1, 0, 0, 0};
        ::SetScrollInfo(m_list, SB_VERT, &si, FALSE);
        c.back();
        EXPECT_TRUE(WaitFor([&] { return SyncRuns() && BarMirrorsList(); }));
    }
}

TEST_F(SkinScrollWndTest, BarInputBecomesTheControlsOwnScrollMessages) {
    const CPoint firstArrow(7, 7);
    const CPoint secondArrow(7, 198 - 7);
    struct Step {
        const char* name;
        std::function<void()> action;
        std::vector<UINT> codes;  // what the list received in this step
        int position;
    };
    // The steps build on each other: each starts at the position the last one left, 0, then 20,
    // then 20 + 198 = 218, and the drag starts from the top again.
    const Step steps[] = {
        {"second arrow: one line down", [&] { Click(secondArrow); }, {SB_LINEDOWN}, kRow},
        {"track after the thumb: one page down",
         [&] { Click(CPoint(7, m_bar->GetPartRect(CSkinScrollBar::kThumb).bottom + 5)); },
         {SB_PAGEDOWN},
         kRow + 198},
        {"right click does nothing",
         [&] {
             MouseAt(*m_bar, QEvent::MouseButtonPress, 7, 100, Qt::NoButton, Qt::RightButton);
             MouseAt(*m_bar, QEvent::MouseButtonRelease, 7, 100, Qt::NoButton, Qt::RightButton);
         },
         {},
         kRow + 198},
        {"holding the first arrow repeats until the top, then stops by itself",
         [&] {
             Press(firstArrow);
             EXPECT_EQ(m_list.Count(SB_LINEUP), 1) << "once at once";
             // From 218 in steps of 20 it takes 11 messages to reach the top: ten lead to 18 and
             // the eleventh is clamped to 0. The button is still down here, so the repeat has to
             // end without a release.
             ASSERT_TRUE(WaitFor([&] { return m_list.m_pos == 0 && !BarTimersRun(); }));
             Release(firstArrow);
         },
         std::vector<UINT>(11, SB_LINEUP), 0},
        {"dragging the thumb tracks, the release sets the position",
         [&] {
             const CPoint thumb = m_bar->GetPartRect(CSkinScrollBar::kThumb).CenterPoint();
             Press(thumb);
             // The left button is passed as held, which makes this move a drag. The release at the
             // same point must report the same position again.
             MouseAt(*m_bar, QEvent::MouseMove, thumb.x, thumb.y + 30, Qt::LeftButton);
             MouseAt(*m_bar, QEvent::MouseButtonRelease, thumb.x, thumb.y + 30);
         },
         {SB_THUMBTRACK, SB_THUMBPOSITION},
         -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        m_list.m_codes.clear();
        m_list.m_positions.clear();
        step.action();
        EXPECT_EQ(m_list.m_codes, step.codes);
        // A negative value means that the position is worked out after the loop, as for the drag.
        if (step.position >= 0) {
            EXPECT_EQ(m_list.m_pos, step.position);
        }
        EXPECT_TRUE(BarMirrorsList());
    }
    // The drag moved 30 pixels of the 198 - 28 - thumb track that spans every position.
    const int positions = 999 - 198 + 1;
    // The thumb is 198 * 170 / 1000 = 33 long, above the minimum of 17.
    const int thumb = std::max(17, 198 * (198 - 28) / 1000);
    // That leaves 170 - 33 = 137 pixels for 802 positions, so a drag of 30 pixels from the top
    // gives 30 * 802 / 137 = 175, with the fraction dropped.
    const int expected = 30 * positions / (198 - 28 - thumb);
    ASSERT_EQ(m_list.m_positions.size(), 2u);
    EXPECT_EQ(m_list.m_positions[0], expected);
    EXPECT_EQ(m_list.m_positions[1], expected);
    EXPECT_EQ(m_list.m_pos, expected);
}

TEST_F(SkinScrollWndTest, IndexLettersJumpToTheirGroups) {
    CScrollIndexEntries entries;
    const int track = 198 - 2 * 14;
    auto entry = [](int pos, wchar_t letter) {
        tagScrollIndexEntry e;
        e.nPos = pos;
        e.chLetter = letter;
        return e;
    };
    entries.Add(entry(0, L'ㄱ'));
    entries.Add(entry(70, L'ㄴ'));   // 11 pixels below: too close, left out
    entries.Add(entry(100, L'ㄷ'));  // 17 pixels below
    entries.Add(entry(600, L'ㅎ'));
    // The 1000 is the full content height, the scale for placing the letters on a track of 170.
    // Position 70 falls at 11 and position 100 at 17 below the first letter.
    m_host->SetIndexMarkers(1000, entries);
    ASSERT_EQ(m_host->m_markers.GetSize(), 3);
    EXPECT_EQ(m_host->m_markers[1].chLetter, L'ㄷ');
    // Measured from the bar's top, so the first arrow's 14 is added: 17 + 14 = 31. The last
    // letter, at position 600, lands at 102 + 14 = 116.
    EXPECT_EQ(m_host->m_markers[1].nY, 100 * track / 1000 + 14);
    const int y = m_host->m_markers[2].nY;
    MouseAt(*m_bar, QEvent::MouseMove, 5, y + 3);
    SaveGrab(testing_support::Grab(m_board), QStringLiteral("skin-scroll-index"));
    m_list.m_codes.clear();
    Click(CPoint(5, y + 3));
    // The jump must be the one message sent: a click on a letter may not also page through the
    // track beneath it. 600 is below the limit of 802, so the list takes it unchanged.
    EXPECT_EQ(m_list.m_codes, std::vector<UINT>{SB_SKIN_JUMPTOBAR});
    EXPECT_EQ(m_list.m_pos, 600);
    EXPECT_TRUE(BarMirrorsList());
    // The wrapper's scroll calls reach the skinned bar.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 123, 0};
    m_host->SetScrollInfo(SB_VERT, &si, TRUE);
    // Read straight after the call with no events handled in between, so the sync timer has had no
    // chance to change the bar.
    EXPECT_EQ(InfoOf(m_bar).nPos, 123);
}

}  // namespace
