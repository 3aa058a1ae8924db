// Friend list building and the friend list control: the group order (new friends, favourites, user groups in
// database order, index groups), flag filtering, a friend in several groups, the favourites switch, the saved open
// states of groups, and the control's keys, selection, notices, drop onto a chat window, a status's first line
// whatever ends it, and empty views.
#include <gtest/gtest.h>

#include <memory>

#include "chat/ChatDlg.h"
#include "core/Config.h"
#include "core/DbCodec.h"
#include "core/UserSetting.h"
#include "mainwnd/BuddyListBuilder.h"
#include "mainwnd/BuddyListCtrl.h"
#include "mainwnd/GroupDatabase.h"
#include "mainwnd/MainViewMessages.h"
#include "messaging/ChatRoomMngr.h"
#include "res/Resource.h"
#include "tests/mainwnd/MainViewTesting.h"
#include "tests/support/WindowTesting.h"

using namespace mainview_testing;
using namespace testing_support;

namespace {

struct ListFixture {
    explicit ListFixture(int width = 300, int height = 500) : skin(home) {
        res::RegisterProgramResources();
        WriteListPictures(skin);
        parent.CreateTopLevel(CRect(100, 100, 100 + width, 100 + height));
        list.CreateList(CRect(0, 0, width, height), &parent, 1102, true, 1, 0, WS_VISIBLE);
        const Gdiplus::ARGB c = 0xFF504F4F;
        GroupListStyle style;
        for (auto& pair : style.pairs)
            pair = {CResManager::GetGlobalGdipFont(L"gulim.12"), &c};
        list.SetStyle(style);
        list.m_hOwnerWnd = parent.m_hWnd;
        states.Load((TempHome::Folder(home.Root()) + L"BuddyGroup_State.xml").c_str(), true, true);
    }
    ~ListFixture() {
        db.Close();
        DbCodecClearKey();
        parent.DestroyWindow();
    }
    void Build() { BuildBuddyList(list, store, db, states, settings); }
    POINT ClientPoint(const GroupListEntry* item, int dx = 100, int dy = 20) const {
        return POINT{item->rect.left + dx, item->rect.top + dy + list.GetGroupAt(item->nGroupIndex)->rect.top +
                                               list.m_nHeaderHeight - list.m_nScrollPos};
    }

