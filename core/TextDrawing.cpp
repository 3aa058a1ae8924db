#include "core/TextDrawing.h"

using namespace Gdiplus;

void DrawOutlinedText(Graphics* graphics, const FontFamily* family, INT style, REAL size, const CString& text,
                      const RectF& layoutRect, const StringFormat* format, REAL outlineWidth, const Color& fillColor,
                      const Color& outlineColor) {
    if (!graphics || !family)
        return;
    GraphicsPath path;
    path.AddString(text.GetString(), text.GetLength(), family, style, size, layoutRect, format);
    Pen pen(outlineColor, outlineWidth);
    pen.SetLineJoin(LineJoinRound);
    graphics->DrawPath(&pen, &path);
    SolidBrush brush(fillColor);
    graphics->FillPath(&brush, &path);
}

CSize MeasureTextSingleLine(CDC* dc, const CString& text) {
    if (!dc || !dc->GetSafeHdc())
        return CSize(0, 0);
    CRect rect(0, 0, 0, 0);
    dc->DrawText(text, &rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return CSize(rect.Width(), rect.Height());
}

RectF MeasureStringGdiPlus(CDC* dc, const WCHAR* text, INT length, const Font* font) {
    RectF box;
    if (!text || !font)
        return box;
    const RectF layout(0, 0, 65536, 65536);
    if (dc && dc->GetSafeHdc()) {
        Graphics graphics(dc->GetSafeHdc());
        graphics.MeasureString(text, length, font, layout, &box);
    } else {
        Bitmap screen(1, 1, PixelFormat32bppARGB);
        Graphics graphics(&screen);
        graphics.MeasureString(text, length, font, layout, &box);
    }
    return box;
}
