/*
 * Draws on an in-memory GDI+ picture: a bitmap holds the pixels and a Graphics object bound to it
 * does the blending, clipping and anti-aliasing. Shape calls wrap their colour in a short-lived
 * brush or pen and hand it to that Graphics, while single-pixel access goes straight to the
 * bitmap. Lines, frames and gradients all come down to Fill. Saving flushes the Graphics before
 * the bitmap is encoded. GDI+ must be running before a canvas is built and until it is destroyed.
 */
#include "tools/Canvas.h"

#include <cstring>

using namespace Gdiplus;

namespace {

// Writes clsid only on a match, so after a false return it still holds what the caller put there.
bool FindEncoder(const wchar_t* mimeType, CLSID* clsid) {
    UINT count = 0;
    UINT size = 0;
    if (GetImageEncodersSize(&count, &size) != Ok || size == 0)
        return false;
    // The size is in bytes for the whole block, because the strings the records point to are
    // stored behind them; count records alone would be too small. The CLSID is copied out below
    // since the block dies on return.
    std::vector<unsigned char> buffer(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    if (GetImageEncoders(count, size, codecs) != Ok)
        return false;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, mimeType) == 0) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

// The Graphics is made from the bitmap pointer, so m_bitmap has to stay declared before
// m_graphics: members are built in declaration order, whatever order this list has.
CCanvas::CCanvas(int width, int height)
    : m_width(width),
      m_height(height),
      m_bitmap(std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB)),
      m_graphics(std::make_unique<Gdiplus::Graphics>(m_bitmap.get())) {
    m_graphics->SetSmoothingMode(SmoothingModeAntiAlias);
    // Moves the pixel centres to half coordinates, so the rectangle (3, 0, 1, 1) covers just pixel
    // (3, 0) instead of being smeared over its neighbours by the anti-aliasing.
    m_graphics->SetPixelOffsetMode(PixelOffsetModeHalf);
    m_graphics->SetInterpolationMode(InterpolationModeHighQualityBicubic);
    m_graphics->SetTextRenderingHint(TextRenderingHintAntiAlias);
    m_graphics->Clear(Color(0, 0, 0, 0));
}

// The Graphics draws into the bitmap, so it has to go first.
CCanvas::~CCanvas() {
    m_graphics.reset();
    m_bitmap.reset();
}

// Goes through the Graphics, so a transform or clip set on it applies; SetPixel bypasses both.
void CCanvas::Fill(int x, int y, int width, int height, ARGB color) {
    SolidBrush brush{Color(color)};
    m_graphics->FillRectangle(&brush, RectF(REAL(x), REAL(y), REAL(width), REAL(height)));
}

// The sides leave out the corners that the top and bottom lines cover, so a translucent colour is
// not blended there twice. A 6 by 4 frame at (27, 40) fills rows 40 and 43, then columns 27 and 32
// on rows 41 and 42.
void CCanvas::Frame(int x, int y, int width, int height, ARGB color) {
    HLine(x, y, width, color);
    HLine(x, y + height - 1, width, color);
    VLine(x, y + 1, height - 2, color);
    VLine(x + width - 1, y + 1, height - 2, color);
}

void CCanvas::VerticalGradient(int x, int y, int width, int height, ARGB top, ARGB bottom) {
    // Row by row, so the first and last rows get exactly the end colours.
    for (int row = 0; row < height; ++row) {
        // A single row would divide by zero, so it takes the top colour.
        float t = height > 1 ? float(row) / float(height - 1) : 0.0f;
        auto mix = [t](ARGB a, ARGB b, int shift) {
            float va = float((a >> shift) & 0xFF);
            float vb = float((b >> shift) & 0xFF);
            // Adding 0.5 before the cut to an integer rounds to nearest: halfway from 0 to 255 is
            // 127.5, which becomes 128. With t between 0 and 1 the result stays within 255 and
            // cannot spill into the next channel.
            return ARGB(va + (vb - va) * t + 0.5f) << shift;
        };
        Fill(x, y + row, width, 1,
             mix(top, bottom, 24) | mix(top, bottom, 16) | mix(top, bottom, 8) | mix(top, bottom, 0));
    }
}

