#include "platform/gdi/ShapedText.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include <unicode/uchar.h>

#include "platform/base/TextBoundaries.h"
#include "platform/base/TextDirection.h"
#include "platform/gdi/DirectShaping.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/TextShaper.h"
#include "platform/gdi/VisualLine.h"

namespace platform {

namespace {

constexpr char16_t kLeftToRightOverride = 0x202D;
constexpr char16_t kRightToLeftOverride = 0x202E;

using detail::Rounded;

// Appends one wide character as UTF-16. A line separator would end the one line the text is laid out in: it stands in
// as the zero-width space, which takes the width the toolkit gives a line separator, none, and ends nothing; what is
// no character at all stands in as the replacement character.
char16_t* AppendUtf16(char16_t* out, wchar_t wide) {
    char32_t c = static_cast<char32_t>(wide);
    if (c == 0x2028)
        c = 0x200B;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c > 0xFFFF) {
        *out++ = QChar::highSurrogate(c);
        *out++ = QChar::lowSurrogate(c);
    } else {
        *out++ = static_cast<char16_t>(c);
    }
    return out;
}

// Whether a character runs right to left by the bidirectional algorithm wherever it stands among right-to-left
// letters and white space: a letter of a right-to-left script, a mark, or a neutral.
bool RunsRightToLeftAmongRightToLeft(char32_t c) {
    switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirNSM:
        case QChar::DirBN:
        case QChar::DirON:
        case QChar::DirCS:
        case QChar::DirES:
        case QChar::DirET:
            return true;
        default:
            return false;
    }
}

// What a character is to the sharing of a line: whether it runs right to left among its kind, and whether it is
// white space.
struct Sharing {
    bool rightToLeftKind = false, space = false;
};

Sharing SharingByToolkit(char32_t c) {
    return Sharing{RunsRightToLeftAmongRightToLeft(c), QChar::isSpace(c)};
}

// Whether every character of the text runs right to left among right-to-left letters and white space. Such a text
// needs no override to run right to left, and texts of this kind shaped side by side in a right-to-left line, apart
// by spaces, each stand as one run, as each would alone. spaced: whether it holds white space of its own.
bool RunsRightToLeftAmongItsKind(std::wstring_view text, bool* spaced) {
    *spaced = false;
    for (const wchar_t c : text) {
        const Sharing sharing = AnsweredForRightToLeftBlocks<&SharingByToolkit>(static_cast<char32_t>(c));
        if (!sharing.rightToLeftKind)
            return false;
        *spaced = *spaced || sharing.space;
    }
    return true;
}

// Whether a character takes no width of its own among the glyphs: a mark sits on the letter before it, and a format
// character (a joiner, a non-joiner) shows nothing.
bool TakesNoWidth(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
            return true;
        default:
            return false;
    }
}

// What ask gives for the font, asked once per font and kept in known. The fonts that draw joining scripts are few;
// past a handful the oldest answer goes.
template <typename Answer, typename Ask>
Answer AskedOncePerFont(std::vector<std::pair<QRawFont, Answer>>& known, const QRawFont& font, Ask ask) {
    const auto found = std::find_if(known.begin(), known.end(), [&](const auto& entry) { return entry.first == font; });
    if (found != known.end())
        return found->second;
    if (known.size() >= 16)
        known.erase(known.begin());
    known.emplace_back(font, ask());
    return known.back().second;
}

// Whether the font's shaping may move a word's glyphs for the words beside it: a font with its own shaping rules
// (Graphite tables) keeps glyphs of neighbouring words apart across the spaces between them. Its texts are shaped
// alone, as each is measured and drawn alone. Asked once per font: the tables are large.
bool MovesGlyphsAcrossSpaces(const QRawFont& font) {
    if (!font.isValid())
        return false;
    static thread_local std::vector<std::pair<QRawFont, bool>> known;
    return AskedOncePerFont(known, font, [&] { return !font.fontTable("Silf").isEmpty(); });
}

// The font's glyph for a space, asked of the toolkit once per font: the lookup costs more than reading the glyphs of a
// line of words.
qint64 SpaceGlyph(const QRawFont& font) {
    static thread_local std::vector<std::pair<QRawFont, qint64>> known;
    return AskedOncePerFont(known, font, [&] {
        const QList<quint32> space = font.glyphIndexesForString(QStringLiteral(" "));
        return space.isEmpty() ? qint64(0) : qint64(space.front());
    });
}

// Units of text shaped in one line: a line costs what it holds besides a share that each line costs, and asking the
// toolkit where one character stands costs what the line holds before it.
constexpr qsizetype kBatchUnits = 256;

// A glyph of a laid-out line and the run (font) it comes from.
struct Glyph {
    std::uint32_t run, index;
};

// A run of glyphs of one font as the line gives it, read once: the toolkit gives its lists as copies.
struct Glyphs {
    explicit Glyphs(const QGlyphRun& run)
        : font(run.rawFont()), flags(run.flags()), indexes(run.glyphIndexes()), positions(run.positions()) {}
    explicit Glyphs(detail::LineGlyphs&& line)
        : font(std::move(line.font)),
          flags(line.flags),
          indexes(std::move(line.indexes)),
          positions(std::move(line.positions)) {}
    QRawFont font;
    QGlyphRun::GlyphRunFlags flags;
    QList<quint32> indexes;
    QList<QPointF> positions;
};

std::vector<Glyphs> ReadRuns(const QList<QGlyphRun>& runs) {
    std::vector<Glyphs> read;
    read.reserve(std::size_t(runs.size()));
    for (const QGlyphRun& run : runs)
        read.emplace_back(run);
    return read;
}

// The ink boxes and advances of one font's glyphs, each read from the font once: new words of a script are drawn with
// the same few glyphs again and again, and reading a glyph's box from the font costs many times what finding a kept
// one does.
class GlyphBoxes {
public:
    // Those of the font; the fonts that draw a text are few, and past a handful the one used least lately goes.
    static GlyphBoxes& Of(const QRawFont& font) {
        static thread_local std::vector<std::unique_ptr<GlyphBoxes>> known;
        for (std::size_t k = known.size(); k-- > 0;) {
            if (known[k]->m_font == font) {
                if (k + 1 != known.size())
                    std::rotate(known.begin() + std::ptrdiff_t(k), known.begin() + std::ptrdiff_t(k) + 1, known.end());
                return *known.back();
            }
        }
        if (known.size() >= kFonts)
            known.erase(known.begin());
        known.push_back(std::unique_ptr<GlyphBoxes>(new GlyphBoxes(font)));
        return *known.back();
    }

    QRectF Box(quint32 glyph) {
        // A font's glyphs are numbered from 0; the few past the kept ones are read each time.
        if (glyph >= kKeptGlyphs)
            return m_font.boundingRect(glyph);
        if (glyph >= m_boxes.size())
            m_boxes.resize(std::min<std::size_t>(kKeptGlyphs, std::max<std::size_t>(glyph + 1, m_boxes.size() * 2)),
                           kNotRead);
        QRectF& box = m_boxes[glyph];
        if (std::isnan(box.x()))
            box = m_font.boundingRect(glyph);
        return box;
    }

