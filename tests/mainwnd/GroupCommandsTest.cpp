// The group commands against the account's group database: new groups (and the duplicate-name message), copying
// friends in, removing one, renaming, deleting after the question, a chat with a group's members, and copy-to-group
// entries for every id the command range holds.
#include <gtest/gtest.h>

#include "mainwnd/MainViewCommands.h"
#include "tests/mainwnd/MainViewFixture.h"
#include "tests/mainwnd/MainViewLink.h"
#include "ui/GroupNameInput.h"
#include "ui/InforDlg.h"

using namespace mainwnd_testing;

namespace {

// Two listed friends and a hidden one. k3 can be a member of a group in the database and still
// have no entry in the list, which the group chat test relies on.
struct GroupsFixture : ViewFixture {
    GroupsFixture() {
        AddBuddies(CBuddyMngr::GetInstance(),
                   {Buddy(L"k1", L"민지", L"ㅁㅈ", kListed), Buddy(L"k2", L"수진", L"ㅅㅈ", kListed),
                    Buddy(L"k3", L"하늘", L"ㅎㄴ", kListed | BUDDY_FLAG_HIDDEN)});
        view.OpenUserData();
    }
    // Answers the name prompt with the text, then (when asked) the message box, whose text is kept.
    void Command(UINT id, const wchar_t* name = nullptr, int answer = IDOK) {
        // Declared outside the if, so the timer that fills in the name prompt is still alive while
        // the command runs. Without a name it stays null and a prompt would go unanswered.
        std::unique_ptr<QTimer> prompt;
        if (name) {
            prompt = WhenShown<CGroupNameInput>([=](CGroupNameInput* dialog) {
                dialog->m_editName.SetWindowText(name);
                dialog->SendMessage(WM_COMMAND, IDOK, 0);
            });
        }
        message.Empty();
        // Armed after the prompt but before the command, because both dialogs are answered from
        // inside SendMessage. A duplicate name, for example, brings up first the prompt and then
        // this box.
        auto box = WhenShown<CInforDlg>([this, answer](CInforDlg* dialog) {
            message = dialog->m_strText;
            dialog->SendMessage(WM_COMMAND, answer, 0);
        });
        view.SendMessage(WM_COMMAND, id, 0);
        // Lets pending events run before the test looks at the results.
        Pump(20);
    }
    // Searches the headers the list shows now, index groups such as ㅁ included. Null means that
    // the group is not shown, which during a search is also true of groups still in the database.
    GroupListEntry* Group(const wchar_t* name) {
        for (int g = 0; view.m_wndBuddyList.GetGroupAt(g); ++g) {
            if (view.m_wndBuddyList.GetGroupAt(g)->strText == name)
                return view.m_wndBuddyList.GetGroupAt(g);
        }
        return nullptr;
    }
    // The items must come from the list as it stands now, so tests look them up again after a
    // command.
    void Select(std::vector<GroupListEntry*> items) {
        view.m_wndBuddyList.ClearSelection();
        for (GroupListEntry* item : items) {
            item->nState |= GroupListEntry::kSelected;
            view.m_wndBuddyList.m_selection.push_back(item);
        }
    }
    // Looks inside one group, because a friend copied to a user group has a second entry in the
    // index group and the remove command depends on which one is selected.
    GroupListEntry* Item(const wchar_t* group, const wchar_t* key) {
        for (GroupListEntry* item = view.m_wndBuddyList.GetFirstItem(Group(group)); item;
             item = view.m_wndBuddyList.GetNextEntry(item)) {
            if (item->strKey == key)
                return item;
        }
        return nullptr;
    }
    // Reads the database, whereas Members reads the list's entries. Checking both shows that a
    // command changed the store and that the list followed.
    std::string Groups() {
        std::string text;
        for (const std::wstring& name : view.m_dbGroup.GroupNames())
            text += WideToUtf8(name) + ";";
        return text;
    }
    std::string Members(const wchar_t* group) {
        std::string text;
        for (GroupListEntry* item = view.m_wndBuddyList.GetFirstItem(Group(group)); item;
             item = view.m_wndBuddyList.GetNextEntry(item))
            text += WideToUtf8(item->strText.str()) + ";";
        return text;
    }

    CString message;
};

const wchar_t kDuplicate[] = L"동일한 이름의 그룹이 존재합니다.\r\n다른 이름을 입력하세요.";

}  // namespace

