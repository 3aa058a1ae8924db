// The search strip: one search 200 ms after the last change (driven here by the strip's own timer message), nothing
// for a text already searched, the end of a search at once when the text is emptied, the input method's result and
// composition searched together, the reset button, and Enter-only search for the dialogs' strips with their search
// button.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Config.h"
#include "core/VorbelApp.h"
#include "mainwnd/BuddySearchWnd.h"
#include "mainwnd/MainViewCommands.h"
#include "tests/mainwnd/MainViewFixture.h"
#include "ui/ResManager.h"

using namespace mainwnd_testing;

namespace {

// The strip's parent: keeps every search notice as "wParam:text".
class SearchParent : public CWnd {
public:
    // The notices in order of arrival. A null text is written as "(null)", so the end of a search
    // can be told from a search for an empty string.
    std::vector<std::string> searches;
    int findRequests = 0;

protected:
    // The text is copied while the message is being handled, so the pointer is not needed
    // afterwards. A search notice stops here; the request for the find dialog is counted and still
    // passed on.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == UWM_BUDDY_SEARCH) {
            const auto* text = reinterpret_cast<const wchar_t*>(lParam);
            searches.push_back(std::to_string(wParam) + ":" + (text ? WideToUtf8(text) : std::string("(null)")));
            return 0;
        }
        if (message == UWM_OPEN_BUDDY_FIND)
            ++findRequests;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Flat pictures for the search button and the magnifier, so their pixels tell which one is drawn.
constexpr QRgb kButtonPicture = 0xFF30A050;
constexpr QRgb kMagnifierPicture = 0xFFC02080;

// A strip on a parent of its own with a skin of flat pictures. The order of the members matters:
// skin is built from home, and the strip, declared last, is destructed before its parent.
struct StripFixture {
    StripFixture() : skin(home) {
        // The pictures have to be on disk before Load runs, and Load has to run before the strip
        // is created and drawn.
        for (const char* file : {"btn_03_n.png", "btn_03_o.png", "btn_03_r.png"})
            ui_testing::WritePng(skin.Folder() / file, ui_testing::Filled(20, 20, kButtonPicture));
        ui_testing::WritePng(skin.Folder() / "icn_search.png", ui_testing::Filled(15, 14, kMagnifierPicture));
        CResManager::GetInstance()->Load();
        parent.CreateEx(0, AfxRegisterWndClass(0), L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 60, nullptr, nullptr);
        strip.m_bOnMainView = 1;
        strip.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 38), &parent, 1101);
    }
    ~StripFixture() {
        strip.DestroyWindow();
        parent.DestroyWindow();
    }
    // The user's text as the edit reports it.
    void Type(const wchar_t* text) {
        // The notice is sent by hand after the text is set. SendMessage returns when the strip has
        // handled it, so its flags and any immediate notice can be checked right after Type.
        strip.m_edit.SetWindowText(text);
        strip.SendMessage(UWM_SEARCHEDIT_CHANGED, reinterpret_cast<WPARAM>(strip.m_edit.m_hWnd), 0);
    }
    // Puts the edit into the state of an open composition: window is what the edit shows, result
    // the committed part, composition the syllable still being formed. The fields are filled
    // before Type, because the strip reads them while it handles the notice.
    void Compose(const wchar_t* window, const wchar_t* result, const wchar_t* composition) {
        strip.m_edit.m_bComposing = 1;
        strip.m_edit.m_strResult = result;
        strip.m_edit.m_strComposition = composition;
        Type(window);
    }
    // Stands in for the 200 ms wait. Nothing is sent when the strip has no timer running, so a
    // search that was never scheduled cannot be set off by the test itself.
    void TimerFires() {
        if (strip.m_bTimerRunning)
            strip.SendMessage(WM_TIMER, CBuddySearchWnd::kSearchTimerId, 0);
    }
    // The swap leaves the parent's list empty, so each call returns only what came since the one
    // before.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(parent.searches);
        return taken;
    }

    TempHome home;
    ui_testing::TestSkin skin;
    SearchParent parent;
    CBuddySearchWnd strip;
};

using Lines = std::vector<std::string>;

}  // namespace

// In a notice, 1 with a text is a live search and 0 with a null text is its end. Typing "a" and
// then "ab" before the timer fires therefore gives the single notice "1:ab".
TEST(SearchStrip, SearchesOnceAfterThePauseAndEndsAtOnceWhenEmptied) {
    StripFixture f;
    f.Type(L"a");
    f.Type(L"ab");
    EXPECT_TRUE(f.Take().empty()) << "nothing before the pause";
    EXPECT_TRUE(f.strip.m_bTimerRunning);
    EXPECT_TRUE(f.strip.m_bResetShown);
    f.TimerFires();
    EXPECT_EQ(f.Take(), Lines{"1:ab"});
    EXPECT_FALSE(f.strip.m_bTimerRunning);

    // Passes through another text and comes back to "ab", the last one searched. The timer does
    // run, but when it fires the strip finds nothing new to send.
    f.Type(L"a");
    f.Type(L"ab");
    f.TimerFires();
    EXPECT_TRUE(f.Take().empty()) << "the same text is not searched again";

    // TimerFires is not called here, so the notice must have been sent while the change itself was
    // handled.
    f.Type(L"");
    EXPECT_EQ(f.Take(), Lines{"0:(null)"}) << "emptied: the search ends at once";
    EXPECT_FALSE(f.strip.m_bTimerRunning);
    EXPECT_FALSE(f.strip.m_bResetShown);

    // The real timer does the same on its own.
    f.Type(L"민");
    EXPECT_TRUE(WaitFor([&] { return !f.parent.searches.empty(); }, 3000));
    EXPECT_EQ(f.Take(), Lines{"1:민"});
}

