#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/SafeFileName.h"
#include "core/TextConversions.h"
#include "tests/support/TempHome.h"

namespace {

TEST(SafeFileName, NamesFromOutsideBecomePlainBaseNames) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"photo.jpg", L"photo.jpg"},
        {L"../../etc/passwd", L"passwd"},
        {L"..\\..\\windows\\system.ini", L"system.ini"},
        {L"/abs/path/x.png", L"x.png"},
        {L"..", L"file"},
        {L".", L"file"},
        {L"", L"file"},
        {L"dir/", L"file"},
        {L"a/..", L"file"},
        {L"a\x01"
         L"b\x7f\x85.txt",
         L"ab.txt"},
        {L"evil\u202Etxt.exe", L"eviltxt.exe"},
        {L"name\u200F\u2066.pdf", L"name.pdf"},
        {L"한글 파일.hwp", L"한글 파일.hwp"},
        {L"..hidden", L"..hidden"},
        {std::wstring(300, L'a') + L".txt", std::wstring(251, L'a') + L".txt"},
        {std::wstring(100, L'가') + L".jpg", std::wstring(83, L'가') + L".jpg"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(WideToUtf8(SafeFileName(in)), WideToUtf8(out)) << WideToUtf8(in);
}

TEST(SafeFileName, APathStaysInItsFolderAndNeverNamesAFileThatIsThere) {
    TempHome home;
    const std::wstring folder = TempHome::Folder(home.Root());
    auto touch = [&](const std::wstring& name) {
        std::ofstream(std::filesystem::path(WideToUtf8(folder + name))) << "x";
    };
    EXPECT_EQ(SafeFilePath(folder, L"../x.txt"), folder + L"x.txt");
    touch(L"x.txt");
    EXPECT_EQ(SafeFilePath(folder, L"sub/x.txt"), folder + L"x (1).txt");
    touch(L"x (1).txt");
    EXPECT_EQ(SafeFilePath(folder, L"x.txt"), folder + L"x (2).txt");
    EXPECT_EQ(SafeFilePath(folder, L"x.txt", false), folder + L"x.txt");
    touch(L"noext");
    EXPECT_EQ(SafeFilePath(folder, L"noext"), folder + L"noext (1)");
    touch(L".profile");
    EXPECT_EQ(SafeFilePath(folder, L".profile"), folder + L".profile (1)");
    std::filesystem::create_symlink("/nonexistent/target", std::filesystem::path(WideToUtf8(folder + L"link.png")));
    EXPECT_EQ(SafeFilePath(folder, L"link.png"), folder + L"link (1).png") << "a dangling link counts as there";
    const std::wstring longName = std::wstring(300, L'b') + L".txt";
    touch(SafeFileName(longName));
    const std::wstring unique = SafeFilePath(folder, longName);
    EXPECT_NE(unique, folder + SafeFileName(longName));
    EXPECT_LE(WideToUtf8(unique.substr(folder.size())).size(), 255u);
}

}  // namespace