TEST(GroupCommands, CreateCopyRemoveRenameAndDelete) {
    GroupsFixture f;
    // The blanks around the name are trimmed, which is also why the next command counts as a
    // duplicate.
    f.Command(kCmdAddGroup, L"  동아리 ");
    EXPECT_EQ(f.Groups(), "동아리;");
    ASSERT_NE(f.Group(L"동아리"), nullptr) << "the new group is listed, empty";
    f.Command(kCmdAddGroup, L"동아리");
    EXPECT_EQ(f.message, kDuplicate);
    f.Command(kCmdAddGroup, L"동아리2");
    EXPECT_EQ(f.Groups(), "동아리;동아리2;");

    // Copying: each friend once, whatever is copied again.
    f.Select({f.Item(L"ㅁ", L"k1"), f.Item(L"ㅅ", L"k2")});
    // Maps command ids to group names. The ids start at kCmdCopyToGroupFirst and follow the
    // database order, so the first one stands for 동아리 and the next for 동아리2.
    const std::map<UINT, CString> menu = f.view.FillGroupMenuMap();
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu.at(kCmdCopyToGroupFirst), L"동아리");
    f.Command(kCmdCopyToGroupFirst);
    // k1 is already a member, so this second copy must leave the membership as it was.
    f.Select({f.Item(L"ㅁ", L"k1")});
    f.Command(kCmdCopyToGroupFirst);
    EXPECT_EQ(f.Members(L"동아리"), "민지;수진;");
    EXPECT_EQ(f.Members(L"ㅁ"), "민지;") << "the friend stays in its index group";

    // Removing needs exactly one selected friend, and takes it out of the group that holds it.
    f.Select({f.Item(L"동아리", L"k1"), f.Item(L"동아리", L"k2")});
    f.Command(kCmdRemoveFromGroup);
    EXPECT_EQ(f.Members(L"동아리"), "민지;수진;");
    f.Select({f.Item(L"동아리", L"k1")});
    f.Command(kCmdRemoveFromGroup);
    EXPECT_EQ(f.Members(L"동아리"), "수진;");
    EXPECT_TRUE(f.message.IsEmpty()) << "no question before removing";

    // Renaming: to a taken name tells so and changes nothing; to a free one moves the memberships.
    f.view.m_strPopupGroup = L"동아리";
    f.Command(kCmdRenameGroup, L"동아리2");
    EXPECT_EQ(f.message, kDuplicate);
    EXPECT_EQ(f.Groups(), "동아리;동아리2;");
    EXPECT_TRUE(f.view.m_strPopupGroup.IsEmpty()) << "the rebuild forgets the pop-up group";
    // The rename before it ended on a taken name, and even so cleared the pop-up group, so this
    // command has no group to work on.
    f.Command(kCmdRenameGroup, L"친구들");
    EXPECT_EQ(f.Groups(), "동아리;동아리2;") << "without a pop-up group nothing is renamed";
    f.view.m_strPopupGroup = L"동아리";
    f.Command(kCmdRenameGroup, L"친구들");
    EXPECT_EQ(f.Groups(), "친구들;동아리2;") << "a renamed group keeps its place";
    EXPECT_EQ(f.Members(L"친구들"), "수진;");

    // Deleting asks; Cancel keeps the group, OK removes it and its memberships, not the friends.
    f.view.m_strPopupGroup = L"친구들";
    f.Command(kCmdDeleteGroup, nullptr, IDCANCEL);
    EXPECT_EQ(f.message, L"그룹을 삭제하시겠습니까?\r\n그룹만 삭제되고, 친구는 삭제되지 않습니다.");
    EXPECT_EQ(f.Groups(), "친구들;동아리2;");
    // Set again so that this delete does not depend on what the cancelled one left behind.
    f.view.m_strPopupGroup = L"친구들";
    f.Command(kCmdDeleteGroup, nullptr, IDOK);
    EXPECT_EQ(f.Groups(), "동아리2;");
    EXPECT_EQ(f.Group(L"친구들"), nullptr);
    // The friend's index-group entry outlives the deleted group.
    EXPECT_EQ(f.Members(L"ㅅ"), "수진;");
}

// The three groups cover the three outcomes: no listed member gives a message and no room, one
// gives the one-to-one room, and two give a group room announced to the server.
TEST(GroupCommands, ChatWithAGroupDependsOnItsListedMembers) {
    GroupsFixture f;
    HandlerLink link;
    ASSERT_TRUE(link.IsOpen());
    for (const wchar_t* name : {L"빈", L"하나", L"둘"})
        f.view.m_dbGroup.CreateGroup(name);
    f.view.m_dbGroup.CopyMember(L"빈", L"k3");  // hidden: not listed, so not a member to chat with
    f.view.m_dbGroup.CopyMember(L"하나", L"k1");
    f.view.m_dbGroup.CopyMember(L"둘", L"k1");
    f.view.m_dbGroup.CopyMember(L"둘", L"k2");
    f.view.ReloadBuddyList();
    // Reading the lines also empties the collection, so the later counts start from here.
    link.Sent();

    f.view.m_strPopupGroup = L"빈";
    f.Command(kCmdChatWithGroup);
    EXPECT_EQ(f.message,
              L"해당 그룹에 친구가 없어 대화를 시작할 수 없습니다.\r\n친구를 추가하고 다시 대화를 시작해주세요.");
    EXPECT_TRUE(f.view.m_strPopupGroup.IsEmpty());
    EXPECT_TRUE(GetRoomRegistry().GetRooms().empty());

    f.view.m_strPopupGroup = L"하나";
    f.Command(kCmdChatWithGroup);
    ASSERT_NE(GetRoomRegistry().FindRoom(L"k1"), nullptr) << "one member: the one-to-one room";
    EXPECT_NE(GetRoomRegistry().GetChatWindow(L"k1"), nullptr);
    // Opening a one-to-one room tells the server nothing apart from read notices, which are
    // filtered out.
    EXPECT_TRUE(WithoutReadNotices(link.Sent()).empty());

    f.view.m_strPopupGroup = L"둘";
    f.Command(kCmdChatWithGroup);
    // The one-to-one room opened above and the new group room.
    EXPECT_EQ(GetRoomRegistry().GetRooms().size(), 2u);
    const std::vector<std::string> lines = link.Sent();
    ASSERT_EQ(lines.size(), 2u);
    // The first of the two lines lists the members as key:name pairs.
    EXPECT_NE(lines[0].find("김민준,k1:민지,k2:수진"), std::string::npos) << lines[0];
}

