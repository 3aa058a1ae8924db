/*
 * Draws text as a stroked and filled glyph path, and measures text through GDI or GDI+. The
 * measuring functions leave the target untouched, and missing inputs give an empty size or box.
 */
#include "core/TextDrawing.h"

#include "platform/gdi/Gdi.h"

using namespace Gdiplus;

void DrawOutlinedText(Graphics* graphics, const FontFamily* family, INT style, REAL size, LPCWSTR text,
                      const RectF& layoutRect, const StringFormat* format, REAL outlineWidth, const Color& fillColor,
                      const Color& outlineColor) {
    if (!graphics || !family || !text)
        return;
    GraphicsPath path;
    path.AddString(text, -1, family, style, size, layoutRect, format);
    Pen pen(outlineColor, outlineWidth);
    // Mitred joins would put spikes on sharp glyph corners when the outline is wide.
    pen.SetLineJoin(LineJoinRound);
    // The stroke must come before the fill, or its inner half would cover the letters.
    graphics->DrawPath(&pen, &path);
    SolidBrush brush(fillColor);
    graphics->FillPath(&brush, &path);
}

CSize MeasureTextSingleLine(HDC dc, const CString& text) {
    if (!dc)
        return CSize(0, 0);
    CRect rect(0, 0, 0, 0);
    ::DrawTextW(dc, text.GetString(), text.GetLength(), &rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return CSize(rect.Width(), rect.Height());
}

RectF MeasureStringGdiPlus(HDC dc, LPCWSTR text, INT length, const Font* font) {
    RectF box;
    if (!text || !font)
        return box;
    const RectF layout(0, 0, 65536, 65536);
    if (dc) {
        Graphics graphics(dc);
        graphics.MeasureString(text, length, font, layout, &box);
    } else {
        // Measuring needs a graphics but no drawing surface, so one pixel is enough.
        Bitmap screen(1, 1, PixelFormat32bppARGB);
        Graphics graphics(&screen);
        graphics.MeasureString(text, length, font, layout, &box);
    }
    return box;
}
