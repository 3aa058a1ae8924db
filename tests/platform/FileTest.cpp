/*
 * Takes one file through its life on disk: written, reopened, read from the middle, shortened and
 * renamed. Each step relies on the bytes the step before left. Failures are checked both ways,
 * through the error object given to Open and as thrown exceptions.
 */
#include <gtest/gtest.h>

#include "platform/system/File.h"
#include "tests/support/TempHome.h"

namespace {

TEST(CFile, WritesReadsSeeksAndReportsFailures) {
    TempHome home;
    const std::wstring path = (home.Root() / "data.bin").wstring();
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
        file.Write("hello world", 11);
        EXPECT_EQ(file.GetLength(), 11u);
        EXPECT_EQ(file.GetFileName(), L"data.bin");
        EXPECT_EQ(file.GetFileTitle(), L"data");
        file.Close();
    }
    CFile file(path.c_str(), CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate);
    EXPECT_EQ(file.GetLength(), 11u);  // not truncated
    char buffer[16] = {};
    EXPECT_EQ(file.Seek(6, CFile::begin), 6u);
    // Sixteen bytes are asked for, but from offset 6 of 11 only 5 remain. The zeroed buffer ends
    // the string.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "world");
    EXPECT_EQ(file.SeekToEnd(), 11u);
    file.SetLength(5);
    EXPECT_EQ(file.GetLength(), 5u);
    file.Close();
    EXPECT_EQ(file.m_hFile, CFile::hFileNull);

    CFileException error;
    CFile missing;
    EXPECT_FALSE(missing.Open((home.Root() / "none/x").wstring().c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);

    bool thrown = false;
    try {
        CFile::Remove((home.Root() / "none.bin").wstring().c_str());
    } catch (CFileException* e) {
        thrown = e->m_cause == CFileException::fileNotFound;
        // The exception is caught by pointer, so the handler must release it with Delete.
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    thrown = false;
    try {
        // The failed Open above left this object without a file, which is what makes Read throw.
        missing.Read(buffer, 1);  // not open
    } catch (CFileException* e) {
        thrown = e->m_cause == CFileException::invalidFile;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    CFile::Rename(path.c_str(), (home.Root() / "renamed.bin").wstring().c_str());
    EXPECT_TRUE(std::filesystem::exists(home.Root() / "renamed.bin"));
}

}  // namespace
