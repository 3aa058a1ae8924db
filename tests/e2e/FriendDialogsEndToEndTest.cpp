// 김민준's chat window with 이서연, through vorbel-devserver and the program's own dialogs: the participant panel
// opens her profile, which fetches her large photo from the file server and shows her phone number; then it opens
// the invitation, which offers only his friends outside the room, and the ticked 박지호 is invited into the room.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/VorbelDialogs.h"
#include "chat/ChatDlg.h"
#include "chat/ChatParticipantWnd.h"
#include "contacts/BuddyInviteDlg.h"
#include "contacts/BuddyProfileDlg.h"
#include "core/TextConversions.h"
#include "core/WindowUtils.h"
#include "mainwnd/ChatListCtrl.h"
#include "tests/chat/ChatMembersTesting.h"
#include "tests/e2e/KimChatFixture.h"
#include "tests/support/WindowTesting.h"

using e2e_testing::kKim;
using e2e_testing::kLee;
using mainview_testing::ChatOf;

namespace {

const wchar_t kPark[] = L"+821034567890";
constexpr UINT kViewProfileCommand = 32815;
constexpr UINT kInviteCommand = 32817;

// Acts once in the first visible dialog of the type that opens and is ready, from inside its modal run. A dialog
// that is not ready by the deadline is cancelled, so the run always ends.
template <class Dialog>
class ModalDriver {
public:
    ModalDriver(std::function<bool(Dialog&)> ready, std::function<void(Dialog&)> act)
        : m_ready(std::move(ready)),
          m_act(std::move(act)),
          m_deadline(std::chrono::steady_clock::now() + std::chrono::minutes(2)) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start();
    }
    bool acted = false;

private:
    void Look() {
        for (HWND hwnd : OpenDialogList()) {
            auto* dialog = dynamic_cast<Dialog*>(CWnd::FromHandlePermanent(hwnd));
            if (!dialog || !dialog->IsWindowVisible() || acted)
                continue;
            if (m_ready(*dialog)) {
                acted = true;
                m_timer.stop();
                m_act(*dialog);
            } else if (std::chrono::steady_clock::now() > m_deadline) {
                m_timer.stop();
                dialog->PostMessage(WM_COMMAND, IDCANCEL, 0);
            }
            return;
        }
    }
    std::function<bool(Dialog&)> m_ready;
    std::function<void(Dialog&)> m_act;
    std::chrono::steady_clock::time_point m_deadline;
    QTimer m_timer;
};

class FriendDialogsEndToEnd : public e2e_testing::KimChatFixture {
protected:
    void SetUp() override {
        m_savedProfile = CChatDlg::s_showProfile;
        m_savedInvite = CChatParticipantWnd::s_showInvite;
        m_savedFactory = CVorbelMainView::s_dialogsFactory;
        m_savedNewChat = CChatListCtrl::s_startNewChat;
        InstallVorbelDialogs();
        StartKimSession();
    }
    void TearDown() override {
        EndKimSession();
        CChatDlg::s_showProfile = m_savedProfile;
        CChatParticipantWnd::s_showInvite = m_savedInvite;
        CVorbelMainView::s_dialogsFactory = m_savedFactory;
        CChatListCtrl::s_startNewChat = m_savedNewChat;
    }

private:
    void (*m_savedProfile)(CChatDlg*, const std::wstring&, const std::wstring&) = nullptr;
    void (*m_savedInvite)(CWnd*, const std::vector<std::wstring>&) = nullptr;
    MainViewDialogsFactory m_savedFactory;
    void (*m_savedNewChat)(CWnd*, HWND) = nullptr;
};

