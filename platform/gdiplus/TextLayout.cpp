#include "platform/gdiplus/TextLayout.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "platform/base/TextBoundaries.h"
#include "platform/gdi/TextShaper.h"

namespace Gdiplus::detail {

namespace {

constexpr qreal kUnbounded = 1e7;
const QChar kEllipsis(0x2026);

struct RawLine {
    int start;
    int length;
    int paragraphEnd;
};

QString RemoveHotkeyPrefixes(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

QString WithoutTrailingSpaces(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

QTextOption LineOption(bool rightToLeft, bool wrap) {
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    return option;
}

// Where a start of the text may end for a search that looks at no more than a start of it: the length of the first
// `limit` units, moved back to the start of the grapheme cluster it would cut (a part of a cluster can be wider than
// the whole, as the people of a family drawn apart are).
qsizetype StartLength(QStringView text, qsizetype limit) {
    if (limit >= text.size())
        return text.size();
    return qsizetype(platform::GraphemeStartUtf16(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())),
        std::size_t(limit)));
}

// The first start a growing search looks at: about what a line of a narrow box shows.
constexpr qsizetype kFirstStart = 64;

class Trimmer {
public:
    Trimmer(const platform::detail::TextShaper& shaper, qreal scale) : shaper_(shaper), scale_(scale) {}

    qreal Width(QStringView text) const { return shaper_.AdvanceF(text) * scale_; }

    // Cuts text to fit the width the way the trimming mode says; forced adds the ellipsis even when all of the
    // text fits, because more text follows that is not shown. The searches look at a start of the text that grows
    // until it no longer fits, so they cost what the width shows, not what the text holds.
    QString Trim(QStringView text, qreal avail, StringTrimming mode, bool forced) const {
        if (mode == StringTrimmingNone || (!forced && Fits(text, avail)))
            return text.toString();
        switch (mode) {
            case StringTrimmingCharacter:
                return Prefix(text, avail, &Graphemes, QString());
            case StringTrimmingWord: {
                QString cut = Prefix(text, avail, &WordEnds, QString());
                return cut.isEmpty() ? Prefix(text, avail, &Graphemes, QString()) : cut;
            }
            case StringTrimmingEllipsisWord: {
                QString cut = Prefix(text, avail, &WordEnds, QString(kEllipsis));
                return cut.isEmpty() ? Prefix(text, avail, &Graphemes, QString(kEllipsis)) : cut;
            }
            case StringTrimmingEllipsisPath:
                if (!forced)
                    return Middle(text, avail);
                [[fallthrough]];
            case StringTrimmingEllipsisCharacter:
            default:
                return Prefix(text, avail, &Graphemes, QString(kEllipsis));
        }
    }

private:
    using Cuts = std::vector<int> (*)(QStringView part, bool whole);

