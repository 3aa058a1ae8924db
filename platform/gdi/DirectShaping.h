// Lines of joining letters shaped straight through the shaping library the toolkit shapes with, for the glyphs and
// places the toolkit's layout would give them, without the layout's machinery around it: itemising, break
// attributes, line objects and glyph runs cost more than the shaping itself for a line of a few words.
#pragma once

#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <string_view>

class QFont;

namespace platform::detail {

// The glyphs of a line that runs right to left, in the order of the line's characters: each placed from the
// baseline, as the toolkit places them in a line whose left end stands at 0 and whose right end at `right`.
struct LineGlyphs {
    QRawFont font;
    QGlyphRun::GlyphRunFlags flags;
    QList<quint32> indexes;
    QList<QPointF> positions;
    qreal right = 0;
};

// Shapes a line of Arabic letters apart by spaces that runs right to left throughout, in `drawnBy`, a font that
// draws every character of it; `font` is the toolkit's font that lays such a line out in `drawnBy` alone. A font's
// first lines (and the first whose advances hold a fraction of a pixel, which tells whether the toolkit rounds them)
// are laid out by the toolkit too and compared. False where the result cannot be vouched for: a character the toolkit
// treats apart (a mark, a format character, one outside the basic plane, a letter of another script), or a font whose
// lines shaped here once differed from the toolkit's layout. The caller then lays the line out in the toolkit.
bool ShapeRightToLeftLine(const QFont& font, const QRawFont& drawnBy, std::u16string_view line, LineGlyphs& out);

// How many lines were shaped straight through since the start.
long long LinesShapedDirectly();

}  // namespace platform::detail
