// The sticker characters. Every picture is drawn in a 100 by 100 box of its own units, scaled to the canvas, so the
// same drawing serves the 142-pixel sticker, the 22-pixel tab and the shop's pictures.
#include "tools/StickerArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/base/TextFormat.h"
#include "tools/ArtShapes.h"
#include "tools/Canvas.h"
#include "tools/SkinPalette.h"

using namespace Gdiplus;
using namespace art;

namespace {

// Paints the sticker characters and holds the tables that say which stickers exist, with their
// file names, captions and poses. A painting function chooses a square on the canvas and calls
// CharacterIn, which sets the transform and hands over to the character of the category's style;
// that character draws its body and then its face from the pose. Sticker pictures get their extras
// in a second step, outside the character's own movement. The category tables are built on first
// use and shared read-only afterwards. The same tables feed the JSON description of a category, so
// pictures and descriptions agree on names and order.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr ARGB kInk = 0xFF3E2C22;
constexpr ARGB kWhite = 0xFFFFFFFF;
// Half transparent, so the cheeks take on some of the fur or body colour beneath them.
constexpr ARGB kBlush = 0x80FF7F96;
constexpr ARGB kMouthInside = 0xFF8E2A35;
constexpr ARGB kTongue = 0xFFF27C87;
constexpr ARGB kWater = 0xFF4FB3F2;
constexpr ARGB kHeartRed = 0xFFF0445E;
constexpr ARGB kGold = 0xFFFFC530;

// The colours of the monsters, the cats and the shapes; a pose's hue picks one.
constexpr ARGB kMonsterHues[] = {0xFF7ED957, 0xFFFF8A5B, 0xFF6EC6FF, 0xFFC58AF9,
                                 0xFFFFD84D, 0xFFFF6F9F, 0xFF4DD6C4, 0xFFFF5A5A};
// Cat tests hue % 4 for its stripes, which matches the first of these four furs. With another
// number of furs the stripes would no longer stay with that one colour.
constexpr ARGB kCatFur[] = {0xFFFFB766, 0xFFB9BEC7, 0xFF6B6F78, 0xFFF4E3C8};
// Shape takes hue % 5 for its outline, so with five colours each outline keeps its own colour.
constexpr ARGB kShapeHues[] = {0xFFFF7A8A, 0xFFFFC93C, 0xFF5EC8F2, 0xFF8BD66B, 0xFFB58CF0};

// Mixes towards black and forces the result opaque, whatever alpha came in. Darker(kGold, 0.2f)
// turns FF, C5, 30 into CC, 9E, 26.
ARGB Darker(ARGB color, float amount = 0.35f) {
    return skin::Mix(color, 0xFF000000 | (color & 0xFF000000), amount) | 0xFF000000;
}

// Mixes towards opaque white. Alpha is mixed too, so an opaque colour stays opaque and a
// translucent one becomes more solid.
ARGB Lighter(ARGB color, float amount = 0.45f) {
    return skin::Mix(color, kWhite, amount);
}

// Wraps a hue of any size into the table and ignores its sign: with eight colours, hue 9 gives
// entry 1 and hue -3 gives entry 3. The count must not be zero, because it is the divisor.
ARGB Pick(const ARGB* colours, std::size_t count, int hue) {
    return colours[std::size_t(hue < 0 ? -hue : hue) % count];
}

// ---- Faces: eyes and mouths around the face's centre (fx, fy) ----

void Eyes(CCanvas& c, int kind, float fx, float fy, float spread) {
    // Side is -1 for the eye on the left of the picture and 1 for the one on the right.
    // Multiplying an offset by it mirrors that offset.
    for (float side : {-1.0f, 1.0f}) {
        const float x = fx + side * spread;
        switch (kind) {
            case kEyesHappy:
                // GDI+ angles run clockwise from the right, so 200 to 340 degrees passes over the
                // top and the eye arches upwards. The closed eye below uses 20 to 160 and sags
                // instead.
                Arc(c, x, fy + 2, 5, 4.5f, 200, 140, kInk, 3);
                break;
            case kEyesWink:
                // Only the right eye winks: its two strokes meet at (x + 4, fy) and form a
                // sideways wedge. The left eye is the same as the plain dot eye.
                if (side < 0) {
                    c.FillEllipse(x - 3.5f, fy - 5, 7, 10, kInk);
                    c.FillEllipse(x - 1.5f, fy - 3.5f, 3, 3, 0xE6FFFFFF);
                } else {
                    Line(c, x - 5, fy - 3, x + 4, fy, kInk, 3);
                    Line(c, x - 5, fy + 3, x + 4, fy, kInk, 3);
                }
                break;
            case kEyesClosed:
                Arc(c, x, fy - 1, 5, 4, 20, 140, kInk, 3);
                break;
            case kEyesBig:
                // White, rim, pupil and glint go on in this order, as each one covers part of what
                // lies before it.
                c.FillEllipse(x - 7, fy - 8, 14, 16, kWhite);
                c.StrokeEllipse(x - 7, fy - 8, 14, 16, kInk, 1.8f);
                c.FillEllipse(x - 3.5f, fy - 3, 7, 8, kInk);
                c.FillEllipse(x - 1.5f, fy - 1.5f, 2.5f, 2.5f, kWhite);
                break;
            // The braces give the path its own scope; without them the jump to a later case label
            // would cross its initialisation, which C++ rejects.
            case kEyesHeart: {
                GraphicsPath heart;
                HeartPath(heart, x, fy, 13);
                c.FillPath(heart, kHeartRed);
                break;
            }
            case kEyesTearful:
                c.FillEllipse(x - 4, fy - 5, 8, 10, kInk);
                c.FillEllipse(x - 2, fy - 3.5f, 3.5f, 3.5f, kWhite);
                // A translucent form of the water colour, laid over the lower edge of the pupil so
                // that the eye seems to brim.
                c.FillEllipse(x - 4.5f, fy + 3, 9, 3, 0xB34FB3F2);
                break;
            case kEyesAngry:
                c.FillEllipse(x - 3.5f, fy - 3, 7, 8, kInk);
                Line(c, x - side * 7, fy - 10, x + side * 5, fy - 6, kInk, 3);
                break;
            // kEyesDot has no case of its own and ends here, as does any unknown kind, so a face
            // is never left without eyes.
            default:
                c.FillEllipse(x - 3.5f, fy - 5, 7, 10, kInk);
                c.FillEllipse(x - 1.5f, fy - 3.5f, 3, 3, 0xE6FFFFFF);
        }
    }
}

// Here fy is the line the mouth hangs from, not its centre; the open mouths have their flat upper
// edge exactly on it.
void Mouth(CCanvas& c, int kind, float fx, float fy) {
    switch (kind) {
        case kMouthOpen:
        case kMouthGrin:
        case kMouthTongue: {
            GraphicsPath path;
            // A grin is wider and flatter, 18 by 9, than the other two open mouths, which are 14
            // by 10.
            const float width = kind == kMouthGrin ? 18 : 14, height = kind == kMouthGrin ? 9 : 10;
            // The arc's box is twice the mouth's height and centred on fy, and the sweep from 0 to
            // 180 keeps its lower half. For an open mouth at fy = 60 the box runs from 50 to 70
            // and the mouth from 60 to 70.
            path.AddArc(fx - width / 2, fy - height, width, 2 * height, 0, 180);
            // Adds the straight upper lip; without it the outline would stop at the two corners.
            path.CloseFigure();
            c.FillPath(path, kMouthInside);
            {
                // The clip keeps the teeth and the inner tongue within the lips. The block around
                // it ends the clip object's life before the outline and the hanging tongue, which
                // both reach past the path.
                Clip clip(c, path);
                if (kind == kMouthGrin)
                    c.Fill(int(fx - width / 2), int(fy), int(width + 1), 3, kWhite);
                else
                    c.FillEllipse(fx - width * 0.3f, fy + height * 0.45f, width * 0.6f, height, kTongue);
            }
            // Comes after the filling so that the teeth and tongue can't cover the inner half of
            // the line.
            Outline(c, path, kInk, 1.6f);
            // This second tongue spans fy + 4 to fy + 13 while the mouth ends at fy + 10, so 3
            // units hang over the lower lip. It has to follow the outline to cover it.
            if (kind == kMouthTongue)
                c.FillEllipse(fx - 4, fy + 4, 8, 9, kTongue);
            break;
        }
        case kMouthFrown:
            Arc(c, fx, fy + 7, 7, 5, 205, 130, kInk, 2.8f);
            break;
        case kMouthO:
            c.FillEllipse(fx - 3.5f, fy, 7, 8, kMouthInside);
            c.StrokeEllipse(fx - 3.5f, fy, 7, 8, kInk, 1.6f);
            break;
        case kMouthFlat:
            Line(c, fx - 6, fy + 3, fx + 6, fy + 3, kInk, 2.8f);
            break;
        case kMouthFang:
            // A wide smile first, then two mirrored triangles whose upper edges sit near the line
            // and whose tips point down.
            Arc(c, fx, fy - 2, 10, 7, 20, 140, kInk, 2.8f);
            c.FillPolygon({PointF(fx - 6, fy + 3.5f), PointF(fx - 2.5f, fy + 4.5f), PointF(fx - 4.5f, fy + 9)}, kWhite);
            c.FillPolygon({PointF(fx + 6, fy + 3.5f), PointF(fx + 2.5f, fy + 4.5f), PointF(fx + 4.5f, fy + 9)}, kWhite);
            break;
        // kMouthSmile is drawn here, and so is any kind without a case.
        default:
            Arc(c, fx, fy - 3, 8, 7, 25, 130, kInk, 2.8f);
    }
}

// Each blush is 10 wide and centred one unit outside the given spread, at fx - spread - 1 and fx +
// spread + 1.
void Cheeks(CCanvas& c, float fx, float fy, float spread) {
    c.FillEllipse(fx - spread - 6, fy - 2.5f, 10, 6, kBlush);
    c.FillEllipse(fx + spread - 4, fy - 2.5f, 10, 6, kBlush);
}

// Here fy is the height of the eyes; the cheeks lie 9 below it and the mouth 12 below. A character
// that moves its face therefore has to move its own nose with it. The spread is half the distance
// between the eyes and follows the width of the head.
void Face(CCanvas& c, const StickerPose& pose, float fx, float fy, float spread = 11) {
    Eyes(c, pose.eyes, fx, fy, spread);
    // Angry and tearful faces go without a blush.
    if (pose.eyes != kEyesAngry && pose.eyes != kEyesTearful)
        Cheeks(c, fx, fy + 9, spread + 1);
    Mouth(c, pose.mouth, fx, fy + 12);
}

// ---- Things around the character; phase (0 to 1) lets them drift in an animation ----

void Extra(CCanvas& c, int kind, float phase) {
    // At phase 1 the things stand 6 units higher than at phase 0. Drops add the lift instead of
    // subtracting it, since y grows downwards and they have to fall.
    const float lift = 6 * phase;
    switch (kind) {
        case kExtraHeart:
            for (int i = 0; i < 2; ++i) {
                GraphicsPath heart;
                // The first heart has size 16 at (82, 20), the second size 11 at (72, 32), so the
                // smaller one trails below and to the left.
                HeartPath(heart, 82 - 10.0f * float(i), 20 + 12.0f * float(i) - lift, 16 - 5.0f * float(i));
                Radial(c, heart, PointF(80, 16 - lift), 0xFFFF8A9C, kHeartRed);
            }
            break;
        case kExtraStar: {
            GraphicsPath star;
            StarPath(star, 84, 18 - lift, 10, 4.5f);
            c.FillPath(star, kGold);
            Outline(c, star, Darker(kGold, 0.2f), 1.2f);
            break;
        }
        case kExtraTear: {
            GraphicsPath drop;
            DropPath(drop, 27, 60 + lift, 7, 11);
            c.FillPath(drop, kWater);
            break;
        }
        case kExtraSweat: {
            GraphicsPath drop;
            // Runs down at half the speed of the tear, 3 units over the whole phase.
            DropPath(drop, 78, 22 + lift / 2, 8, 13);
            c.FillPath(drop, 0xFF8FD3FA);
            Outline(c, drop, 0xFF3C9BD6, 1.2f);
            break;
        }
        case kExtraSleep:
            c.TextOutline(L"z", L"Liberation Sans", 12, FontStyleBold, 76, 24 - lift, SolidBrush(Color(0xFF6C7BD9)));
            c.TextOutline(L"Z", L"Liberation Sans", 17, FontStyleBold, 87, 12 - lift, SolidBrush(Color(0xFF6C7BD9)));
            break;
        case kExtraNote:
            c.FillEllipse(76, 22 - lift, 8, 6, 0xFF5C6BC0);
            Line(c, 83, 25 - lift, 83, 8 - lift, 0xFF5C6BC0, 2);
            Line(c, 83, 8 - lift, 90, 12 - lift, 0xFF5C6BC0, 2);
            break;
        case kExtraSparkle:
            for (int i = 0; i < 3; ++i) {
                GraphicsPath star;
                const float x = i == 0 ? 14.0f : i == 1 ? 86.0f : 80.0f, y = i == 0 ? 22.0f : i == 1 ? 30.0f : 12.0f;
                // Sparkles pulse instead of drifting: the large one goes from radius 5.6 to 8.4
                // and the small ones from 4 to 6.
                const float r = (i == 0 ? 7.0f : 5.0f) * (0.8f + 0.4f * phase);
                StarPath(star, x, y, r, r * 0.35f);
                c.FillPath(star, 0xFFFFD94A);
            }
            break;
        case kExtraBang:
            // The bar moves in whole units because its position is cut to an integer, while the
            // dot below follows the lift exactly. At phase 0.25 the bar is at 6 and the dot at
            // 25.5.
            c.Fill(84, int(8 - lift), 5, 16, 0xFFE8344A);
            c.FillEllipse(84, 27 - lift, 5, 5, 0xFFE8344A);
            break;
        case kExtraFlower:
            for (int i = 0; i < 5; ++i) {
                // Five petals 72 degrees apart, starting at -90 so that the first stands straight
                // up. The centre disc follows last and hides where they meet.
                const float a = (float(i) * 72 - 90) * kPi / 180;
                c.FillEllipse(82 + 6 * std::cos(a) - 4, 20 + 6 * std::sin(a) - 4 - lift, 8, 8, 0xFFFF9EC0);
            }
            c.FillEllipse(78.5f, 16.5f - lift, 7, 7, kGold);
            break;
        // kExtraNone and unknown kinds add nothing.
        default:
            break;
    }
}

// ---- The characters ----

void Sheep(CCanvas& c, const StickerPose& pose) {
    const ARGB wool = 0xFFFFFFFF, woolLine = 0xFFCFC6BA, face = 0xFFF3D2B0, faceLine = 0xFFB98B63;
    // The fleece: a ring of puffs, outlined by drawing each puff a little larger first.
    const int puffs = 11;
    // All the larger puffs are laid down before the first white one. Finishing each puff in turn
    // would leave outline arcs inside the fleece where neighbours overlap; this way only the outer
    // rim of 1.5 units stays visible.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < puffs; ++i) {
            const float a = float(i) * 2 * kPi / float(puffs);
            const float x = 50 + 34 * std::cos(a), y = 55 + 30 * std::sin(a);
            const float r = pass == 0 ? 14.5f : 13.0f;
            c.FillEllipse(x - r, y - r, 2 * r, 2 * r, pass == 0 ? woolLine : wool);
        }
        const float r = pass == 0 ? 36.5f : 35.0f;
        // Fills the hole in the middle of the ring. It is drawn in both passes so that it never
        // covers white puffs with the outline colour.
        c.FillEllipse(50 - r, 55 - r * 0.9f, 2 * r, 1.8f * r, pass == 0 ? woolLine : wool);
    }
    // Ears, then the face over them, then a tuft on the forehead.
    for (float side : {-1.0f, 1.0f}) {
        GraphicsPath ear;
        // The inner end of each ear reaches just under the edge of the head, so no gap shows once
        // the head is drawn.
        ear.AddEllipse(side < 0 ? 15.0f : 67.0f, 42.0f, 18.0f, 10.0f);
        c.FillPath(ear, 0xFFE7B993);
        Outline(c, ear, faceLine, 1.4f);
    }
    GraphicsPath head;
    head.AddEllipse(29.0f, 36.0f, 42.0f, 44.0f);
    Radial(c, head, PointF(44, 50), Lighter(face, 0.3f), face);
    Outline(c, head, faceLine, 1.6f);
    // The tuft goes over the head's outline and takes the fleece's white; the middle puff sits 3
    // units higher than its neighbours.
    for (int i = 0; i < 3; ++i)
        c.FillEllipse(38 + 8.0f * float(i), 31 + (i == 1 ? -3.0f : 0.0f), 12, 12, wool);
    Face(c, pose, 50, 58, 9);
}