    TempHome home;
    ui_testing::TestSkin skin;
    ui_testing::RecorderWnd parent;
    CBuddyListCtrl list;
    CBuddyMngr store;
    CGroupDatabase db;
    CConfig states;
    CUserSetting settings;
};

TEST(BuddyListBuilding, GroupsInOrderWithFlagsFilteredAndFriendsInSeveralGroups) {
    ListFixture f;
    AddBuddies(f.store, {
                            Buddy(L"k1", L"가나", L"ㄱㄴ", kListed | BUDDY_FLAG_NEW, L"안녕"),
                            Buddy(L"k2", L"ㄱ", L"ㄱ", kListed),
                            Buddy(L"k3", L"Bob", L"B", kListed | BUDDY_FLAG_FAVORITE),
                            Buddy(L"k4", L"apple", L"A", kListed),
                            Buddy(L"k5", L"9", L"9", kListed),
                            Buddy(L"k6", L"_x", L"*", kListed),
                            Buddy(L"k7", L"Hidden", L"H", kListed | BUDDY_FLAG_HIDDEN | BUDDY_FLAG_FAVORITE),
                            Buddy(L"k8", L"Blocked", L"B", kListed | BUDDY_FLAG_BLOCKED | BUDDY_FLAG_NEW),
                            Buddy(L"k9", L"Nobody", L"N", BUDDY_FLAG_USER),
                        });
    f.db.Open((f.home.Root() / "groupuser.db").string(), L"me");
    f.db.CreateGroup(L"회사");
    f.db.CreateGroup(L"가족");
    f.db.CopyMember(L"회사", L"k3");
    f.db.CopyMember(L"가족", L"k3");
    f.db.CopyMember(L"회사", L"k7");  // hidden: listed nowhere
    f.db.CreateGroup(L"없어진");
    f.db.CopyMember(L"없어진", L"k4");
    f.db.DeleteGroup(L"없어진");
    f.db.Db().execQuery("INSERT INTO group_member (groupName, member) VALUES ('유령', 'k4')");  // a left-over row
    f.settings.m_showNewBuddy = 1;
    f.settings.m_showFavorite = 1;
    f.Build();
    EXPECT_EQ(Describe(f.list),
              "새로운 친구[0,1]: 가나\n"
              "즐겨찾기[0,1]: Bob\n"
              "회사[1,1]: Bob\n"
              "가족[1,1]: Bob\n"
              "ㄱ[0,1]: ㄱ 가나\n"
              "*[0,1]: _x\n"
              "A[0,1]: apple\n"
              "B[0,1]: Bob\n"
              "9[0,1]: 9\n");
    EXPECT_EQ(f.list.GetGroupAt(0)->nUserValue, 1);  // the new-friends group's close button
    EXPECT_EQ(f.list.FindItemsByKey(L"k3").size(), 4u);
    EXPECT_EQ(f.list.GetGroupItem(4, 1)->strSubText, L"안녕");

    // With the database closed only the user's groups go; with both switches off only the index groups stay.
    f.db.Close();
    f.settings.m_showNewBuddy = 0;
    f.settings.m_showFavorite = 0;
    f.Build();
    EXPECT_EQ(Describe(f.list), "ㄱ[0,1]: ㄱ 가나\n*[0,1]: _x\nA[0,1]: apple\nB[0,1]: Bob\n9[0,1]: 9\n");
}

TEST(BuddyListBuilding, TheFavouritesSwitchGoesOffOnlyWhenFriendsHaveNoFavourite) {
    ListFixture f;
    f.settings.m_showFavorite = 1;
    f.Build();  // an empty store keeps the empty group and the switch
    EXPECT_EQ(Describe(f.list), "즐겨찾기[0,1]:\n");
    EXPECT_EQ(f.settings.m_showFavorite, 1);

    AddBuddies(f.store, {Buddy(L"k1", L"Kim", L"K", kListed), Buddy(L"k2", L"kim", L"K", kListed)});
    f.Build();
    EXPECT_EQ(Describe(f.list), "K[0,1]: Kim kim\n");
    EXPECT_EQ(f.settings.m_showFavorite, 0);
    EXPECT_EQ(GetUserConfig().GetValue(L"ShowFavorite", L""), L"0");
}

TEST(BuddyListBuilding, GroupStatesComeFromTheDocumentAndGoBack) {
    ListFixture f;
    AddBuddies(f.store, {Buddy(L"k1", L"Ann", L"A", kListed | BUDDY_FLAG_NEW), Buddy(L"k2", L"Ben", L"B", kListed),
                         Buddy(L"k3", L"Cid", L"C", kListed)});
    f.states.SetValue(L"B", L"4");
    f.states.SetValue(L"C", L"8");  // saved in the middle of a slide
    f.states.SetValue(L"새로운 친구", L"4");
    f.settings.m_showNewBuddy = 1;
    f.Build();
    EXPECT_EQ(Describe(f.list), "새로운 친구[0,1]: Ann\nA[0,1]: Ann\nB[0,4]: Ben\nC[0,4]: Cid\n");
    EXPECT_EQ(f.states.GetValue(L"A", L""), L"1");  // a group never seen before is stored open

    // Saving writes the list's states under names the document holds already.
    f.list.GetGroupAt(1)->nState = GroupListEntry::kClosed;
    f.list.GetGroupAt(2)->nState = GroupListEntry::kOpen;
    f.states.SetValue(L"새로운 친구", L"");
    SaveGroupStates(f.list, f.states);
    EXPECT_EQ(f.states.GetValue(L"A", L""), L"4");
    EXPECT_EQ(f.states.GetValue(L"B", L""), L"1");
    EXPECT_EQ(f.states.GetValue(L"새로운 친구", L""), L"");
    f.Build();
    EXPECT_EQ(Describe(f.list), "새로운 친구[0,1]: Ann\nA[0,4]: Ann\nB[0,1]: Ben\nC[0,4]: Cid\n");
}

TEST(BuddyListCtrl, FindsUpdatesAndOrdersTheSelectionByKey) {
    ListFixture f;
    AddBuddies(CBuddyMngr::GetInstance(), {Buddy(L"kb", L"B", L"B", kListed)});
    GroupListEntry* g1 = f.list.AddGroup(L"one", GroupListEntry::kOpen, 1, 0, 0);
    GroupListEntry* g2 = f.list.AddGroup(L"two", GroupListEntry::kOpen, 0, 0, 0);
    GroupListEntry* c = f.list.AddBuddyItem(g1, L"C", L"kc", L"", nullptr);
    GroupListEntry* a = f.list.AddBuddyItem(g1, L"A", L"ka", L"", nullptr);
    GroupListEntry* b1 = f.list.AddBuddyItem(g1, L"B", L"kb", L"", nullptr);
    GroupListEntry* b2 = f.list.AddBuddyItem(g2, L"B", L"kb", L"", nullptr);
    EXPECT_EQ(f.list.AddBuddyItem(a, L"x", L"x", L"", nullptr), nullptr);  // an item is no group
    EXPECT_EQ(f.list.FindItemsByKey(L"kb"), (std::vector<GroupListEntry*>{b1, b2}));
    EXPECT_TRUE(f.list.ContainsKey(L"ka"));
    EXPECT_FALSE(f.list.ContainsKey(L"KA"));

    Gdiplus::Bitmap photo(75, 75, PixelFormat32bppARGB);
    CBuddyMngr::GetInstance().SetBuddySecondPhoto(L"kb", &photo, true);
    f.list.UpdateBuddyPhoto(L"kb");
    EXPECT_NE(b1->pThumbnail, nullptr);
    EXPECT_NE(b2->pThumbnail, nullptr);
    EXPECT_EQ(a->pThumbnail, nullptr);
    CBuddyMngr::GetInstance().RemoveBuddy(L"kb");

    // Ctrl+clicks select c, b (twice, in two groups) and a: one entry per key, in key order.
    Pump(50);
    for (GroupListEntry* item : {c, b1, b2, a}) {
        const POINT p = f.ClientPoint(item);
        f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(p.x, p.y));
        f.list.SendMessage(WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(p.x, p.y));
    }
    EXPECT_EQ(f.list.SelectedByKey(), (std::vector<GroupListEntry*>{a, b1, c}));

