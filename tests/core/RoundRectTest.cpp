// Rounded rectangles by pixels: fills inside, outlines on the edges, corners left alone.
#include <gtest/gtest.h>

#include "core/RoundRect.h"
#include "tests/core/ImageTestSupport.h"

using namespace Gdiplus;
using namespace gdiplus_test;
using namespace image_test;

namespace {

constexpr ARGB kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

struct Probe {
    int x, y;
    ARGB colour;
};

TEST(RoundRect, PaintRoundRectFillsAndOutlinesInPixels) {
    struct Case {
        const char* name;
        Rect rect;
        int radius;
        Probe probes[6];
    };
    const Case cases[] = {
        // The outline runs through the first and last columns and rows of the rectangle.
        {"radius 3",
         Rect(10, 5, 60, 40),
         3,
         {{40, 25, kRed}, {40, 5, kBlue}, {69, 25, kBlue}, {40, 44, kBlue}, {10, 5, kWhite}, {70, 25, kWhite}}},
        {"radius 10",
         Rect(10, 5, 60, 40),
         10,
         {{40, 25, kRed}, {10, 25, kBlue}, {11, 6, kWhite}, {68, 43, kWhite}, {40, 45, kWhite}, {40, 4, kWhite}}},
        // No radius: square corners on the outline.
        {"radius 0",
         Rect(10, 5, 60, 40),
         0,
         {{10, 5, kBlue}, {69, 5, kBlue}, {69, 44, kBlue}, {10, 44, kBlue}, {40, 25, kRed}, {70, 45, kWhite}}},
        // The arcs never grow past the rectangle's smaller side.
        {"radius 100",
         Rect(10, 5, 30, 20),
         100,
         {{25, 15, kRed}, {10, 5, kWhite}, {39, 24, kWhite}, {25, 5, kBlue}, {41, 15, kWhite}, {25, 26, kWhite}}},
    };
    for (const Case& c : cases) {
        Bitmap canvas(80, 50, PixelFormat32bppARGB);
        Graphics graphics(&canvas);
        graphics.Clear(Color(kWhite));
        graphics.SetPageUnit(UnitPoint);
        SolidBrush brush{Color(kRed)};
        PaintRoundRect(&graphics, Color(kBlue), c.rect, c.radius, &brush);
        EXPECT_EQ(graphics.GetPageUnit(), UnitPoint) << c.name;
        SaveGrab(canvas, std::string("paint_round_rect_") + std::to_string(c.radius) + ".png");
        for (const Probe& p : c.probes)
            EXPECT_EQ(Pixel(canvas, p.x, p.y), p.colour) << c.name << " at " << p.x << "," << p.y;
    }

    // Without a brush only the outline is drawn.
    Bitmap canvas(80, 50, PixelFormat32bppARGB);
    Graphics graphics(&canvas);
    graphics.Clear(Color(kWhite));
    PaintRoundRect(&graphics, Color(kBlue), Rect(10, 5, 60, 40), 3, nullptr);
    EXPECT_EQ(Pixel(canvas, 40, 25), kWhite);
    EXPECT_EQ(Pixel(canvas, 40, 5), kBlue);
}

TEST(RoundRect, DrawAndFillRoundRectShareOneOutline) {
    Bitmap canvas(80, 60, PixelFormat32bppARGB);
    Graphics graphics(&canvas);
    graphics.Clear(Color(kWhite));
    SolidBrush brush{Color(kRed)};
    FillRoundRect(&graphics, &brush, 10, 10, 60, 40, 20);
    Pen pen(Color(kBlue), 1);
    DrawRoundRect(&graphics, &pen, 10, 10, 60, 40, 20);
    SaveGrab(canvas, "draw_fill_round_rect.png");

    const Probe probes[] = {
        {40, 30, kRed},    // inside
        {40, 10, kBlue},   // top edge
        {10, 30, kBlue},   // left edge
        {70, 30, kBlue},   // right edge: the outline lies on x + width
        {40, 50, kBlue},   // bottom edge
        {11, 11, kWhite},  // corners outside the arcs
        {69, 11, kWhite}, {11, 49, kWhite}, {69, 49, kWhite}, {40, 8, kWhite},  // outside
        {72, 30, kWhite},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(Pixel(canvas, p.x, p.y), p.colour) << p.x << "," << p.y;
}

}  // namespace
