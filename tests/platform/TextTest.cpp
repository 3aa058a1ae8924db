/*
 * Checks printf-style formatting, conversion between UTF-8, UTF-16 and wide text, and the editing
 * calls of the wide and narrow string classes, each against literal results; the tests share no
 * state.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "platform/base/String.h"

namespace {

TEST(TextFormat, WideFormatFollowsThePlatformRulesForStrings) {
    CString s;
    s.Format(L"%s %S %c %C", L"wide", "narrow", L'W', 'N');
    EXPECT_EQ(s, L"wide narrow W N");
    s.Format(L"%04d%02d%02d%02d%02d%02d", 2026, 1, 2, 3, 4, 5);
    EXPECT_EQ(s, L"20260102030405");
    s.Format(L"%-5s|%5s|%.2s", L"ab", L"cd", L"efgh");
    EXPECT_EQ(s, L"ab   |   cd|ef");
    // The 64-bit argument must be consumed whole, or the three conversions after it would read the
    // wrong arguments.
    s.Format(L"%I64d %x %X %u %%", static_cast<long long>(-12345678901LL), 255u, 255u, 7u);
    EXPECT_EQ(s, L"-12345678901 ff FF 7 %");
    // The star takes its width, 4, from the arguments before the value 7 is read.
    s.Format(L"%*d|%.3f", 4, 7, 1.5);
    EXPECT_EQ(s, L"   7|1.500");
}

TEST(TextFormat, NarrowFormatSwapsTheStringKinds) {
    CStringA s;
    s.Format("%s:%S:%d", "u", L"사용자", 3);
    EXPECT_EQ(s, "u:사용자:3");
}

TEST(TextConversion, Utf8RoundTripAndInvalidBytes) {
    EXPECT_EQ(platform::Utf8ToWide(std::string("한글 abc")), L"한글 abc");
    EXPECT_EQ(platform::WideToUtf8(L"한글 abc"), "한글 abc");
    // The literal is split because a hex escape would otherwise take the following b as another
    // digit.
    EXPECT_EQ(platform::Utf8ToWide(std::string("a\xFF"
                                               "b")),
              L"a\xFFFD"
              L"b");
    // A three-byte sequence cut short gives one replacement character for each byte, not one for
    // the whole.
    EXPECT_EQ(platform::Utf8ToWide(std::string("\xE1\x84")), L"\xFFFD\xFFFD");
    EXPECT_EQ(platform::Utf8ToWide(std::string("\xC0\xAF")), L"\xFFFD\xFFFD");
    // 0x1F600 less 0x10000 is 0xF600: its top ten bits, 0x3D, give 0xD83D and its low ten, 0x200,
    // give 0xDE00.
    EXPECT_EQ(platform::WideToUtf16(L"a\U0001F600"), (std::u16string{u'a', 0xD83D, 0xDE00}));
    EXPECT_EQ(platform::Utf16ToWide(std::u16string{u'a', 0xD83D, 0xDE00}), L"a\U0001F600");
}

TEST(CStringBasics, EditingAndSearching) {
    CString s(L"  Hello, 세계  ");
    s.Trim();
    EXPECT_EQ(s, L"Hello, 세계");
    EXPECT_EQ(s.Find(L','), 5);
    EXPECT_EQ(s.Find(L"세계"), 7);
    EXPECT_EQ(s.ReverseFind(L'l'), 3);
    EXPECT_EQ(s.Mid(7), L"세계");
    EXPECT_EQ(s.Mid(7, 1), L"세");
    EXPECT_EQ(s.Mid(99), L"");
    EXPECT_EQ(s.Left(5), L"Hello");
    EXPECT_EQ(s.Right(2), L"세계");
    EXPECT_EQ(s.Replace(L"l", L"L"), 2);
    EXPECT_EQ(s, L"HeLLo, 세계");
    CString a(L"a;b;;c");
    int pos = 0;
    std::vector<std::wstring> tokens;
    // The position turns -1 only on the call after the last token, so "c" is still collected; the
    // empty piece between the two semicolons is skipped.
    for (CString t = a.Tokenize(L";", pos); pos != -1; t = a.Tokenize(L";", pos))
        tokens.push_back(t.GetString());
    EXPECT_EQ(tokens, (std::vector<std::wstring>{L"a", L"b", L"c"}));
    wchar_t* buffer = a.GetBuffer(32);
    wcscpy(buffer, L"xyz");
    // Called without a length, this takes the new length from the terminator wcscpy wrote.
    a.ReleaseBuffer();
    EXPECT_EQ(a.GetLength(), 3);
    CStringA narrow(CString(L"가나"));
    EXPECT_EQ(narrow, "가나");
    EXPECT_EQ(CString(narrow), L"가나");
}

}  // namespace
