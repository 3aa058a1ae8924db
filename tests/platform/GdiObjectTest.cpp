// GDI object lifetime and description: what DeleteObject refuses, stock objects, GetObject records, and the
// framework wrappers that SelectObject hands back.
#include <gtest/gtest.h>

#include <cwchar>

#include "GdiCanvas.h"
#include "platform/gdi/Dc.h"

using namespace gditest;
using platform::detail::IsLiveGdiObject;

namespace {

// Drives GDI objects through create, select, describe and delete, and checks which steps are
// refused on the way. SelectObject returns the object it replaces, and the tests build on that:
// they keep the returned handle, select it again to release their own object, and only then expect
// DeleteObject to succeed. Handles are also used while still selected or after deletion, so the
// calls have to tell both states from a usable object. The last test goes through the same cycle
// with the CDC, CFont, CPen and CBitmap wrappers, where leaving a scope does the deleting.
TEST(GdiObjects, DeleteRefusesSelectedStaleAndStockObjects) {
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(a, 8, 8);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ oldBitmap = SelectObject(a, bitmap);
    HGDIOBJ oldPen = SelectObject(a, pen);
    EXPECT_EQ(SelectObject(b, bitmap), nullptr) << "a bitmap lives in one DC at a time";
    EXPECT_FALSE(DeleteObject(bitmap)) << "still selected";
    EXPECT_FALSE(DeleteObject(pen)) << "still selected";
    EXPECT_TRUE(IsLiveGdiObject(bitmap));

    EXPECT_EQ(SelectObject(a, oldBitmap), bitmap);
    EXPECT_EQ(SelectObject(a, oldPen), pen);
    EXPECT_NE(SelectObject(b, bitmap), nullptr) << "free to move once let go";
    // The bitmap must leave b before the delete below can succeed; b gets the handle that a
    // started with, which a already holds again.
    SelectObject(b, oldBitmap);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen)) << "a second delete is refused, not a double free";
    EXPECT_EQ(SelectObject(a, pen), nullptr);

    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    EXPECT_EQ(white, GetStockObject(WHITE_BRUSH));
    // Deleting a stock object reports success but does nothing: the handle stays live and keeps
    // its type.
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_TRUE(IsLiveGdiObject(white));
    EXPECT_EQ(GetObjectType(white), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(GetObjectType(a), static_cast<DWORD>(OBJ_MEMDC));

    EXPECT_TRUE(DeleteDC(a));
    EXPECT_FALSE(DeleteDC(a));
    EXPECT_TRUE(DeleteDC(b));
    EXPECT_EQ(FillRect(a, nullptr, white), 0) << "a deleted DC is refused";
}

// An object or a DC found alive a moment ago is not taken for alive once it is deleted, however often it was used.
TEST(GdiObjects, WhatWasDeletedIsRefusedRightAfterItWasUsed) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, HANGUL_CHARSET, 0, 0, 0, 0, L"굴림");
    // Each round ends with the old font back in the DC, so the font is unselected when
    // DeleteObject is reached.
    for (int round = 0; round < 3; ++round) {
        HGDIOBJ old = SelectObject(dc, font);
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(SelectObject(dc, old), font);
    }
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(SelectObject(dc, font), nullptr) << "a deleted font is refused";
    EXPECT_FALSE(DeleteObject(font));
    EXPECT_TRUE(DeleteDC(dc));
    // The stock brush is live, so a null result can only come from the deleted DC.
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), nullptr) << "a deleted DC is refused";
    EXPECT_FALSE(DeleteDC(dc));
}

