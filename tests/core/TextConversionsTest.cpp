#include <gtest/gtest.h>

#include "core/TextConversions.h"

namespace {

TEST(TextConversions, RoundTripsAndStopsAtTheFirstFault) {
    // Wide to narrow: both narrow forms are UTF-8.
    struct WideCase {
        std::wstring wide;
        std::string narrow;
    };
    const WideCase wideCases[] = {
        {L"", ""},
        {L"abc", "abc"},
        {L"김철수", "김철수"},
        {L"a\U0001F600b",
         "a\xF0\x9F\x98\x80"
         "b"},
        {std::wstring(L"ab\0cd", 5), "ab"},                     // embedded zero ends the text
        {std::wstring(L"ab") + wchar_t(0xD800) + L"cd", "ab"},  // a lone surrogate is no character
        {std::wstring(L"ab") + wchar_t(0x110000) + L"cd", "ab"},
    };
    for (const auto& c : wideCases) {
        EXPECT_EQ(WideToUtf8(c.wide), c.narrow);
        EXPECT_EQ(WideToAnsi(c.wide), c.narrow);
    }

    struct NarrowCase {
        std::string narrow;
        std::wstring wide;
    };
    const NarrowCase narrowCases[] = {
        {"", L""},
        {"김철수 abc", L"김철수 abc"},
        {"ab\xEA\xB9", L"ab"},  // last sequence cut short
        {"ab\xFF"
         "cd",
         L"ab"},  // not a UTF-8 byte
        {"ab\xC0\xAF"
         "cd",
         L"ab"},  // overlong form
        {"ab\xED\xA0\x80"
         "cd",
         L"ab"},  // encoded surrogate
        {std::string("ab\0cd", 5), L"ab"},
    };
    for (const auto& c : narrowCases) {
        EXPECT_EQ(Utf8ToWide(c.narrow), c.wide);
        EXPECT_EQ(AnsiToWide(c.narrow), c.wide);
    }

    EXPECT_EQ(Utf8ToAnsi("한글"), "한글");
    EXPECT_EQ(AnsiToUtf8("한글\xFF"), "한글");
}

TEST(TextConversions, AppendHexByteWritesTwoUpperCaseDigits) {
    std::string out = "x";
    AppendHexByte(out, 0x0A);
    AppendHexByte(out, 0xFF);
    AppendHexByte(out, 0x00);
    EXPECT_EQ(out, "x0AFF00");
}

}  // namespace
