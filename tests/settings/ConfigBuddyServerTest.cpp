// The friend settings page against the local service: 김민준 logged in, unhiding, blocking and unblocking his
// friends reach the service as the relation changes it expects, and its answers settle the buddy store.
#include "tests/e2e/KimChatFixture.h"
#include "tests/settings/SettingsTesting.h"

using namespace settings_testing;

namespace {

constexpr wchar_t kPark[] = L"+821034567890";

class ConfigBuddyServer : public e2e_testing::KimChatFixture {
protected:
    void SetUp() override {
        StartKimSession();
        view.m_pDialogs = std::make_unique<CVorbelDialogs>();
    }
    void TearDown() override {
        view.m_pDialogs.reset();
        EndKimSession();
    }
    // Changes a friend's flags through the store, as the friend list's menu does, and waits for the service.
    void Hide(const wchar_t* key) {
        const int flags = FlagsOf(key);
        ASSERT_GE(flags, 0);
        CBuddyMngr::GetInstance().UpdateBuddyFlags(flags | BUDDY_FLAG_HIDDEN, true, key);
        EXPECT_NE(NextLine("!:?:").find(":D:H:O"), std::string::npos);
    }
    // Ticks the friend in a list and runs the action, answering its question with OK; the line the service got.
    std::string Act(CConfigBuddyDlg& page, CBuddyInviteListCtrl& list, const wchar_t* key, UINT action) {
        Tick(list, key);
        BoxAnswerer ok(IDOK, "settings-server-question");
        page.SendMessage(WM_COMMAND, action, 0);
        EXPECT_EQ(ok.texts.size(), 1u);
        return NextLine("!:?:");
    }
};

}  // namespace

TEST_F(ConfigBuddyServer, UnhideBlockAndUnblockReachTheService) {
    const std::string lee = WideToUtf8(e2e_testing::kLee);
    const std::string park = WideToUtf8(kPark);
    Hide(e2e_testing::kLee);
    Hide(kPark);
    RunSettingsOf(view, [&](CConfigDlg& dialog) {
        CConfigBuddyDlg& page = dialog.m_buddyPage;
        ClickClient(dialog.m_hWnd, POINT{130, 20});
        EXPECT_EQ(Keys(page.m_hiddenList), lee + " " + park);

        std::string line = Act(page, page.m_hiddenList, e2e_testing::kLee, CConfigBuddyDlg::kUnhideId);
        EXPECT_EQ(line.rfind("!:?:T:" + lee + ":", 0), 0u) << line;
        EXPECT_EQ(line.substr(line.size() - 6), ":D:H:X") << line;
        EXPECT_EQ(Keys(page.m_hiddenList), park);

        line = Act(page, page.m_hiddenList, kPark, CConfigBuddyDlg::kBlockId);
        EXPECT_NE(line.find(":D:B:" + park), std::string::npos) << line;
        EXPECT_EQ(Keys(page.m_hiddenList), "");
        EXPECT_EQ(Keys(page.m_blockedList), park);

        line = Act(page, page.m_blockedList, kPark, CConfigBuddyDlg::kUnblockId);
        EXPECT_NE(line.find(":D:A:" + park), std::string::npos) << line;
        EXPECT_EQ(Keys(page.m_blockedList), "");
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    // The service's answers leave both friends neither hidden nor blocked.
    const int kHiddenOrBlocked = BUDDY_FLAG_HIDDEN | BUDDY_FLAG_BLOCKED;
    EXPECT_TRUE(WaitFor([&] {
        return (FlagsOf(e2e_testing::kLee) & kHiddenOrBlocked) == 0 && (FlagsOf(kPark) & kHiddenOrBlocked) == 0;
    }));
}