    // How far the glyph moves the pen.
    qreal Advance(quint32 glyph) {
        const auto read = [&] {
            QPointF advance;
            return m_font.advancesForGlyphIndexes(&glyph, &advance, 1) ? advance.x() : qreal(0);
        };
        if (glyph >= kKeptGlyphs)
            return read();
        if (glyph >= m_advances.size())
            m_advances.resize(
                std::min<std::size_t>(kKeptGlyphs, std::max<std::size_t>(glyph + 1, m_advances.size() * 2)),
                std::numeric_limits<qreal>::quiet_NaN());
        qreal& advance = m_advances[glyph];
        if (std::isnan(advance))
            advance = read();
        return advance;
    }

private:
    static constexpr std::size_t kFonts = 8, kKeptGlyphs = 0x4000;
    static inline const QRectF kNotRead{std::numeric_limits<qreal>::quiet_NaN(), 0, 0, 0};

    explicit GlyphBoxes(const QRawFont& font) : m_font(font) {}

    QRawFont m_font;
    std::vector<QRectF> m_boxes;
    std::vector<qreal> m_advances;
};

}  // namespace

struct ShapedText::Run {
    QRawFont font;
    QGlyphRun::GlyphRunFlags flags;
    std::uint32_t first = 0, count = 0;
};

// Lays texts out and reads each one's extents and glyphs from the line it was laid out in.
struct ShapedText::Shaper {
    QFont font;
    // The one font that draws every character of the texts this shaper is given, when it is known.
    QRawFont drawnBy = detail::NoRawFont();
    int ascent = 0, height = 0;
    // Whether the font moves glyphs across spaces (see MovesGlyphsAcrossSpaces): its texts are then each shaped in a
    // line of their own, by the toolkit, and read by its cursor alone, since their glyphs, one to a character, may
    // still share clusters that only the cursor knows of.
    bool byCursor = false;

    // A text laid out in a line: its units [from, to) without context, and its characters (its context's too)
    // [firstPoint, endPoint) among the line's characters, its own ones from ownPoint to endOwnPoint.
    struct Placed {
        std::size_t index = 0;
        qsizetype start = 0, from = 0, to = 0;  // start: where its context before starts
        std::size_t firstPoint = 0, ownPoint = 0, endOwnPoint = 0, endPoint = 0;
        std::size_t count = 0;  // its own characters

        // Where each of its own characters ends in the line, in units: a character outside the basic plane takes
        // two, a pair of surrogates.
        std::vector<qsizetype> Ends(std::u16string_view line) const {
            std::vector<qsizetype> ends(count);
            qsizetype unit = from;
            for (qsizetype& end : ends) {
                unit += QChar::isHighSurrogate(line[std::size_t(unit)]) && unit + 1 < to &&
                                QChar::isLowSurrogate(line[std::size_t(unit) + 1])
                            ? 2
                            : 1;
                end = unit;
            }
            return ends;
        }
    };

    // Appends a text's context before, the text and the context after to the line's string.
    static Placed Append(std::u16string& line, std::size_t& points, const ShapingText& t, std::size_t index) {
        const std::size_t before = std::min(t.before, t.text.size());
        const std::size_t after = std::min(t.after, t.text.size() - before);
        const std::size_t count = t.text.size() - before - after;
        // Written in place: a character takes two units at most.
        const std::size_t at = line.size();
        line.resize(at + t.text.size() * 2);
        char16_t* const base = line.data();
        char16_t* out = base + at;
        Placed placed;
        placed.index = index;
        placed.start = qsizetype(at);
        placed.firstPoint = points;
        for (std::size_t i = 0; i < before; ++i)
            out = AppendUtf16(out, t.text[i]);
        placed.from = qsizetype(out - base);
        placed.ownPoint = points + before;
        placed.count = count;
        for (std::size_t i = 0; i < count; ++i)
            out = AppendUtf16(out, t.text[before + i]);
        placed.to = qsizetype(out - base);
        placed.endOwnPoint = placed.ownPoint + count;
        for (std::size_t i = before + count; i < t.text.size(); ++i)
            out = AppendUtf16(out, t.text[i]);
        line.resize(std::size_t(out - base));
        placed.endPoint = placed.endOwnPoint + after;
        points = placed.endPoint;
        return placed;
    }

    std::shared_ptr<ShapedText> Made() const {
        auto made = std::make_shared<ShapedText>(ShapedText::Made{});
        made->m_ascent = std::int16_t(ascent);
        made->m_height = std::int16_t(height);
        return made;
    }

    // Keeps the extents and the glyphs, placed from the text's left end and the baseline, in one block; glyphs of one
    // font that follow one another make one run.
    static void Store(ShapedText& shaped, const std::vector<int>& extents,
                      const std::vector<std::pair<const Glyphs*, qsizetype>>& glyphs, QPointF origin) {
        std::size_t runs = 0;
        for (std::size_t k = 0; k < glyphs.size(); ++k)
            runs += k == 0 || glyphs[k].first != glyphs[k - 1].first;
        const std::size_t bytes =
            runs * sizeof(Run) + glyphs.size() * (sizeof(QPointF) + sizeof(quint32)) + extents.size() * sizeof(int);
        shaped.Release();
        if (bytes == 0)
            return;
        shaped.m_data = new unsigned char[bytes];
        shaped.m_count = std::uint32_t(extents.size());
        shaped.m_glyphCount = std::uint32_t(glyphs.size());
        shaped.m_runCount = std::uint32_t(runs);
        auto* run = reinterpret_cast<Run*>(shaped.m_data);
        auto* positions = const_cast<QPointF*>(shaped.Positions());
        auto* indexes = const_cast<std::uint32_t*>(shaped.Indexes());
        for (std::size_t k = 0; k < glyphs.size(); ++k) {
            const auto& [from, at] = glyphs[k];
            positions[k] = from->positions[at] - origin;
            indexes[k] = from->indexes[at];
            if (k == 0 || from != glyphs[k - 1].first)
                new (k == 0 ? run : ++run) Run{from->font, from->flags, std::uint32_t(k), 0};
            ++run->count;
        }
        std::copy(extents.begin(), extents.end(), const_cast<int*>(shaped.Extents().data()));
    }

    // Where the cursor stands in the text placed in a line laid out by layout, asked at positions that go forward, each
    // answer never before the last. The toolkit puts its cursor only between its own grapheme clusters, and those of
    // some scripts reach further than the program's: a consonant joined by a virama (and a joiner) to the next is
    // one cluster to it. Inside a cluster of a few of the program's (a conjunct) that lies within the text, the cursor
    // goes to its end, as it always has: the width goes to the first of them, which shares it with the others as a
    // ligature's. A chain of such joins is one cluster however long, a line's end may fall anywhere in it, and the
    // text's context may join it. Inside such a cluster the cursor stands where the shaping's own cluster of the unit
    // starts, as the glyphs the line draws place it: at its glyphs' left edge in a line that runs left to right, at
    // their right edge in one that runs right to left. Where the shaping made one cluster of more than the unit's (a
    // ligature, or a chain it stacks whole), the cursor takes a share of what is left of the toolkit's cluster in
    // proportion to the units, as it does inside a ligature.
    class Cursor {
    public:
        Cursor(const QTextLayout* layout, const QTextLine& line, const Placed& placed)
            : m_layout(layout),
              m_line(line),
              m_placed(placed),
              m_rightToLeft(layout && layout->textOption().textDirection() == Qt::RightToLeft),
              m_lastPos(placed.start),
              m_lastValid(placed.start) {}

