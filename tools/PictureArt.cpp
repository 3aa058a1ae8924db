// The skin's larger pictures: the logo in three sizes, the profile overlays, the empty-list illustrations, the
// default photos, the connecting animation and the sample skins.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/Canvas.h"
#include "tools/SkinArt.h"
#include "tools/SkinPalette.h"

using namespace Gdiplus;
using namespace skin;

namespace {

// The logo mark: an accent speech bubble holding a white "V" stroke, size by size pixels.
void LogoMark(CCanvas& c, float x, float y, float size) {
    GraphicsPath bubble;
    CCanvas::AddRoundRect(bubble, x, y, size, size * 0.84f, size * 0.3f);
    c.FillPath(bubble, kAccent);
    c.FillPolygon({PointF(x + size * 0.2f, y + size * 0.7f), PointF(x + size * 0.14f, y + size),
                   PointF(x + size * 0.48f, y + size * 0.78f)},
                  kAccent);
    float pen = std::max(1.5f, size * 0.11f);
    c.Polyline({PointF(x + size * 0.28f, y + size * 0.26f), PointF(x + size * 0.5f, y + size * 0.58f),
                PointF(x + size * 0.72f, y + size * 0.26f)},
               kWhite, pen);
}

// Mark and word side by side, the word in the rounded display face, vertically centred on the mark.
void Logo(CCanvas& c, float markSize, float textPixels, float gap) {
    const float h = float(c.Height());
    LogoMark(c, 0, (h - markSize) / 2, markSize);
    SizeF text = c.MeasureText(L"Vorbel", kDisplayFace, textPixels, FontStyleBold);
    float left = markSize + gap;
    SolidBrush brush{Color(kAccent)};
    c.TextOutline(L"Vorbel", kDisplayFace, textPixels, FontStyleBold, left + text.Width / 2, h * 0.5f - h * 0.04f,
                  brush, textPixels / 24.0f);
}

void PersonSilhouette(CCanvas& c, float cx, float top, float size, ARGB color) {
    c.FillEllipse(cx - size * 0.2f, top, size * 0.4f, size * 0.4f, color);
    GraphicsPath body;
    body.AddArc(cx - size * 0.37f, top + size * 0.46f, size * 0.74f, size * 0.6f, 180, 180);
    body.CloseFigure();
    c.FillPath(body, color);
}

void SoftCircle(CCanvas& c, float cx, float cy, float r, ARGB color) {
    GraphicsPath path;
    path.AddEllipse(cx - r, cy - r, 2 * r, 2 * r);
    PathGradientBrush brush(&path);
    brush.SetCenterColor(Color(color));
    Color edge(WithAlpha(color, 0));
    INT one = 1;
    brush.SetSurroundColors(&edge, &one);
    c.FillPath(path, brush);
}

// A small deterministic random sequence, so the sample skins come out the same on every build.
class Random {
public:
    explicit Random(std::uint32_t seed) : m_state(seed * 2654435761u + 1u) {}
    float Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return float(m_state & 0xFFFFFF) / float(0x1000000);
    }
    float Range(float low, float high) { return low + (high - low) * Next(); }

private:
    std::uint32_t m_state;
};

void Wave(CCanvas& c, float baseY, float amplitude, float phase, float length, ARGB color) {
    const float w = float(c.Width());
    const float h = float(c.Height());
    std::vector<PointF> points;
    for (float x = -10; x <= w + 10; x += 12)
        points.emplace_back(x, baseY + amplitude * std::sin(phase + x / length));
    points.emplace_back(w + 10, h + 10);
    points.emplace_back(-10, h + 10);
    c.FillPolygon(points, color);
}

void Background(CCanvas& c, ARGB top, ARGB bottom, float angle) {
    LinearGradientBrush brush(RectF(0, 0, REAL(c.Width()), REAL(c.Height())), Color(top), Color(bottom), angle);
    c.Graphics().FillRectangle(&brush, RectF(0, 0, REAL(c.Width()), REAL(c.Height())));
}

// Sky: pale blue with soft clouds.
void SampleSky(CCanvas& c) {
    Background(c, 0xFF8CC8EA, 0xFFE4F3FB, 90);
    Random rnd(1);
    for (int i = 0; i < 9; ++i) {
        float cx = rnd.Range(0, 720), cy = rnd.Range(30, 600), s = rnd.Range(40, 90);
        for (int k = 0; k < 5; ++k)
            SoftCircle(c, cx + (k - 2) * s * 0.55f, cy + std::abs(k - 2) * s * 0.12f,
                       s * (1.0f - std::abs(k - 2) * 0.18f), 0x9CFFFFFF);
    }
}

