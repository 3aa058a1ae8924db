// The invite dialog: who is offered (registered friends only, the room's members left out, by name), filtering by
// initials and numbers, ticks that survive filtering and reach the chat window on OK, and Enter that does nothing.
#include <gtest/gtest.h>

#include <QTimer>

#include <string>
#include <vector>

#include "contacts/BuddyInviteDlg.h"
#include "mainwnd/BuddySearchWnd.h"
#include "mainwnd/MainViewCommands.h"
#include "tests/contacts/FriendsScene.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/SkinScrollWnd.h"

using namespace testing_support;
using friends_testing::kFriend;

namespace {

// A window that keeps the keys of every invitation it is sent, read during the call as the chat window does.
class InviteTarget : public ui_testing::RecorderWnd {
public:
    std::vector<std::vector<std::wstring>> invitations;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == UWM_INVITE_BUDDIES) {
            std::vector<std::wstring> keys;
            for (const GroupListEntry* entry : *reinterpret_cast<const std::vector<GroupListEntry*>*>(wParam))
                keys.push_back(entry->strKey.str());
            invitations.push_back(keys);
        }
        return RecorderWnd::WindowProc(message, wParam, lParam);
    }
};

struct InviteFixture : ::testing::Test {
    void SetUp() override {
        scene.Add(L"+821011110001", L"김민수", kFriend);
        scene.Add(L"+821022220002", L"Alice", kFriend);
        scene.Add(L"+821033330003", L"박지호", kFriend);
        scene.Add(L"+821044440004", L"김차단", kFriend | BUDDY_FLAG_BLOCKED);
        scene.Add(L"+821055550005", L"김숨김", kFriend | BUDDY_FLAG_HIDDEN);
        scene.Add(L"+821066660006", L"김연락", BUDDY_FLAG_USER | BUDDY_FLAG_PHONE);    // in the phone book only
        scene.Add(L"+821077770007", L"김가입", BUDDY_FLAG_PHONE | BUDDY_FLAG_FRIEND);  // no longer a user
        scene.Add(L"+821088880008", L"bob", kFriend);
        ASSERT_TRUE(target.CreateTopLevel(CRect(0, 0, 300, 300)));
    }
    void TearDown() override {
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog.reset();
        target.DestroyWindow();
    }
    CBuddyInviteDlg& Open(const std::vector<std::wstring>* exclude) {
        dialog = std::make_unique<CBuddyInviteDlg>(exclude, &target);
        dialog->ResultTarget = target.m_hWnd;
        EXPECT_TRUE(dialog->Create(CBuddyInviteDlg::IDD, &target));
        dialog->ShowWindow(SW_SHOW);
        Pump();
        return *dialog;
    }
    std::vector<std::wstring> Listed() const {
        std::vector<std::wstring> keys;
        for (GroupListEntry* item : dialog->m_list.GetGroupItems(0))
            keys.push_back(item->strKey.str());
        return keys;
    }
    void Filter(const wchar_t* text) {
        dialog->SendMessage(UWM_BUDDY_SEARCH, text ? 1 : 0, reinterpret_cast<LPARAM>(text));
    }
    // Clicks the tick box of the listed friend as a person would, and lets the dialog hear of it.
    void Tick(const std::wstring& key) {
        const std::vector<std::wstring> keys = Listed();
        const auto at = std::find(keys.begin(), keys.end(), key);
        ASSERT_NE(at, keys.end()) << "not listed";
        CRect client;
        dialog->m_list.GetClientRect(&client);
        const int row = static_cast<int>(at - keys.begin());
        ClickClient(dialog->m_list.m_hWnd, CPoint(client.right - 16, row * 42 + 20));
        Pump();
    }

    friends_testing::FriendsScene scene;
    InviteTarget target;
    std::unique_ptr<CBuddyInviteDlg> dialog;
};

TEST_F(InviteFixture, OffersRegisteredFriendsByNameLeavingOutTheRoomsMembers) {
    Open(nullptr);
    // Latin before Hangul: names compare by their code units. Blocked, hidden, phone-book and unregistered are out.
    EXPECT_EQ(Listed(),
              (std::vector<std::wstring>{L"+821022220002", L"+821088880008", L"+821011110001", L"+821033330003"}));
    dialog->DestroyWindow();

    const std::vector<std::wstring> members = {L"+821022220002", L"+821033330003"};
    Open(&members);
    EXPECT_EQ(Listed(), (std::vector<std::wstring>{L"+821088880008", L"+821011110001"}));
    // A filter lists a member whose name matches, as a person may look for anyone.
    Filter(L"ali");
    EXPECT_EQ(Listed(), (std::vector<std::wstring>{L"+821022220002"}));
    Filter(nullptr);
    EXPECT_EQ(Listed(), (std::vector<std::wstring>{L"+821088880008", L"+821011110001"}));
}

