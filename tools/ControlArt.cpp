// Pictures of buttons, fields, tabs, check boxes and badges.
#include "tools/Canvas.h"
#include "tools/SkinArt.h"
#include "tools/SkinPalette.h"

using namespace Gdiplus;
using namespace skin;

namespace {

// A flat button for any size: the windows stretch it from a 2-pixel border, its centre column and the column
// left of the right border, so the fill is flat and the corners fit in 2 by 2 pixels. A darker last row gives it
// a little depth.
void TextButton(CCanvas& c, ARGB fill, ARGB shade) {
    const REAL w = REAL(c.Width());
    const REAL h = REAL(c.Height());
    c.FillRoundRect(0, 0, w, h, 2, shade);
    c.FillRoundRect(0, 0, w, h - 1, 2, fill);
}

void LoginButton(CCanvas& c, ARGB fill, ARGB text) {
    c.FillRoundRect(0, 0, REAL(c.Width()), REAL(c.Height()), 4, fill);
    c.Text(L"로그인", kFace, 14, FontStyleBold, RectF(0, 0, REAL(c.Width()), REAL(c.Height())), text);
}

void Field(CCanvas& c, ARGB border) {
    c.FillRoundRect(0, 0, REAL(c.Width()), REAL(c.Height()), 3, kWhite);
    c.StrokeRoundRect(0, 0, REAL(c.Width()), REAL(c.Height()), 3, border);
}

void Chevron(CCanvas& c, float x0, float y0, float width, float height, bool down, ARGB color, float pen) {
    if (down)
        c.Polyline({PointF(x0, y0), PointF(x0 + width / 2, y0 + height), PointF(x0 + width, y0)}, color, pen);
    else
        c.Polyline({PointF(x0, y0 + height), PointF(x0 + width / 2, y0), PointF(x0 + width, y0 + height)}, color, pen);
}

void Tick(CCanvas& c, float x, float y, float scale, ARGB color, float pen) {
    c.Polyline({PointF(x, y + 3.0f * scale), PointF(x + 2.6f * scale, y + 5.6f * scale),
                PointF(x + 7.0f * scale, y + 0.4f * scale)},
               color, pen);
}

// A tab seven columns wide: three for each edge and one stretched between them.
void Tab(CCanvas& c, int x, int height, ARGB fill, bool bottomLine) {
    c.FillRoundRect(REAL(x), 0, 7, REAL(height + 6), 3, fill);
    c.StrokeRoundRect(REAL(x), 0, 7, REAL(height + 6), 3, kLine);
    if (bottomLine)
        c.HLine(x, height - 1, 7, kLine);
}

void PersonGlyph(CCanvas& c, float cx, float top, float scale, ARGB color) {
    c.FillEllipse(cx - 2.5f * scale, top, 5 * scale, 5 * scale, color);
    GraphicsPath body;
    body.AddArc(cx - 4.5f * scale, top + 5.8f * scale, 9 * scale, 8 * scale, 180, 180);
    body.CloseFigure();
    c.FillPath(body, color);
}

void GroupAdd(CCanvas& c, ARGB fill, ARGB border, ARGB glyph) {
    c.FillRoundRect(0, 0, 34, 28, 3, fill);
    c.StrokeRoundRect(0, 0, 34, 28, 3, border);
    PersonGlyph(c, 14.5f, 8, 1.0f, glyph);
    c.Fill(21, 13, 7, 1, glyph);
    c.Fill(24, 10, 1, 7, glyph);
}

}  // namespace

