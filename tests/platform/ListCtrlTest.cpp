// The list-view control: rows sized by an image list that is gone, hit tests that follow the scroll, the custom-draw
// stages its parent sees, selection with its change notices and the click after them, and a parent that ends the
// control from inside a notice.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "platform/windows/ListCtrl.h"
#include "tests/ui/ControlTesting.h"

namespace {

using namespace control_testing;
using testing_support::Pump;

// A parent that writes each notification as a short line and can answer or act on it.
class ListParent : public BoardWnd {
public:
    std::ostringstream m_log;
    std::function<LRESULT(const NMHDR&)> m_onNotify;
    bool m_logDraws = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_NOTIFY || !lParam)
            return BoardWnd::WindowProc(message, wParam, lParam);
        const NMHDR& header = *reinterpret_cast<NMHDR*>(lParam);
        if (header.code == NM_CUSTOMDRAW && m_logDraws) {
            const auto& draw = reinterpret_cast<const NMLVCUSTOMDRAW&>(header);
            if (draw.nmcd.dwDrawStage & CDDS_ITEM)
                m_log << "draw" << (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT ? "-pre " : "-post ")
                      << draw.nmcd.dwItemSpec << ' ' << draw.nmcd.rc.top << '\n';
            else
                m_log << "draw " << draw.nmcd.dwDrawStage << '\n';
        } else if (header.code == LVN_ITEMCHANGED) {
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
            m_log << "changed " << change.iItem << ' ' << change.uOldState << "->" << change.uNewState << '\n';
        } else if (header.code == NM_CLICK) {
            const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
            m_log << "click " << click.iItem << ' ' << click.iSubItem << '\n';
        }
        return m_onNotify ? m_onNotify(header) : 0;
    }
};

class ListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_parent.CreateBoard(300, 220)); }
    void TearDown() override { m_parent.DestroyWindow(); }

    // A report list of 200 by 120 (or the height given) with two columns and rows made 39 pixels high by an image
    // list deleted at once.
    void CreateReport(DWORD extra, int rows, int height = 120) {
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | extra, CRect(0, 0, 200, height), &m_parent, 7));
        CImageList sizer;
        sizer.Create(1, 39, ILC_COLOR32, 1, 1);
        m_list.SetImageList(&sizer, LVSIL_SMALL);
        sizer.DeleteImageList();
        m_list.InsertColumn(0, L"a", LVCFMT_LEFT, 40);
        m_list.InsertColumn(1, L"b", LVCFMT_LEFT, 60);
        for (int i = 0; i < rows; ++i) {
            m_list.InsertItem(i, (L"row" + std::to_wstring(i)).c_str());
            m_list.SetItemText(i, 1, L"second");
            m_list.SetItemData(i, static_cast<DWORD_PTR>(100 + i));
        }
        Pump();
    }

    ListParent m_parent;
    CListCtrl m_list;
};

TEST_F(ListCtrlTest, RowsTakeTheImageListsHeightAndHitTestsFollowTheScroll) {
    CreateReport(LVS_NOCOLUMNHEADER, 6);
    EXPECT_EQ(m_list.GetHeaderCtrl()->GetItemCount(), 2);
    CRect bounds;
    ASSERT_TRUE(m_list.GetItemRect(2, &bounds, LVIR_BOUNDS));
    EXPECT_EQ(bounds, CRect(0, 78, 100, 117));
    EXPECT_EQ(m_list.GetItemText(3, 1), L"second");
    EXPECT_EQ(m_list.GetItemData(4), 104u);

    struct Case {
        const char* name;
        int wheelNotches;  // negative scrolls down
        POINT at;
        int item, subItem;
    };
    const Case cases[] = {
        {"first row, second column", 0, {50, 10}, 0, 1},
        {"third row, first column", 0, {10, 80}, 2, 0},
        {"right of the columns", 0, {150, 10}, -1, 0},
        {"one row scrolled off", -1, {10, 10}, 1, 0},
        {"scrolled to the end: the last row at the bottom", -10, {10, 115}, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.wheelNotches)
            m_list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, c.wheelNotches * WHEEL_DELTA), 0);
        LVHITTESTINFO hit{};
        hit.pt = c.at;
        EXPECT_EQ(m_list.SubItemHitTest(&hit), c.item);
        EXPECT_EQ(hit.iSubItem, c.subItem);
    }
    // Six rows of 39 in 120 pixels: 114 pixels scrolled at most.
    ASSERT_TRUE(m_list.GetItemRect(5, &bounds, LVIR_BOUNDS));
    EXPECT_EQ(bounds.bottom, 120);
}