TEST_F(InviteFixture, FiltersByInitialsNamesAndNumbersEachFriendOnce) {
    Open(nullptr);
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> keys;
    };
    const Case cases[] = {
        {L"ㄱㅁ", {L"+821011110001"}},  // initials of 김민수
        {L"ㄱ", {L"+821011110001"}},    // blocked and hidden 김s never appear
        {L"BOB", {L"+821088880008"}},   // Latin without case
        {L"3333", {L"+821033330003"}},  // a part of the normalised number
        {L"010", {L"+821022220002", L"+821088880008", L"+821011110001", L"+821033330003"}},
        {L"bob  박", {L"+821088880008", L"+821033330003"}},  // either word; blanks between words skipped
        {L"2222 alice", {L"+821022220002"}},                 // both words match one friend: listed once
        {L"없는사람", {}},
    };
    for (const Case& c : cases) {
        Filter(c.text);
        EXPECT_EQ(Listed(), c.keys) << QString::fromWCharArray(c.text).toStdString();
    }
}

TEST_F(InviteFixture, TicksSurviveFilteringAndReachTheTargetOnOk) {
    Open(nullptr);
    Tick(L"+821011110001");
    ASSERT_NE(dialog->m_list.GetFirstSelected(), nullptr);
    EXPECT_EQ(dialog->m_list.GetFirstSelected()->strKey, L"+821011110001");  // the clicked row is the selected one
    Tick(L"+821088880008");
    Tick(L"+821088880008");  // ticked twice: off again
    ASSERT_EQ(dialog->SelectedKeys, std::vector<std::wstring>{L"+821011110001"});

    // Filtered out, then back: still ticked. Ticked in a filtered list: kept too.
    Filter(L"alice");
    EXPECT_TRUE(dialog->m_list.TickedItems.empty());
    Tick(L"+821022220002");
    Filter(L"ㄱㅁ");
    ASSERT_EQ(dialog->m_list.TickedItems.size(), 1u);
    EXPECT_EQ(dialog->m_list.TickedItems[0]->strKey, L"+821011110001");

    // OK while the filter hides Alice sends both, each once.
    Filter(L"bob");
    dialog->SendMessage(WM_COMMAND, CBuddyInviteDlg::kOkId, 0);
    ASSERT_EQ(target.invitations.size(), 1u);
    EXPECT_EQ(target.invitations[0], (std::vector<std::wstring>{L"+821022220002", L"+821011110001"}));
}

TEST_F(InviteFixture, ANoticeQueuedWhileTheListIsRebuiltTouchesNobody) {
    Open(nullptr);
    CRect client;
    dialog->m_list.GetClientRect(&client);
    POINT box{client.right - 16, 20};
    ::ClientToScreen(dialog->m_list.m_hWnd, &box);
    Mouse(dialog->m_list.m_hWnd, QEvent::MouseButtonPress, box, Qt::LeftButton, Qt::NoButton);
    Mouse(dialog->m_list.m_hWnd, QEvent::MouseButtonRelease, box, Qt::LeftButton, Qt::NoButton);
    Filter(L"bob");  // the rows go before the click's notice comes out of the queue
    Pump();
    EXPECT_EQ(dialog->SelectedKeys, std::vector<std::wstring>{});
}

TEST_F(InviteFixture, EnterDoesNothingAndOkWithoutTicksSendsNothing) {
    auto runs = [&](const std::function<void(CBuddyInviteDlg&)>& act) {
        CBuddyInviteDlg modal(nullptr, &target);
        modal.ResultTarget = target.m_hWnd;
        bool acted = false;
        QTimer::singleShot(0, [&] {
            if (!WaitFor([&] { return modal.GetSafeHwnd() && modal.IsWindowVisible(); }, 5000)) {
                modal.EndDialog(-2);  // never hang: the result tells the failure
                return;
            }
            act(modal);
            acted = true;
        });
        const INT_PTR result = modal.DoModal();
        EXPECT_TRUE(acted);
        return result;
    };
    // Enter in the search box: the dialog stays; then Escape-free cancel through its button.
    EXPECT_EQ(runs([&](CBuddyInviteDlg& modal) {
                  Key(modal.m_pSearch->m_edit.m_hWnd, Qt::Key_Return, "\r");
                  Pump();
                  EXPECT_TRUE(modal.GetSafeHwnd() && modal.IsWindowVisible());
                  modal.SendMessage(WM_COMMAND, CBuddyInviteDlg::kCancelId, 0);
              }),
              IDCANCEL);
    EXPECT_EQ(runs([&](CBuddyInviteDlg& modal) { modal.SendMessage(WM_COMMAND, CBuddyInviteDlg::kOkId, 0); }), IDOK);
    EXPECT_TRUE(target.invitations.empty());
}

TEST_F(InviteFixture, LooksRightWithTicksAndPhotos) {
    Open(nullptr);
    Tick(L"+821088880008");
    const QImage grab = Grab(dialog->m_hWnd);
    SaveGrab(grab, "contacts-invite-dialog");
    CRect window;
    dialog->GetWindowRect(&window);
    EXPECT_EQ(window.Size(), CSize(CBuddyInviteDlg::kWidth, CBuddyInviteDlg::kHeight));
    // The list sits inside the light frame line at (5, 42).
    CRect list;
    (dialog->m_pScrollHost ? static_cast<CWnd*>(dialog->m_pScrollHost) : &dialog->m_list)->GetWindowRect(&list);
    dialog->ScreenToClient(&list);
    EXPECT_EQ(list.TopLeft(), CPoint(6, 43));
    EXPECT_EQ(list.Height(), 210);
}

}  // namespace
