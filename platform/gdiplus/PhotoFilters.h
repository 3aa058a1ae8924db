// The photo editor's ready-made pixel filters: point filters, 3 x 3 convolutions and displacements built on them.
// Each changes a bitmap in place through a 24-bit lock (blue, green, red per pixel) and leaves it unchanged when it
// cannot be locked or a work table cannot be allocated.
#pragma once

#include <cstdint>

#include "platform/gdiplus/Gdiplus.h"

// The 3 x 3 weights row after row (top-left first), then the divisor and the offset added after the division.
struct tagConvMatrix {
    std::int8_t weights[9];
    std::int8_t divisor;
    std::int8_t offset;
};

// One entry per pixel, row after row (index y * width + x).
struct tagOffsetEntry {
    std::int32_t dx;
    std::int32_t dy;
};
struct tagPointEntry {
    std::int32_t x;
    std::int32_t y;
};
struct tagPointEntryF {
    float x;
    float y;
};

// g = trunc(0.299 R + 0.587 G + 0.114 B) into all three channels.
void ApplyGrayscale(Gdiplus::Bitmap* bitmap);
// Every channel becomes 255 - value.
void ApplyNegative(Gdiplus::Bitmap* bitmap);
// For every pixel off the outer border and each channel: v = (sum of weight x snapshot) / divisor (toward zero)
// + offset, clamped to 0..255. The border keeps its values; a bitmap under 3 x 3 pixels is left alone.
void Convolve3x3(Gdiplus::Bitmap* bitmap, const tagConvMatrix& matrix);
// Convolve3x3 with -1 0 -1 / 0 4 0 / -1 0 -1, divisor 1, offset 127: flat areas become mid grey.
void ApplyEmboss(Gdiplus::Bitmap* bitmap);
// Convolve3x3 with -1 -1 -1 / 0 0 0 / 1 1 1, divisor 1, offset 127: the row below minus the row above.
void ApplyEdgeDetect(Gdiplus::Bitmap* bitmap);
// Each pixel copied from the unchanged picture at (x + dx, y + dy), (x', y'), or interpolated at (x', y'); a
// source outside the picture (for the bilinear form: whose 2 x 2 neighbourhood is not inside) leaves the pixel
// as it was. The tables hold width x height entries.
void DisplaceByOffsets(Gdiplus::Bitmap* bitmap, const tagOffsetEntry* offsets);
void DisplaceToPoints(Gdiplus::Bitmap* bitmap, const tagPointEntry* points);
void DisplaceToPointsBilinear(Gdiplus::Bitmap* bitmap, const tagPointEntryF* points);
// Every pixel taken from a random offset of -5 to 4 pixels in each direction (none where that would reach an edge).
void ApplyRandomJitter(Gdiplus::Bitmap* bitmap);
// Every pixel repeats the first pixel of the next block of blockSize; with grid the block boundaries show the
// picture's first column and row.
void ApplyPixelate(Gdiplus::Bitmap* bitmap, std::uint16_t blockSize, bool grid);
// Each pixel at distance d from the centre is taken from the same direction at distance sqrt(sqrt(d)) x factor;
// a position outside the picture (or on its first row or column) becomes 0 there.
void ApplyTimeWarp(Gdiplus::Bitmap* bitmap, std::uint8_t factor, bool wholePixel);
// Each pixel taken from x + wave x sin(y x 6.283 / 128), y + wave x cos(x x 6.283 / 128); a position outside the
// picture (or on its first row or column) becomes 0 there.
void ApplyWater(Gdiplus::Bitmap* bitmap, std::uint16_t wave, bool wholePixel);
