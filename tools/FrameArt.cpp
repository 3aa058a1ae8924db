// The skinned frame's pictures: caption and borders of main and pop-up windows, caption buttons, the opacity
// slider and the separator in front of it.
#include <algorithm>

#include "tools/Canvas.h"
#include "tools/SkinArt.h"
#include "tools/SkinPalette.h"

using namespace Gdiplus;
using namespace skin;

namespace {

constexpr int kCaptionHeight = 29;
// The window region rounds main windows with a 14-pixel circle and pop-ups with a 6-pixel one; the outlines follow
// those circles so that no corner pixel is left outside the line.
constexpr float kMainRadius = 7.0f;
constexpr float kPopupRadius = 3.0f;

// Top corners rounded, open at the bottom: a rounded rectangle reaching below the picture.
void Caption(CCanvas& c, float radius) {
    const int w = c.Width();
    GraphicsPath shape;
    CCanvas::AddRoundRect(shape, 0, 0, REAL(w), REAL(kCaptionHeight + 20), radius);
    LinearGradientBrush fill(RectF(0, 0, REAL(w), REAL(kCaptionHeight - 1)), Color(kWhite), Color(kSurface),
                             LinearGradientModeVertical);
    c.FillPath(shape, fill);
    // The line between the caption and the client area.
    c.HLine(1, kCaptionHeight - 1, w - 2, kHairline);
    c.StrokeRoundRect(0, 0, REAL(w), REAL(kCaptionHeight + 20), radius, kOutline);
}

// Bottom corners rounded, open at the top. The last column of the picture falls outside the window (the frame
// draws the right slice one pixel wider than the window), so the shape ends one column early.
void Bottom(CCanvas& c, float radius, ARGB fill, bool topLine) {
    const int w = c.Width() - 1;
    const int h = c.Height();
    c.FillRoundRect(0, -20, REAL(w), REAL(h + 20), radius, fill);
    if (topLine)
        c.HLine(1, 0, w - 2, kHairline);
    c.StrokeRoundRect(0, -20, REAL(w), REAL(h + 20), radius, kOutline);
    // The column that is stretched along the bottom edge must be straight; the arc of the right corner starts
    // right at it, so it takes the column left of it.
    const int stretched = c.Width() == 16 ? 8 : 6;
    for (int y = 0; y < h; ++y)
        c.SetPixel(stretched, y, c.Pixel(stretched - 1, y));
}

enum class Glyph { Close, Minimise, Maximise, Restore };
enum class Look { Normal, Hot, Pressed };

void DrawGlyph(CCanvas& c, int x, Glyph glyph, ARGB ink) {
    switch (glyph) {
        case Glyph::Close:
            c.Polyline({PointF(REAL(x) + 4.5f, 4.5f), PointF(REAL(x) + 11.5f, 11.5f)}, ink, 1.5f);
            c.Polyline({PointF(REAL(x) + 11.5f, 4.5f), PointF(REAL(x) + 4.5f, 11.5f)}, ink, 1.5f);
            break;
        case Glyph::Minimise:
            c.Fill(x + 4, 10, 8, 2, ink);
            break;
        case Glyph::Maximise:
            c.Frame(x + 4, 4, 8, 8, ink);
            c.HLine(x + 4, 5, 8, ink);
            break;
        case Glyph::Restore:
            // The window behind: its top and right edges show.
            c.HLine(x + 6, 4, 6, ink);
            c.VLine(x + 11, 4, 6, ink);
            c.Frame(x + 4, 6, 6, 6, ink);
            c.HLine(x + 4, 7, 6, ink);
            break;
    }
}

// One 16 by 16 caption button cell: the glyph fits the 8 by 8 square from (4, 4). A plain glyph gets a soft light
// halo, so it stays readable on a dark skin colour as well as on the light caption.
void CaptionButton(CCanvas& c, int cell, Glyph glyph, Look look) {
    const int x = cell * 16;
    ARGB ink = kInk;
    if (look == Look::Hot) {
        c.FillRoundRect(REAL(x + 1), 1, 14, 14, 3, kAccentTint);
        c.StrokeRoundRect(REAL(x + 1), 1, 14, 14, 3, WithAlpha(kAccent, 0x40));
        ink = kAccentPressed;
    } else if (look == Look::Pressed) {
        c.FillRoundRect(REAL(x + 1), 1, 14, 14, 3, kAccent);
        ink = kWhite;
    } else {
        CCanvas halo(16, 16);
        DrawGlyph(halo, 0, glyph, kWhite);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx || dy)
                    c.Graphics().DrawImage(&halo.Bitmap(), REAL(x + dx), REAL(dy));
            }
        }
        // Keep the halo faint: it only has to part the glyph from a dark background.
        for (int py = 0; py < 16; ++py) {
            for (int px = x; px < x + 16; ++px) {
                ARGB v = c.Pixel(px, py);
                c.SetPixel(px, py, WithAlpha(v, (v >> 24) * 0x99 / 0xFF));
            }
        }
    }
    DrawGlyph(c, x, glyph, ink);
}

}  // namespace