    // Whether all of the text fits: a start that is already too wide answers for the whole.
    bool Fits(QStringView text, qreal avail) const {
        for (qsizetype limit = kFirstStart;; limit *= 2) {
            const qsizetype length = StartLength(text, limit);
            const bool fits = Width(text.left(length)) <= avail + 1e-3;
            if (!fits || length == text.size())
                return fits;
        }
    }
    // The grapheme ends of a start of the text; where the start is not the whole text its own end is no cut.
    static std::vector<int> Graphemes(QStringView part, bool whole) {
        std::vector<int> cuts;
        const std::u16string_view units(reinterpret_cast<const char16_t*>(part.utf16()),
                                        static_cast<std::size_t>(part.size()));
        for (std::size_t end : platform::GraphemeEndsUtf16(units))
            cuts.push_back(int(end));
        if (!whole && !cuts.empty() && cuts.back() == int(part.size()))
            cuts.pop_back();
        return cuts;
    }
    // The middle of the text replaced by an ellipsis: as many clusters kept from its start as from its end (one
    // more from the start), as many as fit. Neither half can hold more clusters than the longest start that fits
    // alone, so no candidate is longer than about twice what the width shows.
    QString Middle(QStringView text, qreal avail) const {
        const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
        const std::vector<std::size_t> ends = platform::GraphemeEndsUtf16(units);
        const qsizetype fitting = Prefix(text, avail, &Graphemes, QString()).size();
        const int count = int(ends.size());
        const int most = std::min(count, 2 * int(std::upper_bound(ends.begin(), ends.end(), std::size_t(fitting)) -
                                                  ends.begin()) + 1);
        const auto candidate = [&](int kept) {
            const int head = (kept + 1) / 2, tail = kept / 2;
            const qsizetype headEnd = head == 0 ? 0 : qsizetype(ends[std::size_t(head - 1)]);
            const qsizetype tailStart = tail == 0 ? text.size() : qsizetype(ends[std::size_t(count - tail - 1)]);
            return text.left(headEnd).toString() + kEllipsis + text.mid(tailStart).toString();
        };
        int lo = 0, hi = most, best = -1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (Width(candidate(mid)) <= avail + 1e-3) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return best < 0 ? QString() : candidate(best);
    }
    // Positions just after a word: the next character is a space or the text ends.
    static std::vector<int> WordEnds(QStringView part, bool whole) {
        std::vector<int> cuts;
        for (qsizetype i = 1; i <= part.size(); ++i) {
            if (!part[i - 1].isSpace() && (i == part.size() ? whole : part[i].isSpace()))
                cuts.push_back(int(i));
        }
        return cuts;
    }
    // The longest cut (plus suffix) that fits; empty when none does. The cuts are sought in a start of the text
    // that doubles until it is too wide itself: no cut beyond it can fit then.
    QString Prefix(QStringView text, qreal avail, Cuts cutsOf, const QString& suffix) const {
        std::vector<int> cuts;
        for (qsizetype limit = kFirstStart;; limit *= 2) {
            const qsizetype length = StartLength(text, limit);
            const bool whole = length == text.size();
            cuts = cutsOf(text.left(length), whole);
            if (whole || Width(text.left(length).toString() + suffix) > avail + 1e-3)
                break;
        }
        int lo = 0, hi = int(cuts.size()) - 1, best = -1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            const QString candidate = WithoutTrailingSpaces(text.left(cuts[mid]).toString()) + suffix;
            if (Width(candidate) <= avail + 1e-3) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        if (best < 0)
            return suffix.isEmpty() || Width(suffix) > avail + 1e-3 ? QString() : suffix;
        return WithoutTrailingSpaces(text.left(cuts[best]).toString()) + suffix;
    }

