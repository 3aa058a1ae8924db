// The search strip: one search 200 ms after the last change (driven here by the strip's own timer message), nothing
// for a text already searched, the end of a search at once when the text is emptied, the input method's result and
// composition searched together, the reset button, and Enter-only search for the dialogs' strips.
#include <gtest/gtest.h>

#include "mainwnd/BuddySearchWnd.h"
#include "mainwnd/MainViewCommands.h"
#include "tests/mainwnd/MainViewFixture.h"

using namespace mainwnd_testing;

namespace {

// The strip's parent: keeps every search notice as "wParam:text".
class SearchParent : public CWnd {
public:
    std::vector<std::string> searches;
    int findRequests = 0;

protected:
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

struct StripFixture {
    StripFixture() : skin(home) {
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
        strip.m_edit.SetWindowText(text);
        strip.SendMessage(UWM_SEARCHEDIT_CHANGED, reinterpret_cast<WPARAM>(strip.m_edit.m_hWnd), 0);
    }
    void Compose(const wchar_t* window, const wchar_t* result, const wchar_t* composition) {
        strip.m_edit.m_bComposing = 1;
        strip.m_edit.m_strResult = result;
        strip.m_edit.m_strComposition = composition;
        Type(window);
    }
    void TimerFires() {
        if (strip.m_bTimerRunning)
            strip.SendMessage(WM_TIMER, CBuddySearchWnd::kSearchTimerId, 0);
    }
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

    f.Type(L"a");
    f.Type(L"ab");
    f.TimerFires();
    EXPECT_TRUE(f.Take().empty()) << "the same text is not searched again";

    f.Type(L"");
    EXPECT_EQ(f.Take(), Lines{"0:(null)"}) << "emptied: the search ends at once";
    EXPECT_FALSE(f.strip.m_bTimerRunning);
    EXPECT_FALSE(f.strip.m_bResetShown);

    // The real timer does the same on its own.
    f.Type(L"민");
    EXPECT_TRUE(WaitFor([&] { return !f.parent.searches.empty(); }, 3000));
    EXPECT_EQ(f.Take(), Lines{"1:민"});
}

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
    f.Compose(L"", L"", L"");
    EXPECT_FALSE(f.strip.m_edit.m_bComposing);
    EXPECT_FALSE(f.strip.m_bTimerRunning);
}

TEST(SearchStrip, ResetAlwaysEndsTheSearchAndTheGroupAddButtonAsksForTheFindDialog) {
    StripFixture f;
    const CPoint reset = f.strip.m_rcReset.CenterPoint();
    f.strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(reset.x, reset.y));
    EXPECT_EQ(f.Take(), Lines{"0:(null)"}) << "even with nothing searched and the button hidden";
    f.Type(L"ㄱ");
    f.TimerFires();
    f.Take();
    f.strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(reset.x, reset.y));
    EXPECT_EQ(f.Take(), Lines{"0:(null)"});
    EXPECT_TRUE(f.strip.m_strLastSearch.IsEmpty());
    EXPECT_FALSE(f.strip.m_bResetShown);
    CString shown;
    f.strip.m_edit.GetWindowText(shown);
    EXPECT_EQ(shown, L"Search");

    const CPoint add = f.strip.m_rcGroupAdd.CenterPoint();
    f.strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(add.x, add.y));
    Pump(20);
    EXPECT_EQ(f.parent.findRequests, 1);
    EXPECT_FALSE(f.strip.m_bGroupAddPressed);
}

TEST(SearchStrip, WithoutLiveSearchOnlyEnterSearchesEveryTime) {
    StripFixture f;
    f.strip.m_bLiveSearch = 0;
    f.Type(L"민수");
    EXPECT_FALSE(f.strip.m_bTimerRunning);
    EXPECT_TRUE(f.strip.m_bResetShown);
    MSG enter{f.strip.m_edit.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_TRUE(f.strip.PreTranslateMessage(&enter));
    EXPECT_TRUE(f.strip.PreTranslateMessage(&enter));
    EXPECT_EQ(f.Take(), (Lines{"0:민수", "0:민수"}));
}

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
    strip.ResetSearch();
    EXPECT_EQ(f.view.m_wndBuddyList.m_nListMode, 0);
    EXPECT_NE(Describe(f.view.m_wndBuddyList).find("고성희"), std::string::npos);
}