        qreal At(qsizetype pos) {
            if (!m_layout)
                return Answer(pos, m_line.cursorToX(int(pos)));
            if (m_layout->isValidCursorPosition(int(pos))) {
                m_lastValid = pos;
                const qreal x = Answer(pos, m_line.cursorToX(int(pos)));
                m_byToolkit = true;
                return x;
            }
            if (pos >= m_clusterEnd) {
                // A cluster of the toolkit's not met before: where it ends, and whether it is longer than any a
                // conjunct makes or reaches out of the placed text into its context.
                constexpr qsizetype kLongest = 16;
                const qsizetype size = m_layout->text().size();
                m_clusterEnd = pos + 1;
                while (m_clusterEnd < size && !m_layout->isValidCursorPosition(int(m_clusterEnd)))
                    ++m_clusterEnd;
                m_byGlyphs =
                    m_clusterEnd - m_lastValid > kLongest || m_lastValid < m_placed.from || m_clusterEnd > m_placed.to;
                m_sharing = false;
            }
            if (!m_byGlyphs)
                return Answer(pos, m_line.cursorToX(int(pos)));
            // Asking where the cursor stands costs what the line holds before it: the start of the text's context is
            // asked only when its first unit lies inside a cluster of the toolkit's.
            if (!m_asked)
                m_last = m_line.cursorToX(int(m_lastPos));
            // How far x lies from the last answer in the way the line runs.
            const auto ahead = [&](qreal x) { return m_rightToLeft ? m_last - x : x - m_last; };
            qreal x = m_last;
            // Once the shaping has made one cluster of more than a unit's in the toolkit's cluster, the rest of that
            // cluster takes shares without asking the glyphs again: each answer would hold all of the shaping's
            // cluster, which may be the whole chain.
            if (!m_sharing) {
                const QList<QGlyphRun> runs = m_line.glyphRuns(int(pos), 1);
                // In a line that runs right to left, the glyphs the toolkit gives for one unit are those of the
                // shaping's cluster it lies in, but not always where the line draws them: a unit whose cluster is
                // that of the unit before lies inside a cluster of the shaping's.
                bool inside = false;
                if (m_rightToLeft) {
                    if (m_unitBefore != pos - 1)
                        m_glyphsBefore = Signature(m_line.glyphRuns(int(pos - 1), 1));
                    const GlyphsSignature own = Signature(runs);
                    inside = own == m_glyphsBefore;
                    m_glyphsBefore = own;
                    m_unitBefore = pos;
                }
                for (const QGlyphRun& run : runs) {
                    const QList<QPointF> positions = run.positions();
                    if (positions.isEmpty() || inside)
                        continue;
                    qreal edge = positions.front().x();
                    if (m_rightToLeft) {
                        // The right edge of the glyphs: where the one that reaches furthest right ends.
                        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
                        edge = positions.front().x() + (advances.isEmpty() ? 0 : advances.front().x());
                        for (qsizetype g = 0; g < positions.size() && g < advances.size(); ++g)
                            edge = std::max(edge, positions[g].x() + advances[g].x());
                    }
                    if (ahead(edge) > ahead(x))
                        x = edge;
                }
                if (ahead(x) <= 0) {
                    m_sharing = true;
                    m_clusterEndX = m_line.cursorToX(int(m_clusterEnd));
                }
            }
            if (m_sharing) {
                const qreal share = (m_clusterEndX - m_last) * qreal(pos - m_lastPos) /
                                    qreal(std::max<qsizetype>(1, m_clusterEnd - m_lastPos));
                x = m_last + share;
                if (ahead(x) < 0)
                    x = m_last;
            }
            return Answer(pos, x);
        }

        // Whether the last answer is the toolkit's cursor at a place it may stand. Where that place lies inside a
        // cluster of the shaping's that holds several glyphs (a chain of consonants the shaping stacks whole), the
        // toolkit moves its cursor by shares of the cluster's first glyph alone, and the rest of the cluster's width
        // falls to its last character.
        bool AnsweredByToolkit() const { return m_byToolkit; }

    private:
        // What the toolkit gives as a unit's glyphs: how many, and the first one's index and place.
        struct GlyphsSignature {
            qsizetype count = 0;
            quint32 first = 0;
            QPointF place;
            bool operator==(const GlyphsSignature&) const = default;
        };
        static GlyphsSignature Signature(const QList<QGlyphRun>& runs) {
            GlyphsSignature signature;
            for (const QGlyphRun& run : runs) {
                const QList<quint32> indexes = run.glyphIndexes();
                if (signature.count == 0 && !indexes.isEmpty()) {
                    signature.first = indexes.front();
                    signature.place = run.positions().value(0);
                }
                signature.count += indexes.size();
            }
            return signature;
        }

        qreal Answer(qsizetype pos, qreal x) {
            m_byToolkit = false;
            m_lastPos = pos;
            m_last = x;
            m_asked = true;
            return x;
        }

        const QTextLayout* m_layout;  // null where the line's cursor alone is read
        const QTextLine& m_line;
        const Placed& m_placed;
        bool m_rightToLeft;
        qsizetype m_lastPos;    // the last position asked, or the start of the text's context before any
        qsizetype m_lastValid;  // the last position asked where the toolkit puts its cursor, or that start
        qreal m_last = 0;
        bool m_asked = false, m_byToolkit = false;
        // The toolkit's cluster of the last position asked inside one: where it ends, whether it is read from the
        // glyphs, whether the rest of it takes shares, and the cursor at its end.
        qsizetype m_clusterEnd = -1;
        bool m_byGlyphs = false, m_sharing = false;
        qreal m_clusterEndX = 0;
        // In a line that runs right to left: the last unit whose glyphs were asked, and what they were.
        qsizetype m_unitBefore = -1;
        GlyphsSignature m_glyphsBefore;
    };

