// The dialogs of other windows as the main view and its account strip open them: a friend's profile over the dim
// overlay for the first selected friend, the find-friend dialog opened, hidden, told of friend changes and closed at
// log-out, the settings only while logged in and brought to the front when open, one skin settings dialog at a
// time, the program information.
#include <gtest/gtest.h>

#include <algorithm>

#include "mainwnd/AccountWnd.h"
#include "mainwnd/MainViewCommands.h"
#include "mainwnd/MainViewMessages.h"
#include "messaging/EngineMessages.h"
#include "tests/mainwnd/MainViewFixture.h"
#include "tests/mainwnd/RecordingDialogs.h"

using namespace mainwnd_testing;

namespace {

std::vector<std::string> Take(std::vector<std::string>& calls) {
    std::vector<std::string> taken;
    taken.swap(calls);
    return taken;
}

}  // namespace

TEST(OtherDialogs, TheViewOpensEachForWhatIsSelectedAndLoggedIn) {
    ViewFixture f;
    AddBuddies(CBuddyMngr::GetInstance(), {Buddy(L"k1", L"민수", L"ㅁㅅ", kListed)});
    f.view.OpenUserData();
    auto dialogs = RecordDialogsOf(f.view);

    f.view.m_wndBuddyList.ClearSelection();
    f.view.SendMessage(WM_COMMAND, kCmdViewProfile, 0);
    EXPECT_TRUE(dialogs->calls.empty()) << "no selection, no profile";
    GroupListEntry* item = f.view.m_wndBuddyList.FindItemsByKey(L"k1").front();
    item->nState |= GroupListEntry::kSelected;
    f.view.m_wndBuddyList.m_selection.push_back(item);
    f.view.SendMessage(WM_COMMAND, kCmdViewProfile, 0);
    f.view.SendMessage(UWM_BUDDY_ITEM_CLICKED, 0, 0);
    EXPECT_EQ(Take(dialogs->calls), (std::vector<std::string>{"profile k1 (dim)", "profile k1 (dim)"}));
    EXPECT_EQ(CDimWnd::Current(), nullptr);

    f.view.SendMessage(UWM_OPEN_BUDDY_FIND, 0, 0);
    f.view.HideFindDialog();
    f.view.SendMessage(UWM_BUDDY_CHANGED, 0, 0);
    f.view.SendMessage(UWM_BUDDY_LIST_RECEIVED, 0, 0);
    EXPECT_EQ(Take(dialogs->calls),
              (std::vector<std::string>{"find open", "find hide",
                                        "find hears " + std::to_string(UWM_BUDDY_CHANGED - WM_USER),
                                        "find hears " + std::to_string(UWM_BUDDY_LIST_RECEIVED - WM_USER)}));

    f.view.OpenSettings();
    dialogs->settingsOpen = true;
    f.view.OpenSettings();
    EXPECT_EQ(Take(dialogs->calls), (std::vector<std::string>{"settings front", "settings run (dim)", "settings front"}));

    f.view.ResetAtLogout(FALSE);
    const std::vector<std::string> atLogout = Take(dialogs->calls);
    EXPECT_NE(std::find(atLogout.begin(), atLogout.end(), "find close"), atLogout.end());
    f.view.OpenSettings();
    EXPECT_TRUE(dialogs->calls.empty()) << "logged out: no settings";
}

TEST(OtherDialogs, TheAccountStripOpensOneSkinDialogAtATimeAndTheProgramInformation) {
    ViewFixture f;
    f.view.OpenUserData();
    auto dialogs = RecordDialogsOf(f.view);
    CWnd skinDialog;
    dialogs->skinDialog = &skinDialog;
    CAccountWnd& strip = f.view.m_wndAccount;

    strip.SendMessage(WM_COMMAND, 32825, 0);
    strip.SendMessage(WM_COMMAND, 32825, 0);
    EXPECT_EQ(Take(dialogs->calls), std::vector<std::string>{"skin open"}) << "one at a time";
    strip.SendMessage(UWM_SKINSET_CLOSED, 0, 0);
    strip.SendMessage(WM_COMMAND, 32825, 0);
    EXPECT_EQ(Take(dialogs->calls), std::vector<std::string>{"skin open"}) << "closed, it opens again";
    strip.SendMessage(UWM_SKINSET_CLOSED, 0, 0);

    strip.SendMessage(WM_COMMAND, 32874, 0);
    EXPECT_EQ(Take(dialogs->calls), std::vector<std::string>{"program info"});
}
