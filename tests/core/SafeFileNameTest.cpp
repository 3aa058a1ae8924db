/*
 * Checks how a name from outside becomes a plain file name in one folder, how a finished file is
 * moved there, and which paths count as inside it. The tests that touch the disk work in a
 * TempHome folder whose text ends in a separator, so expected paths are plain concatenations. The
 * two C functions defined here stand in front of the C library's for the whole test program. They
 * read two shared answers, which only the copy test sets, and pass the call on while an answer is
 * zero.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/SafeFileName.h"
#include "core/TextConversions.h"
#include "tests/support/TempHome.h"

// A file system without the no-replace rename or without hard links, played for this test program: while a test
// sets an answer, the call fails with it; otherwise the C library's own call runs.
namespace {
// Holds the errno value to fail with; zero lets the real call run. The value is shared by the
// whole program, so a test that sets it must put zero back.
std::atomic<int> g_renameAnswer{0};
std::atomic<int> g_linkAnswer{0};

// RTLD_NEXT searches the libraries after this program, so it skips the functions of the same name
// defined below. An ordinary lookup could find those again and recurse without end. The result is
// null when no later library has the name, which both callers check.
template <typename Call>
Call Next(const char* name) {
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}
}  // namespace

// It stands outside the unnamed namespace because it needs external linkage and the unmangled C
// name to take the library function's place.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept {
    using Call = int (*)(int, const char*, int, const char*, unsigned int);
    static const Call real = Next<Call>("renameat2");
    // A set answer wins over the real call. A C library without the function is reported as
    // ENOSYS, so the caller sees an ordinary failure instead of a call through null.
    if (const int answer = g_renameAnswer.load(); answer != 0 || !real) {
        errno = answer != 0 ? answer : ENOSYS;
        return -1;
    }
    return real(fromFolder, from, toFolder, to, flags);
}

extern "C" int link(const char* from, const char* to) noexcept {
    using Call = int (*)(const char*, const char*);
    static const Call real = Next<Call>("link");
    // The same rule as for the rename, with an answer of its own, so a test can make the two calls
    // fail for different reasons.
    if (const int answer = g_linkAnswer.load(); answer != 0 || !real) {
        errno = answer != 0 ? answer : ENOSYS;
        return -1;
    }
    return real(from, to);
}

namespace {

// No file is created here, so no expected name carries a counter.
TEST(SafeFileName, NamesFromOutsideBecomePlainBaseNamesInsideTheFolder) {
    TempHome home;
    const std::wstring folder = TempHome::Folder(home.Root());
    struct Case {
        std::wstring name;
        std::wstring expected;  // relative to the folder
    };
    // Either slash ends a folder part, and only the text after the last one counts: "dir/" leaves
    // nothing and becomes "file". Control characters, direction marks and values that are no
    // character are dropped, while characters Windows reserves become underscores. "C:" has no
    // slash, so it stays a name and turns into "C_".
    const Case cases[] = {
        {L"photo.jpg", L"photo.jpg"},
        // A leading dot would hide the file, or make a start-up file of it in the home folder.
        {L"../../.bashrc", L"bashrc"},
        {L".profile", L"profile"},
        {L"...bash_login", L"bash_login"},
        {L". .hidden.txt", L"hidden.txt"},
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
    // Cutting the last character removes the folder's separator; the result must be the same path
    // as with it.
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
    // Only the last extension moves behind the counter, so "archive.tar.gz" gives "archive.tar
    // (1).gz". ".profile" loses its dot first and then has no extension, so its counter goes at
    // the end.
    const Case cases[] = {
        {L"report.pdf", L"report (1).pdf", L"report (2).pdf"},
        {L"README", L"README (1)", L"README (2)"},
        {L".profile", L"profile (1)", L"profile (2)"},
        {L"archive.tar.gz", L"archive.tar (1).gz", L"archive.tar (2).gz"},
    };
    for (const Case& c : cases) {
        std::wstring first = MakeSafeFileName(folder, c.name);
        // The temporary stream closes at the end of the statement, so the file exists before the
        // next name is asked for.
        std::ofstream(WideToUtf8(first)) << "1";
        std::wstring second = MakeSafeFileName(folder, c.name);
        EXPECT_EQ(second, folder + c.second);
        std::ofstream(WideToUtf8(second)) << "2";
        // The added "../" shows that the name is cleaned before it is compared with existing
        // files: it meets the same two files and gets the counter 2.
        EXPECT_EQ(MakeSafeFileName(folder, L"../" + c.name), folder + c.third);
    }
}

TEST(SafeFileName, OverlongNamesAreShortenedKeepingTheirExtension) {
    TempHome home;
    const std::wstring folder = TempHome::Folder(home.Root());
    struct Case {
        std::wstring name;
        std::wstring expected;  // the name kept, without the folder
    };
    const Case cases[] = {
        // Three bytes a character: 78 of them and ".jpg" fill 238 of the 240 bytes.
        {std::wstring(300, L'가') + L".jpg", std::wstring(78, L'가') + L".jpg"},
        {std::wstring(10000, L'a') + L".pdf", std::wstring(236, L'a') + L".pdf"},
        // A character never splits: after 234 one-byte characters a four-byte one no longer fits.
        {std::wstring(234, L'b') + L"\U0001F600" + L"ccc.txt", std::wstring(234, L'b') + L".txt"},
        {std::wstring(5000, L'x'), std::wstring(240, L'x')},
        // An "extension" longer than 16 characters is part of the name.
        {L"a." + std::wstring(300, L'e'), L"a." + std::wstring(238, L'e')},
    };
    for (const Case& c : cases) {
        const std::wstring path = MakeSafeFileName(folder, c.name);
        EXPECT_EQ(path, folder + c.expected) << c.name.size();
        // The limit counts UTF-8 bytes, not characters: 78 Korean letters take 234 bytes and
        // ".jpg" four more, while a 79th would make 241.
        EXPECT_LE(WideToUtf8(path.substr(folder.size())).size(), 240u);
    }
    const std::wstring path = MakeSafeFileName(folder, std::wstring(300, L'가') + L".jpg");
    std::ofstream(WideToUtf8(path)) << "x";
    EXPECT_TRUE(std::filesystem::exists(WideToUtf8(path))) << "the file system takes the name";
    // The shortened name is taken now, so the same long input must lead to another path.
    EXPECT_NE(MakeSafeFileName(folder, std::wstring(300, L'가') + L".jpg"), path);
}

// A missing file reads as an empty string, so comparing with expected text also proves that the
// file is there.
std::string Read(const std::wstring& path) {
    std::ifstream in(WideToUtf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::wstring& path, const std::string& bytes) {
    std::ofstream(WideToUtf8(path), std::ios::binary) << bytes;
}

TEST(SafeFileName, ACompleteFileTakesTheFirstFreeNameAndReplacesNothing) {
    TempHome home;
    const std::wstring folder = TempHome::Folder(home.Root());
    Write(folder + L"photo.jpg", "theirs");
    Write(folder + L"photo (1).jpg", "also theirs");
    std::filesystem::create_directory(WideToUtf8(folder + L"photo (2).jpg"));
    // A check that follows links calls this name free, because its target does not exist, yet the
    // directory entry is taken.
    std::filesystem::create_symlink("/nonexistent", WideToUtf8(folder + L"photo (3).jpg"));
    Write(folder + L".part-1", "ours");
    EXPECT_EQ(MoveToSafeFileName(folder + L".part-1", folder, L"../photo.jpg"), folder + L"photo (4).jpg")
        << "a file, a folder and a dangling link all hold their names";
    EXPECT_EQ(Read(folder + L"photo (4).jpg"), "ours");
    EXPECT_EQ(Read(folder + L"photo.jpg"), "theirs");
    EXPECT_EQ(Read(folder + L"photo (1).jpg"), "also theirs");
    EXPECT_FALSE(std::filesystem::exists(WideToUtf8(folder + L".part-1"))) << "the temporary name is gone";

    Write(folder + L".part-2", "cache v2");
    Write(folder + L"#cache.png", "cache v1");
    // With the last argument true an existing file is overwritten and no counter is added. The
    // leading "#" stays in the name.
    EXPECT_EQ(MoveToSafeFileName(folder + L".part-2", folder, L"#cache.png", true), folder + L"#cache.png");
    EXPECT_EQ(Read(folder + L"#cache.png"), "cache v2") << "the program's own cache file is replaced";

    // A move that fails returns an empty path and must not leave an empty file under the target
    // name.
    EXPECT_EQ(MoveToSafeFileName(folder + L".missing", folder, L"gone.txt"), L"");
    EXPECT_FALSE(std::filesystem::exists(WideToUtf8(folder + L"gone.txt")));
}

TEST(SafeFileName, WithoutNoReplaceRenameOrLinksACompleteFileIsCopiedUnderAFreeName) {
    struct Case {
        const char* label;
        int renameAnswer;
        int linkAnswer;
        bool nameTaken;
    };
    // Each pair makes both the rename and the link fail, so the file can only arrive as a copy.
    // The cases with a taken name check that the copy also steps on to "photo (1).jpg" and leaves
    // the other file alone.
    const Case cases[] = {
        {"rename flags refused, no link call", EINVAL, ENOSYS, false},
        {"rename not permitted, link flags refused", EPERM, EINVAL, true},
        {"no rename call, links not permitted", ENOSYS, EPERM, true},
        {"neither supported", EOPNOTSUPP, EOPNOTSUPP, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh home for each case keeps the photo of one case from taking the name in the next.
        TempHome home;
        const std::wstring folder = TempHome::Folder(home.Root());
        if (c.nameTaken)
            Write(folder + L"photo.jpg", "theirs");
        Write(folder + L".part-1", "ours, complete");
        g_renameAnswer = c.renameAnswer;
        g_linkAnswer = c.linkAnswer;
        const std::wstring path = MoveToSafeFileName(folder + L".part-1", folder, L"photo.jpg");
        // Both answers are cleared before anything is checked, so later calls in the program reach
        // the real functions again.
        g_renameAnswer = 0;
        g_linkAnswer = 0;
        EXPECT_EQ(path, folder + (c.nameTaken ? L"photo (1).jpg" : L"photo.jpg"));
        EXPECT_EQ(Read(path), "ours, complete");
        EXPECT_FALSE(std::filesystem::exists(WideToUtf8(folder + L".part-1"))) << "the temporary name is gone";
        if (c.nameTaken)
            EXPECT_EQ(Read(folder + L"photo.jpg"), "theirs");
    }
}

TEST(SafeFileName, OnlyEntriesDirectlyInsideTheFolderCountAsInside) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* path;
        bool inside;
    };
    // The rest of the path after the folder must be one real entry name. "Downloadsx" shares the
    // leading text but not the separator, ".." names the parent, and an empty folder contains
    // nothing, not even a bare file name.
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