    const platform::detail::TextShaper& shaper_;
    qreal scale_;
};

int CodepointsIn(const QString& text, int units) {
    int count = 0;
    for (int i = 0; i < units && i < text.size(); ++i) {
        if (!text[i].isLowSurrogate())
            ++count;
    }
    return count;
}

// Lays out one line of text on its own, for drawing, outlines and caret positions.
void SingleLine(QTextLayout& layout, const TextLayoutResult& result, const QString& text) {
    layout.setText(text);
    layout.setFont(result.font);
    layout.setTextOption(LineOption(result.rightToLeft, false));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(kUnbounded);
    layout.endLayout();
}

bool EndsLine(QChar c) {
    return platform::EndsLine(c.unicode());
}

// Where the line that a box of one line shows starts: the first line that holds more than white space. Lines before
// it would show nothing; where every line is blank, the first is shown.
qsizetype FirstShownLine(const QString& text) {
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (EndsLine(text[i]))
            lineStart = i + 1;
        else if (!text[i].isSpace())
            return lineStart;
    }
    return 0;
}

// The lines of a paragraph wrapped at the width (toolkit units), no more than wanted in all. The toolkit lays out a
// piece of the paragraph at a time, about what the lines asked for hold: a line counts only when it ends well before
// the end of its piece (where the rest of the paragraph could still change the break), else the piece doubles.
void LayOutWrapped(const QString& text, qsizetype pos, qsizetype end, const QFont& font, const QTextOption& option,
                   qreal width, std::size_t wanted, std::vector<RawLine>& raw) {
    // Breaks and shaping look a few characters ahead at most.
    constexpr qsizetype kLookAhead = 16;
    const qreal perCharacter = std::max<qreal>(1, QFontMetricsF(font).averageCharWidth());
    qsizetype piece = std::max<qsizetype>(256, qsizetype(std::min<qreal>(width / perCharacter, 1e6)) * 2);
    QTextLayout layout;
    layout.setFont(font);
    layout.setTextOption(option);
    while (pos < end && raw.size() < wanted) {
        qsizetype to = StartLength(QStringView(text).mid(pos, end - pos), piece) + pos;
        const bool last = to == end;
        layout.setText(text.mid(pos, to - pos));
        layout.beginLayout();
        qsizetype next = pos;
        for (QTextLine line = layout.createLine(); line.isValid() && raw.size() < wanted; line = layout.createLine()) {
            line.setLineWidth(width);
            const qsizetype lineEnd = pos + line.textStart() + line.textLength();
            if (!last && lineEnd + kLookAhead > to)
                break;
            raw.push_back({int(pos + line.textStart()), line.textLength(), int(end)});
            next = lineEnd;
        }
        layout.endLayout();
        if (next == pos && !last)
            piece *= 2;
        if (last && next == pos)
            break;  // nothing more to lay out (cannot happen for text that is not empty)
        pos = next;
    }
}

// Where the toolkit's layout of a line must be put for the line to stand on the baseline of the font it was asked
// for. The toolkit puts a line's baseline as low as the tallest font that draws any of its characters reaches up (a
// Tamil or Myanmar word in a Korean face), and higher where other fonts draw all of them; the platform keeps the
// face's baseline, sets the other fonts' glyphs on it and lets the clip cut what rises above the box.
QPointF LayoutOrigin(const QTextLayout& layout, QPointF topLeft, qreal ascent) {
    return topLeft + QPointF(0, ascent - layout.lineAt(0).ascent());
}

}  // namespace

