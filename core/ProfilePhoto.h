// Rounded profile pictures: a photo filled into a rounded square with the skin's thumbnail effect drawn over it.
// Pictures returned are new; the caller deletes them.
#pragma once

#include "platform/gdiplus/Gdiplus.h"

// The 145 x 145 picture of the photo; null for a null photo.
Gdiplus::Bitmap* MakeProfilePhoto145(Gdiplus::Image* source);
// The 75 x 75 picture of the photo; null for a null photo.
Gdiplus::Bitmap* MakeProfilePhoto75(Gdiplus::Image* source);
// Fills the rounded rectangle between the corners (x1, y1) and (x2, y2) with the image stretched over it, one pixel
// beyond each side so its edges never show; the corner arcs span a fifth of the width and of the height.
void FillRoundedImage(int x1, int y1, int x2, int y2, Gdiplus::Graphics* graphics, Gdiplus::Image* image);
