// The lists' pop-ups, trimmed per case: one friend (favourite or not, inside a user group or not, with or without
// groups to copy to), several friends, a user group's header, other headers, and rooms (one-to-one, group, several).
#include <gtest/gtest.h>

#include <QTimer>

#include "mainwnd/MainViewCommands.h"
#include "core/UserSetting.h"
#include "mainwnd/MainViewMessages.h"
#include "tests/mainwnd/MainViewFixture.h"

using namespace mainwnd_testing;

namespace {

// "text(id) text(id) [sub: ...]", separators as "-".
std::string DescribeMenu(CMenu* menu) {
    std::string text;
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
        CString label;
        menu->GetMenuString(i, label, MF_BYPOSITION);
        if (!text.empty())
            text += " ";
        // Sub-menus are handled before the id is read, because GetMenuItemID gives -1 for an entry
        // that opens one.
        if (CMenu* sub = menu->GetSubMenu(static_cast<int>(i))) {
            text += WideToUtf8(label.str()) + "[" + DescribeMenu(sub) + "]";
            continue;
        }
        const UINT id = menu->GetMenuItemID(static_cast<int>(i));
        // A separator has the id 0, which is how it is told from a command.
        text += id == 0 ? std::string("-") : WideToUtf8(label.str()) + "(" + std::to_string(id) + ")";
    }
    return text;
}

// A view with two friends: k1 is listed under the initial ㅁ, and k2, a favourite, under both ㅅ and
// the favourites group. The user groups start out empty, so each test creates those it needs.
struct MenusFixture : ViewFixture {
    MenusFixture() {
        AddBuddies(CBuddyMngr::GetInstance(), {Buddy(L"k1", L"민지", L"ㅁㅈ", kListed),
                                               Buddy(L"k2", L"수진", L"ㅅㅈ", kListed | BUDDY_FLAG_FAVORITE)});
        CUserSetting::GetInstance()->m_showFavorite = 1;
        view.OpenUserData();
        // Set once more so that the favourites group is on whatever opening the user data did to
        // the setting.
        CUserSetting::GetInstance()->m_showFavorite = 1;
    }
    // A client point where the list finds the entry with the key in the group (or the group's header), found by
    // asking the list itself; far off the list when there is none.
    CPoint PointOf(CGroupListCtrl& list, const wchar_t* group, const wchar_t* key) {
        // The rows need their current positions before HitTest can be asked.
        list.UpdateLayout();
        CRect client;
        list.GetClientRect(&client);
        // Walks down the column at x = 40 in steps of 3 pixels and returns the first point that
        // matches. Only rows inside the client area can be found.
        for (int y = 0; y < client.Height(); y += 3) {
            const GroupListEntry* hit = list.HitTest(40, y);
            if (!hit || !group)
                continue;
            // A header is its own owner. The group is compared as well as the key because one
            // friend can stand in several groups, as k1 does in ㅁ and 회사.
            const GroupListEntry* owner = hit->IsGroup() ? hit : list.GetItemGroup(hit);
            if (!owner || owner->strText != group)
                continue;
            // Without a key the header is wanted, with a key only an entry below it.
            if ((key && !hit->IsGroup() && hit->strKey == key) || (!key && hit->IsGroup()))
                return CPoint(40, y);
        }
        return CPoint(-100, -100);
    }
    // Builds the menu as a right click at the point would, without showing it. The text has to be
    // taken before DestroyMenu, since the popup is reached through menu.
    std::string Menu(CPoint point) {
        CMenu menu;
        CMenu* popup = view.PrepareListMenu(menu, point);
        std::string text = popup ? DescribeMenu(popup) : std::string("(none)");
        menu.DestroyMenu();
        return text;
    }
    // Sets the selection directly instead of clicking. The flag on the entry and the list's
    // m_selection have to agree, so both are written. A pair that is not in the list selects
    // nothing and reports nothing.
    void Select(CGroupListCtrl& list, std::vector<std::pair<const wchar_t*, const wchar_t*>> entries) {
        list.ClearSelection();
        for (auto [group, key] : entries) {
            for (int g = 0; list.GetGroupAt(g); ++g) {
                if (list.GetGroupAt(g)->strText != group)
                    continue;
                for (GroupListEntry* item : list.GetGroupItems(g)) {
                    if (item->strKey == key) {
                        item->nState |= GroupListEntry::kSelected;
                        list.m_selection.push_back(item);
                    }
                }
            }
        }
    }
};

