// Text output at a point (TextOut, ExtTextOut) and the DC's text attributes.
#include <QFontMetrics>
#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>
#include <climits>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/TextShaper.h"
#include "platform/gdi/VisualLine.h"
#include "platform/base/TextBoundaries.h"

using namespace platform::detail;

namespace {

// One character's advance is the glyph's own, read without shaping the text; text is drawn a character at a time
// often enough for shaping it once more to show.
int AdvanceOf(HDC dc, const QFontMetrics& fm, const QString& text) {
    if (text.size() == 1 && !text[0].isSurrogate())
        return fm.horizontalAdvance(text[0]);
    return CurrentShaper(dc).Advance(text);
}

}  // namespace

QRect platform::detail::DrawTextRun(HDC dc, QPainter& p, const QString& text, int left, int top, bool fillBackground,
                                    int knownWidth) {
    QFontMetrics fm(CurrentFont(dc));
    const QRect cell(left, top, knownWidth >= 0 ? knownWidth : AdvanceOf(dc, fm, text), fm.ascent() + fm.descent());
    if (fillBackground && !cell.isEmpty())
        p.fillRect(cell, ToQColor(dc->state.bkColor));
    if (!text.isEmpty()) {
        p.setPen(ToQColor(dc->state.textColor));
        CurrentShaper(dc).Draw(p, QPointF(left, top + fm.ascent()), text);
    }
    return cell;
}

