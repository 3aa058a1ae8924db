// The friend pop-up's standing commands (favourite marks, hiding and blocking with their questions) and the profile
// lines that change a friend's or the user's name, status message and photo.
#include <gtest/gtest.h>

#include "core/Config.h"
#include "core/UserSetting.h"
#include "mainwnd/MainViewCommands.h"
#include "messaging/EngineMessages.h"
#include "messaging/LineRecords.h"
#include "tests/mainwnd/MainViewFixture.h"
#include "tests/mainwnd/MainViewLink.h"
#include "ui/InforDlg.h"

using namespace mainwnd_testing;

namespace {

// Three listed friends under three different initials, so without favourites each of them has
// exactly one entry in the list.
struct StandingFixture : ViewFixture {
    StandingFixture() {
        AddBuddies(CBuddyMngr::GetInstance(),
                   {Buddy(L"k1", L"민지", L"ㅁㅈ", kListed), Buddy(L"k2", L"수진", L"ㅅㅈ", kListed),
                    Buddy(L"k3", L"하늘", L"ㅎㄴ", kListed)});
        view.OpenUserData();
    }
    // Sets both the entry's state bit and the list's selection vector. The order of the keys
    // becomes the selection order, which decides whom a question names. Each key must be listed,
    // since front() is taken unchecked, and a friend listed twice gets just the first entry
    // selected. Select again after a command, because a rebuilt list has new entries.
    void SelectKeys(const std::vector<std::wstring>& keys) {
        view.m_wndBuddyList.ClearSelection();
        for (const std::wstring& key : keys) {
            GroupListEntry* item = view.m_wndBuddyList.FindItemsByKey(key.c_str()).front();
            item->nState |= GroupListEntry::kSelected;
            view.m_wndBuddyList.m_selection.push_back(item);
        }
    }
    // Runs the command, answering its question (kept in message) with the answer.
    void Command(UINT id, int answer = IDOK) {
        // Emptied first, so an empty message afterwards means that the command asked nothing.
        message.Empty();
        // Has to be armed before the command is sent: SendMessage does not return until the
        // question is answered. The timer ends with this function, so it cannot answer a dialog of
        // a later command.
        auto box = WhenShown<CInforDlg>([this, answer](CInforDlg* dialog) {
            message = dialog->m_strText;
            dialog->SendMessage(WM_COMMAND, answer, 0);
        });
        view.SendMessage(WM_COMMAND, id, 0);
    }
    // The friend must be in the store, as the result of the lookup is dereferenced unchecked.
    int Flags(const wchar_t* key) { return CBuddyMngr::GetInstance().FindBuddy(key)->flags; }
    bool Listed(const wchar_t* key) { return !view.m_wndBuddyList.FindItemsByKey(key).empty(); }

    CString message;
};

}  // namespace

TEST(FriendStanding, FavouriteMarksNeedASelectionAndShowTheFavourites) {
    StandingFixture f;
    HandlerLink link;
    ASSERT_TRUE(link.IsOpen());
    // The stored value and the cached setting both start at off, so a later "1" can only come from
    // the command.
    GetUserConfig().SetValue(L"ShowFavorite", L"0");
    CUserSetting::GetInstance()->m_showFavorite = 0;
    f.view.m_wndBuddyList.ClearSelection();
    f.Command(kCmdSetFavorite);
    EXPECT_EQ(GetUserConfig().GetValue(L"ShowFavorite", L""), L"0") << "an empty selection stores nothing";

    f.SelectKeys({L"k1", L"k2"});
    f.Command(kCmdSetFavorite);
    EXPECT_TRUE(f.message.IsEmpty()) << "no question";
    EXPECT_TRUE(f.Flags(L"k1") & BUDDY_FLAG_FAVORITE);
    EXPECT_TRUE(f.Flags(L"k2") & BUDDY_FLAG_FAVORITE);
    EXPECT_EQ(GetUserConfig().GetValue(L"ShowFavorite", L""), L"1");
    EXPECT_EQ(f.view.m_wndBuddyList.FindItemsByKey(L"k1").size(), 2u) << "listed in the favourites too";
    EXPECT_EQ(link.Sent().size(), 2u) << "the server hears of each";

    // Set back to "0" to show that removing a mark stores "1" as well, not just setting one.
    GetUserConfig().SetValue(L"ShowFavorite", L"0");
    f.SelectKeys({L"k1"});
    f.Command(kCmdUnsetFavorite);
    EXPECT_FALSE(f.Flags(L"k1") & BUDDY_FLAG_FAVORITE);
    EXPECT_EQ(GetUserConfig().GetValue(L"ShowFavorite", L""), L"1");
}