    // The toolkit stands its cursor at the edges of the shaping's clusters, and inside one (a ligature, a chain of
    // consonants stacked whole) at shares of its first glyph's advance: where that glyph is the whole cluster, the
    // shares are those of a ligature, but where the cluster holds more glyphs, the width of the others falls to the
    // cluster's last character, and a piece of a chain cut anywhere puts most of its width on its last letter. A place
    // the toolkit's cursor stands at that is no edge of the line's glyphs lies inside such a cluster: the places from
    // there to the next edge stand as far into the cluster's glyphs, taken in the text's order, as they stand into its
    // units, as inside a ligature, whose one glyph the units share.
    static void PlaceInsideShapingClusters(const QTextLine& line, const QTextLayout& layout,
                                           std::vector<std::pair<qsizetype, qreal>>& stops,
                                           const std::vector<std::uint8_t>& byToolkit) {
        if (std::find(byToolkit.begin() + 1, byToolkit.end(), 1) == byToolkit.end())
            return;
        // Each glyph of the line, from the left: where it stands and how far it moves the pen.
        static thread_local std::vector<std::pair<qreal, qreal>> glyphs;
        static thread_local std::vector<qreal> edges;
        glyphs.clear();
        edges.clear();
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QList<QPointF> positions = run.positions();
            const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
            for (qsizetype g = 0; g < positions.size() && g < advances.size(); ++g) {
                glyphs.emplace_back(positions[g].x(), advances[g].x());
                edges.push_back(positions[g].x());
                edges.push_back(positions[g].x() + advances[g].x());
            }
        }
        std::sort(glyphs.begin(), glyphs.end());
        std::sort(edges.begin(), edges.end());
        const auto isEdge = [&](qreal x) {
            const auto near = std::lower_bound(edges.begin(), edges.end(), x - 1.0 / 64);
            return near != edges.end() && *near <= x + 1.0 / 64;
        };
        const qsizetype lineEnd = layout.text().size();
        static thread_local std::vector<qreal> reach;  // the cluster's advances added up, glyph by glyph
        for (std::size_t s = 1; s < stops.size();) {
            if (!byToolkit[s] || isEdge(stops[s].second)) {
                ++s;
                continue;
            }
            // From the last place before it to the next that is an edge, or else to the line's end.
            std::size_t next = s + 1;
            while (next < stops.size() && byToolkit[next] && !isEdge(stops[next].second))
                ++next;
            const auto [fromUnit, fromX] = stops[s - 1];
            const qsizetype toUnit = next < stops.size() ? stops[next].first : lineEnd;
            const qreal toX = next < stops.size() ? stops[next].second : line.cursorToX(int(lineEnd));
            // The cluster's glyphs, in the text's order: from the left where the line runs that way.
            const qreal low = std::min(fromX, toX), high = std::max(fromX, toX);
            const auto first =
                std::lower_bound(glyphs.begin(), glyphs.end(), std::pair<qreal, qreal>(low - 1.0 / 64, 0));
            auto last = first;
            while (last != glyphs.end() && last->first < high - 1.0 / 64)
                ++last;
            reach.assign(1, 0);
            const auto add = [&](const std::pair<qreal, qreal>& glyph) {
                reach.push_back(reach.back() + glyph.second);
            };
            if (toX >= fromX)
                std::for_each(first, last, add);
            else
                std::for_each(std::make_reverse_iterator(last), std::make_reverse_iterator(first), add);
            const qreal total = reach.back();
            const qreal glyphCount = qreal(reach.size() - 1);
            for (std::size_t k = s; k < next; ++k) {
                const qreal part = qreal(stops[k].first - fromUnit) / qreal(std::max<qsizetype>(1, toUnit - fromUnit));
                qreal into = part;
                if (total > 0 && glyphCount > 0) {
                    const qreal at = part * glyphCount;
                    const std::size_t g = std::min(reach.size() - 2, std::size_t(at));
                    into = (reach[g] + (reach[g + 1] - reach[g]) * (at - qreal(g))) / total;
                }
                stops[k].second = fromX + (toX - fromX) * into;
            }
            s = next;
        }
    }

    // The text read from its line the way that holds for any line: each cluster as wide as the cursor moves over
    // it, its glyphs those the line draws for its units.
    std::shared_ptr<ShapedText> ReadByCursor(const QTextLine& line, const QString& laidOut, const Placed& placed,
                                             const QTextLayout* layout) const {
        std::shared_ptr<ShapedText> shaped = Made();
        std::vector<int> extents(placed.count, 0);
        if (!line.isValid() || placed.count == 0) {
            Store(*shaped, extents, {}, QPointF());
            return shaped;
        }
        const std::u16string_view units(reinterpret_cast<const char16_t*>(laidOut.utf16()),
                                        std::size_t(laidOut.size()));
        const std::vector<qsizetype> ends = placed.Ends(units);
        const std::u16string_view own = units.substr(std::size_t(placed.from), std::size_t(placed.to - placed.from));
        // The cursor may step back within a word where a font draws a letter over the one before it (a lam with its
        // alef in some fonts): the text up to a character takes as far as the cursor has gone, never less.
        Cursor cursor(layout, line, placed);
        qreal edge = cursor.At(placed.from), farthest = 0;
        const qreal start = edge;
        // Where the cursor stands at the end of each of the program's clusters, and whether the toolkit's cursor
        // stood there inside a cluster of the shaping's (see PlaceInsideShapingClusters).
        static thread_local std::vector<std::pair<qsizetype, qreal>> stops;
        static thread_local std::vector<std::uint8_t> byToolkit;
        stops.clear();
        byToolkit.clear();
        stops.emplace_back(placed.from, start);
        byToolkit.push_back(cursor.AnsweredByToolkit());
        for (const std::size_t clusterEnd : GraphemeEndsUtf16(own)) {
            const qsizetype end = placed.from + qsizetype(clusterEnd);
            stops.emplace_back(end, cursor.At(end));
            byToolkit.push_back(cursor.AnsweredByToolkit());
        }
        // Reading every glyph of the line costs more than the shaping of a word: only a chain can need it.
        if (layout && HoldsChainOfJoinedConsonants(
                          units.substr(std::size_t(placed.start), std::size_t(placed.to - placed.start))))
            PlaceInsideShapingClusters(line, *layout, stops, byToolkit);
        int extent = 0;
        std::size_t i = 0;
        const std::size_t count = placed.count;
        for (std::size_t s = 1; s < stops.size(); ++s) {
            const auto [end, x] = stops[s];
            farthest = std::max(farthest, std::abs(x - start));
            edge = x;
            for (; i < count && ends[i] < end; ++i)
                extents[i] = extent;
            extent = Rounded(farthest);
            if (i < count && ends[i] == end)
                extents[i++] = extent;
        }
        for (; i < count; ++i)
            extents[i] = extent;
        shaped->m_width = int(std::ceil(farthest));
        const std::vector<Glyphs> runs = ReadRuns(line.glyphRuns(int(placed.from), int(placed.to - placed.from)));
        std::vector<std::pair<const Glyphs*, qsizetype>> glyphs;
        for (const Glyphs& run : runs)
            for (qsizetype g = 0; g < run.indexes.size(); ++g)
                glyphs.emplace_back(&run, g);
        Store(*shaped, extents, glyphs, QPointF(std::min(start, edge), line.y() + line.ascent()));
        return shaped;
    }

    // What the straight-through shaping tells of a line's glyphs besides what they draw, in the text's order: whether
    // each shares its cluster with another, and where the pen stands before its advance.
    struct Clusters {
        std::vector<std::uint8_t> shared;
        std::vector<qreal> pens;
    };

    // What reading one text needs for a while, kept for the next text of the line.
    struct Scratch {
        std::vector<int> extents;
        std::vector<std::pair<const Glyphs*, qsizetype>> own;
    };

    // The text read from its glyphs, one to each of its characters and standing in their order from the right:
    // each character as wide as the distance from its glyph to the glyph of the character before it that takes a
    // width. right is where the cell of the first character (of its context before, if any) ends. Null when a glyph
    // stands where that reading cannot hold.
    std::shared_ptr<ShapedText> ReadByGlyphs(std::u16string_view laidOut, const Placed& placed,
                                             const std::vector<Glyphs>& runs, const std::vector<Glyph>& glyphs,
                                             std::size_t first, qreal right, qreal baseline, bool allTakeWidth,
                                             const std::vector<qreal>* pens, Scratch& scratch) const {
        std::shared_ptr<ShapedText> shaped = Made();
        std::vector<int>& extents = scratch.extents;
        extents.assign(placed.count, 0);
        std::vector<std::pair<const Glyphs*, qsizetype>>& own = scratch.own;
        own.clear();
        qreal ownRight = right, sum = 0;
        qsizetype unit = placed.start;
        // The context before, then the text, a character (and a glyph) at a time; the context after changes nothing.
        for (std::size_t point = placed.firstPoint; point < placed.endOwnPoint; ++point) {
            char32_t c = laidOut[std::size_t(unit)];
            if (QChar::isHighSurrogate(c) && std::size_t(unit) + 1 < laidOut.size() &&
                QChar::isLowSurrogate(laidOut[std::size_t(unit) + 1]))
                c = QChar::surrogateToUcs4(char16_t(c), laidOut[std::size_t(unit) + 1]);
            unit += c > 0xFFFF ? 2 : 1;
            const Glyph& glyph = glyphs[first + (point - placed.firstPoint)];
            const Glyphs& run = runs[glyph.run];
            const qreal x =
                pens ? (*pens)[first + (point - placed.firstPoint)] : run.positions[qsizetype(glyph.index)].x();
            const bool isOwn = point >= placed.ownPoint;
            if (point == placed.ownPoint)
                ownRight = right;
            if (allTakeWidth || !TakesNoWidth(c)) {
                if (x > right + 1.0 / 64)
                    return nullptr;
                if (isOwn)
                    sum += right - x;
                right = x;
            }
            if (isOwn) {
                extents[point - placed.ownPoint] = Rounded(sum);
                own.emplace_back(&run, qsizetype(glyph.index));
            }
        }
        shaped->m_width = int(std::ceil(sum));
        Store(*shaped, extents, own, QPointF(ownRight - sum, baseline));
        return shaped;
    }

    // Texts side by side in one line of their direction, apart by a space (or one text alone, in the given direction,
    // under an override when one is given), each shaped into out at its index.
    void Shape(const std::vector<ShapingText>& texts, const std::vector<std::size_t>& which, bool rightToLeft,
               char16_t override, std::vector<std::shared_ptr<ShapedText>>& out) const {
        // The line is put together in a buffer of its own, then shaped in one piece.
        std::u16string units;
        std::size_t total = 1;
        for (const std::size_t k : which)
            total += texts[k].text.size() * 2 + 1;
        units.reserve(total);
        std::size_t points = 0;
        if (override) {
            units += override;
            points = 1;
        }
        std::vector<Placed> placed;
        placed.reserve(which.size());
        for (const std::size_t k : which) {
            if (!placed.empty()) {
                units += u' ';
                ++points;
            }
            placed.push_back(Append(units, points, texts[k], k));
        }
        if (!override && rightToLeft && drawnBy.isValid() && !byCursor) {
            detail::LineGlyphs direct;
            if (detail::ShapeRightToLeftLine(font, drawnBy, units, direct)) {
                const qreal right = direct.right;
                const Clusters clusters{std::move(direct.sharesCluster), std::move(direct.pens)};
                std::vector<Glyphs> runs;
                runs.emplace_back(std::move(direct));
                std::vector<std::size_t> rest;
                ReadSideBySide(units, placed, runs, right, 0, nullptr, QString(), out, &rest, &clusters);
                // What the glyphs cannot tell (a ligature over letters, say) the toolkit's layout does.
                if (!rest.empty()) {
                    Shaper byLayout = *this;
                    byLayout.drawnBy = detail::NoRawFont();
                    byLayout.Shape(texts, rest, true, 0, out);
                }
                return;
            }
        }
        const QString laidOut = QString::fromUtf16(units.data(), qsizetype(units.size()));
        QTextLayout layout(laidOut, font);
        QTextOption option;
        option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        layout.setTextOption(option);
        const std::vector<QTextLine> lines = detail::UnwrappedLines(layout);
        const QTextLine line = lines.empty() ? QTextLine() : lines.front();
        if (override || !rightToLeft || !line.isValid() || byCursor) {
            for (const Placed& p : placed)
                out[p.index] = ReadByCursor(line, laidOut, p, &layout);
            return;
        }
        ReadSideBySide(units, placed, ReadRuns(line.glyphRuns()), line.cursorToX(0), line.y() + line.ascent(), &line,
                       laidOut, out, nullptr);
    }

    // Texts read from the glyphs of the right-to-left line they were shaped in side by side, its runs standing from
    // the left and each run's glyphs in the order of its characters, from the right: read backwards, the runs give
    // the glyphs in the text's order. right is where the line's first character's cell ends. A text the glyphs cannot
    // tell is read by the cursor in the line when there is one, else left in rest. Without a line, the glyphs are those
    // of a line of letters that each take a width (no marks, no format characters), in one run, with their clusters.
    void ReadSideBySide(std::u16string_view units, const std::vector<Placed>& placed, const std::vector<Glyphs>& runs,
                        qreal right, qreal baseline, const QTextLine* line, const QString& laidOut,
                        std::vector<std::shared_ptr<ShapedText>>& out, std::vector<std::size_t>* rest,
                        const Clusters* clusters = nullptr) const {
        std::size_t points = 0;
        for (const Glyphs& run : runs)
            points += std::size_t(run.indexes.size());
        // Kept from line to line, as the scratch below.
        static thread_local std::vector<Glyph> glyphs;
        glyphs.clear();
        glyphs.reserve(points);
        for (std::size_t r = runs.size(); r-- > 0;)
            for (qsizetype g = 0; g < runs[r].indexes.size(); ++g)
                glyphs.push_back(Glyph{std::uint32_t(r), std::uint32_t(g)});
        // The spaces between the texts are the line's only spaces that take a width. Each run's space glyph, once
        // known (-1 until then).
        QVarLengthArray<qint64, 4> spaceGlyph(runs.size(), -1);
        const auto isSpace = [&](std::size_t at) {
            const Glyph& glyph = glyphs[at];
            if (spaceGlyph[glyph.run] < 0)
                spaceGlyph[glyph.run] = SpaceGlyph(runs[glyph.run].font);
            return qint64(runs[glyph.run].indexes[glyph.index]) == spaceGlyph[glyph.run];
        };
        const auto xOf = [&](std::size_t at) {
            return clusters ? clusters->pens[at] : runs[glyphs[at].run].positions[glyphs[at].index].x();
        };
        const auto byOtherMeans = [&](const Placed& p) {
            if (line)
                out[p.index] = ReadByCursor(*line, laidOut, p, nullptr);
            else
                rest->push_back(p.index);
        };
        std::size_t first = 0;  // the glyph the next text starts at
        // Kept from line to line: a history's words are read a line of them at a time.
        static thread_local Scratch scratch;
        std::size_t read = 0;
        for (; read < placed.size(); ++read) {
            const Placed& p = placed[read];
            const std::size_t count = p.endPoint - p.firstPoint;
            const bool last = read + 1 == placed.size();
            // Where the space after the text stands among the glyphs (the end of the glyphs after the last text).
            std::size_t space = first + count;
            const auto spaceAt = [&](std::size_t at) {
                return at < glyphs.size() && at > first && isSpace(at) && xOf(at - 1) - xOf(at) > 0.5;
            };
            bool oneToOne = last ? space == glyphs.size() : spaceAt(space);
            if (oneToOne && clusters) {
                const auto from = clusters->shared.begin() + std::ptrdiff_t(first);
                oneToOne = std::find(from, from + std::ptrdiff_t(count), 1) == from + std::ptrdiff_t(count);
            } else if (oneToOne && line) {
                // The toolkit's glyphs do not say which characters each stands for: in a word of joining letters, a
                // letter drawn as two glyphs and two letters drawn as one can leave as many glyphs as letters, each
                // standing for another letter. Such a word is read by the cursor.
                const std::u16string_view own = units.substr(std::size_t(p.from), std::size_t(p.to - p.from));
                oneToOne = std::none_of(own.begin(), own.end(), [](char16_t unit) { return JoinsNeighbours(unit); });
            }
            if (!oneToOne && !last) {
                space = first + 1;
                while (space < glyphs.size() && !spaceAt(space))
                    ++space;
            }
            std::shared_ptr<ShapedText> shaped;
            if (oneToOne)
                shaped = ReadByGlyphs(units, p, runs, glyphs, first, right, baseline, !line,
                                      clusters ? &clusters->pens : nullptr, scratch);
            if (shaped)
                out[p.index] = shaped;
            else
                byOtherMeans(p);
            if (space >= glyphs.size()) {
                ++read;
                break;
            }
            right = xOf(space);
            first = space + 1;
        }
        for (; read < placed.size(); ++read)
            byOtherMeans(placed[read]);
    }

    // A text without a right-to-left letter that an override puts right to left, holding a letter with marks (a
    // consonant with its killer), and nothing the toolkit mirrors. The toolkit would reverse its characters one by
    // one: each mark would stand before its letter and go on the letter before it, or, at the text's end, on a
    // dotted circle that widens the text by a glyph wherever a line of it is cut. Its clusters stand in the reverse
    // order instead, each keeping its characters in their order, as marks follow their letters in the
    // bidirectional algorithm's display: in that order the text is shaped left to right, in context, and read back
    // into the text's order.
    static bool KeepsClustersWholeUnderOverride(const ShapingText& t) {
        if (!t.rightToLeft || HasRightToLeft(t.text))
            return false;
        bool marked = false;
        for (const wchar_t c : t.text) {
            const auto point = static_cast<UChar32>(c);
            if (u_isMirrored(point))
                return false;
            const int gcb = u_getIntPropertyValue(point, UCHAR_GRAPHEME_CLUSTER_BREAK);
            marked =
                marked || gcb == U_GCB_EXTEND || gcb == U_GCB_SPACING_MARK || gcb == U_GCB_ZWJ || gcb == U_GCB_PREPEND;
        }
        return marked;
    }

    std::shared_ptr<ShapedText> ShapeClustersReversed(const ShapingText& t) const {
        const std::size_t before = std::min(t.before, t.text.size());
        const std::size_t after = std::min(t.after, t.text.size() - before);
        const std::size_t count = t.text.size() - before - after;
        // Each part's clusters in the reverse order; the context after the text stands left of it, the context
        // before right of it. lengths: the text's own clusters, in its order.
        std::wstring visual;
        visual.reserve(t.text.size());
        std::vector<std::size_t> lengths;
        const auto reversed = [&](std::size_t from, std::size_t size, std::vector<std::size_t>* kept) {
            const std::wstring_view part = t.text.substr(from, size);
            const std::vector<std::size_t> clusters = GraphemeClusterLengths(part);
            std::vector<std::size_t> starts;
            for (std::size_t i = 0; i < clusters.size(); ++i) {
                if (clusters[i] > 0 || i == 0)
                    starts.push_back(i);
            }
            for (std::size_t k = starts.size(); k-- > 0;) {
                const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : part.size();
                visual.append(part.substr(starts[k], end - starts[k]));
            }
            if (kept) {
                for (std::size_t k = 0; k < starts.size(); ++k)
                    kept->push_back((k + 1 < starts.size() ? starts[k + 1] : part.size()) - starts[k]);
            }
        };
        reversed(before + count, after, nullptr);
        reversed(before, count, &lengths);
        reversed(0, before, nullptr);
        std::vector<std::shared_ptr<ShapedText>> out(1);
        Shape({ShapingText{visual, after, before, false}}, {0}, false, 0, out);
        std::shared_ptr<ShapedText>& shaped = out.front();
        if (!shaped || shaped->Extents().size() != count)
            return shaped;
        // The extents read left to right give where each cluster ends from the text's left end; in the text's order
        // each one ends where the one left of it ends, counted from the right end.
        const std::span<const int> fromLeft = shaped->Extents();
        std::vector<int> extents(count, 0);
        const int total = count > 0 ? fromLeft.back() : 0;
        std::size_t own = 0, left = count;  // the cluster's first character in the text, and in the reversed text
        int previous = 0;
        for (const std::size_t length : lengths) {
            left -= length;
            const int end = total - (left > 0 ? fromLeft[left - 1] : 0);
            for (std::size_t i = 0; i + 1 < length; ++i)
                extents[own + i] = previous;
            extents[own + length - 1] = end;
            previous = end;
            own += length;
        }
        std::copy(extents.begin(), extents.end(), const_cast<int*>(fromLeft.data()));
        return shaped;
    }

    // Each text shaped; null where the DC is gone.
    static std::vector<std::shared_ptr<ShapedText>> All(HDC dc, const std::vector<ShapingText>& texts) {
        std::vector<std::shared_ptr<ShapedText>> out(texts.size());
        if (!detail::IsLiveDc(dc))
            return out;
        const QFont& font = detail::CurrentFont(dc);
        const detail::TextShaper& fonts = detail::CurrentShaper(dc);
        // Texts of either kind share a line, a line for each direction and font that draws every character of its
        // texts: shaped in that font alone, a text gives the glyphs it gives in the font that falls back on it, without
        // the search for a font that stands in for each character, which costs more than the shaping.
        struct Line {
            QRawFont drawnBy;
            bool rightToLeft = true;
            Shaper shaper;
            std::vector<std::size_t> texts;
            qsizetype units = 0;
        };
        std::vector<Line> lines;
        const int ascent = fonts.Ascent(), height = ascent + fonts.Descent();
        const auto shaperFor = [&](const QFont& f) {
            Shaper shaper;
            shaper.font = f;
            shaper.ascent = ascent;
            shaper.height = height;
            return shaper;
        };
        const Shaper own = shaperFor(font);
        // Text whose every character one font draws is shaped in that font alone.
        const auto shaperDrawnBy = [&](const QRawFont& drawnBy) {
            Shaper shaper = shaperFor(fonts.FontDrawnBy(drawnBy));
            shaper.drawnBy = drawnBy;
            shaper.byCursor = MovesGlyphsAcrossSpaces(drawnBy);
            return shaper;
        };
        const auto flush = [&](Line& line) {
            if (!line.texts.empty())
                line.shaper.Shape(texts, line.texts, line.rightToLeft, 0, out);
            line.texts.clear();
            line.units = 0;
        };
        for (std::size_t k = 0; k < texts.size(); ++k) {
            const ShapingText& t = texts[k];
            if (t.text.size() > std::size_t(INT32_MAX / 4)) {
                out[k] = own.Made();
                continue;
            }
            bool spaced = false;
            const bool rightToLeftKind = t.rightToLeft && RunsRightToLeftAmongItsKind(t.text, &spaced);
            // Text with nothing that runs right to left, shaped left to right, stands in a left-to-right line as it
            // stands alone, one run of its own between spaces.
            const bool leftToRightKind = !t.rightToLeft && !HasRightToLeft(t.text);
            if (leftToRightKind)
                spaced = std::any_of(t.text.begin(), t.text.end(),
                                     [](wchar_t c) { return QChar::isSpace(static_cast<char32_t>(c)); });
            // Texts of that kind share a line when they hold no space of their own: the spaces between them are then
            // found among the line's glyphs. A text that starts with a mark (or a joiner) or ends with a prepended
            // sign is shaped alone: it would take the space between it and its neighbour into its first or last
            // cluster, and change how the line reads its neighbour.
            const bool shared = (rightToLeftKind || leftToRightKind) && qsizetype(t.text.size()) <= kBatchUnits &&
                                !spaced &&
                                (t.text.empty() || (!ExtendsClusterBefore(static_cast<char32_t>(t.text.front())) &&
                                                    !ExtendsClusterAfter(static_cast<char32_t>(t.text.back()))));
            if (!shared && KeepsClustersWholeUnderOverride(t)) {
                // Shaped in the font that draws every character of it, when one does, as text of its kind that is
                // not under an override is.
                const QRawFont drawnBy = fonts.DrawingFontOfAll(t.text);
                out[k] =
                    drawnBy.isValid() ? shaperDrawnBy(drawnBy).ShapeClustersReversed(t) : own.ShapeClustersReversed(t);
                continue;
            }
            if (!shared) {
                // Text with nothing that runs right to left needs no override to run left to right, and an override
                // changes its shaping (a chillu made with a joiner is not made under one). Such text, too long to
                // share a line, is shaped alone in the font that draws every character of it, when one does, as text
                // that shares a line is: the search for a font that stands in for each character costs more than the
                // shaping of a long word.
                if (leftToRightKind) {
                    if (const QRawFont drawnBy = fonts.DrawingFontOfAll(t.text); drawnBy.isValid()) {
                        shaperDrawnBy(drawnBy).Shape(texts, {k}, false, 0, out);
                        continue;
                    }
                }
                own.Shape(texts, {k}, t.rightToLeft,
                          rightToLeftKind || leftToRightKind ? 0
                          : t.rightToLeft                    ? kRightToLeftOverride
                                                             : kLeftToRightOverride,
                          out);
                continue;
            }
            const QRawFont drawnBy = fonts.DrawingFontOfAll(t.text);
            auto line = std::find_if(lines.begin(), lines.end(), [&](const Line& l) {
                return l.drawnBy == drawnBy && l.rightToLeft == t.rightToLeft;
            });
            if (line == lines.end()) {
                lines.push_back(Line{drawnBy, t.rightToLeft, drawnBy.isValid() ? shaperDrawnBy(drawnBy) : own, {}, 0});
                line = std::prev(lines.end());
            }
            if (line->shaper.byCursor) {
                line->shaper.Shape(texts, {k}, t.rightToLeft, 0, out);
                continue;
            }
            if (line->units + qsizetype(t.text.size()) * 2 > kBatchUnits)
                flush(*line);
            line->texts.push_back(k);
            line->units += qsizetype(t.text.size()) + 1;
        }
        for (Line& line : lines)
            flush(line);
        return out;
    }
};

