// The shell icons of files: every type gets one, 48 pixels from the extra-large system list.
#include <gtest/gtest.h>

#include <memory>

#include "core/FileIcon.h"
#include "platform/windows/WinUser.h"
#include "tests/core/ImageTestSupport.h"

using namespace Gdiplus;

namespace {

TEST(FileIcon, EveryFileTypeHasAnExtraLargeIcon) {
    // No file is created for these paths, so the lookup has to manage with the name alone,
    // including one without an extension, one with a capital extension and one without a folder.
    const wchar_t* paths[] = {L"/nowhere/report.txt",
                              L"/nowhere/paper.pdf",
                              L"/nowhere/bundle.zip",
                              L"/nowhere/photo.PNG",
                              L"/nowhere/Makefile",
                              L"/nowhere/sheet.xlsx",
                              L"song.mp3"};
    for (const wchar_t* path : paths) {
        // Reset for each path, so a handle or size left from the previous one cannot satisfy the
        // checks.
        HICON icon = nullptr;
        int size = 0;
        ASSERT_TRUE(GetFileIcon(path, &icon, &size)) << path;
        ASSERT_NE(icon, nullptr) << path;
        EXPECT_EQ(size, 48) << path;
        Bitmap picture(icon);
        EXPECT_EQ(picture.GetWidth(), 48u) << path;
        EXPECT_EQ(picture.GetHeight(), 48u) << path;
        // Something is drawn.
        EXPECT_LT(gdiplus_test::CountDiffering(picture, 0, 0, 48, 48, 0x00000000u) +
                      gdiplus_test::CountDiffering(picture, 0, 0, 48, 48, 0x00FFFFFFu),
                  2 * 48 * 48)
            << path;
        if (std::wstring(path) == L"/nowhere/paper.pdf")
            gdiplus_test::SaveGrab(picture, "file_icon_pdf.png");
        // The caller owns the returned icon and must destroy it; success here also shows that the
        // handle was still valid.
        EXPECT_TRUE(DestroyIcon(icon));
    }

    int size = 0;
    HICON icon = nullptr;
    // Both out-pointers are required: with either one null the call reports failure.
    EXPECT_FALSE(GetFileIcon(L"a.txt", nullptr, &size));
    EXPECT_FALSE(GetFileIcon(L"a.txt", &icon, nullptr));
}

}  // namespace