TEST(FriendStanding, HidingAndBlockingAskAboutTheFirstAndChangeEverySelectedFriend) {
    struct Case {
        UINT command;
        int answer;
        int bit;
        const wchar_t* question;
    };
    // The Cancel rows check the wording and that nothing changes. The OK rows leave the question
    // null because the text is the same, and check the change itself.
    const Case cases[] = {
        {kCmdHideBuddy, IDCANCEL, BUDDY_FLAG_HIDDEN,
         L"수진 님을 친구목록에서 숨기시겠습니까? \r\n\r\n 숨김 친구가 보낸 메시지는 수신이 가능하며, 숨김 해제는 "
         L"환경설정 >  친구 관리에서 할 수 있습니다."},
        {kCmdHideBuddy, IDOK, BUDDY_FLAG_HIDDEN, nullptr},
        {kCmdBlockBuddy, IDCANCEL, BUDDY_FLAG_BLOCKED,
         L"수진 님을 차단하시겠습니까? \r\n\r\n 차단된 친구가 보낸 메시지는 수신이 불가능하며, 차단 해제는 "
         L"환경설정 > 친구 관리에서 할 수 있습니다."},
        {kCmdBlockBuddy, IDOK, BUDDY_FLAG_BLOCKED, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + c.answer);
        // A new fixture for each case, since the friends hidden by the second row must be listed
        // again for the third.
        StandingFixture f;
        // 수진 is selected first although 민지 comes first in the list, so the question's name shows
        // that the selection order counts.
        f.SelectKeys({L"k2", L"k1", L"k3"});
        f.Command(c.command, c.answer);
        if (c.question) {
            EXPECT_EQ(f.message, c.question);
        }
        for (const wchar_t* key : {L"k1", L"k2", L"k3"}) {
            // OK sets the bit on the three friends and takes them off the list; Cancel leaves the
            // bit clear and the entries in place.
            EXPECT_EQ((f.Flags(key) & c.bit) != 0, c.answer == IDOK) << WideToUtf8(key);
            EXPECT_EQ(f.Listed(key), c.answer != IDOK) << WideToUtf8(key);
        }
    }
}

TEST(FriendStanding, AFriendSelectedInTwoGroupsIsHiddenOrBlockedOnceWithOneLine) {
    for (UINT command : {kCmdHideBuddy, kCmdBlockBuddy}) {
        SCOPED_TRACE(command);
        StandingFixture f;
        HandlerLink link;
        ASSERT_TRUE(link.IsOpen());
        // A favourite is listed twice: in the favourites and in its index group.
        CBuddyMngr::GetInstance().UpdateBuddyFlags(f.Flags(L"k1") | BUDDY_FLAG_FAVORITE, false, L"k1");
        // The stored value and the cached setting are both switched on before the reload, so that
        // the rebuilt list has the favourites group and k1 gets its second entry.
        GetUserConfig().SetValue(L"ShowFavorite", L"1");
        CUserSetting::GetInstance()->m_showFavorite = 1;
        f.view.ReloadBuddyList();
        // Looked up after the reload, because the rebuild replaces the entries.
        std::vector<GroupListEntry*> both = f.view.m_wndBuddyList.FindItemsByKey(L"k1");
        ASSERT_EQ(both.size(), 2u);
        f.view.m_wndBuddyList.ClearSelection();
        // Both entries of the same friend go into the selection. The command toggles the bit, as
        // the next test shows, so handling the friend once per entry would set the bit and clear
        // it again.
        for (GroupListEntry* entry : both) {
            entry->nState |= GroupListEntry::kSelected;
            f.view.m_wndBuddyList.m_selection.push_back(entry);
        }
        f.Command(command);
        const int bit = command == kCmdHideBuddy ? BUDDY_FLAG_HIDDEN : BUDDY_FLAG_BLOCKED;
        EXPECT_TRUE(f.Flags(L"k1") & bit);
        EXPECT_FALSE(f.Listed(L"k1"));
        // The flag update made directly in the store above sends no line, so the one counted here
        // belongs to the command.
        EXPECT_EQ(link.Sent().size(), 1u) << "one flag line for the friend";
    }
}

TEST(FriendStanding, TheSameCommandOnAHiddenFriendShowsItAgain) {
    StandingFixture f;
    f.SelectKeys({L"k1"});
    GroupListEntry* entry = f.view.m_wndBuddyList.m_selection.front();
    f.Command(kCmdHideBuddy);
    ASSERT_FALSE(f.Listed(L"k1"));
    // The settings' friend page selects hidden friends the same way: the bit is toggled back.
    (void)entry;
    CBuddyListCtrl& list = f.view.m_wndBuddyList;
    GroupListEntry* group = list.GetGroupAt(0);
    // A hidden friend has no entry to select, so one is put back by hand under the first remaining
    // group. The command goes by the entry's key, not by the group it stands in.
    GroupListEntry* stray = list.AddBuddyItem(group, L"민지", L"k1", L"", nullptr);
    f.SelectKeys({L"k1"});
    ASSERT_EQ(list.m_selection.front(), stray);
    f.Command(kCmdHideBuddy);
    EXPECT_FALSE(f.Flags(L"k1") & BUDDY_FLAG_HIDDEN);
    EXPECT_TRUE(f.Listed(L"k1"));
}