void CCanvas::HorizontalGradient(int x, int y, int width, int height, ARGB left, ARGB right) {
    for (int col = 0; col < width; ++col) {
        // For a width of 5, t runs 0, 0.25, 0.5, 0.75, 1, so both end columns get the exact
        // colours.
        float t = width > 1 ? float(col) / float(width - 1) : 0.0f;
        auto mix = [t](ARGB a, ARGB b, int shift) {
            float va = float((a >> shift) & 0xFF);
            float vb = float((b >> shift) & 0xFF);
            return ARGB(va + (vb - va) * t + 0.5f) << shift;
        };
        Fill(x + col, y, 1, height,
             mix(left, right, 24) | mix(left, right, 16) | mix(left, right, 8) | mix(left, right, 0));
    }
}

void CCanvas::Clear(ARGB color) {
    m_graphics->Clear(Color(color));
}

void CCanvas::SetPixel(int x, int y, ARGB color) {
    m_bitmap->SetPixel(x, y, Color(color));
}

ARGB CCanvas::Pixel(int x, int y) {
    Color c;
    m_bitmap->GetPixel(x, y, &c);
    return c.GetValue();
}

// Appends to the path, so it can be combined with other figures. The radius should not exceed half
// the shorter side, or the corner arcs overlap.
void CCanvas::AddRoundRect(GraphicsPath& path, float x, float y, float width, float height, float radius) {
    if (radius <= 0.0f) {
        path.AddRectangle(RectF(x, y, width, height));
        return;
    }
    float d = radius * 2.0f;
    path.StartFigure();
    // Angles run clockwise from the right because y points down, so 180 to 270 is the top left
    // corner. GDI+ joins each arc to the next with a straight line, which makes the sides.
    path.AddArc(x, y, d, d, 180.0f, 90.0f);
    path.AddArc(x + width - d, y, d, d, 270.0f, 90.0f);
    path.AddArc(x + width - d, y + height - d, d, d, 0.0f, 90.0f);
    path.AddArc(x, y + height - d, d, d, 90.0f, 90.0f);
    path.CloseFigure();
}

void CCanvas::FillRoundRect(float x, float y, float width, float height, float radius, const Brush& brush) {
    GraphicsPath path;
    AddRoundRect(path, x, y, width, height, radius);
    m_graphics->FillPath(&brush, &path);
}

void CCanvas::FillRoundRect(float x, float y, float width, float height, float radius, ARGB color) {
    SolidBrush brush{Color(color)};
    FillRoundRect(x, y, width, height, radius, brush);
}

void CCanvas::StrokeRoundRect(float x, float y, float width, float height, float radius, ARGB color, float penWidth) {
    // The pen straddles its path, so the radius shrinks by the same half width as the box. A
    // 1-pixel pen with radius 3 follows a path of radius 2.5, whose outer edge is back at 3.
    float h = penWidth / 2.0f;
    GraphicsPath path;
    AddRoundRect(path, x + h, y + h, width - penWidth, height - penWidth, radius > h ? radius - h : 0.0f);
    Pen pen{Color(color), penWidth};
    m_graphics->DrawPath(&pen, &path);
}

void CCanvas::FillEllipse(float x, float y, float width, float height, ARGB color) {
    SolidBrush brush{Color(color)};
    m_graphics->FillEllipse(&brush, RectF(x, y, width, height));
}

void CCanvas::FillEllipse(float x, float y, float width, float height, const Brush& brush) {
    m_graphics->FillEllipse(&brush, RectF(x, y, width, height));
}

void CCanvas::StrokeEllipse(float x, float y, float width, float height, ARGB color, float penWidth) {
    float h = penWidth / 2.0f;
    Pen pen{Color(color), penWidth};
    m_graphics->DrawEllipse(&pen, RectF(x + h, y + h, width - penWidth, height - penWidth));
}

