/*
 * Checks the small text helpers for times, file sizes, URL coding and path parts, mostly through
 * tables of input and expected text. The texts of the current time are checked for their form
 * only, and just the last two path checks ask the file system.
 */
#include <gtest/gtest.h>

#include "core/PathParts.h"
#include "core/TextForms.h"
#include "core/UrlCoding.h"

namespace {

TEST(TextForms, AmPmTimeOfStamps) {
    struct Case {
        const wchar_t* stamp;
        const wchar_t* text;
    };
    // Hours 00 and 12 both show as 12, and later hours lose 12: "130700" gives 13 - 12 = 1, so "PM
    // 1:07". The hour has no leading zero, the minutes keep theirs, and seconds are cut, not
    // rounded.
    const Case cases[] = {
        {L"20130405000500", L"AM 12:05"}, {L"20130405115900", L"AM 11:59"}, {L"20130405120000", L"PM 12:00"},
        {L"20130405123000", L"PM 12:30"}, {L"20130405130700", L"PM 1:07"},  {L"20130405235959", L"PM 11:59"},
        {L"2013040509300", L""},  // 13 characters: too short
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatAmPmTimeOf(c.stamp), c.text) << c.stamp;
}

TEST(TextForms, TimeStampAndClockOfNow) {
    CString stamp = GetTimeStampText();
    ASSERT_EQ(stamp.GetLength(), 14);
    for (int i = 0; i < stamp.GetLength(); ++i)
        EXPECT_TRUE(stamp[i] >= L'0' && stamp[i] <= L'9');
    CString clock = FormatAmPmTime();
    EXPECT_TRUE(clock.Left(3) == L"AM " || clock.Left(3) == L"PM ") << clock.GetString();
}

TEST(TextForms, FileSizeTexts) {
    struct Case {
        std::int64_t size;
        const wchar_t* text;
    };
    // A size must exceed a unit's limit to move up, so 1048576 bytes are still "1024.0 KB". One
    // byte would round to 0.0 but shows as 0.1, so only an empty file reads as zero.
    const Case cases[] = {
        {0, L"0.0 KB"},
        {1, L"0.1 KB"},
        {1536, L"1.5 KB"},
        {1048576, L"1024.0 KB"},
        {1048577, L"1.0 MB"},
        {1073741824LL, L"1024.0 MB"},
        {1073741825LL, L"1.0 GB"},
        {5LL * 1073741824LL + 536870912LL, L"5.5 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFileSize(c.size), c.text) << c.size;
}

TEST(UrlCoding, EncodeAndDecode) {
    struct Case {
        std::string plain;
        std::string encoded;
    };
    // Decoding turns a plus into a space, so encoding must write a real plus as "%2b" for the
    // round trip to hold.
    const Case encodeCases[] = {
        {"", ""},
        {"a b&c", "a%20b%26c"},
        {"\xC3\xA9", "%c3%a9"},
        {"user@host.kr/a_b-c", "user@host.kr/a_b-c"},
        {std::string("\0+", 2), "%00%2b"},
    };
    for (const auto& c : encodeCases) {
        EXPECT_EQ(UrlEncode(c.plain), c.encoded);
        EXPECT_EQ(UrlDecode(c.encoded), c.plain);
    }
    // Hex digits are read in either case. A percent sign without two digits after it stays as it
    // is.
    const Case decodeCases[] = {
        {"a bAJj", "a+b%41%4a%6a"},
        {"100%", "100%"},
        {"1%4", "1%4"},
        {"%", "%"},
    };
    for (const auto& c : decodeCases)
        EXPECT_EQ(UrlDecode(c.encoded), c.plain) << c.encoded;
}

TEST(PathParts, SplitsFolderNameTitleAndExtension) {
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* title;
        const wchar_t* extension;
    };
    // The extension starts at the last dot of the name, never at one in the folder, as
    // "/home/u.d/noext" shows. ".hidden" is all extension and has an empty title.
    const Case cases[] = {
        {L"C:\\a\\b.txt", L"C:\\a\\", L"b.txt", L"b", L".txt"},
        {L"/home/u/archive.tar.gz", L"/home/u/", L"archive.tar.gz", L"archive.tar", L".gz"},
        {L"/home/u.d/noext", L"/home/u.d/", L"noext", L"noext", L""},
        {L"/home/u/", L"/home/u/", L"", L"", L""},
        {L"plain.png", L"", L"plain.png", L"plain", L".png"},
        {L"/a/.hidden", L"/a/", L".hidden", L"", L".hidden"},
        {L"", L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPathFolder(c.path), c.folder) << c.path;
        EXPECT_EQ(GetPathFileName(c.path), c.name) << c.path;
        EXPECT_EQ(GetPathTitle(c.path), c.title) << c.path;
        EXPECT_EQ(GetPathExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(GetFileExtension(c.path), c.extension) << c.path;
    }
    // A folder longer than 255 characters still splits: Linux paths are not limited to that.
    CString deep = L"/" + CString(L'd', 300) + L"/f.txt";
    // One slash, 300 letters and the closing slash make 302.
    EXPECT_EQ(GetPathFolder(deep).GetLength(), 302);
    // A folder counts as existing too.
    EXPECT_TRUE(FileExists(L"/"));
    EXPECT_FALSE(FileExists(L"/no/such/path/here"));
}

}  // namespace