// The head and tail of a friend's popup; the favourite command between them differs: 32783 sets
// the mark, 32811 removes it.
const char kFriendHead[] = "대화 하기(&G)\tCtrl+G(32780) - 프로필 보기(32781) ";
const char kFriendTail[] = " 친구 숨기기(32784) 친구 차단하기(32785) - 그룹 추가(32875)";

}  // namespace

TEST(ListMenus, FriendPopupsAreTrimmedForWhatWasClicked) {
    MenusFixture f;
    CBuddyListCtrl& list = f.view.m_wndBuddyList;
    const std::string plain = std::string(kFriendHead) + "즐겨찾기 설정(32783)" + kFriendTail;
    const std::string favourite = std::string(kFriendHead) + "즐겨찾기 해제(32811)" + kFriendTail;

    // No groups in the database: no copy sub-menu.
    f.Select(list, {{L"ㅁ", L"k1"}});
    EXPECT_EQ(f.Menu(f.PointOf(list, L"ㅁ", L"k1")), plain);
    f.Select(list, {{L"즐겨찾기", L"k2"}});
    EXPECT_EQ(f.Menu(f.PointOf(list, L"즐겨찾기", L"k2")), favourite);

    // The names are deliberately not in alphabetical order here: the copy commands below number
    // them as created, 50000 to 50002.
    for (const wchar_t* name : {L"동아리", L"회사", L"가족"})
        f.view.m_dbGroup.CreateGroup(name);
    f.view.m_dbGroup.CopyMember(L"회사", L"k1");
    // The new groups become headers only with the reload, and PointOf needs them on the list.
    f.view.ReloadBuddyList();
    struct Case {
        std::vector<std::pair<const wchar_t*, const wchar_t*>> selected;
        const wchar_t* group;
        const wchar_t* key;
        std::string expected;
    };
    // The place of the click decides as well as the selection. Under ㅁ, k1 gets the copy sub-menu,
    // which offers 회사 even though k1 is already in it; under 회사 the same friend gets the removal
    // command 49998 instead. Two different friends get only the group chat, and headers other than
    // a user group's get no popup.
    const Case cases[] = {
        {{{L"ㅁ", L"k1"}}, L"ㅁ", L"k1", plain + " 그룹으로 복사[동아리(50000) 회사(50001) 가족(50002)]"},
        {{{L"회사", L"k1"}}, L"회사", L"k1", plain + " 회사 그룹에서 민지님 삭제(49998)"},
        // One friend selected in two groups counts once.
        {{{L"회사", L"k1"}, {L"ㅁ", L"k1"}},
         L"ㅁ",
         L"k1",
         plain + " 그룹으로 복사[동아리(50000) 회사(50001) 가족(50002)]"},
        {{{L"ㅁ", L"k1"}, {L"ㅅ", L"k2"}}, L"ㅅ", L"k2", "그룹 대화하기(&G)\tCtrl+G(32787)"},
        {{}, L"회사", nullptr, "그룹 대화하기(49999) - 그룹 이름 수정(32876) 그룹 삭제(32880)"},
        {{}, L"즐겨찾기", nullptr, "(none)"},
        {{}, L"ㅁ", nullptr, "(none)"},
        {{}, nullptr, nullptr, "(none)"},
    };
    for (const Case& c : cases) {
        f.Select(list, c.selected);
        EXPECT_EQ(f.Menu(f.PointOf(list, c.group, c.key)), c.expected)
            << (c.group ? WideToUtf8(c.group) : "") << " " << (c.key ? WideToUtf8(c.key) : "");
    }
    f.Select(list, {});
    f.Menu(f.PointOf(list, L"회사", nullptr));
    // The header commands have the same ids for any user group, so the group's name is kept in the
    // view when the popup is prepared.
    EXPECT_EQ(f.view.m_strPopupGroup, L"회사");
}

TEST(ListMenus, RoomPopupsDeleteOneToOneRoomsAndLeaveTheRest) {
    MenusFixture f;
    // One room with a single friend, keyed by that friend, and two group rooms, g1 and g2.
    GetRoomRegistry().OpenRoom(L"k1", L"민지");
    GetRoomRegistry().AddRoom({{L"민지", L"k1"}, {L"수진", L"k2"}}, true, L"g1", L"");
    GetRoomRegistry().AddRoom({{L"하늘", L"k3"}, {L"수진", L"k2"}}, true, L"g2", L"");
    f.view.SelectTab(false);
    CChatListCtrl& list = f.view.m_wndChatList;
    // Points into the text of the list's first group, so the rooms must not be reloaded while the
    // cases run.
    const wchar_t* group = list.GetGroupAt(0)->strText.GetString();
    struct Case {
        std::vector<const wchar_t*> selected;
        const wchar_t* clicked;
        const char* expected;
    };
    // Deleting and leaving share the id 32813 and differ only in the label. Several rooms get one
    // command, 32858, even when a one-to-one room is among them.
    const Case cases[] = {
        {{L"k1"}, L"k1", "대화하기(32812) 삭제하기(32813)"},
        {{L"g1"}, L"g1", "대화하기(32812) 나가기(32813)"},
        {{L"k1", L"g1", L"g2"}, L"g2", "전체 나가기(32858)"},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<const wchar_t*, const wchar_t*>> entries;
        for (const wchar_t* key : c.selected)
            entries.push_back({group, key});
        f.Select(list, entries);
        EXPECT_EQ(f.Menu(f.PointOf(list, group, c.clicked)), c.expected) << WideToUtf8(c.clicked);
    }
    EXPECT_EQ(f.Menu(f.PointOf(list, nullptr, nullptr)), "(none)") << "off the rooms nothing is offered";
}

