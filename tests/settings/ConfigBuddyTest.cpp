// The friend settings page: which friends the hidden and blocked lists show, and unhide, block and unblock with
// their questions, each changing the buddy store at once and making the main view rebuild its friend list.
#include "messaging/BuddyMngr.h"
#include "tests/settings/SettingsTesting.h"

using namespace settings_testing;

namespace {

constexpr int kHidden = kListed | BUDDY_FLAG_HIDDEN;
constexpr int kBlocked = kListed | BUDDY_FLAG_BLOCKED;

bool InMainList(SettingsFixture& f, const wchar_t* key) {
    return !f.view.m_wndBuddyList.FindItemsByKey(key).empty();
}

}  // namespace

TEST(ConfigBuddy, ListsShowHiddenUsersAndBlockedFriendsAndActionsMoveThem) {
    SettingsFixture f;
    AddBuddies(CBuddyMngr::GetInstance(),
               {Buddy(L"k1", L"민수", L"ㅁㅅ", kHidden), Buddy(L"k2", L"지은", L"ㅈㅇ", kHidden),
                Buddy(L"k3", L"준호", L"ㅈㅎ", BUDDY_FLAG_FRIEND | BUDDY_FLAG_HIDDEN),
                Buddy(L"k4", L"하늘", L"ㅎㄴ", kBlocked), Buddy(L"k5", L"서연", L"ㅅㅇ", kListed)});
    f.view.OpenUserData();
    f.RunSettings([&](CConfigDlg& dialog) {
        CConfigBuddyDlg& page = dialog.m_buddyPage;
        EXPECT_EQ(Keys(page.m_hiddenList), "") << "empty until the tab is clicked";
        ClickClient(dialog.m_hWnd, POINT{130, 20});
        Pump(20);
        // A hidden buddy without the user bit is not listed.
        EXPECT_EQ(Keys(page.m_hiddenList), "k1 k2");
        EXPECT_EQ(Keys(page.m_blockedList), "k4");
        SaveGrab(Grab(dialog.m_hWnd), QStringLiteral("settings-friend-page"));

        // Nothing ticked: no question, and still the main view rebuilds its list (it finds 준호 made visible).
        CBuddyMngr::GetInstance().FindBuddy(L"k3")->flags = kListed;
        EXPECT_FALSE(InMainList(f, L"k3"));
        page.SendMessage(WM_COMMAND, CConfigBuddyDlg::kUnhideId, 0);
        EXPECT_TRUE(WaitFor([&] { return InMainList(f, L"k3"); }));

        // One friend: the question names him; cancelled, nothing changes and the tick goes.
        Tick(page.m_hiddenList, L"k1");
        ASSERT_EQ(page.m_hiddenList.TickedItems.size(), 1u);
        {
            BoxAnswerer cancel(IDCANCEL, "settings-block-question");
            page.SendMessage(WM_COMMAND, CConfigBuddyDlg::kBlockId, 0);
            ASSERT_EQ(cancel.texts.size(), 1u);
            EXPECT_EQ(cancel.texts[0].rfind(L"민수 님을 차단하시겠습니까?", 0), 0u) << WideToUtf8(cancel.texts[0]);
        }
        EXPECT_EQ(FlagsOf(L"k1"), kHidden);
        EXPECT_TRUE(page.m_hiddenList.TickedItems.empty());

        // Two friends: a fixed question; blocking moves both from the hidden to the blocked list in one step.
        Tick(page.m_hiddenList, L"k1");
        Tick(page.m_hiddenList, L"k2");
        {
            BoxAnswerer ok(IDOK, "settings-block-two");
            page.SendMessage(WM_COMMAND, CConfigBuddyDlg::kBlockId, 0);
            ASSERT_EQ(ok.texts.size(), 1u);
            EXPECT_EQ(ok.texts[0].rfind(L"선택된 사용자로 차단 하시겠습니까?", 0), 0u);
        }
        EXPECT_EQ(FlagsOf(L"k1") & (BUDDY_FLAG_HIDDEN | BUDDY_FLAG_BLOCKED), BUDDY_FLAG_BLOCKED);
        EXPECT_EQ(FlagsOf(L"k2") & (BUDDY_FLAG_HIDDEN | BUDDY_FLAG_BLOCKED), BUDDY_FLAG_BLOCKED);
        EXPECT_EQ(Keys(page.m_hiddenList), "");
        EXPECT_EQ(Keys(page.m_blockedList), "k1 k2 k4");

        // Unblocking one returns it to the main view's list.
        Tick(page.m_blockedList, L"k4");
        {
            BoxAnswerer ok(IDOK, "settings-unblock");
            page.SendMessage(WM_COMMAND, CConfigBuddyDlg::kUnblockId, 0);
            ASSERT_EQ(ok.texts.size(), 1u);
            EXPECT_EQ(ok.texts[0].rfind(L"하늘 님을 차단 해제 하시겠습니까?", 0), 0u);
        }
        EXPECT_EQ(FlagsOf(L"k4"), kListed);
        EXPECT_EQ(Keys(page.m_blockedList), "k1 k2");
        EXPECT_TRUE(WaitFor([&] { return InMainList(f, L"k4"); }));

        // Clicking the friend tab again refills the lists and drops any tick.
        Tick(page.m_blockedList, L"k1");
        CBuddyMngr::GetInstance().FindBuddy(L"k5")->flags = kHidden;
        ClickClient(dialog.m_hWnd, POINT{130, 20});
        EXPECT_TRUE(page.m_blockedList.TickedItems.empty());
        EXPECT_EQ(Keys(page.m_hiddenList), "k5");
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    // Cancelling the dialog undoes nothing the page did.
    EXPECT_EQ(FlagsOf(L"k4"), kListed);
    EXPECT_EQ(FlagsOf(L"k1") & BUDDY_FLAG_BLOCKED, BUDDY_FLAG_BLOCKED);
}