void Monster(CCanvas& c, const StickerPose& pose) {
    // The outline is derived from the body colour, so a new entry in the hue table needs no second
    // colour.
    const ARGB body = Pick(kMonsterHues, std::size(kMonsterHues), pose.hue), line = Darker(body);
    // Horns on even colours, a feeler on odd ones.
    if (pose.hue % 2 == 0) {
        // The horns come before the body, which then covers their lower corners and makes them
        // seem to grow out of it.
        c.FillPolygon({PointF(28, 30), PointF(24, 8), PointF(40, 24)}, 0xFFFFF4D6);
        c.FillPolygon({PointF(72, 30), PointF(76, 8), PointF(60, 24)}, 0xFFFFF4D6);
    } else {
        // Starts at y = 26, 8 units below the top of the body, so the body drawn later hides the
        // joint.
        Line(c, 50, 26, 54, 8, line, 3);
        c.FillEllipse(49, 2, 11, 11, Lighter(body, 0.2f));
        c.StrokeEllipse(49, 2, 11, 11, line, 1.6f);
    }
    GraphicsPath blob;
    // Three curves run from the top down the right side, along the bottom and back up the left.
    // Each starts where the one before ended, and moving such a point means changing both. The
    // bottom control points lie at 94, but the curve itself only reaches 89.5.
    blob.AddBezier(50.0f, 18.0f, 80.0f, 18.0f, 92.0f, 52.0f, 90.0f, 76.0f);
    blob.AddBezier(90.0f, 76.0f, 88.0f, 94.0f, 12.0f, 94.0f, 10.0f, 76.0f);
    blob.AddBezier(10.0f, 76.0f, 8.0f, 52.0f, 20.0f, 18.0f, 50.0f, 18.0f);
    blob.CloseFigure();
    Radial(c, blob, PointF(40, 40), Lighter(body, 0.35f), body);
    Outline(c, blob, line, 2.2f);
    c.FillEllipse(30, 62, 40, 24, Lighter(body, 0.55f));
    // Little feet.
    c.FillEllipse(24, 84, 18, 10, line);
    // The feet reach down to 94 and so stick out about 4 units below the body; CharacterIn
    // squashes about a point just beneath them, at 96.
    c.FillEllipse(58, 84, 18, 10, line);
    // Hues 3 and 7 qualify, but only with dot eyes, because the single eye has no other
    // expressions. The built-in sticker with hue 3 and dot eyes has one eye, while the one with
    // hue 7 has big eyes and keeps two.
    if (pose.hue % 4 == 3 && pose.eyes == kEyesDot) {
        // The one-eyed member of the family.
        c.FillEllipse(37, 34, 26, 26, kWhite);
        c.StrokeEllipse(37, 34, 26, 26, line, 2);
        c.FillEllipse(44, 41, 12, 13, kInk);
        c.FillEllipse(47, 43, 4, 4, kWhite);
        // The eye ends at y = 60, where the mouth of a two-eyed face would begin, so this mouth
        // starts at 66.
        Mouth(c, pose.mouth, 50, 66);
        // Leaves before Face, which would add a pair of eyes and a second mouth.
        return;
    }
    Face(c, pose, 50, 48, 12);
}