TEST(ProfileLines, ChangeTheStoreTheEntriesAndTheAccount) {
    StandingFixture f;
    CBuddyMngr& store = CBuddyMngr::GetInstance();
    CUserSetting::GetInstance()->m_showFavorite = 1;
    // The three friends take different paths: k1 has two entries to update, k2 is a listed phone
    // contact, and k3 is a phone contact without an entry.
    store.UpdateBuddyFlags(kListed | BUDDY_FLAG_FAVORITE, false, L"k1");                   // listed twice
    store.UpdateBuddyFlags(kListed | BUDDY_FLAG_PHONE, false, L"k2");                      // named by the address book
    store.UpdateBuddyFlags(kListed | BUDDY_FLAG_PHONE | BUDDY_FLAG_HIDDEN, false, L"k3");  // not listed
    f.view.ReloadBuddyList();
    // Sends one profile line through the view. The record is on the stack, which is enough because
    // SendMessage returns after the handler has run. Kind 2 carries a name, 1 a status message and
    // 0 a photo; kind 3 changes nothing here.
    auto line = [&](const wchar_t* key, int kind, const wchar_t* value) {
        tagLineS record{key, L"", kind, value};
        f.view.SendMessage(UWM_LINE_S_RECEIVED, reinterpret_cast<WPARAM>(&record), 0);
    };
    // Joins name/status; for the friend's entries, so a friend listed twice gives two equal parts
    // when both were updated, such as 민지2/;민지2/; after the first line.
    auto texts = [&](const wchar_t* key) {
        std::string text;
        for (const GroupListEntry* e : f.view.m_wndBuddyList.FindItemsByKey(key))
            text += WideToUtf8(e->strText.str()) + "/" + WideToUtf8(e->strSubText.str()) + ";";
        return text;
    };

    line(L"k1", 2, L"민지2");
    EXPECT_EQ(texts(L"k1"), "민지2/;민지2/;");
    EXPECT_EQ(store.FindBuddy(L"k1")->name, L"민지2");
    line(L"k1", 1, L"바빠요");
    EXPECT_EQ(texts(L"k1"), "민지2/바빠요;민지2/바빠요;");
    EXPECT_EQ(store.FindBuddy(L"k1")->statusMessage, L"바빠요");
    line(L"k2", 2, L"새이름");
    EXPECT_EQ(store.FindBuddy(L"k2")->name, L"수진") << "a listed phone contact keeps its name";
    // k3 has the phone flag like k2, yet its name does change: the address-book name is kept just
    // for a friend who is listed.
    line(L"k3", 2, L"새이름");
    EXPECT_EQ(store.FindBuddy(L"k3")->name, L"새이름") << "an unlisted friend is changed in the store alone";
    line(L"k1", 3, L"x");
    EXPECT_EQ(texts(L"k1"), "민지2/바빠요;민지2/바빠요;");
    // A line for an unknown key must not add a friend to the store.
    line(L"nobody", 2, L"x");
    EXPECT_EQ(store.FindBuddy(L"nobody"), nullptr);

    // "D": the default picture, in the store and in both entries.
    Gdiplus::Bitmap* before = store.FindBuddy(L"k1")->thumbnail;
    // The old thumbnail pointer is kept for comparing addresses and is not dereferenced after this
    // line.
    line(L"k1", 0, L"D");
    EXPECT_NE(store.FindBuddy(L"k1")->photo, nullptr);
    EXPECT_NE(store.FindBuddy(L"k1")->thumbnail, before);
    for (const GroupListEntry* e : f.view.m_wndBuddyList.FindItemsByKey(L"k1"))
        EXPECT_NE(e->pThumbnail, nullptr);

    CMyInfo* me = CMyInfo::GetInstance();
    // This key is the user's own, so the lines go to the account's name and status message instead
    // of the friend store.
    line(L"01012345678", 2, L"나의 새 이름");
    line(L"01012345678", 1, L"오늘도 맑음");
    EXPECT_EQ(me->GetName(), L"나의 새 이름");
    EXPECT_EQ(me->GetStatusMessage(), L"오늘도 맑음");
    EXPECT_EQ(texts(L"k1"), "민지2/바빠요;민지2/바빠요;") << "the own line changes no friend";
}
