// Lines of joining letters shaped straight through the shaping library with the toolkit's own font engine and the
// toolkit's inputs, for the glyphs and places the toolkit's layout gives them, without the layout's machinery around
// it: itemising, break attributes, line objects and glyph runs cost more than the shaping itself for a line of a few
// words.
#pragma once

#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <cstdint>
#include <string_view>
#include <vector>

class QFont;

namespace platform::detail {

// An empty raw font to start from: a raw font made anew allocates, and a request for shaping makes several.
inline const QRawFont& NoRawFont() {
    static const QRawFont none;
    return none;
}

// The glyphs of a line that runs right to left, in the order of the line's characters: each placed from the
// baseline, as the toolkit places them in a line whose left end stands at 0 and whose right end at `right`.
struct LineGlyphs {
    QRawFont font = NoRawFont();
    QGlyphRun::GlyphRunFlags flags;
    QList<quint32> indexes;
    QList<QPointF> positions;
    // For each glyph, whether it shares its cluster (the characters the shaping gave it) with another glyph: such a
    // glyph tells nothing of where its own character's cell is.
    std::vector<std::uint8_t> sharesCluster;
    // For each glyph, where the pen stands before its advance is taken: its place without the offset a mark or a
    // contextual shift gives it. The cursor of a line stands at such places.
    std::vector<qreal> pens;
    qreal right = 0;
};

// Shapes a line of Arabic letters apart by spaces that runs right to left throughout, in `drawnBy`, a font that
// draws every character of it; `font` is the toolkit's font that lays such a line out in `drawnBy` alone. The line is
// shaped as the toolkit shapes it: with the font engine and shaping font its layout uses, the same features (kerning
// as the font asks), direction, script and language, and the same rounding of advances. A font's first lines are also
// laid out by the toolkit and compared, as a guard. False where the line is left to the toolkit: a character the
// toolkit treats apart (a mark, a format character, one outside the basic plane, a letter of another script), spacing
// added between letters or words, a symbol font, or a font whose lines once differed from the toolkit's layout (for
// the rest of the run). The caller then lays the line out in the toolkit.
bool ShapeRightToLeftLine(const QFont& font, const QRawFont& drawnBy, std::u16string_view line, LineGlyphs& out);

// Leaves the lines of a font to the toolkit's layout for the rest of the run, as a font whose line once differed from
// the toolkit's layout is left.
void RefuseRightToLeftFont(const QRawFont& drawnBy);

// How many lines were shaped straight through since the start.
long long LinesShapedDirectly();

}  // namespace platform::detail
