#include "platform/gdi/VisualLine.h"

#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/base/TextBoundaries.h"
#include "platform/base/TextDirection.h"

namespace platform::detail {

namespace {

// A run longer than this is shaped in pieces, cut after a space where it has one: asking a shaped line where one
// cluster stands costs what the line holds, so pieces keep a long line's cost in proportion to it.
constexpr qsizetype kLongestPiece = 256;
// A piece is shaped with the letters around it, so that a letter at its end takes the form, and the ligature, it has
// in the whole run: a letter's form depends on the nearest letter on either side (marks between them do not count),
// and a ligature spans a few letters. The neighbours are whole clusters, at most this many units on either side.
constexpr int kContextLetters = 4;
constexpr qsizetype kLongestContext = 32;

// Underline, strike-out and overline of the font's style along a stretch drawn in one font, placed as the toolkit
// places them under its own text in that font.
void DrawLines(QPainter& painter, const QFont& style, const QRawFont& font, qreal left, qreal right, qreal baseline) {
    if (!font.isValid() || right <= left)
        return;
    const QPen old = painter.pen();
    QPen pen = old;
    pen.setStyle(Qt::SolidLine);
    pen.setWidthF(font.lineThickness());
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    const QLineF line(std::floor(left), baseline, std::floor(right), baseline);
    if (style.underline()) {
        // Below the offset rounded up, so that it keeps clear of the letters, but inside the descent.
        const qreal offset = font.underlinePosition();
        qreal y = std::ceil(offset) + 0.5;
        if (offset <= font.descent())
            y = std::min(y, font.descent() - 0.5);
        painter.drawLine(line.translated(0, y));
    }
    if (style.strikeOut())
        painter.drawLine(line.translated(0, -font.ascent() / 3));
    if (style.overline())
        painter.drawLine(line.translated(0, -font.ascent()));
    painter.setPen(old);
}

bool SplitsLigature(const QList<QGlyphRun>& runs) {
    return std::any_of(runs.begin(), runs.end(),
                       [](const QGlyphRun& run) { return run.flags().testFlag(QGlyphRun::SplitLigature); });
}

// Whether text holds a character that joining does not look through, as it looks through marks: a letter, or any
// other character that joins or parts the letters around it.
bool HoldsLetter(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (QChar::joiningType(c) != QChar::Joining_Transparent)
            return true;
    }
    return false;
}

}  // namespace

bool ReadsRightToLeft(char32_t c) {
    switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            return false;
    }
}

VisualLine::VisualLine(const QFont& font, const QString& text, int paragraphLevel, Use use) : m_font(font), m_use(use) {
    for (const std::size_t end : GraphemeEndsUtf16(
             std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()))))
        m_ends.push_back(qsizetype(end));
    const std::size_t count = m_ends.size();
    if (count == 0 || count > std::size_t(INT32_MAX))
        return;
    // A cluster takes the level of its first character: its marks and joiners follow it.
    const std::vector<std::uint8_t> levels = BidiLevels(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())), paragraphLevel);
    m_levels.resize(count);
    for (std::size_t c = 0; c < count; ++c)
        m_levels[c] = levels.empty() ? (paragraphLevel == 1 ? 1 : 0) : levels[std::size_t(Start(c))];
    const std::vector<int> visual = VisualOrder(m_levels.data(), count);
    m_visual.assign(visual.begin(), visual.end());
    m_widths.assign(count, 0);
    for (std::size_t c = 0; c < count;) {
        std::size_t runEnd = c + 1;
        while (runEnd < count && m_levels[runEnd] == m_levels[c])
            ++runEnd;
        const std::size_t runStart = c;
        while (c < runEnd)
            c = Shape(text, Piece{runStart, c, PieceEnd(text, c, runEnd), runEnd}, m_levels[c] & 1);
    }
}

std::size_t VisualLine::PieceEnd(const QString& text, std::size_t first, std::size_t last) const {
    if (m_ends[last - 1] - Start(first) <= kLongestPiece)
        return last;
    // The clusters [first, end) fit; the piece ends after the last space among them.
    std::size_t end = first + 1;
    std::size_t afterSpace = text[Start(first)].isSpace() ? end : first;
    while (end < last && m_ends[end] - Start(first) <= kLongestPiece) {
        if (text[Start(end)].isSpace())
            afterSpace = end + 1;
        ++end;
    }
    // A word longer than a piece is cut between two clusters.
    return afterSpace > first ? afterSpace : end;
}

