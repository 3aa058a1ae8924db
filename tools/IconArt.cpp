// The skin's icons: small glyphs drawn with round-capped lines and crisp whole-pixel bars.
#include <cmath>

#include "tools/Canvas.h"
#include "tools/SkinArt.h"
#include "tools/SkinPalette.h"

using namespace Gdiplus;
using namespace skin;

namespace {

// Strokes one open line from a through tip to b. The arrow points wherever tip lies relative to
// the two ends, so callers choose the direction by coordinates alone.
void Chevron(CCanvas& c, PointF a, PointF tip, PointF b, ARGB color, float pen) {
    c.Polyline({a, tip, b}, color, pen);
}

// A round navigation button with an arrow pointing left or right.
void NaviButton(CCanvas& c, bool left, bool pushed) {
    // The pushed look drops the outline and swaps to white ink, because the disc itself turns
    // accent.
    if (pushed) {
        c.FillEllipse(0, 0, 18, 18, kAccent);
    } else {
        c.FillEllipse(0, 0, 18, 18, kWhite);
        c.StrokeEllipse(0, 0, 18, 18, kLine);
    }
    ARGB ink = pushed ? kWhite : kGlyph;
    // The two arrows mirror each other about x = 9, the middle of the 18 pixel disc: 10 becomes 8
    // and 6.5 becomes 11.5.
    if (left)
        Chevron(c, PointF(10, 5.5f), PointF(6.5f, 9), PointF(10, 12.5f), ink, 1.6f);
    else
        Chevron(c, PointF(8, 5.5f), PointF(11.5f, 9), PointF(8, 12.5f), ink, 1.6f);
}

// Builds a five-pointed star from ten corners that alternate between the outer and inner radius.
// Fill and line are skipped separately when their alpha is zero, so one routine serves both the
// hollow and the solid star.
void Star(CCanvas& c, float cx, float cy, float outer, float inner, ARGB fill, ARGB line) {
    std::vector<PointF> points;
    for (int i = 0; i < 10; ++i) {
        float r = (i % 2 == 0) ? outer : inner;
        // Corners are 36 degrees apart, starting at -90 degrees, which is straight up because y
        // grows downward. With cy = 12.3 and outer = 10.5 the first corner lies at y = 1.8.
        float angle = float(-M_PI / 2 + i * M_PI / 5);
        points.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    if ((fill >> 24) != 0)
        c.FillPolygon(points, fill);
    if ((line >> 24) != 0) {
        points.push_back(points.front());
        Pen pen{Color(line), 1.3f};
        // Round joins keep the sharp outer corners from growing long mitred spikes.
        pen.SetLineJoin(LineJoinRound);
        c.Graphics().DrawPolygon(&pen, points.data(), INT(points.size()));
    }
}

// The rounded body takes the upper 80 percent of h and the tail reaches down to the full height.
// For a 15 by 13 bubble at (9, 10) the body ends at y = 20.4 and the tail's tip is at (11.4, 23).
void SpeechBubble(CCanvas& c, float x, float y, float w, float h, ARGB color) {
    GraphicsPath path;
    CCanvas::AddRoundRect(path, x, y, w, h * 0.8f, h * 0.34f);
    c.FillPath(path, color);
    // The tail starts at 70 percent of the height, inside the body, so no seam shows between them.
    // The overlap is painted twice, so a translucent colour would look denser there.
    c.FillPolygon(
        {PointF(x + w * 0.22f, y + h * 0.7f), PointF(x + w * 0.16f, y + h), PointF(x + w * 0.46f, y + h * 0.74f)},
        color);
}

void FriendChat(CCanvas& c, ARGB fill) {
    c.FillEllipse(0, 0, 33, 33, fill);
    // The bubble's box is centred on the disc: 9 + 15 / 2 and 10 + 13 / 2 both give 16.5, half of
    // 33.
    SpeechBubble(c, 9, 10, 15, 13, kWhite);
}

void Circled(CCanvas& c, ARGB fill) {
    // The disc's centre is (15, 15); the marks that callers put on it are placed around x = 15.
    c.FillEllipse(1, 1, 28, 28, fill);
}

// Head and shoulders scale with size, but the figure is only about 0.79 of size high, since just
// the upper half of the body ellipse is drawn. With size 14 and top 5 it ends near y = 16.
void Person(CCanvas& c, float cx, float top, float size, ARGB color) {
    c.FillEllipse(cx - size * 0.21f, top, size * 0.42f, size * 0.42f, color);
    GraphicsPath body;
    // Starting at 180 degrees and sweeping 180 clockwise follows the top of the ellipse from left
    // to right; closing the figure then adds the flat base.
    body.AddArc(cx - size * 0.38f, top + size * 0.48f, size * 0.76f, size * 0.62f, 180, 180);
    body.CloseFigure();
    c.FillPath(body, color);
}

void AndroidBadge(CCanvas& c, ARGB ink) {
    // A little robot: a dome head with two feelers and a rounded body.
    c.Graphics().SetClip(RectF(0, 0, 12, 5.2f));
    // The ellipse reaches down to y = 9.5, but the clip cuts it at 5.2, which leaves the dome and
    // a narrow gap above the body at y = 6.
    c.FillEllipse(1.5f, 1.5f, 9, 8, ink);
    // The clip must go before the body and legs are drawn, as they lie wholly below it. This also
    // drops a clip the caller may have set.
    c.Graphics().ResetClip();
    c.Polyline({PointF(3.2f, 0.8f), PointF(4.2f, 2.4f)}, ink, 1.0f);
    c.Polyline({PointF(8.8f, 0.8f), PointF(7.8f, 2.4f)}, ink, 1.0f);
    // The eyes are painted over the head, so they have to come after it.
    c.SetPixel(4, 3, kWhite);
    c.SetPixel(7, 3, kWhite);
    c.FillRoundRect(1.5f, 6, 9, 5.5f, 1.5f, ink);
    c.Fill(3, 11, 2, 2, ink);
    c.Fill(7, 11, 2, 2, ink);
}

void AppleBadge(CCanvas& c, ARGB ink) {
    // A fruit with a leaf.
    c.FillEllipse(0.5f, 3.5f, 5.5f, 9, ink);
    // The two ovals overlap between x = 4 and x = 6, which gives one shape with a notch at top and
    // bottom.
    c.FillEllipse(4, 3.5f, 5.5f, 9, ink);
    GraphicsPath leaf;
    leaf.AddBezier(5.0f, 3.0f, 5.2f, 0.6f, 7.2f, 0.2f, 8.2f, 0.4f);
    // The second curve begins where the first ended and returns to (5, 3), so the leaf's outline
    // is closed.
    leaf.AddBezier(8.2f, 0.4f, 8.0f, 2.4f, 6.6f, 3.2f, 5.0f, 3.0f);
    c.FillPath(leaf, ink);
}

void StoreBadge(CCanvas& c, ARGB ink) {
    c.FillRoundRect(0.5f, 1, 11, 11, 2.5f, ink);
    c.Fill(3, 3, 6, 2, kWhite);
    // The stem starts at y = 5, right where the bar ends, and both are centred on x = 6 like the
    // tile.
    c.Fill(5, 5, 2, 5, kWhite);
}

// Both directions share the same x positions; only the heights 2 and 6 change places.
void ParticipantArrow(CCanvas& c, bool down, ARGB ink) {
    if (down)
        Chevron(c, PointF(2, 2), PointF(6, 6), PointF(10, 2), ink, 1.6f);
    else
        Chevron(c, PointF(2, 6), PointF(6, 2), PointF(10, 6), ink, 1.6f);
}

void ParticipantOption(CCanvas& c, bool hover) {
    if (hover)
        c.FillEllipse(0, 0, 26, 26, kAccentTint);
    ARGB ink = hover ? kAccent : kGlyph;
    // Rows start at y = 8, 12 and 16. Dots and bars together span 7 to 19 across and 8 to 18 down,
    // centred on 13, the middle of the hover disc.
    for (int row = 0; row < 3; ++row) {
        c.FillEllipse(7, 8.0f + row * 4.0f, 2, 2, ink);
        c.Fill(11, 8 + row * 4, 8, 2, ink);
    }
}

// The cross stays white, so the fill colour alone tells the states apart.
void SearchClear(CCanvas& c, ARGB fill) {
    c.FillEllipse(0, 0, 14, 14, fill);
    c.Polyline({PointF(4.5f, 4.5f), PointF(9.5f, 9.5f)}, kWhite, 1.4f);
    c.Polyline({PointF(9.5f, 4.5f), PointF(4.5f, 9.5f)}, kWhite, 1.4f);
}

// Draws two arrows side by side in one picture at a pitch of 6 pixels, the soft one first and the
// accent one second. A change to the pitch or order affects whatever picks a cell out of the
// picture.
void StickerArrow(CCanvas& c, bool left) {
    for (int cell = 0; cell < 2; ++cell) {
        ARGB ink = cell == 0 ? kGlyphSoft : kAccent;
        float x = cell * 6.0f;
        if (left)
            Chevron(c, PointF(x + 4.2f, 1.2f), PointF(x + 1.4f, 4.5f), PointF(x + 4.2f, 7.8f), ink, 1.4f);
        else
            Chevron(c, PointF(x + 1.8f, 1.2f), PointF(x + 4.6f, 4.5f), PointF(x + 1.8f, 7.8f), ink, 1.4f);
    }
}

}  // namespace

namespace skinart {

void AccountButton(CCanvas& c) {
    // The white is about 72 percent opaque (0xB8 of 255), so what lies behind the button still
    // shows through.
    c.FillEllipse(1, 1, 28, 28, 0xB8FFFFFF);
    c.StrokeEllipse(1, 1, 28, 28, 0x24000000);
    for (int row = 0; row < 3; ++row)
        c.FillRoundRect(9, 10.0f + row * 4.0f, 12, 2, 1, kGlyph);
}

void NaviLeftNormal(CCanvas& c) {
    NaviButton(c, true, false);
}
void NaviLeftPushed(CCanvas& c) {
    NaviButton(c, true, true);
}
void NaviRightNormal(CCanvas& c) {
    NaviButton(c, false, false);
}
void NaviRightPushed(CCanvas& c) {
    NaviButton(c, false, true);
}

void StickerAddMore(CCanvas& c) {
    c.StrokeRoundRect(1, 1, 20, 20, 4, kGlyphSoft, 1.2f);
    // The two bars cross at (11, 11), the centre of the 20 pixel frame that starts at 1.
    c.Fill(6, 10, 10, 2, kGlyph);
    c.Fill(10, 6, 2, 10, kGlyph);
}

void GroupsCollapse(CCanvas& c) {
    // Both chevrons point up here and down in GroupsExpand, within the same height of 3.5 to 12.5,
    // so the pair doesn't jump when one replaces the other.
    Chevron(c, PointF(4, 7.5f), PointF(8, 3.5f), PointF(12, 7.5f), kGlyph, 1.5f);
    Chevron(c, PointF(4, 12.5f), PointF(8, 8.5f), PointF(12, 12.5f), kGlyph, 1.5f);
}

void GroupsExpand(CCanvas& c) {
    Chevron(c, PointF(4, 3.5f), PointF(8, 7.5f), PointF(12, 3.5f), kGlyph, 1.5f);
    Chevron(c, PointF(4, 8.5f), PointF(8, 12.5f), PointF(12, 8.5f), kGlyph, 1.5f);
}

void HelpIcon(CCanvas& c) {
    c.FillEllipse(0, 0, 17, 17, kWhite);
    c.StrokeEllipse(0, 0, 17, 17, kAccent, 1.2f);
    c.Text(L"?", kFace, 12, FontStyleBold, RectF(0, 0.5f, 17, 17), kAccent);
}

void AndroidBadgeOn(CCanvas& c) {
    AndroidBadge(c, kAccent);
}
void AndroidBadgeOff(CCanvas& c) {
    AndroidBadge(c, kGlyphSoft);
}
void AppleBadgeOn(CCanvas& c) {
    AppleBadge(c, kAccent);
}
void AppleBadgeOff(CCanvas& c) {
    AppleBadge(c, kGlyphSoft);
}
void StoreBadgeOn(CCanvas& c) {
    StoreBadge(c, kAccent);
}
void StoreBadgeOff(CCanvas& c) {
    StoreBadge(c, kGlyphSoft);
}

void HangoutMan(CCanvas& c) {
    c.FillEllipse(0, 0, 24, 24, kAccentTint);
    Person(c, 12, 5, 14, kAccent);
}

void HangoutArrow(CCanvas& c) {
    Chevron(c, PointF(2, 2), PointF(6, 6), PointF(2, 10), kGlyph, 1.6f);
}

void ParticipantArrowDownNormal(CCanvas& c) {
    ParticipantArrow(c, true, kGlyph);
}
void ParticipantArrowDownHover(CCanvas& c) {
    ParticipantArrow(c, true, kAccent);
}
void ParticipantArrowUpNormal(CCanvas& c) {
    ParticipantArrow(c, false, kGlyph);
}
void ParticipantArrowUpHover(CCanvas& c) {
    ParticipantArrow(c, false, kAccent);
}
void ParticipantOptionNormal(CCanvas& c) {
    ParticipantOption(c, false);
}
void ParticipantOptionHover(CCanvas& c) {
    ParticipantOption(c, true);
}

// The thumbnail strip's slide arrows, 11 by 17.
void StripArrowLeftNormal(CCanvas& c) {
    // The tip sits at half the 17 pixel height. The right arrow is this one mirrored about x =
    // 5.5, and the hover versions change only the colour.
    Chevron(c, PointF(7.5f, 4), PointF(3.5f, 8.5f), PointF(7.5f, 13), kGlyph, 1.6f);
}
void StripArrowLeftHover(CCanvas& c) {
    Chevron(c, PointF(7.5f, 4), PointF(3.5f, 8.5f), PointF(7.5f, 13), kAccent, 1.6f);
}
void StripArrowRightNormal(CCanvas& c) {
    Chevron(c, PointF(3.5f, 4), PointF(7.5f, 8.5f), PointF(3.5f, 13), kGlyph, 1.6f);
}
void StripArrowRightHover(CCanvas& c) {
    Chevron(c, PointF(3.5f, 4), PointF(7.5f, 8.5f), PointF(3.5f, 13), kAccent, 1.6f);
}

void ChatToolIcon(CCanvas& c, ChatTool tool, ToolState state) {
    // The ink follows the state, and a state not named here falls back to the normal glyph colour.
    const ARGB ink = state == ToolState::Disabled  ? kDisabled
                     : state == ToolState::Pressed ? kAccentPressed
                     : state == ToolState::Hover   ? kAccent
                                                   : kGlyph;
    // The tile goes down before the glyph, which would otherwise be covered. Normal and disabled
    // icons get no tile.
    if (state == ToolState::Hover || state == ToolState::Pressed)
        c.FillRoundRect(0, 0, 22, 22, 4, state == ToolState::Pressed ? kAccentTintDeep : kAccentTint);
    // There is no default case: a tool not listed would get at most the tile.
    switch (tool) {
        case ChatTool::Attachment:
            // A paper clip leaning right.
            c.Polyline({PointF(13.5f, 7), PointF(13.5f, 15), PointF(12.5f, 17), PointF(11, 17.8f), PointF(9.5f, 17),
                        PointF(8.5f, 15), PointF(8.5f, 5.5f), PointF(9.5f, 4), PointF(11, 3.5f), PointF(12.5f, 4),
                        PointF(13.5f, 5.5f)},
                       ink, 1.4f);
            // The separate middle stroke stands for the inner wire, between the outer sides at 8.5
            // and 13.5.
            c.Polyline({PointF(11, 7), PointF(11, 14.5f)}, ink, 1.4f);
            break;
        case ChatTool::Emoticon:
            c.StrokeEllipse(3, 3, 16, 16, ink, 1.5f);
            c.FillEllipse(7.5f, 8, 2.2f, 2.6f, ink);
            c.FillEllipse(12.3f, 8, 2.2f, 2.6f, ink);
            // The middle points have the larger y and so lie lower, which turns the mouth into a
            // smile.
            c.Polyline({PointF(7.5f, 13), PointF(9, 14.6f), PointF(11, 15.2f), PointF(13, 14.6f), PointF(14.5f, 13)},
                       ink, 1.4f);
            break;
        case ChatTool::Clipboard:
            c.StrokeRoundRect(5, 4.5f, 12, 14.5f, 1.5f, ink, 1.4f);
            // The clip spans y = 3 to 6.5 and so straddles the board's top edge at 4.5.
            c.FillRoundRect(8, 3, 6, 3.5f, 1, ink);
            c.HLine(8, 10, 6, ink);
            c.HLine(8, 13, 6, ink);
            c.HLine(8, 16, 4, ink);
            break;
        case ChatTool::Capture:
            // The corners of a marked region and a cross in its middle.
            c.Polyline({PointF(4, 8), PointF(4, 4), PointF(8, 4)}, ink, 1.5f);
            c.Polyline({PointF(14, 4), PointF(18, 4), PointF(18, 8)}, ink, 1.5f);
            c.Polyline({PointF(18, 14), PointF(18, 18), PointF(14, 18)}, ink, 1.5f);
            c.Polyline({PointF(8, 18), PointF(4, 18), PointF(4, 14)}, ink, 1.5f);
            c.HLine(8, 11, 6, ink);
            c.VLine(11, 8, 6, ink);
            break;
    }
}

void FriendChatNormal(CCanvas& c) {
    FriendChat(c, kAccent);
}
void FriendChatHover(CCanvas& c) {
    FriendChat(c, kAccentHover);
}
void FriendChatPressed(CCanvas& c) {
    FriendChat(c, kAccentPressed);
}

void FavouriteOff(CCanvas& c) {
    // A fill with zero alpha makes Star skip the polygon fill, leaving only the outline.
    Star(c, 12, 12.3f, 10.5f, 4.6f, 0x00000000, kGlyphSoft);
}
void FavouriteOn(CCanvas& c) {
    // The line is drawn in the fill colour too, so the solid star reaches just as far out as the
    // hollow one.
    Star(c, 12, 12.3f, 10.5f, 4.6f, kAccent, kAccent);
}

void InformationIcon(CCanvas& c) {
    Circled(c, kAccent);
    c.FillEllipse(13.2f, 7, 3.6f, 3.6f, kWhite);
    // Dot above, bar below makes an "i"; StopIcon puts the bar first and the dot under it for an
    // exclamation mark.
    c.FillRoundRect(13.5f, 12.5f, 3, 10, 1, kWhite);
}

// The small information mark beside the friend settings page's column titles, 15 by 15.
void SmallInformationIcon(CCanvas& c) {
    c.FillEllipse(0.5f, 0.5f, 14, 14, kAccent);
    c.FillEllipse(6.3f, 3, 2.4f, 2.4f, kWhite);
    c.FillRoundRect(6.5f, 6.5f, 2, 5.5f, 0.6f, kWhite);
}

void QuestionIcon(CCanvas& c) {
    Circled(c, kAccent);
    // TextOutline takes the text's centre, here the disc's centre, unlike the box that HelpIcon
    // passes to Text.
    c.TextOutline(L"?", kFace, 20, FontStyleBold, 15, 15, SolidBrush(Color(kWhite)));
}

void StopIcon(CCanvas& c) {
    Circled(c, kAlert);
    c.FillRoundRect(13.5f, 7, 3, 11, 1, kWhite);
    c.FillEllipse(13.2f, 19.5f, 3.6f, 3.6f, kWhite);
}

void StickerArrowLeft(CCanvas& c) {
    StickerArrow(c, true);
}
void StickerArrowRight(CCanvas& c) {
    StickerArrow(c, false);
}

void SearchIcon(CCanvas& c) {
    c.StrokeEllipse(1, 1, 10, 10, kGlyph, 1.6f);
    // The handle starts on the ring: at 45 degrees the circle around (6, 6) with radius 5 passes
    // through about (9.5, 9.5).
    c.Polyline({PointF(9.6f, 9.4f), PointF(13, 12.6f)}, kGlyph, 2.0f);
}

void SearchClearNormal(CCanvas& c) {
    SearchClear(c, kGlyphSoft);
}
void SearchClearActive(CCanvas& c) {
    SearchClear(c, kGlyph);
}

void GroupOpen(CCanvas& c) {
    Chevron(c, PointF(2, 4), PointF(5.5f, 7.5f), PointF(9, 4), kGlyph, 1.5f);
}
void GroupClosed(CCanvas& c) {
    // These are GroupOpen's points with x and y exchanged, so the arrow turns from down to right
    // at the same size.
    Chevron(c, PointF(4, 2), PointF(7.5f, 5.5f), PointF(4, 9), kGlyph, 1.5f);
}

// The cancel button in the corner of the sticker preview: a round badge with a cross, darker when pressed.
void StickerCancel(CCanvas& c, ARGB fill) {
    c.FillEllipse(0, 0, 12, 12, fill);
    c.Polyline({PointF(4, 4), PointF(8, 8)}, kWhite, 1.3f);
    c.Polyline({PointF(8, 4), PointF(4, 8)}, kWhite, 1.3f);
}
void StickerCancelNormal(CCanvas& c) {
    StickerCancel(c, kGlyphSoft);
}
void StickerCancelPressed(CCanvas& c) {
    StickerCancel(c, kGlyph);
}

void GroupCloseButton(CCanvas& c) {
    // Only the cross is drawn, with no disc behind it, so the background stays visible around it.
    c.Polyline({PointF(1, 1), PointF(6, 6)}, kGlyph, 1.3f);
    c.Polyline({PointF(6, 1), PointF(1, 6)}, kGlyph, 1.3f);
}

}  // namespace skinart