void Squirrel(CCanvas& c, const StickerPose& pose) {
    const ARGB fur = 0xFFC98B52, line = 0xFF8A5A30, light = 0xFFF5DDBE;
    // The tail curls up behind the head.
    GraphicsPath tail;
    // The first curve is the outer edge, the second the curled tip and the third the inner edge
    // back down to the base.
    tail.AddBezier(66.0f, 88.0f, 104.0f, 84.0f, 104.0f, 20.0f, 76.0f, 14.0f);
    tail.AddBezier(76.0f, 14.0f, 62.0f, 12.0f, 60.0f, 30.0f, 72.0f, 34.0f);
    tail.AddBezier(72.0f, 34.0f, 86.0f, 42.0f, 80.0f, 70.0f, 58.0f, 76.0f);
    tail.CloseFigure();
    Radial(c, tail, PointF(84, 40), Lighter(fur, 0.3f), Darker(fur, 0.1f));
    Outline(c, tail, line, 1.8f);
    // Both ears are drawn before the head, which covers their lower parts.
    for (float x : {24.0f, 56.0f}) {
        c.FillEllipse(x, 22, 18, 18, fur);
        c.StrokeEllipse(x, 22, 18, 18, line, 1.6f);
        c.FillEllipse(x + 4, 26, 10, 10, 0xFFF2B8A0);
    }
    GraphicsPath head;
    head.AddEllipse(14.0f, 28.0f, 64.0f, 60.0f);
    Radial(c, head, PointF(38, 46), Lighter(fur, 0.25f), fur);
    Outline(c, head, line, 1.8f);
    c.FillEllipse(28, 56, 36, 28, light);
    // The nose ends at y = 66, exactly where Face puts the mouth: 54 for the eyes plus 12.
    c.FillEllipse(42, 60, 8, 6, 0xFF5A3A22);
    Face(c, pose, 46, 54, 13);
    // An acorn held up on the cheerful poses.
    if (pose.hue % 2 == 1) {
        c.FillEllipse(8, 66, 16, 18, 0xFFB5773D);
        // The cap is wider than the nut and drawn over its top; the stalk comes last.
        c.FillEllipse(6, 62, 20, 9, 0xFF7A5230);
        Line(c, 16, 62, 17, 57, 0xFF7A5230, 2);
    }
}

