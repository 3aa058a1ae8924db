// The emoticon pictures: round faces with a warm gradient and a handful of objects, drawn with anti-aliased shapes on
// a transparent 60 by 60 square. Coordinates are pixels of that square.
#include "tools/EmoticonArt.h"

#include <cmath>
#include <cwchar>
#include <numbers>

#include "tools/ArtShapes.h"
#include "tools/Canvas.h"

using namespace Gdiplus;
using namespace art;

namespace {

constexpr ARGB kFaceLight = 0xFFFFE88A;
constexpr ARGB kFaceDark = 0xFFF5B42A;
constexpr ARGB kFaceLine = 0xFFC98512;
constexpr ARGB kInk = 0xFF4A3320;
constexpr ARGB kMouth = 0xFF8E2A2A;
constexpr ARGB kTongue = 0xFFF27C87;
// Alpha 0x80 is about half, so the face gradient shows through the cheeks.
constexpr ARGB kBlush = 0x80FF6F7F;
constexpr ARGB kWater = 0xFF4FB3F2;
constexpr ARGB kRed = 0xFFE8344A;
constexpr ARGB kRedDark = 0xFFB01E33;
constexpr ARGB kGold = 0xFFFFC530;
constexpr ARGB kGoldDark = 0xFFD9961A;
constexpr ARGB kWhite = 0xFFFFFFFF;

// Every round face starts from this disc of radius 25 around (30, 30), and the features are placed
// about x = 30. The light point (24, 20) lies up and to the left of the centre. The disc is opaque
// for the colours passed in, so whatever should appear on the face has to be painted afterwards,
// and whatever it should hide, before.
void FaceIn(CCanvas& c, ARGB light, ARGB dark, ARGB line) {
    GraphicsPath path;
    path.AddEllipse(5.0f, 5.0f, 50.0f, 50.0f);
    Radial(c, path, PointF(24, 20), light, dark);
    c.StrokeEllipse(5, 5, 50, 50, line, 1.6f);
}

void Face(CCanvas& c) {
    FaceIn(c, kFaceLight, kFaceDark, kFaceLine);
}

// Upright oval eyes with a glint.
void DotEyes(CCanvas& c, float y = 24, float dx = 9, float height = 8, float look = 0) {
    // dx spreads the eyes apart, while look moves both the same way: the defaults put them at 21
    // and 39, and a look of 2.5 at 23.5 and 41.5. The glint keeps its size and its distance from
    // the top edge whatever the height, so very low eyes would be mostly glint.
    for (float side : {-1.0f, 1.0f}) {
        const float cx = 30 + side * dx + look;
        c.FillEllipse(cx - 2.9f, y - height / 2, 5.8f, height, kInk);
        c.FillEllipse(cx - 1.3f, y - height / 2 + 1.2f, 2.3f, 2.3f, 0xE6FFFFFF);
    }
}

// Eyes shut with joy: two arches.
void HappyEyes(CCanvas& c, float y = 26) {
    // From 200 over 140 degrees the arc runs to 340 and is centred on 270, which is straight up
    // when angles go clockwise.
    for (float side : {-1.0f, 1.0f})
        Arc(c, 30 + side * 9, y, 4.6f, 4.2f, 200, 140, kInk, 2.3f);
}

// The arc is centred on 20 + 70 = 90 degrees, straight down, so y is the centre of the ellipse and
// the lowest point of the mouth is at y + ry: 41 with the defaults.
void Smile(CCanvas& c, float y = 32, float rx = 12, float ry = 9) {
    Arc(c, 30, y, rx, ry, 20, 140, kInk, 2.4f);
}

// The opposite of Smile: centred on 205 + 65 = 270 degrees, so the top of the mouth is at y - ry,
// 39 with the defaults, and y itself lies below the line.
void Frown(CCanvas& c, float y = 45, float rx = 9, float ry = 6) {
    Arc(c, 30, y, rx, ry, 205, 130, kInk, 2.4f);
}

// A D-shaped open mouth whose flat edge is at top, with a tongue and optionally a row of teeth.
void MouthPath(GraphicsPath& path, float cx, float top, float width, float height) {
    // The lower half of an ellipse whose centre line is at top. For centre 30, top 33, width 28
    // and height 13 the box is (16, 20, 28, 26); the arc runs from (44, 33) through (30, 46) to
    // (16, 33), and closing the figure draws the flat edge.
    path.AddArc(cx - width / 2, top - height, width, 2 * height, 0, 180);
    path.CloseFigure();
}

// The order matters: the dark mouth, then tongue and teeth clipped to it, then the outline over
// their cut edges.
void OpenMouth(CCanvas& c, float cx, float top, float width, float height, bool teeth) {
    GraphicsPath path;
    MouthPath(path, cx, top, width, height);
    c.FillPath(path, kMouth);
    {
        // The tongue reaches 0.55 + 0.9 = 1.45 heights below the top, well past the mouth, so it
        // needs the clip; what remains is a mound at the bottom. The teeth are rounded to whole
        // pixels with one pixel to spare, and the clip trims them to the curve. The braces end the
        // clip before the outline is drawn.
        Clip clip(c, path);
        c.FillEllipse(cx - width * 0.3f, top + height * 0.55f, width * 0.6f, height * 0.9f, kTongue);
        if (teeth)
            c.Fill(int(cx - width / 2), int(top), int(width + 1), int(height * 0.3f + 1), kWhite);
    }
    Outline(c, path, kInk, 1.2f);
}

void Cheeks(CCanvas& c, float y = 35, ARGB color = kBlush) {
    c.FillEllipse(10, y - 3, 10, 6, color);
    c.FillEllipse(40, y - 3, 10, 6, color);
}

// Only the inner ends move; the outer ones stay at y. With y = 18, a tilt of 3.5 puts the inner
// ends at 14.5 and a tilt of -5 puts them at 23.
void Brows(CCanvas& c, float y, float tilt, ARGB color = kInk, float width = 2.2f) {
    // tilt > 0 lifts the inner ends (sad), tilt < 0 lowers them (angry).
    Line(c, 15, y, 25, y - tilt, color, width);
    Line(c, 35, y - tilt, 45, y, color, width);
}

void Drop(CCanvas& c, float cx, float top, float width, float height, ARGB color = kWater) {
    GraphicsPath path;
    DropPath(path, cx, top, width, height);
    c.FillPath(path, color);
    c.FillEllipse(cx - width * 0.22f, top + height * 0.5f, width * 0.22f, height * 0.22f, 0xB3FFFFFF);
}

// The light point lies a fifth of the size up and to the left of the centre, so the shading keeps
// its look at any size.
void Heart(CCanvas& c, float cx, float cy, float size, ARGB light = 0xFFFF6F82, ARGB dark = kRed) {
    GraphicsPath path;
    HeartPath(path, cx, cy, size);
    Radial(c, path, PointF(cx - size * 0.2f, cy - size * 0.2f), light, dark);
}

void Sparkle(CCanvas& c, float cx, float cy, float r, ARGB color) {
    GraphicsPath path;
    StarPath(path, cx, cy, r, r * 0.45f);
    c.FillPath(path, color);
}

// ---- Faces ----

void PaintSmile(CCanvas& c) {
    Face(c);
    DotEyes(c);
    Smile(c);
}

void PaintGrin(CCanvas& c) {
    Face(c);
    DotEyes(c, 23);
    OpenMouth(c, 30, 33, 28, 13, true);
}

void PaintLaugh(CCanvas& c) {
    Face(c);
    HappyEyes(c, 25);
    OpenMouth(c, 30, 32, 24, 15, false);
    Cheeks(c, 33);
}

void PaintWink(CCanvas& c) {
    Face(c);
    // The open eye repeats by hand what DotEyes draws on the left with its defaults: centre 30 - 9
    // = 21, so x is 21 - 2.9 = 18.1 and y is 24 - 4 = 20. Change the two together.
    c.FillEllipse(18.1f, 20, 5.8f, 8, kInk);
    c.FillEllipse(19.7f, 21.2f, 2.3f, 2.3f, 0xE6FFFFFF);
    Arc(c, 39, 26, 4.6f, 3.6f, 200, 140, kInk, 2.3f);
    // Centred on 15 + 65 = 80 degrees instead of 90, which lifts the right corner of the mouth
    // above the left one.
    Arc(c, 31, 30, 12, 10, 15, 130, kInk, 2.4f);
    Cheeks(c, 36);
}

void PaintTongue(CCanvas& c) {
    Face(c);
    DotEyes(c);
    // The tongue goes first so that the mouth line crosses it. It starts at 34, above the lowest
    // point of the arc at 26 + 10 = 36, so no gap shows between them.
    c.FillEllipse(24, 34, 12, 14, kTongue);
    Line(c, 30, 38, 30, 44, 0xFFD65563, 1.4f);
    Arc(c, 30, 26, 12, 10, 30, 120, kInk, 2.4f);
}

void PaintLove(CCanvas& c) {
    Face(c);
    Heart(c, 21, 24, 13);
    Heart(c, 39, 24, 13);
    Smile(c, 33, 11, 9);
}

void PaintKiss(CCanvas& c) {
    Face(c);
    HappyEyes(c, 25);
    // Two right-hand half ellipses stacked into puckered lips. The centres are 5.2 apart, twice
    // the radius of 2.6, so the first ends at 38.1 where the second begins.
    Arc(c, 29, 35.5f, 3.4f, 2.6f, 270, 180, kInk, 2.2f);
    Arc(c, 29, 40.7f, 3.4f, 2.6f, 270, 180, kInk, 2.2f);
    Cheeks(c, 35);
    Heart(c, 47, 40, 12);
}

void PaintBlush(CCanvas& c) {
    Face(c);
    HappyEyes(c, 27);
    Arc(c, 30, 36, 5, 4, 20, 140, kInk, 2.2f);
    Cheeks(c, 35, 0xB3FF5F74);
    for (float x : {11.0f, 14.5f, 41.0f, 44.5f})
        Line(c, x + 2, 32.5f, x, 37.5f, 0xFFE0465C, 1.2f);
}

void PaintCool(CCanvas& c) {
    Face(c);
    const ARGB glass = 0xFF1F2630;
    // The bar is drawn first and the lenses cover its middle part.
    Line(c, 7, 22, 53, 22, glass, 2.2f);
    GraphicsPath left, right;
    CCanvas::AddRoundRect(left, 11, 19, 17, 12, 5);
    CCanvas::AddRoundRect(right, 32, 19, 17, 12, 5);
    // The list holds pointers because a GraphicsPath cannot be copied. Both lenses use one
    // gradient rectangle across the full width, so their shading matches.
    for (const GraphicsPath* lens : {&left, &right}) {
        Linear(c, *lens, RectF(0, 19, 60, 12), 0xFF3C4858, glass);
    }
    Line(c, 14, 22.5f, 18, 22.5f, 0x99FFFFFF, 1.5f);
    Line(c, 35, 22.5f, 39, 22.5f, 0x99FFFFFF, 1.5f);
    Arc(c, 32, 33, 10, 7, 20, 120, kInk, 2.4f);
}

void PaintWow(CCanvas& c) {
    Face(c);
    for (float side : {-1.0f, 1.0f}) {
        const float cx = 30 + side * 9;
        c.FillEllipse(cx - 5, 19, 10, 11, kWhite);
        c.StrokeEllipse(cx - 5, 19, 10, 11, kInk, 1.3f);
        c.FillEllipse(cx - 2.5f, 22, 5, 6, kInk);
        Arc(c, cx, 17, 5, 3, 200, 140, kInk, 2.0f);
    }
    c.FillEllipse(25, 35, 10, 13, kMouth);
    c.StrokeEllipse(25, 35, 10, 13, kInk, 1.2f);
}

void PaintSad(CCanvas& c) {
    Face(c);
    Brows(c, 18, 3.5f);
    DotEyes(c, 26, 9, 7);
    Frown(c, 45, 9, 6);
}

void PaintCry(CCanvas& c) {
    Face(c);
    Brows(c, 17, 4);
    for (float side : {-1.0f, 1.0f})
        Arc(c, 30 + side * 9, 23, 4.5f, 3.2f, 20, 140, kInk, 2.2f);
    c.FillRoundRect(17.5f, 26, 6, 25, 3, 0xCC63C0F5);
    c.FillRoundRect(36.5f, 26, 6, 25, 3, 0xCC63C0F5);
    GraphicsPath mouth;
    // The upper half of an ellipse, closed along y = 42: a dome with its flat side down, the
    // reverse of MouthPath.
    mouth.AddArc(22.0f, 34.0f, 16.0f, 16.0f, 180, 180);
    mouth.CloseFigure();
    c.FillPath(mouth, kMouth);
    Outline(c, mouth, kInk, 1.2f);
}

void PaintAngry(CCanvas& c) {
    FaceIn(c, 0xFFFFA07A, 0xFFE5482F, 0xFFB02E1C);
    Brows(c, 18, -5, 0xFF5A1A10, 2.8f);
    DotEyes(c, 26, 9, 6.5f);
    Frown(c, 46, 8, 5);
    const ARGB vein = 0xFF9E1B0E;
    // Four quarter arcs around (48, 12). The left pair meets at (45, 12) and the right pair at
    // (51, 12), which leaves a gap of 6 between the two points.
    Arc(c, 45, 9, 3, 3, 90, 90, vein, 1.8f);
    Arc(c, 51, 9, 3, 3, 0, 90, vein, 1.8f);
    Arc(c, 45, 15, 3, 3, 180, 90, vein, 1.8f);
    Arc(c, 51, 15, 3, 3, 270, 90, vein, 1.8f);
}

void Zee(CCanvas& c, float x, float y, float size, ARGB color) {
    // One unbroken line in the order top left, top right, bottom left, bottom right, so the
    // diagonal falls out of the second and third points.
    c.Polyline({PointF(x, y), PointF(x + size, y), PointF(x, y + size), PointF(x + size, y + size)}, color, 2.0f);
}

void PaintSleepy(CCanvas& c) {
    Face(c);
    for (float side : {-1.0f, 1.0f})
        Arc(c, 30 + side * 9, 24, 5, 3, 20, 140, kInk, 2.2f);
    // The letters grow smaller to the right; the second one ends at 52 + 6 = 58, still inside the
    // square.
    c.FillEllipse(26.5f, 37, 7, 8, kMouth);
    const ARGB zee = 0xFF4C7FD9;
    Zee(c, 43, 3, 9, zee);
    Zee(c, 52, 13, 6, zee);
    Drop(c, 21, 30, 4, 7, 0xCC8FD3F7);
}

void PaintConfused(CCanvas& c) {
    Face(c);
    Line(c, 15, 18, 24, 16, kInk, 2.2f);
    Line(c, 36, 15, 45, 18, kInk, 2.2f);
    DotEyes(c, 25);
    std::vector<PointF> wave;
    // One sine period sampled at 25 points from x = 19 to 41. Since y points down, the line dips
    // first: at i = 6, x is 24.5 and y is 39 + 2.2 = 41.2.
    for (int i = 0; i <= 24; ++i) {
        const float x = 19 + 22.0f * float(i) / 24.0f;
        wave.emplace_back(x, 39 + 2.2f * std::sin((x - 19) / 22.0f * 2 * std::numbers::pi_v<float>));
    }
    c.Polyline(wave, kInk, 2.3f);
    const ARGB mark = 0xFF3C8CE0;
    // The hook ends at 180 + 250 = 430, that is 70 degrees, at about (51.4, 12.8), which is where
    // the next line starts. Moving or resizing the hook means moving that point as well.
    c.Polyline(ArcPoints(50, 9, 4, 4, 180, 250), mark, 2.4f);
    Line(c, 51.4f, 12.8f, 50, 15.5f, mark, 2.4f);
    c.FillEllipse(48.6f, 18, 2.8f, 2.8f, mark);
}

void PaintAwkward(CCanvas& c) {
    Face(c);
    Brows(c, 17, 2);
    DotEyes(c, 25);
    // White first, then the gaps between the teeth, and the border last so that it covers the ends
    // of the lines.
    c.FillRoundRect(17, 34, 26, 11, 4, kWhite);
    Line(c, 18, 39.5f, 42, 39.5f, 0xFF8A7A6A, 1.2f);
    for (float x : {23.5f, 30.0f, 36.5f})
        Line(c, x, 34.5f, x, 44.5f, 0xFF8A7A6A, 1.2f);
    c.StrokeRoundRect(17, 34, 26, 11, 4, kInk, 1.6f);
}

void PaintMeh(CCanvas& c) {
    Face(c);
    DotEyes(c, 25, 9, 6);
    Line(c, 22, 39, 38, 39, kInk, 2.4f);
}

void PaintSick(CCanvas& c) {
    FaceIn(c, 0xFFDCF2A8, 0xFF9CCB5A, 0xFF6E9A35);
    for (float side : {-1.0f, 1.0f}) {
        const float cx = 30 + side * 9;
        c.FillEllipse(cx - 2.8f, 21, 5.6f, 6, kInk);
        // A thick line in the colour of the face outline, laid over the top of the eye, makes a
        // heavy eyelid.
        Line(c, cx - 4.5f, 21.5f, cx + 4.5f, 21.5f, 0xFF6E9A35, 2.4f);
    }
    // The straps run to x = 18 and 42, just inside the mask that spans 17 to 43, so the mask drawn
    // next hides their ends.
    Line(c, 7, 33, 18, 36, kWhite, 1.4f);
    Line(c, 53, 33, 42, 36, kWhite, 1.4f);
    GraphicsPath mask;
    CCanvas::AddRoundRect(mask, 17, 31, 26, 17, 6);
    Linear(c, mask, RectF(17, 31, 26, 17), kWhite, 0xFFDCE6EE);
    Outline(c, mask, 0xFF9AAAB8, 1.2f);
    for (float y : {36.0f, 40.0f, 44.0f})
        Line(c, 21, y, 39, y, 0xFFC3CFDA, 1.0f);
}

void PaintThink(CCanvas& c) {
    Face(c);
    Line(c, 15, 18, 24, 17, kInk, 2.2f);
    Line(c, 35, 14, 44, 16, kInk, 2.2f);
    DotEyes(c, 24, 9, 7, 2.5f);
    Line(c, 25, 41, 36, 38, kInk, 2.4f);
    const ARGB bubble = 0xFFFFFFFF;
    c.FillEllipse(42, 12, 5, 5, bubble);
    c.StrokeEllipse(42, 12, 5, 5, 0xFF9AA5AF, 1.2f);
    c.FillEllipse(47, 3, 10, 8, bubble);
    c.StrokeEllipse(47, 3, 10, 8, 0xFF9AA5AF, 1.2f);
}

void PaintPhew(CCanvas& c) {
    Face(c);
    HappyEyes(c, 26);
    Smile(c, 33, 10, 8);
    Drop(c, 47, 6, 8, 14);
}

void PaintAngel(CCanvas& c) {
    {
        // A factor of 0.88 shrinks the disc from 50 to 44 pixels, and the offset puts its top at 6
        // + 0.88 * 5 = 10.4, which leaves room for the halo in rows 1 to 10. The braces end the
        // frame first, so the halo is drawn in plain square coordinates.
        Frame frame(c, 3.5f, 6.0f, 0.88f);
        Face(c);
        HappyEyes(c, 26);
        Smile(c, 33);
        Cheeks(c, 36);
    }
    c.StrokeEllipse(15, 1, 30, 9, 0xFFFFD84A, 2.8f);
    c.StrokeEllipse(16.5f, 2.5f, 27, 6, 0x80FFF4B0, 1.0f);
}

void PaintDevil(CCanvas& c) {
    const ARGB horn = 0xFF5E3196;
    // The horns go before the face, so the disc covers their bases.
    c.FillPolygon({PointF(9, 18), PointF(6, 2), PointF(20, 10)}, horn);
    c.FillPolygon({PointF(51, 18), PointF(54, 2), PointF(40, 10)}, horn);
    FaceIn(c, 0xFFD1AEF5, 0xFF8A55C9, horn);
    Brows(c, 19, -4, 0xFF2E1450, 2.6f);
    DotEyes(c, 27, 9, 6);
    Arc(c, 30, 31, 13, 11, 25, 130, 0xFF2E1450, 2.4f);
    // The fangs hang from the mouth line. At x = 24 the arc lies at about 40.8 and the line is 2.4
    // thick, so it reaches the fang's top corner at 41.2. Changing the arc means moving these
    // points.
    c.FillPolygon({PointF(24, 41.2f), PointF(27, 41.9f), PointF(25.8f, 45)}, kWhite);
    c.FillPolygon({PointF(36, 41.2f), PointF(33, 41.9f), PointF(34.2f, 45)}, kWhite);
}

void PaintNerd(CCanvas& c) {
    Face(c);
    DotEyes(c, 25, 9, 6);
    for (float side : {-1.0f, 1.0f}) {
        const float cx = 30 + side * 10;
        c.FillEllipse(cx - 7.5f, 17.5f, 15, 15, 0x40A8D8FF);
        c.StrokeEllipse(cx - 7.5f, 17.5f, 15, 15, 0xFF2E2E38, 2.0f);
    }
    // The lenses span 12.5 to 27.5 and 32.5 to 47.5, so the bridge overlaps each by a pixel and
    // the side pieces start right at their outer edges.
    Line(c, 26.5f, 24, 33.5f, 24, 0xFF2E2E38, 2.0f);
    Line(c, 6.5f, 23, 12.5f, 24, 0xFF2E2E38, 2.0f);
    Line(c, 53.5f, 23, 47.5f, 24, 0xFF2E2E38, 2.0f);
    Arc(c, 30, 33, 10, 8, 25, 130, kInk, 2.4f);
    c.Fill(27, 40, 3, 4, kWhite);
    c.Fill(30, 40, 3, 4, kWhite);
    // The frame covers the outermost pixels of both teeth, which leaves 4 by 2 white pixels inside
    // it.
    c.Frame(27, 40, 6, 4, 0xFF9A8A70);
}

void PaintParty(CCanvas& c) {
    {
        // The face is shrunk and lowered so that its top is at 7 + 0.88 * 5 = 11.4; the brim of
        // the hat at 15 then overlaps the forehead instead of floating above it.
        Frame frame(c, 3.5f, 7.0f, 0.88f);
        Face(c);
        HappyEyes(c, 26);
        OpenMouth(c, 30, 33, 22, 12, false);
    }
    GraphicsPath hat;
    const PointF cone[] = {PointF(30, 0.5f), PointF(41, 15), PointF(19, 15)};
    hat.AddPolygon(cone, 3);
    c.FillPath(hat, 0xFF7A5CE0);
    {
        // The stripes are plain bars wider than the cone, and the clip cuts them to its slanted
        // sides.
        Clip clip(c, hat);
        for (float y : {4.0f, 10.0f})
            c.Fill(15, int(y), 30, 3, 0xFFFFD43B);
    }
    c.FillEllipse(27.5f, -1, 5, 5, 0xFFFF5C8A);
    c.FillEllipse(5, 8, 4, 4, 0xFF3CC4A0);
    c.FillEllipse(50, 5, 4, 4, 0xFFFF8A3C);
    c.Fill(8, 2, 3, 3, 0xFF4C9BE8);
    c.Fill(51, 14, 3, 3, 0xFFFF5C8A);
}

// ---- Objects ----

void PaintHeart(CCanvas& c) {
    GraphicsPath path;
    HeartPath(path, 30, 31, 52);
    Radial(c, path, PointF(20, 18), 0xFFFF8C9B, kRed);
    Outline(c, path, kRedDark, 1.4f);
    c.FillEllipse(14, 15, 9, 6, 0x99FFFFFF);
}

void PaintHeartbreak(CCanvas& c) {
    GraphicsPath heart;
    HeartPath(heart, 30, 31, 50);
    const std::vector<PointF> crack = {PointF(30, 17), PointF(26, 25), PointF(33, 32), PointF(27, 40), PointF(30, 52)};
    // Paints the whole heart twice, each time clipped to one side of the crack and moved outwards.
    // Both passes share the crack points, so the torn edges match.
    for (int half = 0; half < 2; ++half) {
        std::vector<PointF> side = crack;
        // The two edges lie outside the square, beyond the heart on either side, so each region is
        // bounded within the heart by the crack alone.
        const float edge = half == 0 ? -5.0f : 65.0f;
        side.emplace_back(edge, 60);
        side.emplace_back(edge, 0);
        side.emplace_back(30, 0);
        GraphicsPath region;
        region.AddPolygon(side.data(), INT(side.size()));
        Frame frame(c, half == 0 ? -2.5f : 2.5f, half == 0 ? 0.5f : 1.5f);
        // Turns the half about the heart's lower point (30, 52). GDI+ applies the transform added
        // last to the points first, so they are moved to the origin, rotated and moved back. The
        // left half turns by -6 degrees, anticlockwise, and the right by 6, so the break opens
        // towards the top.
        Frame tilt(c, 30, 52);
        c.Graphics().RotateTransform(half == 0 ? -6.0f : 6.0f);
        c.Graphics().TranslateTransform(-30, -52);
        // Made after the transforms so that the region moves with its half. Clip and frames are
        // undone in reverse order at the end of each pass, which lets the second half start
        // afresh.
        Clip clip(c, region);
        Radial(c, heart, PointF(20, 18), 0xFFFF8C9B, kRed);
        Outline(c, heart, kRedDark, 1.4f);
    }
}

void PaintStar(CCanvas& c) {
    GraphicsPath path;
    StarPath(path, 30, 32, 27, 12);
    Radial(c, path, PointF(30, 28), 0xFFFFF0A0, kGold);
    Outline(c, path, kGoldDark, 1.5f);
    Sparkle(c, 51, 8, 5, 0xFFFFD84A);
}

void PaintSun(CCanvas& c) {
    // Rays 30 degrees apart, from radius 19 to 27. The disc has radius 16, so a small gap stays
    // between them.
    for (int i = 0; i < 12; ++i) {
        const float a = float(i) * 30.0f * std::numbers::pi_v<float> / 180.0f;
        Line(c, 30 + 19 * std::cos(a), 30 + 19 * std::sin(a), 30 + 27 * std::cos(a), 30 + 27 * std::sin(a), 0xFFFF9E1F,
             3.2f);
    }
    GraphicsPath disc;
    disc.AddEllipse(14.0f, 14.0f, 32.0f, 32.0f);
    Radial(c, disc, PointF(25, 24), 0xFFFFF08A, 0xFFFFA81F);
    c.StrokeEllipse(14, 14, 32, 32, 0xFFE58A10, 1.4f);
}

void PaintMoon(CCanvas& c) {
    GraphicsPath disc, bite;
    disc.AddEllipse(8.0f, 6.0f, 46.0f, 46.0f);
    bite.AddEllipse(20.0f, 0.0f, 42.0f, 42.0f);
    {
        Clip clip(c, disc);
        // Takes the second circle out of the clip, which leaves a crescent on the lower left. It
        // has to be done while the Clip is in force, and the stars come after the block because
        // they would otherwise lose the parts that lie in the bite.
        c.Graphics().SetClip(&bite, CombineModeExclude);
        Radial(c, disc, PointF(18, 34), 0xFFFFF7C2, 0xFFF2C94C);
        c.FillEllipse(16, 34, 6, 6, 0x33B08A20);
        c.FillEllipse(24, 44, 4, 4, 0x33B08A20);
    }
    Sparkle(c, 46, 42, 6, 0xFFFFD84A);
    Sparkle(c, 53, 28, 3.5f, 0xFFFFE58A);
}

void Cloud(CCanvas& c, float dy, ARGB light, ARGB dark, ARGB line) {
    GraphicsPath cloud;
    cloud.AddEllipse(6.0f, 14 + dy, 20.0f, 20.0f);
    cloud.AddEllipse(17.0f, 5 + dy, 26.0f, 26.0f);
    cloud.AddEllipse(34.0f, 13 + dy, 20.0f, 20.0f);
    cloud.AddRectangle(RectF(16, 22 + dy, 28, 12));
    {
        GraphicsPath body;
        CCanvas::AddRoundRect(body, 6, 20 + dy, 48, 14, 7);
        // FALSE keeps the base as a figure of its own; TRUE would tie it to the previous one with
        // a line.
        cloud.AddPath(&body, FALSE);
    }
    // The bumps overlap. In the default alternate mode the areas covered twice would come out as
    // holes, while winding fills the union.
    cloud.SetFillMode(FillModeWinding);
    // Outlined before it is filled: the fill then hides the parts of the line that run inside the
    // cloud where the bumps cross, and only the outer half of the line remains.
    Outline(c, cloud, line, 2.6f);
    Linear(c, cloud, RectF(0, 5 + dy, 60, 30), light, dark);
}

void PaintRain(CCanvas& c) {
    Cloud(c, 0, 0xFFF4F7FA, 0xFFB8C4D0, 0xFF8A98A8);
    Drop(c, 17, 38, 7, 12);
    Drop(c, 30, 42, 7, 12);
    Drop(c, 43, 38, 7, 12);
}

void PaintCoffee(CCanvas& c) {
    const ARGB steam = 0xFFB8C0C8;
    for (float x : {23.0f, 31.0f}) {
        std::vector<PointF> wave;
        // One sine period over the 12 pixels from y = 4 to 16, swaying 2.2 pixels to either side
        // of x.
        for (int i = 0; i <= 16; ++i) {
            const float y = 4 + 12.0f * float(i) / 16.0f;
            wave.emplace_back(x + 2.2f * std::sin(y / 12.0f * 2 * std::numbers::pi_v<float>), y);
        }
        c.Polyline(wave, steam, 2.0f);
    }
    c.FillEllipse(6, 47, 48, 10, 0xFFE9EEF2);
    c.StrokeEllipse(6, 47, 48, 10, 0xFFA7B2BC, 1.2f);
    // The handle is a full ring, a thick pale one with a thin darker edge. The cup is drawn later
    // and hides its left part.
    c.StrokeEllipse(36, 26, 14, 14, 0xFFEDEFF2, 4.0f);
    c.StrokeEllipse(36, 26, 14, 14, 0xFFA7B2BC, 1.0f);
    GraphicsPath cup;
    cup.AddLine(11.0f, 21.0f, 43.0f, 21.0f);
    cup.AddBezier(43.0f, 21.0f, 43.0f, 38.0f, 40.0f, 51.0f, 30.0f, 51.0f);
    cup.AddLine(30.0f, 51.0f, 24.0f, 51.0f);
    cup.AddBezier(24.0f, 51.0f, 14.0f, 51.0f, 11.0f, 38.0f, 11.0f, 21.0f);
    cup.CloseFigure();
    Linear(c, cup, RectF(0, 21, 60, 30), kWhite, 0xFFDCE3EA);
    Outline(c, cup, 0xFFA7B2BC, 1.3f);
    // The coffee spans 12.5 to 41.5, inside the rim's 11 to 43, and goes over the cup's outline so
    // that the opening looks round.
    c.FillEllipse(12.5f, 18.5f, 29, 6, 0xFF7A4A28);
    c.FillEllipse(16, 19.5f, 12, 2.5f, 0x66D9A066);
}

void PaintCake(CCanvas& c) {
    // The candle reaches down to 19 and the cream starts at 17, so the cream painted later covers
    // its foot.
    c.FillRoundRect(29, 6, 3, 13, 1.5f, 0xFF6FB6F2);
    Drop(c, 30.5f, 0, 6, 9, 0xFFFFA52E);
    c.FillEllipse(29, 4, 3, 3.5f, 0xFFFFF08A);
    GraphicsPath body;
    CCanvas::AddRoundRect(body, 8, 22, 44, 30, 6);
    Linear(c, body, RectF(8, 22, 44, 30), 0xFFFFC9D6, 0xFFF08FAA);
    // The band lies between rows 28 and 46, where the rounded corners leave the sides straight, so
    // its square ends fit the body.
    c.Fill(8, 36, 44, 4, 0xFFFFFFFF);
    for (float x : {14.0f, 24.0f, 34.0f, 44.0f})
        c.FillEllipse(x - 2, 44, 4, 4, 0xFFE8344A);
    GraphicsPath cream;
    cream.AddEllipse(8.0f, 17.0f, 44.0f, 11.0f);
    for (float x : {12.0f, 22.0f, 32.0f, 42.0f})
        cream.AddEllipse(x, 23.0f, 6.0f, 8.0f);
    // The drips overlap the top ellipse, so the union needs the winding mode, as in Cloud.
    cream.SetFillMode(FillModeWinding);
    c.FillPath(cream, 0xFFFFFBF4);
    Outline(c, body, 0xFFC25A78, 1.2f);
    c.FillEllipse(7, 50, 46, 7, 0x33000000);
}

void PaintGift(CCanvas& c) {
    const ARGB ribbon = 0xFFFFC83A, ribbonDark = 0xFFD99A12;
    // The loops end at 17 and the lid starts at 16, so the lid covers their lower edge and the bow
    // seems to sit on it.
    c.StrokeEllipse(13, 4, 18, 13, ribbonDark, 4.0f);
    c.StrokeEllipse(29, 4, 18, 13, ribbonDark, 4.0f);
    GraphicsPath box;
    CCanvas::AddRoundRect(box, 9, 26, 42, 29, 3);
    Linear(c, box, RectF(9, 26, 42, 29), 0xFFFF5C6E, 0xFFD92C44);
    GraphicsPath lid;
    CCanvas::AddRoundRect(lid, 6, 16, 48, 12, 3);
    Linear(c, lid, RectF(6, 16, 48, 12), 0xFFFF7383, 0xFFE8344A);
    // One strip from the top of the lid to the bottom of the box, 16 + 39 = 55. The outlines come
    // afterwards so that they run across the ribbon.
    c.Fill(27, 16, 7, 39, ribbon);
    c.FillEllipse(26, 10, 8, 8, ribbonDark);
    Outline(c, box, 0xFFA8182C, 1.2f);
    Outline(c, lid, 0xFFA8182C, 1.2f);
}

void PaintFlower(CCanvas& c) {
    const ARGB stem = 0xFF4CAF50;
    Line(c, 30, 30, 30, 57, stem, 3.0f);
    GraphicsPath leaf;
    // Built around the origin so that the rotation turns it about its own middle. A GDI+ matrix
    // applies the operation added last first, so the leaf is rotated and then moved to (39, 47).
    leaf.AddEllipse(-8.0f, -3.5f, 16.0f, 7.0f);
    Matrix m;
    m.Translate(39, 47);
    m.Rotate(-35);
    leaf.Transform(&m);
    c.FillPath(leaf, 0xFF66C46A);
    for (int i = 0; i < 5; ++i) {
        GraphicsPath petal;
        // The petal stands on the origin and points up, so turning it swings it about its base.
        // Steps of 72 degrees fill the circle with five petals: for i = 1 the middle goes from (0,
        // -9.5) to about (9, -2.9), and after the move to (39, 21.1).
        petal.AddEllipse(-7.5f, -19.0f, 15.0f, 19.0f);
        Matrix r;
        r.Translate(30, 24);
        r.Rotate(72.0f * float(i));
        petal.Transform(&r);
        Radial(c, petal, PointF(30, 24), 0xFFFFB3CF, 0xFFF0609A);
        Outline(c, petal, 0xFFD04A80, 1.0f);
    }
    // Painted last to cover the point where the petals meet.
    GraphicsPath centre;
    centre.AddEllipse(23.0f, 17.0f, 14.0f, 14.0f);
    Radial(c, centre, PointF(28, 22), 0xFFFFF08A, 0xFFFFB020);
}

void PaintMusic(CCanvas& c) {
    const ARGB ink = 0xFF5B4BD6;
    GraphicsPath beam;
    const PointF beamPoints[] = {PointF(21, 8), PointF(50, 2), PointF(50, 9), PointF(21, 15)};
    beam.AddPolygon(beamPoints, 4);
    c.FillPath(beam, ink);
    // Each stem ends on the centre row of its note head: 10 + 35 = 45 and 4 + 35 = 39.
    c.Fill(20, 10, 3, 35, ink);
    c.Fill(47, 4, 3, 35, ink);
    for (const PointF head : {PointF(15, 45), PointF(42, 39)}) {
        GraphicsPath note;
        note.AddEllipse(-7.5f, -5.5f, 15.0f, 11.0f);
        Matrix m;
        m.Translate(head.X, head.Y);
        m.Rotate(-22);
        note.Transform(&m);
        Radial(c, note, PointF(head.X - 2, head.Y - 2), 0xFF8C7EF0, ink);
    }
}

void PaintLike(CCanvas& c) {
    const ARGB skin = 0xFFFFD166, skinDark = 0xFFF2A93B, line = 0xFFC98512;
    c.FillRoundRect(4, 27, 12, 28, 3, 0xFF3E8EDB);
    c.StrokeRoundRect(4, 27, 12, 28, 3, 0xFF2A6BB0, 1.2f);
    GraphicsPath hand;
    // One closed outline in which each piece starts where the one before ended; GDI+ would bridge
    // any difference with a straight line. The three curves after the thumb's base bulge to the
    // right as finger ends.
    hand.StartFigure();
    hand.AddLine(16.0f, 28.0f, 25.0f, 19.0f);
    hand.AddBezier(25.0f, 19.0f, 29.0f, 14.0f, 29.0f, 8.0f, 30.0f, 5.0f);
    hand.AddBezier(30.0f, 5.0f, 36.0f, 4.0f, 40.0f, 10.0f, 37.0f, 23.0f);
    hand.AddLine(37.0f, 23.0f, 50.0f, 23.0f);
    hand.AddBezier(50.0f, 23.0f, 57.0f, 23.0f, 57.0f, 31.0f, 52.0f, 32.0f);
    hand.AddBezier(52.0f, 32.0f, 57.0f, 33.0f, 56.0f, 40.0f, 51.0f, 40.5f);
    hand.AddBezier(51.0f, 40.5f, 55.0f, 42.0f, 54.0f, 48.0f, 49.0f, 48.5f);
    hand.AddBezier(49.0f, 48.5f, 52.0f, 50.0f, 51.0f, 55.0f, 46.0f, 55.0f);
    hand.AddLine(46.0f, 55.0f, 16.0f, 55.0f);
    hand.CloseFigure();
    Linear(c, hand, RectF(16, 5, 40, 50), skin, skinDark);
    Outline(c, hand, line, 1.4f);
    // The creases lie at the heights where two finger curves meet, 32, 40.5 and 48.5, and stop a
    // pixel or so short of the edge. They have to move with those points.
    Line(c, 38, 32, 51, 32, line, 1.2f);
    Line(c, 38, 40.5f, 50, 40.5f, line, 1.2f);
    Line(c, 38, 48.5f, 48, 48.5f, line, 1.2f);
}

void PaintFire(CCanvas& c) {
    GraphicsPath outer;
    // Five curves clockwise from the tip at (30, 2) and one back to it; the notch at (25, 28)
    // separates the small left tongue from the main flame.
    outer.AddBezier(30.0f, 2.0f, 34.0f, 14.0f, 50.0f, 20.0f, 49.0f, 37.0f);
    outer.AddBezier(49.0f, 37.0f, 48.0f, 50.0f, 39.0f, 57.0f, 30.0f, 57.0f);
    outer.AddBezier(30.0f, 57.0f, 19.0f, 57.0f, 11.0f, 49.0f, 11.0f, 38.0f);
    outer.AddBezier(11.0f, 38.0f, 11.0f, 28.0f, 17.0f, 22.0f, 20.0f, 17.0f);
    outer.AddBezier(20.0f, 17.0f, 21.0f, 24.0f, 23.0f, 27.0f, 25.0f, 28.0f);
    outer.AddBezier(25.0f, 28.0f, 24.0f, 18.0f, 26.0f, 9.0f, 30.0f, 2.0f);
    outer.CloseFigure();
    Linear(c, outer, RectF(0, 2, 60, 55), 0xFFFF7A1F, 0xFFE8322A);
    // The inner flame starts at 24 and ends at 55, two pixels above the bottom of the outer one,
    // so a darker rim stays visible all round.
    GraphicsPath inner;
    inner.AddBezier(30.0f, 24.0f, 33.0f, 33.0f, 41.0f, 37.0f, 40.0f, 45.0f);
    inner.AddBezier(40.0f, 45.0f, 39.0f, 52.0f, 34.0f, 55.0f, 30.0f, 55.0f);
    inner.AddBezier(30.0f, 55.0f, 24.0f, 55.0f, 20.0f, 51.0f, 20.0f, 45.0f);
    inner.AddBezier(20.0f, 45.0f, 20.0f, 36.0f, 27.0f, 32.0f, 30.0f, 24.0f);
    inner.CloseFigure();
    Linear(c, inner, RectF(0, 24, 60, 31), 0xFFFFF3A0, 0xFFFFB52E);
}

void PaintIdea(CCanvas& c) {
    const ARGB ray = 0xFFFFC530;
    // Negative angles point up because y grows downwards, so the rays fan over the upper half and
    // leave the socket free. They start at radius 20, outside the bulb's 15.
    for (float angle : {-150.0f, -120.0f, -90.0f, -60.0f, -30.0f}) {
        const float a = angle * std::numbers::pi_v<float> / 180.0f;
        Line(c, 30 + 20 * std::cos(a), 24 + 20 * std::sin(a), 30 + 26 * std::cos(a), 24 + 26 * std::sin(a), ray, 2.6f);
    }
    GraphicsPath bulb;
    // The arc runs from 140 to 400 degrees, leaving 100 degrees open at the bottom for the neck.
    // The lines narrow it to 23 to 37 at y = 42, where the socket begins.
    bulb.AddArc(15.0f, 9.0f, 30.0f, 30.0f, 140, 260);
    bulb.AddLine(41.5f, 34.6f, 37.0f, 42.0f);
    bulb.AddLine(37.0f, 42.0f, 23.0f, 42.0f);
    bulb.CloseFigure();
    Radial(c, bulb, PointF(26, 19), 0xFFFFFBD0, 0xFFFFD84A);
    Outline(c, bulb, kGoldDark, 1.4f);
    Arc(c, 30, 30, 4, 4, 180, 180, 0xFFE8A317, 1.6f);
    Line(c, 26, 30, 27, 42, 0xFFE8A317, 1.4f);
    Line(c, 34, 30, 33, 42, 0xFFE8A317, 1.4f);
    c.FillRoundRect(22, 42, 16, 11, 3, 0xFF9AA5AF);
    Line(c, 23, 45.5f, 37, 45.5f, 0xFF6E7A86, 1.2f);
    Line(c, 23, 49.5f, 37, 49.5f, 0xFF6E7A86, 1.2f);
    c.FillRoundRect(26, 52, 8, 5, 2, 0xFF6E7A86);
}

void PaintOk(CCanvas& c) {
    GraphicsPath disc;
    disc.AddEllipse(5.0f, 5.0f, 50.0f, 50.0f);
    Radial(c, disc, PointF(24, 20), 0xFF7EE08A, 0xFF2EAA4A);
    c.StrokeEllipse(5, 5, 50, 50, 0xFF1E8A38, 1.6f);
    c.Polyline({PointF(17, 31), PointF(26, 40), PointF(43, 21)}, kWhite, 5.5f);
}

void PaintBeer(CCanvas& c) {
    // The handle starts at 37 and the mug, drawn over it, reaches to 41, so the two join without a
    // gap.
    c.StrokeRoundRect(37, 22, 17, 22, 7, 0xFFF2B233, 4.5f);
    GraphicsPath mug;
    CCanvas::AddRoundRect(mug, 9, 15, 32, 41, 4);
    Linear(c, mug, RectF(9, 15, 32, 41), 0xFFFFD35A, 0xFFF29A1F);
    {
        Clip clip(c, mug);
        for (float x : {16.0f, 24.0f, 32.0f})
            c.FillRoundRect(x, 24, 3, 27, 1.5f, 0x40FFFFFF);
        c.FillEllipse(19, 40, 3, 3, 0x99FFFFFF);
        c.FillEllipse(28, 33, 2.5f, 2.5f, 0x99FFFFFF);
    }
    Outline(c, mug, 0xFFC77A12, 1.4f);
    GraphicsPath foam;
    struct Bubble {
        float x, y, size;
    };
    for (const Bubble& bubble : {Bubble{6, 8, 14}, Bubble{15, 4, 16}, Bubble{26, 5, 15}, Bubble{33, 9, 12}})
        foam.AddEllipse(bubble.x, bubble.y, bubble.size, bubble.size);
    foam.AddRectangle(RectF(8, 14, 34, 6));
    foam.SetFillMode(FillModeWinding);
    // Outlined before filling, as in Cloud, so the lines between the overlapping bubbles disappear
    // under the foam.
    Outline(c, foam, 0xFFC9CFD6, 2.0f);
    c.FillPath(foam, 0xFFFFFDF7);
}

void PaintGhost(CCanvas& c) {
    GraphicsPath body;
    body.AddArc(10.0f, 4.0f, 40.0f, 40.0f, 180, 180);
    body.AddLine(50.0f, 24.0f, 50.0f, 50.0f);
    const float bottom = 50;
    std::vector<PointF> hem;
    // The hem runs from right to left because the path arrives at (50, 50) on the right; closing
    // the figure then draws the left side. It makes two sine periods of height 4 and is back at y
    // = 50 at both ends: at i = 4, x is 45 and y is 54.
    for (int i = 0; i <= 32; ++i) {
        const float x = 50 - 40.0f * float(i) / 32.0f;
        hem.emplace_back(x, bottom + 4.0f * std::sin((50 - x) / 40.0f * 4 * std::numbers::pi_v<float>));
    }
    body.AddLines(hem.data(), INT(hem.size()));
    body.CloseFigure();
    // The gradient rectangle ends at 56, below the lowest point of the hem at 54.
    Linear(c, body, RectF(10, 4, 40, 52), kWhite, 0xFFDDE4F0);
    Outline(c, body, 0xFF9AA5B8, 1.5f);
    c.FillEllipse(20, 20, 6.5f, 9, 0xFF2E3440);
    c.FillEllipse(33.5f, 20, 6.5f, 9, 0xFF2E3440);
    c.FillEllipse(26, 33, 8, 9, 0xFF2E3440);
    Cheeks(c, 32, 0x66FF8FA0);
}

void PaintCat(CCanvas& c) {
    const ARGB fur = 0xFFFFB766, furDark = 0xFFEB8A2E, line = 0xFFB8641A;
    // The ears go before the head, which hides their lower corners.
    c.FillPolygon({PointF(8, 26), PointF(10, 4), PointF(27, 14)}, furDark);
    c.FillPolygon({PointF(52, 26), PointF(50, 4), PointF(33, 14)}, furDark);
    c.FillPolygon({PointF(12, 20), PointF(13, 9), PointF(21, 14)}, 0xFFFFC3CF);
    c.FillPolygon({PointF(48, 20), PointF(47, 9), PointF(39, 14)}, 0xFFFFC3CF);
    GraphicsPath head;
    head.AddEllipse(6.0f, 11.0f, 48.0f, 44.0f);
    Radial(c, head, PointF(25, 26), 0xFFFFD59E, fur);
    Outline(c, head, line, 1.5f);
    for (float x : {26.0f, 30.0f, 34.0f})
        Line(c, x, 13, x, 18, furDark, 1.6f);
    DotEyes(c, 30, 9.5f, 8);
    c.FillPolygon({PointF(27.5f, 36), PointF(32.5f, 36), PointF(30, 39)}, 0xFFE8607A);
    // Two half circles with centres 5 apart and radius 2.5, so they meet at x = 30 below the nose.
    Arc(c, 27.5f, 40, 2.5f, 2.5f, 0, 180, kInk, 1.6f);
    Arc(c, 32.5f, 40, 2.5f, 2.5f, 0, 180, kInk, 1.6f);
    // The whiskers fan outwards: for dy = -2 the outer end is at 35 and the inner at 38, for dy =
    // 2 they are at 41 and 40.
    for (float dy : {-2.0f, 2.0f}) {
        Line(c, 4, 38 + dy * 1.5f, 18, 39 + dy * 0.5f, 0xFF8A5A30, 1.1f);
        Line(c, 56, 38 + dy * 1.5f, 42, 39 + dy * 0.5f, 0xFF8A5A30, 1.1f);
    }
}

// Escapes text for use between XML tags. Working character by character keeps the ampersands it
// adds from being escaped again. Quotes stay as they are, so the result is not meant for attribute
// values.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

}  // namespace

