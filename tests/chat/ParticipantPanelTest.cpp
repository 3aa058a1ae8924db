// The participant panel and its thumbnail strip: members added, renamed and removed with their pictures, the head
// count that stays whole, typing marks that last 21 ticks, the forced collapse, the room and partner menus, block
// and unblock told to the chat window once, and the strip's arrows, eased slide and the repaint of one member in a
// scrolled row.
#include <gtest/gtest.h>

#include <QTimer>

#include "chat/ChatMessages.h"
#include "chat/ChatParticipantWnd.h"
#include "tests/chat/ChatMediaTesting.h"
#include "core/MyInfo.h"
#include "core/VorbelApp.h"
#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "res/Resource.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ResManager.h"

using namespace testing_support;

namespace {

// Every pixel has the one colour, so a test can tell whose picture it is from a single pixel.
// Callers that hand the bitmap to the buddy store use release(), after which this pointer no
// longer frees it.
std::unique_ptr<Gdiplus::Bitmap> Picture(Gdiplus::ARGB color) {
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(24, 24, PixelFormat32bppARGB);
    Gdiplus::Graphics g(bitmap.get());
    g.Clear(Gdiplus::Color(color));
    return bitmap;
}

// Whether any pixel of the rectangle differs from the background colour.
bool Inked(const QImage& image, const CRect& r, unsigned background) {
    // The rectangle is clipped to the image, and its right and bottom edges are exclusive. An
    // empty rectangle, or one wholly outside the image, therefore counts as not inked.
    for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(image.height(), static_cast<int>(r.bottom)); ++y)
        for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(image.width(), static_cast<int>(r.right)); ++x)
            if (RgbAt(image, x, y) != background)
                return true;
    return false;
}

// What both panel fixtures start from: the installed skin, the user "me" and the friend k2 with a photo. Undo puts
// back what Set changed.
struct PanelScene {
    // The order matters: the old skin folder is saved before it is overwritten, and the resources
    // are loaded after the folder points at the installed skin. The user and the friend live in
    // singletons that outlast a test, which is why Undo has to follow.
    void Set() {
        res::RegisterProgramResources();
        savedSkin = theApp.m_strSkinFolder;
        theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
        CResManager::GetInstance()->Load();
        savedUser = CMyInfo::GetInstance()->GetUserId();
        CMyInfo::GetInstance()->SetUserId(L"me");
        CBuddyMngr::GetInstance().AddBuddy(L"k2", L"수진", L"", BUDDY_FLAG_FRIEND, false);
        CBuddyMngr::GetInstance().SetBuddySecondPhoto(L"k2", Picture(0xFFCC3333).release(), false);
    }
    // Takes back the friend, the user and the resources before the old skin folder is restored.
    // Without this the next test in the process would start with this one's friend and user id.
    void Undo() {
        CBuddyMngr::GetInstance().RemoveBuddy(L"k2");
        CMyInfo::GetInstance()->SetUserId(savedUser);
        CResManager::GetInstance()->Release();
        theApp.m_strSkinFolder = savedSkin;
    }
    CString savedSkin;
    CString savedUser;
};

// A panel as the chat window holds it: a child of a window that records what it is told, with the installed skin.
struct PanelFixture : ::testing::Test {
    // The scene comes first because the panel draws with the skin's pictures and fonts and asks
    // the buddy store about its members. The parent window has to exist before the panel, its
    // child, is created.
    void SetUp() override {
        scene.Set();
        savedConfirm = CChatParticipantWnd::s_confirm;
        // The hook is a plain function pointer, so the lambda can't capture the fixture. That is
        // why the questions and the prepared answer are static members.
        CChatParticipantWnd::s_confirm = [](CWnd*, const std::wstring& text) {
            s_asked.push_back(text);
            return s_answer;
        };
        // The statics keep their values from one test to the next, so both are reset here;
        // otherwise the counts of questions would include those of earlier tests.
        s_asked.clear();
        s_answer = IDOK;
        ASSERT_TRUE(chat.CreateTopLevel(CRect(100, 100, 500, 400)));
        ASSERT_TRUE(panel.Create(&chat, 0));
        panel.SetRoomId(kRoom);
        Place(400, CChatParticipantWnd::kHeaderHeight);
        panel.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        // The child goes before its parent. The googletest framework also runs TearDown when an
        // ASSERT in SetUp has failed, so this may meet windows that were not created.
        panel.DestroyWindow();
        chat.DestroyWindow();
        GetRoomRegistry().RemoveRoom(kRoom);
        CBuddyMngr::GetInstance().RemoveBuddy(L"k3");
        CChatParticipantWnd::s_confirm = savedConfirm;
        scene.Undo();
    }
    // Changes the size alone: with SWP_NOMOVE the two zeros for the position are ignored.
    void Place(int width, int height) { panel.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE); }
    void Add(const wchar_t* key, const wchar_t* name) { panel.AddParticipant({key, name}); }
    // The strip as the panel shows it expanded: ten members, room for five.
    CChatParticipantThumbListWnd& ExpandedStrip(int members, int width) {
        // The members get the keys m0, m1 and so on; tests remove them or look up their cells by
        // these keys.
        for (int i = 0; i < members; ++i)
            Add((L"m" + std::to_wstring(i)).c_str(), (L"회원" + std::to_wstring(i)).c_str());
        // The command is what a click on the arrow would send, and it expands a collapsed panel. A
        // caller that uses this helper again in one test must first have brought the panel back to
        // collapsed.
        panel.SendMessage(WM_COMMAND, CChatParticipantWnd::kArrowId, 0);
        // The recording parent stands where the chat window would be, so the fixture gives the
        // panel its expanded height and shows the strip itself. GroupChatFixture checks the same
        // steps with the real window doing them.
        Place(width, CChatParticipantWnd::kExpandedHeight);
        CChatParticipantThumbListWnd& strip = panel.GetThumbList();
        strip.ShowWindow(SW_SHOW);
        return strip;
    }

    static constexpr const wchar_t* kRoom = L"panel-room";
    static inline std::vector<std::wstring> s_asked;
    static inline int s_answer = IDOK;
    ui_testing::RecorderWnd chat;
    CChatParticipantWnd panel;
    PanelScene scene;
    int (*savedConfirm)(CWnd*, const std::wstring&) = nullptr;
};

