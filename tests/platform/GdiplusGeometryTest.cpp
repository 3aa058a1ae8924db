// Geometry of the GDI+ layer: rectangle rules, matrix order, and regions combined and converted to GDI regions.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdiplus/Gdiplus.h"

using namespace Gdiplus;

TEST(GdiplusGeometry, RectanglesExcludeTheirRightAndBottomEdges) {
    // The rectangle holds x from 10 to 14 and y from 20 to 23; 15 and 24 are the first values
    // outside.
    Rect r(10, 20, 5, 4);
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_TRUE(r.Contains(14, 23));
    EXPECT_FALSE(r.Contains(15, 23));
    EXPECT_FALSE(r.Contains(14, 24));
    Rect c;
    // The overlap starts at the larger left and top, 12 and 22, and ends at the smaller right and
    // bottom, 15 and 24, which leaves 3 x 2.
    EXPECT_TRUE(Rect::Intersect(c, r, Rect(12, 22, 10, 10)));
    EXPECT_TRUE(c.Equals(Rect(12, 22, 3, 2)));
    EXPECT_FALSE(Rect::Intersect(c, r, Rect(15, 20, 5, 5)));  // touching is not overlapping
    // Each side moves outwards, so the size grows by twice the amount: width 5 + 2 = 7 and height
    // 4 + 4 = 8.
    r.Inflate(1, 2);
    EXPECT_TRUE(r.Equals(Rect(9, 18, 7, 8)));
    // One side of zero length is enough to make the area empty.
    EXPECT_TRUE(RectF(0, 0, 0, 5).IsEmptyArea());
    Color color;
    // A COLORREF keeps red in its lowest byte and has no alpha, so the conversion swaps red and
    // blue and sets alpha to 255. The way back drops the alpha.
    color.SetFromCOLORREF(RGB(1, 2, 3));
    EXPECT_EQ(color.GetValue(), 0xFF010203u);
    EXPECT_EQ(Color(0x80, 1, 2, 3).ToCOLORREF(), RGB(1, 2, 3));
}

TEST(GdiplusGeometry, MatrixPrependAppliesFirstAndAppendLast) {
    struct Case {
        MatrixOrder order;
        PointF expected;
    };
    // Translate by (10, 0), then rotate 90 degrees clockwise: prepending the rotation turns first.
    const Case cases[] = {{MatrixOrderPrepend, PointF(10, 1)}, {MatrixOrderAppend, PointF(0, 11)}};
    for (const Case& c : cases) {
        Matrix m;
        m.Translate(10, 0);
        // With y pointing down, turning (1, 0) first gives (0, 1), which then moves to (10, 1).
        // Moving first gives (11, 0), which turns to (0, 11).
        m.Rotate(90, c.order);
        PointF p(1, 0);
        m.TransformPoints(&p);
        EXPECT_NEAR(p.X, c.expected.X, 1e-4) << c.order;
        EXPECT_NEAR(p.Y, c.expected.Y, 1e-4) << c.order;
    }
    Matrix spin;
    // Half a turn about (5, 5) carries the origin to (10, 10). The inverse then takes the same
    // point back, so p must not be reset between the two steps.
    spin.RotateAt(180, PointF(5, 5));
    PointF p(0, 0);
    spin.TransformPoints(&p);
    EXPECT_NEAR(p.X, 10, 1e-4);
    EXPECT_NEAR(p.Y, 10, 1e-4);
    ASSERT_EQ(spin.Invert(), Ok);
    spin.TransformPoints(&p);
    EXPECT_NEAR(p.X, 0, 1e-4);
    // The four scaling and rotating terms are zero, so the determinant is 0 and no inverse exists,
    // whatever the translation.
    Matrix flat(0, 0, 0, 0, 1, 1);
    EXPECT_EQ(flat.Invert(), InvalidParameter);
}

TEST(GdiplusGeometry, RegionsCombineAndConvertToGdiRegions) {
    struct Probe {
        int x, y;
        bool inside;
    };
    struct Case {
        const char* name;
        CombineMode mode;
        std::vector<Probe> probes;
    };
    // (0,0,10,10) combined with (5,5,10,10).
    const Case cases[] = {
        {"intersect", CombineModeIntersect, {{5, 5, true}, {9, 9, true}, {4, 4, false}, {10, 10, false}}},
        {"union", CombineModeUnion, {{0, 0, true}, {14, 14, true}, {12, 2, false}, {15, 15, false}}},
        {"exclude", CombineModeExclude, {{0, 0, true}, {9, 4, true}, {5, 5, false}, {12, 12, false}}},
        {"xor", CombineModeXor, {{0, 0, true}, {14, 14, true}, {7, 7, false}}},
        {"complement", CombineModeComplement, {{14, 14, true}, {0, 0, false}, {7, 7, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Region region(Rect(0, 0, 10, 10));
        const Rect other(5, 5, 10, 10);
        switch (c.mode) {
            case CombineModeIntersect:
                region.Intersect(other);
                break;
            case CombineModeUnion:
                region.Union(other);
                break;
            case CombineModeExclude:
                region.Exclude(other);
                break;
            case CombineModeXor:
                region.Xor(other);
                break;
            // Complement keeps the part of the other rectangle that lies outside the region, the
            // reverse of exclude: (14, 14) stays and (0, 0) goes.
            default:
                region.Complement(other);
                break;
        }
        HRGN hrgn = region.GetHRGN(nullptr);
        auto* gdi = dynamic_cast<GdiRegion*>(hrgn);
        ASSERT_NE(gdi, nullptr);
        for (const Probe& p : c.probes) {
            // The same points are tried on the region and on its GDI copy, so a conversion that
            // shifts or grows an edge by one pixel shows up at probes such as (9, 9) and (10, 10).
            EXPECT_EQ(region.IsVisible(p.x, p.y) != FALSE, p.inside) << p.x << "," << p.y;
            EXPECT_EQ(gdi->region.contains(QPoint(p.x, p.y)), p.inside) << "GDI region " << p.x << "," << p.y;
        }
        // The handle is turned back into a region while the GDI object still exists. The test owns
        // that object and deletes it at the end of each round.
        Region back(hrgn);
        EXPECT_TRUE(back.Equals(&region, nullptr));
        delete gdi;
    }

    // A new region covers the whole plane. No GDI region can stand for that, so the conversion
    // gives a null handle, yet a rectangle can still be cut out of it.
    Region infinite;
    EXPECT_TRUE(infinite.IsInfinite(nullptr));
    EXPECT_EQ(infinite.GetHRGN(nullptr), nullptr);
    infinite.Exclude(Rect(0, 0, 10, 10));
    EXPECT_FALSE(infinite.IsVisible(3, 3));
    EXPECT_TRUE(infinite.IsVisible(-1000, 3));
    Region empty;
    empty.MakeEmpty();
    EXPECT_TRUE(empty.IsEmpty(nullptr));
}
