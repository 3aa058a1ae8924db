// Image and text helpers over GDI+ that several windows share: scaling a picture to fit a box, measuring and
// outlining text, rounded rectangles, the average colour of a picture and the kind of an image file.
// Each returns a new object that the caller owns, or draws into the caller's graphics; nothing is kept.
#pragma once

#include "platform/Gdiplus.h"
#include "platform/Win32Types.h"

// The picture with its aspect ratio kept: a picture wider than high gets the given width, any other the given
// height (fractions cut off, at least one pixel). Null for a null image or one without pixels.
Gdiplus::Bitmap* ScaleImageToFit(Gdiplus::Image* image, int width, int height);

// The bounding box of the text measured by GDI+ in a layout box of 65536 x 65536 from the origin.
Gdiplus::RectF MeasureStringGdiPlus(HDC dc, LPCWSTR text, int length, const Gdiplus::Font* font);

// The text as glyph outlines: the outline drawn with a round-joined pen, then filled, so the fill covers the
// inner half of the outline.
void DrawOutlinedText(Gdiplus::Graphics* graphics, const Gdiplus::FontFamily* family, int style, float size,
                      LPCWSTR text, const Gdiplus::RectF& layout, const Gdiplus::StringFormat* format,
                      float outlineWidth, const Gdiplus::Color& fill, const Gdiplus::Color& outline);

// Fills a rounded rectangle with the brush and outlines it with a 1-pixel pen of the colour.
void PaintRoundRect(Gdiplus::Graphics* graphics, const Gdiplus::Color& penColor, const Gdiplus::Rect& rect, int radius,
                    const Gdiplus::Brush* brush);

// The opaque average colour of the picture in the file; the default when the picture has no pixels.
Gdiplus::ARGB GetAverageImageColor(LPCWSTR path, Gdiplus::ARGB defaultColor);

// 3 PNG, 1 GIF, 2 JPEG, 0 BMP, -1 unreadable or anything else, from the file's first eight bytes.
int DetectImageFileType(LPCWSTR path);