TEST_F(ListCtrlTest, TheParentSeesTheDrawStagesOfTheVisibleRowsAndCanDrawThemItself) {
    m_parent.m_onNotify = [](const NMHDR& header) -> LRESULT {
        if (header.code != NM_CUSTOMDRAW)
            return 0;
        const auto& draw = reinterpret_cast<const NMLVCUSTOMDRAW&>(header);
        if (draw.nmcd.dwDrawStage == CDDS_PREPAINT)
            return CDRF_NOTIFYITEMDRAW;
        if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
            return CDRF_NOTIFYPOSTPAINT;
        if (draw.nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT) {
            HBRUSH red = ::CreateSolidBrush(RGB(0xD0, 0x20, 0x20));
            ::FillRect(draw.nmcd.hdc, &draw.nmcd.rc, red);
            ::DeleteObject(red);
            return CDRF_SKIPDEFAULT;
        }
        return 0;
    };
    CreateReport(LVS_NOCOLUMNHEADER, 5);
    m_parent.m_logDraws = true;
    m_parent.m_log.str("");
    m_list.Invalidate(FALSE);
    m_list.UpdateWindow();
    // Rows 0 to 3 reach into the 120 pixels; row 4 starts below them and is not drawn.
    EXPECT_EQ(m_parent.m_log.str(),
              "draw 1\n"
              "draw-pre 0 0\ndraw-post 0 0\n"
              "draw-pre 1 39\ndraw-post 1 39\n"
              "draw-pre 2 78\ndraw-post 2 78\n"
              "draw-pre 3 117\ndraw-post 3 117\n");
    EXPECT_EQ(PixelAt(m_list.m_hWnd, 20, 60), 0xD02020u);
    EXPECT_EQ(PixelAt(m_list.m_hWnd, 150, 60), 0xFFFFFFu) << "beside the columns: the list's own white";
}

TEST_F(ListCtrlTest, AClickSelectsOneRowTellsTheChangesThenTheClick) {
    CreateReport(LVS_NOCOLUMNHEADER | LVS_SINGLESEL, 3);
    m_parent.m_log.str("");
    ClickAt(m_list.m_hWnd, 50, 45);
    Pump();
    EXPECT_EQ(m_parent.m_log.str(), "changed 1 0->3\nclick 1 1\n");
    EXPECT_EQ(m_list.GetSelectionMark(), 1);

    // Selecting another row in a single-selection list clears the first.
    m_parent.m_log.str("");
    m_list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(m_parent.m_log.str(), "changed 1 3->1\nchanged 2 0->2\n");
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(m_list.GetNextItem(2, LVNI_SELECTED), -1);

    // The arrow keys walk the rows from the focused one, and stop at the ends.
    m_parent.m_log.str("");
    m_list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    m_list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(m_parent.m_log.str(), "changed 1 1->0\nchanged 2 2->3\n");
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(m_list.GetSelectionMark(), 2);

    // Below the rows: the selection goes, and the click names no row.
    m_parent.m_log.str("");
    ClickAt(m_list.m_hWnd, 50, 118);
    Pump();
    EXPECT_EQ(m_parent.m_log.str(), "changed 2 3->1\nclick -1 0\n");
}

