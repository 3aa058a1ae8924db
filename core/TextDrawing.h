// Text as the skinned windows draw and measure it: outlined text with a halo, and the sizes of single-line texts in
// a device context's font or a GDI+ font.
#pragma once

#include "platform/gdiplus/Gdiplus.h"
#include "platform/base/Geometry.h"
#include "platform/base/String.h"

// Draws the text's glyph outlines (em size in the graphics' units) with a pen of the outline colour and width, round
// joins, then fills them with the fill colour; the fill covers the inner half of the outline, the outer half stays
// as a halo. A null text draws nothing.
void DrawOutlinedText(Gdiplus::Graphics* graphics, const Gdiplus::FontFamily* family, INT style, Gdiplus::REAL size,
                      LPCWSTR text, const Gdiplus::RectF& layoutRect, const Gdiplus::StringFormat* format,
                      Gdiplus::REAL outlineWidth, const Gdiplus::Color& fillColor, const Gdiplus::Color& outlineColor);
// Width and height of the text on one line in the context's font, prefix characters drawn as they are; (0, 0)
// without a device context.
CSize MeasureTextSingleLine(HDC dc, const CString& text);
// The bounding box of the text (length -1: up to its end) in the font, laid out in a 65536 x 65536 box from the
// origin. Without a device context the text is measured as on the screen.
Gdiplus::RectF MeasureStringGdiPlus(HDC dc, LPCWSTR text, INT length, const Gdiplus::Font* font);