namespace skinart {

void CaptionTop(CCanvas& c) {
    Caption(c, kMainRadius);
}
void PopupCaptionTop(CCanvas& c) {
    Caption(c, kPopupRadius);
}
// Main windows end in a quiet 9-pixel band like the caption's lower half; pop-ups in a plain white edge.
void BottomBorder(CCanvas& c) {
    Bottom(c, kMainRadius, kSurface, true);
}
void PopupBottomBorder(CCanvas& c) {
    Bottom(c, kPopupRadius, kWhite, false);
}
void SideBorder(CCanvas& c) {
    c.Fill(0, 0, c.Width(), c.Height(), kOutline);
}

void CloseButtonStrip(CCanvas& c) {
    CaptionButton(c, 0, Glyph::Close, Look::Normal);
    CaptionButton(c, 1, Glyph::Close, Look::Hot);
    CaptionButton(c, 2, Glyph::Close, Look::Pressed);
}

void MinimiseButtonStrip(CCanvas& c) {
    CaptionButton(c, 0, Glyph::Minimise, Look::Normal);
    CaptionButton(c, 1, Glyph::Minimise, Look::Hot);
    CaptionButton(c, 2, Glyph::Minimise, Look::Pressed);
}

void MaximiseButtonStrip(CCanvas& c) {
    CaptionButton(c, 0, Glyph::Maximise, Look::Normal);
    CaptionButton(c, 1, Glyph::Maximise, Look::Hot);
    CaptionButton(c, 2, Glyph::Maximise, Look::Pressed);
    CaptionButton(c, 3, Glyph::Restore, Look::Normal);
    // Cell 4 is never shown; it holds the pressed restore look so the strip stays regular.
    CaptionButton(c, 4, Glyph::Restore, Look::Pressed);
    CaptionButton(c, 5, Glyph::Restore, Look::Hot);
}

// The bar and the separator are translucent so they sit on any skin colour as well as on the light caption.
// A groove: two dark rows over a light one.
void SliderBar(CCanvas& c) {
    const REAL w = REAL(c.Width());
    c.FillRoundRect(0, 0, w, 3, 1.5f, 0x70FFFFFF);
    c.FillRoundRect(0, 0, w, 2, 1.0f, 0x50000000);
}

void SliderThumb(CCanvas& c) {
    c.FillEllipse(0, 0, 9, 9, kWhite);
    c.StrokeEllipse(0, 0, 9, 9, kAccent, 2.0f);
}

void CaptionSeparator(CCanvas& c) {
    const int h = c.Height();
    for (int y = 0; y < h; ++y) {
        // Fade in and out over the first and last four rows.
        float edge = std::min(1.0f, std::min(float(y) + 0.5f, float(h - y) - 0.5f) / 4.0f);
        c.SetPixel(0, y, WithAlpha(0xFF000000, unsigned(0x2E * edge)));
        c.SetPixel(1, y, WithAlpha(kWhite, unsigned(0x99 * edge)));
    }
}

}  // namespace skinart