TEST(GdiObjects, GetObjectDescribesFontsBitmapsBrushesAndPens) {
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, HANGUL_CHARSET, 0, 0, 0, 0, L"굴림");
    // With no buffer, the call returns the size a caller must provide.
    EXPECT_EQ(GetObjectW(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));
    LOGFONTW lf{};
    EXPECT_EQ(GetObjectW(font, sizeof(lf), &lf), static_cast<int>(sizeof(LOGFONTW)));
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfCharSet, HANGUL_CHARSET);
    EXPECT_STREQ(lf.lfFaceName, L"굴림");
    // The reference points into the font object, so it is valid only until the font is deleted at
    // the end of the test.
    const QFont& q = platform::detail::FontOf(font)->font;
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.italic());

    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 30, 20);
    BITMAP bm{};
    EXPECT_EQ(GetObjectW(bitmap, sizeof(bm), &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 30);
    EXPECT_EQ(bm.bmHeight, 20);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // A row is 30 pixels of 4 bytes each, hence 120.
    EXPECT_EQ(bm.bmWidthBytes, 120);

    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    LOGBRUSH lb{};
    GetObjectW(brush, sizeof(lb), &lb);
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));

    HPEN pen = CreatePen(PS_DASH, 1, RGB(4, 5, 6));
    LOGPEN lp{};
    GetObjectW(pen, sizeof(lp), &lp);
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
    EXPECT_EQ(lp.lopnColor, RGB(4, 5, 6));

    // At 32 bits per pixel this would need 40,000,000,000 bytes.
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 100000, 100000), nullptr) << "an impossible size is refused";
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(font), bitmap, brush, pen})
        DeleteObject(o);
}

TEST(GdiObjects, FrameworkWrappersOwnTheirHandlesAndSelectHandsBackThePrevious) {
    Canvas canvas(10, 10);
    CDC dc;
    // Attaching ties the canvas's handle to this wrapper, so FromHandle returns this very object
    // and not a temporary one.
    dc.Attach(canvas.dc);
    EXPECT_EQ(CDC::FromHandle(canvas.dc), &dc);

    // Declared outside the block because the raw handle value is checked after the wrapper that
    // owned it is gone.
    HFONT createdHandle = nullptr;
    {
        CFont first, second;
        // The size is in tenths of a point: 90 is 9 points, and 9 * 96 / 72 gives 12 pixels,
        // negative because it is a character height.
        first.CreatePointFont(90, L"굴림");
        LOGFONTW lf{};
        first.GetLogFont(&lf);
        EXPECT_EQ(lf.lfHeight, -12) << "9 points at 96 pixels per inch";
        second.CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"dotum");
        createdHandle = second.m_hObject;

        CFont* previous = dc.SelectObject(&first);
        ASSERT_NE(previous, nullptr);
        EXPECT_EQ(previous->m_hObject, GetStockObject(DEFAULT_GUI_FONT)) << "a temporary wrapper of the default";
        EXPECT_EQ(dc.SelectObject(&second), &first) << "an attached wrapper comes back as itself";
        EXPECT_EQ(dc.GetCurrentFont(), &second);
        // The default font goes back before the block ends; a font that is still selected cannot
        // be deleted, and the liveness check after the block would fail.
        dc.SelectObject(previous);

        CPen pen(PS_SOLID, 1, kRed);
        CPen* oldPen = dc.SelectObject(&pen);
        ASSERT_NE(oldPen, nullptr);
        EXPECT_EQ(oldPen->m_hObject, GetStockObject(BLACK_PEN));
        dc.SelectObject(oldPen);

        CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
        ASSERT_NE(oldBrush, nullptr);
        // The static type is only CGdiObject, so the cast shows that the returned wrapper was made
        // to match the kind of object it holds.
        EXPECT_NE(dynamic_cast<CBrush*>(oldBrush), nullptr);
        dc.SelectObject(oldBrush);

        CBitmap* current = dc.GetCurrentBitmap();
        ASSERT_NE(current, nullptr);
        BITMAP bm{};
        current->GetBitmap(&bm);
        EXPECT_EQ(bm.bmWidth, 10);
    }
    EXPECT_FALSE(IsLiveGdiObject(createdHandle)) << "the wrapper deleted its font";

    CBitmap bitmap;
    EXPECT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 4, 4));
    CDC memory;
    EXPECT_TRUE(memory.CreateCompatibleDC(&dc));
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.FillSolidRect(0, 0, 4, 4, kBlue);
    dc.BitBlt(0, 0, 4, 4, &memory, 0, 0, SRCCOPY);
    // Releases the bitmap, so that it is no longer selected when the wrappers are destroyed,
    // memory first and then bitmap.
    memory.SelectObject(old);
    // The copy covers pixels 0 to 3 in both directions, so this is its last corner.
    EXPECT_EQ(canvas.At(3, 3), kBlue);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 32);
    EXPECT_FALSE(dc.IsPrinting());
    dc.Detach();  // the canvas owns its DC
}

}  // namespace