// A list that allows several selected rows selects as a desktop's list does, by the person's real clicks and keys:
// a plain click or an arrow key leaves one row selected, Ctrl adds or removes one, Shift selects from the anchor
// (the row of the last click without Shift). The row reached has the focus and is the last change told, so a parent
// that shows the row of the last change shows it.
TEST_F(ListCtrlTest, ListsOfSeveralRowsSelectAsTheDesktopsDo) {
    CreateReport(LVS_NOCOLUMNHEADER, 5, 200);
    m_list.SetFocus();
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, none = Qt::NoModifier;
    struct Step {
        const char* what;
        int row;  // the row clicked, or -1 for the key
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* selected;
        int anchor;
    };
    const Step steps[] = {
        {"click row 3", 3, 0, none, "3", 3},
        {"then row 1", 1, 0, none, "1", 1},
        {"the down arrow", -1, Qt::Key_Down, none, "2", 2},
        {"Ctrl+click row 0", 0, 0, ctrl, "0 2", 0},
        {"Shift+click row 4", 4, 0, shift, "0 1 2 3 4", 0},
        {"Ctrl+click a selected row", 2, 0, ctrl, "0 1 3 4", 2},
        {"Shift+click from the new anchor", 3, 0, shift, "2 3", 2},
        {"Ctrl+Shift+click adds the range", 0, 0, ctrl | shift, "0 1 2 3", 2},
        {"Shift+down from the anchor", -1, Qt::Key_Down, shift, "1 2", 2},
        {"a plain click on a selected row", 2, 0, none, "2", 2},
        {"the up arrow", -1, Qt::Key_Up, none, "1", 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        m_parent.m_log.str("");
        if (step.row >= 0) {
            const POINT at = OnScreen(m_list.m_hWnd, 50, step.row * 39 + 20);
            testing_support::Mouse(m_parent.m_hWnd, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoButton,
                                   step.modifiers);
            testing_support::Mouse(m_parent.m_hWnd, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton,
                                   step.modifiers);
        } else {
            testing_support::Key(m_list.m_hWnd, step.key, QString(), step.modifiers);
        }
        Pump();
        std::string selected;
        for (int i = m_list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_list.GetNextItem(i, LVNI_SELECTED))
            selected += (selected.empty() ? "" : " ") + std::to_string(i);
        EXPECT_EQ(selected, step.selected);
        EXPECT_EQ(m_list.GetSelectionMark(), step.anchor);
        const int focused = m_list.GetNextItem(-1, LVNI_FOCUSED);
        const std::string log = m_parent.m_log.str();
        const std::size_t last = log.rfind("changed ");
        ASSERT_NE(last, std::string::npos) << log;
        EXPECT_EQ(log.substr(last, 10), "changed " + std::to_string(focused) + " ") << log;
        if (step.row >= 0)
            EXPECT_EQ(focused, step.row) << "the clicked row has the focus";
    }
}

TEST_F(ListCtrlTest, AParentThatEndsTheListFromANoticeLeavesNothingBehind) {
    CreateReport(LVS_NOCOLUMNHEADER | LVS_SINGLESEL, 3);
    struct Case {
        const char* name;
        UINT code;
    };
    const Case cases[] = {
        {"from the selection change", LVN_ITEMCHANGED}, {"from the click", NM_CLICK}, {"from drawing", NM_CUSTOMDRAW}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!m_list.GetSafeHwnd())
            CreateReport(LVS_NOCOLUMNHEADER | LVS_SINGLESEL, 3);
        m_parent.m_onNotify = [&, code = c.code](const NMHDR& header) -> LRESULT {
            if (header.code == code && m_list.GetSafeHwnd())
                m_list.DestroyWindow();
            return 0;
        };
        ClickAt(m_list.m_hWnd, 50, 45);
        m_list.GetSafeHwnd() ? m_list.UpdateWindow() : void();
        Pump();
        EXPECT_FALSE(m_list.GetSafeHwnd());
        m_parent.m_onNotify = nullptr;
    }
}

// A parent that hears the list through its message map, where notification codes are negative numbers.
class MappedParent : public CWnd {
public:
    int m_clicks = 0;
    int m_draws = 0;

protected:
    afx_msg void OnClick(NMHDR*, LRESULT* result) {
        ++m_clicks;
        *result = 0;
    }
    afx_msg void OnDraw(UINT, NMHDR*, LRESULT* result) {
        ++m_draws;
        *result = CDRF_DODEFAULT;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MappedParent, CWnd)
ON_NOTIFY(NM_CLICK, 7, OnClick)
ON_NOTIFY_RANGE(NM_CUSTOMDRAW, 5, 9, OnDraw)
END_MESSAGE_MAP()

TEST(ListCtrlMessageMap, NotificationsWithNegativeCodesReachTheirHandlers) {
    MappedParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"parent", WS_POPUP | WS_VISIBLE, 40, 40, 200, 100, nullptr,
                                nullptr));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), &parent, 7));
    list.InsertColumn(0, L"a", LVCFMT_LEFT, 100);
    list.InsertItem(0, L"row");
    list.UpdateWindow();
    Pump();
    EXPECT_GT(parent.m_draws, 0);
    ClickAt(list.m_hWnd, 20, 30);
    Pump();
    EXPECT_EQ(parent.m_clicks, 1);
    parent.DestroyWindow();
}

}  // namespace
