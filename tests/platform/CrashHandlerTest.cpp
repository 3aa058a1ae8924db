/*
 * Checks that a fatal signal leaves a readable report without hiding the crash, and that
 * installing the handler prunes old reports. The first test crashes a child process and reads the
 * file it leaves behind; the second installs in the test process itself and then puts the default
 * signal actions back.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "platform/system/CrashHandler.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempHome.h"

namespace {

// Gives an empty list for a missing folder, which directory_iterator would throw on. The order is
// whatever the file system yields, so callers that index into several reports sort first.
std::vector<std::filesystem::path> Reports(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    if (!std::filesystem::exists(folder))
        return found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("crash-", 0) == 0)
            found.push_back(entry.path());
    return found;
}

TEST(CrashHandler, FatalSignalWritesAReportAndStillEndsTheProcess) {
    TempHome home;
    const auto folder = home.Data() / "Quillfen";
    // The block runs in a child process, so neither the handler nor the crash touches this one.
    // KilledBySignal fails if the handler ends the process with an ordinary exit code.
    EXPECT_EXIT(
        {
            CrashHandler::Install("vorbel", "1,0,1,245", "win7", 100);
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    auto reports = Reports(folder);
    ASSERT_EQ(reports.size(), 1u);
    const std::string text = vorbel_test::ReadAll(reports[0]);
    EXPECT_NE(text.find("application: vorbel\n"), std::string::npos) << text;
    EXPECT_NE(text.find("version: 1,0,1,245\n"), std::string::npos);
    EXPECT_NE(text.find("signal: 11 (SIGSEGV)\n"), std::string::npos);
    const std::size_t trace = text.find("backtrace:\n");
    ASSERT_NE(trace, std::string::npos);
    // The heading is 11 characters long, so this asks for at least two more after it.
    EXPECT_GT(text.size(), trace + 12);  // at least one frame
}

TEST(CrashHandler, InstallKeepsOnlyTheNewestReports) {
    TempHome home;
    const auto folder = home.Data() / "Quillfen";
    std::filesystem::create_directories(folder);
    for (int i = 1; i <= 5; ++i)
        std::ofstream(folder / ("crash-" + std::to_string(1000 + i) + "-1.txt")) << i;
    std::ofstream(folder / "config.xml") << "keep";
    // A limit of 3 leaves two of the five old files, 1004 and 1005, which keeps a place free for a
    // new one.
    ASSERT_TRUE(CrashHandler::Install("vorbel", "1,0,1,245", "win7", 3));
    std::signal(SIGSEGV, SIG_DFL);  // this test process must not keep the handler
    std::signal(SIGBUS, SIG_DFL);
    std::signal(SIGFPE, SIG_DFL);
    std::signal(SIGILL, SIG_DFL);
    std::signal(SIGABRT, SIG_DFL);
    auto reports = Reports(folder);
    std::sort(reports.begin(), reports.end());
    ASSERT_EQ(reports.size(), 2u);  // with the next report, three
    EXPECT_EQ(reports[0].filename(), "crash-1004-1.txt");
    EXPECT_TRUE(std::filesystem::exists(folder / "config.xml"));
}

}  // namespace
