// The grouped list: columns and group heights, hit testing, selection with Ctrl, the keys (crossing groups,
// Home/End, Enter), painting of headers and item states by pixels (with and without the skin colour), the empty
// view, the gliding wheel, the four-tick collapse and the scroll bar that follows the content.
#include <gtest/gtest.h>

#include "core/Config.h"
#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"
#include "res/Resource.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/GroupListTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/SkinScrollWnd.h"

using namespace testing_support;
using ui_testing::TestGroupList;

namespace {

constexpr int kHeader = 21;
constexpr int kItem = 56;

struct ListFixture {
    ListFixture(const TempHome& home, int width, int height, bool headers = true) : skin(home) {
        res::RegisterProgramResources();
        parent.CreateTopLevel(CRect(100, 100, 100 + width + 20, 100 + height + 20));
        EXPECT_TRUE(list.CreateList(CRect(0, 0, width, height), &parent, 1, headers, 1, 0, WS_VISIBLE));
        list.SetTestColours();
        list.SetFriendListStyle();
    }
    ~ListFixture() { parent.DestroyWindow(); }
    GroupListEntry* Group(LPCWSTR name, int items, int state = GroupListEntry::kOpen, int user = 0) {
        GroupListEntry* group = list.AddGroup(name, state, user, 0, 0);
        for (int i = 0; i < items; ++i) {
            CString item;
            item.Format(L"%s %d", name, i);
            list.AddItem(group, item);
        }
        return group;
    }
    POINT Screen(int x, int y) const {
        POINT p{x, y};
        ::ClientToScreen(list.m_hWnd, &p);
        return p;
    }
    ui_testing::TestSkin skin;
    ui_testing::RecorderWnd parent;
    TestGroupList list;
};

unsigned Rgb(Gdiplus::ARGB color) {
    return color & 0xFFFFFF;
}

// Each of red, green and blue within the tolerance.
::testing::AssertionResult Near(unsigned actual, unsigned expected, int tolerance = 2) {
    for (int shift : {16, 8, 0}) {
        const int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << std::hex << actual << " is not " << expected;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(GroupListCtrl, LaysOutColumnsAndGroupsByWidthAndState) {
    TempHome home;
    ListFixture f(home, 300, 400);
    GroupListEntry* five = f.Group(L"다섯", 5);
    GroupListEntry* closed = f.Group(L"닫힘", 3, GroupListEntry::kClosed);
    GroupListEntry* empty = f.Group(L"빈", 0);

    struct Case {
        int width;
        int columns;
        float columnWidth;
        int fiveBottom;  // 5 items in the open group
    };
    const Case cases[] = {
        {499, 1, 499.0f, kHeader + 5 * kItem},
        {500, 2, 250.0f, kHeader + 3 * kItem},
        {760, 3, 253.333f, kHeader + 2 * kItem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        f.list.RecalcLayout(c.width, 400);
        EXPECT_EQ(f.list.m_nColumnCount, c.columns);
        EXPECT_NEAR(f.list.m_fColumnWidth, c.columnWidth, 0.01);
        EXPECT_EQ(five->rect, CRect(0, 0, c.width, c.fiveBottom));
        EXPECT_EQ(closed->rect, CRect(0, c.fiveBottom, c.width, c.fiveBottom + kHeader));
        EXPECT_EQ(empty->rect, CRect(0, c.fiveBottom + kHeader, c.width, c.fiveBottom + 2 * kHeader));
        EXPECT_EQ(f.list.m_nContentHeight, c.fiveBottom + 2 * kHeader);
        EXPECT_EQ(f.list.m_bSingleColumn, c.columns < 2);
    }

    // Deleting the last item of a group drops its slot.
    const std::vector<GroupListEntry*> items = f.list.GetGroupItems(1);
    for (GroupListEntry* item : items)
        EXPECT_TRUE(f.list.DeleteItem(item));
    EXPECT_EQ(f.list.GetFirstItem(closed), nullptr);
    EXPECT_EQ(f.list.m_items.count(1), 0u);
    EXPECT_FALSE(f.list.DeleteItem(items.front() == nullptr ? nullptr : five));  // a group is no item
}

TEST(GroupListCtrl, GroupsWithoutItemsAndListsWithoutHeaders) {
    TempHome home;
    {
        ListFixture f(home, 300, 400);
        f.Group(L"빈", 0);
        f.list.RecalcLayout(760, 400);
        EXPECT_EQ(f.list.m_nColumnCount, 0);
        EXPECT_EQ(f.list.m_fColumnWidth, 760.0f);
    }
    {
        ListFixture f(home, 300, 400, false);
        GroupListEntry* group = f.Group(L"방", 2, GroupListEntry::kClosed);
        EXPECT_EQ(group->nState, GroupListEntry::kOpen);
        f.list.RecalcLayout(300, 400);
        EXPECT_EQ(group->rect.Height(), 2 * kItem);
    }
}

TEST(GroupListCtrl, HitTestFindsHeadersCellsAndButtons) {
    TempHome home;
    ListFixture f(home, 760, 400);  // three columns of 253.33
    GroupListEntry* five = f.Group(L"다섯", 5);
    GroupListEntry* two = f.Group(L"둘", 2);
    ASSERT_EQ(f.list.m_nClientWidth, 760);
    struct Case {
        int x, y;
        GroupListEntry* want;
    };
    const Case cases[] = {
        {10, 10, five},
        {253, kHeader + 5, f.list.GetGroupItem(0, 0)},
        {254, kHeader + 5, f.list.GetGroupItem(0, 1)},
        {10, kHeader + kItem + 1, f.list.GetGroupItem(0, 3)},
        {600, kHeader + kItem + 1, nullptr},  // the sixth cell of five items
        {10, kHeader + 2 * kItem + 3, two},
        {300, kHeader + 2 * kItem + kHeader + 10, f.list.GetGroupItem(1, 1)},
        {10, 399, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(f.list.HitTest(c.x, c.y), c.want);
    }
    // Scrolled, the same content point is higher in the client.
    f.list.m_nScrollPos = kHeader + 2 * kItem;
    EXPECT_EQ(f.list.HitTest(10, 3), two);

    f.list.m_nScrollPos = 0;
    CRect button(0, 0, 0, 0);
    const int size = ui_testing::kGroupButtonSize;
    f.list.GetGroupButtonRect(&button, 760 - 9 - 5, 10);
    EXPECT_EQ(button, CRect(760 - size - 9, 5, 760 - 9, 5 + size));
    CRect none(0, 0, 0, 0);
    f.list.GetGroupButtonRect(&none, 100, 10);
    EXPECT_TRUE(none.IsRectEmpty());
}

TEST(GroupListCtrl, SelectsWithCtrlWithoutRepeatingAnItem) {
    TempHome home;
    ListFixture f(home, 300, 400);
    f.Group(L"친구", 4);
    auto item = [&](int i) { return f.list.GetGroupItem(0, i); };
    auto y = [](int i) { return kHeader + i * kItem + 10; };
    struct Step {
        UINT flags;
        int index;
        std::vector<int> selection;
    };
    const Step steps[] = {
        {MK_LBUTTON, 0, {0}},
        {MK_LBUTTON | MK_CONTROL, 2, {0, 2}},
        {MK_LBUTTON | MK_CONTROL, 2, {0, 2}},  // already selected: not added again
        {MK_LBUTTON | MK_CONTROL | MK_SHIFT, 3, {3}},
        {MK_LBUTTON, 1, {1}},
    };
    for (const Step& s : steps) {
        f.list.SelectItemAt(s.flags, 20, y(s.index));
        std::vector<int> got;
        for (GroupListEntry* e : f.list.m_selection)
            got.push_back(f.list.GetGroupItems(0)[0] == e ? 0 : e == item(1) ? 1 : e == item(2) ? 2 : 3);
        EXPECT_EQ(got, s.selection);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(item(i)->nState, std::count(s.selection.begin(), s.selection.end(), i) ? 1 : 0) << i;
    }
    f.list.ClearSelection();
    EXPECT_EQ(f.list.GetFirstSelected(), nullptr);
}

TEST(GroupListCtrl, KeysMoveTheSelectionAcrossGroupsAndScroll) {
    TempHome home;
    ListFixture f(home, 300, 200);
    ui_testing::RecorderWnd mainView;
    mainView.CreateTopLevel(CRect(0, 0, 10, 10));
    g_pVorbelMainView = &mainView;
    f.Group(L"가", 3);
    f.Group(L"나", 2, GroupListEntry::kClosed);
    f.Group(L"다", 0);
    f.Group(L"라", 4);
    f.list.SetFocus();
    const HWND h = f.list.m_hWnd;

    f.list.SelectItemAt(MK_LBUTTON, 20, kHeader + 2 * kItem + 5);
    ASSERT_EQ(f.list.GetFirstSelected(), f.list.GetGroupItem(0, 2));
    // Down from the last item of the first group skips the closed and the empty group; the first item of the
    // fourth group lies below the client, so the list scrolls one row and the three headers crossed.
    Key(h, Qt::Key_Down);
    EXPECT_EQ(f.list.GetFirstSelected(), f.list.GetGroupItem(3, 0));
    EXPECT_EQ(f.list.m_selection.size(), 1u);
    EXPECT_EQ(f.list.GetGroupItem(0, 2)->nState, 0);
    EXPECT_EQ(f.list.m_nScrollPos, kItem + 3 * kHeader);
    EXPECT_EQ(f.list.m_nPendingHeaderRows, 0);
    Key(h, Qt::Key_Up);
    EXPECT_EQ(f.list.GetFirstSelected(), f.list.GetGroupItem(0, 2));

    Key(h, Qt::Key_End);
    EXPECT_EQ(f.list.m_nScrollPos, f.list.m_nContentHeight - 200);
    Key(h, Qt::Key_Home);
    EXPECT_EQ(f.list.m_nScrollPos, 0);
    // Left and Right do nothing in one column.
    Key(h, Qt::Key_Left);
    EXPECT_EQ(f.list.GetFirstSelected(), f.list.GetGroupItem(0, 2));

    Key(h, Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return mainView.Count(UWM_GROUPLIST_OPEN_SELECTION) == 1; }));
    g_pVorbelMainView = nullptr;
    mainView.DestroyWindow();
}

TEST(GroupListCtrl, ArrowsWalkTheGridOfAWideList) {
    TempHome home;
    ListFixture f(home, 760, 400);
    f.Group(L"가", 7);
    f.list.SetFocus();
    ASSERT_EQ(f.list.m_nColumnCount, 3);
    f.list.SelectItemAt(MK_LBUTTON, 20, kHeader + 5);
    struct Step {
        int key;
        int index;
    };
    for (const Step& s : {Step{Qt::Key_Right, 1}, Step{Qt::Key_Down, 4}, Step{Qt::Key_Down, 4}, Step{Qt::Key_Left, 3},
                          Step{Qt::Key_Up, 0}, Step{Qt::Key_Left, 0}}) {
        Key(f.list.m_hWnd, s.key);
        EXPECT_EQ(f.list.GetFirstSelected(), f.list.GetGroupItem(0, s.index)) << s.key;
    }
}

TEST(GroupListCtrl, PaintsHeadersAndItemStates) {
    TempHome home;
    ListFixture f(home, 300, 400);
    f.Group(L"친구", 3);
    f.list.SelectItemAt(MK_LBUTTON, 20, kHeader + 10);
    Mouse(f.list.m_hWnd, QEvent::MouseMove, f.Screen(150, kHeader + kItem + 30));
    const QImage grab = Grab(f.list.m_hWnd);
    SaveGrab(grab, QStringLiteral("grouped-list-states"));
    const int size = ui_testing::kGroupButtonSize;
    EXPECT_EQ(RgbAt(grab, 150, 3), Rgb(ui_testing::kHeaderBk));
    EXPECT_EQ(RgbAt(grab, 300 - size - 9 + 5, 5 + 5), ui_testing::kGroupOnColor & 0xFFFFFF);
    EXPECT_EQ(RgbAt(grab, 150, kHeader + 30), Rgb(ui_testing::kSelectedBk));
    EXPECT_EQ(RgbAt(grab, 150, kHeader + kItem + 30), Rgb(ui_testing::kHoverBk));
    // The hovered cell's white top line (anti-aliased at its edges, as the fills are).
    EXPECT_TRUE(Near(RgbAt(grab, 150, kHeader + kItem + 1), 0xFFFFFF, 4));
    EXPECT_EQ(RgbAt(grab, 150, kHeader + 2 * kItem + 30), Rgb(ui_testing::kListBk));
    EXPECT_EQ(RgbAt(grab, 150, 350), Rgb(ui_testing::kListBk));
    // A one-column list separates every cell with a line along its bottom.
    EXPECT_TRUE(Near(RgbAt(grab, 150, kHeader + 2 * kItem), 0xE1E1E1, 8));
    EXPECT_EQ(f.list.m_nDrawn, 3);

    // A closed group shows the closed button; a group with a user value the close button.
    f.list.GetGroupAt(0)->nState = GroupListEntry::kClosed;
    f.list.GetGroupAt(0)->nUserValue = 1;
    f.list.UpdateLayout();
    const QImage closed = Grab(f.list.m_hWnd);
    EXPECT_EQ(RgbAt(closed, 300 - size - 9 + 5, 7 + 4), ui_testing::kGroupCloseColor & 0xFFFFFF);
    f.list.GetGroupAt(0)->nUserValue = 0;
    f.list.Invalidate(FALSE);
    EXPECT_EQ(RgbAt(Grab(f.list.m_hWnd), 300 - size - 9 + 5, 5 + 5), ui_testing::kGroupOffColor & 0xFFFFFF);
}

TEST(GroupListCtrl, SkinColourVeilsFollowItsBrightness) {
    TempHome home;
    ListFixture f(home, 520, 400);  // two columns
    f.Group(L"친구", 4);
    f.list.SelectItemAt(MK_LBUTTON, 20, kHeader + 10);
    const POINT hover = f.Screen(270 + 100, kHeader + 30);
    auto veil = [](unsigned base, unsigned white, int alpha) {
        unsigned out = 0;
        for (int shift : {16, 8, 0}) {
            const int c = (base >> shift) & 0xFF;
            out |= static_cast<unsigned>(c + (int(white) - c) * alpha / 255) << shift;
        }
        return out;
    };
    struct Case {
        Gdiplus::ARGB skin;
        unsigned selected;
        unsigned hovered;
    };
    const Case cases[] = {
        {0xFFFFFFFF, veil(0xFFFFFF, 0, 0x0A), veil(0xFFFFFF, 0, 0x05)},
        {0xFFE0E0E0, 0xE0E0E0, veil(0xE0E0E0, 0xFF, 0x96)},
        {0xFF204060, veil(0x204060, 0xFF, 0xC8), veil(0x204060, 0xFF, 0xE6)},
    };
    CSkinMngr* skin = CSkinMngr::GetInstance();
    skin->m_bUseSkinColor = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.skin);
        skin->m_skinColor = c.skin;
        f.list.Invalidate(FALSE);
        Mouse(f.list.m_hWnd, QEvent::MouseMove, hover);
        const QImage grab = Grab(f.list.m_hWnd);
        EXPECT_TRUE(Near(RgbAt(grab, 100, kHeader + 30), c.selected));
        EXPECT_TRUE(Near(RgbAt(grab, 370, kHeader + 30), c.hovered));
        EXPECT_TRUE(Near(RgbAt(grab, 150, 3), veil(c.skin & 0xFFFFFF, 0xFF, 0xAA)));
        // With the skin colour no cell of a multi-column list is outlined.
        EXPECT_FALSE(Near(RgbAt(grab, 0, kHeader + 30), 0xE1E1E1, 8) && c.skin == 0xFFFFFFFF);
    }
    skin->m_bUseSkinColor = false;
    f.list.Invalidate(FALSE);
    const QImage plain = Grab(f.list.m_hWnd);
    // Without it the selected cell of a multi-column list is outlined; a plain cell is not.
    EXPECT_TRUE(Near(RgbAt(plain, 0, kHeader + 30), 0xE1E1E1, 8));
    EXPECT_EQ(RgbAt(plain, 260, kHeader + kItem + 30), Rgb(ui_testing::kListBk));
}

TEST(GroupListCtrl, AListWithoutItemsPaintsTheEmptyViewWithoutHeaders) {
    TempHome home;
    ListFixture f(home, 300, 400);
    f.Group(L"친구", 0);
    const QImage grab = Grab(f.list.m_hWnd);
    EXPECT_GE(f.list.m_nOverlays, 1);
    EXPECT_EQ(RgbAt(grab, 150, 5), Rgb(ui_testing::kListBk));
}

TEST(GroupListCtrl, IndexMarkersTakeEachGroupsLetter) {
    TempHome home;
    ListFixture f(home, 300, 400);
    GetLangConfig().SetValue(L"lang.grouplistctrl.favorite", L"즐겨찾기");
    GetLangConfig().SetValue(L"lang.grouplistctrl.favoriteIcon", L"★");
    f.Group(L"즐겨찾기", 2);
    f.Group(L"회사", 2, GroupListEntry::kOpen, 1);
    f.Group(L"친구", 2);
    f.Group(L"", 2);
    const auto markers = f.list.BuildIndexMarkers();
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_EQ(markers[0].chLetter, L'★');
    EXPECT_EQ(markers[1].chLetter, wchar_t(0x24E4));
    EXPECT_EQ(markers[2].chLetter, L'친');
    EXPECT_EQ(markers[2].nPosition, f.list.GetGroupAt(2)->rect.top);
    EXPECT_EQ(markers[3].chLetter, L'\0');  // no name, still a marker where the group starts
    EXPECT_EQ(markers[3].nPosition, f.list.GetGroupAt(3)->rect.top);
    GetLangConfig().Clear();
}

TEST(GroupListCtrl, WheelGlidesAndTheScrollBarFollowsTheContent) {
    TempHome home;
    ListFixture f(home, 300, 400);
    for (LPCWSTR name : {L"가", L"나", L"다", L"라"})
        f.Group(name, 20);
    ASSERT_TRUE(f.list.m_bScrollBarShown);
    for (int i = 0; i < 9; ++i)
        f.list.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    ASSERT_EQ(f.list.m_nScrollPos, 9 * kItem);

    // One notch away from the user from rest: 10 pixels towards the top over three ticks, then it stops.
    f.list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    f.list.KillTimer(CGroupListCtrl::kWheelTimer);  // the ticks are driven here
    EXPECT_EQ(f.list.m_nWheelVelocity, 8);
    EXPECT_EQ(f.list.m_nGlideTicks, 6u);
    for (int want : {9 * kItem - 5, 9 * kItem - 8, 9 * kItem - 10, 9 * kItem - 10}) {
        f.list.SendMessage(WM_TIMER, CGroupListCtrl::kWheelTimer, 0);
        EXPECT_EQ(f.list.m_nScrollPos, want);
    }
    EXPECT_EQ(f.list.m_nWheelVelocity, 0);
    EXPECT_FALSE(f.list.m_bWheelGliding);

    // A content that shrinks below the client hides the bar and returns to the top.
    f.list.DeleteAll();
    f.Group(L"가", 2);
    EXPECT_EQ(f.list.m_nScrollPos, 0);
    EXPECT_FALSE(f.list.m_bScrollBarShown);
}

TEST(GroupListCtrl, CollapsesInFourTicksAndAClickDuringTheSlideTurnsIt) {
    TempHome home;
    ListFixture f(home, 300, 400);
    GroupListEntry* first = f.Group(L"가", 20);
    GroupListEntry* second = f.Group(L"나", 3);
    const int content = f.list.m_nContentHeight;

    f.list.ToggleGroupAt(20, 5);
    EXPECT_EQ(first->nState, GroupListEntry::kClosing);
    EXPECT_EQ(f.list.m_nContentHeight, content - 20 * kItem);
    // The wheel rests while the group slides.
    f.list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(f.list.m_nWheelVelocity, 0);

    const int step = 20 * kItem / 4;
    std::vector<int> bottoms;
    int last = first->rect.bottom;
    while (first->nState == GroupListEntry::kClosing) {
        ASSERT_TRUE(WaitFor([&] { return first->rect.bottom != last || first->nState != GroupListEntry::kClosing; }));
        if (first->rect.bottom != last)
            bottoms.push_back(last = first->rect.bottom);
    }
    EXPECT_EQ(bottoms, (std::vector<int>{kHeader + 3 * step, kHeader + 2 * step, kHeader + step, kHeader}));
    EXPECT_EQ(first->nState, GroupListEntry::kClosed);
    EXPECT_EQ(second->rect.top, kHeader);
    EXPECT_TRUE(f.list.m_bScrollBarShown || f.list.m_nContentHeight <= 400);

    // Open again, then a second click while it opens completes the opening and starts closing.
    f.list.ToggleGroupAt(20, 5);
    EXPECT_EQ(first->nState, GroupListEntry::kOpening);
    ASSERT_TRUE(WaitFor([&] { return first->rect.bottom > kHeader; }));
    f.list.ToggleGroupAt(20, 5);
    EXPECT_EQ(first->nState, GroupListEntry::kClosing);
    ASSERT_TRUE(WaitFor([&] { return first->nState == GroupListEntry::kClosed; }));
    EXPECT_EQ(first->rect.bottom, kHeader);
}

TEST(GroupListCtrl, TwoHundredFriendsInFourGroupsPaintOnlyTheVisibleRows) {
    TempHome home;
    ListFixture f(home, 320, 600);
    // The main view's colours.
    f.list.m_pHeaderBkBrush->SetColor(Gdiplus::Color(0xFFF0F2F3));
    f.list.m_pListBkBrush->SetColor(Gdiplus::Color(0xFFFAFBFB));
    f.list.m_pSelectedBrush->SetColor(Gdiplus::Color(0xFFEDEEF0));
    f.list.m_pHoverBrush->SetColor(Gdiplus::Color(0xFFF5F5F5));
    f.list.m_bDrawContent = true;
    const wchar_t* surnames[] = {L"김", L"이", L"박", L"최", L"정", L"강", L"조", L"윤", L"장", L"임"};
    const wchar_t* given[] = {L"민준", L"서연", L"도윤", L"지우", L"하준", L"서윤", L"시우", L"하은", L"주원", L"지민",
                              L"예준", L"수아", L"지호", L"채원", L"유준", L"지아", L"건우", L"다은", L"현우", L"예린"};
    const wchar_t* statuses[] = {L"오늘도 화이팅!", L"회의 중", L"", L"여행 가고 싶다", L"연락 주세요"};
    struct GroupSpec {
        LPCWSTR name;
        int count;
        int user;
    };
    const GroupSpec groups[] = {
        {L"즐겨찾기", 12, 0}, {L"새로운 친구", 18, 0}, {L"회사 동료", 40, 1}, {L"친구", 130, 0}};
    int n = 0;
    f.list.m_bLayoutEnabled = 0;  // one layout after the bulk insert, as the owners do
    for (const GroupSpec& g : groups) {
        GroupListEntry* group = f.list.AddGroup(g.name, GroupListEntry::kOpen, g.user, 0, 0);
        for (int i = 0; i < g.count; ++i, ++n) {
            CString name = CString(surnames[n % 10]) + given[(n / 10) % 20];
            f.list.AddItem(group, name, statuses[n % 5]);
        }
    }
    f.list.m_bLayoutEnabled = 1;
    // Wrapped with the skinned scroll bar, as the main view shows it.
    CSkinScrollWnd* host = (new CSkinScrollWnd)->WrapWindow(&f.list);
    ASSERT_NE(host, nullptr);
    f.list.m_pScrollHost = host;
    f.list.UpdateLayout();
    ASSERT_EQ(f.list.GetItemCount(), 200);
    f.list.SelectItemAt(MK_LBUTTON, 20, kHeader + kItem + 10);
    Mouse(f.list.m_hWnd, QEvent::MouseMove, f.Screen(100, kHeader + 2 * kItem + 20));

    f.list.m_nDrawn = 0;
    Mouse(host->m_hWnd, QEvent::MouseMove, f.Screen(310, 300));  // over the bar: its letters show
    QImage grab = Grab(host->m_hWnd);
    SaveGrab(grab, QStringLiteral("grouped-list-200-friends"));
    // The first group's twelve friends and a part of the second group fill the client; nothing below is drawn.
    EXPECT_GE(f.list.m_nDrawn, 10);
    EXPECT_LE(f.list.m_nDrawn, 14);

    // Scrolled into the third group, its user-group header and its friends are painted there.
    f.list.m_nScrollPos = f.list.GetGroupAt(2)->rect.top - 100;
    f.list.Invalidate(FALSE);
    f.list.m_nDrawn = 0;
    grab = Grab(host->m_hWnd);
    SaveGrab(grab, QStringLiteral("grouped-list-200-friends-scrolled"));
    EXPECT_EQ(RgbAt(grab, 150, 100 + 3), 0xF0F2F3u);
    EXPECT_LE(f.list.m_nDrawn, 14);
}

namespace {

// The wrapper with its group letters in view.
class TestScrollHost : public CSkinScrollWnd {
public:
    const CScrollIndexMarkers& Markers() const { return m_markers; }
};

}  // namespace

TEST(GroupListCtrl, TheScrollHostsBarFollowsTheListAndItsLettersJumpToGroups) {
    TempHome home;
    ListFixture f(home, 300, 400);
    auto* host = static_cast<TestScrollHost*>((new TestScrollHost)->WrapWindow(&f.list));
    ASSERT_NE(host, nullptr);  // deletes itself with the list
    f.list.m_pScrollHost = host;
    for (LPCWSTR name : {L"가", L"나", L"다", L"라"})
        f.Group(name, 20);
    CScrollBar* bar = host->GetScrollBarCtrl(SB_VERT);
    ASSERT_NE(bar, nullptr);

    // Every scroll step moves the skinned bar too.
    f.list.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(bar->GetScrollPos(), kItem);

    // One letter per group, far enough apart on the bar; a click on the third sets the bar's position and sends
    // code 9, which the list follows.
    ASSERT_EQ(host->Markers().GetSize(), 4);
    EXPECT_EQ(host->Markers().GetAt(2).chLetter, L'다');
    const int third = f.list.GetGroupAt(2)->rect.top;
    EXPECT_EQ(host->Markers().GetAt(2).nPos, third);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, third, 0};
    bar->SetScrollInfo(&info, TRUE);
    f.list.SendMessage(WM_VSCROLL, 9, 0);
    EXPECT_EQ(f.list.m_nScrollPos, third);
    EXPECT_EQ(f.list.HitTest(10, 5), f.list.GetGroupAt(2));
}

