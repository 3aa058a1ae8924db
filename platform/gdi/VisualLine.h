// Inside the platform layer only: a line of text in one font that holds right-to-left text, laid out as the desktop's
// own text output lays such a line out. Its grapheme clusters stand in the visual order of the Unicode bidirectional
// algorithm, each run of one direction is shaped as one (a long run in pieces, each shaped among its neighbours, so
// the letters of joining scripts join all along), and each cluster has the width it takes in that shaping; a line
// separator inside the line ends nothing. Measuring with extents and drawing with advances both read it, so a text
// drawn with the advances measured for it is drawn exactly as the toolkit draws it.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <cmath>
#include <cstddef>
#include <vector>

class QPainter;

namespace platform::detail {

// A shaped position in whole pixels: the toolkit's positions are in 1/64 pixel, and it rounds them half up.
inline int Rounded(qreal x) {
    return int(std::floor(x + 0.5));
}

// Whether a character, read as a whole code point, is right-to-left or opens a right-to-left embedding, override or
// isolate: text without such a character reads left to right in a left-to-right paragraph.
bool ReadsRightToLeft(char32_t c);

// The lines the toolkit makes of a layout that nothing wraps: it ends a line at a line separator (U+2028) all the
// same, and text drawn or measured with advances reads on from each of them to the next.
std::vector<QTextLine> UnwrappedLines(QTextLayout& layout);

class VisualLine {
public:
    // paragraphLevel: 0 left to right, 1 right to left, -1 the direction of the first strong character. A line only
    // measured asks for no glyphs.
    enum class Use { Measure, Draw };
    VisualLine(const QFont& font, const QString& text, int paragraphLevel, Use use);

    // The ends of the grapheme clusters in UTF-16 units, in the text's order.
    const std::vector<qsizetype>& Ends() const { return m_ends; }
    // For each cluster boundary k, the width the clusters before it take in their runs' shaping, rounded to whole
    // pixels (one more entry than there are clusters). A ligature over several clusters gives each a part of its
    // width in proportion to their characters, as the toolkit's cursor positions inside it do.
    std::vector<int> Extents() const;

    // Draws the line with the painter's pen from (left, baseline), each cluster in a cell of the given width (in the
    // text's order), the cells side by side in visual order. Each glyph keeps its place relative to the cell its
    // cluster has when the cells are the shaped widths rounded as the extents are; with exactly those cells the
    // glyphs stand where the toolkit puts them. A glyph shared by clusters (a ligature) is drawn once, in their cells.
    void Draw(QPainter& painter, int left, int baseline, const std::vector<int>& cells) const;

private:
    // Clusters [first, last) of one run, shaped as one; its glyphs placed from the group's shaped left edge and the
    // baseline.
    struct Group {
        std::size_t first;
        std::size_t last;
        QList<QGlyphRun> glyphs;
    };
    // Clusters [first, last) of the run [runFirst, runLast), shaped together.
    struct Piece {
        std::size_t runFirst;
        std::size_t first;
        std::size_t last;
        std::size_t runLast;
    };

    // Shapes a piece among its neighbours and returns where the next piece starts: after the piece, or after the
    // clusters that share a glyph with its last one.
    std::size_t Shape(const QString& text, const Piece& piece, bool rightToLeft);
    std::size_t PieceEnd(const QString& text, std::size_t first, std::size_t last) const;
    qsizetype Start(std::size_t cluster) const { return cluster == 0 ? 0 : m_ends[cluster - 1]; }

    QFont m_font;
    Use m_use;
    std::vector<qsizetype> m_ends;
    std::vector<unsigned char> m_levels;  // of each cluster
    std::vector<std::size_t> m_visual;    // the clusters from left to right
    std::vector<qreal> m_widths;
    std::vector<Group> m_groups;
};

}  // namespace platform::detail
