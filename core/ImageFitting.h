// Bringing pictures to the sizes the windows show them at: fitted into a canvas, scaled to a size keeping their
// proportions, cropped to a box, or the centred square of a photo. Bitmaps returned are new; the caller deletes them.
#pragma once

#include "platform/gdiplus/Gdiplus.h"

// A width x height canvas with the image scaled down to fit (never enlarged) and centred. useRgb makes the canvas
// 32-bit ARGB, else it has the image's pixel format; unless keepBackground it is first cleared to 0xFFF5F5F5, and a
// kept background of a fresh ARGB canvas is transparent.
// Null for a null image.
Gdiplus::Bitmap* FitImageIntoCanvas(Gdiplus::Image* image, int width, int height, BOOL useRgb, BOOL keepBackground);
// The image scaled, proportions kept: a wide image to the width, any other to the height (fractions cut off, at
// least one pixel). Null for a null image or one without pixels.
Gdiplus::Bitmap* ScaleImageToFit(Gdiplus::Image* image, int width, int height);
// A copy of the image brought to the box: an image too wide (or too tall) for it loses half its excess from the
// start, then a picture still larger than the box along its shorter side is cut to the box's size. Copies are pixel
// for pixel, never scaled. Null for a null image.
Gdiplus::Bitmap* CropImageToBox(const int& widthLimit, Gdiplus::Image* source, const int& heightLimit);
// The largest centred square of the image (x, y, side, side); all zero for a null image.
Gdiplus::RectF GetCenteredSquare(Gdiplus::Image* image);
