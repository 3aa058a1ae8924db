// The main view's reset at log-out: chat windows, photo fetches, the search, the friend cache, the chat-window
// place, the lists, the group database and the account all end, so the next account sees nothing of the first.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Config.h"
#include "core/UserSetting.h"
#include "ui/UiMessages.h"
#include "mainwnd/ProfilePhotoCache.h"
#include "mainwnd/MainViewCommands.h"
#include "tests/mainwnd/MainViewFixture.h"
#include "tests/support/FileBytes.h"

using namespace mainwnd_testing;

TEST(LogoutReset, TheNextAccountSeesNothingOfTheFirst) {
    ViewFixture f;
    AddBuddies(CBuddyMngr::GetInstance(),
               {Buddy(L"a1", L"민지", L"ㅁㅈ", kListed), Buddy(L"a2", L"수진", L"ㅅㅈ", kListed)});
    f.view.OpenUserData();
    f.view.m_dbGroup.CreateGroup(L"첫 계정 그룹");
    f.view.m_dbGroup.CopyMember(L"첫 계정 그룹", L"a1");
    f.view.ReloadBuddyList();
    const CString firstFolder = CMyInfo::GetInstance()->GetUserFolder();
    f.view.OpenRoom(L"a1", L"민지", 1);
    const HWND chat = GetRoomRegistry().GetChatWindow(L"a1");
    ASSERT_NE(chat, nullptr);
    f.view.m_wndBuddySearch.m_edit.SetWindowText(L"ㅁ");
    f.view.m_wndBuddySearch.SendMessage(UWM_SEARCHEDIT_CHANGED, 0, 0);
    f.view.m_wndBuddySearch.SendMessage(WM_TIMER, CBuddySearchWnd::kSearchTimerId, 0);
    ASSERT_EQ(f.view.m_wndBuddyList.m_nListMode, 1);
    f.view.Photos().FetchAllPhotos(L"127.0.0.1", L"9");  // nothing listens there
    CUserSetting::GetInstance()->m_chatDlgRect = RECT{11, 22, 411, 622};

    f.view.ResetAtLogout(FALSE);
    Pump(50);
    EXPECT_FALSE(::IsWindow(chat));
    EXPECT_TRUE(GetRoomRegistry().GetRooms().empty());
    EXPECT_TRUE(CBuddyMngr::GetInstance().GetBuddies().empty());
    EXPECT_TRUE(std::filesystem::exists(WideToUtf8((firstFolder + L"friend.xml").str()))) << "the friend cache";
    EXPECT_EQ(GetAppConfig().GetValue(L"ChatDlgPos", L""), L"22,622,11,411");
    EXPECT_TRUE(f.view.Photos().m_photoFetchQueue.empty());
    EXPECT_EQ(f.view.m_wndBuddyList.m_nListMode, 0);
    EXPECT_TRUE(f.view.m_wndBuddySearch.m_strLastSearch.IsEmpty());
    EXPECT_EQ(f.view.m_wndBuddyList.GetItemCount(), 0);
    EXPECT_EQ(f.view.m_wndChatList.GetItemCount(), 0);
    EXPECT_FALSE(f.view.m_dbGroup.IsOpen());
    EXPECT_TRUE(CMyInfo::GetInstance()->GetUserId().IsEmpty());

    // Another account logs in.
    CMyInfo::GetInstance()->OpenUser(L"01099998888");
    AddBuddies(CBuddyMngr::GetInstance(), {Buddy(L"b1", L"하늘", L"ㅎㄴ", kListed)});
    f.view.OpenUserData();
    EXPECT_TRUE(!f.view.m_dbGroup.TableExists("group_table") || f.view.m_dbGroup.GroupNames().empty());
    const std::string list = Describe(f.view.m_wndBuddyList);
    EXPECT_EQ(list.find("민지"), std::string::npos) << list;
    EXPECT_EQ(list.find("첫 계정 그룹"), std::string::npos) << list;
    EXPECT_NE(list.find("하늘"), std::string::npos) << list;
}

namespace {

GroupListEntry* GroupNamed(CBuddyListCtrl& list, const wchar_t* name) {
    for (int i = 0; GroupListEntry* group = list.GetGroupAt(i); ++i)
        if (group->strText == name)
            return group;
    return nullptr;
}

}  // namespace

TEST(LogoutReset, OpenStatesAreSavedOnlyFromTheNormalListOfALoggedInAccount) {
    ViewFixture f;
    AddBuddies(CBuddyMngr::GetInstance(),
               {Buddy(L"a1", L"민지", L"ㅁㅈ", kListed), Buddy(L"a2", L"수진", L"ㅅㅈ", kListed)});
    f.view.OpenUserData();
    const std::wstring stateFile = (CMyInfo::GetInstance()->GetUserFolder() + L"BuddyGroup_State.xml").str();
    auto savedState = [&](const wchar_t* group) {
        CConfig onDisk;
        onDisk.Load(stateFile.c_str(), true, true);
        return onDisk.GetValue(group, L"");
    };
    auto search = [&](const wchar_t* text) {
        f.view.SendMessage(UWM_BUDDY_SEARCH, text ? 1 : 0, reinterpret_cast<LPARAM>(text));
    };
    // The person closes the group ㅁ; a search shows every group open.
    ASSERT_NE(GroupNamed(f.view.m_wndBuddyList, L"ㅁ"), nullptr);
    GroupNamed(f.view.m_wndBuddyList, L"ㅁ")->nState = GroupListEntry::kClosed;
    f.view.ReloadBuddyList();
    search(L"ㅁ");
    ASSERT_EQ(f.view.m_wndBuddyList.m_nListMode, 1);

    // Ending the search brings the closed group back closed.
    search(nullptr);
    ASSERT_NE(GroupNamed(f.view.m_wndBuddyList, L"ㅁ"), nullptr);
    EXPECT_EQ(GroupNamed(f.view.m_wndBuddyList, L"ㅁ")->nState, GroupListEntry::kClosed);
    EXPECT_EQ(GetBuddyGroupStateConfig().GetValue(L"ㅁ", L""), L"4");

    // A log-out in the middle of a search saves the person's states, not the search's.
    search(L"ㅁ");
    f.view.ResetAtLogout(FALSE);
    EXPECT_EQ(savedState(L"ㅁ"), L"4");
    EXPECT_FALSE(GetBuddyGroupStateConfig().HasPath()) << "the account's documents are let go";

    // Notices while nobody is logged in, and a login that fails before the account's data is open, change nothing.
    const std::string before = vorbel_test::ReadAll(WideToUtf8(stateFile));
    CMyInfo::GetInstance()->SetUserId(L"01099998888");
    AddBuddies(CBuddyMngr::GetInstance(), {Buddy(L"b1", L"미래", L"ㅁㄹ", kListed)});
    f.view.SendMessage(UWM_BUDDY_STORE_CHANGED, 0, 0);
    EXPECT_EQ(f.view.m_wndBuddyList.GetItemCount(), 0);
    f.view.ResetAtLogout(FALSE);
    EXPECT_EQ(vorbel_test::ReadAll(WideToUtf8(stateFile)), before);
}