TEST(ListMenus, TheNewFriendsCloseButtonClearsEveryNewMark) {
    MenusFixture f;
    CBuddyMngr& store = CBuddyMngr::GetInstance();
    store.UpdateBuddyFlags(kListed | BUDDY_FLAG_NEW, false, L"k1");
    CUserSetting::GetInstance()->m_showNewBuddy = 1;
    f.view.ReloadBuddyList();
    // The group must be there first, or its absence at the end would prove nothing.
    ASSERT_NE(Describe(f.view.m_wndBuddyList).find("새로운 친구"), std::string::npos);
    // The message the list sends for its close button. The view has to clear the mark in the store
    // and also rebuild the list, as the test does not reload it.
    f.view.SendMessage(UWM_LIST_MOUSE_EVENT, kListEventNewGroupClose, 0);
    EXPECT_FALSE(store.FindBuddy(L"k1")->flags & BUDDY_FLAG_NEW);
    EXPECT_EQ(Describe(f.view.m_wndBuddyList).find("새로운 친구"), std::string::npos);
}

TEST(ListMenus, ARightClickShowsThePopupAtThePointer) {
    MenusFixture f;
    f.view.m_dbGroup.CreateGroup(L"동아리");
    f.view.ReloadBuddyList();
    CBuddyListCtrl& list = f.view.m_wndBuddyList;
    struct Shot {
        const wchar_t* group;
        const wchar_t* key;
        const char* name;
    };
    const Shot shots[] = {{L"ㅁ", L"k1", "mainview-menu-friend"}, {L"동아리", nullptr, "mainview-menu-group"}};
    for (const Shot& shot : shots) {
        f.Select(list, {});
        const CPoint point = f.PointOf(list, shot.group, shot.key);
        // The popup is trimmed by the selection, so a friend has to be selected before the click;
        // a header's popup needs none.
        if (shot.key)
            f.Select(list, {{shot.group, shot.key}});
        bool shown = false;
        // The SendMessage below returns only when the popup has closed. The check and the EndMenu
        // therefore run from a timer, inside the menu's own loop. #32768 is the window class of
        // menus.
        QTimer::singleShot(100, [&] {
            if (HWND menu = ::FindWindowW(L"#32768", nullptr)) {
                shown = ::IsWindowVisible(menu) != FALSE;
                SaveGrab(Grab(menu), shot.name);
            }
            ::EndMenu();
        });
        // Ends the menu if the first timer did not, so that a failure cannot hang the run. Being
        // local, it is cancelled when the shot is over.
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [] { ::EndMenu(); });
        safety.start(60000);
        f.view.SendMessage(UWM_LIST_MOUSE_EVENT, WM_RBUTTONUP, MAKELPARAM(point.x, point.y));
        EXPECT_TRUE(shown) << shot.name;
    }

    GetRoomRegistry().OpenRoom(L"k1", L"민지");
    // The same click on the rooms tab, where the view has to build the room popup instead of the
    // friend one.
    f.view.SelectTab(false);
    CChatListCtrl& rooms = f.view.m_wndChatList;
    const CPoint point = f.PointOf(rooms, rooms.GetGroupAt(0)->strText, L"k1");
    f.Select(rooms, {{rooms.GetGroupAt(0)->strText.GetString(), L"k1"}});
    bool shown = false;
    QTimer::singleShot(100, [&] {
        if (HWND menu = ::FindWindowW(L"#32768", nullptr)) {
            shown = true;
            SaveGrab(Grab(menu), "mainview-menu-room");
        }
        ::EndMenu();
    });
    f.view.SendMessage(UWM_LIST_MOUSE_EVENT, WM_RBUTTONUP, MAKELPARAM(point.x, point.y));
    EXPECT_TRUE(shown);
}
