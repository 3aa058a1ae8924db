#include "core/ProfilePhoto.h"

#include <algorithm>
#include <cstdlib>

#include "core/RoundedPath.h"

#include "ui/ResManager.h"

using namespace Gdiplus;

void FillRoundedImage(int x1, int y1, int x2, int y2, Graphics* graphics, Image* image) {
    if (!graphics || !image || image->GetWidth() == 0 || image->GetHeight() == 0)
        return;
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    const int width = std::abs(x2 - x1), height = std::abs(y2 - y1);

    // The picture is laid under the rectangle in the graphics' own coordinates and tiled from there as a brush.
    Bitmap canvas(x2 + 1, y2 + 1, image->GetPixelFormat());
    if (canvas.GetLastStatus() != Ok)
        return;
    {
        Graphics painter(&canvas);
        painter.SetSmoothingMode(SmoothingModeHighQuality);
        painter.SetInterpolationMode(InterpolationModeHighQuality);
        painter.DrawImage(image, x1 - 1, y1 - 1, x2 - x1 + 2, y2 - y1 + 2);
    }
    TextureBrush brush(&canvas, WrapModeTile);
    GraphicsPath path;
    AddRoundedRectangle(path, REAL(left), REAL(top), REAL(width), REAL(height), REAL(width * 20 / 100),
                        REAL(height * 20 / 100));
    graphics->FillPath(&brush, &path);
}

namespace {

// The photo rounded on a canvas with a 3-pixel margin, then that canvas (without its margin) stretched over the
// result, and the effect on top.
Bitmap* MakeProfilePhoto(Image* source, int size) {
    if (!source)
        return nullptr;
    const int canvasSize = size + 3;
    Bitmap canvas(canvasSize, canvasSize, PixelFormat32bppARGB);
    {
        Graphics graphics(&canvas);
        graphics.SetSmoothingMode(SmoothingModeAntiAlias);
        graphics.SetInterpolationMode(InterpolationModeHighQuality);
        FillRoundedImage(3, 3, size, size, &graphics, source);
    }
    auto* result = new Bitmap(size, size, PixelFormat32bppARGB);
    Graphics graphics(result);
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    graphics.SetInterpolationMode(InterpolationModeHighQuality);
    graphics.DrawImage(&canvas, RectF(0, 0, REAL(size), REAL(size)), 3, 3, REAL(size - 2), REAL(size - 2), UnitPixel);
    // Before the skin is loaded (or without its file) the effect holds no picture and draws nothing.
    if (Image* effect = CResManager::GetGlobalImage(L"profile.thumbnail.effect"))
        graphics.DrawImage(effect, 0, 0, size, size);
    return result;
}

}  // namespace

Bitmap* MakeProfilePhoto145(Image* source) {
    return MakeProfilePhoto(source, 145);
}

Bitmap* MakeProfilePhoto75(Image* source) {
    return MakeProfilePhoto(source, 75);
}
