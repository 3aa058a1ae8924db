// 김민준 opens the find-friend dialog from his main view on the local service, sees who knows him and whom he knows,
// finds a stranger by her id, adds her as a friend and sees her in his friend list; the dialog opens again at its
// start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/VorbelDialogs.h"
#include "contacts/BuddyFindDlg.h"
#include "mainwnd/MainViewCommands.h"
#include "tests/e2e/KimChatFixture.h"
#include "tests/support/WindowTesting.h"
#include "ui/ResManager.h"

using namespace testing_support;
using vorbel_test::PumpUntil;

namespace {

const wchar_t kStranger[] = L"+821077770001";
const wchar_t kAdmirer[] = L"+821077770002";

CBuddyFindDlg* ShownFindDialog() {
    CBuddyFindDlg* found = nullptr;
    ::EnumWindows(
        [](HWND hwnd, LPARAM lParam) -> BOOL {
            auto* dialog = dynamic_cast<CBuddyFindDlg*>(CWnd::FromHandlePermanent(hwnd));
            if (dialog && ::IsWindowVisible(hwnd)) {
                *reinterpret_cast<CBuddyFindDlg**>(lParam) = dialog;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<std::wstring> Keys(const CBuddyFindDlg& dialog, int group) {
    std::vector<std::wstring> keys;
    for (const GroupListEntry* row : dialog.m_wndList.GetGroupItems(group))
        keys.push_back(row->strKey.str());
    return keys;
}

class BuddyFindEndToEnd : public e2e_testing::KimChatFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Started());
        ASSERT_EQ(server.Control("ADDUSER +821077770001 vorbel1234 한지민"), "OK");
        ASSERT_EQ(server.Control("SEARCHID +821077770001 jimin77"), "OK");
        // Someone who made 김민준 a friend while he was away.
        ASSERT_EQ(server.Control("ADDUSER +821077770002 vorbel1234 윤서아"), "OK");
        ASSERT_EQ(server.Control("ACT +821077770002 !:?:0:+821012345678:0:Q"), "OK");
        m_savedFactory = CVorbelMainView::s_dialogsFactory;
        CVorbelMainView::s_dialogsFactory = [] { return std::make_unique<CVorbelDialogs>(); };
        StartKimSession();
    }
    void TearDown() override {
        EndKimSession();
        CVorbelMainView::s_dialogsFactory = m_savedFactory;
    }

private:
    MainViewDialogsFactory m_savedFactory;
};

}  // namespace

TEST_F(BuddyFindEndToEnd, AStrangerFoundByHerIdIsAddedAndJoinsTheFriendList) {
    view.SendMessage(UWM_OPEN_BUDDY_FIND, 0, 0);
    CBuddyFindDlg* dialog = ShownFindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_wndList.GetGroupAt(0)->strText, LangText(L"lang.buddyAddDlg.friends_i_know"));
    EXPECT_EQ(Keys(*dialog, 0), std::vector<std::wstring>{kAdmirer});
    EXPECT_EQ(dialog->m_wndList.GetGroupAt(1)->strText, LangText(L"lang.buddyAddDlg.friends_know"));
    EXPECT_EQ(Keys(*dialog, 1), std::vector<std::wstring>{L"+821045678900"}) << "최하은, in the phone book only";
    SaveGrab(Grab(dialog->GetSafeHwnd()), "buddy-find-sections");

    // Typed into the strip and searched with its button.
    dialog->m_wndSearch.m_edit.SetWindowText(L"jimin77");
    CWnd* search = dialog->m_wndSearch.m_pSearchButton.get();
    CRect r;
    search->GetClientRect(&r);
    ClickClient(search->GetSafeHwnd(), r.CenterPoint());
    ASSERT_TRUE(PumpUntil([&] { return dialog->m_wndList.FindItemsByKey(kStranger).size() == 1; }, 10000));

    Gdiplus::Image* button = CResManager::GetGlobalImage(L"buddyAddList.BtnNormal");
    ASSERT_TRUE(button && button->GetWidth() > 0);
    const CPoint add(CBuddyAddListCtrl::kButtonLeft + static_cast<int>(button->GetWidth()) / 2,
                     dialog->m_wndList.m_nHeaderHeight + 26 + static_cast<int>(button->GetHeight()) / 2);
    ClickClient(dialog->m_wndList.GetSafeHwnd(), add);
    // The add line, and once the service has named her, the friend line. The control port is asked only for lines
    // already sent: while it waits, the client's replies are not handled.
    EXPECT_EQ(NextLine("!:?"), "!:?:T:+821077770001:1:F:+821077770001");
    ASSERT_TRUE(PumpUntil(
        [] {
            const tagBuddyInfo* added = CBuddyMngr::GetInstance().FindBuddy(kStranger);
            return added && !added->addPending;
        },
        10000))
        << "the service never named her";
    EXPECT_EQ(NextLine("!:?"), "!:?:T:+821077770001:65:Q:+821077770001");
    EXPECT_TRUE(PumpUntil([&] { return !view.m_wndBuddyList.FindItemsByKey(kStranger).empty(); }, 10000))
        << "she is in the friend list";
    EXPECT_EQ(dialog->m_wndList.SearchResultMode, 0) << "back to the sections";
    EXPECT_TRUE(dialog->SearchText.IsEmpty());

    // Closing hides it; the next opening starts from the hint and the sections.
    dialog->m_wndSearch.m_edit.SetWindowText(L"nobody99");
    ClickClient(search->GetSafeHwnd(), r.CenterPoint());
    dialog->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    view.SendMessage(UWM_OPEN_BUDDY_FIND, 0, 0);
    EXPECT_EQ(ShownFindDialog(), dialog) << "one dialog, shown again";
    CString shownText;
    dialog->m_wndSearch.m_edit.GetWindowText(shownText);
    EXPECT_EQ(shownText, dialog->m_wndSearch.m_edit.GetHintText());
    EXPECT_EQ(dialog->m_wndList.SearchResultMode, 0);
    EXPECT_EQ(Keys(*dialog, 0), std::vector<std::wstring>{kAdmirer});
}
