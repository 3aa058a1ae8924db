// DrawText and DrawTextEx: '&' prefixes, tabs, line breaking (at spaces, and between full-width characters such as
// Hangul unless DT_NOFULLWIDTHCHARBREAK), the three kinds of ellipsis, alignment, measuring with DT_CALCRECT and
// drawing inside the rectangle.
#include <unicode/ubidi.h>

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/base/TextBoundaries.h"

using namespace platform::detail;

namespace {

const QString kEllipsis = QStringLiteral("...");

bool IsFullWidth(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x1100 && u <= 0x11FF) || (u >= 0x2E80 && u <= 0x303F) || (u >= 0x3040 && u <= 0x9FFF) ||
           (u >= 0xA960 && u <= 0xA97F) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFFEF);
}

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

std::u16string_view Units(QStringView s) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}

// Where the grapheme clusters of the text end, in units: the places a line or an ellipsis may cut it.
std::vector<qsizetype> ClusterEnds(QStringView s) {
    std::vector<qsizetype> ends;
    for (const std::size_t end : platform::GraphemeEndsUtf16(Units(s)))
        ends.push_back(static_cast<qsizetype>(end));
    return ends;
}

// The start of the cluster that holds the unit at position.
qsizetype ClusterStart(QStringView s, qsizetype position) {
    return static_cast<qsizetype>(platform::GraphemeStartUtf16(Units(s), static_cast<std::size_t>(position)));
}

// Characters of a string that carry an underline from an '&' prefix.
struct Marked {
    QString text;
    std::vector<qsizetype> underlined;
};

// A part of a line drawn on its own: characters [start, end) of the line, laid out in one direction, starting at left
// from the line's left end.
struct Stretch {
    qsizetype start = 0;
    qsizetype end = 0;
    bool rightToLeft = false;
    qreal left = 0;
};

struct BidiClose {
    void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};

// The explicit embeddings and overrides, and their end.
bool IsEmbeddingOrOverride(QChar c) {
    return c.unicode() >= 0x202A && c.unicode() <= 0x202E;
}

