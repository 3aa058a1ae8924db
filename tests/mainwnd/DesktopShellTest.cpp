// The frame's desktop shell: the taskbar states the frame's progress messages leave, the jump list rebuilt from the
// chat-room list for the login state, the tray icon's tooltip, and closing without a tray icon.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/VorbelApp.h"
#include "mainwnd/DesktopShell.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/IChatRoomList.h"
#include "platform/shell/JumpList.h"
#include "platform/shell/NotifyIcon.h"
#include "platform/shell/Taskbar.h"
#include "tests/mainwnd/TrayTesting.h"
#include "tests/support/DesktopEntryFile.h"
#include "tests/support/TempHome.h"
#include "ui/GroupListCtrl.h"

namespace {

using tray_testing::TrayTestFrame;

// The chat-room list as the registry keeps it: one group of room items in list order.
class RoomList : public CGroupListCtrl, public IChatRoomList {
public:
    // The qualified name is needed because the four-argument AddGroup below hides the base class's
    // overload of that name. The group made here is the one Add fills as m_items[0], so it has to
    // exist before the first Add.
    RoomList() { CGroupListCtrl::AddGroup(L"", 1, 0, 0, 0); }
    // Appends to the group's item vector directly, with no layout step, so the items keep the
    // order of the calls. The jump list test depends on that order.
    void Add(const wchar_t* title, const wchar_t* id) {
        auto* item = new GroupListEntry();
        item->nKind = GroupListEntry::kItem;
        item->strText = title;
        item->strKey = id;
        item->nGroupIndex = 0;
        m_items[0].push_back(item);
    }

    // The edits of the room-list interface do nothing here, so the list holds just what Add put
    // into it.
    GroupListEntry* AddGroup(const std::wstring&, int, int, int) override { return nullptr; }
    GroupListEntry* AddRoomItem(GroupListEntry*, const std::wstring&, const std::wstring&, const wchar_t*,
                                int) override {
        return nullptr;
    }
    GroupListEntry* FindRoomItem(const std::wstring&) override { return nullptr; }
    void DeleteItem(GroupListEntry*) override {}
    void SetItemText(GroupListEntry*, const std::wstring&) override {}
    void SetItemSubText(GroupListEntry*, const std::wstring&) override {}
    void SetRoomMemberCount(GroupListEntry*, int) override {}
    void RemoveRoomItem(const std::wstring&) override {}
    void SetRoomTimeText(const std::wstring&, const std::wstring&) override {}
    void SetRoomUnreadCount(const std::wstring&, int) override {}
    bool UpdateRoomPhoto(const std::wstring&) override { return false; }
    void ClearRooms() override {}
    void SetLayoutEnabled(bool) override {}
    void UpdateLayout() override {}
    void Repaint() override {}
};

class DesktopShellTest : public ::testing::Test {
protected:
    // The tray host is switched on before the frame and the shell exist. If the frame cannot be
    // made, the assertion leaves SetUp early, the test body is skipped and m_shell stays null,
    // which the reset in TearDown accepts.
    void SetUp() override {
        res::RegisterProgramResources();
        platform::SetTrayHostForTesting(true);
        ASSERT_TRUE(m_frame.Make(true));
        m_shell = std::make_unique<CDesktopShell>(m_frame);
    }
    // The registry outlives a test and would keep pointing at a list local to the test body, so it
    // is unhooked first. The shell goes before the frame it was built on.
    void TearDown() override {
        GetRoomRegistry().SetChatList(nullptr);
        m_shell.reset();
        m_frame.DestroyWindow();
    }