namespace skinart {

void TextButtonNormal(CCanvas& c) {
    TextButton(c, kSurfaceDeep, 0xFFD3DBE2);
}
void TextButtonHover(CCanvas& c) {
    TextButton(c, kAccentTint, 0xFFC4DBEA);
}
void TextButtonPressed(CCanvas& c) {
    TextButton(c, kAccentTintDeep, 0xFFB3D1E5);
}

void LoginButtonNormal(CCanvas& c) {
    LoginButton(c, kAccent, kWhite);
}
void LoginButtonHover(CCanvas& c) {
    LoginButton(c, kAccentHover, kWhite);
}
void LoginButtonPressed(CCanvas& c) {
    LoginButton(c, kAccentPressed, 0xFFE8F2F8);
}
void LoginButtonDisabled(CCanvas& c) {
    LoginButton(c, kDisabled, kWhite);
}

void ComboNormal(CCanvas& c) {
    Field(c, kLine);
}
void ComboHover(CCanvas& c) {
    Field(c, kAccent);
}
void ComboArrowDown(CCanvas& c) {
    Chevron(c, 1.5f, 1.5f, 8, 4, true, kGlyph, 1.5f);
}
void ComboArrowUp(CCanvas& c) {
    Chevron(c, 1.5f, 1.5f, 8, 4, false, kAccent, 1.5f);
}

// Drawn as three slices: 4 columns, a stretched middle and 4 columns.
void SearchField(CCanvas& c) {
    Field(c, kLine);
}

// The main view's two tabs, drawn as three slices each: the selected one white with an accent underline, the
// other quiet.
void MainTabSelected(CCanvas& c) {
    c.Fill(0, 0, c.Width(), c.Height(), kWhite);
    c.Fill(0, c.Height() - 2, c.Width(), 2, kAccent);
}

void MainTabNormal(CCanvas& c) {
    c.VerticalGradient(0, 0, c.Width(), c.Height() - 1, kSurface, kSurfaceDeep);
    c.HLine(0, c.Height() - 1, c.Width(), kLine);
}

// Columns 0-6 the selected tab, 7-13 the other (drawn a pixel lower).
void EmoticonTabStrip(CCanvas& c) {
    Tab(c, 0, c.Height(), kWhite, false);
    Tab(c, 7, c.Height(), kSurface, true);
}

void AccountStrip(CCanvas& c) {
    c.VerticalGradient(0, 0, c.Width(), c.Height() - 1, kWhite, 0xFFF6F8FA);
    c.HLine(0, c.Height() - 1, c.Width(), kHairline);
}

void CheckBox(CCanvas& c) {
    c.FillRoundRect(0, 0, 13, 13, 2, 0xFFB4BEC7);
    c.FillRoundRect(1, 1, 11, 11, 1, kWhite);
}

// Drawn over the box when ticked, and as the check mark of menus.
void CheckMark(CCanvas& c) {
    c.FillRoundRect(0, 0, 13, 13, 2, kAccent);
    Tick(c, 3.0f, 3.5f, 1.0f, kWhite, 1.7f);
}

// Drawn inside the box, inset by 2 and 3 pixels.
void CheckMarkSmall(CCanvas& c) {
    Tick(c, 1.0f, 0.8f, 1.0f, kAccent, 1.6f);
}

void CheckBoxDisabled(CCanvas& c) {
    c.FillRoundRect(0, 0, 13, 13, 2, kDisabled);
    Tick(c, 3.0f, 3.5f, 1.0f, kWhite, 1.7f);
}

void SelectNormal(CCanvas& c) {
    c.FillEllipse(0, 0, 20, 20, kWhite);
    c.StrokeEllipse(0, 0, 20, 20, 0xFFB4BEC7);
}

void SelectChecked(CCanvas& c) {
    c.FillEllipse(0, 0, 20, 20, kAccent);
    Tick(c, 6.0f, 6.8f, 1.1f, kWhite, 1.8f);
}

void SearchListButton(CCanvas& c) {
    c.FillRoundRect(0, 0, REAL(c.Width()), REAL(c.Height()), 3, kWhite);
    c.StrokeRoundRect(0, 0, REAL(c.Width()), REAL(c.Height()), 3, kLine);
}

// The buttons under file bubbles (save, open, folder, cancel, retry, delete) carry their caption on top.
void TransferButtonNormal(CCanvas& c) {
    c.FillRoundRect(0, 0, REAL(c.Width()), REAL(c.Height()), 3, kWhite);
    c.StrokeRoundRect(0, 0, REAL(c.Width()), REAL(c.Height()), 3, kLine);
}

void TransferButtonHover(CCanvas& c) {
    c.FillRoundRect(0, 0, REAL(c.Width()), REAL(c.Height()), 3, kAccentTint);
    c.StrokeRoundRect(0, 0, REAL(c.Width()), REAL(c.Height()), 3, 0xFFB6D3E6);
}

// The send button carries a dark caption, so it is a light accent surface.
void SendButton(CCanvas& c) {
    c.FillRoundRect(0, 0, REAL(c.Width()), REAL(c.Height()), 4, kAccentTint);
    c.StrokeRoundRect(0, 0, REAL(c.Width()), REAL(c.Height()), 4, 0xFFB6D3E6);
}

// A pill cut in three: columns 0-8, 9-14 stretched, the last 9.
void UnreadBadge(CCanvas& c) {
    c.FillRoundRect(0, 0, REAL(c.Width()), REAL(c.Height()), REAL(c.Height()) / 2, kAccent);
}

void TooltipBackground(CCanvas& c) {
    c.FillRoundRect(0, 0, REAL(c.Width()), REAL(c.Height()), 4, kWhite);
    c.StrokeRoundRect(0, 0, REAL(c.Width()), REAL(c.Height()), 4, kLine);
}

void GroupAddNormal(CCanvas& c) {
    GroupAdd(c, kWhite, kLine, kGlyph);
}
void GroupAddPressed(CCanvas& c) {
    GroupAdd(c, kAccentTint, kAccent, kAccent);
}

}  // namespace skinart
