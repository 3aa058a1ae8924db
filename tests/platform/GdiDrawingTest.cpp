// Fills, frames, lines and shapes land on exactly the pixels the platform's rules give; clipping, saved states and
// window/viewport origins move and cut them as they should.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "GdiCanvas.h"
#include "platform/gdi/Dc.h"

using namespace gditest;

namespace {

// Checks GDI drawing pixel by pixel on small canvases, mostly through tables that pair a drawing
// or set-up function with the pixels it must produce. Shape cases draw something themselves, while
// clip cases only prepare the DC and leave a common oversized fill to reveal what the clip and
// origins let through. The remaining tests cover the framework's DC wrapper, coordinate conversion
// and the system-coloured edges and controls. Probes sit on both sides of a boundary where they
// can, so a shape one pixel too large or too small fails.
struct ShapeCase {
    const char* name;
    std::function<void(HDC)> draw;
    std::vector<Probe> probes;
};

// Takes over the pen and brush: callers create them in the argument list and never delete them.
// The old objects are selected back before the deletion, since a selected pen or brush must not be
// deleted. Stock objects may be passed too, because DeleteObject does them no harm.
void WithObjects(HDC dc, HGDIOBJ pen, HGDIOBJ brush, const std::function<void()>& draw) {
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    draw();
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(GdiDrawing, ShapesCoverExactlyThePlatformsPixels) {
    const ShapeCase cases[] = {
        {"fill rect: right and bottom exclusive",
         [](HDC dc) {
             RECT r{2, 2, 6, 5};
             HBRUSH b = CreateSolidBrush(kRed);
             FillRect(dc, &r, b);
             DeleteObject(b);
         },
         {{2, 2, kRed}, {5, 4, kRed}, {6, 4, kWhite}, {5, 5, kWhite}, {1, 2, kWhite}}},
        {"frame rect: one pixel inside the rectangle",
         [](HDC dc) {
             // The frame runs along columns 2 and 7 and rows 2 and 6, the outermost pixels still
             // inside the exclusive right and bottom.
             RECT r{2, 2, 8, 7};
             HBRUSH b = CreateSolidBrush(kBlue);
             FrameRect(dc, &r, b);
             DeleteObject(b);
         },
         {{2, 2, kBlue}, {7, 2, kBlue}, {7, 6, kBlue}, {2, 6, kBlue}, {3, 3, kWhite}, {8, 2, kWhite}, {7, 7, kWhite}}},
        {"rectangle with a 1-pixel pen",
         [](HDC dc) {
             // The pen outlines columns 10 to 15 and rows 10 to 14, and the brush fills what lies
             // within, from (11,11) to (14,13).
             WithObjects(dc, CreatePen(PS_SOLID, 1, kBlack), CreateSolidBrush(kGreen),
                         [&] { Rectangle(dc, 10, 10, 16, 15); });
         },
         {{10, 10, kBlack},
          {15, 14, kBlack},
          {15, 10, kBlack},
          {11, 11, kGreen},
          {14, 13, kGreen},
          {16, 10, kWhite},
          {10, 15, kWhite}}},
        {"rectangle with a null pen is one pixel smaller",
         [](HDC dc) {
             // Without a pen the fill gives up the last column and row that an outline would have
             // taken, ending at (14,13) rather than (15,14).
             WithObjects(dc, GetStockObject(NULL_PEN), CreateSolidBrush(kGreen),
                         [&] { Rectangle(dc, 10, 10, 16, 15); });
         },
         {{10, 10, kGreen}, {14, 13, kGreen}, {15, 13, kWhite}, {14, 14, kWhite}}},
        {"inside-frame pen of width 3",
         [](HDC dc) {
             // The whole pen width stays within the bounds: columns 20 to 22 and 27 to 29 are red
             // and the interior begins at 23. A pen centred on the edge would also colour pixels
             // outside.
             WithObjects(dc, CreatePen(PS_INSIDEFRAME, 3, kRed), GetStockObject(NULL_BRUSH),
                         [&] { Rectangle(dc, 20, 2, 30, 12); });
         },
         {{20, 2, kRed},
          {22, 4, kRed},
          {23, 5, kWhite},
          {29, 11, kRed},
          {27, 9, kRed},
          {26, 8, kWhite},
          {30, 11, kWhite}}},
        {"line leaves out its end point",
         [](HDC dc) {
             MoveToEx(dc, 2, 20, nullptr);
             LineTo(dc, 8, 20);
         },
         {{2, 20, kBlack}, {7, 20, kBlack}, {8, 20, kWhite}}},
        {"dotted pen: three on, three off, gaps untouched when transparent",
         [](HDC dc) {
             SetBkMode(dc, TRANSPARENT);
             // From x 2 the pattern is on for 2 to 4, off for 5 to 7 and on again from 8. White at
             // 5 and 7 shows that the gaps let the canvas through.
             WithObjects(dc, CreatePen(PS_DOT, 1, kBlack), GetStockObject(NULL_BRUSH), [&] {
                 MoveToEx(dc, 2, 25, nullptr);
                 LineTo(dc, 14, 25);
             });
         },
         {{2, 25, kBlack}, {4, 25, kBlack}, {5, 25, kWhite}, {7, 25, kWhite}, {8, 25, kBlack}}},
        {"dotted pen gaps take the background colour when opaque",
         [](HDC dc) {
             // Same line as in the case before, but the opaque mode paints the gaps, so x 5 turns
             // blue instead of staying white.
             SetBkMode(dc, OPAQUE);
             SetBkColor(dc, kBlue);
             WithObjects(dc, CreatePen(PS_DOT, 1, kBlack), GetStockObject(NULL_BRUSH), [&] {
                 MoveToEx(dc, 2, 25, nullptr);
                 LineTo(dc, 14, 25);
             });
         },
         {{2, 25, kBlack}, {5, 25, kBlue}, {8, 25, kBlack}}},
        {"invert rect",
         [](HDC dc) {
             RECT r{30, 20, 33, 23};
             InvertRect(dc, &r);
         },
         {{30, 20, kBlack}, {32, 22, kBlack}, {33, 22, kWhite}}},
        {"xor pen once colours, twice restores",
         [](HDC dc) {
             // Red xor white clears the red channel and gives (0,255,255). Row 28 is drawn once
             // and keeps that colour; row 29 is drawn twice, and the second pass brings white
             // back.
             SetROP2(dc, R2_XORPEN);
             WithObjects(dc, CreatePen(PS_SOLID, 1, kRed), GetStockObject(NULL_BRUSH), [&] {
                 MoveToEx(dc, 0, 28, nullptr);
                 LineTo(dc, 10, 28);
                 MoveToEx(dc, 0, 29, nullptr);
                 LineTo(dc, 10, 29);
                 MoveToEx(dc, 0, 29, nullptr);
                 LineTo(dc, 10, 29);
             });
         },
         {{3, 28, RGB(0, 255, 255)}, {3, 29, kWhite}}},
        {"not-destination fills a shape by inverting",
         [](HDC dc) {
             // R2_NOT inverts the destination and ignores the brush colour, so the red brush
             // leaves black on white. With a null pen the 5x5 rectangle fills only 0 to 3, hence
             // white at (4,4).
             SetROP2(dc, R2_NOT);
             WithObjects(dc, GetStockObject(NULL_PEN), CreateSolidBrush(kRed), [&] { Rectangle(dc, 0, 0, 5, 5); });
         },
         {{0, 0, kBlack}, {3, 3, kBlack}, {4, 4, kWhite}}},
        {"ellipse fills its middle, not its corners",
         [](HDC dc) {
             WithObjects(dc, GetStockObject(NULL_PEN), CreateSolidBrush(kRed), [&] { Ellipse(dc, 0, 0, 11, 11); });
         },
         {{5, 5, kRed}, {0, 0, kWhite}, {9, 9, kWhite}, {1, 5, kRed}}},
        {"polygon fills its inside",
         [](HDC dc) {
             // The slanted side is the line x + y = 50: (21,21) adds up to 42 and is inside,
             // (28,28) to 56 and is outside.
             POINT pts[] = {{20, 20}, {30, 20}, {20, 30}};
             WithObjects(dc, GetStockObject(NULL_PEN), CreateSolidBrush(kBlue), [&] { Polygon(dc, pts, 3); });
         },
         {{21, 21, kBlue}, {28, 28, kWhite}}},
        {"pixels",
         [](HDC dc) {
             // SetPixel returns the colour it set. Column 400 is far off the 40-wide canvas, where
             // GetPixel must report CLR_INVALID instead of a colour.
             EXPECT_EQ(SetPixel(dc, 7, 7, kRed), kRed);
             EXPECT_EQ(GetPixel(dc, 7, 7), kRed);
             EXPECT_EQ(GetPixel(dc, 400, 7), CLR_INVALID);
         },
         {{7, 7, kRed}, {8, 7, kWhite}}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new canvas also means a new DC. The cases leave their background mode, background
        // colour and raster operation set, and these would leak into the next case if the DC were
        // shared.
        Canvas canvas(40, 32);
        c.draw(canvas.dc);
        for (const Probe& p : c.probes) {
            EXPECT_EQ(canvas.At(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
        }
    }
}

TEST(GdiDrawing, Draw3dRectAndFillSolidRectFollowTheFramework) {
    Canvas canvas(12, 10);
    // FromHandle returns a temporary wrapper that does not own the DC. It is usable only until
    // DeleteTempMap at the end of the test.
    CDC* dc = CDC::FromHandle(canvas.dc);
    // Position and size, not corners: columns 2 to 6 and rows 2 to 5. The first colour takes the
    // top and left sides but stops one pixel short, so the corners (6,2) and (2,5) belong to the
    // second colour.
    dc->Draw3dRect(2, 2, 5, 4, kRed, kBlue);
    const Probe probes[] = {{2, 2, kRed},  {5, 2, kRed},  {6, 2, kBlue},  {2, 4, kRed},
                            {2, 5, kBlue}, {6, 5, kBlue}, {3, 3, kWhite}, {7, 2, kWhite}};
    for (const Probe& p : probes)
        EXPECT_EQ(canvas.At(p.x, p.y), p.colour) << p.x << "," << p.y;
    // The fill goes through the background colour, which stays set.
    EXPECT_EQ(dc->GetBkColor(), kBlue);
    // Frees the wrapper while the canvas still holds its DC; a framework program would do this in
    // its idle loop, which does not run here.
    CDC::DeleteTempMap();
}

struct ClipCase {
    const char* name;
    std::function<void(HDC)> setup;
    std::vector<Probe> probes;
};

TEST(GdiDrawing, ClipsSavedStatesAndOriginsCutAndMoveTheFill) {
    const ClipCase cases[] = {
        {"exclude",
         [](HDC dc) { ExcludeClipRect(dc, 5, 5, 10, 10); },
         {{4, 4, kRed}, {5, 5, kWhite}, {9, 9, kWhite}, {10, 10, kRed}}},
        {"intersect",
         [](HDC dc) { IntersectClipRect(dc, 5, 5, 10, 10); },
         {{4, 4, kWhite}, {5, 5, kRed}, {9, 9, kRed}, {10, 10, kWhite}}},
        {"elliptic region",
         [](HDC dc) {
             HRGN r = CreateEllipticRgn(0, 0, 21, 21);
             SelectClipRgn(dc, r);
             DeleteObject(r);  // the DC keeps its own copy
         },
         {{10, 10, kRed}, {0, 0, kWhite}, {20, 20, kWhite}}},
        {"region minus rectangle",
         [](HDC dc) {
             // The clip starts as columns 0 to 19, and RGN_DIFF takes 0 to 9 away. Only 10 to 19
             // remain, so both 5 and 25 stay white.
             IntersectClipRect(dc, 0, 0, 20, 20);
             HRGN r = CreateRectRgn(0, 0, 10, 20);
             ExtSelectClipRgn(dc, r, RGN_DIFF);
             DeleteObject(r);
         },
         {{5, 5, kWhite}, {15, 5, kRed}, {25, 5, kWhite}}},
        {"restore the last save",
         [](HDC dc) {
             SaveDC(dc);
             IntersectClipRect(dc, 0, 0, 5, 5);
             // A negative number counts back from the newest save, so -1 undoes the intersection
             // and the fill reaches the whole canvas again.
             EXPECT_TRUE(RestoreDC(dc, -1));
         },
         {{4, 4, kRed}, {20, 20, kRed}}},
        {"restore a numbered save drops the later ones",
         [](HDC dc) {
             // SaveDC returns the depth of the stack, counted from 1, and each save records the
             // state before the exclusion that follows it.
             EXPECT_EQ(SaveDC(dc), 1);
             ExcludeClipRect(dc, 0, 0, 5, 5);
             EXPECT_EQ(SaveDC(dc), 2);
             ExcludeClipRect(dc, 10, 10, 15, 15);
             EXPECT_EQ(SaveDC(dc), 3);
             EXPECT_TRUE(RestoreDC(dc, 2));  // back to "first rectangle excluded"
             // Restoring save 2 removed saves 2 and 3 and left only save 1. Asking for 2 again, or
             // for two steps back, must therefore fail and leave the clip as it is: (2,2) still
             // excluded, (12,12) open.
             EXPECT_FALSE(RestoreDC(dc, 2));
             EXPECT_FALSE(RestoreDC(dc, -2));
         },
         {{2, 2, kWhite}, {12, 12, kRed}}},
        {"window origin moves drawing and clip rectangles alike",
         [](HDC dc) {
             // Logical (10,10) now falls on device (0,0), so the excluded rectangle covers device
             // pixels 0 and 1 in both directions.
             SetWindowOrgEx(dc, 10, 10, nullptr);
             ExcludeClipRect(dc, 10, 10, 12, 12);
         },
         {{0, 0, kWhite}, {1, 1, kWhite}, {2, 2, kRed}}},
        {"clip regions stay in device coordinates",
         [](HDC dc) {
             // If the region followed the viewport origin it would cover 5 to 7. Red at (0,0)
             // shows that it did not move, unlike the rectangles given to ExcludeClipRect.
             SetViewportOrgEx(dc, 5, 5, nullptr);
             HRGN r = CreateRectRgn(0, 0, 3, 3);
             SelectClipRgn(dc, r);
             DeleteObject(r);
         },
         {{0, 0, kRed}, {2, 2, kRed}, {3, 3, kWhite}}},
        {"offset clip",
         [](HDC dc) {
             IntersectClipRect(dc, 0, 0, 4, 4);
             OffsetClipRgn(dc, 10, 0);
         },
         {{0, 0, kWhite}, {10, 0, kRed}, {13, 3, kRed}, {14, 3, kWhite}}},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(40, 30);
        c.setup(canvas.dc);
        HBRUSH red = CreateSolidBrush(kRed);
        // Large enough to cover the canvas under any origin set in the table. With the window
        // origin at 10 it still spans device -110 to 90, so a white pixel can only come from the
        // clip.
        RECT all{-100, -100, 100, 100};
        FillRect(canvas.dc, &all, red);
        DeleteObject(red);
        for (const Probe& p : c.probes)
            EXPECT_EQ(canvas.At(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
    }
}

TEST(GdiDrawing, OriginsTranslateBetweenLogicalAndDevicePoints) {
    Canvas canvas(40, 30);
    // Device equals logical minus window origin plus viewport origin, here x + 3 and y + 5.
    SetViewportOrgEx(canvas.dc, 5, 5, nullptr);
    SetWindowOrgEx(canvas.dc, 2, 0, nullptr);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{2, 0, 4, 2};  // device (5,5)-(7,7)
    FillRect(canvas.dc, &r, red);
    DeleteObject(red);
    EXPECT_EQ(canvas.At(5, 5), kRed);
    EXPECT_EQ(canvas.At(6, 6), kRed);
    EXPECT_EQ(canvas.At(4, 5), kWhite);
    EXPECT_EQ(canvas.At(7, 7), kWhite);

    // Logical x 2 and 0 become device 5 and 3, and converting back must return the starting value.
    POINT pts[] = {{2, 0}, {0, 0}};
    LPtoDP(canvas.dc, pts, 2);
    EXPECT_EQ(pts[0].x, 5);
    EXPECT_EQ(pts[1].x, 3);
    DPtoLP(canvas.dc, pts, 2);
    EXPECT_EQ(pts[1].x, 0);

    RECT box{};
    // The clip box comes back in logical units: the 40x30 device area shifted by -3 and -5 gives
    // (-3,-5) to (37,25).
    EXPECT_EQ(GetClipBox(canvas.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, -3);
    EXPECT_EQ(box.top, -5);
    EXPECT_EQ(box.right, 37);
    EXPECT_EQ(box.bottom, 25);
    POINT previous{};
    // The out parameter receives the origin from before the move, (2,0). The next call reuses the
    // variable to read the new one, (3,1).
    OffsetWindowOrgEx(canvas.dc, 1, 1, &previous);
    EXPECT_EQ(previous.x, 2);
    GetWindowOrgEx(canvas.dc, &previous);
    EXPECT_EQ(previous.y, 1);
}

TEST(GdiDrawing, EdgesAndFrameControlsUseTheSystemColours) {
    Canvas canvas(40, 30);
    RECT edge{0, 0, 10, 10};
    // A sunken edge is two pixels thick, an outer and an inner line in different colours.
    // BF_ADJUST shrinks the rectangle by that thickness, from 0..10 to 2..8, leaving the area for
    // the contents.
    DrawEdge(canvas.dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    EXPECT_EQ(canvas.At(0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(canvas.At(9, 9), GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF);
    EXPECT_EQ(canvas.At(1, 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(canvas.At(8, 8), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(edge.left, 2);
    EXPECT_EQ(edge.bottom, 8);

    RECT grip{20, 10, 36, 26};
    DrawFrameControl(canvas.dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    // The ridges sit in the bottom-right triangle; the top-left corner stays plain face colour.
    EXPECT_EQ(canvas.CountOtherThan(GetSysColor(COLOR_BTNFACE), QRect(20, 10, 6, 6)), 0);
    // QRect takes a width and height, unlike RECT, so this is the bottom-right quarter of the
    // 16x16 grip.
    EXPECT_GT(canvas.CountOtherThan(GetSysColor(COLOR_BTNFACE), QRect(28, 18, 8, 8)), 8);

    RECT focus{2, 20, 12, 26};
    DrawFocusRect(canvas.dc, &focus);
    EXPECT_GT(canvas.CountOtherThan(kWhite, QRect(2, 20, 10, 6)), 0);
    // The focus rectangle is drawn by xor, so the same call a second time erases it and must leave
    // no pixel changed.
    DrawFocusRect(canvas.dc, &focus);
    EXPECT_EQ(canvas.CountOtherThan(kWhite, QRect(2, 20, 10, 6)), 0);
    canvas.Save("frames");
}

}  // namespace
