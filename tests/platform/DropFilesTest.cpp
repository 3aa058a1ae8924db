// Files dropped from the desktop reach the window that accepts files, with their paths in order; a window that does
// not accept files takes no drop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shell/DropFiles.h"
#include "platform/windows/Wnd.h"
#include "tests/support/WindowTesting.h"

namespace {

// Records each WM_DROPFILES message as one list of paths, so a test can tell which window got a
// drop, how many drops came and in what order the paths stood. The paths are copied out of the
// drop handle while it is valid; other messages go on to CWnd.
struct DropWnd : CWnd {
    std::vector<std::vector<std::wstring>> drops;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_DROPFILES) {
            auto drop = reinterpret_cast<HDROP>(wParam);
            std::vector<std::wstring> paths;
            // The index 0xFFFFFFFF asks for the number of files instead of a path.
            const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                // The length returned leaves out the terminator, so "/tmp/b" gives 6 and needs a
                // buffer of 7; the resize then cuts the string back to 6.
                std::wstring path(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
                path.resize(::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
                paths.push_back(path);
            }
            EXPECT_EQ(::DragQueryFileW(drop, count, nullptr, 0), 0u) << "an index past the end";
            wchar_t shortBuffer[4];
            if (count > 0) {
                // Four characters hold three of the path and the terminator: "/tmp/b" would come
                // back as "/tm".
                EXPECT_EQ(::DragQueryFileW(drop, 0, shortBuffer, 4), 3u);
                EXPECT_EQ(std::wstring(shortBuffer), paths[0].substr(0, 3));
            }
            ::DragFinish(drop);
            // DragFinish has released the handle by now; only the copied paths are kept.
            drops.push_back(paths);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(DropFiles, ADropOnAChildReachesTheAncestorThatAcceptsFilesAndNothingElseTakesOne) {
    DropWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, AfxRegisterWndClass(0), L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    DropWnd child;
    // Covers the parent's whole area and never accepts files itself.
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &parent, 1));

    EXPECT_FALSE(testing_support::DropFiles(child.m_hWnd, {QStringLiteral("/tmp/a.txt")})) << "nobody accepts files";
    parent.DragAcceptFiles(TRUE);
    EXPECT_FALSE(testing_support::DropFiles(child.m_hWnd, {})) << "a drag without files";
    EXPECT_TRUE(
        testing_support::DropFiles(child.m_hWnd, {QStringLiteral("/tmp/사진 1.jpg"), QStringLiteral("/tmp/b")}));
    EXPECT_TRUE(child.drops.empty());
    // Exactly one: neither the refused drop nor the empty drag left an entry.
    ASSERT_EQ(parent.drops.size(), 1u);
    EXPECT_EQ(parent.drops[0], (std::vector<std::wstring>{L"/tmp/사진 1.jpg", L"/tmp/b"}));

    parent.DragAcceptFiles(FALSE);
    EXPECT_FALSE(testing_support::DropFiles(child.m_hWnd, {QStringLiteral("/tmp/a.txt")}));
    EXPECT_EQ(parent.drops.size(), 1u);
    child.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace
