// Fitting, scaling, cropping and centring pictures, checked by sizes and by the colours that land where the
// geometry puts them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/ImageFitting.h"
#include "tests/core/ImageTestSupport.h"
#include "tests/support/GifBytes.h"
#include "tests/support/TempHome.h"

using namespace Gdiplus;
using namespace gdiplus_test;
using namespace image_test;

namespace {

constexpr ARGB kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kYellow = 0xFFFFFF00u;
constexpr ARGB kBackground = 0xFFF5F5F5u;

struct Probe {
    int x, y;
    ARGB colour;
};

void ExpectPixels(Bitmap& bitmap, std::initializer_list<Probe> probes, const char* what) {
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(Pixel(bitmap, p.x, p.y), p.colour))
            << what << " at " << p.x << "," << p.y << ": " << std::hex << Pixel(bitmap, p.x, p.y);
}

TEST(ImageFitting, FitImageIntoCanvasCentresWithoutEnlarging) {
    // A 100 x 50 picture stays its size at (20, 45) on the light background.
    auto small = Quarters(100, 50);
    std::unique_ptr<Bitmap> fitted(FitImageIntoCanvas(small.get(), 140, 140, FALSE, FALSE));
    ASSERT_TRUE(fitted);
    ASSERT_EQ(fitted->GetWidth(), 140u);
    ASSERT_EQ(fitted->GetHeight(), 140u);
    SaveGrab(*fitted, "fit_100x50_into_140.png");
    ExpectPixels(*fitted,
                 {{18, 70, kBackground},
                  {21, 46, kRed},
                  {21, 93, kGreen},
                  {118, 46, kBlue},
                  {118, 93, kYellow},
                  {121, 70, kBackground},
                  {70, 43, kBackground},
                  {70, 96, kBackground}},
                 "100x50");

    // A 280 x 140 picture is halved to 140 x 70 and drawn at (0, 35).
    auto wide = Quarters(280, 140);
    fitted.reset(FitImageIntoCanvas(wide.get(), 140, 140, FALSE, FALSE));
    SaveGrab(*fitted, "fit_280x140_into_140.png");
    ExpectPixels(*fitted,
                 {{70, 33, kBackground},
                  {2, 37, kRed},
                  {2, 102, kGreen},
                  {137, 37, kBlue},
                  {137, 102, kYellow},
                  {70, 106, kBackground}},
                 "280x140");

    // Keeping the background leaves a fresh ARGB canvas transparent around the picture.
    fitted.reset(FitImageIntoCanvas(small.get(), 140, 140, FALSE, TRUE));
    EXPECT_EQ(Alpha(Pixel(*fitted, 5, 5)), 0u);
    EXPECT_TRUE(Near(Pixel(*fitted, 21, 46), kRed));

    // So does the 32-bit canvas, whatever the picture's own format: it is ARGB.
    auto rgbPicture = Quarters(100, 50, PixelFormat24bppRGB);
    fitted.reset(FitImageIntoCanvas(rgbPicture.get(), 140, 140, TRUE, TRUE));
    EXPECT_EQ(fitted->GetPixelFormat(), PixelFormat32bppARGB);
    EXPECT_EQ(Alpha(Pixel(*fitted, 5, 5)), 0u);
    EXPECT_TRUE(Near(Pixel(*fitted, 21, 46), kRed));

    EXPECT_EQ(FitImageIntoCanvas(nullptr, 140, 140, FALSE, FALSE), nullptr);
    // A picture that could not be read gives the bare background.
    Image missing(L"/nonexistent/picture.png");
    fitted.reset(FitImageIntoCanvas(&missing, 20, 10, TRUE, FALSE));
    ASSERT_TRUE(fitted);
    EXPECT_EQ(CountDiffering(*fitted, 0, 0, 20, 10, kBackground), 0);
}

// An animated sticker (a GIF larger than its 70-pixel box, see-through around its figure) is fitted on a 32-bit
// canvas that is not cleared: drawn over a light bubble, its corners show the bubble, never black.
TEST(ImageFitting, AGifStickerFittedOnAKeptBackgroundShowsWhatLiesBehindIt) {
    TempHome home;
    const std::filesystem::path path = home.Root() / "sticker.gif";
    {
        std::ofstream out(path, std::ios::binary);
        const QByteArray gif = vorbel_test::DiscGif(142);
        out.write(gif.constData(), gif.size());
    }
    Image sticker(path.wstring().c_str());
    ASSERT_EQ(sticker.GetLastStatus(), Ok);
    std::unique_ptr<Bitmap> fitted(FitImageIntoCanvas(&sticker, 70, 70, TRUE, TRUE));
    ASSERT_TRUE(fitted);

    auto bubble = Solid(90, 90, 0xFFFFFFFFu);
    {
        Graphics g(bubble.get());
        g.DrawImage(fitted.get(), 10, 10, 70, 70);
    }
    SaveGrab(*bubble, "gif_sticker_over_white.png");
    ExpectPixels(*bubble,
                 {{11, 11, 0xFFFFFFFFu},
                  {78, 11, 0xFFFFFFFFu},
                  {11, 78, 0xFFFFFFFFu},
                  {78, 78, 0xFFFFFFFFu},
                  {45, 45, 0xFF3070C0u},
                  {45, 13, 0xFF3070C0u}},
                 "sticker over white");
}

