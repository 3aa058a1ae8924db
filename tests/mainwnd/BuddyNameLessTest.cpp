// The friend-name order: the ordered examples (Hangul by jamo, Hangul before others before Latin before digits,
// letters without case, Kim before kim, the empty name first), and on random names the rules a sort relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/TextConversions.h"
#include "mainwnd/BuddyNameLess.h"

namespace {

TEST(BuddyNameLess, KeepsEveryOrderedExample) {
    struct Case {
        const wchar_t* before;
        const wchar_t* after;
    };
    const Case cases[] = {
        {L"", L"a"},           {L"ㄱ", L"가나"}, {L"가나", L"_x"}, {L"_x", L"apple"}, {L"apple", L"Bob"},
        {L"Bob", L"9"},        {L"김", L"Kim"},  {L"Kim", L"kim"}, {L"kim", L"kimb"}, {L"가", L"각"},
        {L"가", L"개"},        {L"각", L"나"},   {L"Kim", L"kiM"}, {L"a", L"B"},      {L"abc", L"ABD"},
        {L"1", L"2"},          {L"가", L"ㄴ"},   {L"@", L"["},     {L"a", L"ab"},     {L"홍길동", L"홍길순"},
        {L"김철수", L"Alice"}, {L"ㅏ", L"a"},    {L"10x", L"2"},
    };
    BuddyNameLess less;
    for (const Case& c : cases) {
        EXPECT_TRUE(less(c.before, c.after)) << WideToUtf8(c.before) << " < " << WideToUtf8(c.after);
        EXPECT_FALSE(less(c.after, c.before)) << WideToUtf8(c.after) << " !< " << WideToUtf8(c.before);
    }
    std::vector<std::wstring> names = {L"가나", L"ㄱ", L"Bob", L"apple", L"9", L"_x"};
    std::sort(names.begin(), names.end(), less);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"ㄱ", L"가나", L"_x", L"apple", L"Bob", L"9"}));
}

TEST(BuddyNameLess, SplitsSyllablesIntoCompatibilityJamo) {
    wchar_t i = 0, m = 0, f = 0;
    SplitHangulSyllable(L'각', &i, &m, &f);
    EXPECT_EQ(std::wstring({i, m, f}), L"ㄱㅏㄱ");
    SplitHangulSyllable(L'힣', &i, &m, &f);
    EXPECT_EQ(std::wstring({i, m, f}), L"ㅎㅣㅎ");
    SplitHangulSyllable(L'ㄲ', &i, &m, &f);
    EXPECT_EQ(i, L'ㄲ');
    EXPECT_EQ(m, 0);
    EXPECT_EQ(f, 0);
}

// The cycles of a character-by-character reading ("a" < "@" < "[" < "a") are gone: the order is irreflexive and
// transitive, and so is the equivalence of names neither before the other.
TEST(BuddyNameLess, IsAStrictWeakOrderingOnRandomNames) {
    const std::wstring alphabet = L"aAbBzZ019@[_ .-~가각힣ㄱㄲㅎㅏㅣ김金é\U0001F600";
    std::mt19937 random(20261213);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 4);
    std::vector<std::wstring> names;
    for (int n = 0; n < 120; ++n) {
        std::wstring name;
        for (int k = length(random); k > 0; --k)
            name += alphabet[pick(random)];
        names.push_back(name);
    }
    BuddyNameLess less;
    auto equivalent = [&](const std::wstring& a, const std::wstring& b) { return !less(a, b) && !less(b, a); };
    for (const auto& a : names) {
        ASSERT_FALSE(less(a, a)) << WideToUtf8(a);
        for (const auto& b : names) {
            if (less(a, b)) {
                ASSERT_FALSE(less(b, a)) << WideToUtf8(a) << " / " << WideToUtf8(b);
            }
            for (const auto& c : names) {
                if (less(a, b) && less(b, c)) {
                    ASSERT_TRUE(less(a, c)) << WideToUtf8(a) << " < " << WideToUtf8(b) << " < " << WideToUtf8(c);
                }
                if (equivalent(a, b) && equivalent(b, c)) {
                    ASSERT_TRUE(equivalent(a, c));
                }
            }
        }
    }
    std::sort(names.begin(), names.end(), less);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), less));
}

}  // namespace