ShapedText::ShapedText(HDC dc, std::wstring_view text, std::size_t before, std::size_t after, bool rightToLeft) {
    const std::vector<std::shared_ptr<ShapedText>> shaped =
        Shaper::All(dc, {ShapingText{text, before, after, rightToLeft}});
    if (shaped.empty() || !shaped.front()) {
        before = std::min(before, text.size());
        const std::vector<int> zero(text.size() - before - std::min(after, text.size() - before), 0);
        Shaper::Store(*this, zero, {}, QPointF());
        return;
    }
    // What the shaping made becomes this one's.
    ShapedText& made = *shaped.front();
    std::swap(m_data, made.m_data);
    m_count = made.m_count;
    m_glyphCount = made.m_glyphCount;
    m_runCount = made.m_runCount;
    m_ascent = made.m_ascent;
    m_height = made.m_height;
    m_width = made.m_width;
    made.m_runCount = 0;
}

ShapedText::~ShapedText() {
    Release();
}

void ShapedText::Release() {
    for (std::uint32_t r = 0; r < m_runCount; ++r)
        const_cast<Run*>(Runs())[r].~Run();
    delete[] m_data;
    m_data = nullptr;
    m_count = m_glyphCount = m_runCount = 0;
    m_inkRead = 0;
    m_mostOnOnePlace = 0;
}

