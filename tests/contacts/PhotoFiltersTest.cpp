// The photo editor's pixel filters by numbers: grey scale and negative, the 3 x 3 convolutions and their border,
// the displacements with sources outside the picture, pixelate's blocks, water and time warp at the edges, and the
// adjustable effects' neutral values and directions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/ImageEffect.h"
#include "platform/gdiplus/PhotoFilters.h"

using namespace Gdiplus;

namespace {

// A 24-bit bitmap whose pixel (x, y) has the colour paint(x, y) (0xRRGGBB).
std::unique_ptr<Bitmap> Painted(int width, int height, const std::function<ARGB(int, int)>& paint) {
    auto bitmap = std::make_unique<Bitmap>(width, height, PixelFormat24bppRGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->SetPixel(x, y, Color(0xFF000000 | paint(x, y)));
    return bitmap;
}

ARGB At(Bitmap* bitmap, int x, int y) {
    Color c;
    bitmap->GetPixel(x, y, &c);
    return c.GetValue() & 0xFFFFFF;
}

// Every pixel's colour, row after row.
std::vector<ARGB> Pixels(Bitmap* bitmap) {
    std::vector<ARGB> all;
    for (UINT y = 0; y < bitmap->GetHeight(); ++y)
        for (UINT x = 0; x < bitmap->GetWidth(); ++x)
            all.push_back(At(bitmap, int(x), int(y)));
    return all;
}

// A picture in which every pixel differs: red counts columns, green rows.
ARGB Gradient(int x, int y) {
    return ARGB((x * 7 % 256) << 16 | (y * 11 % 256) << 8 | ((x + y) * 3 % 256));
}

// The column (red / 7) and row (green / 11) of a pixel of a small Gradient picture.
int ColumnOf(ARGB c) {
    return int((c >> 16) & 0xFF) / 7;
}
int RowOf(ARGB c) {
    return int((c >> 8) & 0xFF) / 11;
}

}  // namespace

TEST(PhotoFilters, Grayscale_UsesTruncatedLumaWeights) {
    struct Case {
        ARGB in;
        ARGB out;
    };
    const Case cases[] = {
        {0xFF0000, 0x4C4C4C},  // 255 x 0.299 = 76.2
        {0x00FF00, 0x959595},  // 255 x 0.587 = 149.7
        {0x0000FF, 0x1D1D1D},  // 255 x 0.114 = 29.07
        {0xFFFFFF, 0xFFFFFF}, {0x000000, 0x000000},
    };
    for (const Case& c : cases) {
        auto bitmap = Painted(2, 2, [&](int, int) { return c.in; });
        ApplyGrayscale(bitmap.get());
        EXPECT_EQ(At(bitmap.get(), 1, 1), c.out) << std::hex << c.in;
    }
}

TEST(PhotoFilters, Negative_InvertsEachChannelAndTwiceRestoresThePicture) {
    auto bitmap = Painted(9, 7, Gradient);
    const std::vector<ARGB> before = Pixels(bitmap.get());
    ApplyNegative(bitmap.get());
    EXPECT_EQ(At(bitmap.get(), 3, 2), 0xFFFFFF - Gradient(3, 2));
    ApplyNegative(bitmap.get());
    EXPECT_EQ(Pixels(bitmap.get()), before);
}

TEST(PhotoFilters, EmbossAndEdge_FlatColourGivesMidGreyInsideAndKeepsTheBorder) {
    for (auto filter : {ApplyEmboss, ApplyEdgeDetect}) {
        auto bitmap = Painted(6, 5, [](int, int) { return ARGB(0x3080C0); });
        filter(bitmap.get());
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) {
                const bool border = x == 0 || y == 0 || x == 5 || y == 4;
                EXPECT_EQ(At(bitmap.get(), x, y), border ? 0x3080C0u : 0x7F7F7Fu) << x << "," << y;
            }
        }
    }
}

TEST(PhotoFilters, Convolve_DividesTowardZeroClampsAndLeavesTinyBitmapsAlone) {
    // Centre weight 1, divisor 2, offset 0: 255 / 2 = 127; a weight of -2 against 10 gives -10 -> clamped 0.
    auto bitmap = Painted(3, 3, [](int x, int y) { return x == 1 && y == 1 ? ARGB(0xFF0A00) : ARGB(0x000000); });
    Convolve3x3(bitmap.get(), tagConvMatrix{{0, 0, 0, 0, 1, 0, 0, 0, 0}, 2, 0});
    EXPECT_EQ(At(bitmap.get(), 1, 1), 0x7F0500u);
    Convolve3x3(bitmap.get(), tagConvMatrix{{0, 0, 0, 0, -2, 0, 0, 0, 0}, 1, 0});
    EXPECT_EQ(At(bitmap.get(), 1, 1), 0x000000u);

    auto narrow = Painted(2, 5, Gradient);
    const std::vector<ARGB> before = Pixels(narrow.get());
    ApplyEmboss(narrow.get());
    EXPECT_EQ(Pixels(narrow.get()), before);
}

