/*
 * Runs the Win32-style folder and file calls against real files under a temporary home, checking
 * return values and error codes as well as what is left on disk. Each test makes its own TempHome,
 * but the steps inside a test build on one another: a file copied or moved early is the source or
 * target of a later call. The install root is state outside the test's own objects, so the test
 * that changes it sets it back before it ends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "platform/base/Win32Constants.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempHome.h"

namespace {

using vorbel_test::ReadAll;
using vorbel_test::WriteAll;

TEST(Folders, XdgFoldersAndTheApplicationDataFolder) {
    TempHome home;
    EXPECT_EQ(platform::GetDataHome(), TempHome::Folder(home.Data()));
    EXPECT_EQ(platform::GetConfigHome(), TempHome::Folder(home.Config()));
    EXPECT_EQ(platform::GetAppDataFolder(), TempHome::Folder(home.Data()) + L"Quillfen/");

    wchar_t buffer[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_APPDATA, FALSE));
    EXPECT_EQ(std::wstring(buffer), home.Data().wstring());  // no trailing separator, as the shell gives it
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_PERSONAL, FALSE));
    EXPECT_FALSE(std::wstring(buffer).empty());
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, buffer, 0x7777, FALSE));

    // A relative XDG value is ignored, as the base-directory rules say.
    ::setenv("XDG_DATA_HOME", "relative/path", 1);
    EXPECT_EQ(platform::GetDataHome(), platform::GetHomeFolder() + L".local/share/");
}

TEST(Folders, InstallRootIsTheExecutablesFolderAndIsOnlyComputed) {
    std::wstring exe = platform::GetExecutablePath();
    ASSERT_FALSE(exe.empty());
    // Adding 1 to the position of the last slash keeps that slash: "/opt/app/run" gives
    // "/opt/app/".
    EXPECT_EQ(platform::GetInstallRoot(), exe.substr(0, exe.rfind(L'/') + 1));

    wchar_t buffer[MAX_PATH];
    // When the path fits, the result counts its characters without the terminator. When it is cut,
    // as below, the result equals the buffer size.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, MAX_PATH), exe.size());
    EXPECT_EQ(std::wstring(buffer), exe);
    wchar_t small[4];
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);  // cut to fit
    // Four slots hold three characters and the terminator, so a cut path is still a proper string.
    EXPECT_EQ(std::wstring(small), exe.substr(0, 3));

    TempHome home;
    platform::SetInstallRoot(home.Root().wstring());
    EXPECT_EQ(platform::GetInstallFolder(L"Bin"), TempHome::Folder(home.Root()) + L"Bin/");
    // Asking for the folder only builds its path; nothing was created in the temporary root.
    EXPECT_FALSE(PathFileExistsW(platform::GetInstallFolder(L"Bin").c_str()));
    platform::SetInstallRoot(L"");
    EXPECT_EQ(platform::GetInstallRoot(), exe.substr(0, exe.rfind(L'/') + 1));
}

TEST(Folders, CreateDirectoryTreeReportsWhatWasThere) {
    TempHome home;
    std::wstring deep = home.Root().wstring() + L"/a/b/Sticker/Temp/";
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, deep.c_str(), nullptr), ERROR_SUCCESS);
    // Other attribute bits may be set too, so only the directory bit is compared.
    EXPECT_EQ(GetFileAttributesW(deep.c_str()) & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, deep.c_str(), nullptr), ERROR_ALREADY_EXISTS);
    struct stat st {};
    // "a" is a parent made on the way to the deep folder, so this shows that intermediate folders
    // get the private mode as well.
    ASSERT_EQ(::stat((home.Root() / "a").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);  // the user's own data stays private

    WriteAll(home.Root() / "file", "x");
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, (home.Root() / "file").wstring().c_str(), nullptr), ERROR_FILE_EXISTS);
    // Here a plain file stands where a parent folder is needed, which is a different error from
    // the target itself being a file.
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, (home.Root() / "file/sub").wstring().c_str(), nullptr),
              ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, L"relative/folder", nullptr), ERROR_BAD_PATHNAME);

    wchar_t temp[MAX_PATH];
    // On success the count leaves out the terminator, so temp[n - 1] is the last character. For
    // "/tmp/" n is 5, and the call with too small a buffer answers 6, terminator included.
    DWORD n = GetTempPathW(MAX_PATH, temp);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(temp[n - 1], L'/');
    EXPECT_EQ(GetTempPathW(1, temp), n + 1);  // too small: the size needed
}

TEST(Files, CopyMoveDeleteAndAttributes) {
    TempHome home;
    // The returned string is a temporary that lives to the end of the full expression, so c_str()
    // may be passed straight to a call but not kept.
    auto path = [&](const char* name) { return (home.Root() / name).wstring(); };
    WriteAll(home.Root() / "a.txt", "hello");
    WriteAll(home.Root() / "b.txt", "other");

    // The last argument is bFailIfExists: TRUE refuses to overwrite, FALSE replaces the target.
    EXPECT_TRUE(CopyFileW(path("a.txt").c_str(), path("c.txt").c_str(), TRUE));
    EXPECT_EQ(ReadAll(home.Root() / "c.txt"), "hello");
    EXPECT_FALSE(CopyFileW(path("a.txt").c_str(), path("b.txt").c_str(), TRUE));  // target exists
    EXPECT_EQ(ReadAll(home.Root() / "b.txt"), "other");
    EXPECT_TRUE(CopyFileW(path("a.txt").c_str(), path("b.txt").c_str(), FALSE));
    EXPECT_EQ(ReadAll(home.Root() / "b.txt"), "hello");
    EXPECT_FALSE(CopyFileW(path("missing").c_str(), path("d.txt").c_str(), FALSE));

    // The refused move must leave its source in place, because the next move uses a.txt again.
    EXPECT_FALSE(MoveFileW(path("a.txt").c_str(), path("b.txt").c_str()));  // never replaces
    EXPECT_TRUE(PathFileExistsW(path("a.txt").c_str()));
    EXPECT_TRUE(MoveFileW(path("a.txt").c_str(), path("moved.txt").c_str()));
    EXPECT_FALSE(PathFileExistsW(path("a.txt").c_str()));
    EXPECT_TRUE(MoveFileExW(path("moved.txt").c_str(), path("b.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadAll(home.Root() / "b.txt"), "hello");

    // FILE_ATTRIBUTE_NORMAL is valid only on its own, so the whole value is compared instead of
    // one bit.
    EXPECT_EQ(GetFileAttributesW(path("b.txt").c_str()), DWORD(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(path("nothing").c_str()), INVALID_FILE_ATTRIBUTES);
    WriteAll(home.Root() / ".hidden", "");
    EXPECT_TRUE(GetFileAttributesW(path(".hidden").c_str()) & FILE_ATTRIBUTE_HIDDEN);

    EXPECT_TRUE(CreateDirectoryW(path("dir").c_str(), nullptr));
    EXPECT_FALSE(DeleteFileW(path("dir").c_str()));  // a folder is not a file
    EXPECT_TRUE(RemoveDirectoryW(path("dir").c_str()));
    EXPECT_TRUE(DeleteFileW(path("b.txt").c_str()));
    EXPECT_FALSE(DeleteFileW(path("b.txt").c_str()));
    EXPECT_FALSE(PathFileExistsW(L""));
}

}  // namespace

TEST(Files, TempFileNamesAreNewEmptyFilesWithThePrefixsFirstLetters) {
    TempHome home;
    const std::wstring folder = TempHome::Folder(home.Root());
    wchar_t first[MAX_PATH], second[MAX_PATH];
    // With 0 as the unique number the call picks a number itself and creates the file, so the
    // second call has to find another name.
    ASSERT_NE(GetTempFileNameW(folder.c_str(), L"profile", 0, first), 0u);
    ASSERT_NE(GetTempFileNameW(folder.c_str(), L"profile", 0, second), 0u);
    EXPECT_NE(std::wstring(first), std::wstring(second));
    for (const wchar_t* made : {first, second}) {
        const std::wstring name(made);
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(name.rfind(folder + L"pro", 0), 0u) << name.size();
        // Three letters of the prefix, four characters of the number and four of ".tmp" make 11
        // after the folder.
        EXPECT_EQ(name.size(), folder.size() + 3 + 4 + 4);
        EXPECT_EQ(name.substr(name.size() - 4), L".tmp");
        EXPECT_TRUE(PathFileExistsW(made));
    }
    // A folder that does not exist gives no name.
    EXPECT_EQ(GetTempFileNameW((folder + L"missing/").c_str(), L"cap", 0, first), 0u);
    // The buffer still held the first name from above, so this shows that a failed call empties
    // it.
    EXPECT_EQ(first[0], L'\0');
}
