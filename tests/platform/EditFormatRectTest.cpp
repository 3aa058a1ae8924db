// A multi-line edit field's formatting rectangle: moved with EM_SETRECT, read back with EM_GETRECT, and the text
// drawn inside it.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/windows/Controls.h"
#include "tests/support/WindowTesting.h"

namespace {

// The left-most column of the grab's area that holds a dark (text) pixel, or -1.
int FirstInkColumn(const QImage& image, const QRect& area) {
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return x;
    return -1;
}

TEST(EditFormatRect, TheTextMovesWithTheFormattingRectangle) {
    CWnd host;
    ASSERT_TRUE(
        host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, 10, 10, 240, 120, nullptr, nullptr));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, CRect(0, 0, 200, 100), &host, 1029));
    edit.SetWindowText(L"WWWW");
    const int before = FirstInkColumn(testing_support::Grab(host.m_hWnd), QRect(0, 0, 200, 100));
    ASSERT_GE(before, 0);

    CRect format;
    edit.SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(format, CRect(0, 0, 200, 100));
    format.OffsetRect(6, 7);
    edit.SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
    CRect after;
    edit.SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&after));
    EXPECT_EQ(after, CRect(6, 7, 200, 100)) << "the rectangle is kept inside the field";
    const QImage grab = testing_support::Grab(host.m_hWnd);
    testing_support::SaveGrab(grab, QStringLiteral("platform-edit-format-rect"));
    EXPECT_EQ(FirstInkColumn(grab, QRect(0, 0, 200, 100)), before + 6);
    host.DestroyWindow();
}

}  // namespace
