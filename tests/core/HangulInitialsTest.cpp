#include <gtest/gtest.h>

#include "core/HangulInitials.h"

namespace {

TEST(HangulInitials, InitialConsonantOfEachKindOfCharacter) {
    struct Case {
        wchar_t c;
        wchar_t initial;
    };
    const Case cases[] = {
        {L'가', L'ㄱ'}, {L'힣', L'ㅎ'}, {L'까', L'ㄲ'}, {L'김', L'ㄱ'}, {L'수', L'ㅅ'}, {L'빠', L'ㅃ'}, {L'ㄱ', L'ㄱ'},
        {L'ㅎ', L'ㅎ'}, {L'ㄳ', L'ㄳ'},  // a cluster jamo inside the range stays
        {L'ㅏ', L'*'},                   // a vowel
        {L'b', L'B'},   {L'Z', L'Z'},   {L'7', L'7'},   {L' ', L'*'},   {L'é', L'*'},   {0xABFF, L'*'}, {0xD7A4, L'*'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InitialConsonantOf(c.c), c.initial) << int(c.c);

    EXPECT_EQ(ToInitialConsonants(L"김철수"), L"ㄱㅊㅅ");
    EXPECT_EQ(ToInitialConsonants(L"Kim 7"), L"KIM*7");
    EXPECT_EQ(ToInitialConsonants(L""), L"");
    // Outside the Basic Multilingual Plane a character is two UTF-16 units, so it leaves two marks.
    EXPECT_EQ(ToInitialConsonants(L"김\U0001F600수"), L"ㄱ**ㅅ");
}

TEST(HangulInitials, MatchInitialConsonants) {
    struct Case {
        const wchar_t* text;
        const wchar_t* search;
        bool match;
    };
    const Case cases[] = {
        {L"김수", L"ㄱㅅ", true},   {L"고성", L"ㄱㅅ", true},    {L"김철수", L"ㅊㅅ", true},
        {L"김철수", L"철ㅅ", true}, {L"김철수", L"ㄱㅅ", false},                           // not adjacent
        {L"Kim", L"IM", true},      {L"Kim", L"kI", true},       {L"김", L"ㄱㄱ", false},  // longer search
        {L"김", L"", false},        {L"", L"", false},           {L"ㄱ나", L"ㄱ", true},   // jamo matches jamo
        {L"가나", L"나", true},     {L"가나", L"ㄴ", true},      {L"가나", L"ㄷ", false},
        {L"a1", L"A1", true},       {L"a1", L"a2", false},
        // A character outside the Basic Multilingual Plane (two UTF-16 units) matches itself.
        {L"\U0001F600김", L"\U0001F600ㄱ", true}, {L"\U0001F600", L"ab", false}, {L"김\U0001F600", L"ㄱ\U0001F600", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchInitialConsonants(c.text, c.search), c.match)
            << CStringA(c.text).GetString() << " / " << CStringA(c.search).GetString();
}

}  // namespace