void platform::detail::IntersectPainterClip(QPainter& p, const QRect& logical) {
    p.setClipRect(logical, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

namespace {

// The top-left corner of a text cell for the reference point and the DC's alignment.
QPoint CellOrigin(HDC dc, int x, int y, int width) {
    QFontMetrics fm(CurrentFont(dc));
    const UINT align = dc->state.textAlign;
    int left = x;
    if ((align & TA_CENTER) == TA_CENTER) {
        left = x - width / 2;
    } else if (align & TA_RIGHT) {
        left = x - width;
    }
    int top = y;
    if ((align & TA_BASELINE) == TA_BASELINE) {
        top = y - fm.ascent();
    } else if (align & TA_BOTTOM) {
        top = y - (fm.ascent() + fm.descent());
    }
    return QPoint(left, top);
}

// A character that is drawn on its own the way it would be drawn among others of its script: left to right, read as
// a whole code point, no mark that joins the one before, nothing that is not a character on its own.
bool PlainCharacter(char32_t c) {
    const QChar::Direction direction = QChar::direction(c);
    const QChar::Category category = QChar::category(c);
    return direction != QChar::DirR && direction != QChar::DirAL && direction != QChar::DirAN &&
           category != QChar::Mark_NonSpacing && category != QChar::Mark_Enclosing &&
           category != QChar::Mark_SpacingCombining && category != QChar::Other_Format &&
           category != QChar::Other_Surrogate;
}

// Plain characters shaped together stay at most this many to a stretch: where their glyphs come from several fonts,
// each font's run is asked back by its characters, which costs what the stretch holds.
constexpr std::size_t kLongestStretch = 256;

// Characters at the given advances from the cell at (left, top), a grapheme cluster at a time: a cluster is shaped
// whole and drawn where its first unit goes, and its advance is the sum of its units'. Neighbouring clusters of one
// plain character each and one script are shaped once and their glyphs put where their characters go, which looks as
// drawing them one at a time does; a stretch whose glyphs are not one per character, and any other cluster, is drawn a
// cluster at a time.
void DrawSpacedText(HDC dc, QPainter& p, const QString& text, const INT* dx, int left, int top) {
    const QFont& font = CurrentFont(dc);
    const QFontMetrics fm(font);
    const qreal baseline = top + fm.ascent();
    // Glyph runs carry no lines; underlined or struck text keeps each character's own line.
    const bool lines = font.underline() || font.strikeOut() || font.overline();
    const std::vector<std::size_t> ends = platform::GraphemeEndsUtf16(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
    // A cluster of one unit, a character drawn on its own as among others of its script.
    const auto plainAt = [&](std::size_t cluster) {
        const qsizetype start = cluster == 0 ? 0 : qsizetype(ends[cluster - 1]);
        return qsizetype(ends[cluster]) == start + 1 && PlainCharacter(text[start].unicode()) &&
               text[start] != QLatin1Char(' ');
    };
    bool penSet = false;
    const auto setPen = [&] {
        if (!penSet) {
            p.setPen(ToQColor(dc->state.textColor));
            penSet = true;
        }
    };
    int x = left;
    std::size_t cluster = 0;
    while (cluster < ends.size()) {
        const qsizetype start = cluster == 0 ? 0 : qsizetype(ends[cluster - 1]);
        if (!lines && ends[cluster] == std::size_t(start) + 1 && text[start] == QLatin1Char(' ')) {
            // A space leaves no ink.
            x += dx[start];
            ++cluster;
            continue;
        }
        std::size_t last = cluster + 1;  // one past the stretch's last cluster
        if (plainAt(cluster)) {
            const QChar::Script script = text[start].script();
            while (last < ends.size() && last - cluster < kLongestStretch && plainAt(last) &&
                   text[qsizetype(ends[last - 1])].script() == script)
                ++last;
        }
        const qsizetype end = qsizetype(ends[last - 1]);
        // A stretch's characters are its units, one cluster each. Its glyphs are drawn at their cells: all of them
        // (whole), or with more than one run those whose unit k has drawn[k].
        bool whole = false;
        std::vector<bool> drawn;
        if (last - cluster > 1 && !lines) {
            QTextLayout layout(text.mid(start, end - start), font);
            // Its glyphs are asked for after it is laid out: kept, they are not shaped a second time.
            layout.setCacheEnabled(true);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            layout.endLayout();
            // The line's runs stand in the order they are drawn, which in a left-to-right stretch is the text's. A
            // run holds the glyphs of one font; the layout's own list would gather each font's glyphs into one run.
            const QList<QGlyphRun> runs = line.glyphRuns();
            qsizetype glyphs = 0;
            for (const QGlyphRun& run : runs)
                glyphs += run.glyphIndexes().size();
            if (glyphs == end - start && runs.size() == 1) {
                QGlyphRun run = runs.front();
                QList<QPointF> positions;
                positions.reserve(glyphs);
                int cx = x;
                for (qsizetype k = start; k < end; ++k) {
                    positions.append(QPointF(cx, baseline));
                    cx += dx[k];
                }
                setPen();
                run.setPositions(positions);
                p.drawGlyphRun(QPointF(0, 0), run);
                whole = true;
            } else if (glyphs == end - start) {
                drawn.assign(std::size_t(end - start), false);
                int cx = x;
                qsizetype k = 0;
                for (QGlyphRun run : runs) {
                    const qsizetype count = run.glyphIndexes().size();
                    // Where letters come from more than one font, a run is drawn at its characters' cells only when
                    // those characters give exactly its glyphs; else they are drawn one at a time.
                    const QList<QGlyphRun> asked = line.glyphRuns(int(k), int(count));
                    const bool own = asked.size() == 1 && asked.front().rawFont() == run.rawFont() &&
                                     asked.front().glyphIndexes() == run.glyphIndexes();
                    QList<QPointF> positions;
                    positions.reserve(count);
                    for (qsizetype g = 0; g < count; ++g) {
                        positions.append(QPointF(cx, baseline));
                        drawn[std::size_t(k)] = own;
                        cx += dx[start + k++];
                    }
                    if (own) {
                        setPen();
                        run.setPositions(positions);
                        p.drawGlyphRun(QPointF(0, 0), run);
                    }
                }
            }
        }
        for (qsizetype from = start; cluster < last; ++cluster) {
            const qsizetype to = qsizetype(ends[cluster]);
            if (!whole && (drawn.empty() || !drawn[std::size_t(from - start)]))
                DrawTextRun(dc, p, text.mid(from, to - from), x, top, false);
            for (; from < to; ++from)
                x += dx[from];
        }
    }
}

// Whether each unit of the text is a grapheme cluster of its own, as it is among letters of most scripts: no unit is
// half a pair, a mark, a format character, a Hangul jamo, a prepended sign, a line end, or one of the few letters
// that join the cluster before them, whose clusters take more.
bool UnitsStandAlone(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        if (c.isSurrogate() || u == u'\r' || (u >= 0x1100 && u <= 0x11FF) || (u >= 0xA960 && u <= 0xA97F) ||
            (u >= 0xD7B0 && u <= 0xD7FF) || u == 0x0D4E || u == 0x0E33 || u == 0x0EB3 || u == 0xFF9E || u == 0xFF9F)
            return false;
        switch (c.category()) {
            case QChar::Mark_NonSpacing:
            case QChar::Mark_SpacingCombining:
            case QChar::Mark_Enclosing:
            case QChar::Other_Format:
                return false;
            default:
                return true;
        }
    });
}

// Characters at the given advances from the cell at (left, top), each on its own in the order given: nothing is put in
// another order or shaped with its neighbours, as for text whose order and forms the caller has settled. A character
// drawn with one glyph alone is drawn from that glyph, kept by the font; any other cluster, and text with a line
// along it, is drawn a cluster at a time.
void DrawApartText(HDC dc, QPainter& p, const QString& text, const INT* dx, int left, int top) {
    const QFont& font = CurrentFont(dc);
    const qreal baseline = top + QFontMetrics(font).ascent();
    const bool lines = font.underline() || font.strikeOut() || font.overline();
    const TextShaper& shaper = CurrentShaper(dc);
    std::vector<std::size_t> ends;
    if (UnitsStandAlone(text)) {
        ends.resize(std::size_t(text.size()));
        for (std::size_t i = 0; i < ends.size(); ++i)
            ends[i] = i + 1;
    } else {
        ends = platform::GraphemeEndsUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                               static_cast<std::size_t>(text.size())));
    }
    p.setPen(ToQColor(dc->state.textColor));
    QRawFont current;
    std::vector<quint32> indexes;
    std::vector<QPointF> positions;
    const auto flush = [&] {
        if (indexes.empty())
            return;
        QGlyphRun run;
        run.setRawFont(current);
        run.setRawData(indexes.data(), positions.data(), int(indexes.size()));
        p.drawGlyphRun(QPointF(0, 0), run);
        indexes.clear();
        positions.clear();
    };
    int x = left;
    qsizetype start = 0;
    for (const std::size_t clusterEnd : ends) {
        const qsizetype end = qsizetype(clusterEnd);
        const QStringView cluster = QStringView(text).mid(start, end - start);
        char32_t c = cluster.front().unicode();
        if (cluster.size() == 2 && cluster[0].isHighSurrogate() && cluster[1].isLowSurrogate())
            c = QChar::surrogateToUcs4(cluster[0], cluster[1]);
        const bool single = cluster.size() == (c > 0xFFFF ? 2 : 1);
        QRawFont glyphFont;
        quint32 index = 0;
        QPointF offset;
        if (!lines && single && shaper.LoneGlyph(c, &glyphFont, &index, &offset)) {
            if (!(glyphFont == current)) {
                flush();
                current = glyphFont;
            }
            indexes.push_back(index);
            positions.push_back(QPointF(x, baseline) + offset);
        } else if (!(single && c == U' ' && !lines)) {
            flush();
            DrawTextRun(dc, p, cluster.toString(), x, top, false);
        }
        for (; start < end; ++start)
            x += dx[start];
    }
    flush();
}

