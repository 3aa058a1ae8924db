/*
 * Checks how a received file gets its name on disk, in two stages. MakeReceivedFileName builds a
 * name from the sender, the sent name, the extension and the content type, and
 * MakeNumberedFileName then fits it to the folder by adding a number when the name is taken. The
 * first test fixes the time to compare whole generated names; the others work in a temporary
 * folder and check that the result stays directly inside it and does not reuse an existing entry.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "chat/ReceivedFileName.h"
#include "core/SafeFileName.h"
#include "core/TextConversions.h"
#include "tests/support/TempHome.h"

namespace {

// 2026-03-04 05:06:07 local time.
std::time_t SomeLocalTime() {
    std::tm t{};
    // tm counts years from 1900 and months from 0, so 126 and 2 mean March 2026.
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = 5;
    t.tm_min = 6;
    t.tm_sec = 7;
    // Lets mktime decide on daylight saving; a fixed 0 could move the hour, which is part of the
    // generated name.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST(ReceivedFileName, SentNamesKeepTheirExtensionAndNamelessFilesGetAGeneratedOne) {
    const std::time_t now = SomeLocalTime();
    // Computed rather than written out because the time value depends on the local time zone.
    const std::wstring n = std::to_wstring(static_cast<long long>(now) % 6000);
    struct Case {
        const wchar_t* sent;
        const wchar_t* extension;
        int contentType;
        std::wstring expected;
    };
    // The stamp is year, month, day, hour and minute without padding: 2026, 3, 4, 5, 6 give
    // 20263456. A sent name equal to the id passed as the fifth argument counts as no name. A
    // missing extension is filled in for 'A' and 'I', while 'V' stays without one.
    const Case cases[] = {
        {L"보고서", L"pdf", 'F', L"보고서.pdf"},
        {L"voice", L"", 'A', L"voice.wav"},
        {L"photo", L"", 'I', L"photo.jpg"},
        {L"clip", L"", 'V', L"clip"},
        {L"", L"", 'I', L"친구님이 보내신 이미지-20263456_" + n + L".jpg"},
        {L"", L"", 'A', L"친구님이 보내신 음성-20263456_" + n + L".wav"},
        {L"k_1@KR", L"mp4", 'V', L"친구님이 보내신 영상-20263456_" + n + L".mp4"},
        {L"", L"zip", 'F', L"친구님이 보내신 파일-20263456_" + n + L".zip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeReceivedFileName(L"친구", c.sent, c.extension, c.contentType, L"k_1@KR", now), c.expected)
            << WideToUtf8(c.sent);
}

// Whatever the other side names its file, the saved file lands directly inside the download folder.
TEST(ReceivedFileName, HostileNamesStayInsideTheDownloadFolder) {
    TempHome home;
    const std::wstring folder = TempHome::Folder(home.Root());
    struct Case {
        std::wstring sender;
        std::wstring sent;
        std::wstring extension;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"x", L"../x", L"", L"x"},
        {L"x", L"a/b", L"", L"b"},
        {L"x", L"..\\..\\boot", L"ini", L"boot.ini"},
        {L"x", L"notes", L"/../../.bashrc", L"bashrc"},
        {L"x", L"CON", L"", L"CON"},
        {L"x", L"a:b", L"txt", L"a_b.txt"},
        {L"x", L"tab\there\x01\x1b[31m", L"txt", L"tabhere[31m.txt"},
        {L"x", L"invoice\x202Etxt.exe", L"", L"invoicetxt.exe"},
        {L"x", L"..", L"", L"file"},
        {L"../../evil", L"", L"", L"evil님이 보내신 파일-"},  // the generated name; the rest depends on the time
        {L"x", std::wstring(300, L'a'), L"png", std::wstring(236, L'a') + L".png"},
    };
    for (const Case& c : cases) {
        // No time is passed here, so a generated name follows the clock and only the expected
        // beginning is compared.
        const std::wstring name =
            MakeNumberedFileName(folder, MakeReceivedFileName(c.sender, c.sent, c.extension, 'F', L"k_1@KR"));
        EXPECT_EQ(name.substr(0, c.expected.size()), c.expected) << WideToUtf8(c.sent);
        EXPECT_TRUE(IsPathInsideFolder(folder, folder + name)) << WideToUtf8(name);
        // The limit counts UTF-8 bytes, not characters: 236 letters and ".png" make exactly 240,
        // while a Korean syllable takes three bytes.
        EXPECT_LE(WideToUtf8(name).size(), 240u);
    }
}

TEST(ReceivedFileName, SavingTheSameFileTwiceNumbersTheSecond) {
    TempHome home;
    const std::wstring folder = TempHome::Folder(home.Root());
    // The folder is given once without and once with its final separator, and both forms must
    // work.
    const std::wstring withoutSeparator = folder.substr(0, folder.size() - 1);
    const std::wstring name = MakeReceivedFileName(L"친구", L"사진", L"jpg", 'I', L"k@KR");
    const std::wstring first = MakeNumberedFileName(withoutSeparator, name);
    EXPECT_EQ(first, L"사진.jpg");
    // The file has to exist before the second call, since a name counts as taken by what is in the
    // folder.
    std::ofstream(std::filesystem::path(WideToUtf8(folder + first))) << "1";
    EXPECT_EQ(MakeNumberedFileName(folder, name), L"사진 (1).jpg");
    // A link left in the folder under the name is taken as a file there, never written through.
    std::filesystem::create_symlink("/nonexistent/target", WideToUtf8(folder + L"link.txt"));
    // The link's target does not exist, so a check that follows links would report the name as
    // free.
    EXPECT_EQ(MakeNumberedFileName(folder, L"link.txt"), L"link (1).txt");
}

}  // namespace
