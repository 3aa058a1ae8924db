/*
 * Averages a picture's pixels into one colour and picks black or white to stand against a colour.
 * The two functions share no state.
 */
#include "core/ImageColors.h"

#include <cstddef>
#include <cstdint>

using namespace Gdiplus;

ARGB GetAverageImageColor(const CString& path, const Color& defaultColor) {
    Bitmap picture(path.GetString(), FALSE);
    const std::uint64_t width = picture.GetWidth(), height = picture.GetHeight();
    // The zero checks also protect the division by the pixel count below.
    if (picture.GetLastStatus() != Ok || width == 0 || height == 0)
        return defaultColor.GetValue();

    std::uint64_t red = 0, green = 0, blue = 0;
    Rect all(0, 0, INT(width), INT(height));
    BitmapData data{};
    // Asking for 32bppARGB makes GDI+ convert other formats, so each pixel can be read as one ARGB
    // value. Alpha is ignored in the sums.
    if (picture.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &data) == Ok) {
        for (std::uint64_t y = 0; y < height; ++y) {
            // Stride is signed and may be negative for bottom-up bitmaps, hence the signed offset.
            const BYTE* line = static_cast<const BYTE*>(data.Scan0) + std::ptrdiff_t(y) * data.Stride;
            const auto* row = reinterpret_cast<const ARGB*>(line);
            for (std::uint64_t x = 0; x < width; ++x) {
                red += (row[x] >> 16) & 0xFF;
                green += (row[x] >> 8) & 0xFF;
                blue += row[x] & 0xFF;
            }
        }
        picture.UnlockBits(&data);
    }
    // Pixels that cannot be read count as black, so they only lower the average.
    const std::uint64_t count = width * height;
    return Color::MakeARGB(0xFF, BYTE(red / count), BYTE(green / count), BYTE(blue / count));
}

ARGB GetContrastTextColor(int threshold, const Color& color) {
    // (200, 100, 60) gives 120: white at threshold 128, but black at 120, since equality is not
    // below.
    const int brightness = (int(color.GetR()) + int(color.GetG()) + int(color.GetB())) / 3;
    return brightness < threshold ? 0xFFFFFFFFu : 0xFF000000u;
}