// The searched text is the committed part followed by the composition: 김 and ㅁ give 김ㅁ, then 김 and
// 민 give 김민. When 민 is committed the parts become 김민 and nothing, the same text as before, so no
// third search follows.
TEST(SearchStrip, AComposedSyllableIsSearchedWithTheCommittedText) {
    StripFixture f;
    f.Compose(L"김ㅁ", L"김", L"ㅁ");
    f.TimerFires();
    EXPECT_EQ(f.Take(), Lines{"1:김ㅁ"});
    f.Compose(L"김민", L"김", L"민");
    f.TimerFires();
    EXPECT_EQ(f.Take(), Lines{"1:김민"});
    f.Compose(L"김민", L"김민", L"");
    f.TimerFires();
    EXPECT_TRUE(f.Take().empty()) << "the committed text was searched already";
    // With all three parts empty the composition is over as well: the composing flag set by
    // Compose has to be cleared again.
    f.Compose(L"", L"", L"");
    EXPECT_FALSE(f.strip.m_edit.m_bComposing);
    EXPECT_FALSE(f.strip.m_bTimerRunning);
}

TEST(SearchStrip, ResetAlwaysEndsTheSearchAndTheGroupAddButtonAsksForTheFindDialog) {
    StripFixture f;
    const CPoint reset = f.strip.m_rcReset.CenterPoint();
    // The click is tested against m_rcReset alone, so it works although m_bResetShown is not set
    // yet.
    f.strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(reset.x, reset.y));
    EXPECT_EQ(f.Take(), Lines{"0:(null)"}) << "even with nothing searched and the button hidden";
    f.Type(L"ㄱ");
    f.TimerFires();
    // Drops the notice of the search for ㄱ, so the next check sees only what the reset sends.
    f.Take();
    f.strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(reset.x, reset.y));
    EXPECT_EQ(f.Take(), Lines{"0:(null)"});
    EXPECT_TRUE(f.strip.m_strLastSearch.IsEmpty());
    EXPECT_FALSE(f.strip.m_bResetShown);
    CString shown;
    f.strip.m_edit.GetWindowText(shown);
    // After a reset the edit shows its idle text again, which is not taken for something typed: no
    // timer and no search notice come from it.
    EXPECT_EQ(shown, L"Search");

    const CPoint add = f.strip.m_rcGroupAdd.CenterPoint();
    f.strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(add.x, add.y));
    // Gives whatever the click posted time to arrive. No button-up is sent, yet the pressed state
    // must be gone by then.
    Pump(20);
    EXPECT_EQ(f.parent.findRequests, 1);
    EXPECT_FALSE(f.strip.m_bGroupAddPressed);
}

