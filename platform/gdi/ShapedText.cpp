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

namespace platform {

namespace {

constexpr char16_t kLeftToRightOverride = 0x202D;
constexpr char16_t kRightToLeftOverride = 0x202E;

// The toolkit's shaped positions are in 1/64 pixel, and it rounds them half up.
int Rounded(qreal x) {
    return int(std::floor(x + 0.5));
}

// Appends wide characters as UTF-16. A line or paragraph separator would end the one line the text is laid out in,
// and the text runs one way as a whole, so it stands in as the white space it is to the direction of the text; what
// is no character at all stands in as the replacement character.
void AppendUtf16(QString& out, std::wstring_view text) {
    for (const wchar_t wide : text) {
        char32_t c = static_cast<char32_t>(wide);
        if (c == 0x2028 || c == 0x2029)
            c = 0x20;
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

    // The text laid out as one line from the left edge, its shaping kept for the questions asked of it.
    QTextLine LayOut(QTextLayout& layout) const {
        layout.setCacheEnabled(true);
        QTextOption option;
        option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        return line;
    }

    void MakeGlyphs() const {
        shaped = true;
        QTextLayout layout(text, font);
        const QTextLine line = LayOut(layout);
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
    const std::size_t count = text.size() - before - after;
    m_extents.assign(count, 0);
    if (count == 0 || text.size() > std::size_t(INT32_MAX / 4))
        return;
    s.text.reserve(qsizetype(text.size() + 1));
    s.text += QChar(rightToLeft ? kRightToLeftOverride : kLeftToRightOverride);
    AppendUtf16(s.text, text.substr(0, before));
    s.from = s.text.size();
    // Where each wide character of the text ends, in units of the laid-out text.
    std::vector<qsizetype> ends(count);
    for (std::size_t i = 0; i < count; ++i) {
        AppendUtf16(s.text, text.substr(before + i, 1));
        ends[i] = s.text.size();
    }
    s.to = s.text.size();
    AppendUtf16(s.text, text.substr(before + count));

    QTextLayout layout(s.text, s.font);
    const QTextLine line = s.LayOut(layout);
    if (!line.isValid())
        return;
    // Each cluster is as wide as the cursor moves over it; a cluster's characters before its last take the extent
    // before it, as the desktop's extents give them.
    const std::u16string_view own(reinterpret_cast<const char16_t*>(s.text.utf16()) + s.from,
                                  std::size_t(s.to - s.from));
    qreal edge = line.cursorToX(int(s.from)), sum = 0;
    int extent = 0;
    std::size_t i = 0;
    for (const std::size_t clusterEnd : GraphemeEndsUtf16(own)) {
        const qsizetype end = s.from + qsizetype(clusterEnd);
        const qreal x = line.cursorToX(int(end));
        sum += std::abs(x - edge);
        edge = x;
        for (; i < count && ends[i] < end; ++i)
            m_extents[i] = extent;
        extent = Rounded(sum);
        if (i < count && ends[i] == end)
            m_extents[i++] = extent;
    }
    for (; i < count; ++i)
        m_extents[i] = extent;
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
