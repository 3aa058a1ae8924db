#include "core/ImageFitting.h"

#include <algorithm>
#include <cstdint>

using namespace Gdiplus;

Bitmap* FitImageIntoCanvas(Image* image, int width, int height, BOOL useRgb, BOOL keepBackground) {
    if (!image)
        return nullptr;
    // The 32-bit canvas keeps an alpha channel: left uncleared, what the picture does not cover stays see-through, so
    // a sticker fitted on it shows on whatever it is drawn over instead of on black.
    auto* canvas = new Bitmap(width, height, useRgb ? PixelFormat32bppARGB : image->GetPixelFormat());
    if (canvas->GetLastStatus() != Ok)
        return canvas;
    Graphics graphics(canvas);
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    graphics.SetInterpolationMode(InterpolationModeHighQuality);
    if (!keepBackground)
        graphics.Clear(Color(0xFFF5F5F5));

    // A picture that could not be read leaves the bare canvas.
    const REAL imageWidth = REAL(image->GetWidth()), imageHeight = REAL(image->GetHeight());
    if (imageWidth <= 0 || imageHeight <= 0)
        return canvas;
    const REAL scale = std::min({REAL(width) / imageWidth, REAL(height) / imageHeight, REAL(1)});
    const REAL scaledWidth = imageWidth * scale, scaledHeight = imageHeight * scale;
    const REAL x = scaledWidth < REAL(width) ? (REAL(width) - scaledWidth) / 2 : 0;
    const REAL y = scaledHeight < REAL(height) ? (REAL(height) - scaledHeight) / 2 : 0;
    graphics.DrawImage(image, x, y, scaledWidth, scaledHeight);
    return canvas;
}

Bitmap* ScaleImageToFit(Image* image, int width, int height) {
    if (!image)
        return nullptr;
    const std::int64_t imageWidth = image->GetWidth(), imageHeight = image->GetHeight();
    if (imageWidth <= 0 || imageHeight <= 0)
        return nullptr;
    std::int64_t newWidth, newHeight;
    if (imageWidth > imageHeight) {
        newWidth = width;
        newHeight = std::int64_t(width) * imageHeight / imageWidth;
    } else {
        newHeight = height;
        newWidth = std::int64_t(height) * imageWidth / imageHeight;
    }
    // A very long, thin picture keeps a line of pixels rather than vanishing.
    newWidth = std::max<std::int64_t>(newWidth, 1);
    newHeight = std::max<std::int64_t>(newHeight, 1);

    auto* scaled = new Bitmap(int(newWidth), int(newHeight), image->GetPixelFormat());
    if (scaled->GetLastStatus() != Ok)
        return scaled;
    Graphics graphics(scaled);
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    graphics.SetInterpolationMode(InterpolationModeHighQuality);
    graphics.DrawImage(image, 0, 0, int(newWidth), int(newHeight));
    return scaled;
}

namespace {

// A 32-bit ARGB canvas holding the image's pixels from (srcX, srcY) at (0, 0), copied one for one.
Bitmap* CopyPart(Image* image, int width, int height, int srcX, int srcY) {
    auto* canvas = new Bitmap(width, height, PixelFormat32bppARGB);
    if (canvas->GetLastStatus() != Ok)
        return canvas;
    Graphics graphics(canvas);
    graphics.SetInterpolationMode(InterpolationModeNearestNeighbor);
    graphics.DrawImage(image, Rect(0, 0, width, height), srcX, srcY, width, height, UnitPixel);
    return canvas;
}

}  // namespace

Bitmap* CropImageToBox(const int& widthLimit, Image* source, const int& heightLimit) {
    if (!source)
        return nullptr;
    Image* current = source->Clone();
    int w = int(current->GetWidth()), h = int(current->GetHeight());

    // First stage: a picture too large along one side only keeps what lies past half its excess.
    Bitmap* stage = nullptr;
    if (h <= heightLimit && w > widthLimit) {
        const int half = (w - widthLimit) / 2;
        stage = CopyPart(current, widthLimit + half, h, half, 0);
    } else if (w <= widthLimit && h > heightLimit) {
        const int half = (h - heightLimit) / 2;
        stage = CopyPart(current, w, heightLimit + half, 0, half);
    }
    if (stage) {
        delete current;
        current = stage;
        w = int(current->GetWidth());
        h = int(current->GetHeight());
    }

    // Final stage: cut the box's size out of the picture, starting where its centred square starts.
    Bitmap* cut = nullptr;
    if (w > h && h > heightLimit)
        cut = CopyPart(current, widthLimit, heightLimit, (w - h) / 2, 0);
    else if (w < h && w > widthLimit)
        cut = CopyPart(current, widthLimit, heightLimit, 0, (h - w) / 2);
    if (cut) {
        delete current;
        return cut;
    }
    // The platform's copies of pictures are always bitmaps.
    return static_cast<Bitmap*>(current);
}

RectF GetCenteredSquare(Image* image) {
    if (!image)
        return RectF();
    const REAL w = REAL(image->GetWidth()), h = REAL(image->GetHeight());
    if (w > h)
        return RectF((w - h) / 2, 0, h, h);
    return RectF(0, (h - w) / 2, w, w);
}