void Cat(CCanvas& c, const StickerPose& pose) {
    const ARGB fur = Pick(kCatFur, std::size(kCatFur), pose.hue), line = Darker(fur, 0.4f);
    // Outer ears first, then the pink insides, then the head over the bases of both.
    c.FillPolygon({PointF(14, 44), PointF(18, 10), PointF(42, 28)}, fur);
    c.FillPolygon({PointF(86, 44), PointF(82, 10), PointF(58, 28)}, fur);
    c.FillPolygon({PointF(20, 36), PointF(22, 18), PointF(34, 28)}, 0xFFFFC3CF);
    c.FillPolygon({PointF(80, 36), PointF(78, 18), PointF(66, 28)}, 0xFFFFC3CF);
    GraphicsPath head;
    head.AddEllipse(10.0f, 22.0f, 80.0f, 68.0f);
    Radial(c, head, PointF(40, 44), Lighter(fur, 0.3f), fur);
    Outline(c, head, line, 2);
    if (pose.hue % 4 == 0) {
        // Tabby stripes on the forehead.
        for (float x : {43.0f, 50.0f, 57.0f})
            Line(c, x, 25, x, 33, Darker(fur, 0.2f), 2.4f);
    }
    Face(c, pose, 50, 54, 15);
    // The nose goes on after the face and fills the space from 61 to 64.5, just above the mouth at
    // 66.
    c.FillPolygon({PointF(46.5f, 61), PointF(53.5f, 61), PointF(50, 64.5f)}, 0xFFE8607A);
    // The whiskers spread outwards: for dy = -3 the line goes from 63.5 at the cheek to 59.5 at
    // the tip, and for dy = 3 from 66.5 to 68.5. The right side uses 100 minus the left side's x.
    for (float dy : {-3.0f, 3.0f}) {
        Line(c, 4, 64 + dy * 1.5f, 24, 65 + dy * 0.5f, line, 1.4f);
        Line(c, 96, 64 + dy * 1.5f, 76, 65 + dy * 0.5f, line, 1.4f);
    }
}