TEST_F(PanelFixture, MembersAreAddedOnceWithTheFriendsNameAndACopyOfHisPicture) {
    // The name passed in differs from the stored one on purpose: for a friend the store's "수진"
    // wins, as the check of items[0] shows.
    EXPECT_TRUE(panel.AddParticipant({L"k2", L"방에서 온 이름"}));  // a friend: his own name and picture
    EXPECT_FALSE(panel.GetArrowButton().IsWindowVisible());         // one member: a one-to-one room
    EXPECT_FALSE(panel.AddParticipant({L"k3", L"하늘"}));
    EXPECT_TRUE(panel.GetArrowButton().IsWindowVisible());
    CRect arrow;
    panel.GetArrowButton().GetWindowRect(&arrow);
    EXPECT_EQ(arrow.Size(), CSize(12, 8));                   // sized to its picture
    EXPECT_FALSE(panel.AddParticipant({L"k3", L"하늘이"}));  // listed: only renamed
    // This is a reference to the panel's own list, so the later checks see the pictures and the
    // removal without fetching it again.
    const auto& items = panel.GetItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->name, L"수진");
    EXPECT_EQ(items[1]->name, L"하늘이");
    // The count includes the user himself: two listed members make three heads. With one member
    // left, further down, the header is the bare name without a count.
    EXPECT_EQ(panel.GetHeaderText(), L"수진, 하늘이(3명)");
    // The friend's picture is the panel's own copy: the store may drop his.
    CBuddyMngr::GetInstance().SetBuddySecondPhoto(L"k2", Picture(0xFF00AA00).release(), false);
    Gdiplus::Color pixel;
    // The photo in the store is green by now, so still finding red here shows that the panel did
    // not share the store's bitmap. The picture is read through the item again after
    // UpdateParticipant, since that call may replace the object.
    static_cast<Gdiplus::Bitmap*>(items[0]->picture)->GetPixel(3, 3, &pixel);
    EXPECT_EQ(pixel.GetValue(), 0xFFCC3333u);
    panel.UpdateParticipant(L"k2");  // taken from the store again on request
    static_cast<Gdiplus::Bitmap*>(items[0]->picture)->GetPixel(3, 3, &pixel);
    EXPECT_EQ(pixel.GetValue(), 0xFF00AA00u);

    panel.RemoveParticipant(L"nobody");  // ignored
    panel.RemoveParticipant(L"k2");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(panel.GetHeaderText(), L"하늘이");
}

