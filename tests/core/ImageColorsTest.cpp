// The average colour of a picture file and the contrast colour of text over a colour.
#include <gtest/gtest.h>

#include <fstream>

#include "core/ImageColors.h"
#include "tests/core/ImageTestSupport.h"
#include "tests/support/TempHome.h"

using namespace Gdiplus;
using namespace image_test;

namespace {

TEST(ImageColors, AverageColourOfAPictureFile) {
    TempHome home;
    struct Case {
        const char* name;
        ARGB left, right;  // the picture's two halves
        ARGB expected;
    };
    const Case cases[] = {
        {"solid.png", 0xFF204060u, 0xFF204060u, 0xFF204060u},
        {"halves.png", 0xFFFF0000u, 0xFF0000FFu, 0xFF7F007Fu},  // 255 / 2 cut to 127
        {"greys.png", 0xFF102030u, 0xFF304050u, 0xFF203040u},
        // Alpha plays no part, and the result is opaque.
        {"translucent.png", 0x80FF0000u, 0x80FF0000u, 0xFFFF0000u},
    };
    for (const Case& c : cases) {
        Bitmap picture(10, 6, PixelFormat32bppARGB);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 10; ++x)
                picture.SetPixel(x, y, Color(x < 5 ? c.left : c.right));
        }
        Save(picture, home.Root() / c.name, L"image/png");
        EXPECT_EQ(GetAverageImageColor((home.Root() / c.name).wstring().c_str(), Color(0xFF123456u)), c.expected)
            << c.name;
    }

    // Without pixels to average, the default colour.
    std::ofstream(home.Root() / "garbage.png") << "not a picture";
    EXPECT_EQ(GetAverageImageColor((home.Root() / "garbage.png").wstring().c_str(), Color(0xFF123456u)), 0xFF123456u);
    EXPECT_EQ(GetAverageImageColor((home.Root() / "missing.png").wstring().c_str(), Color(0xFFABCDEFu)), 0xFFABCDEFu);
}

TEST(ImageColors, ContrastTextColourByTheMeanBrightness) {
    struct Case {
        int threshold;
        ARGB colour;
        ARGB expected;
    };
    const Case cases[] = {
        {128, 0xFF202020u, 0xFFFFFFFFu}, {128, 0xFFE0E0E0u, 0xFF000000u},
        {124, 0xFF7C7C7Cu, 0xFF000000u},                                   // exactly the threshold is not below it
        {124, 0xFF7B7B7Bu, 0xFFFFFFFFu}, {124, 0xFFFF0000u, 0xFFFFFFFFu},  // (255 + 0 + 0) / 3 = 85
        {60, 0xFF5A1E1Eu, 0xFFFFFFFFu},                                    // (90 + 30 + 30) / 3 = 50
        {124, 0x00FFFFFFu, 0xFF000000u},                                   // alpha plays no part
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetContrastTextColor(c.threshold, Color(c.colour)), c.expected) << std::hex << c.colour;
}

}  // namespace