void Shape(CCanvas& c, const StickerPose& pose) {
    const ARGB body = Pick(kShapeHues, std::size(kShapeHues), pose.hue), line = Darker(body);
    GraphicsPath path;
    // The hue chooses the outline as well as the colour: 0 heart, 1 star, 2 rounded square, 3
    // circle and the rest triangle. Hue 6 gives the star again.
    switch (pose.hue % 5) {
        case 0:
            HeartPath(path, 50, 55, 96);
            break;
        case 1:
            StarPath(path, 50, 56, 48, 24);
            break;
        case 2:
            CCanvas::AddRoundRect(path, 14, 18, 72, 72, 16);
            break;
        case 3:
            path.AddEllipse(10.0f, 14.0f, 80.0f, 80.0f);
            break;
        default:
            // The temporary vector lives until the end of the statement, so its points stay valid
            // while the path takes them in.
            path.AddPolygon(std::vector<PointF>{PointF(50, 8), PointF(94, 88), PointF(6, 88)}.data(), 3);
    }
    Radial(c, path, PointF(40, 40), Lighter(body, 0.4f), body);
    Outline(c, path, line, 2.4f);
    // The star's inner radius is only 24, so its eyes move closer together to stay on the body.
    Face(c, pose, 50, 56, pose.hue % 5 == 1 ? 8 : 11);
}

// Passes the pose on to the one function that knows the style. A new style needs a case here;
// without one nothing is drawn and no error is raised.
void Character(CCanvas& c, StickerStyle style, const StickerPose& pose) {
    switch (style) {
        case kStyleSheep:
            return Sheep(c, pose);
        case kStyleMonster:
            return Monster(c, pose);
        case kStyleSquirrel:
            return Squirrel(c, pose);
        case kStyleCat:
            return Cat(c, pose);
        case kStyleShapes:
            return Shape(c, pose);
    }
}

// Draws the character in the square box (x, y, size): tilted, hopping and squashed as the animation phase says.
void CharacterIn(CCanvas& c, StickerStyle style, const StickerPose& pose, float x, float y, float size, float hop,
                 float squash) {
    // Maps the 100-unit box to the given square, so hop counts in units and not in pixels. This
    // function doesn't undo its own transforms, so callers that draw again count on the frame to
    // restore the canvas when it goes out of scope.
    Frame frame(c, x, y, size / 100.0f);
    Graphics& g = c.Graphics();
    // Squash about the feet, then tilt about the middle.
    g.TranslateTransform(50, 96 - hop);
    g.ScaleTransform(1 + squash, 1 - squash);
    g.TranslateTransform(-50, -96);
    g.TranslateTransform(50, 50);
    g.RotateTransform(pose.tilt);
    g.TranslateTransform(-50, -50);
    Character(c, style, pose);
}

// A category is shown by its first sticker, so reordering the table also changes its tab and
// thumbnail. An empty category gets a default pose.
StickerPose TabPose(const StickerArtCategory& category) {
    return category.stickers.empty() ? StickerPose{} : category.stickers.front().pose;
}

std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            // The cast matters where char is signed: the bytes of Korean text would be negative
            // there and be taken for control characters.
            out += ch;
        } else if (static_cast<unsigned char>(ch) < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[(ch >> 4) & 0xF];
            out += hex[ch & 0xF];
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// One sticker: its file name in the category's pattern and its caption after the code prefix.
StickerArtItem Item(const std::string& prefix, int number, int effect, const std::string& code, const char* word,
                    StickerPose pose) {
    // Room for seven characters and the ending zero. Numbers below ten get a leading zero, and
    // snprintf cuts a longer result instead of writing past the end.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", number);
    // A negative effect means an animated sticker without a motion number. With prefix
    // sticker_vorbel1, number 2 and effect 2 give sticker_vorbel1_02.2.png, while number 17 and
    // effect -1 give sticker_vorbel1_17.gif.
    const std::string file =
        prefix + "_" + digits + (effect < 0 ? std::string(".gif") : "." + std::to_string(effect) + ".png");
    return {file, code + word, pose};
}

}  // namespace