// Three members and the user make four heads, and at 260 pixels the long names can't all fit. The
// names have to give way, because a cut count would show a wrong number of people.
TEST_F(PanelFixture, ANarrowGroupHeaderEndsTheNamesAndKeepsTheHeadCountWhole) {
    Add(L"k2", L"");
    Add(L"k3", L"이름이 아주 긴 사람의 이름");
    Add(L"k4", L"또 다른 긴 이름의 사람");
    Place(260, CChatParticipantWnd::kHeaderHeight);
    const QImage shot = Grab(panel.m_hWnd);
    SaveGrab(shot, QStringLiteral("participant-panel-narrow"));
    const CRect area = panel.GetHeaderTextRect();
    CClientDC dc(&panel);
    CFont* old = dc.SelectObject(CResManager::GetGlobalFont(L"dotum.11"));
    CRect count(0, 0, 0, 0);
    // DT_CALCRECT draws nothing and just sets the rectangle to the size of the text. The font must
    // be the one the header uses, or the measured width would not match the grabbed picture.
    dc.DrawText(L"(4명)", &count, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    dc.SelectObject(old);
    const unsigned white = 0xFFFFFF;
    // The count's last glyph is inked at the area's right end, and nothing runs past the area into the buttons.
    EXPECT_TRUE(Inked(shot, CRect(area.right - count.Width() / 3, 10, area.right, 28), white));
    EXPECT_TRUE(Inked(shot, CRect(area.left, 10, area.left + 20, 28), white));
    CRect arrow;
    panel.GetArrowButton().GetWindowRect(&arrow);
    panel.ScreenToClient(&arrow);
    // The strip between the text area and the arrow must be plain background; a name running over
    // its end would leave ink here.
    EXPECT_FALSE(Inked(shot, CRect(area.right + 1, 10, arrow.left - 1, 28), white));
}

// The test sends the timer message itself, so the 21 ticks pass without real waiting. The mark is
// then sought in two grabs, one taken while it shows and one after its end.
TEST_F(PanelFixture, ATypingNoticeShowsTheMarkForTwentyOneTicks) {
    Add(L"k2", L"");
    panel.StartTyping(L"k2");
    panel.StartTyping(L"nobody");  // not listed: no mark
    ASSERT_EQ(panel.GetTypingEntries().size(), 1u);
    const QImage typing = Grab(panel.m_hWnd);
    SaveGrab(typing, QStringLiteral("participant-panel-typing"));
    int ticks = 0;
    // The bound of 100 ends the loop if the mark never goes, so that the check below fails instead
    // of the test hanging.
    while (panel.GetItems()[0]->typing && ticks < 100) {
        panel.SendMessage(WM_TIMER, CChatParticipantWnd::kTypingTimer, 0);
        ++ticks;
    }
    EXPECT_EQ(ticks, 21);
    EXPECT_TRUE(panel.GetTypingEntries().empty());
    const QImage after = Grab(panel.m_hWnd);
    // The mark is drawn right after the names while it lasts, and nothing is there once it has gone.
    CClientDC dc(&panel);
    CFont* old = dc.SelectObject(CResManager::GetGlobalFont(L"dotum.11"));
    CRect measured(0, 0, 0, 0);
    dc.DrawText(L"수진", &measured, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    dc.SelectObject(old);
    // The names start at x = 10. The rectangle begins one pixel after their measured width, so the
    // name's own ink can't be taken for the mark.
    const CRect mark(10 + measured.Width() + 1, 5, 10 + measured.Width() + 60, 33);
    EXPECT_TRUE(Inked(typing, mark, 0xFFFFFF));
    EXPECT_FALSE(Inked(after, mark, 0xFFFFFF));
    // The dots step through " .", " ..", " ..." and none.
    EXPECT_EQ(CChatParticipantWnd::TypingText(1).Right(2), CString(L" ."));
    // The space in front is part of the comparison, so a fourth dot would fail as well as a
    // missing one.
    EXPECT_EQ(CChatParticipantWnd::TypingText(3).Right(4), CString(L" ..."));
}

// Expanding and collapsing are both told to the chat window by UWM_PARTICIPANTS_TOGGLED, with 1
// for expanded and 0 for collapsed. The collapse has to come by itself once a single member is
// left, since the arrow is hidden for one member.
TEST_F(PanelFixture, TheArrowExpandsAndTheLastButOneMemberGoingCollapses) {
    Add(L"k2", L"");
    Add(L"k3", L"하늘");
    Add(L"k4", L"민호");
    panel.SendMessage(WM_COMMAND, CChatParticipantWnd::kArrowId, 0);
    // An ASSERT, because the next line reads through the pointer, which is null when no such
    // message was recorded.
    ASSERT_NE(chat.Last(UWM_PARTICIPANTS_TOGGLED), nullptr);
    EXPECT_EQ(chat.Last(UWM_PARTICIPANTS_TOGGLED)->wParam, 1u);
    EXPECT_TRUE(panel.IsExpanded());
    chat.Clear();
    // Three members become two, which is still a group, so nothing may be told yet. The message is
    // due when k4 goes as well and one member remains.
    panel.RemoveParticipant(L"k3");
    EXPECT_EQ(chat.Count(UWM_PARTICIPANTS_TOGGLED), 0);
    panel.RemoveParticipant(L"k4");
    ASSERT_EQ(chat.Count(UWM_PARTICIPANTS_TOGGLED), 1);
    EXPECT_EQ(chat.Last(UWM_PARTICIPANTS_TOGGLED)->wParam, 0u);
    EXPECT_FALSE(panel.IsExpanded());
}

// Runs the same panel twice with the room's isGroup flag flipped in between. The menu and the
// command handler are checked apart, because a command can arrive without its menu item.
TEST_F(PanelFixture, TheRoomMenuOffersLeavingOnlyForServerRoomsAndAsksFirst) {
    GetRoomRegistry().AddRoom({{L"수진", L"k2"}, {L"하늘", L"k3"}}, false, kRoom, L"");
    GetRoomRegistry().FindRoom(kRoom)->isGroup = 1;
    CMenu menu;
    CMenu* popup = panel.PrepareOptionMenu(menu);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemCount(), 4);
    EXPECT_EQ(popup->GetMenuItemID(3), 32818u);
    // Item 32802 carries a check mark that follows the chat window's topmost style: clear here,
    // set further down once WS_EX_TOPMOST has been added to the window.
    EXPECT_FALSE(popup->GetMenuState(32802, MF_BYCOMMAND) & MF_CHECKED);
    menu.DestroyMenu();

    // The answer is cancel, so the question must be asked but no UWM_CHAT_LEAVE may follow. With
    // IDOK the same command brings the second question and the first message.
    s_answer = IDCANCEL;
    panel.SendMessage(WM_COMMAND, 32818, 0);
    EXPECT_EQ(s_asked.size(), 1u);
    EXPECT_EQ(chat.Count(UWM_CHAT_LEAVE), 0);
    s_answer = IDOK;
    panel.SendMessage(WM_COMMAND, 32818, 0);
    EXPECT_EQ(chat.Count(UWM_CHAT_LEAVE), 1);

    // A one-to-one room is never left from here.
    GetRoomRegistry().FindRoom(kRoom)->isGroup = 0;
    chat.ModifyStyleEx(0, WS_EX_TOPMOST);
    popup = panel.PrepareOptionMenu(menu);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemCount(), 3);
    EXPECT_TRUE(popup->GetMenuState(32802, MF_BYCOMMAND) & MF_CHECKED);
    menu.DestroyMenu();
    // The command is sent although the menu no longer offers it. The counts stay at two questions
    // and one message, so the handler tests the room's kind before it asks.
    panel.SendMessage(WM_COMMAND, 32818, 0);
    EXPECT_EQ(s_asked.size(), 2u);
    EXPECT_EQ(chat.Count(UWM_CHAT_LEAVE), 1);
}