TextLayoutResult LayOutText(const TextLayoutRequest& request) {
    TextLayoutResult result;
    const StringFormat* format = request.format ? request.format : StringFormat::GenericDefault();
    const INT flags = format->GetFormatFlags();
    const FontFamily& family = request.family ? *request.family : *FontFamily::GenericSansSerif();
    result.font = QtFont(family, request.style, REAL(request.emSize), &result.scale);
    if (!request.antialias)
        result.font.setStyleStrategy(QFont::NoAntialias);
    result.shaper = platform::detail::TextShaper::Of(result.font);
    const qreal s = result.scale;
    QFontMetricsF metrics(result.font);
    // Lines are spaced by the font's design metrics, as the platform spaces them (and as Font::GetHeight says).
    result.lineSpacing = request.emSize * LineSpacingPerEm(family, request.style);
    result.ascent = metrics.ascent() * s;
    result.rightToLeft = (flags & StringFormatFlagsDirectionRightToLeft) != 0;
    result.text = format->GetHotkeyPrefix() == HotkeyPrefixNone ? request.text : RemoveHotkeyPrefixes(request.text);
    const QString& text = result.text;

    const qreal pad = format->IsTypographic() ? 0.0 : request.emSize / 6.0;
    const QRectF& box = request.layout;
    const bool boundedW = !request.fromPoint && box.width() > 0;
    const bool boundedH = !request.fromPoint && box.height() > 0;
    const qreal avail = boundedW ? std::max(0.0, box.width() - 2 * pad) : kUnbounded;
    const bool wrap = boundedW && !(flags & StringFormatFlagsNoWrap);
    const bool trailingSpaces = (flags & StringFormatFlagsMeasureTrailingSpaces) != 0;

    // Lines below the box are not laid out: one more than the box shows tells that the text goes on.
    std::size_t wanted = std::numeric_limits<std::size_t>::max();
    int fitting = std::numeric_limits<int>::max();
    if (boundedH && result.lineSpacing > 0) {
        const qreal fit = box.height() / result.lineSpacing;
        // Without LineLimit the last line may show in part, as on the platform.
        fitting = std::max(
            0, (flags & StringFormatFlagsLineLimit) ? int(std::floor(fit + 0.02)) : int(std::ceil(fit - 0.02)));
        wanted = std::size_t(fitting) + 1;
    }

    // Paragraphs end at CR LF and at every other end of a line (LF, CR, a line or paragraph separator...); each is
    // broken into lines at the available width. A box of one line starts at the first line that has something to show;
    // when more lines follow it, it ends in an ellipsis as any cut last line does.
    std::vector<RawLine> raw;
    for (qsizetype pos = fitting == 1 ? FirstShownLine(text) : 0; pos <= text.size() && raw.size() < wanted;) {
        qsizetype end = pos;
        while (end < text.size() && !EndsLine(text[end]))
            ++end;
        if (end == pos || !wrap) {
            raw.push_back({int(pos), int(end - pos), int(end)});
        } else {
            LayOutWrapped(text, pos, end, result.font, LineOption(result.rightToLeft, true), avail / s, wanted, raw);
        }
        if (end >= text.size())
            break;
        pos = end +
              ((text[end] == QLatin1Char('\r') && end + 1 < text.size() && text[end + 1] == QLatin1Char('\n')) ? 2 : 1);
        if (pos >= text.size())
            break;  // a final line break starts no new line
    }
    if (text.isEmpty())
        raw.clear();

    const int visible = std::min(fitting, int(raw.size()));
    const bool cut = visible < int(raw.size());
    const StringTrimming trimming = format->GetTrimming();

    StringAlignment align = format->GetAlignment();
    if (result.rightToLeft && align != StringAlignmentCenter) {
        align = align == StringAlignmentNear ? StringAlignmentFar : StringAlignmentNear;
    }
    Trimmer trimmer(*result.shaper, s);
    for (int i = 0; i < visible; ++i) {
        const RawLine& r = raw[i];
        TextLine line;
        line.start = r.start;
        line.length = r.length;
        const QStringView all(text);
        QString shown;
        if (i == visible - 1 && cut && trimming != StringTrimmingNone) {
            shown = trimmer.Trim(all.mid(r.start, r.paragraphEnd - r.start), avail, trimming, true);
        } else if (!wrap && boundedW && trimming != StringTrimmingNone) {
            shown = trimmer.Trim(all.mid(r.start, r.length), avail, trimming, false);
        } else {
            shown = text.mid(r.start, r.length);
        }
        line.text = trailingSpaces ? shown : WithoutTrailingSpaces(shown);
        line.width = trimmer.Width(line.text);
        result.lines.push_back(line);
    }

    const qreal total = visible * result.lineSpacing;
    qreal top = box.y();
    if (boundedH) {
        if (format->GetLineAlignment() == StringAlignmentCenter)
            top = box.y() + (box.height() - total) / 2;
        if (format->GetLineAlignment() == StringAlignmentFar)
            top = box.y() + box.height() - total;
    } else {
        if (format->GetLineAlignment() == StringAlignmentCenter)
            top = box.y() - total / 2;
        if (format->GetLineAlignment() == StringAlignmentFar)
            top = box.y() - total;
    }
    qreal left = kUnbounded, right = -kUnbounded;
    for (int i = 0; i < visible; ++i) {
        TextLine& line = result.lines[i];
        qreal x;
        if (boundedW) {
            x = align == StringAlignmentNear     ? box.x() + pad
                : align == StringAlignmentCenter ? box.x() + pad + (avail - line.width) / 2
                                                 : box.x() + box.width() - pad - line.width;
        } else {
            x = align == StringAlignmentNear     ? box.x() + pad
                : align == StringAlignmentCenter ? box.x() - line.width / 2
                                                 : box.x() - pad - line.width;
        }
        line.topLeft = QPointF(x, top + i * result.lineSpacing);
        left = std::min(left, x);
        right = std::max(right, x + line.width);
    }
    result.bounds = visible == 0 ? QRectF(box.x(), top, 0, 0) : QRectF(left - pad, top, right - left + 2 * pad, total);

    if ((boundedW || boundedH) && !(flags & StringFormatFlagsNoClip)) {
        result.clip = true;
        result.clipRect = QRectF(boundedW ? box.x() : -kUnbounded, boundedH ? box.y() : -kUnbounded,
                                 boundedW ? box.width() : 2 * kUnbounded, boundedH ? box.height() : 2 * kUnbounded);
    }
    result.linesFilled = visible;
    if (visible > 0) {
        const RawLine& last = raw[visible - 1];
        int end = last.start + last.length;
        if (visible == int(raw.size()))
            end = int(text.size());
        result.codepointsFitted = CodepointsIn(text, end);
    }
    return result;
}

