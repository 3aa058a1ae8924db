#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/SafeFileName.h"
#include "core/TextConversions.h"
#include "tests/support/TempHome.h"

namespace {

TEST(SafeFileName, NamesFromOutsideBecomePlainBaseNamesInsideTheFolder) {
    TempHome home;
    const std::wstring folder = TempHome::Folder(home.Root());
    struct Case {
        std::wstring name;
        std::wstring expected;  // relative to the folder
    };
    const Case cases[] = {
        {L"photo.jpg", L"photo.jpg"},
        {L"../../.bashrc", L".bashrc"},
        {L"/etc/passwd", L"passwd"},
        {L"..\\..\\Windows\\win.ini", L"win.ini"},
        {L"C:\\Users\\me\\보고서.hwp", L"보고서.hwp"},
        {L"..", L"file"},
        {L"...", L"file"},
        {L"", L"file"},
        {L"dir/", L"file"},
        {L"  spaced name.txt  ", L"spaced name.txt"},
        {L"a\nb\tc\x7f\x85.txt", L"abc.txt"},
        // Direction overrides would show "invoice_exe.pdf" for a program.
        {L"invoice_\x202E"
         L"fdp.exe",
         L"invoice_fdp.exe"},
        {L"x\x200Fy\x2066z\x061C.png", L"xyz.png"},
        {std::wstring(L"a") + static_cast<wchar_t>(0xD800) + L"b", L"ab"},
        {std::wstring(L"a") + static_cast<wchar_t>(0x110000) + L"b", L"ab"},
        {L"a<b>c:d\"e|f?g*h.txt", L"a_b_c_d_e_f_g_h.txt"},
        {L"C:", L"C_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeSafeFileName(folder, c.name), folder + c.expected) << WideToUtf8(c.name);
    EXPECT_EQ(MakeSafeFileName(folder.substr(0, folder.size() - 1), L"a.txt"), folder + L"a.txt")
        << "a separator is added to a folder without one";
}

TEST(SafeFileName, NamesOfExistingFilesGetACounterBeforeTheExtension) {
    TempHome home;
    const std::wstring folder = TempHome::Folder(home.Root());
    struct Case {
        std::wstring name;
        std::wstring second;
        std::wstring third;
    };
    const Case cases[] = {
        {L"report.pdf", L"report (1).pdf", L"report (2).pdf"},
        {L"README", L"README (1)", L"README (2)"},
        {L".profile", L".profile (1)", L".profile (2)"},
        {L"archive.tar.gz", L"archive.tar (1).gz", L"archive.tar (2).gz"},
    };
    for (const Case& c : cases) {
        std::wstring first = MakeSafeFileName(folder, c.name);
        std::ofstream(WideToUtf8(first)) << "1";
        std::wstring second = MakeSafeFileName(folder, c.name);
        EXPECT_EQ(second, folder + c.second);
        std::ofstream(WideToUtf8(second)) << "2";
        EXPECT_EQ(MakeSafeFileName(folder, L"../" + c.name), folder + c.third);
    }
}

TEST(SafeFileName, OverlongNamesAreShortenedKeepingTheirExtension) {
    TempHome home;
    const std::wstring folder = TempHome::Folder(home.Root());
    std::wstring path = MakeSafeFileName(folder, std::wstring(300, L'가') + L".jpg");
    std::wstring name = path.substr(folder.size());
    EXPECT_LE(WideToUtf8(name).size(), 240u);
    EXPECT_EQ(name.substr(name.size() - 4), L".jpg");
    std::ofstream(WideToUtf8(path)) << "x";
    EXPECT_TRUE(std::filesystem::exists(WideToUtf8(path))) << "the file system takes the name";
    EXPECT_NE(MakeSafeFileName(folder, std::wstring(300, L'가') + L".jpg"), path);
}

TEST(SafeFileName, OnlyEntriesDirectlyInsideTheFolderCountAsInside) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* path;
        bool inside;
    };
    const Case cases[] = {
        {L"/home/me/Downloads/", L"/home/me/Downloads/a.txt", true},
        {L"/home/me/Downloads", L"/home/me/Downloads/a.txt", true},
        {L"/home/me/Downloads/", L"/home/me/Downloads/../.bashrc", false},
        {L"/home/me/Downloads/", L"/home/me/Downloads/sub/a.txt", false},
        {L"/home/me/Downloads/", L"/home/me/Downloads/..", false},
        {L"/home/me/Downloads/", L"/home/me/Downloads/", false},
        {L"/home/me/Downloads/", L"/home/me/Downloadsx/a.txt", false},
        {L"/home/me/Downloads/", L"/etc/passwd", false},
        {L"", L"a.txt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPathInsideFolder(c.folder, c.path), c.inside) << WideToUtf8(c.path);
}

}  // namespace