TEST_F(PanelFixture, BlockingAsksWithTheNameUnblockingDoesNotAndTheChatWindowHearsOnce) {
    Add(L"k2", L"");
    // The room of the friend is the one whose window the buddy store tells.
    GetRoomRegistry().OpenRoom(kRoom, L"수진");
    GetRoomRegistry().RemoveRoom(kRoom);
    GetRoomRegistry().OpenRoom(L"k2", L"수진");
    // With this handle in the room registered under the friend's key, the notice of a changed
    // block state arrives at the recording window, where it can be counted.
    GetRoomRegistry().FindRoom(L"k2")->chatWnd = chat.m_hWnd;
    struct Step {
        int answer;
        bool blockedAfter;
        std::size_t questions;
        int notices;
    };
    // The steps build on one another and the last two columns are running totals. Unblocking in
    // the third step leaves the questions at 2 but raises the notices from 1 to 2.
    const Step steps[] = {
        {IDCANCEL, false, 1, 0},  // asked, declined: nothing changes
        {IDOK, true, 2, 1},       // asked, blocked
        {IDOK, false, 2, 2},      // unblocked without a question
    };
    for (const Step& s : steps) {
        s_answer = s.answer;
        CMenu menu;
        CMenu* popup = panel.PrepareProfileMenu(menu);
        ASSERT_NE(popup, nullptr);
        CString text;
        popup->GetMenuString(1, text, MF_BYPOSITION);
        // Read before the command is sent, because the menu text names the change that is on
        // offer, not the one just made: a blocked friend is offered unblocking.
        const bool blocked = CBuddyMngr::GetInstance().FindBuddy(L"k2")->flags & BUDDY_FLAG_BLOCKED;
        EXPECT_EQ(text, CString(blocked ? L"차단 해제 하기" : L"친구 차단하기"));
        menu.DestroyMenu();
        panel.SendMessage(WM_COMMAND, 32816, 0);
        // Gives a notice that is posted, not sent, time to arrive before it is counted. A second
        // notice for the same change would show up here too.
        Pump(20);
        EXPECT_EQ((CBuddyMngr::GetInstance().FindBuddy(L"k2")->flags & BUDDY_FLAG_BLOCKED) != 0, s.blockedAfter);
        EXPECT_EQ(s_asked.size(), s.questions);
        EXPECT_EQ(chat.Count(UWM_BLOCK_STATE), s.notices);
    }
    EXPECT_NE(s_asked.front().find(L"수진 님을 차단하시겠습니까?"), std::wstring::npos);
    // A name that comes with a notice is the chat window's to free.
    for (const MSG& m : chat.m_records)
        if (m.message == UWM_BLOCK_STATE)
            delete reinterpret_cast<std::wstring*>(m.lParam);
    // The entry holds the handle of this test's window and the registry outlives the test.
    // TearDown removes kRoom, not this room.
    GetRoomRegistry().RemoveRoom(L"k2");

    // Someone who is not a friend has no partner menu and cannot be blocked from here.
    panel.RemoveParticipant(L"k2");
    Add(L"k9", L"모르는 사람");
    CMenu menu;
    EXPECT_EQ(panel.PrepareProfileMenu(menu), nullptr);
    // Sent without a menu, as there is none for a stranger. The number of questions stays at the 2
    // reached in the steps above.
    panel.SendMessage(WM_COMMAND, 32816, 0);
    EXPECT_EQ(s_asked.size(), 2u);
}

// The question runs a message loop in real use, so the friend can vanish before it returns. A
// pointer to him taken before the question would then dangle; he has to be looked up again by key
// after the answer.
TEST_F(PanelFixture, AFriendRemovedWhileTheBlockQuestionIsOpenIsNeitherReadNorBlocked) {
    Add(L"k2", L"");
    // The service's "D:U:" line takes the friend away while the question is open.
    CChatParticipantWnd::s_confirm = [](CWnd*, const std::wstring& text) {
        s_asked.push_back(text);
        CBuddyMngr::GetInstance().RemoveBuddy(L"k2");
        return IDOK;
    };
    // The call returns after the replaced question has removed the friend and answered IDOK, so
    // the checks see what the panel did with a yes for someone who is gone.
    panel.SendMessage(WM_COMMAND, 32816, 0);
    Pump(20);
    EXPECT_EQ(s_asked.size(), 1u);
    EXPECT_EQ(CBuddyMngr::GetInstance().FindBuddy(L"k2"), nullptr) << "not added back by the block";
    EXPECT_EQ(chat.Count(UWM_BLOCK_STATE), 0);
}

