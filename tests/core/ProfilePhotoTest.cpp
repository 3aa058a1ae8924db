// Rounded profile pictures: exact sizes whatever the photo, transparent rounded corners, the photo opaque and the
// right way round inside.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/ProfilePhoto.h"
#include "core/VorbelApp.h"
#include "tests/support/TempHome.h"
#include "ui/ResManager.h"
#include "tests/core/ImageTestSupport.h"

using namespace Gdiplus;
using namespace gdiplus_test;
using namespace image_test;

namespace {

TEST(ProfilePhoto, RoundedPicturesOfEverySourceHaveTheirFixedSize) {
    struct Case {
        int width, height;
        PixelFormat format;
    };
    const Case sources[] = {
        {300, 200, PixelFormat32bppARGB},
        {40, 40, PixelFormat32bppARGB},
        {1000, 50, PixelFormat24bppRGB},  // the format of a photo without alpha
    };
    struct Form {
        Bitmap* (*make)(Image*);
        int size;
    };
    const Form forms[] = {{MakeProfilePhoto145, 145}, {MakeProfilePhoto75, 75}};
    for (const Case& c : sources) {
        auto photo = Quarters(c.width, c.height, c.format);
        for (const Form& form : forms) {
            std::unique_ptr<Bitmap> picture(form.make(photo.get()));
            ASSERT_TRUE(picture);
            const int n = form.size;
            ASSERT_EQ(picture->GetWidth(), UINT(n));
            ASSERT_EQ(picture->GetHeight(), UINT(n));
            SaveGrab(*picture, "profile_" + std::to_string(n) + "_from_" + std::to_string(c.width) + "x" +
                                   std::to_string(c.height) + ".png");
            // Rounded corners show what lies under the picture.
            for (auto [x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}})
                EXPECT_EQ(Alpha(Pixel(*picture, x, y)), 0u) << n << " corner " << x << "," << y;
            // One pixel in along the diagonal at most the faint edge of the smoothed arc.
            for (auto [x, y] : {std::pair{1, 1}, {n - 2, 1}, {1, n - 2}, {n - 2, n - 2}})
                EXPECT_LT(Alpha(Pixel(*picture, x, y)), 0x40u) << n << " corner " << x << "," << y;
            // Inside, the photo covers everything, the right way round.
            for (auto [x, y] : {std::pair{n / 2, n / 2}, {n / 2, 4}, {4, n / 2}, {n / 2, n - 5}, {n - 5, n / 2}})
                EXPECT_EQ(Alpha(Pixel(*picture, x, y)), 0xFFu) << n << " inside " << x << "," << y;
            EXPECT_TRUE(Near(Pixel(*picture, n / 4, n / 4), 0xFFFF0000u)) << n;
            EXPECT_TRUE(Near(Pixel(*picture, n / 4, 3 * n / 4), 0xFF00FF00u)) << n;
            EXPECT_TRUE(Near(Pixel(*picture, 3 * n / 4, n / 4), 0xFF0000FFu)) << n;
            EXPECT_TRUE(Near(Pixel(*picture, 3 * n / 4, 3 * n / 4), 0xFFFFFF00u)) << n;
        }
    }
}

TEST(ProfilePhoto, TheSkinsEffectCoversThePicture) {
    // An effect that is clear but for a cyan square in its middle third, stretched over the whole picture.
    TempHome home;
    const auto skin = home.Root() / "skin";
    std::filesystem::create_directories(skin);
    Bitmap effect(192, 192, PixelFormat32bppARGB);
    {
        Graphics graphics(&effect);
        graphics.Clear(Color(0x00000000u));
        SolidBrush cyan{Color(0xFF00FFFFu)};
        graphics.FillRectangle(&cyan, 64, 64, 64, 64);
    }
    Save(effect, skin / "thumbnail_effect_192.png", L"image/png");
    const CString savedSkin = theApp.m_strSkinFolder;
    theApp.m_strSkinFolder = TempHome::Folder(skin).c_str();
    CResManager::GetInstance()->Load();

    auto photo = Quarters(200, 200);
    struct Form {
        Bitmap* (*make)(Image*);
        int size;
    };
    for (const Form& form : {Form{MakeProfilePhoto145, 145}, Form{MakeProfilePhoto75, 75}}) {
        std::unique_ptr<Bitmap> picture(form.make(photo.get()));
        ASSERT_TRUE(picture);
        const int n = form.size;
        SaveGrab(*picture, "profile_" + std::to_string(n) + "_with_effect.png");
        EXPECT_EQ(Pixel(*picture, n / 2, n / 2), 0xFF00FFFFu) << n;
        EXPECT_TRUE(Near(Pixel(*picture, n / 8, n / 4), 0xFFFF0000u)) << n;
        EXPECT_EQ(Alpha(Pixel(*picture, 0, 0)), 0u) << n;
    }

    CResManager::GetInstance()->Release();
    theApp.m_strSkinFolder = savedSkin;
}

TEST(ProfilePhoto, MissingOrUnreadablePhotos) {
    EXPECT_EQ(MakeProfilePhoto145(nullptr), nullptr);
    EXPECT_EQ(MakeProfilePhoto75(nullptr), nullptr);
    // A photo that could not be read gives a transparent picture of the right size.
    Image missing(L"/nonexistent/photo.jpg");
    std::unique_ptr<Bitmap> picture(MakeProfilePhoto75(&missing));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetWidth(), 75u);
    EXPECT_EQ(Alpha(Pixel(*picture, 37, 37)), 0u);
}

TEST(ProfilePhoto, FillRoundedImageLaysThePictureUnderTheRectangle) {
    // A rounded photo at (20, 10)-(120, 60) on a white canvas: the photo's corners are cut, its quarters in place,
    // and nothing is drawn outside the rectangle.
    Bitmap canvas(140, 70, PixelFormat32bppARGB);
    Graphics graphics(&canvas);
    graphics.Clear(Color(0xFFFFFFFFu));
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    auto photo = Quarters(50, 50);
    FillRoundedImage(20, 10, 120, 60, &graphics, photo.get());
    SaveGrab(canvas, "fill_rounded_image.png");

    EXPECT_EQ(Pixel(canvas, 20, 10), 0xFFFFFFFFu);  // corner outside the arc (arcs 20 x 10)
    EXPECT_EQ(Pixel(canvas, 119, 59), 0xFFFFFFFFu);
    EXPECT_EQ(CountDiffering(canvas, 0, 0, 140, 9, 0xFFFFFFFFu), 0);    // above
    EXPECT_EQ(CountDiffering(canvas, 0, 61, 140, 9, 0xFFFFFFFFu), 0);   // below
    EXPECT_EQ(CountDiffering(canvas, 0, 0, 19, 70, 0xFFFFFFFFu), 0);    // left
    EXPECT_EQ(CountDiffering(canvas, 121, 0, 19, 70, 0xFFFFFFFFu), 0);  // right
    EXPECT_TRUE(Near(Pixel(canvas, 45, 22), 0xFFFF0000u));
    EXPECT_TRUE(Near(Pixel(canvas, 45, 48), 0xFF00FF00u));
    EXPECT_TRUE(Near(Pixel(canvas, 95, 22), 0xFF0000FFu));
    EXPECT_TRUE(Near(Pixel(canvas, 95, 48), 0xFFFFFF00u));
    // The straight edges are filled right up to the rectangle.
    EXPECT_TRUE(Near(Pixel(canvas, 90, 11), 0xFF0000FFu, 40));
    EXPECT_TRUE(Near(Pixel(canvas, 21, 50), 0xFF00FF00u, 40));
}

}  // namespace
