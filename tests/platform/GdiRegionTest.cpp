// Regions: the platform's rounded and elliptic shapes (one pixel short on the right and bottom), polygons with both
// fill modes, every combine mode with its result type, and painting regions.
#include <gtest/gtest.h>

#include "GdiCanvas.h"
#include "platform/gdi/Rgn.h"

using namespace gditest;

namespace {

// Checks region geometry by probing single pixels, then checks what painting a region leaves on a
// canvas. Two table-driven tests share this record: a row lists points with the expected answer,
// and a loop compares them with PtInRegion. Probes sit on both sides of an edge where possible,
// because right and bottom bounds are exclusive and an error of one pixel would otherwise go
// unnoticed. The remaining tests use the CRgn wrapper and the fill, frame, paint and invert calls.
struct Inside {
    int x;
    int y;
    bool inside;
};

TEST(GdiRegion, ShapesContainTheirPixels) {
    const POINT triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    // A five-pointed star drawn in one stroke: its centre is crossed twice.
    const POINT star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    struct Case {
        const char* name;
        HRGN region;
        std::vector<Inside> points;
    };
    // The regions are created while the table is initialised, and the loop deletes each one after
    // probing it. A rectangle from 0 to 10 holds pixel 9 but not 10, while a round rectangle from
    // 0 to 20 ends at 18 and an ellipse from 0 to 11 ends at 9. The star's centre is enclosed
    // twice: an even count is outside under ALTERNATE, a nonzero one is inside under WINDING.
    const Case cases[] = {
        {"rectangle", CreateRectRgn(0, 0, 10, 10), {{0, 0, true}, {9, 9, true}, {10, 9, false}, {9, 10, false}}},
        {"reversed rectangle", CreateRectRgn(10, 10, 0, 0), {{0, 0, true}, {9, 9, true}, {10, 10, false}}},
        {"round rectangle corners",
         CreateRoundRectRgn(0, 0, 20, 20, 10, 10),
         {{0, 0, false},
          {2, 0, false},
          {5, 0, true},
          {0, 10, true},
          {10, 10, true},
          {18, 10, true},
          {19, 10, false},
          {10, 18, true},
          {10, 19, false},
          {18, 18, false}}},
        {"round rectangle with tiny corners is a rectangle minus the last row and column",
         CreateRoundRectRgn(0, 0, 10, 10, 1, 1),
         {{0, 0, true}, {8, 8, true}, {9, 8, false}}},
        {"ellipse",
         CreateEllipticRgn(0, 0, 11, 11),
         {{5, 5, true}, {0, 0, false}, {0, 5, true}, {9, 5, true}, {10, 5, false}, {5, 9, true}, {9, 9, false}}},
        {"triangle", CreatePolygonRgn(triangle, 3, ALTERNATE), {{1, 1, true}, {8, 1, true}, {8, 8, false}}},
        {"star, alternate", CreatePolygonRgn(star, 5, ALTERNATE), {{10, 3, true}, {10, 10, false}}},
        {"star, winding", CreatePolygonRgn(star, 5, WINDING), {{10, 3, true}, {10, 10, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.region, nullptr);
        for (const Inside& p : c.points)
            EXPECT_EQ(PtInRegion(c.region, p.x, p.y) != 0, p.inside) << p.x << "," << p.y;
        DeleteObject(c.region);
    }
}

TEST(GdiRegion, CombineModesGiveTheirAreaAndType) {
    struct Case {
        const char* name;
        RECT b;
        int mode;
        int type;
        RECT box;
        std::vector<Inside> points;
    };
    // The first operand is always the square from 0 to 10. With b from 5 to 15, XOR leaves two
    // strips, 0 to 5 and 10 to 15, so the type is complex although the box is one rectangle; OR
    // merges into a single rectangle and stays simple. COPY ignores b.
    const Case cases[] = {
        {"and", {5, 0, 15, 10}, RGN_AND, SIMPLEREGION, {5, 0, 10, 10}, {{4, 5, false}, {5, 5, true}}},
        {"or", {5, 0, 15, 10}, RGN_OR, SIMPLEREGION, {0, 0, 15, 10}, {{0, 5, true}, {14, 5, true}}},
        {"xor", {5, 0, 15, 10}, RGN_XOR, COMPLEXREGION, {0, 0, 15, 10}, {{2, 5, true}, {7, 5, false}, {12, 5, true}}},
        {"diff", {5, 0, 15, 10}, RGN_DIFF, SIMPLEREGION, {0, 0, 5, 10}, {{4, 5, true}, {5, 5, false}}},
        {"copy", {5, 0, 15, 10}, RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {{0, 0, true}}},
        {"and of disjoint", {20, 0, 30, 10}, RGN_AND, NULLREGION, {0, 0, 0, 0}, {{0, 0, false}}},
        {"or of disjoint", {20, 0, 30, 10}, RGN_OR, COMPLEXREGION, {0, 0, 30, 10}, {{15, 5, false}, {25, 5, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HRGN a = CreateRectRgn(0, 0, 10, 10);
        HRGN b = CreateRectRgnIndirect(&c.b);
        // CombineRgn writes into an existing region, so an empty one is made first.
        HRGN out = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.type);
        RECT box{};
        EXPECT_EQ(GetRgnBox(out, &box), c.type);
        EXPECT_TRUE(EqualRect(&box, &c.box));
        for (const Inside& p : c.points)
            EXPECT_EQ(PtInRegion(out, p.x, p.y) != 0, p.inside) << p.x << "," << p.y;
        // The destination may be one of the sources.
        EXPECT_EQ(CombineRgn(a, a, b, c.mode), c.type);
        // By now a has been overwritten with its own result, which is why both operands are built
        // afresh for each row.
        EXPECT_TRUE(EqualRgn(a, out));
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(out);
    }
    // A missing destination gives ERROR, which is distinct from the NULLREGION of an empty result.
    EXPECT_EQ(CombineRgn(nullptr, nullptr, nullptr, RGN_OR), ERROR);
}

TEST(GdiRegion, MovingTestingAndWrapping) {
    CRgn region;
    region.CreateRectRgn(0, 0, 4, 4);
    EXPECT_EQ(region.OffsetRgn(10, 5), SIMPLEREGION);
    EXPECT_TRUE(region.PtInRegion(10, 5));
    EXPECT_FALSE(region.PtInRegion(9, 5));
    // After the move the region spans (10,5) to (14,9). The first rectangle starts on its last
    // pixel, (13,8); the second starts at the exclusive corner and shares no pixel.
    RECT touching{13, 8, 20, 20}, apart{14, 9, 20, 20};
    EXPECT_TRUE(region.RectInRegion(&touching));
    EXPECT_FALSE(region.RectInRegion(&apart));
    // Replaces the area outright, so the earlier offset is gone and the right edge is 2.
    region.SetRectRgn(1, 1, 2, 2);
    RECT box{};
    region.GetRgnBox(&box);
    EXPECT_EQ(box.right, 2);

    CRgn copy;  // combining into a wrapper without a region creates one
    EXPECT_EQ(copy.CopyRgn(&region), SIMPLEREGION);
    EXPECT_TRUE(copy.EqualRgn(&region));
    CRgn joined;
    CRgn other;
    other.CreateEllipticRgn(0, 0, 10, 10);
    // An ellipse is not a single rectangle, so the union is complex.
    EXPECT_EQ(joined.CombineRgn(&region, &other, RGN_OR), COMPLEXREGION);
}

TEST(GdiRegion, FillFramePaintAndInvert) {
    Canvas canvas(30, 12);
    HRGN region = CreateRectRgn(2, 2, 10, 10);
    HBRUSH red = CreateSolidBrush(kRed);
    HBRUSH blue = CreateSolidBrush(kBlue);
    FillRgn(canvas.dc, region, red);
    // The frame is 2 pixels wide at the sides and 1 high at top and bottom, drawn inside the
    // region: columns 2 and 3 turn blue, but of the top rows only row 2, so (5,3) stays red.
    FrameRgn(canvas.dc, region, blue, 2, 1);
    EXPECT_EQ(canvas.At(2, 2), kBlue);
    EXPECT_EQ(canvas.At(3, 5), kBlue);
    EXPECT_EQ(canvas.At(4, 5), kRed);
    EXPECT_EQ(canvas.At(5, 3), kRed);
    EXPECT_EQ(canvas.At(5, 2), kBlue);
    EXPECT_EQ(canvas.At(10, 5), kWhite);

    OffsetRgn(region, 15, 0);
    // PaintRgn takes no brush argument and uses the one selected in the DC; the old brush is put
    // back so that blue can be deleted later.
    HGDIOBJ old = SelectObject(canvas.dc, blue);
    PaintRgn(canvas.dc, region);
    SelectObject(canvas.dc, old);
    EXPECT_EQ(canvas.At(17, 2), kBlue);
    InvertRgn(canvas.dc, region);
    // Inverting flips each channel: blue (0,0,255) becomes (255,255,0).
    EXPECT_EQ(canvas.At(17, 2), RGB(255, 255, 0));
    canvas.Save("regions");
    DeleteObject(region);
    DeleteObject(red);
    DeleteObject(blue);
}

}  // namespace