// Blossom: a warm pink with falling petals.
void SampleBlossom(CCanvas& c) {
    Background(c, 0xFFF7C6D5, 0xFFFDEBF1, 60);
    Random rnd(2);
    for (int i = 0; i < 70; ++i) {
        float x = rnd.Range(0, 720), y = rnd.Range(0, 720), s = rnd.Range(7, 18);
        GraphicsPath petal;
        petal.AddEllipse(-s / 2, -s / 4, s, s / 2);
        Matrix m;
        m.Translate(x, y);
        m.Rotate(rnd.Range(0, 180));
        petal.Transform(&m);
        c.FillPath(petal, i % 3 == 0 ? 0xCCFFFFFF : 0xB3F08FAE);
    }
}

// Mint: layered green waves.
void SampleMint(CCanvas& c) {
    Background(c, 0xFFE6F7F0, 0xFFBFE8D8, 90);
    Wave(c, 150, 18, 0.0f, 70, 0x40FFFFFF);
    Wave(c, 260, 24, 1.5f, 90, 0x3558C2A0);
    Wave(c, 380, 20, 3.0f, 60, 0x4048B090);
    Wave(c, 500, 26, 4.2f, 100, 0x40309A80);
    Wave(c, 620, 16, 0.7f, 75, 0x50208A70);
}

// Sunset: peach to lavender, a low sun and hills.
void SampleSunset(CCanvas& c) {
    Background(c, 0xFFFFC9A3, 0xFFC7B5E6, 90);
    SoftCircle(c, 520, 330, 190, 0x80FFF0C0);
    c.FillEllipse(460, 270, 120, 120, 0xFFFFE6B0);
    Wave(c, 400, 30, 0.5f, 140, 0x509B7FC8);
    Wave(c, 470, 22, 2.0f, 110, 0x707B62B0);
    Wave(c, 560, 18, 4.0f, 90, 0x905F4A98);
}

// Night: deep blue with stars (a dark skin: captions turn white on it).
void SampleNight(CCanvas& c) {
    Background(c, 0xFF1B2A4A, 0xFF3B4F7E, 90);
    Random rnd(5);
    for (int i = 0; i < 160; ++i) {
        float x = rnd.Range(0, 720), y = rnd.Range(0, 720), r = rnd.Range(0.6f, 1.8f);
        c.FillEllipse(x - r, y - r, 2 * r, 2 * r, WithAlpha(kWhite, unsigned(rnd.Range(90, 230))));
    }
    SoftCircle(c, 560, 120, 120, 0x40FFFFFF);
    c.FillEllipse(520, 80, 80, 80, 0xFFF3F1E6);
    c.FillEllipse(545, 66, 80, 80, 0xFF223256);
}

// Bokeh: soft lights on lilac.
void SampleBokeh(CCanvas& c) {
    Background(c, 0xFFD9D3F2, 0xFFF2E9F7, 45);
    Random rnd(6);
    const ARGB tones[] = {0x70FFFFFF, 0x55A98FE0, 0x55F2A7C8, 0x5590C6EC};
    for (int i = 0; i < 40; ++i) {
        float x = rnd.Range(0, 720), y = rnd.Range(0, 720), r = rnd.Range(18, 70);
        ARGB tone = tones[i % 4];
        c.FillEllipse(x - r, y - r, 2 * r, 2 * r, tone);
    }
}

// Lines: the accent blue in quiet diagonal bands on white-blue.
void SampleLines(CCanvas& c) {
    Background(c, 0xFFEAF4FA, 0xFFCFE5F2, 30);
    for (int i = -12; i < 24; ++i) {
        float x = i * 60.0f;
        ARGB tone = (i % 3 == 0) ? WithAlpha(kAccent, 0x30) : (i % 3 == 1 ? 0x40FFFFFF : WithAlpha(kAccent, 0x14));
        c.FillPolygon({PointF(x, 0), PointF(x + 30, 0), PointF(x + 30 + 720, 720), PointF(x + 720, 720)}, tone);
    }
}

}  // namespace

