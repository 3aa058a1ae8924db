#include "platform/gdi/ShapedText.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/base/TextBoundaries.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/VisualLine.h"

namespace platform {

namespace {

constexpr char16_t kLeftToRightOverride = 0x202D;
constexpr char16_t kRightToLeftOverride = 0x202E;

using detail::Rounded;

// Appends wide characters as UTF-16. A line separator would end the one line the text is laid out in: it stands in as
// the zero-width space, which takes the width the toolkit gives a line separator, none, and ends nothing; what is no
// character at all stands in as the replacement character.
void AppendUtf16(QString& out, std::wstring_view text) {
    for (const wchar_t wide : text) {
        char32_t c = static_cast<char32_t>(wide);
        if (c == 0x2028)
            c = 0x200B;
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c > 0xFFFF) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(static_cast<char16_t>(c));
        }
    }
}

// A text among others in a string laid out as one line: units [from, to), where each of its wide characters ends.
struct Placed {
    qsizetype from = 0, to = 0;
    std::vector<qsizetype> ends;
};

// Appends the context before, the text and the context after.
Placed Append(QString& out, std::wstring_view text, std::size_t before, std::size_t after) {
    const std::size_t count = text.size() - before - after;
    Placed placed;
    AppendUtf16(out, text.substr(0, before));
    placed.from = out.size();
    placed.ends.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        AppendUtf16(out, text.substr(before + i, 1));
        placed.ends[i] = out.size();
    }
    placed.to = out.size();
    AppendUtf16(out, text.substr(before + count));
    return placed;
}

// The text laid out as one line from the left edge, its shaping kept for the questions asked of it; it holds no line
// separator (see AppendUtf16), so the one line holds it all.
QTextLine LayOutLine(QTextLayout& layout, bool rightToLeft) {
    QTextOption option;
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    const std::vector<QTextLine> lines = detail::UnwrappedLines(layout);
    return lines.empty() ? QTextLine() : lines.front();
}

// The extents of a placed text from the line it was laid out in. Each cluster is as wide as the cursor moves over it;
// a cluster's characters before its last take the extent before it, as the desktop's extents give them.
void ReadExtents(const QTextLine& line, const QString& laidOut, const Placed& placed, int* extents) {
    const std::size_t count = placed.ends.size();
    std::fill(extents, extents + count, 0);
    if (!line.isValid() || count == 0)
        return;
    const std::u16string_view own(reinterpret_cast<const char16_t*>(laidOut.utf16()) + placed.from,
                                  std::size_t(placed.to - placed.from));
    qreal edge = line.cursorToX(int(placed.from)), sum = 0;
    int extent = 0;
    std::size_t i = 0;
    for (const std::size_t clusterEnd : GraphemeEndsUtf16(own)) {
        const qsizetype end = placed.from + qsizetype(clusterEnd);
        const qreal x = line.cursorToX(int(end));
        sum += std::abs(x - edge);
        edge = x;
        for (; i < count && placed.ends[i] < end; ++i)
            extents[i] = extent;
        extent = Rounded(sum);
        if (i < count && placed.ends[i] == end)
            extents[i++] = extent;
    }
    for (; i < count; ++i)
        extents[i] = extent;
}

// Whether every character of the text runs right to left by the bidirectional algorithm wherever it stands among
// right-to-left letters and white space: letters of right-to-left scripts, their marks, and neutrals. Such texts
// shaped side by side in a right-to-left line, apart by spaces, each stand as one run, as each would alone.
bool RunsRightToLeftAmongItsKind(std::wstring_view text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) {
        switch (QChar::direction(static_cast<char32_t>(c))) {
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
    });
}

// Units of text shaped in one go: a call costs what it holds besides a share that each call costs, and asking where a
// cluster stands costs what the line holds before it.
constexpr qsizetype kBatchUnits = 256;

}  // namespace

struct ShapedText::Shaping {
    QFont font;
    // A directional override, the context before, the text, the context after; the text is units [from, to).
    QString text;
    qsizetype from = 0, to = 0;
    bool rightToLeft = false;
    // The glyphs, placed from the text's left end and the baseline, once drawn.
    mutable bool shaped = false;
    mutable QList<QGlyphRun> glyphs;
    mutable qreal width = 0;