    // A plain press on a selected item keeps the selection (to drag it); the release reduces it to that item.
    const POINT p = f.ClientPoint(a);
    f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(f.list.m_selection.size(), 4u);
    f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(f.list.m_selection, (std::vector<GroupListEntry*>{a}));
}

TEST(BuddyListCtrl, TellsTheOwnerOfDoubleAndRightClicksAndInvitesByDrop) {
    ListFixture f;
    GroupListEntry* group = f.list.AddGroup(L"g", GroupListEntry::kOpen, 1, 0, 0);
    GroupListEntry* ann = f.list.AddBuddyItem(group, L"Ann", L"k2", L"", nullptr);
    GroupListEntry* bob = f.list.AddBuddyItem(group, L"Bob", L"k1", L"", nullptr);
    Pump(50);
    POINT p = f.ClientPoint(ann);
    f.list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    p = f.ClientPoint(bob);
    f.list.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Pump(20);
    const MSG* dbl = nullptr;
    std::vector<WPARAM> events;
    for (const MSG& m : f.parent.m_records) {
        if (m.message == UWM_LIST_MOUSE_EVENT) {
            events.push_back(m.wParam);
            if (m.wParam == WM_LBUTTONDBLCLK)
                dbl = &m;
        }
    }
    EXPECT_EQ(events, (std::vector<WPARAM>{WM_LBUTTONDBLCLK, WM_RBUTTONUP}));
    ASSERT_NE(dbl, nullptr);
    // The friend's key travels, never the entry, which a rebuild may free first; the receiver owns it.
    const std::unique_ptr<std::wstring> key(reinterpret_cast<std::wstring*>(dbl->lParam));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(*key, L"k2");
    EXPECT_EQ(f.list.m_selection, (std::vector<GroupListEntry*>{bob}));  // the right click selected it

    // Both friends selected and dragged onto a chat window's child: the window is sent them once each, by key.
    GetRoomRegistry().OpenRoom(L"drop-room", L"Drop");
    auto* chat = new CChatDlg(nullptr, nullptr, L"drop-room");
    ASSERT_TRUE(chat->Create(IDD_CHAT_DLG, nullptr));
    chat->SetWindowPos(nullptr, 600, 100, 300, 300, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Pump(50);
    p = f.ClientPoint(ann);
    f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(p.x, p.y));
    f.list.SendMessage(WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(p.x, p.y));
    ASSERT_EQ(f.list.m_selection.size(), 2u);
    f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    POINT drop{750, 250};
    ::ScreenToClient(f.list.m_hWnd, &drop);
    f.list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x + 5, p.y + 11));
    EXPECT_EQ(f.list.m_nDragState, 2);
    f.list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(drop.x, drop.y));
    EXPECT_EQ(f.list.m_nDragState, 0);
    ASSERT_EQ(chat->InvitedKeys(), (std::vector<std::wstring>{L"k1", L"k2"}));
    chat->DestroyWindow();
    GetRoomRegistry().RemoveRoom(L"drop-room");
}