TEST_F(PanelFixture, ABlockStateFromAChildReachesTheChatWindowUnchanged) {
    auto* name = new std::wstring(L"수진");
    panel.SendMessage(UWM_BLOCK_STATE, 1, reinterpret_cast<LPARAM>(name));
    Pump(20);
    const MSG* got = chat.Last(UWM_BLOCK_STATE);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->wParam, 1u);
    // The pointer itself is compared, not the text. A panel that freed the string or passed on a
    // copy would break the rule that the receiver frees what came with the message.
    EXPECT_EQ(got->lParam, reinterpret_cast<LPARAM>(name));
    delete name;  // the chat window's to free
}

// Goes from a strip where all three members fit to one where ten do not. While they fit, neither
// the wheel nor a stray timer tick may move the first visible member away from 0.
TEST_F(PanelFixture, TheStripsArrowsWorkOnlyWhenMembersDoNotAllFit) {
    CChatParticipantThumbListWnd& strip = ExpandedStrip(3, 400);
    EXPECT_EQ(strip.GetVisibleEnd(), 3);
    EXPECT_FALSE(strip.GetLeftArrow().IsWindowEnabled());
    EXPECT_FALSE(strip.GetRightArrow().IsWindowEnabled());
    // The wheel's movement is the high word of wParam, and a negative value means turning towards
    // the user. The cast to WORD keeps its bits.
    strip.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    strip.SendMessage(WM_TIMER, CChatParticipantThumbListWnd::kSlideRightTimer, 0);
    Pump();
    EXPECT_EQ(strip.GetFirstVisible(), 0);
    // Ten members exceed the 400 pixels: the eighth ends at 24 + 7 * 41 + 40 = 351, within 400 -
    // 24 = 376, but the ninth would end at 392.
    for (int i = 3; i < 10; ++i)
        Add((L"x" + std::to_wstring(i)).c_str(), L"더");
    // The left arrow is enabled although the first member is showing: the arrows depend on whether
    // all members fit, not on the scroll position.
    EXPECT_TRUE(strip.GetLeftArrow().IsWindowEnabled());
    EXPECT_TRUE(strip.GetRightArrow().IsWindowEnabled());
}

TEST_F(PanelFixture, ARightArrowSlidesExactlyOneMemberFastFirst) {
    // Ten members, room for five: 24 + 4 * 41 + 40 <= 260 - 24.
    CChatParticipantThumbListWnd& strip = ExpandedStrip(10, 260);
    ASSERT_EQ(strip.GetVisibleEnd(), 5);
    strip.SendMessage(WM_COMMAND, CChatParticipantThumbListWnd::kRightArrowId, 0);
    std::vector<int> offsets;
    // The slide is driven by hand, one timer message a turn, until the first visible member
    // changes. Sixty turns are the limit, so a slide that never ends can't hang the test.
    while (strip.GetFirstVisible() == 0 && offsets.size() < 60) {
        strip.SendMessage(WM_TIMER, CChatParticipantThumbListWnd::kSlideRightTimer, 0);
        offsets.push_back(strip.GetSlideOffset());
    }
    EXPECT_EQ(strip.GetFirstVisible(), 1);
    EXPECT_EQ(strip.GetSlideOffset(), 0);
    ASSERT_GE(offsets.size(), 4u);
    EXPECT_EQ(offsets[0], -12);  // the first steps are the largest
    EXPECT_EQ(offsets[1], -20);
    // Compares a step with the one before: from -12 to -20 is 8 pixels, so the next may be 8 at
    // most. The last entry is left out, because the offset returns to 0 there when the strip moves
    // on by a member.
    for (std::size_t i = 2; i + 1 < offsets.size(); ++i)
        EXPECT_LE(offsets[i - 1] - offsets[i], offsets[i - 2] - offsets[i - 1]) << i;
    SaveGrab(Grab(chat.m_hWnd), QStringLiteral("participant-strip-scrolled"));

    strip.SendMessage(WM_COMMAND, CChatParticipantThumbListWnd::kLeftArrowId, 0);
    for (int i = 0; i < 60 && strip.GetFirstVisible() == 1; ++i)
        strip.SendMessage(WM_TIMER, CChatParticipantThumbListWnd::kSlideLeftTimer, 0);
    EXPECT_EQ(strip.GetFirstVisible(), 0);
    EXPECT_EQ(strip.GetSlideOffset(), 0);
}

