// The find-friend dialog without a service: the id rule checked before anything is sent, a search before the key
// exchange, the two sections by the buddy flags, and the row commands with the lines they send; and its result
// list's buttons, clicks and no-result view.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "contacts/BuddyFindDlg.h"
#include "core/Config.h"
#include "core/VorbelApp.h"
#include "mainwnd/MainViewCommands.h"
#include "messaging/EngineMessages.h"
#include "messaging/LineRecords.h"
#include "messaging/SocketMDataHandler.h"
#include "tests/mainwnd/MainViewFixture.h"
#include "tests/mainwnd/MainViewLink.h"
#include "ui/InforDlg.h"
#include "ui/ResManager.h"

using namespace mainwnd_testing;

namespace {

// Size and colour of the button picture that FindFixture writes into the skin. The list test works
// out its click points from the size and recognises a painted button by the colour.
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 20;
constexpr QRgb kButtonColor = 0xFF30A050;
const wchar_t kOwnId[] = L"01012345678";

// What the dialog tells the window it takes for the main view: each message, and a copy of each friend change.
class MainViewStandIn : public CWnd {
public:
    std::vector<tagBuddyChange> changes;
    std::vector<std::pair<WPARAM, std::wstring>> commands;  // UWM_ADD_LIST_COMMAND: command and the row's key

protected:
    // Both messages carry a pointer to an object of the sender, which may live on its stack, so
    // what the tests need is copied while the message is being handled.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == UWM_BUDDY_CHANGED && wParam)
            changes.push_back(*reinterpret_cast<const tagBuddyChange*>(wParam));
        if (message == UWM_ADD_LIST_COMMAND && lParam)
            commands.emplace_back(wParam, reinterpret_cast<const GroupListEntry*>(lParam)->strKey.str());
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

struct FindFixture : ViewFixture {
    FindFixture() {
        ui_testing::WritePng(skin.Folder() / "btn_01_search_n.png",
                             ui_testing::Filled(kButtonWidth, kButtonHeight, kButtonColor));
        // Released and loaded again so that the manager takes in the button picture just written.
        CResManager::GetInstance()->Release();
        CResManager::GetInstance()->Load();
        // The expected section titles and error texts are looked up in this language file, so it
        // has to be loaded before a test asks for them.
        GetLangConfig().Load(CString(VORBEL_INSTALL_ROOT) + L"Bin/lang.xml", false, false);
        standIn.CreateEx(0, AfxRegisterWndClass(0), L"main view", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    }
    // The dialog has standIn as its parent window, so it is destroyed first, while that window
    // still exists.
    ~FindFixture() {
        dialog.reset();
        standIn.DestroyWindow();
    }
    // Separate from the constructor so that a test can put buddies into the store first; the tests
    // find the sections filled as soon as this returns.
    void Open() {
        dialog = std::make_unique<CBuddyFindDlg>();
        ASSERT_TRUE(dialog->Create(&standIn));
        dialog->ShowWindow(SW_SHOW);
    }
    // The strip reports the text; a message box it raises is answered and its text returned.
    CString Search(const wchar_t* text) {
        CString told;
        // SendMessage comes back only after a box raised by the search has been closed, so told is
        // complete by then. It stays empty if no box appeared, which the test with the hint relies
        // on.
        auto box = AnswerNextBox(told);
        dialog->SendMessage(UWM_BUDDY_SEARCH, 0, reinterpret_cast<LPARAM>(text));
        return told;
    }
    // A row's button command as the list reports it; a question it raises gets the answer and its text is kept.
    void Command(WPARAM command, const wchar_t* key, const wchar_t* name, int answer = IDOK) {
        // Emptied first, so that a command without a box reads as an empty question and not as the
        // text of the command before it.
        told.Empty();
        auto box = WhenShown<CInforDlg>([this, answer](CInforDlg* shown) {
            told = shown->m_strText;
            shown->SendMessage(WM_COMMAND, answer, 0);
        });
        // The row is built by hand, so a command can also be given for a key that the list does
        // not show, such as +8209.
        GroupListEntry row;
        row.nKind = GroupListEntry::kItem;
        row.strKey = key;
        row.strText = name;
        row.strSubText = L"상태";
        dialog->SendMessage(UWM_ADD_LIST_COMMAND, command, reinterpret_cast<LPARAM>(&row));
    }
    // Returns -1 when the store has no such buddy, which keeps that case apart from a buddy whose
    // flags are 0.
    int Flags(const wchar_t* key) {
        const tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(key);
        return buddy ? buddy->flags : -1;
    }

    MainViewStandIn standIn;
    std::unique_ptr<CBuddyFindDlg> dialog;
    CString told;
};

// Takes the text from the loaded language file, so the expected section titles follow that file.
std::string Lang(const wchar_t* key) {
    return WideToUtf8(LangText(key).str());
}

}  // namespace

TEST(BuddyFindDlg, AnIdOtherThanFourToTwentyLettersAndDigitsIsRefusedBeforeAnythingIsSent) {
    FindFixture f;
    f.Open();
    const CString rule = L"4~20 자의 영문자와 숫자만 사용할 수 있습니다.";
    // The handler has no line key yet: a search that got past the rule is refused there with the other message.
    const CString logInAgain = L"인증값을 가져오지 못했습니다.\n 검색을 계속 하시려면 다시 로그인해주시기 바랍니다.";
    struct Case {
        const wchar_t* typed;
        CString expectedBox;
    };
    // The lengths lie on both sides of the limits: 3 and 21 are refused, 4 and 20 pass the rule.
    // 민준민준 has an accepted length and is refused for its letters, kim-01 for the hyphen.
    const Case cases[] = {
        {L"abc", rule},
        {L"abcdefghijklmnopqrstu", rule},  // 21
        {L"kim-01", rule},
        {L"민준민준", rule},
        {L"+821012345678", rule},
        {L"abcd", logInAgain},
        {L"abcdefghij0123456789", logInAgain},  // 20
        {L"  Jiho7  ", logInAgain},             // the blanks around an id are not part of it
        {L"abcd", logInAgain},                  // a refused search may be tried again
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.Search(c.typed), c.expectedBox) << WideToUtf8(c.typed);
        // Either refusal must leave the dialog as it was before: sections mode, no remembered
        // search text and no request waiting. The second abcd row shows that an id refused once
        // still gets through the rule.
        EXPECT_EQ(f.dialog->m_wndList.SearchResultMode, 0) << WideToUtf8(c.typed);
        EXPECT_TRUE(f.dialog->SearchText.IsEmpty()) << WideToUtf8(c.typed);
        EXPECT_EQ(CSocketMDataHandler::GetInstance().GetPendingServerInfoCount(), 0u) << WideToUtf8(c.typed);
    }
    const CString hint = f.dialog->m_wndSearch.m_edit.GetHintText();
    ASSERT_FALSE(hint.IsEmpty());
    EXPECT_TRUE(f.Search(hint).IsEmpty()) << "Enter on the hint searches nothing";
}

TEST(BuddyFindDlg, SectionsListFriendsIKnowAboveFriendsWhoKnowMeByNameAndLeaveOutEmptyOnes) {
    FindFixture f;
    // 0x10 puts a buddy into the upper section, as with 0x11 and 0x13; without it 0x01 and 0x03 go
    // to the lower one. Each of the bits 0x04, 0x20 and 0x80 keeps a buddy out of both, so 0x15 is
    // missing in spite of its 0x10. The own number is left out although its 0x01 would place it
    // below.
    AddBuddies(CBuddyMngr::GetInstance(), {
                                              Buddy(L"+8201", L"나은", L"", 0x11),
                                              Buddy(L"+8202", L"가람", L"", 0x01),
                                              Buddy(L"+8203", L"친구", L"", 0x21),
                                              Buddy(L"+8204", L"차단", L"", 0x05),
                                              Buddy(L"+8205", L"숨김", L"", 0x81),
                                              Buddy(L"+8206", L"다온", L"", 0x13),
                                              Buddy(L"+8200", L"가람", L"", 0x03),
                                              Buddy(L"+8207", L"보라", L"", 0x15),
                                              Buddy(kOwnId, L"나", L"", 0x01),
                                          });
    f.Open();
    const std::string iKnow = Lang(L"lang.buddyAddDlg.friends_i_know");
    const std::string knowMe = Lang(L"lang.buddyAddDlg.friends_know");
    EXPECT_EQ(Describe(f.dialog->m_wndList), iKnow + "[0,1]: 나은 다온\n" + knowMe + "[0,1]: 가람 가람\n");
    const std::vector<GroupListEntry*> same = f.dialog->m_wndList.GetGroupItems(1);
    ASSERT_EQ(same.size(), 2u);
    // +8200 was given after +8202 and still comes first, so the store's order is not the order in
    // which the test lists the buddies.
    EXPECT_EQ(same[0]->strKey, L"+8200") << "equal names keep the store's order";

    // These are the two buddies of the upper section. They are taken out of the store directly, so
    // the dialog is told to rebuild its sections by the call that follows.
    for (const wchar_t* key : {L"+8201", L"+8206"})
        CBuddyMngr::GetInstance().RemoveBuddy(key);
    f.dialog->RefreshSections();
    EXPECT_EQ(Describe(f.dialog->m_wndList), knowMe + "[0,1]: 가람 가람\n") << "an empty section has no header";
}

TEST(BuddyFindDlg, ANotFoundResultStaysThroughFriendChangesUntilTheSearchIsCleared) {
    FindFixture f;
    AddBuddies(CBuddyMngr::GetInstance(), {Buddy(L"+8202", L"가람", L"", 0x01)});
    f.Open();
    // Text and mode are set by hand to the state of a search under way, since no service answers
    // here; the result is then handed straight to OnSearchResult.
    f.dialog->SearchText = L"nobody1";
    f.dialog->m_wndList.SearchResultMode = 1;
    tagSearchUserResult nobody;
    f.dialog->OnSearchResult(1, &nobody, 0);
    // Old and new flags are the same, so this is a change of name only. It and the received list
    // are both occasions to fill the sections, and neither may do so while the result is showing.
    tagBuddyChange change{L"+8202", 0x01, 0x01, BUDDY_CHANGE_NAMED};
    f.dialog->SendMessage(UWM_BUDDY_CHANGED, reinterpret_cast<WPARAM>(&change), 0);
    f.dialog->SendMessage(UWM_BUDDY_LIST_RECEIVED, 0, 0);
    EXPECT_EQ(Describe(f.dialog->m_wndList), "");
    const QImage shown = Grab(f.dialog->m_wndList.GetSafeHwnd());
    SaveGrab(shown, "buddy-find-no-result");
    // The mask drops the alpha byte of the constant, because RgbAt gives the colour without it.
    // The same point is read again below, where the icon must have made way for the sections.
    EXPECT_EQ(RgbAt(shown, shown.width() / 2, 45), kNoFindColor & 0xFFFFFF) << "the no-result icon";

    // The strip's reset button reports an empty text.
    f.dialog->SendMessage(UWM_BUDDY_SEARCH, 0, 0);
    EXPECT_EQ(f.dialog->m_wndList.SearchResultMode, 0);
    EXPECT_EQ(Describe(f.dialog->m_wndList), Lang(L"lang.buddyAddDlg.friends_know") + "[0,1]: 가람\n");
    const QImage sections = Grab(f.dialog->m_wndList.GetSafeHwnd());
    EXPECT_NE(RgbAt(sections, sections.width() / 2, 45), kNoFindColor & 0xFFFFFF);
}

TEST(BuddyFindDlg, AFailedSearchKeepsTheSectionsWithTheirButtonsAndTheSameIdMayBeAskedAgain) {
    FindFixture f;
    AddBuddies(CBuddyMngr::GetInstance(), {Buddy(L"+8202", L"가람", L"", 0x01)});
    f.Open();
    const std::string sections = Lang(L"lang.buddyAddDlg.friends_know") + "[0,1]: 가람\n";
    // Checked before the search, so that the same comparison at the end shows the sections to be
    // unchanged and not filled anew by the failure.
    ASSERT_EQ(Describe(f.dialog->m_wndList), sections);
    // A search is on its way and fails.
    f.dialog->SearchText = L"jiho";
    f.dialog->m_wndList.SearchResultMode = 1;
    CString told;
    {
        auto box = AnswerNextBox(told);
        tagSearchUserResult none;
        // With 0 as its first argument, where the test above passes 1, the result counts as a
        // failed search. It raises the error box and has to undo the two values set above.
        f.dialog->OnSearchResult(0, &none, 0);
    }
    EXPECT_EQ(told, LangText(L"lang.buddyFindDlg.socket_error"));
    EXPECT_TRUE(f.dialog->SearchText.IsEmpty()) << "the same id may be asked again";
    EXPECT_EQ(f.dialog->m_wndList.SearchResultMode, 0) << "the sections show their hide and block buttons";
    EXPECT_EQ(Describe(f.dialog->m_wndList), sections);
}

TEST(BuddyFindDlg, RowCommandsChangeTheStoreAndSendTheirLines) {
    FindFixture f;
    // Gives the handler an open line. Sent() returns the lines since its last call, which is why a
    // row of the table lists its own lines and none from the rows before.
    HandlerLink link(kOwnId);
    ASSERT_TRUE(link.IsOpen());
    AddBuddies(CBuddyMngr::GetInstance(), {
                                              Buddy(L"+8201", L"나은", L"", 0x11),
                                              Buddy(L"+8202", L"가람", L"", 0x01),
                                              Buddy(L"+8203", L"친구", L"", 0x21),
                                          });
    f.Open();
    const CString hide =
        L"가람 님을 친구목록에서 숨기시겠습니까? \r\n\r\n 숨김 친구가 보낸 메시지는 수신이 가능하며, "
        L"숨김 해제는 환경설정 >  친구 관리에서 할 수 있습니다.";
    const CString block =
        L"나은 님을 차단하시겠습니까? \r\n\r\n 차단된 친구가 보낸 메시지는 수신이 불가능하며, 차단 "
        L"해제는 환경설정 > 친구 관리에서 할 수 있습니다.";
    struct Case {
        WPARAM command;
        const wchar_t* key;
        int answer;
        CString question;
        int flagsAfter;
        std::vector<std::string> lines;
    };
    // The rows share one store, so their order matters. +8202 is left at 0x01 by Cancel and then
    // gets 0x80, making 0x81. +8201 goes from 0x11 to 0x15 when blocked, and adding it later sets
    // 0x20 and 0x100 as well, giving 0x135. +8203 already has 0x20, so adding it raises a box and
    // sends nothing.
    const Case cases[] = {
        {ADDLIST_CMD_HIDE, L"+8202", IDCANCEL, hide, 0x01, {}},
        {ADDLIST_CMD_HIDE, L"+8202", IDOK, hide, 0x81, {"!:?:T:+8202:2049:D:H:O"}},
        {ADDLIST_CMD_BLOCK, L"+8201", IDOK, block, 0x15, {"!:?:T:+8201:545:D:B:+8201"}},
        {ADDLIST_CMD_ADD, L"+8203", IDOK, L"버디에 등록된 사용자 입니다.", 0x21, {}},
        {ADDLIST_CMD_ADD, L"+8201", IDOK, L"", 0x135, {"!:?:T:+8201:609:Q:+8201"}},
        {ADDLIST_CMD_ADD, L"+8209", IDOK, L"", 0x121, {"!:?:T:+8209:1:F:+8209"}},
        // A key that could not be an id never reaches a line.
        {ADDLIST_CMD_ADD, L"+82:09", IDOK, L"", -1, {}},
        {ADDLIST_CMD_VIEW, L"+8203", IDOK, L"", 0x21, {}},
    };
    for (const Case& c : cases) {
        // The row carries the name 새 이름 in each case, yet the questions speak of 가람 and 나은: for a
        // known buddy the name comes from the store. The row's name is used for the new buddy, as
        // the check after the loop shows.
        f.Command(c.command, c.key, L"새 이름", c.answer);
        const std::string row = std::to_string(c.command) + " " + WideToUtf8(c.key);
        EXPECT_EQ(f.told, c.question) << row;
        EXPECT_EQ(f.Flags(c.key), c.flagsAfter) << row;
        EXPECT_EQ(link.Sent(), c.lines) << row;
    }
    ASSERT_EQ(f.standIn.changes.size(), 1u) << "only the new buddy is announced";
    EXPECT_EQ(f.standIn.changes[0].buddyId, L"+8209");
    EXPECT_EQ(f.standIn.changes[0].oldFlags, 0);
    // The announced flags lack the 0x100 that the table expects in the store after the command, so
    // the two values are not interchangeable.
    EXPECT_EQ(f.standIn.changes[0].newFlags, 0x21);
    EXPECT_EQ(f.standIn.changes[0].changeKind, BUDDY_CHANGE_FRIEND);
    EXPECT_EQ(CBuddyMngr::GetInstance().FindBuddy(L"+8209")->name, L"새 이름");
    // All four buddies now have 0x20 or 0x80 set, 0x81, 0x135, 0x21 and 0x121, and either bit
    // keeps them out of the sections.
    EXPECT_EQ(Describe(f.dialog->m_wndList), "") << "the sections follow: nobody is left in them";
}

TEST(BuddyAddListCtrl, EachRowShowsTheButtonsItMayUseAndAClickReportsItsCommand) {
    FindFixture f;
    AddBuddies(CBuddyMngr::GetInstance(), {Buddy(L"+8201", L"나은", L"", 0x11), Buddy(L"+8203", L"친구", L"", 0x21)});
    MainViewStandIn owner;
    owner.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    ui_testing::RecorderWnd host;
    host.CreateTopLevel(CRect(100, 100, 364, 343));
    CBuddyAddListCtrl list;
    ASSERT_TRUE(list.CreateList(CRect(0, 0, 264, 243), &host, CBuddyFindDlg::kListId, true, 1, 0, WS_VISIBLE));
    // Commands go to this window and not to the list's parent, so the test reads them from owner
    // while host merely carries the list.
    list.m_hOwnerWnd = owner.GetSafeHwnd();
    list.m_nHeaderHeight = 21;
    list.m_nItemHeight = 56;

    // The row's top is the header's height; buttons lie 26 pixels below it, 6 pixels apart.
    const int rowTop = 21;
    // The distance from one button to the next is 50 + 6 = 56, so the centres lie 25, 81 and 137
    // to the right of kButtonLeft, at a height of 21 + 26 + 10 = 57.
    auto centre = [&](int button) {
        return CPoint(CBuddyAddListCtrl::kButtonLeft + button * (kButtonWidth + 6) + kButtonWidth / 2,
                      rowTop + 26 + kButtonHeight / 2);
    };
    struct Case {
        const wchar_t* key;
        int searchResult;
        std::array<WPARAM, 3> commands;  // of buttons 1 to 3, 0 where there is none
    };
    // In the sections, mode 0, a row offers all three commands. In a search result it depends on
    // the key: adding for one the store does not know, viewing for a buddy with 0x20, and no
    // button for the own number.
    const Case cases[] = {
        {L"+8201", 0, {ADDLIST_CMD_ADD, ADDLIST_CMD_HIDE, ADDLIST_CMD_BLOCK}},
        {L"+8209", 1, {ADDLIST_CMD_ADD, 0, 0}},
        {L"+8203", 1, {ADDLIST_CMD_VIEW, 0, 0}},
        {kOwnId, 1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty list, so that its single row lies directly below the
        // header, where centre() expects it.
        list.DeleteAll();
        list.SearchResultMode = c.searchResult;
        list.AddItem(list.AddGroup(L"결과", GroupListEntry::kOpen, 0, 0, 0), L"이름", c.key, L"", nullptr);
        const QImage shown = Grab(list.GetSafeHwnd());
        SaveGrab(shown, QString("buddy-add-list-%1").arg(QString::fromStdWString(c.key)));
        for (int b = 0; b < 3; ++b) {
            const std::string where = WideToUtf8(c.key) + " button " + std::to_string(b + 1);
            // Compares two truth values, so a missing button fails as well as one too many. The
            // point read lies two pixels inside the button's left edge, at half its height.
            EXPECT_EQ(RgbAt(shown, centre(b).x - kButtonWidth / 2 + 2, centre(b).y) == (kButtonColor & 0xFFFFFF),
                      c.commands[static_cast<std::size_t>(b)] != 0)
                << where << " painted";
            // Cleared before each click, so that the comparison sees the commands of this click
            // alone. Places without a button are clicked too and must report nothing.
            owner.commands.clear();
            ClickClient(list.GetSafeHwnd(), centre(b));
            const std::vector<std::pair<WPARAM, std::wstring>> expected =
                c.commands[static_cast<std::size_t>(b)]
                    ? std::vector<std::pair<WPARAM, std::wstring>>{{c.commands[static_cast<std::size_t>(b)], c.key}}
                    : std::vector<std::pair<WPARAM, std::wstring>>{};
            EXPECT_EQ(owner.commands, expected) << where;
        }
    }

    // A picture given by key reaches every row of the key and no other.
    list.DeleteAll();
    GroupListEntry* group = list.AddGroup(L"", GroupListEntry::kOpen, 0, 0, 0);
    list.AddItem(group, L"a", L"+8201", L"", nullptr);
    list.AddItem(group, L"b", L"+8202", L"", nullptr);
    list.AddItem(group, L"c", L"+8201", L"", nullptr);
    Gdiplus::Bitmap photo(8, 8, PixelFormat32bppARGB);
    // No row has this key, so the call must leave all three rows without a picture; the next one
    // reaches the first and the third, which share a key.
    list.SetItemImageByKey(L"+8209", &photo);
    list.SetItemImageByKey(L"+8201", &photo);
    const std::vector<GroupListEntry*> rows = list.GetGroupItems(0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0]->pThumbnail && rows[2]->pThumbnail && !rows[1]->pThumbnail);
    // photo belongs to the test and ends with it, so a row that kept this pointer would be left
    // with a picture that no longer exists.
    EXPECT_NE(rows[0]->pThumbnail, &photo) << "each row keeps a copy";
    list.DestroyWindow();
    owner.DestroyWindow();
}