    // Declared first, so the home is set up before the frame is constructed and is destroyed after
    // it.
    TempHome m_home;
    TrayTestFrame m_frame;
    std::unique_ptr<CDesktopShell> m_shell;
};

TEST_F(DesktopShellTest, ProgressMessagesLeaveTheTaskbarStates) {
    struct Case {
        int message;
        TBPFLAG state;
        ULONGLONG completed, total;
    };
    // The rows run in order on one shell and build on each other. Message 2 changes the state but
    // keeps the figures: it reads 0 of 0 in the first row, and 100 of 100 in the third because the
    // error row left those. Message 0 sets the figures back to 0.
    const Case cases[] = {
        {2, TBPF_NORMAL, 0, 0},      // logging in
        {4, TBPF_ERROR, 100, 100},   // a failure: a full bar in the error state
        {2, TBPF_NORMAL, 100, 100},  // the next login request
        {0, TBPF_NOPROGRESS, 0, 0},  // the room list loaded, or a log-out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        m_shell->SetTaskbarProgress(c.message);
        const platform::TaskbarProgress p = platform::GetTaskbarProgress(m_frame.GetSafeHwnd());
        EXPECT_EQ(p.state, c.state);
        EXPECT_EQ(p.completed, c.completed);
        EXPECT_EQ(p.total, c.total);
    }
}

TEST_F(DesktopShellTest, JumpListComesFromTheChatRoomListAndTheLoginState) {
    RoomList rooms;
    // Room 2 has no title, which leaves eleven titled rooms, 방0, 방1 and 방3 to 방11. The jump list
    // takes ten of them, so it ends with 방10 and 방11 is left out.
    for (int i = 0; i < 12; ++i)
        rooms.Add(i == 2 ? L"" : (L"방" + std::to_wstring(i)).c_str(), (L"r" + std::to_wstring(i)).c_str());
    GetRoomRegistry().SetChatList(&rooms);
    theApp.m_strSkinFolder = L"/opt/vorbel/skin/";

    struct Case {
        int loginState;
        bool logoutTask;
    };
    // One shell goes through the three states. State 7 puts the log-out task in front, giving 2 +
    // 10 = 12 actions, while 6 and 0 give 1 + 10 = 11. Ending on 0 shows that a refresh also takes
    // the log-out task away again.
    for (const Case& c : {Case{6, false}, Case{7, true}, Case{0, false}}) {
        SCOPED_TRACE(c.loginState);
        m_frame.SetLoginState(c.loginState);
        m_shell->RefreshJumpList();
        const auto file = vorbel_test::DesktopEntryFile::Read(platform::DesktopEntryPath());
        const auto actions = file.Actions();
        const std::size_t tasks = c.logoutTask ? 2 : 1;
        ASSERT_EQ(actions.size(), tasks + 10);
        EXPECT_EQ(actions[0].first, c.logoutTask ? "로그아웃" : "Vorbel 종료");
        EXPECT_EQ(actions[tasks].first, "방0");
        EXPECT_EQ(actions[tasks + 2].first, "방3") << "the untitled room is skipped";
        EXPECT_EQ(actions.back().first, "방10");
        // Tasks and rooms share one numbering that starts at 1, so the first room is action3 with
        // two tasks and action2 with one.
        const std::string firstRoom = "Desktop Action action" + std::to_string(tasks + 1);
        EXPECT_EQ(file.Key(firstRoom, "Icon"), "/opt/vorbel/skin/room.ico");
    }
}

TEST_F(DesktopShellTest, TrayIconTooltipAndClosingWithoutIcon) {
    ASSERT_TRUE(m_shell->CreateTrayIcon(m_frame, ::LoadIconW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME))));
    m_shell->SetTrayTooltip(L"보벨(접속 중)");
    platform::NotifyIconRecord icon;
    ASSERT_TRUE(platform::GetNotifyIcon(m_shell->GetTray().GetSafeHwnd(), CSystemTray::kIconId, &icon));
    EXPECT_EQ(icon.tip, L"보벨(접속 중)");
    // Hiding with an icon present makes the frame invisible; without one, further down, it is
    // minimised instead.
    m_shell->HideToTray();
    EXPECT_FALSE(m_frame.IsWindowVisible());
    m_shell->RestoreFromTray();
    EXPECT_TRUE(m_frame.IsWindowVisible());

    // A window whose icon could not be added goes to the task list instead of out of reach.
    m_shell->RemoveTrayIcon();
    platform::SetTrayHostForTesting(false);
    // A second shell on the same frame, which is visible again after the restore above, so the
    // minimised state checked at the end comes from this shell's HideToTray.
    CDesktopShell without(m_frame);
    EXPECT_FALSE(without.CreateTrayIcon(m_frame, ::LoadIconW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME))));
    without.HideToTray();
    EXPECT_TRUE(m_frame.IsIconic());
}

}  // namespace