TEST(GroupCommands, EveryCopyToGroupEntryReachesItsGroup) {
    GroupsFixture f;
    // One transaction around the inserts, since SQLite would otherwise commit each new group on
    // its own, which is slow for 1003 of them.
    f.view.m_dbGroup.Db().execQuery("BEGIN;");
    for (int i = 0; i < 1003; ++i)
        f.view.m_dbGroup.CreateGroup(L"g" + std::to_wstring(i));
    f.view.m_dbGroup.Db().execQuery("COMMIT;");
    f.view.ReloadBuddyList();
    const std::map<UINT, CString> menu = f.view.FillGroupMenuMap();
    // The range holds 1001 ids, first and last included, so two of the 1003 groups get no entry
    // and the last entry carries the last id of the range.
    ASSERT_EQ(menu.size(), 1001u) << "the menu lists what the command range holds";
    EXPECT_EQ(menu.rbegin()->first, kCmdCopyToGroupLast);
    f.Select({f.Item(L"ㅁ", L"k1")});
    // The expected group is taken from the menu itself, so the check ties the last id to the name
    // shown for it.
    const std::wstring last = menu.rbegin()->second.str();
    f.Command(kCmdCopyToGroupLast);
    EXPECT_EQ(f.Members(last.c_str()), "민지;");
    f.view.m_dbGroup.Close();
    f.Select({f.Item(L"ㅅ", L"k2")});
    f.Command(kCmdCopyToGroupFirst);  // a closed database changes nothing and fails quietly
    EXPECT_TRUE(f.message.IsEmpty());
}

TEST(GroupCommands, AGroupPopUpOutlivesASearchThatRebuildsTheList) {
    GroupsFixture f;
    f.view.m_dbGroup.CreateGroup(L"동아리");
    f.view.m_dbGroup.CopyMember(L"동아리", L"k1");
    CBuddyListCtrl& list = f.view.m_wndBuddyList;
    // The pop-up is opened on the group's header; the search's timer fires while it is open and rebuilds every entry.
    auto popUpThenSearch = [&](const wchar_t* group) {
        // Ends a search left over from the previous call, so the user groups are listed again
        // before the header is looked for.
        f.view.SendMessage(UWM_BUDDY_SEARCH, 0, 0);
        list.UpdateLayout();
        // A negative y means not found yet. The loop probes every third pixel down to 600 and
        // stops at the first hit on the wanted header.
        CPoint header(-100, -100);
        for (int y = 0; y < 600 && header.y < 0; y += 3) {
            const GroupListEntry* hit = list.HitTest(40, y);
            if (hit && hit->IsGroup() && hit->strText == group)
                header = CPoint(40, y);
        }
        CMenu menu;
        // Preparing the menu is enough to record the pop-up group, so it is destroyed without
        // being shown. A failed assertion here leaves the lambda, not the whole test.
        ASSERT_NE(f.view.PrepareListMenu(menu, header), nullptr) << WideToUtf8(group);
        menu.DestroyMenu();
        f.view.SendMessage(UWM_BUDDY_SEARCH, 1, reinterpret_cast<LPARAM>(L"ㅁ"));
        ASSERT_EQ(f.Group(group), nullptr) << "the search lists no user group";
    };

    popUpThenSearch(L"동아리");
    // The chat takes its members from the list's entries, and during the search the group has none
    // there, so it neither opens a room nor reports an empty group.
    f.Command(kCmdChatWithGroup);
    EXPECT_TRUE(GetRoomRegistry().GetRooms().empty()) << "a group the list no longer shows starts nothing";
    EXPECT_TRUE(f.message.IsEmpty());

    popUpThenSearch(L"동아리");
    // Renaming and deleting work on the database by the remembered name, so they succeed although
    // the list does not show the group.
    f.Command(kCmdRenameGroup, L"모임");
    EXPECT_EQ(f.Groups(), "모임;");

    popUpThenSearch(L"모임");
    f.Command(kCmdDeleteGroup, nullptr, IDOK);
    EXPECT_EQ(f.Groups(), "");
}