// The first visible member must be pulled back when members behind it leave, or the strip would
// show a gap on the right. It ends at the remaining number less five, but not below 0: of ten,
// three leaving gives 7 - 5 = 2.
TEST_F(PanelFixture, MembersLeavingAStripScrolledToTheEndLeaveItFilledWithThoseWhoRemain) {
    struct Case {
        int leaving;       // the last ones of the ten
        int firstVisible;  // afterwards
    };
    const Case cases[] = {{5, 0}, {3, 2}, {1, 4}, {9, 0}};
    for (const Case& c : cases) {
        // Ten members, room for five, scrolled until the last five show.
        CChatParticipantThumbListWnd& strip = ExpandedStrip(10, 260);
        // A click moves the strip by one member, so five slides bring the first visible member
        // from 0 to 5. The inner loop waits until it has left the value of step before the next
        // click.
        for (int step = 0; step < 5; ++step) {
            strip.SendMessage(WM_COMMAND, CChatParticipantThumbListWnd::kRightArrowId, 0);
            for (int i = 0; i < 60 && strip.GetFirstVisible() == step; ++i)
                strip.SendMessage(WM_TIMER, CChatParticipantThumbListWnd::kSlideRightTimer, 0);
        }
        ASSERT_EQ(strip.GetFirstVisible(), 5) << c.leaving;
        ASSERT_EQ(strip.GetVisibleEnd(), 10) << c.leaving;
        for (int i = 10 - c.leaving; i < 10; ++i)
            panel.RemoveParticipant(L"m" + std::to_wstring(i));
        const int remaining = 10 - c.leaving;
        EXPECT_EQ(strip.GetFirstVisible(), c.firstVisible) << c.leaving;
        EXPECT_EQ(strip.GetVisibleEnd(), remaining) << c.leaving;
        EXPECT_EQ(strip.GetVisibleEnd() - strip.GetFirstVisible(), std::min(remaining, 5)) << c.leaving;
        if (c.leaving == 5)
            SaveGrab(Grab(chat.m_hWnd), QStringLiteral("participant-strip-after-leaving"));
        // Empties the panel for the next case. On the way down to one member the panel collapses
        // by itself, so the arrow command in ExpandedStrip opens it again.
        for (int i = 0; i < remaining; ++i)
            panel.RemoveParticipant(L"m" + std::to_wstring(i));
    }
}

// Two members are scrolled out, so a member's index and his place on the screen differ by two. A
// repaint that used the index alone would hit the wrong cell.
TEST_F(PanelFixture, ATypingMemberInAScrolledStripRepaintsHisOwnCell) {
    CChatParticipantThumbListWnd& strip = ExpandedStrip(10, 260);
    for (int step = 0; step < 2; ++step) {
        strip.SendMessage(WM_COMMAND, CChatParticipantThumbListWnd::kRightArrowId, 0);
        for (int i = 0; i < 60 && strip.GetFirstVisible() == step; ++i)
            strip.SendMessage(WM_TIMER, CChatParticipantThumbListWnd::kSlideRightTimer, 0);
    }
    ASSERT_EQ(strip.GetFirstVisible(), 2);
    Grab(strip.m_hWnd);
    ::ValidateRect(strip.m_hWnd, nullptr);
    // The grab and the validation before this leave no area waiting for paint. What GetUpdateRect
    // reports afterwards therefore comes from the typing mark and its tick.
    panel.StartTyping(L"m3");  // the second member shown
    panel.SendMessage(WM_TIMER, CChatParticipantWnd::kTypingTimer, 0);
    CRect update;
    ASSERT_TRUE(::GetUpdateRect(strip.m_hWnd, &update, FALSE));
    // Cells start at 24 and lie 41 pixels apart with a width of 40. m3 has index 3, less the two
    // scrolled out, so he is at place 1 and spans 65 to 105.
    EXPECT_EQ(update, CRect(24 + 41, 0, 24 + 41 + 40, 50));
    EXPECT_EQ(strip.GetMemberCell(L"m3"), update);
    EXPECT_TRUE(strip.GetMemberCell(L"m0").IsRectEmpty());  // scrolled out of view

    // His photo wobbles with "입력중" under it; the others show no text.
    const QImage shot = Grab(strip.m_hWnd);
    SaveGrab(shot, QStringLiteral("participant-strip-typing"));
    // A point left of the first cell, which begins at x = 24, gives the strip's background colour
    // for the comparisons below.
    const unsigned background = RgbAt(shot, 2, 25);
    EXPECT_TRUE(Inked(shot, CRect(24 + 41, 4 + 24 + 5, 24 + 41 + 40, 4 + 24 + 5 + 13), background));
    EXPECT_FALSE(Inked(shot, CRect(24 + 82, 4 + 24 + 5, 24 + 82 + 40, 4 + 24 + 5 + 13), background));
}

