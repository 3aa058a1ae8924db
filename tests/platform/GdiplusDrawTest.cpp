// Drawing with the GDI+ layer, checked by pixels: sliced and stretched pictures, colour matrices, gradients, pen
// joins, the platform's pixel centres, clipping with transforms, and drawing through a device context.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tests/platform/GdiplusTestSupport.h"

using namespace Gdiplus;
using namespace gdiplus_test;

// The strip is drawn in three parts onto a canvas 58 pixels wide: columns 0-3 and 9-12 go across
// at their own size, and columns 4-8 are stretched tenfold to fill 4-53. Both ends must therefore
// stay exact in every mode, and just the middle may differ between nearest neighbour and bicubic.
TEST(GdiplusDraw, ThreeSliceStretchIsExactWithNearestNeighbourBlendsOtherwiseAndLeavesNoGap) {
    // 4 + 5 + 4 columns, each a different colour.
    Bitmap slices(13, 4, PixelFormat32bppARGB);
    std::vector<ARGB> columns;
    for (int x = 0; x < 13; ++x) {
        // Red climbs to 240 and green falls to 15 at x = 12, so neither overflows a BYTE. Red
        // steps by 20, so a mix halfway between neighbours is no palette colour: columns 4 and 5
        // have red 80 and 100, and their middle, 90, occurs nowhere.
        columns.push_back(Color::MakeARGB(255, BYTE(20 * x), BYTE(255 - 20 * x), BYTE(x % 2 ? 200 : 40)));
        for (int y = 0; y < 4; ++y)
            slices.SetPixel(x, y, Color(columns.back()));
    }
    struct Case {
        InterpolationMode mode;
        PixelOffsetMode offset;
        bool exact;
    };
    for (const Case c : {Case{InterpolationModeNearestNeighbor, PixelOffsetModeHalf, true},
                         Case{InterpolationModeHighQualityBicubic, PixelOffsetModeHalf, false},
                         Case{InterpolationModeHighQualityBicubic, PixelOffsetModeDefault, false}}) {
        SCOPED_TRACE(std::to_string(int(c.mode)) + " " + std::to_string(int(c.offset)));
        Bitmap canvas(58, 4, PixelFormat32bppARGB);
        Graphics g(&canvas);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        g.SetInterpolationMode(c.mode);
        g.SetPixelOffsetMode(c.offset);
        g.DrawImage(&slices, Rect(0, 0, 4, 4), 0, 0, 4, 4, UnitPixel);
        g.DrawImage(&slices, Rect(4, 0, 50, 4), 4, 0, 5, 4, UnitPixel);
        g.DrawImage(&slices, Rect(54, 0, 4, 4), 9, 0, 4, 4, UnitPixel);
        // The third case is also inexact, so without this condition it would overwrite the picture
        // saved by the second.
        if (c.offset == PixelOffsetModeHalf)
            SaveGrab(canvas, c.exact ? "three-slice-nearest.png" : "three-slice-smooth.png");
        // The stretched middle covers its first and last rows and columns, whatever the pixel-offset mode.
        for (const auto& [x, y] : {std::pair{4, 0}, std::pair{4, 3}, std::pair{53, 0}, std::pair{53, 3}, std::pair{30, 0}})
            EXPECT_EQ(Pixel(canvas, x, y) >> 24, 255u) << x << "," << y;

        // The end pieces are not scaled, so even bicubic filtering must return the source colours
        // unchanged.
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(canvas, x, 2), columns[x]) << x;
        // Canvas column 54 shows source column 9, hence the offset of 45; column 57 shows column
        // 12.
        for (int x = 54; x < 58; ++x)
            EXPECT_EQ(Pixel(canvas, x, 2), columns[x - 45]) << x;
        int blended = 0;
        for (int x = 4; x < 54; ++x) {
            const ARGB p = Pixel(canvas, x, 2);
            if (c.exact) {
                // Ten canvas columns share each source column: x = 13 gives 4 + 9 / 10 = 4, x = 14
                // gives 5, and x = 53 gives 8.
                EXPECT_EQ(p, columns[4 + (x - 4) / 10]) << x;
            } else {
                // A pixel counts as blended when it equals none of the thirteen source colours.
                blended += std::find(columns.begin(), columns.end(), p) == columns.end();
            }
        }
        if (!c.exact) {
            EXPECT_GT(blended, 10);
        }
    }
}