TEST(PhotoFilters, Displacement_SourceOutsideThePictureKeepsThePixel) {
    auto bitmap = Painted(4, 3, Gradient);
    std::vector<tagOffsetEntry> offsets(12, tagOffsetEntry{1, 0});
    offsets[3] = {1, 0};             // (3, 0) -> (4, 0): outside
    offsets[4] = {0, -1};            // (0, 1) -> (0, 0)
    offsets[11] = {-2000000000, 0};  // far outside
    DisplaceByOffsets(bitmap.get(), offsets.data());
    EXPECT_EQ(At(bitmap.get(), 0, 0), Gradient(1, 0));
    EXPECT_EQ(At(bitmap.get(), 3, 0), Gradient(3, 0));
    EXPECT_EQ(At(bitmap.get(), 0, 1), Gradient(0, 0));
    EXPECT_EQ(At(bitmap.get(), 3, 2), Gradient(3, 2));

    auto points = Painted(4, 3, Gradient);
    std::vector<tagPointEntry> table(12, tagPointEntry{2, 1});
    table[0] = {-1, 0};
    table[1] = {0, 3};
    DisplaceToPoints(points.get(), table.data());
    EXPECT_EQ(At(points.get(), 0, 0), Gradient(0, 0));
    EXPECT_EQ(At(points.get(), 1, 0), Gradient(1, 0));
    EXPECT_EQ(At(points.get(), 3, 2), Gradient(2, 1));
}

TEST(PhotoFilters, Bilinear_InterpolatesRowsThenColumnsAndNeedsTheWholeNeighbourhood) {
    // Red 0 | 100 over 200 | 255: at (0.5, 0.5) the rows give 50 and 227, between them 138.
    const ARGB corners[2][2] = {{0x000000, 0x640000}, {0xC80000, 0xFF0000}};
    auto bitmap = Painted(2, 2, [&](int x, int y) { return corners[y][x]; });
    std::vector<tagPointEntryF> table(4, tagPointEntryF{0.5f, 0.5f});
    table[1] = {1.0f, 0.0f};  // x0 + 1 = 2 is outside: kept
    table[2] = {std::numeric_limits<float>::quiet_NaN(), 0.0f};
    DisplaceToPointsBilinear(bitmap.get(), table.data());
    EXPECT_EQ(At(bitmap.get(), 0, 0), 0x8A0000u);
    EXPECT_EQ(At(bitmap.get(), 1, 0), 0x640000u);
    EXPECT_EQ(At(bitmap.get(), 0, 1), 0xC80000u);
}

TEST(PhotoFilters, Pixelate_RepeatsTheFirstPixelOfTheNextBlock) {
    // On a 12-pixel row with blocks of 5: 0..4 -> 5, 5..9 -> 10, 10 and 11 keep themselves (15 is outside).
    auto row = Painted(12, 1, Gradient);
    ApplyPixelate(row.get(), 5, false);
    const int expected[12] = {5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 10, 11};
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(ColumnOf(At(row.get(), x, 0)), expected[x]) << "x " << x;

    // With the grid the first column of every block shows the picture's first column.
    auto grid = Painted(12, 1, Gradient);
    ApplyPixelate(grid.get(), 5, true);
    const int withGrid[12] = {0, 5, 5, 5, 5, 0, 10, 10, 10, 10, 0, 11};
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(ColumnOf(At(grid.get(), x, 0)), withGrid[x]) << "x " << x;

    auto untouched = Painted(3, 3, Gradient);
    const std::vector<ARGB> before = Pixels(untouched.get());
    ApplyPixelate(untouched.get(), 0, true);
    EXPECT_EQ(Pixels(untouched.get()), before);
}

TEST(PhotoFilters, WaterAndTimeWarp_PositionsOutsideTakeTheFirstRowOrColumn) {
    // Water with wave 40 on a 30 x 20 picture, row 10: x' = x + 40 sin(10 x 6.283 / 128) = x + 18.86, so
    // columns from 12 on fall outside and come from column 0.
    auto water = Painted(30, 20, Gradient);
    ApplyWater(water.get(), 40, true);
    const ARGB farRight = At(water.get(), 20, 10);
    EXPECT_EQ(ColumnOf(farRight), 0);
    const ARGB inside = At(water.get(), 5, 10);
    EXPECT_EQ(ColumnOf(inside), 23);  // trunc(5 + 18.86)

    // Time warp of factor 1 pulls every pixel toward the centre: the corner (0, 0) of a 20 x 20 picture reads
    // from distance sqrt(sqrt(200)) = 3.76 away from (10, 10).
    auto warp = Painted(20, 20, Gradient);
    ApplyTimeWarp(warp.get(), 1, true);
    EXPECT_EQ(ColumnOf(At(warp.get(), 0, 0)), 7);
    EXPECT_EQ(RowOf(At(warp.get(), 0, 0)), 7);
    EXPECT_EQ(At(warp.get(), 10, 10), Gradient(10, 10));
}