void DrawLaidOutText(QPainter& painter, const TextLayoutResult& layout) {
    const qreal s = layout.scale;
    painter.save();
    if (s != 1)
        painter.scale(s, s);
    QTextLayout textLayout;
    const platform::detail::TextShaper& shaper = *layout.shaper;
    const qreal ascent = QFontMetricsF(layout.font).ascent();
    for (const TextLine& line : layout.lines) {
        if (line.text.isEmpty())
            continue;
        const QPointF topLeft(line.topLeft.x() / s, line.topLeft.y() / s);
        // A line of emoji is drawn from what is kept of them where that draws what the line layout draws; it stands
        // on the face's baseline all the same.
        qreal keptAscent = 0;
        if (s == 1 && !layout.rightToLeft && shaper.LineAscent(line.text, &keptAscent)) {
            shaper.Draw(painter, topLeft + QPointF(0, ascent), line.text);
            continue;
        }
        SingleLine(textLayout, layout, line.text);
        textLayout.draw(&painter, LayoutOrigin(textLayout, topLeft, ascent));
    }
    painter.restore();
}

QPainterPath LaidOutTextPath(const TextLayoutResult& layout) {
    const qreal s = layout.scale;
    QPainterPath path;
    QTextLayout textLayout;
    QFontMetricsF metrics(layout.font);
    for (const TextLine& line : layout.lines) {
        if (line.text.isEmpty())
            continue;
        SingleLine(textLayout, layout, line.text);
        const QPointF topLeft(line.topLeft.x() / s, line.topLeft.y() / s);
        const QPointF origin = LayoutOrigin(textLayout, topLeft, metrics.ascent());
        for (const QGlyphRun& run : textLayout.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size(); ++g) {
                path.addPath(raw.pathForGlyph(glyphs[g]).translated(origin + positions[g]));
            }
        }
        const qreal baseline = topLeft.y() + metrics.ascent();
        const qreal width = line.width / s;
        if (layout.font.underline()) {
            path.addRect(QRectF(topLeft.x(), baseline + metrics.underlinePos() - metrics.lineWidth() / 2, width,
                                metrics.lineWidth()));
        }
        if (layout.font.strikeOut()) {
            path.addRect(QRectF(topLeft.x(), baseline - metrics.strikeOutPos() - metrics.lineWidth() / 2, width,
                                metrics.lineWidth()));
        }
    }
    if (s != 1)
        path = QTransform::fromScale(s, s).map(path);
    return path;
}

std::vector<QRectF> CharacterBoxes(const TextLayoutResult& layout, int first, int count) {
    std::vector<QRectF> boxes;
    const int end = first + count;
    QTextLayout textLayout;
    for (const TextLine& line : layout.lines) {
        const int from = std::max(first, line.start);
        const int to = std::min(end, line.start + int(line.text.size()));
        if (from >= to)
            continue;
        SingleLine(textLayout, layout, line.text);
        const QTextLine qline = textLayout.lineAt(0);
        const qreal x1 = qline.cursorToX(from - line.start) * layout.scale;
        const qreal x2 = qline.cursorToX(to - line.start) * layout.scale;
        boxes.emplace_back(line.topLeft.x() + std::min(x1, x2), line.topLeft.y(), std::fabs(x2 - x1),
                           layout.lineSpacing);
    }
    return boxes;
}

}  // namespace Gdiplus::detail