TEST_F(FriendDialogsEndToEnd, AMembersProfileAndAnInvitationFromTheChatWindow) {
    const std::wstring roomId = view.CreateGroupRoom({{L"이서연", kLee}}).str();
    const std::string room = WideToUtf8(roomId);
    ASSERT_EQ(NextLine("L:" + room), "L:" + room + ":T:그룹 대화");
    view.OpenRoomWindow(0, roomId.c_str());
    CChatDlg* kims = ChatOf(roomId);
    ASSERT_NE(kims, nullptr);
    CChatParticipantWnd& panel = ChatMembersProbe::Panel(*kims);

    // Her profile, once her large photo has come from the file server.
    std::wstring shownKey;
    CString phone;
    ModalDriver<CBuddyProfileDlg> profile([](CBuddyProfileDlg& d) { return d.m_pDownloadedPhoto != nullptr; },
                                          [&](CBuddyProfileDlg& d) {
                                              shownKey = d.m_strKey;
                                              phone = d.FormatPhoneNumber();
                                              testing_support::SaveGrab(testing_support::Grab(d.m_hWnd),
                                                                        "e2e-friend-profile");
                                              d.PostMessage(WM_COMMAND, IDCANCEL, 0);
                                          });
    panel.SendMessage(WM_COMMAND, kViewProfileCommand, 0);
    ASSERT_TRUE(profile.acted) << "the profile never showed her downloaded photo";
    EXPECT_EQ(shownKey, kLee);
    EXPECT_EQ(phone, CString(L"010-2345-6789"));

    // The invitation offers 박지호 alone (이서연 is in the room, 최하은 only in his phone book); he is ticked and
    // invited.
    std::vector<std::wstring> offered;
    ModalDriver<CBuddyInviteDlg> invite([](CBuddyInviteDlg&) { return true; },
                                        [&](CBuddyInviteDlg& d) {
                                            for (GroupListEntry* item : d.m_list.GetGroupItems(0))
                                                offered.push_back(item->strKey.str());
                                            CRect client;
                                            d.m_list.GetClientRect(&client);
                                            testing_support::ClickClient(d.m_list.m_hWnd,
                                                                         CPoint(client.right - 16, 20));
                                            testing_support::SaveGrab(testing_support::Grab(d.m_hWnd), "e2e-invite");
                                            // Posted after the tick's own notice, so it is handled after it.
                                            d.PostMessage(WM_COMMAND, CBuddyInviteDlg::kOkId, 0);
                                        });
    panel.SendMessage(WM_COMMAND, kInviteCommand, 0);
    ASSERT_TRUE(invite.acted);
    EXPECT_EQ(offered, std::vector<std::wstring>{kPark});
    const std::string line = NextLine("I:" + room);
    EXPECT_EQ(line.rfind("I:" + room + ":T:김민준," + WideToUtf8(kPark) + ":", 0), 0u) << line;
    EXPECT_TRUE(vorbel_test::PumpUntil([&] { return ChatMembersProbe::Listed(*kims).size() == 2; }, 10000));
}

}  // namespace

TEST_F(FriendDialogsEndToEnd, TheChatListsNewChatButtonOpensTheChatWithTheFriendTicked) {
    // Both friends are offered; the first row is ticked and the one-to-one window with that friend opens.
    std::vector<std::wstring> offered;
    ModalDriver<CBuddyInviteDlg> invite([](CBuddyInviteDlg&) { return true; },
                                        [&](CBuddyInviteDlg& d) {
                                            for (GroupListEntry* item : d.m_list.GetGroupItems(0))
                                                offered.push_back(item->strKey.str());
                                            CRect client;
                                            d.m_list.GetClientRect(&client);
                                            testing_support::ClickClient(d.m_list.m_hWnd,
                                                                         CPoint(client.right - 16, 20));
                                            d.PostMessage(WM_COMMAND, CBuddyInviteDlg::kOkId, 0);
                                        });
    view.m_wndChatList.SendMessage(WM_COMMAND, CChatListCtrl::kNewChatButtonId, 0);
    ASSERT_TRUE(invite.acted);
    std::sort(offered.begin(), offered.end());
    ASSERT_EQ(offered, (std::vector<std::wstring>{kLee, kPark}));
    EXPECT_TRUE(vorbel_test::PumpUntil([&] { return ChatOf(kLee) || ChatOf(kPark); }, 10000))
        << "no chat window opened with the friend ticked";
}
