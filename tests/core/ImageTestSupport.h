// Pictures for the image utility tests: solid and four-coloured bitmaps, written to files when a test needs one.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/gdiplus/Gdiplus.h"
#include "tests/platform/GdiplusTestSupport.h"

namespace image_test {

// Red, green, blue and yellow quarters (left top, left bottom, right top, right bottom), so position and
// orientation show after any scaling.
inline std::unique_ptr<Gdiplus::Bitmap> Quarters(int w, int h, Gdiplus::PixelFormat format = PixelFormat32bppARGB) {
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(w, h, format);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Gdiplus::ARGB c =
                x < w / 2 ? (y < h / 2 ? 0xFFFF0000u : 0xFF00FF00u) : (y < h / 2 ? 0xFF0000FFu : 0xFFFFFF00u);
            bitmap->SetPixel(x, y, Gdiplus::Color(c));
        }
    }
    return bitmap;
}

inline std::unique_ptr<Gdiplus::Bitmap> Solid(int w, int h, Gdiplus::ARGB colour) {
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(bitmap.get());
    graphics.Clear(Gdiplus::Color(colour));
    return bitmap;
}

inline void Save(Gdiplus::Bitmap& bitmap, const std::filesystem::path& path, const wchar_t* mimeType) {
    const CLSID encoder = gdiplus_test::EncoderClsid(mimeType);
    ASSERT_EQ(bitmap.Save(path.wstring().c_str(), &encoder), Gdiplus::Ok) << path;
}

inline Gdiplus::ARGB Alpha(Gdiplus::ARGB argb) {
    return argb >> 24;
}

// Each of red, green and blue within the tolerance of the expected colour's.
inline bool Near(Gdiplus::ARGB actual, Gdiplus::ARGB expected, int tolerance = 8) {
    for (int shift : {0, 8, 16, 24}) {
        if (std::abs(gdiplus_test::Channel(actual, shift) - gdiplus_test::Channel(expected, shift)) > tolerance)
            return false;
    }
    return true;
}

}  // namespace image_test
