// The settings opened and closed with OK twice from the real main window while a room window stands beside it:
// bringing the main window to the front must not let its edge snapping move it onto the room window, nor change
// the margins of what it shows.
#include "messaging/EngineMessages.h"
#include "messaging/SocketMDataHandler.h"
#include "tests/settings/SettingsTesting.h"

using namespace settings_testing;

namespace {

// The real main frame, logged in without a server, with the program's dialogs and the account's settings.
struct LoggedInFrame : FrameFixture {
    LoggedInFrame() : m_savedSettings(*CUserSetting::GetInstance()) {
        m_savedSound = theApp.m_strSoundFolder;
        theApp.m_strSoundFolder = TempHome::Folder(home.Root() / "Sound").c_str();
        CMyInfo::GetInstance()->OpenUser(L"01012345678");
        CSocketMDataHandler::GetInstance().SetAssignedServer("127.0.0.1", "1");
        frame->SendMessage(UWM_BUDDY_LIST_LOADED, 1, 8);
        EXPECT_TRUE(WaitFor([&] { return frame->GetLoginState() == LOGIN_STATE_COMPLETE; }));
        GetUserConfig().Clear();
        CUserSetting::GetInstance()->m_loginId = L"+821012345678";
        CUserSetting::GetInstance()->Load(frameHandle);
        Main().m_pDialogs = std::make_unique<CVorbelDialogs>();
    }
    ~LoggedInFrame() {
        GetRoomRegistry().CloseAllChatWindows();
        Main().m_pDialogs.reset();
        *CUserSetting::GetInstance() = m_savedSettings;
        GetUserConfig().Clear();
        theApp.m_strSoundFolder = m_savedSound;
    }

private:
    CUserSetting m_savedSettings;
    CString m_savedSound;
};

// Where the main window and what it shows stand on the screen.
struct Place {
    CRect window;
    CRect view;
    bool operator==(const Place&) const = default;
};

void PrintTo(const Place& p, std::ostream* os) {
    *os << "window (" << p.window.left << ", " << p.window.top << ", " << p.window.right << ", " << p.window.bottom
        << "), view (" << p.view.left << ", " << p.view.top << ", " << p.view.right << ", " << p.view.bottom << ")";
}

Place PlaceOf(LoggedInFrame& f) {
    Place place;
    f.frame->GetWindowRect(&place.window);
    f.Main().GetWindowRect(&place.view);
    return place;
}

TEST(SettingsBesideRoom, OpeningTheSettingsTwiceLeavesTheMainWindowWhereItIs) {
    LoggedInFrame f;
    CVorbelMainView& view = f.Main();
    // The room window opens away from the main window; the main window is then placed with its right edge 12
    // pixels from the room window's left edge, within reach of its snapping.
    view.m_rcChatWnd = CRect(0, 0, 302, 500);
    view.m_ptCascade = CPoint(450, 100);
    view.m_nScreenWidth = 4000;
    view.m_nScreenHeight = 4000;
    view.OpenRoom(L"room-1", L"방", 0);
    CChatDlg* room = ChatOf(L"room-1");
    ASSERT_NE(room, nullptr);
    CRect roomRect;
    room->GetWindowRect(&roomRect);
    ASSERT_EQ(roomRect.TopLeft(), CPoint(450, 100));
    f.frame->SetWindowPos(nullptr, 138, 100, 300, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    Pump(20);
    const Place before = PlaceOf(f);
    ASSERT_EQ(before.window, CRect(138, 100, 438, 600));

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(RunSettingsOf(view, [](CConfigDlg& dialog) { dialog.SendMessage(WM_COMMAND, IDOK, 0); }));
        Pump(20);
        EXPECT_EQ(PlaceOf(f), before);
    }
}

}  // namespace