// Hovering and the hand cursor apply to both photos, while the menu is for the friend alone. The
// right click must still remember the stranger's key, so that the first case's friend isn't kept
// as the one clicked.
TEST_F(PanelFixture, HoveringAFriendsPhotoOffersOnlyHisProfile) {
    Add(L"k3", L"하늘");  // not a friend
    // Adds nobody but opens the strip with k3 already listed. k2 joins afterwards, which is why
    // the friend has index 1 in the cases.
    CChatParticipantThumbListWnd& strip = ExpandedStrip(0, 400);
    Add(L"k2", L"");
    Grab(strip.m_hWnd);  // the paint stores where each photo shows
    const auto& items = panel.GetItems();
    struct Case {
        int index;
        const wchar_t* key;
        bool menu;
    };
    for (const Case c : {Case{1, L"k2", true}, Case{0, L"k3", false}}) {
        const CPoint inside = CRect(items[c.index]->rect).CenterPoint();
        strip.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(inside.x, inside.y));
        EXPECT_TRUE(strip.IsHovering());
        EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
        strip.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(inside.x, inside.y));
        bool shown = false;
        // An open menu runs its own message loop inside the button-up message, so this timer is
        // what looks at it. It notes whether a window of the menu class "#32768" exists, then
        // closes the menu to let the message return.
        QTimer::singleShot(100, [&] {
            shown = ::FindWindowW(L"#32768", nullptr) != nullptr;
            ::EndMenu();
        });
        // A second way out, in case a menu opens after the first timer has fired. The timer is
        // local to the turn, so it is gone before the next case.
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [] { ::EndMenu(); });
        safety.start(60000);
        strip.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(inside.x, inside.y));
        // Without a menu the button-up message returns at once and the 100 ms timer is still
        // pending. Waiting 150 ms lets it fire while the variable it writes to is still alive.
        if (!c.menu)
            Pump(150);  // what would show has had its time
        EXPECT_EQ(shown, c.menu) << c.index;
        EXPECT_EQ(strip.GetRememberedKey(), c.key);
        CMenu menu;
        CMenu* popup = strip.PrepareMemberMenu(menu);
        if (c.menu) {
            ASSERT_NE(popup, nullptr);
            ASSERT_EQ(popup->GetMenuItemCount(), 1);
            CString text;
            popup->GetMenuString(0, text, MF_BYPOSITION);
            EXPECT_EQ(text, CString(L"프로필 보기"));
        } else {
            EXPECT_EQ(popup, nullptr);
        }
        menu.DestroyMenu();
    }
    strip.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(strip.IsHovering());
}

}  // namespace

namespace {

// A group room's own chat window, with its panel as the window made it.
struct GroupChatFixture : ::testing::Test {
    // The room must be registered before the window is made, as the dialog is given the room it
    // finds. The panel is then searched among the window's children instead of being created here,
    // so the tests use the one the window wired up itself.
    void SetUp() override {
        scene.Set();
        savedProfile = ChatMediaProbe::ShowProfile();
        // Takes the place of opening a profile window and notes "id/name" instead. Like the other
        // hook it can't capture the fixture, so the list is static and is cleared for the next
        // test.
        ChatMediaProbe::ShowProfile() = [](CChatDlg*, const std::wstring& id, const std::wstring& name) {
            s_profiles.push_back(id + L"/" + name);
        };
        s_profiles.clear();
        // The pairs here are name first, then key. AddParticipant takes them the other way round,
        // key first.
        GetRoomRegistry().AddRoom({{L"수진", L"k2"}, {L"하늘", L"k3"}, {L"민호", L"k4"}}, false, kRoom, L"");
        GetRoomRegistry().FindRoom(kRoom)->isGroup = 1;
        ASSERT_TRUE(owner.CreateTopLevel(CRect(0, 0, 50, 50)));
        chat = new CChatDlg(GetRoomRegistry().FindRoom(kRoom), &owner, kRoom);
        ASSERT_TRUE(chat->Create(IDD_CHAT_DLG, nullptr));
        hwnd = chat->m_hWnd;
        chat->SetWindowPos(nullptr, 100, 100, 400, 500, SWP_NOZORDER | SWP_SHOWWINDOW);
        // FromHandlePermanent gives null for a child without a lasting object, and the cast then
        // gives null too, so the search goes on until it meets the panel.
        for (HWND child = ::GetWindow(hwnd, GW_CHILD); child && !panel; child = ::GetWindow(child, GW_HWNDNEXT))
            panel = dynamic_cast<CChatParticipantWnd*>(CWnd::FromHandlePermanent(child));
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override {
        // A test may have destroyed the window already. The handle is kept apart from the object
        // pointer so that this can be asked without touching an object that may be gone.
        if (::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
        GetRoomRegistry().RemoveRoom(kRoom);
        ChatMediaProbe::ShowProfile() = savedProfile;
        scene.Undo();
    }
    static constexpr const wchar_t* kRoom = L"panel-group-room";
    static inline std::vector<std::wstring> s_profiles;
    ui_testing::RecorderWnd owner;
    CChatDlg* chat = nullptr;
    HWND hwnd = nullptr;
    CChatParticipantWnd* panel = nullptr;
    PanelScene scene;
    void (*savedProfile)(CChatDlg*, const std::wstring&, const std::wstring&) = nullptr;
};

TEST_F(GroupChatFixture, TheArrowOpensTheStripInTheWindowAndAPhotoClickOpensTheProfile) {
    panel->AddParticipant({L"k2", L"수진"});
    panel->AddParticipant({L"k3", L"하늘"});
    panel->AddParticipant({L"k4", L"민호"});
    ASSERT_TRUE(panel->GetArrowButton().IsWindowVisible());
    // The arrow measures 12 by 8 pixels, so (4, 4) lies inside it. Here the click goes to the real
    // button, and the window must give the panel its expanded height without help from the test.
    ClickClient(panel->GetArrowButton().m_hWnd, POINT{4, 4});
    ASSERT_TRUE(WaitFor([&] { return panel->IsExpanded(); }));
    CRect place;
    panel->GetClientRect(&place);
    EXPECT_EQ(place.Height(), CChatParticipantWnd::kExpandedHeight);
    CChatParticipantThumbListWnd& strip = panel->GetThumbList();
    ASSERT_TRUE(WaitFor([&] { return strip.IsWindowVisible() != FALSE; }));
    panel->StartTyping(L"k3");
    panel->SendMessage(WM_TIMER, CChatParticipantWnd::kTypingTimer, 0);
    const QImage shot = Grab(hwnd);
    SaveGrab(shot, QStringLiteral("participant-group-chat"));

    // The friend's photo shows in the strip; a click on it opens his profile through the chat window.
    const CRect cell(panel->GetItems()[0]->rect);
    ASSERT_FALSE(cell.IsRectEmpty());
    // The photo is 24 pixels wide and centred in a cell of 40, so it begins 8 pixels in; another
    // 12 reach its middle.
    const CPoint photo(cell.left + 8 + 12, cell.top + 12);
    // The move comes first, as with a real mouse, so that the strip knows which photo is under the
    // pointer when the button goes down.
    strip.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(photo.x, photo.y));
    strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(photo.x, photo.y));
    EXPECT_EQ(s_profiles, (std::vector<std::wstring>{L"k2/수진"}));
    // The menu's command without a member remembered by a right click shows nobody.
    strip.SendMessage(WM_COMMAND, 32815, 0);
    EXPECT_EQ(s_profiles.size(), 1u);
}

}  // namespace