// Decides by the file name alone, in lower case only. The length test comes first because size() -
// 4 would wrap round for shorter names; a bare ".gif" doesn't count either.
bool IsAnimatedSticker(const StickerArtItem& item) {
    return item.file.size() > 4 && item.file.compare(item.file.size() - 4, 4, ".gif") == 0;
}

// The two built-in categories carry every motion number between them, so every motion can be tried without a
// download; their file names hold "sticker_vorbel1" and "sticker_vorbel2", by which the picker knows them as shipped.
const std::vector<StickerArtCategory>& BuiltInStickerCategories() {
    // The lambda runs once, on the first call, and C++ makes that initialisation safe between
    // threads. The returned reference stays valid until the statics are destroyed at exit.
    static const std::vector<StickerArtCategory> categories = [] {
        std::vector<StickerArtCategory> list;
        {
            StickerArtCategory inza{"inza",      "inza", "(스티커_인자한인자양)", "default", "", "inza_tab",
                                    kStyleSheep, {}};
            // Both are copies, so they don't depend on the category that is filled and moved away
            // below.
            const std::string p = "sticker_vorbel1", k = inza.code;
            // Still number n has motion 2 * (n - 1), the even ones from 0 to 30; the monsters take
            // the odd ones from 1 to 31. Changing a motion here leaves a gap unless the other
            // table makes up for it. The values after the extra are hue and tilt.
            inza.stickers = {
                Item(p, 1, 0, k, "안녕", {kEyesDot, kMouthSmile, kExtraNone}),
                Item(p, 2, 2, k, "고마워", {kEyesHappy, kMouthSmile, kExtraFlower}),
                Item(p, 3, 4, k, "사랑해", {kEyesHeart, kMouthSmile, kExtraHeart}),
                Item(p, 4, 6, k, "좋아", {kEyesHappy, kMouthOpen, kExtraSparkle}),
                Item(p, 5, 8, k, "화이팅", {kEyesAngry, kMouthGrin, kExtraStar, 0, -8}),
                Item(p, 6, 10, k, "미안해", {kEyesTearful, kMouthFrown, kExtraSweat}),
                Item(p, 7, 12, k, "졸려", {kEyesClosed, kMouthO, kExtraSleep, 0, 10}),
                Item(p, 8, 14, k, "배고파", {kEyesDot, kMouthTongue, kExtraNone}),
                Item(p, 9, 16, k, "축하해", {kEyesHappy, kMouthGrin, kExtraSparkle}),
                Item(p, 10, 18, k, "깜짝", {kEyesBig, kMouthO, kExtraBang}),
                Item(p, 11, 20, k, "슬퍼", {kEyesTearful, kMouthFrown, kExtraTear}),
                Item(p, 12, 22, k, "신나", {kEyesHappy, kMouthOpen, kExtraNote, 0, 8}),
                Item(p, 13, 24, k, "잘자", {kEyesClosed, kMouthSmile, kExtraSleep}),
                Item(p, 14, 26, k, "윙크", {kEyesWink, kMouthTongue, kExtraStar}),
                Item(p, 15, 28, k, "음", {kEyesDot, kMouthFlat, kExtraSweat, 0, -6}),
                Item(p, 16, 30, k, "최고", {kEyesBig, kMouthGrin, kExtraStar}),
                Item(p, 17, -1, k, "반가워", {kEyesHappy, kMouthOpen, kExtraHeart}),
                Item(p, 18, -1, k, "룰루", {kEyesClosed, kMouthSmile, kExtraNote}),
            };
            list.push_back(std::move(inza));
        }
        {
            StickerArtCategory monster{"monster", "monster",     "(스티커_색색괴물)", "default",
                                       "",        "monster_tab", kStyleMonster,       {}};
            const std::string p = "sticker_vorbel2", k = monster.code;
            // The sixteen stills go through hues 0 to 7 twice, so each body colour appears.
            monster.stickers = {
                Item(p, 1, 1, k, "안녕", {kEyesDot, kMouthFang, kExtraNone, 0}),
                Item(p, 2, 3, k, "메롱", {kEyesWink, kMouthTongue, kExtraNone, 1}),
                Item(p, 3, 5, k, "좋아", {kEyesHappy, kMouthGrin, kExtraSparkle, 2}),
                Item(p, 4, 7, k, "빙글빙글", {kEyesDot, kMouthOpen, kExtraNone, 3}),
                Item(p, 5, 9, k, "사랑해", {kEyesHeart, kMouthSmile, kExtraHeart, 4}),
                Item(p, 6, 11, k, "폴짝", {kEyesHappy, kMouthOpen, kExtraNone, 5}),
                Item(p, 7, 13, k, "화나", {kEyesAngry, kMouthFang, kExtraBang, 6}),
                Item(p, 8, 15, k, "깜짝", {kEyesBig, kMouthO, kExtraBang, 7}),
                Item(p, 9, 17, k, "놀자", {kEyesDot, kMouthGrin, kExtraStar, 0}),
                Item(p, 10, 19, k, "졸려", {kEyesClosed, kMouthFlat, kExtraSleep, 1}),
                Item(p, 11, 21, k, "엉엉", {kEyesTearful, kMouthOpen, kExtraTear, 2}),
                Item(p, 12, 23, k, "냠냠", {kEyesHappy, kMouthTongue, kExtraNone, 3}),
                Item(p, 13, 25, k, "흥", {kEyesAngry, kMouthFrown, kExtraNone, 4, -10}),
                Item(p, 14, 27, k, "헤헤", {kEyesHappy, kMouthSmile, kExtraFlower, 5}),
                Item(p, 15, 29, k, "가자", {kEyesDot, kMouthOpen, kExtraNote, 6}),
                Item(p, 16, 31, k, "최고", {kEyesBig, kMouthGrin, kExtraSparkle, 7}),
                Item(p, 17, -1, k, "춤춰", {kEyesHappy, kMouthOpen, kExtraNote, 2}),
                Item(p, 18, -1, k, "두근두근", {kEyesHeart, kMouthO, kExtraHeart, 5}),
            };
            list.push_back(std::move(monster));
        }
        return list;
    }();
    return categories;
}