const std::vector<EmoticonArt>& Emoticons() {
    // Built on the first call and kept until the program ends, so references to it stay valid. The
    // order of the rows is the order of the pictures and codes in EmoticonDocument.
    static const std::vector<EmoticonArt> set = {
        {L"emo_smile", "(smile)", "(미소)", "(笑顔)", PaintSmile},
        {L"emo_grin", "(grin)", "(싱글벙글)", "(ニコニコ)", PaintGrin},
        {L"emo_laugh", "(laugh)", "(웃음)", "(大笑い)", PaintLaugh},
        {L"emo_wink", "(wink)", "(윙크)", "(ウインク)", PaintWink},
        {L"emo_tongue", "(tongue)", "(메롱)", "(あっかんべー)", PaintTongue},
        {L"emo_love", "(love)", "(사랑)", "(ラブ)", PaintLove},
        {L"emo_kiss", "(kiss)", "(뽀뽀)", "(キス)", PaintKiss},
        {L"emo_blush", "(blush)", "(부끄)", "(照れ)", PaintBlush},
        {L"emo_cool", "(cool)", "(멋짐)", "(クール)", PaintCool},
        {L"emo_wow", "(wow)", "(놀람)", "(びっくり)", PaintWow},
        {L"emo_sad", "(sad)", "(슬픔)", "(悲しい)", PaintSad},
        {L"emo_cry", "(cry)", "(엉엉)", "(号泣)", PaintCry},
        {L"emo_angry", "(angry)", "(화남)", "(怒り)", PaintAngry},
        {L"emo_sleepy", "(sleepy)", "(졸림)", "(眠い)", PaintSleepy},
        {L"emo_confused", "(confused)", "(갸우뚱)", "(はてな)", PaintConfused},
        {L"emo_awkward", "(awkward)", "(어색)", "(気まずい)", PaintAwkward},
        {L"emo_meh", "(meh)", "(무표정)", "(無表情)", PaintMeh},
        {L"emo_sick", "(sick)", "(아픔)", "(病気)", PaintSick},
        {L"emo_think", "(think)", "(생각)", "(考え中)", PaintThink},
        {L"emo_phew", "(phew)", "(휴)", "(汗)", PaintPhew},
        {L"emo_angel", "(angel)", "(천사)", "(天使)", PaintAngel},
        {L"emo_devil", "(devil)", "(악마)", "(悪魔)", PaintDevil},
        {L"emo_nerd", "(nerd)", "(공부)", "(勉強)", PaintNerd},
        {L"emo_party", "(party)", "(파티)", "(パーティー)", PaintParty},
        {L"emo_heart", "(heart)", "(하트)", "(ハート)", PaintHeart},
        {L"emo_heartbreak", "(heartbreak)", "(이별)", "(失恋)", PaintHeartbreak},
        {L"emo_star", "(star)", "(별)", "(星)", PaintStar},
        {L"emo_sun", "(sun)", "(해)", "(太陽)", PaintSun},
        {L"emo_moon", "(moon)", "(달)", "(月)", PaintMoon},
        {L"emo_rain", "(rain)", "(비)", "(雨)", PaintRain},
        {L"emo_coffee", "(coffee)", "(커피)", "(コーヒー)", PaintCoffee},
        {L"emo_cake", "(cake)", "(케이크)", "(ケーキ)", PaintCake},
        {L"emo_gift", "(gift)", "(선물)", "(プレゼント)", PaintGift},
        {L"emo_flower", "(flower)", "(꽃)", "(花)", PaintFlower},
        {L"emo_music", "(music)", "(음악)", "(音楽)", PaintMusic},
        {L"emo_like", "(like)", "(최고)", "(いいね)", PaintLike},
        {L"emo_fire", "(fire)", "(불)", "(炎)", PaintFire},
        {L"emo_idea", "(idea)", "(아이디어)", "(ひらめき)", PaintIdea},
        {L"emo_ok", "(ok)", "(확인)", "(了解)", PaintOk},
        {L"emo_beer", "(beer)", "(맥주)", "(ビール)", PaintBeer},
        {L"emo_ghost", "(ghost)", "(유령)", "(おばけ)", PaintGhost},
        {L"emo_cat", "(cat)", "(고양이)", "(ネコ)", PaintCat},
    };
    return set;
}