const ShapedText::Run* ShapedText::Runs() const {
    return reinterpret_cast<const Run*>(m_data);
}

const QPointF* ShapedText::Positions() const {
    return reinterpret_cast<const QPointF*>(m_data + m_runCount * sizeof(Run));
}

const std::uint32_t* ShapedText::Indexes() const {
    return reinterpret_cast<const std::uint32_t*>(Positions() + m_glyphCount);
}

std::span<const int> ShapedText::Extents() const {
    return {reinterpret_cast<const int*>(Indexes() + m_glyphCount), m_count};
}

std::size_t ShapedText::Bytes() const {
    // The record shares a block with its owner's count; the block of what it holds costs about two words more.
    constexpr std::size_t kBlock = 16;
    return sizeof(ShapedText) + kBlock * 2 + m_runCount * sizeof(Run) +
           m_glyphCount * (sizeof(QPointF) + sizeof(quint32)) + m_count * sizeof(int);
}

std::vector<std::shared_ptr<const ShapedText>> ShapeTexts(HDC dc, const std::vector<ShapingText>& texts) {
    std::vector<std::shared_ptr<ShapedText>> shaped = ShapedText::Shaper::All(dc, texts);
    return std::vector<std::shared_ptr<const ShapedText>>(std::make_move_iterator(shaped.begin()),
                                                          std::make_move_iterator(shaped.end()));
}