TEST(GdiplusDraw, ImageAttributesApplyTheColourMatrixAndKeyPerPixel) {
    Bitmap red(10, 10, PixelFormat32bppARGB);
    {
        // The inner scope ends the Graphics before the bitmap serves as a source picture.
        Graphics g(&red);
        g.Clear(Color(0xFFFF0000u));
    }
    // Rows stand for the incoming red, green, blue, alpha and a constant 1; columns stand for the
    // outgoing channels. The 0.5 on the diagonal turns alpha 255 into 127.5, which is why alpha is
    // compared with a tolerance of 1.
    ColorMatrix halfAlpha = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0.5f, 0}, {0, 0, 0, 0, 1}}};
    // Red dropped, blue added, alpha halved.
    ColorMatrix redToBlue = {{{0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0.5f, 0}, {0, 0, 1, 0, 1}}};
    struct Case {
        const char* name;
        const ColorMatrix* matrix;
        bool key;
        ARGB expected;
    };
    const Case cases[] = {
        {"alpha x 0.5", &halfAlpha, false, 0x80FF0000u},
        {"red to blue, alpha x 0.5", &redToBlue, false, 0x800000FFu},
        {"colour key on red", nullptr, true, 0x00000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageAttributes attributes;
        if (c.matrix)
            attributes.SetColorMatrix(c.matrix, ColorMatrixFlagsDefault, ColorAdjustTypeBitmap);
        // The key is a range per channel. Pure red fits it, with FF between F0 and FF and both
        // zeros between 00 and 10, so the pixel must vanish.
        if (c.key)
            attributes.SetColorKey(Color(0xFFF00000u), Color(0xFFFF1010u));
        Bitmap canvas(10, 10, PixelFormat32bppARGB);
        Graphics g(&canvas);
        ASSERT_EQ(g.DrawImage(&red, Rect(0, 0, 10, 10), 0, 0, 10, 10, UnitPixel, &attributes), Ok);
        const ARGB p = Pixel(canvas, 5, 5);
        EXPECT_NEAR(Channel(p, 24), Channel(c.expected, 24), 1);
        // A fully transparent pixel has no visible colour, so its colour channels are compared
        // just for the cases that leave some alpha.
        if (Channel(c.expected, 24)) {
            EXPECT_EQ(p & 0x00FFFFFFu, c.expected & 0x00FFFFFFu);
        }
    }
}