// The local service's shop: free categories that are downloaded as packages.
const std::vector<StickerArtCategory>& DemoStickerCategories() {
    static const std::vector<StickerArtCategory> categories = [] {
        std::vector<StickerArtCategory> list;
        {
            // The price differs from "default", which makes StickerCategoryDocument name a package
            // for this category. The built-in ones get none.
            StickerArtCategory c{"dotori",
                                 "도토리 다람쥐",
                                 "(스티커_도토리다람쥐)",
                                 "무료",
                                 "도토리를 좋아하는 다람쥐의 하루",
                                 "dotori_tab",
                                 kStyleSquirrel,
                                 {}};
            const std::string p = "sticker_dotori", k = c.code;
            // The last value only decides about the acorn here: 1 holds it, 0 doesn't.
            c.stickers = {
                Item(p, 1, 0, k, "안녕", {kEyesDot, kMouthSmile, kExtraNone, 1}),
                Item(p, 2, 7, k, "도토리", {kEyesHappy, kMouthOpen, kExtraSparkle, 1}),
                Item(p, 3, 12, k, "헉", {kEyesBig, kMouthO, kExtraBang, 0}),
                Item(p, 4, 17, k, "룰루랄라", {kEyesClosed, kMouthSmile, kExtraNote, 0}),
                Item(p, 5, 23, k, "고마워", {kEyesHappy, kMouthSmile, kExtraHeart, 1}),
                Item(p, 6, 26, k, "졸려", {kEyesClosed, kMouthFlat, kExtraSleep, 0}),
                Item(p, 7, -1, k, "신나", {kEyesHappy, kMouthGrin, kExtraStar, 1}),
            };
            list.push_back(std::move(c));
        }
        {
            StickerArtCategory c{"nyangnyang",
                                 "냥냥 고양이",
                                 "(스티커_냥냥고양이)",
                                 "무료",
                                 "네 가지 털색의 고양이들",
                                 "nyangnyang_tab",
                                 kStyleCat,
                                 {}};
            const std::string p = "sticker_nyang", k = c.code;
            // The hues go round the four furs. The first is 0, so the tab and thumbnail show the
            // striped cat.
            c.stickers = {
                Item(p, 1, 4, k, "냥", {kEyesDot, kMouthSmile, kExtraNone, 0}),
                Item(p, 2, 9, k, "좋아", {kEyesHappy, kMouthOpen, kExtraHeart, 1}),
                Item(p, 3, 14, k, "흥", {kEyesAngry, kMouthFrown, kExtraNone, 2}),
                Item(p, 4, 20, k, "쿨쿨", {kEyesClosed, kMouthO, kExtraSleep, 3}),
                Item(p, 5, 25, k, "윙크", {kEyesWink, kMouthTongue, kExtraSparkle, 0}),
                Item(p, 6, 31, k, "엉엉", {kEyesTearful, kMouthOpen, kExtraTear, 1}),
                Item(p, 7, -1, k, "꾹꾹", {kEyesHappy, kMouthSmile, kExtraFlower, 2}),
            };
            list.push_back(std::move(c));
        }
        {
            StickerArtCategory c{"dodam",
                                 "도형 친구들",
                                 "(스티커_도형친구들)",
                                 "무료",
                                 "하트, 별, 네모, 동그라미, 세모",
                                 "dodam_tab",
                                 kStyleShapes,
                                 {}};
            const std::string p = "sticker_dodam", k = c.code;
            // The hue has to fit the caption, since it chooses the outline: the sticker captioned
            // as a square needs 2 and the triangle 4.
            c.stickers = {
                Item(p, 1, 2, k, "하트", {kEyesHappy, kMouthSmile, kExtraNone, 0}),
                Item(p, 2, 11, k, "반짝", {kEyesBig, kMouthGrin, kExtraSparkle, 1}),
                Item(p, 3, 16, k, "네모", {kEyesDot, kMouthFlat, kExtraNone, 2}),
                Item(p, 4, 22, k, "동글", {kEyesHappy, kMouthOpen, kExtraNote, 3}),
                Item(p, 5, 29, k, "세모", {kEyesWink, kMouthTongue, kExtraNone, 4}),
                Item(p, 6, -1, k, "두근", {kEyesHeart, kMouthO, kExtraHeart, 0}),
            };
            list.push_back(std::move(c));
        }
        return list;
    }();
    return categories;
}