bool TextInk(HDC dc, std::wstring_view text, int* left, int* right) {
    if (!detail::IsLiveDc(dc) || text.empty() || text.size() > std::size_t(INT32_MAX / 4))
        return false;
    std::u16string units(text.size() * 2, u'\0');
    char16_t* end = units.data();
    for (const wchar_t c : text)
        end = AppendUtf16(end, c);
    // The font metrics' bounding rectangle of marks that take no width is empty: the ink is read off the glyphs.
    QTextLayout layout(QString::fromUtf16(units.data(), qsizetype(end - units.data())), detail::CurrentFont(dc));
    const std::vector<QTextLine> lines = detail::UnwrappedLines(layout);
    QRectF ink;
    for (const QTextLine& line : lines) {
        const qreal start = line.cursorToX(0);
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QRawFont font = run.rawFont();
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < indexes.size() && g < positions.size(); ++g) {
                const QRectF glyph = font.boundingRect(indexes[g]);
                if (!glyph.isEmpty())
                    ink |= glyph.translated(positions[g].x() - start, 0);
            }
        }
    }
    if (ink.width() <= 0)
        return false;
    *left = int(std::floor(ink.left()));
    *right = std::max(*left + 1, int(std::ceil(ink.right())));
    return true;
}

QRectF ShapedText::GlyphInk() const {
    const QPointF* positions = Positions();
    const std::uint32_t* indexes = Indexes();
    // The union of the glyphs' boxes, edge by edge. Places and boxes are whole 64ths of a pixel, so the edges come out
    // as a union of rectangles would make them.
    qreal left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (const Run& run : std::span<const Run>(Runs(), m_runCount)) {
        GlyphBoxes& boxes = GlyphBoxes::Of(run.font);
        for (std::uint32_t g = run.first; g < run.first + run.count; ++g) {
            const QRectF glyph = boxes.Box(indexes[g]);
            if (glyph.isEmpty())
                continue;
            const qreal x = positions[g].x() + glyph.x(), y = positions[g].y() + glyph.y();
            if (!any) {
                left = x;
                top = y;
                right = x + glyph.width();
                bottom = y + glyph.height();
                any = true;
                continue;
            }
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + glyph.width());
            bottom = std::max(bottom, y + glyph.height());
        }
    }
    return any ? QRectF(left, top, right - left, bottom - top) : QRectF();
}