namespace {

// Opens the menu the right button brings up in the window, and destroys the chat window while it is open, as the
// "E:" line that takes the user out of the room does.
void RightClickWhileTheChatWindowCloses(CWnd& target, CPoint point, HWND chat) {
    // The window of the target is destroyed while its own menu is open inside its button-up
    // handler. The handler then returns into code whose window is gone, which is the moment these
    // tests are about.
    target.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    target.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(point.x, point.y));
    bool shown = false;
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // Noted before anything is torn down, because the menu's window can't be found any more
        // once it has closed.
        shown = ::FindWindowW(L"#32768", nullptr) != nullptr;
        ::DestroyWindow(chat);
        ::EndMenu();
    });
    closer.start(100);
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] { ::EndMenu(); });
    safety.start(5000);
    // The handle is copied first and the message goes through the plain API, so the target object
    // isn't used again after the chat window has taken it along.
    const HWND handle = target.m_hWnd;
    ::SendMessageW(handle, WM_RBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(::IsWindow(chat));
    Pump(20);  // the window's objects go once everything has returned
}

TEST_F(GroupChatFixture, TheStripsMemberMenuOpenWhileTheUserIsTakenOutOfTheRoomLeavesTheGoneWindowAlone) {
    panel->AddParticipant({L"k2", L"수진"});
    panel->AddParticipant({L"k3", L"하늘"});
    panel->AddParticipant({L"k4", L"민호"});
    ClickClient(panel->GetArrowButton().m_hWnd, POINT{4, 4});
    ASSERT_TRUE(WaitFor([&] { return panel->IsExpanded(); }));
    CChatParticipantThumbListWnd& strip = panel->GetThumbList();
    ASSERT_TRUE(WaitFor([&] { return strip.IsWindowVisible() != FALSE; }));
    Grab(hwnd);  // the paint stores where each photo shows
    // A copy of the rectangle, taken after the paint has set it and before the window goes, since
    // the list of members belongs to the panel.
    const CRect cell(panel->GetItems()[0]->rect);
    ASSERT_FALSE(cell.IsRectEmpty());
    RightClickWhileTheChatWindowCloses(strip, cell.CenterPoint(), hwnd);
}

// The fixture's group window stays open beside the one closed here. Here the menu belongs to the
// panel itself, not to its strip, so the panel is the window that disappears under its own
// handler.
TEST_F(GroupChatFixture, ThePartnerMenuOpenWhileTheOneToOneWindowClosesLeavesTheGoneWindowAlone) {
    GetRoomRegistry().AddRoom({{L"수진", L"k2"}}, false, L"k2", L"");
    auto* single = new CChatDlg(GetRoomRegistry().FindRoom(L"k2"), &owner, L"k2");
    ASSERT_TRUE(single->Create(IDD_CHAT_DLG, nullptr));
    const HWND singleHandle = single->m_hWnd;
    single->SetWindowPos(nullptr, 100, 100, 400, 500, SWP_NOZORDER | SWP_SHOWWINDOW);
    CChatParticipantWnd* header = nullptr;
    for (HWND child = ::GetWindow(singleHandle, GW_CHILD); child && !header; child = ::GetWindow(child, GW_HWNDNEXT))
        header = dynamic_cast<CChatParticipantWnd*>(CWnd::FromHandlePermanent(child));
    ASSERT_NE(header, nullptr);
    // The window may have listed its partner by itself; he is added here when the panel is still
    // empty, because there is no partner menu without a friend in it.
    if (header->GetItems().empty())
        header->AddParticipant({L"k2", L"수진"});
    RightClickWhileTheChatWindowCloses(*header, CPoint(20, 20), singleHandle);
    // TearDown removes the group room alone, so this test has to take out the room it added.
    GetRoomRegistry().RemoveRoom(L"k2");
}

}  // namespace