// Without live search a notice carries 0 together with the text. The 0 alone therefore does not
// mean that the search ended; the null text does. Enter also skips the comparison with the last
// searched text, so pressing it twice sends two equal notices.
TEST(SearchStrip, WithoutLiveSearchOnlyEnterSearchesEveryTime) {
    StripFixture f;
    f.strip.m_bLiveSearch = 0;
    f.Type(L"민수");
    EXPECT_FALSE(f.strip.m_bTimerRunning);
    EXPECT_TRUE(f.strip.m_bResetShown);
    // The key is handed straight to PreTranslateMessage, where the strip catches it ahead of the
    // edit. A true result means that it is used up and not dispatched further.
    MSG enter{f.strip.m_edit.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_TRUE(f.strip.PreTranslateMessage(&enter));
    EXPECT_TRUE(f.strip.PreTranslateMessage(&enter));
    EXPECT_EQ(f.Take(), (Lines{"0:민수", "0:민수"}));
}

TEST(SearchStrip, TheSearchButtonTakesTheMagnifiersPlaceAndSearchesOnEveryClick) {
    StripFixture f;
    CImageTextButton& button = *f.strip.m_pSearchButton;
    EXPECT_FALSE(button.IsWindowVisible()) << "made hidden";
    auto magnifierDrawn = [&] {
        // The rows above the edit, inside the magnifier's place.
        const QImage grab = Grab(f.strip.m_hWnd);
        return grab.pixel(20, 12) == kMagnifierPicture && grab.pixel(20, 13) == kMagnifierPicture;
    };
    EXPECT_TRUE(magnifierDrawn());

    // What the find-friend dialog asks of its strip: no group-add button, the search button, Enter-or-button search.
    f.strip.m_bShowGroupAddButton = 0;
    f.strip.m_bHideSearchButton = 0;
    f.strip.m_bLiveSearch = 0;
    // Changing the flags moves nothing by itself: LayoutControls shows and places the button, and
    // Invalidate has the magnifier's place painted anew.
    f.strip.LayoutControls(300);
    f.strip.Invalidate(FALSE);
    EXPECT_TRUE(button.IsWindowVisible());
    CRect placed;
    button.GetWindowRect(&placed);
    f.strip.ScreenToClient(&placed);
    // For a width of 300 the button spans 258 to 292. With the edit at 12 to 220 and the reset
    // button at 234 to 248, checked below, none of the three overlaps another.
    EXPECT_EQ(placed, CRect(300 - 42, 6, 300 - 8, 34));
    CRect edit;
    f.strip.m_edit.GetWindowRect(&edit);
    f.strip.ScreenToClient(&edit);
    EXPECT_EQ(edit, CRect(12, 14, 12 + 300 - 92, 25));
    EXPECT_EQ(f.strip.m_rcReset, CRect(300 - 66, 13, 300 - 52, 27));
    const QImage shown = Grab(f.strip.m_hWnd);
    SaveGrab(shown, "search-strip-search-button");
    EXPECT_FALSE(magnifierDrawn());
    // The pixel (260, 8) lies two pixels inside the button's top left corner at (258, 6).
    EXPECT_EQ(shown.pixel(300 - 42 + 2, 6 + 2), kButtonPicture) << "the button's own picture";

    f.Type(L"민수");
    EXPECT_TRUE(f.Take().empty()) << "typing alone searches nothing";
    // The button is 34 by 28, so (17, 14) in its own client coordinates is its middle.
    ClickClient(button.m_hWnd, POINT{17, 14});
    ClickClient(button.m_hWnd, POINT{17, 14});
    EXPECT_TRUE(WaitFor([&] { return f.parent.searches.size() == 2; }));
    EXPECT_EQ(f.Take(), (Lines{"0:민수", "0:민수"})) << "each click, the text as it stands";
    MSG enter{f.strip.m_edit.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_TRUE(f.strip.PreTranslateMessage(&enter));
    EXPECT_EQ(f.Take(), Lines{"0:민수"}) << "Enter still searches beside the button";

    // Back again on the same strip: the button must hide and the magnifier return without the
    // strip being made anew.
    f.strip.m_bHideSearchButton = 1;
    f.strip.LayoutControls(300);
    f.strip.Invalidate(FALSE);
    EXPECT_FALSE(button.IsWindowVisible());
    EXPECT_TRUE(magnifierDrawn());

    // Such a strip in the program's own skin and texts, for people to look at.
    const std::filesystem::path install(VORBEL_INSTALL_ROOT);
    theApp.m_strSkinFolder = TempHome::Folder(install / "skin").c_str();
    CResManager::GetInstance()->Load();
    GetLangConfig().Load(TempHome::Folder(install / "Bin").c_str() + CString(L"lang.xml"), false, false);
    // The flags are set before Create this time, so no separate LayoutControls call is needed. The
    // new skin and texts are loaded first, because the caption checked below is in the language of
    // the loaded file.
    CBuddySearchWnd look;
    look.m_bShowGroupAddButton = 0;
    look.m_bHideSearchButton = 0;
    look.m_bLiveSearch = 0;
    ASSERT_TRUE(look.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 38), &f.parent, 1102));
    EXPECT_EQ(look.m_pSearchButton->m_strCaption, L"검색");
    SaveGrab(Grab(look.m_hWnd), "search-strip-search-button-installed-skin");
}

// The whole way from the edit to the list. The single consonant ㅁ is looked for anywhere in the
// initials: ㄱㅁㅈ and ㅂㅁㅅ contain it and stay, ㄱㅅㅎ does not and goes.
TEST(SearchStrip, TheMainViewFiltersItsFriendsWhileTheUserTypes) {
    ViewFixture f;
    AddBuddies(CBuddyMngr::GetInstance(),
               {Buddy(L"s1", L"김민준", L"ㄱㅁㅈ", kListed), Buddy(L"s2", L"고성희", L"ㄱㅅㅎ", kListed),
                Buddy(L"s3", L"박민수", L"ㅂㅁㅅ", kListed)});
    f.view.OpenUserData();
    CBuddySearchWnd& strip = f.view.m_wndBuddySearch;
    strip.m_edit.SetWindowText(L"ㅁ");
    strip.SendMessage(UWM_SEARCHEDIT_CHANGED, 0, 0);
    strip.SendMessage(WM_TIMER, CBuddySearchWnd::kSearchTimerId, 0);
    EXPECT_EQ(Describe(f.view.m_wndBuddyList), "ㄱ[0,1]: 김민준\nㅂ[0,1]: 박민수\n");
    Pump(50);
    SaveGrab(Grab(f.view.m_hWnd), "mainview-search-strip");
    // Mode 0 is the unfiltered list, so the friend who had been filtered out must be listed again.
    strip.ResetSearch();
    EXPECT_EQ(f.view.m_wndBuddyList.m_nListMode, 0);
    EXPECT_NE(Describe(f.view.m_wndBuddyList).find("고성희"), std::string::npos);
}
