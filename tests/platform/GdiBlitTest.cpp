// Block transfers: source rectangles, stretching and mirroring, every raster operation by its truth table, constant
// and per-pixel alpha, colour keys, and DIB sections whose bits the caller writes directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "GdiCanvas.h"

using namespace gditest;

namespace {

// Draws small block transfers between memory DCs and compares chosen pixels of the target with
// colours worked out by hand. Solid fills prepare the sources, and the table-driven tests give
// each case a new target, so pixels that a transfer must leave alone still hold a known
// background. Where a test needs the raw pixel memory, a DIB section stands in for the ordinary
// canvas, and its bits are written or read directly while GDI works on the same bitmap through its
// DC.
void Fill(HDC dc, RECT r, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// A 20x20 source: red, green / blue, black quadrants.
void PaintQuadrants(Canvas& source) {
    Fill(source.dc, {0, 0, 10, 10}, kRed);
    Fill(source.dc, {10, 0, 20, 10}, kGreen);
    Fill(source.dc, {0, 10, 10, 20}, kBlue);
    Fill(source.dc, {10, 10, 20, 20}, kBlack);
}

// Targets start white, so a white probe marks a pixel the copy must not reach. In the first case
// source columns 12 to 16 land on 1 to 5, which leaves (6,6) untouched.
TEST(GdiBlit, CopiesTheSourceRectangleStretchedOrMirrored) {
    Canvas source(20, 20);
    PaintQuadrants(source);
    struct Case {
        const char* name;
        int x, y, w, h, xs, ys, ws, hs;
        std::vector<Probe> probes;
    };
    // Scaled probes map back by the size ratio: at twice the width, target x 19 comes from source
    // 9 (red) and x 21 from source 10 (green). With x 19 and width -20 the copy runs leftwards
    // over columns 19 to 0, so target 19 shows source column 0 (red) and target 0 shows source
    // column 19 (green).
    const Case cases[] = {
        {"plain copy of a part", 1, 1, 5, 5, 12, 2, 5, 5, {{1, 1, kGreen}, {5, 5, kGreen}, {6, 6, kWhite}}},
        {"across the quadrants", 0, 0, 4, 4, 8, 8, 4, 4, {{0, 0, kRed}, {2, 0, kGreen}, {0, 2, kBlue}, {3, 3, kBlack}}},
        {"twice as wide", 0, 0, 40, 10, 0, 0, 20, 5, {{19, 5, kRed}, {21, 5, kGreen}, {39, 9, kGreen}}},
        {"half size", 0, 0, 10, 10, 0, 0, 20, 20, {{2, 2, kRed}, {7, 2, kGreen}, {2, 7, kBlue}, {7, 7, kBlack}}},
        {"mirrored by a negative width", 19, 0, -20, 10, 0, 0, 20, 10, {{0, 5, kGreen}, {19, 5, kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas target(40, 20);
        // Equal sizes take BitBlt, which has no source extent. A negative width differs from its
        // positive source width, so the mirrored case goes through StretchBlt.
        if (c.ws == c.w && c.hs == c.h) {
            ASSERT_TRUE(BitBlt(target.dc, c.x, c.y, c.w, c.h, source.dc, c.xs, c.ys, SRCCOPY));
        } else {
            ASSERT_TRUE(StretchBlt(target.dc, c.x, c.y, c.w, c.h, source.dc, c.xs, c.ys, c.ws, c.hs, SRCCOPY));
        }
        for (const Probe& p : c.probes)
            EXPECT_EQ(target.At(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

TEST(GdiBlit, AVeryTallCopyTakesOnlyWhatLandsInsideTheClip) {
    Canvas source(20, 20);
    PaintQuadrants(source);
    Canvas target(40, 20);
    // The clip's right and bottom are exclusive, so columns 12 to 29 and rows 3 to 14 can change.
    IntersectClipRect(target.dc, 12, 3, 30, 15);
    // Far more rows than either bitmap has; the copy is cut to the clip, each pixel from its own source place.
    ASSERT_TRUE(BitBlt(target.dc, 2, -1, 30, 1000000, source.dc, 0, 0, SRCCOPY));
    SelectClipRgn(target.dc, nullptr);
    // With the target origin at (2,-1), target (x,y) reads source (x-2,y+1): (12,3) reads (10,4),
    // green, and (12,11) reads (10,12), black. (29,5) would read column 27 of a source 20 wide,
    // and black is expected there. (11,5) and (20,16) lie just outside the clip and stay white.
    const Probe probes[] = {{12, 3, kGreen},  {12, 11, kBlack}, {11, 5, kWhite}, {29, 5, kBlack},
                            {20, 14, kBlack}, {20, 16, kWhite}, {13, 14, kBlack}};
    for (const Probe& p : probes)
        EXPECT_EQ(target.At(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST(GdiBlit, RasterOperationsCombinePatternSourceAndDestination) {
    // The red bytes 0x0F, 0x33 and 0xAA between them hold all eight combinations of destination,
    // source and pattern bits, so that one channel exercises an operation's whole truth table.
    // SRCINVERT, for example, must give 0x33 ^ 0x0F = 0x3C there.
    const COLORREF d = RGB(0x0F, 0xF0, 0x55);
    const COLORREF s = RGB(0x33, 0x33, 0xF0);
    const COLORREF p = RGB(0xAA, 0x0F, 0x81);
    struct Case {
        const char* name;
        DWORD rop;
        COLORREF expected;
    };
    // Inverting a COLORREF also sets its unused high byte, so the inverted values are masked to 24
    // bits before they are compared.
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, s},
        {"SRCPAINT", SRCPAINT, s | d},
        {"SRCAND", SRCAND, s & d},
        {"SRCINVERT", SRCINVERT, s ^ d},
        {"SRCERASE", SRCERASE, s & (~d & 0xFFFFFF)},
        {"NOTSRCCOPY", NOTSRCCOPY, ~s & 0xFFFFFF},
        {"DSTINVERT", DSTINVERT, ~d & 0xFFFFFF},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, 0xFFFFFF},
        {"PATCOPY", PATCOPY, p},
        {"PATINVERT", PATINVERT, p ^ d},
        {"MERGECOPY", MERGECOPY, p & s},
    };
    Canvas source(4, 4, s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas target(4, 4, d);
        // The pattern operand is whatever brush the target DC has selected. The old brush goes
        // back before the deletion, because a brush must not be deleted while a DC still holds it.
        HBRUSH brush = CreateSolidBrush(p);
        HGDIOBJ old = SelectObject(target.dc, brush);
        // The 2x2 transfer covers (1,1) to (2,2), so (3,3) shows whether the operation spilled
        // over its edge.
        BitBlt(target.dc, 1, 1, 2, 2, source.dc, 0, 0, c.rop);
        SelectObject(target.dc, old);
        DeleteObject(brush);
        EXPECT_EQ(target.At(1, 1), c.expected);
        EXPECT_EQ(target.At(2, 2), c.expected);
        EXPECT_EQ(target.At(3, 3), d);
    }
}

// A 32-bit DIB section of premultiplied pixels, written directly through its bits.
struct Dib {
    Dib(int width, int height, bool topDown) : w(width), h(height) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height in the header asks for top-down rows, a positive one for bottom-up
        // rows.
        info.bmiHeader.biHeight = topDown ? -height : height;
        info.bmiHeader.biPlanes = 1;
        // At 32 bits a pixel, a row is a whole number of 4-byte units and has no padding. That is
        // what lets Bits index with row * w + x; a narrower format would need a computed stride.
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    // The bitmap must leave the DC before it is deleted, so the old one is selected back first.
    ~Dib() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Row in the bits' own order: row 0 is the top of a top-down DIB and the bottom of a bottom-up one.
    std::uint32_t& Bits(int x, int row) { return static_cast<std::uint32_t*>(bits)[row * w + x]; }
    int w, h;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    // Points into memory that belongs to the bitmap and must not be used or freed once the bitmap
    // is deleted. It stays null if the section could not be created, so the tests assert on it
    // before writing.
    void* bits = nullptr;
};

TEST(GdiBlit, AlphaBlendWithConstantAndPerPixelAlpha) {
    Dib source(4, 1, true);
    ASSERT_NE(source.bits, nullptr);
    source.Bits(0, 0) = 0xFFFF0000u;  // opaque red
    source.Bits(1, 0) = 0x80800000u;  // half-transparent red, premultiplied
    source.Bits(2, 0) = 0x00000000u;  // fully transparent
    source.Bits(3, 0) = 0x80800000u;
    struct Case {
        const char* name;
        BYTE constant;
        BYTE format;
        std::vector<Probe> probes;
    };
    // Worked over white: pixel 1 has alpha 128 and premultiplied red 128, so red is 128 + 127 =
    // 255 while green and blue keep 127. A constant of 128 on top halves the source again to about
    // 64, leaving 191 of the white. Without AC_SRC_ALPHA the transparent pixel 2 counts as plain
    // black and darkens white to 127.
    const Case cases[] = {
        {"per-pixel alpha",
         255,
         AC_SRC_ALPHA,
         {{0, 0, kRed}, {1, 0, RGB(255, 127, 127)}, {2, 0, kWhite}, {3, 0, RGB(255, 127, 127)}}},
        {"constant alpha ignores the source alpha", 128, 0, {{0, 0, RGB(255, 127, 127)}, {2, 0, RGB(127, 127, 127)}}},
        {"both together", 128, AC_SRC_ALPHA, {{0, 0, RGB(255, 127, 127)}, {1, 0, RGB(255, 191, 191)}, {2, 0, kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas target(4, 1);
        BLENDFUNCTION blend{AC_SRC_OVER, 0, c.constant, c.format};
        ASSERT_TRUE(AlphaBlend(target.dc, 0, 0, 4, 1, source.dc, 0, 0, 4, 1, blend));
        for (const Probe& p : c.probes) {
            const COLORREF got = target.At(p.x, p.y);
            // One step of tolerance per channel allows for different rounding in the blend's
            // divisions.
            EXPECT_NEAR(GetRValue(got), GetRValue(p.colour), 1) << p.x;
            EXPECT_NEAR(GetGValue(got), GetGValue(p.colour), 1) << p.x;
            EXPECT_NEAR(GetBValue(got), GetBValue(p.colour), 1) << p.x;
        }
    }
    Canvas target(4, 1);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // Columns 2 to 5 are asked of a source 4 wide; the call must fail rather than blend the part
    // that exists.
    EXPECT_FALSE(AlphaBlend(target.dc, 0, 0, 4, 1, source.dc, 2, 0, 4, 1, blend)) << "source outside its bitmap";
}

TEST(GdiBlit, TransparentBltSkipsTheKeyColour) {
    Canvas source(4, 1, RGB(255, 0, 255));
    SetPixel(source.dc, 1, 0, kBlue);
    Canvas target(8, 2, kGreen);
    // Both axes double, so source pixel 1 covers target columns 2 and 3 in both rows. The other
    // source pixels match the key and leave the green background showing.
    ASSERT_TRUE(TransparentBlt(target.dc, 0, 0, 8, 2, source.dc, 0, 0, 4, 1, RGB(255, 0, 255)));
    EXPECT_EQ(target.At(0, 0), kGreen);
    EXPECT_EQ(target.At(2, 1), kBlue);
    EXPECT_EQ(target.At(3, 0), kBlue);
    EXPECT_EQ(target.At(4, 0), kGreen);
}

TEST(GdiBlit, DibSectionBitsFollowTheRowOrder) {
    for (bool topDown : {true, false}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        Dib dib(3, 4, topDown);
        ASSERT_NE(dib.bits, nullptr);
        std::memset(dib.bits, 0xFF, 3 * 4 * 4);  // white, opaque
        dib.Bits(1, 0) = 0xFFFF0000u;            // red in the bits' first row
        Canvas target(3, 4);
        ASSERT_TRUE(BitBlt(target.dc, 0, 0, 3, 4, dib.dc, 0, 0, SRCCOPY));
        // Bits row r appears on screen row r when top-down and on row 3 - r when bottom-up, so the
        // red pixel of row 0 shows at the top or at the bottom.
        const int firstRowOnScreen = topDown ? 0 : 3;
        EXPECT_EQ(target.At(1, firstRowOnScreen), kRed);
        EXPECT_EQ(target.At(1, 3 - firstRowOnScreen), kWhite);

        // GDI drawing into the DIB shows in the caller's bits at once.
        Fill(dib.dc, {0, 0, 3, 1}, kBlue);
        const int topRowInBits = topDown ? 0 : 3;
        // Pixels in the bits are 0xAARRGGBB, so blue is the low byte, whereas a COLORREF keeps
        // blue in its third byte. The mask drops the high byte, which is not under test.
        EXPECT_EQ(dib.Bits(2, topRowInBits) & 0xFFFFFFu, 0x0000FFu);

        // GetDIBits asks for bottom-up rows here, whatever the DIB's own order.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 3;
        info.bmiHeader.biHeight = 4;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        std::uint32_t rows[12] = {};
        EXPECT_EQ(GetDIBits(dib.dc, dib.bitmap, 0, 4, rows, &info, DIB_RGB_COLORS), 4);
        // Index 3 * 3 + 2 is the third pixel of the fourth row returned.
        EXPECT_EQ(rows[3 * 3 + 2] & 0xFFFFFFu, 0x0000FFu);  // last row is the top: blue
    }
}

}  // namespace
