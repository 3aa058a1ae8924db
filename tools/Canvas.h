// A picture being drawn for the install folder: a 32-bit ARGB bitmap with the drawing helpers the skin art shares.
// Pixel (i, j) covers the square from (i, j) to (i + 1, j + 1), so whole-number rectangles fill whole pixels and a
// 1-pixel line lies on one row or column without blur; curves and glyphs are anti-aliased.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"

class CCanvas {
public:
    CCanvas(int width, int height);
    ~CCanvas();
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Gdiplus::Graphics& Graphics() { return *m_graphics; }
    Gdiplus::Bitmap& Bitmap() { return *m_bitmap; }

    // Whole pixels, blended over what is there.
    void Fill(int x, int y, int width, int height, Gdiplus::ARGB color);
    void HLine(int x, int y, int width, Gdiplus::ARGB color) { Fill(x, y, width, 1, color); }
    void VLine(int x, int y, int height, Gdiplus::ARGB color) { Fill(x, y, 1, height, color); }
    void Frame(int x, int y, int width, int height, Gdiplus::ARGB color);
    void VerticalGradient(int x, int y, int width, int height, Gdiplus::ARGB top, Gdiplus::ARGB bottom);
    void HorizontalGradient(int x, int y, int width, int height, Gdiplus::ARGB left, Gdiplus::ARGB right);
    // Replaces the pixels, alpha included (no blending).
    void Clear(Gdiplus::ARGB color);
    void SetPixel(int x, int y, Gdiplus::ARGB color);
    Gdiplus::ARGB Pixel(int x, int y);

    // Anti-aliased shapes. A stroke of width w around a filled shape of the same rectangle lies inside it when
    // the rectangle is inset by w / 2, which the Stroke helpers do, so outlines never spill outside their box.
    static void AddRoundRect(Gdiplus::GraphicsPath& path, float x, float y, float width, float height, float radius);
    void FillRoundRect(float x, float y, float width, float height, float radius, const Gdiplus::Brush& brush);
    void FillRoundRect(float x, float y, float width, float height, float radius, Gdiplus::ARGB color);
    void StrokeRoundRect(float x, float y, float width, float height, float radius, Gdiplus::ARGB color,
                         float penWidth = 1.0f);
    void FillEllipse(float x, float y, float width, float height, Gdiplus::ARGB color);
    void FillEllipse(float x, float y, float width, float height, const Gdiplus::Brush& brush);
    void StrokeEllipse(float x, float y, float width, float height, Gdiplus::ARGB color, float penWidth = 1.0f);
    // An open line through the points with round caps and joins.
    void Polyline(const std::vector<Gdiplus::PointF>& points, Gdiplus::ARGB color, float penWidth);
    void FillPolygon(const std::vector<Gdiplus::PointF>& points, Gdiplus::ARGB color);
    void FillPath(const Gdiplus::GraphicsPath& path, Gdiplus::ARGB color);
    void FillPath(const Gdiplus::GraphicsPath& path, const Gdiplus::Brush& brush);

    // Text laid out in the rectangle, centred both ways unless told otherwise.
    void Text(const std::wstring& text, const wchar_t* family, float pixels, int style, const Gdiplus::RectF& box,
              Gdiplus::ARGB color, Gdiplus::StringAlignment align = Gdiplus::StringAlignmentCenter,
              Gdiplus::StringAlignment lineAlign = Gdiplus::StringAlignmentCenter);
    // The text as filled outlines, centred on the point; crisper than hinted text for large display type. A stroke
    // of the brush around the outlines makes the letters heavier.
    void TextOutline(const std::wstring& text, const wchar_t* family, float pixels, int style, float centreX,
                     float centreY, const Gdiplus::Brush& brush, float strokeWidth = 0.0f);
    Gdiplus::SizeF MeasureText(const std::wstring& text, const wchar_t* family, float pixels, int style);

    // Draws another canvas's picture (scaled smoothly when the sizes differ).
    void Draw(CCanvas& source, float x, float y, float width, float height);
    void Draw(CCanvas& source, int x, int y) {
        Draw(source, float(x), float(y), float(source.Width()), float(source.Height()));
    }

    bool SavePng(const std::wstring& path);
    bool SaveJpeg(const std::wstring& path);

private:
    int m_width;
    int m_height;
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
    std::unique_ptr<Gdiplus::Graphics> m_graphics;
};
