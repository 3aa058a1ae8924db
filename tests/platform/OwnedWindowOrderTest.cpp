// Owned windows stay above their owner in the z-order when the owner is raised, so the pointer finds them.
#include <gtest/gtest.h>

#include "platform/windows/Afx.h"

TEST(OwnedWindowOrder, RaisingTheOwnerKeepsItsOwnedWindowsAboveIt) {
    auto create = [](CWnd& w, const CRect& r, HWND owner) {
        return w.CreateEx(0, AfxRegisterWndClass(0), L"w", WS_POPUP | WS_VISIBLE, r.left, r.top, r.Width(), r.Height(),
                          owner, nullptr);
    };
    CWnd owner, owned, other;
    ASSERT_TRUE(create(owner, CRect(100, 100, 400, 400), nullptr));
    ASSERT_TRUE(create(owned, CRect(150, 150, 250, 250), owner.m_hWnd));
    ASSERT_TRUE(create(other, CRect(120, 120, 300, 300), nullptr));
    // The point lies in all three rectangles, so the window found there is the topmost one. First
    // that is other, created last.
    const POINT overlap{200, 200};
    EXPECT_EQ(::WindowFromPoint(overlap), other.m_hWnd);

    for (HWND insertAfter : {HWND_TOP, HWND_TOPMOST}) {
        // Puts other back on top, so each pass starts with both windows covered and cannot pass on
        // the result of the one before.
        other.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ::SetWindowPos(owner.m_hWnd, insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        EXPECT_EQ(::WindowFromPoint(overlap), owned.m_hWnd);
        // GW_HWNDNEXT is the window directly below, so nothing may sit between the two.
        EXPECT_EQ(::GetWindow(owned.m_hWnd, GW_HWNDNEXT), owner.m_hWnd);
    }
    other.DestroyWindow();
    // Goes before its owner, because destroying an owner destroys its owned windows as well.
    owned.DestroyWindow();
    owner.DestroyWindow();
}