namespace skinart {

void TitleLogo(CCanvas& c) {
    Logo(c, 15, 13, 4);
}
void LoginLogo(CCanvas& c) {
    Logo(c, 27, 24, 8);
}
void InformationLogo(CCanvas& c) {
    Logo(c, 21, 18, 6);
}
void UpdateLogo(CCanvas& c) {
    Logo(c, 25, 22, 7);
}

// Laid over every rounded profile photo: a soft inner edge that keeps light photos apart from a light list.
void ThumbnailEffect(CCanvas& c) {
    const float size = float(c.Width());
    const float radius = size * 0.1f;
    c.StrokeRoundRect(0, 0, size, size, radius, 0x26000000, 2.0f);
    GraphicsPath shape;
    CCanvas::AddRoundRect(shape, 2, 2, size - 4, size * 0.45f, radius - 2);
    LinearGradientBrush gloss(RectF(0, 0, size, size * 0.45f), Color(0x1EFFFFFF), Color(0x00FFFFFF),
                              LinearGradientModeVertical);
    c.FillPath(shape, gloss);
}

// White outside a rounded square, so a square photo under it shows rounded on the white dialog.
void ProfileMask(CCanvas& c) {
    const float size = float(c.Width());
    GraphicsPath outside(FillModeAlternate);
    outside.AddRectangle(RectF(0, 0, size, size));
    CCanvas::AddRoundRect(outside, 0, 0, size, size, 9);
    c.FillPath(outside, kWhite);
    c.StrokeRoundRect(0, 0, size, size, 9, 0x22000000);
}

void ProfileGradient(CCanvas& c) {
    c.VerticalGradient(0, 0, c.Width(), c.Height(), 0x00000000, 0x73000000);
}

void FindFriends(CCanvas& c) {
    c.FillEllipse(8, 4, 56, 56, kAccentTint);
    PersonSilhouette(c, 30, 16, 24, 0xFFB6CCDC);
    c.StrokeEllipse(16, 10, 30, 30, kAccent, 3.0f);
    c.Polyline({PointF(42, 37), PointF(54, 50)}, kAccent, 5.0f);
}

void NewChat(CCanvas& c) {
    // Two bubbles: a quiet one behind and the accent one in front with a plus.
    GraphicsPath back;
    CCanvas::AddRoundRect(back, 30, 6, 44, 32, 14);
    c.FillPath(back, kSurfaceDeep);
    c.FillPolygon({PointF(58, 34), PointF(66, 44), PointF(52, 37)}, kSurfaceDeep);
    GraphicsPath front;
    CCanvas::AddRoundRect(front, 6, 22, 50, 36, 16);
    c.FillPath(front, kAccent);
    c.FillPolygon({PointF(16, 54), PointF(10, 68), PointF(28, 56)}, kAccent);
    c.Fill(25, 39, 12, 2, kWhite);
    c.Fill(30, 34, 2, 12, kWhite);
}

void DefaultPhoto(CCanvas& c) {
    c.Fill(0, 0, c.Width(), c.Height(), 0xFFE4EBF1);
    PersonSilhouette(c, 106.5f, 48, 118, 0xFFBCCAD6);
}

// A picture, video or file bubble before its thumbnail has arrived: a framed landscape with a sun.
void DefaultFilePicture(CCanvas& c) {
    const REAL w = REAL(c.Width()), h = REAL(c.Height());
    c.Fill(0, 0, c.Width(), c.Height(), 0xFFE4EBF1);
    c.Frame(0, 0, c.Width(), c.Height(), 0xFFCBD7E0);
    c.FillEllipse(w * 0.62f, h * 0.2f, w * 0.16f, h * 0.16f, 0xFFBCCAD6);
    c.FillPolygon({{w * 0.12f, h * 0.8f},
                   {w * 0.38f, h * 0.42f},
                   {w * 0.56f, h * 0.66f},
                   {w * 0.68f, h * 0.52f},
                   {w * 0.88f, h * 0.8f}},
                  0xFFB0C1CF);
}

// The friend profile's large picture for a friend without a photo; the lower part lies under the name band.
void ProfileDefaultPhoto(CCanvas& c) {
    c.Fill(0, 0, c.Width(), c.Height(), 0xFFE4EBF1);
    PersonSilhouette(c, REAL(c.Width()) / 2, 40, 180, 0xFFBCCAD6);
}

void DefaultGroupPhoto(CCanvas& c) {
    c.Fill(0, 0, c.Width(), c.Height(), 0xFFE4EBF1);
    PersonSilhouette(c, 140, 52, 100, 0xFFCBD7E0);
    PersonSilhouette(c, 82, 70, 104, 0xFFB0C1CF);
}

// One step of the connecting animation: twelve dots round a circle, the leading one in full accent and the
// others fading behind it, on white (the window clears to white under it).
void LoadingFrame(CCanvas& c, int frame, int frames) {
    c.Clear(kWhite);
    const float centre = float(c.Width()) / 2.0f;
    for (int i = 0; i < frames; ++i) {
        float angle = float(2 * M_PI * i / frames - M_PI / 2);
        int age = (frame - i + frames) % frames;
        float strength = std::max(0.18f, 1.0f - float(age) / float(frames - 3));
        float x = centre + 8.0f * std::cos(angle);
        float y = centre + 8.0f * std::sin(angle);
        c.FillEllipse(x - 1.6f, y - 1.6f, 3.2f, 3.2f, Mix(kWhite, kAccent, strength));
    }
}

void SampleSkin(CCanvas& c, int number) {
    switch (number) {
        case 0:
            SampleSky(c);
            break;
        case 1:
            SampleBlossom(c);
            break;
        case 2:
            SampleMint(c);
            break;
        case 3:
            SampleSunset(c);
            break;
        case 4:
            SampleNight(c);
            break;
        case 5:
            SampleBokeh(c);
            break;
        default:
            SampleLines(c);
            break;
    }
}

// The preview shows the part of the picture that lies under a window's caption and upper half.
void SampleSkinPreview(CCanvas& c, int number) {
    CCanvas full(720, 720);
    SampleSkin(full, number);
    c.Graphics().DrawImage(&full.Bitmap(), RectF(0, 0, REAL(c.Width()), REAL(c.Height())), 0, 0, 360, 360, UnitPixel);
}

// A main window in miniature over a sample skin: the picture shows through its caption and account strip, and the
// lists below stay white, as a picture skin looks in the program.
void SkinHelpSample(CCanvas& c) {
    const int W = c.Width(), H = c.Height();
    CCanvas skin(720, 720);
    SampleSkin(skin, 0);
    c.Clear(kWhite);
    const int left = 40, top = 8, width = W - 80, height = H - 16;
    c.Graphics().DrawImage(&skin.Bitmap(), RectF(REAL(left), REAL(top), REAL(width), 86), 0, 0, 720,
                           720.0f * 86 / REAL(width), UnitPixel);
    c.VerticalGradient(left, top + 50, width, 36, 0x00FFFFFF, 0x50FFFFFF);
    c.Frame(left, top, width, height, kOutline);
    // Caption: title and buttons.
    c.Text(L"Vorbel", kFace, 11, FontStyleBold, RectF(REAL(left + 8), REAL(top + 4), 60, 14), kWhite,
           StringAlignmentNear);
    for (int i = 0; i < 3; ++i)
        c.FillEllipse(REAL(left + width - 16 - 12 * i), REAL(top + 7), 7, 7, WithAlpha(kWhite, 0xC0));
    // Account strip: photo, name and status.
    c.FillRoundRect(REAL(left + 8), REAL(top + 26), 34, 34, 6, kWhite);
    PersonSilhouette(c, REAL(left + 25), REAL(top + 33), 22, 0xFFBCCAD6);
    c.Fill(left + 50, top + 32, 60, 6, WithAlpha(kWhite, 0xE0));
    c.Fill(left + 50, top + 44, 90, 4, WithAlpha(kWhite, 0xA0));
    // Tabs and the friend list.
    c.Fill(left + 1, top + 86, width - 2, height - 87, kWhite);
    c.Fill(left + 1, top + 86, width - 2, 18, kSurface);
    c.HLine(left + 1, top + 104, width - 2, kHairline);
    for (int row = 0; row < 5 && top + 112 + row * 26 + 20 < top + height; ++row) {
        const int y = top + 112 + row * 26;
        c.FillEllipse(REAL(left + 8), REAL(y), 20, 20, kSurfaceDeep);
        c.Fill(left + 36, y + 4, 50 + (row * 17) % 40, 5, kGlyphSoft);
        c.Fill(left + 36, y + 13, 80 - (row * 11) % 30, 3, kHairline);
    }
}

}  // namespace skinart
