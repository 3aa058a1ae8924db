/*
 * Self-contained GDI+ helpers that scale pictures, measure and draw text, paint rounded
 * rectangles, average a picture's colour and tell a picture file's type. They share no state and
 * do not call one another. The painting ones draw on the caller's Graphics, and input that cannot
 * be used ends in an early return: null, an empty box, the default colour or -1.
 */
#include "core/ImageUtils.h"

#include <algorithm>
#include <cstring>

#include "platform/File.h"

using namespace Gdiplus;

Bitmap* ScaleImageToFit(Image* image, int width, int height) {
    if (!image)
        return nullptr;
    const INT imageWidth = static_cast<INT>(image->GetWidth());
    const INT imageHeight = static_cast<INT>(image->GetHeight());
    if (imageWidth <= 0 || imageHeight <= 0)
        return nullptr;
    INT w, h;
    // Only the longer side's limit counts: a 300 x 200 picture with limits 200 and 100 comes out
    // 200 x 133. The product is formed in 64 bits, so it cannot overflow before the division.
    if (imageWidth > imageHeight) {
        w = width;
        h = static_cast<INT>(static_cast<long long>(width) * imageHeight / imageWidth);
    } else {
        h = height;
        w = static_cast<INT>(static_cast<long long>(height) * imageWidth / imageHeight);
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    auto* result = new Bitmap(w, h, image->GetPixelFormat());
    Graphics g(result);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.SetInterpolationMode(InterpolationModeHighQuality);
    g.DrawImage(image, 0, 0, w, h);
    return result;
}

RectF MeasureStringGdiPlus(HDC dc, LPCWSTR text, int length, const Font* font) {
    RectF box;
    if (!dc || !text || !font)
        return box;
    Graphics g(dc);
    // The huge layout box keeps long text from wrapping, so the result is the size of its
    // unwrapped lines.
    g.MeasureString(text, length, font, RectF(0, 0, 65536, 65536), &box);
    return box;
}

void DrawOutlinedText(Graphics* graphics, const FontFamily* family, int style, float size, LPCWSTR text,
                      const RectF& layout, const StringFormat* format, float outlineWidth, const Color& fill,
                      const Color& outline) {
    if (!graphics || !family || !text)
        return;
    GraphicsPath path;
    path.AddString(text, -1, family, style, size, layout, format);
    Pen pen(outline, outlineWidth);
    pen.SetLineJoin(LineJoinRound);
    // The stroke lies half inside the glyphs; an opaque fill afterwards covers that half, so a
    // width of 4 shows about 2 outside the letters.
    graphics->DrawPath(&pen, &path);
    SolidBrush brush(fill);
    graphics->FillPath(&brush, &path);
}

void PaintRoundRect(Graphics* graphics, const Color& penColor, const Rect& rect, int radius, const Brush* brush) {
    if (!graphics)
        return;
    const Unit previousUnit = graphics->GetPageUnit();
    graphics->SetPageUnit(UnitPixel);
    Pen pen(penColor, 1.0f);
    pen.SetAlignment(PenAlignmentCenter);
    // The arcs' diameter, held to the shorter side so that corners cannot overlap: radius 20 in a
    // 100 x 30 rectangle gives 30, not 40.
    int size = std::min({radius * 2, rect.Width, rect.Height});
    GraphicsPath path;
    if (size <= 0) {
        path.AddRectangle(rect);
    } else {
        // Arcs of 20 pixels come out one pixel short on the right and bottom; they are drawn a pixel larger.
        const int big = size == 20 ? 1 : 0;
        // The far arcs end on the rectangle's last pixel: with X 0 and width 100, size 10 starts
        // at 89 and size 20 at 78 with 21 pixels, both reaching 99.
        const int right = rect.X + rect.Width - size - 1 - big;
        const int bottom = rect.Y + rect.Height - size - 1 - big;
        path.AddArc(rect.X, rect.Y, size, size, 180, 90);
        path.AddArc(right, rect.Y, size + big, size + big, 270, 90);
        path.AddArc(right, bottom, size + big, size + big, 0, 90);
        path.AddArc(rect.X, bottom, size + big, size + big, 90, 90);
        path.CloseFigure();
    }
    if (brush)
        graphics->FillPath(brush, &path);
    graphics->DrawPath(&pen, &path);
    graphics->SetPageUnit(previousUnit);
}

ARGB GetAverageImageColor(LPCWSTR path, ARGB defaultColor) {
    Bitmap bitmap(path);
    if (bitmap.GetLastStatus() != Ok)
        return defaultColor;
    const INT w = static_cast<INT>(bitmap.GetWidth());
    const INT h = static_cast<INT>(bitmap.GetHeight());
    if (w <= 0 || h <= 0)
        return defaultColor;
    BitmapData data{};
    Rect all(0, 0, w, h);
    if (bitmap.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &data) != Ok)
        return defaultColor;
    unsigned long long red = 0, green = 0, blue = 0;
    for (INT y = 0; y < h; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
        for (INT x = 0; x < w; ++x) {
            red += (row[x] >> 16) & 0xFF;
            green += (row[x] >> 8) & 0xFF;
            blue += row[x] & 0xFF;
        }
    }
    bitmap.UnlockBits(&data);
    const unsigned long long count = static_cast<unsigned long long>(w) * h;
    // Alpha is left out of the average and the result is opaque: one black and one white pixel
    // give 255 / 2 = 127 per channel, 0xFF7F7F7F.
    return 0xFF000000u | static_cast<ARGB>((red / count) << 16) | static_cast<ARGB>((green / count) << 8) |
           static_cast<ARGB>(blue / count);
}

int DetectImageFileType(LPCWSTR path) {
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyNone))
        return -1;
    unsigned char head[8] = {};
    UINT read = 0;
    try {
        read = file.Read(head, 8);
    } catch (CFileException* e) {
        // The exception arrives as a pointer and is freed here, since it is not passed on to the
        // caller.
        e->Delete();
        return -1;
    }
    if (read < 8)
        return -1;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::memcmp(head, kPng, 8) == 0)
        return 3;
    if (std::memcmp(head, "GIF89a", 6) == 0 || std::memcmp(head, "GIF87a", 6) == 0)
        return 1;
    if (head[0] == 0xFF && head[1] == 0xD8)
        return 2;
    if (head[0] == 'B' && head[1] == 'M')
        return 0;
    return -1;
}