void CCanvas::Polyline(const std::vector<PointF>& points, ARGB color, float penWidth) {
    Pen pen{Color(color), penWidth};
    pen.SetLineCap(LineCapRound, LineCapRound, DashCapRound);
    pen.SetLineJoin(LineJoinRound);
    m_graphics->DrawLines(&pen, points.data(), INT(points.size()));
}

void CCanvas::FillPolygon(const std::vector<PointF>& points, ARGB color) {
    SolidBrush brush{Color(color)};
    m_graphics->FillPolygon(&brush, points.data(), INT(points.size()));
}

void CCanvas::FillPath(const GraphicsPath& path, ARGB color) {
    SolidBrush brush{Color(color)};
    m_graphics->FillPath(&brush, &path);
}

void CCanvas::FillPath(const GraphicsPath& path, const Brush& brush) {
    m_graphics->FillPath(&brush, &path);
}

void CCanvas::Text(const std::wstring& text, const wchar_t* family, float pixels, int style, const RectF& box,
                   ARGB color, StringAlignment align, StringAlignment lineAlign) {
    Font font(family, pixels, style, UnitPixel);
    // Works on a copy of the shared typographic format, which adds no padding at the sides, so the
    // alignment can be changed.
    StringFormat format(StringFormat::GenericTypographic());
    format.SetAlignment(align);
    format.SetLineAlignment(lineAlign);
    SolidBrush brush{Color(color)};
    m_graphics->DrawString(text.c_str(), INT(text.size()), &font, box, &format, &brush);
}

void CCanvas::TextOutline(const std::wstring& text, const wchar_t* family, float pixels, int style, float centreX,
                          float centreY, const Brush& brush, float strokeWidth) {
    FontFamily fontFamily(family);
    GraphicsPath path;
    path.AddString(text.c_str(), INT(text.size()), &fontFamily, style, pixels, PointF(0, 0),
                   StringFormat::GenericTypographic());
    RectF bounds;
    path.GetBounds(&bounds);
    Matrix move;
    // Centres the ink itself rather than the line box: with bounds from 2 to 22 and a centre of
    // 30, the shift is 30 - 12 = 18.
    move.Translate(centreX - (bounds.X + bounds.Width / 2.0f), centreY - (bounds.Y + bounds.Height / 2.0f));
    path.Transform(&move);
    m_graphics->FillPath(&brush, &path);
    if (strokeWidth > 0) {
        Pen pen(&brush, strokeWidth);
        pen.SetLineJoin(LineJoinRound);
        m_graphics->DrawPath(&pen, &path);
    }
}

SizeF CCanvas::MeasureText(const std::wstring& text, const wchar_t* family, float pixels, int style) {
    Font font(family, pixels, style, UnitPixel);
    RectF box;
    // Measured from a point, so there is no box width to wrap at; the format matches the one Text
    // starts from.
    m_graphics->MeasureString(text.c_str(), INT(text.size()), &font, PointF(0, 0), StringFormat::GenericTypographic(),
                              &box);
    return SizeF(box.Width, box.Height);
}

void CCanvas::Draw(CCanvas& source, float x, float y, float width, float height) {
    m_graphics->DrawImage(&source.Bitmap(), RectF(x, y, width, height), 0.0f, 0.0f, REAL(source.Width()),
                          REAL(source.Height()), UnitPixel);
}

bool CCanvas::SavePng(const std::wstring& path) {
    static CLSID png;
    // The lookup runs on the first call only, and a failure is remembered too.
    static bool found = FindEncoder(L"image/png", &png);
    if (!found)
        return false;
    m_graphics->Flush();
    return m_bitmap->Save(path.c_str(), &png) == Ok;
}

bool CCanvas::SaveJpeg(const std::wstring& path) {
    static CLSID jpeg;
    static bool found = FindEncoder(L"image/jpeg", &jpeg);
    if (!found)
        return false;
    // JPEG stores no alpha, and with no parameters passed the encoder picks its default quality.
    m_graphics->Flush();
    return m_bitmap->Save(path.c_str(), &jpeg) == Ok;
}