    void MakeGlyphs() const {
        shaped = true;
        QTextLayout layout(text, font);
        const QTextLine line = LayOutLine(layout, rightToLeft);
        if (!line.isValid() || to <= from)
            return;
        const qreal start = line.cursorToX(int(from)), end = line.cursorToX(int(to));
        const qreal left = std::min(start, end);
        width = std::abs(end - start);
        glyphs = line.glyphRuns(int(from), int(to - from));
        for (QGlyphRun& run : glyphs) {
            QList<QPointF> positions = run.positions();
            for (QPointF& position : positions)
                position -= QPointF(left, line.y() + line.ascent());
            run.setPositions(positions);
        }
    }
};

ShapedText::ShapedText(HDC dc, std::wstring_view text, std::size_t before, std::size_t after, bool rightToLeft)
    : m_shaping(std::make_unique<Shaping>()) {
    Shaping& s = *m_shaping;
    if (detail::IsLiveDc(dc))
        s.font = detail::CurrentFont(dc);
    s.rightToLeft = rightToLeft;
    before = std::min(before, text.size());
    after = std::min(after, text.size() - before);
    m_extents.assign(text.size() - before - after, 0);
    if (m_extents.empty() || text.size() > std::size_t(INT32_MAX / 4))
        return;
    s.text.reserve(qsizetype(text.size() + 1));
    s.text += QChar(rightToLeft ? kRightToLeftOverride : kLeftToRightOverride);
    const Placed placed = Append(s.text, text, before, after);
    s.from = placed.from;
    s.to = placed.to;
    QTextLayout layout(s.text, s.font);
    ReadExtents(LayOutLine(layout, rightToLeft), s.text, placed, m_extents.data());
}

std::vector<int> MeasureShapedTexts(HDC dc, const std::vector<ShapingText>& texts) {
    std::vector<std::size_t> offsets(texts.size() + 1, 0);
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const ShapingText& t = texts[k];
        offsets[k + 1] = offsets[k] + (t.text.size() - std::min(t.text.size(), t.before + t.after));
    }
    std::vector<int> extents(offsets.back(), 0);
    if (!detail::IsLiveDc(dc))
        return extents;
    const QFont font = detail::CurrentFont(dc);
    QString batch;
    std::vector<std::pair<std::size_t, Placed>> placed;  // each text of the batch and where it stands
    const auto flush = [&] {
        if (placed.empty())
            return;
        QTextLayout layout(batch, font);
        const QTextLine line = LayOutLine(layout, true);
        for (const auto& [k, where] : placed)
            ReadExtents(line, batch, where, extents.data() + offsets[k]);
        batch.clear();
        placed.clear();
    };
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const ShapingText& t = texts[k];
        if (t.before + t.after >= t.text.size() || t.text.size() > std::size_t(INT32_MAX / 4))
            continue;
        if (!t.rightToLeft || qsizetype(t.text.size()) > kBatchUnits || !RunsRightToLeftAmongItsKind(t.text)) {
            const ShapedText alone(dc, t.text, t.before, t.after, t.rightToLeft);
            std::copy(alone.Extents().begin(), alone.Extents().end(), extents.begin() + std::ptrdiff_t(offsets[k]));
            continue;
        }
        if (batch.size() + qsizetype(t.text.size()) * 2 > kBatchUnits)
            flush();
        if (!batch.isEmpty())
            batch += QLatin1Char(' ');
        placed.emplace_back(k, Append(batch, t.text, t.before, t.after));
    }
    flush();
    return extents;
}

ShapedText::~ShapedText() = default;

BOOL ShapedText::Draw(HDC dc, int x, int y) const {
    if (!detail::IsLiveDc(dc))
        return FALSE;
    QPainter* p = detail::PainterFor(dc);
    if (!p)
        return FALSE;
    const Shaping& s = *m_shaping;
    if (!s.shaped)
        s.MakeGlyphs();
    const QFontMetrics fm(s.font);
    if (!s.glyphs.isEmpty()) {
        p->setPen(detail::ToQColor(dc->state.textColor));
        const QPointF baseline(x, y + fm.ascent());
        for (const QGlyphRun& run : s.glyphs)
            p->drawGlyphRun(baseline, run);
    }
    const QRect drawn(x, y, int(std::ceil(s.width)), fm.ascent() + fm.descent());
    detail::MarkDrawn(dc, drawn.translated(detail::LogicalToDevice(dc, QPoint(0, 0))));
    return TRUE;
}

}  // namespace platform