// Paints one sticker, or one frame of an animated one; for a still the frame number has no effect.
// On a canvas that isn't square the character keeps to the square at the top left.
void PaintSticker(CCanvas& c, const StickerArtCategory& category, const StickerArtItem& item, int frame) {
    const float size = float(std::min(c.Width(), c.Height()));
    float hop = 0, squash = 0, phase = 0;
    // A copy, because the animation changes the tilt and the eyes while the shared table has to
    // stay as it is.
    StickerPose pose = item.pose;
    if (IsAnimatedSticker(item)) {
        // A hop: squash down, spring up, land; the things around drift up and back, and the eyes blink once.
        const float t = float(frame % kStickerGifFrames) / float(kStickerGifFrames);
        // Only the first half of the loop leaves the ground: the hop is highest, 9 units, at t =
        // 0.25 and back to 0 at t = 0.5.
        hop = 9 * std::max(0.0f, std::sin(t * 2 * kPi));
        // The second half squashes instead, up to 8 percent at t = 0.75, so hop and squash don't
        // overlap.
        squash = t > 0.5f ? 0.08f * std::sin((t - 0.5f) * 2 * kPi) : 0.0f;
        // Rises from 0 to 1 at mid-loop and falls back to 0, so the things around don't jump when
        // the loop starts again.
        phase = 0.5f - 0.5f * std::cos(t * 2 * kPi);
        // Swings 6 degrees to each side of the pose's own tilt and is back at it when the loop
        // closes.
        pose.tilt += 6 * std::sin(t * 2 * kPi);
        // The blink lasts one frame, the last but one. Heart eyes stay open.
        if (frame % kStickerGifFrames == kStickerGifFrames - 2 && pose.eyes != kEyesHeart)
            pose.eyes = kEyesClosed;
    }
    // A margin keeps the hop and the outline inside the picture.
    const float inset = size * (IsAnimatedSticker(item) ? 0.08f : 0.04f);
    CharacterIn(c, category.style, pose, inset, inset, size - 2 * inset, hop, squash);
    // The same box as the character's, but without its hop, squash and tilt, so the extras move by
    // their phase alone. They are drawn last and lie over the character.
    Frame frameScale(c, inset, inset, (size - 2 * inset) / 100.0f);
    Extra(c, pose.extra, phase);
}

// Takes its size from the width alone and so expects a square canvas.
void PaintStickerTab(CCanvas& c, const StickerArtCategory& category, bool selected) {
    const float size = float(c.Width());
    if (selected)
        c.FillEllipse(0.5f, 0.5f, size - 1, size - 1, skin::kAccentTint);
    // Comes after the tint disc, which would otherwise cover it, and before the fading, which
    // works on finished pixels.
    CharacterIn(c, category.style, TabPose(category), size * 0.08f, size * 0.08f, size * 0.84f, 0, 0);
    if (!selected) {
        // Unselected tabs are quieter: the character faded towards white.
        for (int y = 0; y < c.Height(); ++y) {
            for (int x = 0; x < c.Width(); ++x) {
                const ARGB pixel = c.Pixel(x, y);
                // Goes 55 percent of the way to a light grey: a red value of 0 becomes 110, while
                // 200 stays. Alpha is set to full for the mixing so that it plays no part.
                const ARGB faded = skin::Mix(pixel | 0xFF000000, 0xFFC8CDD2, 0.55f);
                // Puts the pixel's own alpha back, so the transparent surroundings and soft edges
                // stay as they were.
                c.SetPixel(x, y, (faded & 0x00FFFFFF) | (pixel & 0xFF000000));
            }
        }
    }
}

void PaintStickerThumbnail(CCanvas& c, const StickerArtCategory& category) {
    const float size = float(c.Width());
    c.FillRoundRect(0, 0, size, size, size * 0.2f, 0xFFF4F1EA);
    // A margin of 6 percent on each side leaves 88 percent for the character, drawn at rest.
    CharacterIn(c, category.style, TabPose(category), size * 0.06f, size * 0.06f, size * 0.88f, 0, 0);
}

void PaintStickerPreview(CCanvas& c, const StickerArtCategory& category) {
    const float width = float(c.Width()), height = float(c.Height());
    c.FillRoundRect(0, 0, width, height, 18, 0xFFF7F4EE);
    // A grid of the category's first stills, three to a row, with the title above.
    c.Text(platform::Utf8ToWide(category.title), L"NanumGothic", 18, FontStyleBold, RectF(0, 6, width, 36), kInk);
    // Ten pixels stay free on the left and right; the rest is shared by three columns.
    const float cell = (width - 20) / 3;
    int drawn = 0;
    for (const StickerArtItem& item : category.stickers) {
        // Two full rows at most. The stickers are taken in table order, and an animated one among
        // them appears in its resting pose.
        if (drawn == 6)
            break;
        // The remainder gives the column and the whole quotient the row. With a width of 320 a
        // cell is 100, so the fifth sticker (drawn = 4) lands at (110, 150).
        const float x = 10 + cell * float(drawn % 3), y = 40 + cell * float(drawn / 3) + 10;
        CharacterIn(c, category.style, item.pose, x + 4, y + 4, cell - 8, 0, 0);
        ++drawn;
    }
    // The lower edge of the second row, even when fewer than six stickers were drawn. The canvas
    // has to be more than 10 higher than this, or the text's rectangle has no height.
    const float below = 50 + 2 * cell;
    c.Text(platform::Utf8ToWide(category.content), L"NanumGothic", 14, FontStyleRegular,
           RectF(10, below, width - 20, height - below - 10), 0xFF7A746A);
}

// Builds the JSON by hand: the keys are fixed and each value goes through JsonText, so quotes in a
// title or caption can't break the structure. The stickers keep the order of the table.
std::string StickerCategoryDocument(const StickerArtCategory& category) {
    std::string json = "{\"categoryname\":" + JsonText(category.name) + ",\"icon\":" + JsonText(category.icon);
    // The built-in categories have the price "default" and leave this key out, so a reader has to
    // accept its absence.
    if (category.price != "default")
        json += ",\"stickerfile\":" + JsonText(category.Package());
    json += ",\"stickerlist\":[";
    for (std::size_t i = 0; i < category.stickers.size(); ++i) {
        const StickerArtItem& item = category.stickers[i];
        // The comma goes before each entry except the first, so an empty category still ends in a
        // valid empty list. The std::string is needed because two plain character pointers can't
        // be added.
        json += std::string(i ? "," : "") + "{\"filename\":" + JsonText(item.file) +
                ",\"caption\":" + JsonText(item.caption) + "}";
    }
    return json + "]}";
}