// A friend's status whose lines end in a line or paragraph separator shows in its row as with line feeds.
TEST(BuddyListCtrl, ARowShowsTheFirstLineOfTheStatusWhateverEndsIt) {
    ListFixture f;
    GroupListEntry* group = f.list.AddGroup(L"g", GroupListEntry::kOpen, 0, 0, 0);
    GroupListEntry* item = f.list.AddBuddyItem(group, L"Ann", L"k", L"", nullptr);
    ExpectRowsShowTheFirstLineWhateverEndsIt(
        [&](const std::wstring& status) {
            f.list.SetItemSubText(item, status.c_str());
            const QImage grab = Grab(f.list.m_hWnd);
            return grab.copy(0, f.list.m_nHeaderHeight, grab.width(), 56);
        },
        "buddylist-line-ends");
}

TEST(BuddyListCtrl, ShowsTheEmptyViewOfItsMode) {
    ListFixture f;
    f.list.m_nListMode = 1;
    f.list.UpdateLayout();
    QImage search = Grab(f.list.m_hWnd);
    f.list.m_nListMode = 0;
    f.list.Invalidate();
    QImage full = Grab(f.list.m_hWnd);
    SaveGrab(full, "buddylist-empty");
    EXPECT_EQ(RgbAt(search, 150, 75), kNoFindColor & 0xFFFFFF);  // the no-result picture at y 60
    EXPECT_EQ(RgbAt(full, 150, 110), kNewChatColor & 0xFFFFFF);  // the add-friends picture at y 96
    EXPECT_NE(RgbAt(full, 150, 75), kNoFindColor & 0xFFFFFF);

    GroupListEntry* group = f.list.AddGroup(L"g", GroupListEntry::kOpen, 0, 0, 0);
    f.list.AddBuddyItem(group, L"Ann", L"k", L"", nullptr);
    QImage filled = Grab(f.list.m_hWnd);
    EXPECT_NE(RgbAt(filled, 150, 110), kNewChatColor & 0xFFFFFF);
}

}  // namespace
