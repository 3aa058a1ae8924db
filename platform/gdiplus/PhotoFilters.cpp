#include "platform/gdiplus/PhotoFilters.h"

void ApplyGrayscale(Gdiplus::Bitmap*) {}
void ApplyNegative(Gdiplus::Bitmap*) {}
void Convolve3x3(Gdiplus::Bitmap*, const tagConvMatrix&) {}
void ApplyEmboss(Gdiplus::Bitmap*) {}
void ApplyEdgeDetect(Gdiplus::Bitmap*) {}
void DisplaceByOffsets(Gdiplus::Bitmap*, const tagOffsetEntry*) {}
void DisplaceToPoints(Gdiplus::Bitmap*, const tagPointEntry*) {}
void DisplaceToPointsBilinear(Gdiplus::Bitmap*, const tagPointEntryF*) {}
void ApplyRandomJitter(Gdiplus::Bitmap*) {}
void ApplyPixelate(Gdiplus::Bitmap*, std::uint16_t, bool) {}
void ApplyTimeWarp(Gdiplus::Bitmap*, std::uint8_t, bool) {}
void ApplyWater(Gdiplus::Bitmap*, std::uint16_t, bool) {}