TEST(ImageFitting, ScaleImageToFitKeepsProportionsAlongTheLongerSide) {
    struct Case {
        int imageWidth, imageHeight, width, height;
        UINT expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {200, 100, 140, 140, 140, 70},   // wider: the width is given
        {100, 200, 140, 140, 70, 140},   // taller: the height is given
        {100, 100, 140, 140, 140, 140},  // square counts as "any other": the height is given
        {300, 7, 45, 45, 45, 1},         // 45 * 7 / 300 = 1.05, cut to 1
        {1000, 1, 45, 45, 45, 1},        // would be 0: one line of pixels stays
        {3, 2, 45, 45, 45, 30},          // small pictures are enlarged
        {90, 60, 45, 30, 45, 30},
    };
    for (const Case& c : cases) {
        auto picture = Quarters(c.imageWidth, c.imageHeight);
        std::unique_ptr<Bitmap> scaled(ScaleImageToFit(picture.get(), c.width, c.height));
        ASSERT_TRUE(scaled) << c.imageWidth << "x" << c.imageHeight;
        EXPECT_EQ(scaled->GetWidth(), c.expectedWidth) << c.imageWidth << "x" << c.imageHeight;
        EXPECT_EQ(scaled->GetHeight(), c.expectedHeight) << c.imageWidth << "x" << c.imageHeight;
    }

    auto picture = Quarters(200, 100);
    std::unique_ptr<Bitmap> scaled(ScaleImageToFit(picture.get(), 140, 140));
    SaveGrab(*scaled, "scale_200x100_to_140.png");
    ExpectPixels(*scaled, {{35, 17, kRed}, {35, 52, kGreen}, {105, 17, kBlue}, {105, 52, kYellow}}, "scaled");

    EXPECT_EQ(ScaleImageToFit(nullptr, 45, 45), nullptr);
    Image missing(L"/nonexistent/picture.png");
    EXPECT_EQ(ScaleImageToFit(&missing, 45, 45), nullptr);
}

TEST(ImageFitting, CropImageToBoxCopiesPixelsWithoutScaling) {
    struct Case {
        const char* name;
        int imageWidth, imageHeight, widthLimit, heightLimit;
        UINT expectedWidth, expectedHeight;
        // Result pixels and the source pixels that must have landed there.
        Probe probes[4];
    };
    // Quarters(w, h): red left-top, green left-bottom, blue right-top, yellow right-bottom.
    const Case cases[] = {
        // Too wide only: keeps the columns from half the excess ((200 - 70) / 2 = 65) on; nothing else applies.
        {"wide", 200, 50, 70, 70, 135, 50, {{34, 10, kRed}, {35, 10, kBlue}, {0, 40, kGreen}, {134, 40, kYellow}}},
        // Too tall only: the same along the rows.
        {"tall", 50, 200, 70, 70, 50, 135, {{10, 34, kRed}, {10, 35, kGreen}, {40, 0, kBlue}, {40, 134, kYellow}}},
        // Larger both ways, wider: the box from column (200 - 100) / 2 = 50, row 0.
        {"landscape", 200, 100, 70, 70, 70, 70, {{49, 10, kRed}, {50, 10, kBlue}, {10, 49, kRed}, {10, 50, kGreen}}},
        // Larger both ways, taller: the box from row (300 - 100) / 2 = 100, column 0.
        {"portrait", 100, 300, 70, 70, 70, 70, {{10, 49, kRed}, {10, 50, kGreen}, {49, 40, kRed}, {50, 40, kBlue}}},
        // Inside the box: an unchanged copy.
        {"inside", 60, 40, 70, 70, 60, 40, {{0, 0, kRed}, {29, 19, kRed}, {30, 20, kYellow}, {59, 39, kYellow}}},
        // Both stages: 60 x 90 in 40 x 100 first loses 10 columns (50 x 90), then the 40 x 100 box is cut from row
        // (90 - 50) / 2 = 20; the box's last 30 rows lie past the picture and stay transparent.
        {"two stages",
         60,
         90,
         40,
         100,
         40,
         100,
         {{19, 0, kRed}, {20, 0, kBlue}, {0, 69, kGreen}, {0, 70, 0x00000000u}}},
    };
    for (const Case& c : cases) {
        auto picture = Quarters(c.imageWidth, c.imageHeight);
        std::unique_ptr<Bitmap> cropped(CropImageToBox(c.widthLimit, picture.get(), c.heightLimit));
        ASSERT_TRUE(cropped) << c.name;
        EXPECT_EQ(cropped->GetWidth(), c.expectedWidth) << c.name;
        EXPECT_EQ(cropped->GetHeight(), c.expectedHeight) << c.name;
        for (const Probe& p : c.probes) {
            // Nearest-neighbour copies: exact colours, no blending at the quarter borders.
            EXPECT_EQ(Pixel(*cropped, p.x, p.y), p.colour) << c.name << " at " << p.x << "," << p.y;
        }
        SaveGrab(*cropped, std::string("crop_") + c.name + ".png");
    }
    EXPECT_EQ(CropImageToBox(70, nullptr, 70), nullptr);
}

TEST(ImageFitting, CenteredSquareOfAnImage) {
    struct Case {
        int width, height;
        RectF expected;
    };
    const Case cases[] = {
        {200, 100, RectF(50, 0, 100, 100)},
        {100, 200, RectF(0, 50, 100, 100)},
        {80, 80, RectF(0, 0, 80, 80)},
        {101, 100, RectF(0.5f, 0, 100, 100)},
    };
    for (const Case& c : cases) {
        auto picture = Solid(c.width, c.height, kRed);
        const RectF square = GetCenteredSquare(picture.get());
        EXPECT_TRUE(square.Equals(c.expected)) << c.width << "x" << c.height << ": " << square.X << "," << square.Y
                                               << " " << square.Width << "x" << square.Height;
    }
    EXPECT_TRUE(GetCenteredSquare(nullptr).Equals(RectF()));
}

}  // namespace