std::size_t VisualLine::Shape(const QString& text, const Piece& piece, bool rightToLeft) {
    // The neighbours the piece is shaped with, inside its run: the toolkit joins no letters across runs either.
    const auto holdsLetter = [&](std::size_t cluster) {
        return HoldsLetter(QStringView(text).mid(Start(cluster), m_ends[cluster] - Start(cluster)));
    };
    std::size_t contextFirst = piece.first, contextLast = piece.last;
    for (int letters = 0; letters < kContextLetters && contextFirst > piece.runFirst &&
                          Start(piece.first) - Start(contextFirst - 1) <= kLongestContext;)
        letters += holdsLetter(--contextFirst);
    for (int letters = 0; letters < kContextLetters && contextLast < piece.runLast &&
                          m_ends[contextLast] - m_ends[piece.last - 1] <= kLongestContext;)
        letters += holdsLetter(contextLast++);
    const qsizetype from = Start(contextFirst);
    QTextLayout layout(text.mid(from, m_ends[contextLast - 1] - from), m_font);
    QTextOption option;
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    const std::vector<QTextLine> lines = UnwrappedLines(layout);
    std::size_t l = 0;
    qreal edge = 0;
    std::size_t c = piece.first;
    while (c < piece.last && l < lines.size()) {
        // The line that holds the cluster; the first cluster of a line starts at its edge.
        const int start = int(Start(c) - from);
        if (c == piece.first || start >= lines[l].textStart() + lines[l].textLength()) {
            while (l + 1 < lines.size() && start >= lines[l].textStart() + lines[l].textLength())
                ++l;
            edge = lines[l].cursorToX(start);
        }
        const QTextLine& line = lines[l];
        // A cluster is drawn with the clusters after it that share a glyph with it, also those the piece was shaped
        // with after its end: they are drawn here, and the next piece starts after them.
        std::size_t end = c + 1;
        QList<QGlyphRun> glyphs;
        if (m_use == Use::Draw) {
            glyphs = line.glyphRuns(start, int(m_ends[c] - from) - start);
            while (end < contextLast && m_ends[end - 1] - from < line.textStart() + line.textLength() &&
                   SplitsLigature(glyphs)) {
                ++end;
                glyphs = line.glyphRuns(start, int(m_ends[end - 1] - from) - start);
            }
        }
        // Each cluster is as wide as the cursor positions around it say: inside a ligature they part its width
        // in proportion to the characters.
        qreal shapedLeft = edge;
        for (std::size_t k = c; k < end; ++k) {
            const qreal next = line.cursorToX(int(m_ends[k] - from));
            m_widths[k] = std::abs(next - edge);
            shapedLeft = std::min(shapedLeft, next);
            edge = next;
        }
        if (m_use == Use::Draw) {
            const QPointF origin(line.x(), line.y() + line.ascent());
            for (QGlyphRun& run : glyphs) {
                // The lines are drawn along stretches of one font, not under each cluster on its own.
                run.setUnderline(false);
                run.setStrikeOut(false);
                run.setOverline(false);
                QList<QPointF> positions = run.positions();
                for (QPointF& position : positions)
                    position -= QPointF(origin.x() + shapedLeft, origin.y());
                run.setPositions(positions);
            }
            m_groups.push_back(Group{c, end, std::move(glyphs)});
        }
        c = end;
    }
    return std::max(c, piece.last);
}

std::vector<QTextLine> UnwrappedLines(QTextLayout& layout) {
    // The lines are asked where clusters stand and what glyphs they hold after they are laid out; without its cache
    // the layout would shape its text again for every question.
    layout.setCacheEnabled(true);
    QTextOption option = layout.textOption();
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    std::vector<QTextLine> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        lines.push_back(line);
    layout.endLayout();
    return lines;
}

std::vector<int> VisualLine::Extents() const {
    std::vector<int> extents(1, 0);
    extents.reserve(m_widths.size() + 1);
    qreal sum = 0;
    for (const qreal width : m_widths) {
        sum += width;
        extents.push_back(Rounded(sum));
    }
    return extents;
}

void VisualLine::Draw(QPainter& painter, int left, int baseline, const std::vector<int>& cells) const {
    const std::size_t count = m_widths.size();
    if (cells.size() < count)
        return;
    // Where each cluster stands from the left end: its cell, the cell its rounded extents give it, and its place in
    // the toolkit's own line.
    const std::vector<int> extents = Extents();
    std::vector<long long> cellLeft(count), naturalLeft(count);
    std::vector<qreal> shapedLeft(count);
    long long cx = 0, nx = 0;
    qreal sx = 0;
    for (const std::size_t c : m_visual) {
        cellLeft[c] = cx;
        naturalLeft[c] = nx;
        shapedLeft[c] = sx;
        cx += cells[c];
        nx += extents[c + 1] - extents[c];
        sx += m_widths[c];
    }
    // The groups in visual order, each where its glyphs are drawn from and as wide as it is shaped.
    std::vector<std::size_t> groupOf(count, m_groups.size());
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        for (std::size_t c = m_groups[g].first; c < m_groups[g].last; ++c)
            groupOf[c] = g;
    }
    const bool lined = m_font.underline() || m_font.strikeOut() || m_font.overline();
    std::vector<bool> done(m_groups.size(), false);
    qreal lineLeft = 0, lineRight = 0;
    QRawFont lineFont;
    for (const std::size_t c : m_visual) {
        const std::size_t g = groupOf[c];
        if (g == m_groups.size() || done[g])
            continue;
        done[g] = true;
        const Group& group = m_groups[g];
        // The clusters of a group stand side by side; it is drawn from the left end of their cells.
        long long cell = cellLeft[group.first], natural = naturalLeft[group.first];
        qreal shaped = shapedLeft[group.first], width = 0;
        for (std::size_t k = group.first; k < group.last; ++k) {
            cell = std::min(cell, cellLeft[k]);
            natural = std::min(natural, naturalLeft[k]);
            shaped = std::min(shaped, shapedLeft[k]);
            width += m_widths[k];
        }
        const QPointF at(qreal(left) + qreal(cell - natural) + shaped, baseline);
        for (const QGlyphRun& run : group.glyphs)
            painter.drawGlyphRun(at, run);
        // Lines go along each stretch of glyphs of one font, in that font's places, as the toolkit draws them.
        if (!lined || group.glyphs.isEmpty())
            continue;
        const QRawFont font = group.glyphs.front().rawFont();
        if (!(font == lineFont && at.x() == lineRight)) {
            DrawLines(painter, m_font, lineFont, lineLeft, lineRight, baseline);
            lineFont = font;
            lineLeft = at.x();
        }
        lineRight = at.x() + width;
    }
    if (lined)
        DrawLines(painter, m_font, lineFont, lineLeft, lineRight, baseline);
}

}  // namespace platform::detail