TEST(PhotoFilters, RandomJitter_TakesEveryPixelFromItsNeighbourhood) {
    auto bitmap = Painted(30, 20, Gradient);
    ApplyRandomJitter(bitmap.get());
    int moved = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) {
            const ARGB c = At(bitmap.get(), x, y);
            EXPECT_GE(ColumnOf(c), x - 5);
            EXPECT_LE(ColumnOf(c), x + 4);
            EXPECT_GE(RowOf(c), y - 5);
            EXPECT_LE(RowOf(c), y + 4);
            moved += c != Gradient(x, y);
        }
    }
    EXPECT_GT(moved, 300);
}

TEST(ImageEffect, NeutralValuesLeaveThePictureAlone) {
    CImageEffect effect;
    tagBrightContParam bc{40, 20};
    effect.SetBrightcont(&bc);
    tagBlurParam blur{3.0f, 1};
    effect.SetBlur(&blur);
    effect.ImageEffectInit();
    auto bitmap = Painted(9, 7, Gradient);
    const std::vector<ARGB> before = Pixels(bitmap.get());
    effect.ImageEffectUpdateBitmap(bitmap.get());
    EXPECT_EQ(Pixels(bitmap.get()), before);

    // The editor's defaults, passed through every setter, are neutral too.
    const tagSharpenParam sharpen = CImageEffect::NeutralSharpen();
    const tagLevelsParam levels = CImageEffect::NeutralLevels();
    const tagHueSatParam hueSat = CImageEffect::NeutralHueSat();
    effect.SetSharpen(&sharpen);
    effect.SetLevels(&levels);
    effect.SetHuesauration(&hueSat);
    effect.ImageEffectUpdateBitmap(bitmap.get());
    EXPECT_EQ(Pixels(bitmap.get()), before);
}

TEST(ImageEffect, EachAdjustmentMovesColoursItsWay) {
    struct Case {
        const char* name;
        std::function<void(CImageEffect&)> set;
        ARGB in;
        ARGB out;
    };
    const Case cases[] = {
        {"brighter",
         [](CImageEffect& e) {
             tagBrightContParam p{50, 0};
             e.SetBrightcont(&p);
         },
         0x102030, 0x425262},
        {"no contrast",
         [](CImageEffect& e) {
             tagBrightContParam p{0, -100};
             e.SetBrightcont(&p);
         },
         0x10F030, 0x808080},
        {"red balance",
         [](CImageEffect& e) {
             tagColorBalanceParam p{100, 0, -100};
             e.SetColorbalance(&p);
         },
         0x404040, 0xC04000},
        {"levels clip",
         [](CImageEffect& e) {
             tagLevelsParam p{0, 0, 0};
             e.SetLevels(&p);
         },
         0x4080FF, 0x0001FF},
        {"hue half turn",
         [](CImageEffect& e) {
             tagHueSatParam p{180, 0, 0};
             e.SetHuesauration(&p);
         },
         0xFF0000, 0x00FFFF},
        {"desaturate",
         [](CImageEffect& e) {
             tagHueSatParam p{0, -100, 0};
             e.SetHuesauration(&p);
         },
         0xFF0000, 0x808080},
        {"full tint",
         [](CImageEffect& e) {
             tagTintParam p{120, 100};
             e.SetTint(&p);
         },
         0xFF0000, 0x00FF00},
    };
    for (const Case& c : cases) {
        CImageEffect effect;
        c.set(effect);
        auto bitmap = Painted(3, 3, [&](int, int) { return c.in; });
        effect.ImageEffectUpdateBitmap(bitmap.get());
        EXPECT_EQ(At(bitmap.get(), 1, 1), c.out) << c.name << " " << std::hex << At(bitmap.get(), 1, 1);
    }
}

TEST(ImageEffect, BlurSpreadsAnEdgeAndSharpenSteepensIt) {
    auto edge = [](int x, int) { return x < 10 ? ARGB(0x404040) : ARGB(0xC0C0C0); };
    CImageEffect blurEffect;
    tagBlurParam blur{3.0f, 1};
    blurEffect.SetBlur(&blur);
    auto blurred = Painted(20, 5, edge);
    blurEffect.ImageEffectUpdateBitmap(blurred.get());
    EXPECT_GT(At(blurred.get(), 9, 2) & 0xFF, 0x40u);
    EXPECT_LT(At(blurred.get(), 10, 2) & 0xFF, 0xC0u);
    // Far from the edge and at the picture's own border nothing changes with the border continued.
    EXPECT_EQ(At(blurred.get(), 0, 0), 0x404040u);

    CImageEffect sharpenEffect;
    tagSharpenParam sharpen{2.0f, 100.0f};
    sharpenEffect.SetSharpen(&sharpen);
    auto sharpened = Painted(20, 5, edge);
    sharpenEffect.ImageEffectUpdateBitmap(sharpened.get());
    EXPECT_LT(At(sharpened.get(), 9, 2) & 0xFF, 0x40u);
    EXPECT_GT(At(sharpened.get(), 10, 2) & 0xFF, 0xC0u);
}