// Characters at the given advances from the cell at (left, top) in the visual order of the bidirectional algorithm,
// each run of one direction shaped as one: the way the desktop draws a line that holds right-to-left text.
void DrawVisualText(HDC dc, QPainter& p, const QString& text, const INT* dx, int left, int top, bool rightToLeft) {
    const QFont& font = CurrentFont(dc);
    const VisualLine line(font, text, rightToLeft ? 1 : 0, VisualLine::Use::Draw);
    std::vector<int> cells;
    cells.reserve(line.Ends().size());
    qsizetype from = 0;
    for (const qsizetype end : line.Ends()) {
        long long cell = 0;
        for (; from < end; ++from)
            cell += dx[from];
        cells.push_back(int(std::clamp<long long>(cell, INT_MIN, INT_MAX)));
    }
    p.setPen(ToQColor(dc->state.textColor));
    line.Draw(p, left, top + QFontMetrics(font).ascent(), cells);
}

// With advances, text that holds right-to-left text or is read right to left (visual) is drawn in visual order.
BOOL TextOutAt(HDC dc, int x, int y, UINT options, const RECT* rect, const QString& text, const INT* dx,
               bool visual = false) {
    QPainter* p = PainterFor(dc);
    if (!p)
        return FALSE;
    const bool updateCp = dc->state.textAlign & TA_UPDATECP;
    if (updateCp) {
        x = dc->state.currentPos.x;
        y = dc->state.currentPos.y;
    }
    QRect drawn;
    if (rect && (options & ETO_OPAQUE)) {
        const QRect box = QRect(QPoint(std::min(rect->left, rect->right), std::min(rect->top, rect->bottom)),
                                QPoint(std::max(rect->left, rect->right) - 1, std::max(rect->top, rect->bottom) - 1));
        if (!box.isEmpty()) {
            p->fillRect(box, ToQColor(dc->state.bkColor));
            drawn |= box;
        }
    }
    if (rect && (options & ETO_CLIPPED)) {
        IntersectPainterClip(*p, QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
    }
    const bool fillBackground = dc->state.bkMode == OPAQUE && !(options & ETO_OPAQUE);
    QFontMetrics fm(CurrentFont(dc));
    int width = 0;
    if (dx) {
        for (qsizetype i = 0; i < text.size(); ++i)
            width += dx[i];
    } else {
        width = AdvanceOf(dc, fm, text);
    }
    const GdiFont* gdiFont = FontOf(dc->state.font);
    const int escapement = gdiFont ? gdiFont->logFont.lfEscapement : 0;
    const QPoint reference(x, y);
    if (escapement != 0) {
        // Rotated text turns around the reference point, counter-clockwise in tenths of a degree.
        p->translate(x, y);
        p->rotate(-escapement / 10.0);
        x = 0;
        y = 0;
    }
    const QPoint origin = CellOrigin(dc, x, y, width);
    if (dx) {
        int pos = origin.x();
        if (fillBackground)
            p->fillRect(QRect(origin, QSize(width, fm.ascent() + fm.descent())), ToQColor(dc->state.bkColor));
        if (options & ETO_IGNORELANGUAGE) {
            DrawApartText(dc, *p, text, dx, pos, origin.y());
        } else if (visual) {
            DrawVisualText(dc, *p, text, dx, pos, origin.y(),
                           (options & ETO_RTLREADING) || (dc->state.textAlign & TA_RTLREADING));
        } else {
            DrawSpacedText(dc, *p, text, dx, pos, origin.y());
        }
        drawn |= QRect(origin, QSize(width, fm.ascent() + fm.descent()));
    } else {
        drawn |= DrawTextRun(dc, *p, text, origin.x(), origin.y(), fillBackground);
    }
    if (escapement != 0) {
        const int r = width + fm.ascent() + fm.descent();
        drawn = QRect(reference - QPoint(r, r), QSize(2 * r, 2 * r));
    }
    if (updateCp) {
        const UINT align = dc->state.textAlign;
        if ((align & TA_CENTER) != TA_CENTER) {
            dc->state.currentPos.x = reference.x() + ((align & TA_RIGHT) ? -width : width);
        }
    }
    MarkDrawn(dc, drawn.translated(LogicalToDevice(dc, QPoint(0, 0))));
    return TRUE;
}

}  // namespace

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
    if (!IsLiveDc(dc) || count < 0 || (!text && count > 0))
        return FALSE;
    return TextOutAt(dc, x, y, 0, nullptr, QString::fromWCharArray(text, count), nullptr);
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
    if (!IsLiveDc(dc) || (!text && count > 0))
        return FALSE;
    if (dx && count > 0) {
        // Advances are given per wide character; keep them per UTF-16 unit for the run.
        QString s;
        std::vector<INT> advances;
        // Right-to-left text, or text read right to left, is put in visual order, unless the caller has put it in
        // the order it is drawn in.
        bool visual =
            !(options & ETO_IGNORELANGUAGE) && ((options & ETO_RTLREADING) || (dc->state.textAlign & TA_RTLREADING));
        s.reserve(qsizetype(count));
        advances.reserve(count);
        for (UINT i = 0; i < count; ++i) {
            const auto c = static_cast<char32_t>(text[i]);
            const qsizetype at = s.size();
            if (c < 0xD800 || (c > 0xDFFF && c <= 0xFFFF))
                s += QChar(static_cast<char16_t>(c));
            else
                s += QString::fromWCharArray(text + i, 1);
            // A character of two units gives its advance to the first.
            advances.push_back(dx[i]);
            if (s.size() - at == 2)
                advances.push_back(0);
            visual = visual || (!(options & ETO_IGNORELANGUAGE) && ReadsRightToLeft(c));
        }
        return TextOutAt(dc, x, y, options, rect, s, advances.data(), visual);
    }
    return TextOutAt(dc, x, y, options, rect, QString::fromWCharArray(text, static_cast<qsizetype>(count)), nullptr);
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    if (!IsLiveDc(dc))
        return CLR_INVALID;
    const COLORREF old = dc->state.textColor;
    dc->state.textColor = color & 0x00FFFFFF;
    return old;
}

COLORREF GetTextColor(HDC dc) {
    return IsLiveDc(dc) ? dc->state.textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    if (!IsLiveDc(dc))
        return CLR_INVALID;
    const COLORREF old = dc->state.bkColor;
    dc->state.bkColor = color & 0x00FFFFFF;
    return old;
}

COLORREF GetBkColor(HDC dc) {
    return IsLiveDc(dc) ? dc->state.bkColor : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
    if (!IsLiveDc(dc) || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const int old = dc->state.bkMode;
    dc->state.bkMode = mode;
    return old;
}

int GetBkMode(HDC dc) {
    return IsLiveDc(dc) ? dc->state.bkMode : 0;
}

UINT SetTextAlign(HDC dc, UINT align) {
    if (!IsLiveDc(dc))
        return GDI_ERROR;
    const UINT old = dc->state.textAlign;
    dc->state.textAlign = align;
    return old;
}

UINT GetTextAlign(HDC dc) {
    return IsLiveDc(dc) ? dc->state.textAlign : GDI_ERROR;
}