TEST(GroupListCtrl, NewFriendsAreMarkedOnlyWithoutTheSkinColour) {
    TempHome home;
    ListFixture f(home, 300, 400);
    CBuddyMngr& buddies = CBuddyMngr::GetInstance();
    buddies.AddBuddy(L"newfriend-1", L"새친구", L"", BUDDY_FLAG_FRIEND, false);
    GroupListEntry* group = f.list.AddGroup(L"새로운 친구", GroupListEntry::kOpen, 0, 0, 0);
    f.list.AddItem(group, L"newfriend-1");
    f.list.AddItem(group, L"not-in-the-store");
    f.list.m_bHighlightNewFriends = 1;
    QImage grab = Grab(f.list.m_hWnd);
    EXPECT_EQ(RgbAt(grab, 150, kHeader + 30), 0xDBEEF2u);
    EXPECT_EQ(RgbAt(grab, 150, kHeader + kItem + 30), Rgb(ui_testing::kListBk));

    CSkinMngr::GetInstance()->m_bUseSkinColor = true;
    CSkinMngr::GetInstance()->m_skinColor = 0xFF808080;
    f.list.Invalidate(FALSE);
    grab = Grab(f.list.m_hWnd);
    EXPECT_NE(RgbAt(grab, 150, kHeader + 30), 0xDBEEF2u);
    CSkinMngr::GetInstance()->m_bUseSkinColor = false;
    buddies.RemoveBuddy(L"newfriend-1");
}
