// The friend search: which friends a text finds (initial consonants, Latin letters without case, number digits),
// each once, only listed friends, under index groups in the friend-name order; and the main view's list while a
// search runs and after it ends.
#include <gtest/gtest.h>

#include "core/HangulInitials.h"
#include "mainwnd/FriendSearchFilter.h"
#include "mainwnd/MainViewCommands.h"
#include "tests/mainwnd/MainViewFixture.h"

using namespace mainwnd_testing;

namespace {

tagBuddyInfo Friend(const std::wstring& key, const std::wstring& name, int flags = kListed,
                    const std::wstring& number = L"") {
    tagBuddyInfo b = Buddy(key, name, ToInitialConsonants(name.c_str()).str(), flags);
    b.number = number;
    return b;
}

std::string Describe(const std::vector<FriendSearchGroup>& groups) {
    std::string text;
    for (const FriendSearchGroup& group : groups) {
        text += WideToUtf8(group.header.str()) + ":";
        for (const tagBuddyInfo* buddy : group.friends)
            text += " " + WideToUtf8(buddy->name);
        text += "\n";
    }
    return text;
}

BuddyMap Friends() {
    BuddyMap map;
    for (const tagBuddyInfo& b : {
             Friend(L"k01", L"김민준", kListed, L"01011112222"),
             Friend(L"k02", L"고성희"),
             Friend(L"k03", L"박민수", kListed, L"01033334444"),
             Friend(L"k04", L"강감찬"),
             Friend(L"k05", L"Mina Park"),
             Friend(L"k06", L"마동석"),
             Friend(L"k07", L"김숨김", kListed | BUDDY_FLAG_HIDDEN),
             Friend(L"k08", L"김차단", kListed | BUDDY_FLAG_BLOCKED),
             Friend(L"k09", L"김연락처", BUDDY_FLAG_USER),
             Friend(L"k10", L"김비회원", BUDDY_FLAG_FRIEND),
             Friend(L"k11", L"", kListed, L"01099990000"),
         })
        map.emplace(b.key, b);
    return map;
}

}  // namespace

TEST(FriendSearchFilter, FindsByInitialsLettersAndNumbersUnderIndexGroups) {
    const BuddyMap friends = Friends();
    struct Case {
        const wchar_t* text;
        const char* expected;
    };
    const Case cases[] = {
        // Trimmed; hidden, blocked and unlisted friends never appear; groups follow the search keys' first letters.
        {L"  ㄱ  ", "ㄱ: 강감찬 김민준 고성희\n"},
        // Two words: a friend matching both is listed once.
        {L"ㄱ,ㅁ", "ㄱ: 강감찬 김민준 고성희\nㅁ: 마동석\nㅂ: 박민수\n"},
        {L"ㅁㅈ", "ㄱ: 김민준\n"},
        {L"민", "ㄱ: 김민준\nㅂ: 박민수\n"},
        {L"mina", "M: Mina Park\n"},
        {L"PARK", "M: Mina Park\n"},
        // Digits match the normalised number, whatever the name.
        {L"3333", "ㅂ: 박민수\n"},
        {L"010", "ㄱ: 김민준\nㅂ: 박민수\n"},
        {L"0101 3333", "ㄱ: 김민준\nㅂ: 박민수\n"},
        // A friend without a search key sorts before every group and so is never listed.
        {L"9999", ""},
        {L"ㅎ", "ㄱ: 고성희\n"},
        {L" , ", ""},
        {L"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(FilterFriends(friends, c.text)), c.expected) << WideToUtf8(c.text);
}

TEST(FriendSearchFilter, TheMainViewListsResultsWhileSearchingAndItsGroupsAfterwards) {
    ViewFixture f;
    AddBuddies(CBuddyMngr::GetInstance(), {Friend(L"fs-1", L"김민준"), Friend(L"fs-2", L"고성희"),
                                           Friend(L"fs-3", L"마동석", kListed | BUDDY_FLAG_FAVORITE)});
    f.view.OpenUserData();
    const std::string grouped = Describe(f.view.m_wndBuddyList);
    ASSERT_NE(grouped.find("즐겨찾기"), std::string::npos) << grouped;

    const std::wstring text = L"ㄱ";
    f.view.SendMessage(UWM_BUDDY_SEARCH, 1, reinterpret_cast<LPARAM>(text.c_str()));
    EXPECT_EQ(Describe(f.view.m_wndBuddyList), "ㄱ[0,1]: 김민준 고성희\n");
    EXPECT_EQ(f.view.m_wndBuddyList.m_nListMode, 1);
    EXPECT_EQ(f.view.m_wndBuddyList.m_bLayoutEnabled, 1);
    Pump(50);
    SaveGrab(Grab(f.view.m_hWnd), "mainview-search-initials");

    f.view.SendMessage(UWM_BUDDY_SEARCH, 0, 0);
    EXPECT_EQ(f.view.m_wndBuddyList.m_nListMode, 0);
    EXPECT_EQ(Describe(f.view.m_wndBuddyList), grouped);
}

TEST(FriendSearchFilter, EachSearchShowsItsResultsFromTheTop) {
    ViewFixture f;
    // More friends than one screen shows, in two initials.
    auto* friends = new BuddyMap;
    for (int i = 0; i < 30; ++i) {
        for (const tagBuddyInfo& b : {Friend(L"top-g" + std::to_wstring(i), std::wstring(L"김") + wchar_t(0xAC00 + i)),
                                      Friend(L"top-b" + std::to_wstring(i), std::wstring(L"박") + wchar_t(0xAC00 + i))})
            friends->emplace(b.key, b);
    }
    CBuddyMngr::GetInstance().MergeLoadedBuddies(friends);
    f.view.OpenUserData();
    CBuddyListCtrl& list = f.view.m_wndBuddyList;

    for (const wchar_t* text : {L"ㄱ", L"ㄱㄱ", L"ㅂ"}) {
        SCOPED_TRACE(WideToUtf8(text));
        list.SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);  // scrolled to the end of what the list shows
        ASSERT_GT(list.m_nScrollPos, 0);
        const std::wstring searched = text;
        f.view.SendMessage(UWM_BUDDY_SEARCH, 1, reinterpret_cast<LPARAM>(searched.c_str()));
        ASSERT_GT(list.m_nContentHeight, list.m_nClientHeight) << "the results need scrolling themselves";
        EXPECT_EQ(list.m_nScrollPos, 0);
        EXPECT_EQ(list.HitTest(5, 5), list.GetGroupAt(0)) << "the first group's header is at the top";
    }
}