// Builds an Android resource file with one array of pictures and one string of codes per language.
// All four lists come from the same pass over Emoticons(), so the n-th code in each language
// belongs to the n-th picture. The texts are copied byte for byte, so the narrow literals have to
// be UTF-8 in the built program to match the XML header.
std::string EmoticonDocument() {
    std::string pictures, codes[3];
    for (const EmoticonArt& emoticon : Emoticons()) {
        // Each wide character of the name is cut down to one char, which is right only for ASCII
        // names.
        pictures += "        <item>@drawable/" +
                    std::string(emoticon.name, emoticon.name + std::wcslen(emoticon.name)) + "</item>\n";
        const char* texts[3] = {emoticon.english, emoticon.korean, emoticon.japanese};
        for (int language = 0; language < 3; ++language) {
            // The separator goes in before each code but the first, so none is left at the end. A
            // code must not contain '|' itself, since it is not escaped and would shift the codes
            // after it against the pictures.
            if (!codes[language].empty())
                codes[language] += '|';
            codes[language] += Escaped(texts[language]);
        }
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<resources>\n"
           "    <array name=\"emoticon_images\">\n" +
           pictures +
           "    </array>\n"
           "    <string name=\"emoticon_text_en\">" +
           codes[0] +
           "</string>\n"
           "    <string name=\"emoticon_text_ko\">" +
           codes[1] +
           "</string>\n"
           "    <string name=\"emoticon_text_ja\">" +
           codes[2] +
           "</string>\n"
           "</resources>\n";
}
