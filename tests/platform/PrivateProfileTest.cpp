/*
 * Checks how INI files are read through GetPrivateProfileStringW and GetPrivateProfileIntW, using
 * files written byte for byte into a temporary home. The first test runs one UTF-8 file through
 * lookup, truncation, defaults, the list of sections and integers. The second repeats a lookup on
 * UTF-16 text. Each test creates its TempHome first, because the file lives below that folder.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/system/PrivateProfile.h"
#include "tests/support/TempHome.h"

namespace {

TEST(PrivateProfile, ReadsValuesLikeTheDesktopApi) {
    TempHome home;
    const auto file = home.Root() / "stage.ini";
    // Binary mode keeps the byte order mark and the mix of CRLF and LF line ends exactly as
    // written.
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF; staging servers\n"
                                             "[M]\r\n"
                                             "ip = 127.0.0.1 \r\n"
                                             "PORT=\"23018\"\n"
                                             "ip=second\n"
                                             "[VER]\n"
                                             "url=http://127.0.0.1:8080/v?a=1\n"
                                             "name=한글\n";
    const std::wstring path = file.wstring();
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    };
    const Case cases[] = {
        {L"M", L"ip", L"127.0.0.1"},  // trimmed, first occurrence wins
        {L"m", L"port", L"23018"},    // no case, quotes removed
        {L"VER", L"url", L"http://127.0.0.1:8080/v?a=1"},
        {L"VER", L"name", L"한글"},
        {L"VER", L"missing", L""},
        {L"NONE", L"ip", L""},
    };
    for (const auto& c : cases) {
        wchar_t buffer[512];
        DWORD n = GetPrivateProfileStringW(c.section, c.key, L"", buffer, 512, path.c_str());
        EXPECT_EQ(std::wstring(buffer), c.value) << c.section << L"." << c.key;
        EXPECT_EQ(n, std::wcslen(c.value));
    }

    // Four places hold three characters and the terminator; the returned count leaves the
    // terminator out.
    wchar_t small[4];
    EXPECT_EQ(GetPrivateProfileStringW(L"M", L"ip", L"", small, 4, path.c_str()), 3u);
    EXPECT_EQ(std::wstring(small), L"127");
    wchar_t buffer[64];
    // The default is trimmed at its end too: six characters go in, four come back.
    EXPECT_EQ(GetPrivateProfileStringW(L"M", L"none", L"dflt  ", buffer, 64, path.c_str()), 4u);
    EXPECT_EQ(std::wstring(buffer), L"dflt");
    EXPECT_EQ(GetPrivateProfileStringW(L"M", L"ip", L"d", buffer, 64, (home.Root() / "none.ini").wstring().c_str()),
              1u);
    EXPECT_EQ(std::wstring(buffer), L"d");

    // A null section asks for the section names, each ended by a zero. The count of 6 covers M,
    // zero, V, E, R, zero, but not the extra zero closing the list. Building the string from n
    // keeps the inner zeros.
    DWORD n = GetPrivateProfileStringW(nullptr, nullptr, L"", buffer, 64, path.c_str());
    EXPECT_EQ(std::wstring(buffer, n), std::wstring(L"M\0VER\0", 6));
    // A list cut short ends in two zeros inside the buffer, however the names fall: "M" fills all but the last
    // place of a three-place buffer, so nothing of "VER" fits.
    for (DWORD size : {2u, 3u, 4u, 5u, 6u}) {
        // The extra place holds a # that must survive, which proves nothing is written past size.
        // With size 5 the count is 3, places 3 and 4 are zero and place 5 is untouched.
        std::wstring cut(size + 1, L'#');
        n = GetPrivateProfileStringW(nullptr, nullptr, L"", cut.data(), size, path.c_str());
        EXPECT_EQ(n, size - 2) << size;
        EXPECT_EQ(cut[size - 2], L'\0') << size;
        EXPECT_EQ(cut[size - 1], L'\0') << size;
        EXPECT_EQ(cut[size], L'#') << size;
    }
    EXPECT_EQ(GetPrivateProfileIntW(L"M", L"port", 0, path.c_str()), 23018u);
    EXPECT_EQ(GetPrivateProfileIntW(L"M", L"none", 5, path.c_str()), 5u);
}

TEST(PrivateProfile, ReadsUtf16Files) {
    TempHome home;
    const auto file = home.Root() / "wide.ini";
    std::u16string text = u"[M]\r\nip=10.0.0.1\r\n";
    std::ofstream out(file, std::ios::binary);
    out << "\xFF\xFE";
    // Low byte first, to match the FF FE mark: '[' goes out as 5B 00.
    for (char16_t u : text)
        out.put(static_cast<char>(u & 0xFF)).put(static_cast<char>(u >> 8));
    // Closing flushes the stream; without it the reader could find the file still empty.
    out.close();
    wchar_t buffer[32];
    EXPECT_EQ(GetPrivateProfileStringW(L"M", L"ip", L"", buffer, 32, file.wstring().c_str()), 8u);
    EXPECT_EQ(std::wstring(buffer), L"10.0.0.1");
}

}  // namespace