// A selector of a character's look (an emoji's colour picture or its text form): a mark that is not drawn.
bool IsVariationSelector(char32_t c) {
    return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

struct Line {
    QString text;
    std::vector<qsizetype> underlined;  // indices into text
    bool ellipsis = false;              // a word that did not fit, to be cut with an ellipsis
    bool last = false;                  // holds the end of the whole text
};

// The first start of a text that a growing search measures: about what a line of a narrow box shows.
constexpr qsizetype kFirstStart = 64;

class Layout {
public:
    Layout(const TextShaper& shaper, UINT format, int tabWidth)
        : m_shaper(shaper), m_format(format), m_tabWidth(tabWidth) {}

    // Width of a line with tabs expanded (DT_EXPANDTABS) from the line's start.
    int Width(QStringView s) const {
        if (!(m_format & DT_EXPANDTABS) || !s.contains(QLatin1Char('\t')))
            return m_shaper.Advance(s);
        int x = 0;
        qsizetype start = 0;
        for (;;) {
            const qsizetype tab = s.indexOf(QLatin1Char('\t'), start);
            x += m_shaper.Advance(s.mid(start, tab < 0 ? s.size() - start : tab - start));
            if (tab < 0)
                return x;
            x = m_tabWidth > 0 ? (x / m_tabWidth + 1) * m_tabWidth : x;
            start = tab + 1;
        }
    }

    // Whether the text fits the width. A start of whole clusters that is already too wide answers for the whole, so
    // a long text is measured about as far as the width shows it.
    bool Fits(QStringView s, int available) const {
        for (qsizetype limit = kFirstStart;; limit *= 2) {
            const qsizetype length = limit >= s.size() ? s.size() : ClusterStart(s, limit);
            const bool fits = Width(s.left(length)) <= available;
            if (!fits || length == s.size())
                return fits;
        }
    }

    // Cuts text between two clusters so that it and the ellipsis fit in the width. The cut is sought in a start of
    // the text that doubles until it is too wide itself, so a long text costs what the width shows.
    QString EndEllipsis(const QString& s, int available) const {
        // Measured with the ellipsis, as the cut line is measured when it is drawn.
        const auto withEllipsis = [&](qsizetype end) { return Width(s.left(end) + kEllipsis); };
        qsizetype length = s.size();
        for (qsizetype limit = kFirstStart; limit < s.size(); limit *= 2) {
            const qsizetype start = ClusterStart(s, limit);
            if (withEllipsis(start) > available) {
                length = start;
                break;
            }
        }
        return s.left(LongestFitting(QStringView(s).left(length), available, withEllipsis)) + kEllipsis;
    }

    // What a left-to-right line drawn from the box's left and clipped to it shows: its start up to the piece that
    // crosses the visible width, and the piece after it, so that what is left out never changes a glyph that shows
    // (a ligature or a mark that reaches back over the edge). The pieces double in length and each is measured once
    // on its own, so a long line costs what the box shows, and characters that add no width cost one pass over the
    // line. The width of what is kept is given back.
    QStringView Shown(QStringView s, int visible, int* width) const {
        qreal x = 0;
        qsizetype at = 0;
        bool crossed = false;
        while (at < s.size()) {
            const qsizetype limit = std::max(kFirstStart, at * 2);
            qsizetype next = limit >= s.size() ? s.size() : ClusterStart(s, limit);
            if (next <= at)
                next = s.size();  // a single cluster longer than the piece
            x += m_shaper.MeasureF(s.mid(at, next - at));
            at = next;
            if (crossed)
                break;
            crossed = x > visible;
        }
        *width = int(std::floor(x + 0.5));
        return s.left(at);
    }

    // The same for a line whose characters are not all drawn in their order: the line's visual runs (runs of one
    // level of the bidirectional algorithm, with the paragraph direction given) from its left end, each shown from
    // its left end too, which is the start of a left-to-right run and the end of a right-to-left one. They are
    // measured in pieces as above, so a long line costs what the box shows whatever its direction. A run that is
    // kept is drawn on its own where the whole line puts it; the toolkit shapes each run of one level apart from
    // the others, so its glyphs are those of the whole line. Nothing is given back when the whole line is kept or
    // its runs cannot be found, and for a line with explicit embeddings or overrides (isolates are kept), which a
    // stretch drawn on its own cannot hold as the line does: the line is then drawn whole.
    std::vector<Stretch> ShownInVisualOrder(QStringView s, bool rightToLeft, int visible, int* width) const {
        if (std::any_of(s.begin(), s.end(), IsEmbeddingOrOverride) || s.size() > INT32_MAX)
            return {};
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<UBiDi, BidiClose> bidi(ubidi_open());
        if (!bidi)
            return {};
        ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()), rightToLeft ? 1 : 0,
                      nullptr, &status);
        const int32_t runs = ubidi_countRuns(bidi.get(), &status);
        if (U_FAILURE(status))
            return {};
        std::vector<Stretch> shown;
        qreal x = 0;
        qsizetype taken = 0;  // units measured so far: the next piece is at least as long, as in Shown
        bool crossed = false, done = false;
        for (int32_t run = 0; run < runs && !done; ++run) {
            int32_t start = 0, length = 0;
            Stretch kept;
            kept.rightToLeft = ubidi_getVisualRun(bidi.get(), run, &start, &length) == UBIDI_RTL;
            const qsizetype end = qsizetype(start) + length;
            if (!DrawnAlike(s, start, end))
                return {};
            kept.start = kept.end = kept.rightToLeft ? end : start;
            kept.left = x;
            qreal runWidth = 0;
            int pieces = 0;
            while (kept.end - kept.start < length && !done) {
                const qsizetype limit = std::max(kFirstStart, taken);
                qsizetype from = kept.start, to = kept.end;
                if (kept.rightToLeft) {
                    from = from - limit <= start ? start : std::max<qsizetype>(start, ClusterStart(s, from - limit));
                    runWidth += m_shaper.MeasureF(s.mid(from, kept.start - from));
                } else {
                    to = to + limit >= end ? end : ClusterStart(s, to + limit);
                    if (to <= kept.end)
                        to = end;  // a single cluster longer than the piece
                    runWidth += m_shaper.MeasureF(s.mid(kept.end, to - kept.end));
                }
                taken += (kept.start - from) + (to - kept.end);
                kept.start = from;
                kept.end = to;
                ++pieces;
                done = crossed;
                crossed = crossed || x + runWidth > visible;
            }
            // A run kept whole ends where the next one starts, or where the whole line ends: pieces measured apart
            // (letters joined across their ends) need not tell where that is.
            if (pieces > 1 && kept.end - kept.start == length && (!done || run + 1 == runs))
                runWidth = m_shaper.MeasureF(s.mid(kept.start, kept.end - kept.start));
            shown.push_back(kept);
            x += runWidth;
        }
        *width = int(std::floor(x + 0.5));
        if (taken == s.size())
            shown.clear();
        return shown;
    }

    // Keeps the last path element and as much of the start as fits, replacing the middle with an ellipsis.
    QString PathEllipsis(const QString& s, int available) const {
        const qsizetype sep = std::max(s.lastIndexOf(QLatin1Char('\\')), s.lastIndexOf(QLatin1Char('/')));
        if (sep < 0)
            return EndEllipsis(s, available);
        const QString tail = s.mid(sep);
        const QString head = s.left(sep);
        const QString result = head.left(LongestFitting(head, available, [&](qsizetype end) {
            return Width(head.left(end) + kEllipsis + tail);
        })) + kEllipsis + tail;
        return Width(result) <= available ? result : EndEllipsis(result, available);
    }

    // Splits one paragraph into lines no wider than the available width where break opportunities allow.
    void Wrap(const Marked& paragraph, int available, std::vector<Line>& out) const {
        const QString& s = paragraph.text;
        // Positions where a new line may start: between two clusters, after a blank or beside a full-width
        // character (a cluster counts by its first character).
        std::vector<qsizetype> breaks;
        if (m_format & DT_NOFULLWIDTHCHARBREAK) {
            // After a blank only: whether a cluster starts there depends on the blank and the character after it
            // alone, so the text is not read for clusters as a whole. Only a character outside ASCII can join a
            // blank.
            for (qsizetype i = 1; i < s.size(); ++i) {
                if (!IsBlank(s[i - 1]) || IsBlank(s[i]))
                    continue;
                if (s[i].unicode() < 0x80 || ClusterStart(QStringView(s).mid(i - 1, 3), 1) == 1)
                    breaks.push_back(i);
            }
        } else {
            qsizetype previous = 0;  // start of the cluster before the position
            for (const qsizetype i : ClusterEnds(s)) {
                if (i >= s.size())
                    break;
                if ((IsBlank(s[i - 1]) && !IsBlank(s[i])) ||
                    (!IsBlank(s[i]) && !IsBlank(s[i - 1]) && (IsFullWidth(s[previous]) || IsFullWidth(s[i]))))
                    breaks.push_back(i);
                previous = i;
            }
        }
        breaks.push_back(s.size());
        qsizetype start = 0;
        std::size_t first = 0;  // first break after start
        for (;;) {
            while (first < breaks.size() && breaks[first] <= start)
                ++first;
            // The furthest break whose line still fits, sought among breaks that double in number from the first
            // until one no longer fits, each line measured no further than the width shows it, so that each line
            // costs what it shows rather than the rest of the text or of a long word.
            const auto fits = [&](std::ptrdiff_t k) {
                return Fits(Trimmed(s, start, breaks[static_cast<std::size_t>(k)]), available);
            };
            std::ptrdiff_t lo = static_cast<std::ptrdiff_t>(first);
            std::ptrdiff_t hi = static_cast<std::ptrdiff_t>(breaks.size()) - 1;
            for (std::ptrdiff_t step = 1; lo + step - 1 < hi; step *= 2) {
                if (!fits(lo + step - 1)) {
                    hi = lo + step - 1;
                    break;
                }
            }
            std::size_t best = breaks.size();
            while (lo <= hi) {
                const std::ptrdiff_t mid = (lo + hi) / 2;
                if (fits(mid)) {
                    best = static_cast<std::size_t>(mid);
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            Line line;
            qsizetype end;
            if (best == breaks.size()) {
                // Not even the first word fits: it stands alone, and is cut with an ellipsis when asked.
                end = breaks[first];
                line.ellipsis = true;
            } else {
                end = breaks[best];
            }
            line.text = Trimmed(s, start, end).toString();
            for (qsizetype u : paragraph.underlined) {
                if (u >= start && u < start + line.text.size())
                    line.underlined.push_back(u - start);
            }
            out.push_back(std::move(line));
            if (end >= s.size())
                break;
            start = end;
        }
    }

private:
    // Whether the run [start, end) of the line is shaped on its own as it is in the line. It is not when it starts
    // or ends inside a cluster (a mark or a skin tone after a character of another level), nor when it starts with a
    // mark on characters of no script of their own (a bracket, an emoji): these take the script of the text around
    // them in the line, and the marks are placed by that script's rules.
    static bool DrawnAlike(QStringView s, qsizetype start, qsizetype end) {
        if (ClusterStart(s, start) != start || (end < s.size() && ClusterStart(s, end) != end))
            return false;
        for (qsizetype i = start; i < end; ++i) {
            char32_t c = s[i].unicode();
            if (s[i].isHighSurrogate() && i + 1 < end && s[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(s[i], s[i + 1]);
                ++i;
            }
            const QChar::Script script = QChar::script(c);
            if (script != QChar::Script_Common && script != QChar::Script_Inherited)
                return true;
            if (QChar::isMark(c) && !IsVariationSelector(c))
                return false;
        }
        return true;
    }

    // The longest start of whole clusters of s (0 when none) whose width, as widthOf gives it for the start's end,
    // is within the available width. A longer start is never narrower.
    template <class WidthOf>
    static qsizetype LongestFitting(QStringView s, int available, WidthOf widthOf) {
        const std::vector<qsizetype> ends = ClusterEnds(s);
        qsizetype kept = 0;
        std::ptrdiff_t lo = 0, hi = static_cast<std::ptrdiff_t>(ends.size()) - 1;
        while (lo <= hi) {
            const std::ptrdiff_t mid = (lo + hi) / 2;
            if (widthOf(ends[static_cast<std::size_t>(mid)]) <= available) {
                kept = ends[static_cast<std::size_t>(mid)];
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return kept;
    }

    static QStringView Trimmed(const QString& s, qsizetype start, qsizetype end) {
        while (end > start && s[end - 1] == QLatin1Char(' '))
            --end;
        return QStringView(s).mid(start, end - start);
    }

    const TextShaper& m_shaper;
    UINT m_format;
    int m_tabWidth;
};

// Removes '&' prefixes: "&&" is one '&', "&x" underlines x.
Marked StripPrefixes(const QString& s, bool noPrefix) {
    Marked m;
    if (noPrefix) {
        m.text = s;
        return m;
    }
    m.text.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&')) {
            if (i + 1 >= s.size())
                break;
            ++i;
            if (s[i] != QLatin1Char('&'))
                m.underlined.push_back(m.text.size());
        }
        m.text += s[i];
    }
    return m;
}

std::vector<Marked> SplitParagraphs(const Marked& all) {
    std::vector<Marked> out(1);
    qsizetype start = 0;  // of the paragraph being read
    for (qsizetype i = 0;; ++i) {
        const bool end = i == all.text.size();
        const QChar c = end ? QChar() : all.text[i];
        if (!end && !platform::EndsLine(c.unicode()))
            continue;
        out.back().text = all.text.mid(start, i - start);
        for (const qsizetype u : all.underlined) {
            if (u >= start && u < i)
                out.back().underlined.push_back(u - start);
        }
        if (end)
            break;
        if (c == QLatin1Char('\r') && i + 1 < all.text.size() && all.text[i + 1] == QLatin1Char('\n'))
            ++i;
        out.emplace_back();
        start = i + 1;
    }
    return out;
}

// The direction the toolkit lays a line out in: the painter's, or where the painter leaves it to the text, that of
// the line's first strong character.
bool RightToLeftParagraph(const QPainter& painter, const QString& line) {
    if (painter.layoutDirection() != Qt::LayoutDirectionAuto)
        return painter.layoutDirection() == Qt::RightToLeft;
    return line.isRightToLeft();
}

// Draws the kept stretches of a line whose left end is at (left, baseline), each where the whole line puts it. A
// stretch is laid out as the run of one level it is in the line: in its own direction, its characters overriding
// their own.
void DrawStretches(HDC dc, QPainter& p, const QString& line, const std::vector<Stretch>& stretches, int left,
                   int baseline) {
    const TextShaper& shaper = CurrentShaper(dc);
    const Qt::LayoutDirection direction = p.layoutDirection();
    p.setPen(ToQColor(dc->state.textColor));
    for (const Stretch& stretch : stretches) {
        QString text;
        text.reserve(stretch.end - stretch.start + 2);
        text += QChar(stretch.rightToLeft ? 0x202E : 0x202D);
        text += QStringView(line).mid(stretch.start, stretch.end - stretch.start);
        text += QChar(0x202C);
        p.setLayoutDirection(stretch.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        shaper.Draw(p, QPointF(left + stretch.left, baseline), text);
    }
    p.setLayoutDirection(direction);
}

int DrawTextImpl(HDC dc, const wchar_t* text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params,
                 wchar_t* writable) {
    if (!IsLiveDc(dc) || !rect || !text)
        return 0;
    if (count < 0)
        count = static_cast<int>(std::wcslen(text));
    const QFont& font = CurrentFont(dc);
    QFontMetrics fm(font);

    int tabChars = 8;
    if (format & DT_TABSTOP) {
        tabChars = static_cast<int>((format >> 8) & 0xFF);
        format &= ~0xFF00u;
    }
    if (params && params->iTabLength > 0)
        tabChars = params->iTabLength;
    const int leftMargin = params ? params->iLeftMargin : 0;
    const int rightMargin = params ? params->iRightMargin : 0;
    if (params)
        params->uiLengthDrawn = static_cast<UINT>(count);

    const int lineHeight = fm.ascent() + fm.descent() + ((format & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
    const bool calc = format & DT_CALCRECT;
    const bool single = format & DT_SINGLELINE;

    if (count == 0) {
        const int h = single ? lineHeight : 0;
        if (calc) {
            rect->right = rect->left;
            rect->bottom = rect->top + h;
        }
        return h;
    }

    QString source = QString::fromWCharArray(text, count);
    if (!(format & DT_EXPANDTABS))
        source.replace(QLatin1Char('\t'), QLatin1Char(' '));
    const Marked marked = StripPrefixes(source, format & DT_NOPREFIX);
    Layout layout(CurrentShaper(dc), format, tabChars * fm.averageCharWidth());
    const int available = (rect->right - rect->left) - leftMargin - rightMargin;

    std::vector<Line> lines;
    if (single) {
        // One line shows the lines of the text joined, whatever ends them.
        Marked flat;
        for (qsizetype i = 0; i < marked.text.size(); ++i) {
            const QChar c = marked.text[i];
            if (platform::EndsLine(c.unicode()))
                continue;
            if (std::find(marked.underlined.begin(), marked.underlined.end(), i) != marked.underlined.end()) {
                flat.underlined.push_back(flat.text.size());
            }
            flat.text += c;
        }
        lines.push_back(Line{flat.text, flat.underlined, false, true});
    } else {
        for (const Marked& paragraph : SplitParagraphs(marked)) {
            if ((format & DT_WORDBREAK) && !paragraph.text.isEmpty()) {
                layout.Wrap(paragraph, available, lines);
            } else {
                lines.push_back(Line{paragraph.text, paragraph.underlined, false, false});
            }
        }
        lines.back().last = true;
    }

    // Ellipses shorten what is drawn, and measuring reports what will be drawn. Measuring a line shapes it, so text
    // without an ellipsis flag is not measured here.
    if (format & (DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS | DT_END_ELLIPSIS)) {
        for (Line& line : lines) {
            if (layout.Fits(line.text, available))
                continue;
            QString cut;
            if (format & DT_PATH_ELLIPSIS) {
                cut = layout.PathEllipsis(line.text, available);
            } else if ((format & DT_WORD_ELLIPSIS) && (single || line.ellipsis || !(format & DT_WORDBREAK))) {
                cut = layout.EndEllipsis(line.text, available);
            } else if ((format & DT_END_ELLIPSIS) && line.last) {
                cut = layout.EndEllipsis(line.text, available);
            } else {
                continue;
            }
            line.text = cut;
            std::erase_if(line.underlined, [&](qsizetype u) { return u >= cut.size() - kEllipsis.size(); });
        }
    }

    const int total = lineHeight * static_cast<int>(lines.size());

    if (calc) {
        int widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, layout.Width(line.text));
        rect->right = rect->left + leftMargin + widest + rightMargin;
        rect->bottom = rect->top + total;
        return total;
    }

    int top = rect->top;
    if (single && (format & DT_VCENTER))
        top = (rect->top + rect->bottom - lineHeight) / 2;
    if (single && (format & DT_BOTTOM))
        top = rect->bottom - lineHeight;

    // An edit control shows no partly visible last line; what is left out ends the last shown line with an ellipsis.
    if ((format & DT_EDITCONTROL) && !single && lines.size() > 1) {
        std::size_t fits = static_cast<std::size_t>(std::max(1, (rect->bottom - top) / lineHeight));
        if (fits < lines.size()) {
            lines.resize(fits);
            if (format & DT_END_ELLIPSIS) {
                Line& last = lines.back();
                last.text = layout.Fits(last.text + kEllipsis, available) ? last.text + kEllipsis
                                                                          : layout.EndEllipsis(last.text, available);
                std::erase_if(last.underlined, [&](qsizetype u) { return u >= last.text.size() - kEllipsis.size(); });
            }
        }
    }

    if ((format & DT_MODIFYSTRING) && writable && lines.size() == 1) {
        const std::wstring drawn = lines.front().text.toStdWString();
        const std::size_t n = std::min<std::size_t>(drawn.size(), static_cast<std::size_t>(count) + 4);
        std::wmemcpy(writable, drawn.data(), n);
        if (n < static_cast<std::size_t>(count) + 4)
            writable[n] = 0;
    }

    QPainter* p = PainterFor(dc);
    if (!p)
        return total;
    if (!(format & DT_NOCLIP)) {
        IntersectPainterClip(*p, QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
    }
    const bool fill = dc->state.bkMode == OPAQUE;
    const bool showText = !(format & DT_PREFIXONLY);
    const bool showPrefix = !(format & DT_HIDEPREFIX);
    QRect drawn;
    int y = top;
    for (const Line& line : lines) {
        int x = rect->left + leftMargin;
        // A long line drawn from the box's left and clipped to it shows only its left end: the start of a line whose
        // characters are drawn in their order, the left ends of its visual runs otherwise. The lines under '&'
        // prefixes are placed in the order of the characters, so a line of the other kind that has them is drawn
        // whole.
        QString shown = line.text;
        std::vector<Stretch> stretches;
        int width = -1;
        if (!(format & (DT_NOCLIP | DT_CENTER | DT_RIGHT)) && line.text.size() > kFirstStart &&
            !((format & DT_EXPANDTABS) && line.text.contains(QLatin1Char('\t')))) {
            if (DrawnInOrder(p, line.text)) {
                shown = layout.Shown(line.text, rect->right - x, &width).toString();
            } else if (line.underlined.empty() || !showPrefix) {
                stretches =
                    layout.ShownInVisualOrder(line.text, RightToLeftParagraph(*p, line.text), rect->right - x, &width);
            }
        }
        if (width < 0)
            width = layout.Width(shown);
        if (format & DT_CENTER) {
            x += (available - width) / 2;
        } else if (format & DT_RIGHT) {
            x = rect->right - rightMargin - width;
        }
        if (showText) {
            if ((format & DT_EXPANDTABS) && line.text.contains(QLatin1Char('\t'))) {
                if (fill)
                    p->fillRect(QRect(x, y, width, lineHeight), ToQColor(dc->state.bkColor));
                qsizetype start = 0;
                for (;;) {
                    const qsizetype tab = line.text.indexOf(QLatin1Char('\t'), start);
                    const QString piece = line.text.mid(start, tab < 0 ? -1 : tab - start);
                    DrawTextRun(dc, *p, piece, x + layout.Width(line.text.left(start)), y, false);
                    if (tab < 0)
                        break;
                    start = tab + 1;
                }
            } else if (!stretches.empty()) {
                if (fill)
                    p->fillRect(QRect(x, y, width, fm.ascent() + fm.descent()), ToQColor(dc->state.bkColor));
                DrawStretches(dc, *p, line.text, stretches, x, y + fm.ascent());
            } else {
                DrawTextRun(dc, *p, shown, x, y, fill, width);
            }
        }
        if (showPrefix) {
            for (qsizetype u : line.underlined) {
                // The line goes under the whole cluster that holds the marked character.
                const std::vector<qsizetype> ends = ClusterEnds(shown);
                const auto after = std::upper_bound(ends.begin(), ends.end(), u);
                if (after == ends.end())
                    continue;
                const qsizetype from = after == ends.begin() ? 0 : *(after - 1);
                const qsizetype to = *after;
                const int ux = x + layout.Width(QStringView(shown).left(from));
                const int uw = layout.Width(QStringView(shown).mid(from, to - from));
                p->fillRect(QRect(ux, y + fm.ascent() + fm.underlinePos(), uw, std::max(1, fm.lineWidth())),
                            ToQColor(dc->state.textColor));
            }
        }
        drawn |= QRect(x, y, width, lineHeight);
        y += lineHeight;
    }
    MarkDrawn(dc, drawn.translated(LogicalToDevice(dc, QPoint(0, 0))));
    if (single && (format & (DT_VCENTER | DT_BOTTOM)))
        return top + lineHeight - rect->top;
    return total;
}

}  // namespace

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    return DrawTextImpl(dc, text, count, rect, format, nullptr, nullptr);
}

int DrawTextExW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params) {
    if (params && params->cbSize != sizeof(DRAWTEXTPARAMS))
        return 0;
    return DrawTextImpl(dc, text, count, rect, format, params, text);
}