TEST(GdiplusDraw, LinearGradientEndsAndMiddleMatchThePlatformAndTileBeyond) {
    const ARGB c1 = 0xFF0000FFu, c2 = 0xFFFF0000u;
    struct Probe {
        int x, y;
        double t;  // share of the second colour
    };
    struct Case {
        const char* file;
        LinearGradientMode mode;
        std::vector<Probe> probes;
    };
    // The probe at y = 75 lies beyond the 60 pixel brush and shows that the gradient starts again
    // instead of mirroring: 75 - 60 = 15, and 15 / 60 = 0.25, where a mirrored tile would give
    // 0.75.
    const Case cases[] = {
        {"vertical", LinearGradientModeVertical, {{5, 0, 0}, {5, 30, 0.5}, {5, 59, 59 / 60.0}, {5, 75, 0.25}}},
        {"horizontal", LinearGradientModeHorizontal, {{0, 5, 0}, {30, 5, 0.5}, {59, 5, 59 / 60.0}}},
        {"forward-diagonal", LinearGradientModeForwardDiagonal, {{0, 0, 0}, {59, 0, 0.5}, {0, 59, 0.5}, {59, 59, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Bitmap canvas(80, 80, PixelFormat32bppARGB);
        Graphics g(&canvas);
        // The brush rectangle is smaller than the canvas, so the fill below also paints the area
        // where the gradient repeats.
        LinearGradientBrush brush(Rect(0, 0, 60, 60), Color(c1), Color(c2), c.mode);
        g.FillRectangle(&brush, 0, 0, 80, 80);
        SaveGrab(canvas, std::string("gradient-") + c.file + ".png");
        for (const Probe& p : c.probes) {
            const ARGB px = Pixel(canvas, p.x, p.y);
            // The diagonal probes use rounded shares. At (59, 59) the true share is about 118 /
            // 120, so red is about 251 where 255 is expected, which a tolerance of 2 would reject.
            const int tolerance = c.mode == LinearGradientModeForwardDiagonal ? 5 : 2;
            // The first colour is pure blue and the second pure red, so red measures t and blue
            // measures 1 - t. At t = 0.25 that is about 64 and 191.
            EXPECT_NEAR(Channel(px, 16), 255 * p.t, tolerance) << p.x << "," << p.y;
            EXPECT_NEAR(Channel(px, 0), 255 * (1 - p.t), tolerance) << p.x << "," << p.y;
            EXPECT_EQ(Channel(px, 24), 255);
        }
    }
}

TEST(GdiplusDraw, PenLineJoinShapesTheOuterCorner) {
    struct Case {
        LineJoin join;
        bool cornerFilled;
    };
    // The pen reaches 5 pixels to each side of the corner at (30, 30). Pixel (34, 34) is about 5.7
    // away, outside a round join, and its coordinates add up to 68, past the bevel's edge at 65.
    // The miter alone fills the square out to 35.
    for (const Case c : {Case{LineJoinRound, false}, Case{LineJoinMiter, true}, Case{LineJoinBevel, false}}) {
        SCOPED_TRACE(int(c.join));
        Bitmap canvas(50, 50, PixelFormat32bppARGB);
        Graphics g(&canvas);
        Pen pen(Color(0xFF000000u), 10);
        pen.SetAlignment(PenAlignmentCenter);
        pen.SetLineJoin(c.join);
        // The line runs right and then up, which puts the outer side of the corner at the lower
        // right, where the two pixels are read.
        const Point points[] = {Point(5, 30), Point(30, 30), Point(30, 5)};
        ASSERT_EQ(g.DrawLines(&pen, points, 3), Ok);
        if (c.join == LineJoinRound)
            SaveGrab(canvas, "pen-round-join.png");
        EXPECT_EQ(Pixel(canvas, 32, 32), 0xFF000000u);  // inside the stroke near the corner
        EXPECT_EQ(Pixel(canvas, 34, 34) == 0xFF000000u, c.cornerFilled);
    }
}

TEST(GdiplusDraw, PixelCentresFollowSmoothingAndPixelOffsetModes) {
    struct Case {
        SmoothingMode smoothing;
        PixelOffsetMode offset;
        int alphaAtLeftEdge;  // pixel 2
        int alphaPastRight;   // pixel 12
    };
    // The rectangle spans 2 to 12. In the default offset mode pixel 2 reaches from 1.5 to 2.5 and
    // pixel 12 from 11.5 to 12.5, so antialiasing covers half of each. With the half offset pixel
    // 2 reaches from 2 to 3 and is fully covered, while pixel 12 lies outside.
    const Case cases[] = {
        {SmoothingModeNone, PixelOffsetModeDefault, 255, 0},
        {SmoothingModeAntiAlias, PixelOffsetModeDefault, 128, 128},  // the platform's blurred edges
        {SmoothingModeAntiAlias, PixelOffsetModeHalf, 255, 0},
    };
    for (const Case& c : cases) {
        Bitmap canvas(16, 16, PixelFormat32bppARGB);
        Graphics g(&canvas);
        g.SetSmoothingMode(c.smoothing);
        g.SetPixelOffsetMode(c.offset);
        SolidBrush black(Color(0xFF000000u));
        g.FillRectangle(&black, 2, 2, 10, 10);
        EXPECT_NEAR(Channel(Pixel(canvas, 2, 6), 24), c.alphaAtLeftEdge, 1) << c.smoothing << "/" << c.offset;
        EXPECT_NEAR(Channel(Pixel(canvas, 12, 6), 24), c.alphaPastRight, 1) << c.smoothing << "/" << c.offset;
        // One pixel well inside and one just outside must not depend on the modes, since even in
        // the default mode pixel 1 ends at 1.5.
        EXPECT_EQ(Channel(Pixel(canvas, 7, 6), 24), 255);
        EXPECT_EQ(Channel(Pixel(canvas, 1, 6), 24), 0);
    }
}

TEST(GdiplusDraw, CompositingModeDecidesWhetherAlphaBlendsOrReplaces) {
    struct Case {
        CompositingMode mode;
        ARGB expected;
    };
    // Blending half-transparent black over opaque red keeps alpha at 255 and leaves red at about
    // 255 * 127 / 255 = 127. Copying discards the red and stores the brush colour with its alpha
    // of 0x80.
    for (const Case c : {Case{CompositingModeSourceOver, 0xFF800000u}, Case{CompositingModeSourceCopy, 0x80000000u}}) {
        Bitmap canvas(4, 4, PixelFormat32bppARGB);
        Graphics g(&canvas);
        g.Clear(Color(0xFFFF0000u));
        g.SetCompositingMode(c.mode);
        SolidBrush halfBlack(Color(0x80000000u));
        g.FillRectangle(&halfBlack, 0, 0, 4, 4);
        const ARGB p = Pixel(canvas, 2, 2);
        EXPECT_EQ(Channel(p, 24), Channel(c.expected, 24)) << c.mode;
        EXPECT_NEAR(Channel(p, 16), Channel(c.expected, 16), 1) << c.mode;
    }
}

TEST(GdiplusDraw, ClipFollowsTheTransformAndSaveRestoresBoth) {
    Bitmap canvas(40, 40, PixelFormat32bppARGB);
    Graphics g(&canvas);
    SolidBrush red(Color(0xFFFF0000u)), blue(Color(0xFF0000FFu));
    // The state is saved before the transform and clip change, so that restoring it later undoes
    // both at once.
    const GraphicsState initial = g.Save();
    g.TranslateTransform(10, 5);
    // The clip is given in translated coordinates and so covers device pixels (10, 5) up to, but
    // not including, (20, 15). GetClipBounds reports it in the translated coordinates again.
    g.SetClip(Rect(0, 0, 10, 10));
    RectF bounds;
    g.GetClipBounds(&bounds);
    EXPECT_TRUE(bounds.Equals(RectF(0, 0, 10, 10)));
    // The fill is far larger than the canvas, so the clip alone decides which pixels change: 10 x
    // 10 = 100.
    g.FillRectangle(&red, -100, -100, 1000, 1000);
    EXPECT_EQ(CountDiffering(canvas, 0, 0, 40, 40, 0), 100);
    EXPECT_EQ(Pixel(canvas, 10, 5), 0xFFFF0000u);
    EXPECT_EQ(Pixel(canvas, 19, 14), 0xFFFF0000u);
    EXPECT_EQ(Pixel(canvas, 20, 14), 0u);

    g.SetClip(Rect(5, 5, 10, 10), CombineModeExclude);  // leaves the top-left 5x5 of (0,0,10,10) and two strips
    // Clear obeys the clip as well. Pixel (16, 11) is (6, 6) in translated coordinates, inside the
    // excluded part, and keeps its red.
    g.Clear(Color(0xFF00FF00u));
    EXPECT_EQ(Pixel(canvas, 10, 5), 0xFF00FF00u);
    EXPECT_EQ(Pixel(canvas, 16, 11), 0xFFFF0000u);

    g.Restore(initial);
    Matrix m;
    g.GetTransform(&m);
    EXPECT_TRUE(m.IsIdentity());
    // This square appears at (32, 32) just when both clip and translation are gone: the old clip
    // would hide it, and the translation would move it to x = 40, off the canvas.
    g.FillRectangle(&blue, 30, 30, 5, 5);
    EXPECT_EQ(Pixel(canvas, 32, 32), 0xFF0000FFu);
}

TEST(GdiplusDraw, TextureBrushTilesFromTheBrushOrigin) {
    Bitmap tile(2, 2, PixelFormat32bppARGB);
    tile.SetPixel(0, 0, Color(0xFF111111u));
    tile.SetPixel(1, 0, Color(0xFF222222u));
    tile.SetPixel(0, 1, Color(0xFF333333u));
    tile.SetPixel(1, 1, Color(0xFF444444u));
    TextureBrush brush(&tile);
    // Moving the brush one pixel right makes canvas column x show tile column (x - 1) modulo 2.
    // Pixel (5, 3) thus takes tile pixel (0, 1), and column 0 takes tile column 1, which shows
    // that tiling also runs to the left of the origin.
    brush.TranslateTransform(1, 0);
    Bitmap canvas(8, 8, PixelFormat32bppARGB);
    Graphics g(&canvas);
    GraphicsPath ellipse;
    // The path holds a plain rectangle as large as the canvas, so no curved edge affects the
    // pixels read below.
    ellipse.AddRectangle(Rect(0, 0, 8, 8));
    g.FillPath(&brush, &ellipse);
    EXPECT_EQ(Pixel(canvas, 1, 0), 0xFF111111u);
    EXPECT_EQ(Pixel(canvas, 2, 0), 0xFF222222u);
    EXPECT_EQ(Pixel(canvas, 5, 3), 0xFF333333u);
    EXPECT_EQ(Pixel(canvas, 0, 0), 0xFF222222u);
}

TEST(GdiplusDraw, GraphicsOnDeviceContextDrawsAtItsOriginAndReportsTheArea) {
    QImage surface(40, 40, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::white);
    auto dc = std::make_unique<HDC__>();
    dc->target = &surface;
    dc->deviceOrigin = QPoint(10, 20);
    {
        // The Graphics ends with this scope, before the surface is read.
        Graphics g(dc.get());
        SolidBrush red(Color(0xFFFF0000u));
        ASSERT_EQ(g.FillRectangle(&red, 0, 0, 5, 5), Ok);
    }
    // Five pixels from the origin (10, 20) end at (14, 24), so x = 15 and x = 9 must still be
    // white.
    EXPECT_EQ(surface.pixel(10, 20), 0xFFFF0000u);
    EXPECT_EQ(surface.pixel(14, 24), 0xFFFF0000u);
    EXPECT_EQ(surface.pixel(15, 24), 0xFFFFFFFFu);
    EXPECT_EQ(surface.pixel(9, 20), 0xFFFFFFFFu);
    EXPECT_TRUE(dc->dirty);
    // The recorded area may be larger than the square drawn, but it must not miss part of it.
    EXPECT_TRUE(dc->dirtyRect.contains(QRect(10, 20, 5, 5)));
    // Qt needs a painter to end before the image it paints on is destroyed, and the surface is a
    // local of this test.
    platform::detail::EndPainter(&surface);
}