bool ShapedText::ReadInk() const {
    if (m_inkRead == 0) {
        // Laying out asks a kept shaping's ink again at every layout, and the glyphs' outlines cost far more to read.
        const QRectF ink = GlyphInk();
        m_inkRead = 2;
        if (!ink.isNull()) {
            const auto clamped = [](int value) { return std::int16_t(std::clamp(value, -0x7FFF, 0x7FFF)); };
            m_inkLeft = clamped(int(std::floor(ink.left())));
            m_inkRight = clamped(std::max(m_inkLeft + 1, int(std::ceil(ink.right()))));
            m_inkTop = clamped(int(std::floor(m_ascent + ink.top())));
            m_inkBottom = clamped(std::max(m_inkTop + 1, int(std::ceil(m_ascent + ink.bottom()))));
            m_inkRead = 1;
        }
    }
    return m_inkRead == 1;
}

bool ShapedText::InkRows(int* top, int* bottom) const {
    if (!ReadInk())
        return false;
    *top = m_inkTop;
    *bottom = m_inkBottom;
    return true;
}

bool ShapedText::InkColumns(int* left, int* right) const {
    if (!ReadInk())
        return false;
    *left = m_inkLeft;
    *right = m_inkRight;
    return true;
}

template <typename Place>
void ShapedText::ForEachPlace(Place place) const {
    const QPointF* positions = Positions();
    const std::uint32_t* indexes = Indexes();
    for (const Run& run : std::span<const Run>(Runs(), m_runCount)) {
        GlyphBoxes& glyphs = GlyphBoxes::Of(run.font);
        // The shaping puts the glyphs that move no pen after the glyph they are drawn on where the run goes left to
        // right, and before it where it goes right to left.
        const bool rightToLeft = run.flags.testFlag(QGlyphRun::RightToLeft);
        int count = 0;  // on the place under way, or waiting for the next
        qreal left = 0, right = 0;
        bool open = false;  // a place is under way (left to right)
        for (std::uint32_t g = run.first; g < run.first + run.count; ++g) {
            const qreal x = positions[g].x(), advance = glyphs.Advance(indexes[g]);
            const int inked = glyphs.Box(indexes[g]).isEmpty() ? 0 : 1;
            if (advance <= 0) {
                // One with no glyph to stand on stands where it is drawn from.
                if (!open && (rightToLeft || count == 0)) {
                    left = x;
                    right = x + 1;
                }
                open = open || !rightToLeft;
                count += inked;
                continue;
            }
            if (rightToLeft) {
                place(Rounded(x), Rounded(x + advance), count + inked);
                count = 0;
                continue;
            }
            if (open)
                place(Rounded(left), Rounded(right), count);
            left = x;
            right = x + advance;
            count = inked;
            open = true;
        }
        if (open || count > 0)
            place(Rounded(left), Rounded(right), count);
    }
}

bool ShapedText::MayPileMoreGlyphsThan(int most) const {
    if (m_mostOnOnePlace != 0)
        return m_mostOnOnePlace - 1 > most;
    // A place holds glyphs of one run: where no run has more glyphs than that, they need not be read.
    const std::span<const Run> runs(Runs(), m_runCount);
    return std::any_of(runs.begin(), runs.end(), [&](const Run& run) { return run.count > std::uint32_t(most); });
}

void ShapedText::ReadPlaces(int most, std::vector<std::pair<int, int>>* places) const {
    int glyphs = 0;
    ForEachPlace([&](int left, int right, int onPlace) {
        glyphs = std::max(glyphs, onPlace);
        if (places && onPlace > most)
            places->emplace_back(left, right);
    });
    m_mostOnOnePlace = std::uint8_t(std::min(glyphs, 254) + 1);
}

bool ShapedText::PilesMoreGlyphsThan(int most) const {
    if (m_mostOnOnePlace == 0 && MayPileMoreGlyphsThan(most))
        ReadPlaces(most, nullptr);
    return m_mostOnOnePlace != 0 && m_mostOnOnePlace - 1 > most;
}

void ShapedText::PlacesOfMoreGlyphsThan(int most, std::vector<std::pair<int, int>>& places) const {
    // One walk over the glyphs finds the places and, the first time, the most on one place.
    if (MayPileMoreGlyphsThan(most))
        ReadPlaces(most, &places);
}

BOOL ShapedText::Draw(HDC dc, int x, int y) const {
    if (!detail::IsLiveDc(dc))
        return FALSE;
    QPainter* p = detail::PainterFor(dc);
    if (!p)
        return FALSE;
    if (m_glyphCount > 0) {
        p->setPen(detail::ToQColor(dc->state.textColor));
        const QPointF* positions = Positions();
        const std::uint32_t* indexes = Indexes();
        QGlyphRun glyphs;
        for (const Run& run : std::span<const Run>(Runs(), m_runCount)) {
            glyphs.setRawFont(run.font);
            glyphs.setFlags(run.flags);
            glyphs.setRawData(indexes + run.first, positions + run.first, int(run.count));
            p->drawGlyphRun(QPointF(x, y + m_ascent), glyphs);
        }
    }
    const QRect drawn(x, y, m_width, m_height);
    detail::MarkDrawn(dc, drawn.translated(detail::LogicalToDevice(dc, QPoint(0, 0))));
    return TRUE;
}

}  // namespace platform
