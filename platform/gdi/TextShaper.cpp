#include "platform/gdi/TextShaper.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/base/TextBoundaries.h"
#include "platform/base/TextDirection.h"
#include "platform/gdi/FontFace.h"

namespace platform::detail {

// What is kept of an emoji cluster in one font.
struct ShapedCluster {
    bool apart = false;  // shaped apart from the text around it
    qreal advance = 0;
    bool shaped = false;      // glyphs and ascent below are known
    QList<QGlyphRun> glyphs;  // placed from the baseline's left end
    qreal ascent = 0;         // of a line that holds the cluster alone
};

namespace {

// Texts longer than this are measured, never kept: what a line of a box shows is far shorter.
constexpr qsizetype kLongestKept = 512;
// Entries of each table; a full table starts again empty.
constexpr qsizetype kMostKept = 2048;
// Characters whose glyphs each shaper keeps; a full table starts again empty.
constexpr std::size_t kMostLoneGlyphs = 1024;
// Fonts whose shapers are kept for the next font of the same look; a shaper lives on while a font uses it.
constexpr qsizetype kMostShapers = 256;

struct Kept {
    std::mutex lock;
    QHash<QString, qreal> texts;             // font key, NUL, text
    QHash<QString, ShapedCluster> clusters;  // font key, NUL, cluster
    QHash<QFont, std::shared_ptr<const TextShaper>> shapers;
};

Kept& Tables() {
    // Left to the end of the process: a worker may measure while the program exits.
    static Kept* kept = new Kept;
    return *kept;
}

std::atomic<long long> g_shaped{0};
std::atomic<long long> g_shapersMade{0};

// A unit that may start an emoji: the planes of pictographs (U+1F000 to U+1FFFF, high surrogates D83C to D83F).
bool StartsPictograph(QChar c) {
    return c.unicode() >= 0xD83C && c.unicode() <= 0xD83F;
}

// A cluster of pictographs and what joins or modifies them (joiners, presentation selectors, the keycap, tags), all
// of them drawn by the emoji font; a cluster with anything else (a combining accent) is left to the text around it.
bool EmojiOnly(QStringView cluster) {
    if (!StartsPictograph(cluster.front()))
        return false;
    for (const char32_t c : cluster.toUcs4()) {
        if (!((c >= 0x1F000 && c <= 0x1FFFF) || c == 0x200D || c == 0xFE0E || c == 0xFE0F || c == 0x20E3 ||
              (c >= 0xE0020 && c <= 0xE007F)))
            return false;
    }
    return true;
}

// Text that the toolkit measures as the sum of its pieces: it holds an emoji, and nothing whose advance depends on
// where the text starts (a tab) or that ends the toolkit's measure (a line break, a string terminator).
bool Divisible(QStringView text) {
    bool pictograph = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\t' || u == u'\n' || u == u'\r' || u == 0x9C || u == 0x2028 || u == 0x2029)
            return false;
        pictograph = pictograph || StartsPictograph(c);
    }
    return pictograph;
}

QString KeyOf(const QString& font, QStringView text) {
    QString key;
    key.reserve(font.size() + 1 + text.size());
    key += font;
    key += QChar(0);
    key += text;
    return key;
}

}  // namespace

std::shared_ptr<const TextShaper> TextShaper::Of(const QFont& font) {
    Kept& kept = Tables();
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        const auto hit = kept.shapers.constFind(font);
        if (hit != kept.shapers.constEnd())
            return *hit;
    }
    auto made = std::make_shared<const TextShaper>(font);
    std::lock_guard<std::mutex> hold(kept.lock);
    if (kept.shapers.size() >= kMostShapers)
        kept.shapers.clear();
    return *kept.shapers.insert(font, made);
}

TextShaper::TextShaper(const QFont& font) : m_font(font), m_metrics(font) {
    ++g_shapersMade;
    const QFontMetrics whole(font);
    m_ascent = whole.ascent();
    m_descent = whole.descent();
    // The key names everything that changes an advance; kerning and hinting are not in the toolkit's own key.
    m_key = font.key() + QLatin1Char('|') + QString::number(int(font.kerning())) + QLatin1Char('|') +
            QString::number(int(font.hintingPreference())) + QLatin1Char('|') +
            QString::number(int(font.styleStrategy()));
}

qreal TextShaper::Shaped(QStringView text) const {
    g_shaped += text.size();
    return m_metrics.horizontalAdvance(text.toString());
}

// Calls visit(piece, cluster) for the pieces of divisible text in order: stretches that the toolkit shapes as they
// stand (cluster null), and emoji clusters that the font itself has no glyph for (their kept entry). Such a cluster
// is shaped by the emoji font, apart from the text around it (kerning is off, and that font joins nothing across
// clusters), so the pieces' advances add up to the whole text's and each piece drawn where the one before ends
// draws the whole.
template <class Visit>
void TextShaper::ForEachPiece(QStringView text, Visit visit) const {
    Kept& kept = Tables();
    const std::vector<std::size_t> ends = GraphemeEndsUtf16(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
    QRawFont own;
    qsizetype stretch = 0;  // start of the text not yet visited
    qsizetype start = 0;
    for (const std::size_t end : ends) {
        const QStringView cluster = text.mid(start, qsizetype(end) - start);
        if (EmojiOnly(cluster)) {
            const QString key = KeyOf(m_key, cluster);
            ShapedCluster found;
            bool known = false;
            {
                std::lock_guard<std::mutex> hold(kept.lock);
                const auto hit = kept.clusters.constFind(key);
                if (hit != kept.clusters.constEnd()) {
                    found = *hit;
                    known = true;
                }
            }
            if (!known) {
                if (!own.isValid())
                    own = QRawFont::fromFont(m_font);
                found.apart = !own.supportsCharacter(QChar::surrogateToUcs4(cluster[0], cluster[1]));
                found.advance = found.apart ? Shaped(cluster) : 0;
                std::lock_guard<std::mutex> hold(kept.lock);
                if (kept.clusters.size() >= kMostKept)
                    kept.clusters.clear();
                kept.clusters.insert(key, found);
            }
            if (found.apart) {
                if (stretch < start)
                    visit(text.mid(stretch, start - stretch), nullptr);
                visit(cluster, &found);
                stretch = qsizetype(end);
            }
        }
        start = qsizetype(end);
    }
    if (stretch < text.size())
        visit(text.mid(stretch), nullptr);
}

qreal TextShaper::AdvanceF(QStringView text) const {
    if (text.isEmpty())
        return 0;
    if (text.size() > kLongestKept)
        return Shaped(text);
    Kept& kept = Tables();
    const QString key = KeyOf(m_key, text);
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        const auto hit = kept.texts.constFind(key);
        if (hit != kept.texts.constEnd())
            return *hit;
    }
    const qreal advance = MeasureF(text);
    std::lock_guard<std::mutex> hold(kept.lock);
    if (kept.texts.size() >= kMostKept)
        kept.texts.clear();
    kept.texts.insert(key, advance);
    return advance;
}

qreal TextShaper::MeasureF(QStringView text) const {
    if (!Divisible(text))
        return text.isEmpty() ? 0 : Shaped(text);
    qreal advance = 0;
    ForEachPiece(text, [&](QStringView piece, const ShapedCluster* cluster) {
        advance += cluster ? cluster->advance : Shaped(piece);
    });
    return advance;
}

int TextShaper::Advance(QStringView text) const {
    // The toolkit rounds its fixed-point advance half up; the advances added here are exact in that fixed point.
    return int(std::floor(AdvanceF(text) + 0.5));
}

void TextShaper::Shape(QStringView cluster, ShapedCluster& found) const {
    if (found.shaped)
        return;
    QTextLayout layout(cluster.toString(), m_font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    found.glyphs = layout.glyphRuns();
    const QPointF origin(line.x(), line.y() + line.ascent());
    for (QGlyphRun& run : found.glyphs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& position : positions)
            position -= origin;
        run.setPositions(positions);
    }
    found.ascent = line.ascent();
    found.shaped = true;
    Kept& kept = Tables();
    std::lock_guard<std::mutex> hold(kept.lock);
    const auto entry = kept.clusters.find(KeyOf(m_key, cluster));
    if (entry != kept.clusters.end())
        *entry = found;
}

bool TextShaper::Piecewise(const QPainter* painter, QStringView text) const {
    return text.size() <= kLongestKept && Divisible(text) && !m_font.underline() && !m_font.strikeOut() &&
           !m_font.overline() && DrawnInOrder(painter, text);
}

void TextShaper::Draw(QPainter& painter, QPointF baseline, QStringView text) const {
    painter.setFont(m_font);
    // Drawn in pieces only where that draws the same: left to right, and no line along the text.
    if (!Piecewise(&painter, text)) {
        painter.drawText(baseline, text.toString());
        return;
    }
    qreal x = baseline.x();
    ForEachPiece(text, [&](QStringView piece, ShapedCluster* cluster) {
        if (!cluster) {
            painter.drawText(QPointF(x, baseline.y()), piece.toString());
            x += AdvanceF(piece);
            return;
        }
        Shape(piece, *cluster);
        for (const QGlyphRun& run : cluster->glyphs)
            painter.drawGlyphRun(QPointF(x, baseline.y()), run);
        x += cluster->advance;
    });
}

TextShaper::Lone TextShaper::LoneOf(char32_t c) const {
    Kept& kept = Tables();
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        const auto hit = m_lone.find(c);
        if (hit != m_lone.end())
            return hit->second;
    }
    Lone lone;
    QTextLayout layout(QString::fromUcs4(&c, 1), m_font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = line.glyphRuns();
    // A character no face draws (the toolkit's stand-in draws it as a box) has no font of its own: text that holds it
    // is left to the toolkit.
    if (runs.size() == 1 && !runs.front().glyphIndexes().isEmpty() && IsFace(runs.front().rawFont())) {
        lone.font = runs.front().rawFont();
        lone.single = runs.front().glyphIndexes().size() == 1;
        lone.index = runs.front().glyphIndexes().front();
        lone.offset = runs.front().positions().front() - QPointF(line.x(), line.y() + line.ascent());
    }
    lone.format = QChar::category(c) == QChar::Other_Format;
    std::lock_guard<std::mutex> hold(kept.lock);
    if (lone.font.isValid()) {
        const auto known = std::find(m_loneFonts.begin(), m_loneFonts.end(), lone.font);
        if (known != m_loneFonts.end()) {
            lone.fontId = std::uint8_t(known - m_loneFonts.begin() + 1);
        } else if (m_loneFonts.size() + 1 < kManyFonts) {
            m_loneFonts.push_back(lone.font);
            lone.fontId = std::uint8_t(m_loneFonts.size());
        } else {
            lone.fontId = kManyFonts;
        }
    }
    if (m_lone.size() >= kMostLoneGlyphs)
        m_lone.clear();
    m_lone.emplace(c, lone);
    return lone;
}

bool TextShaper::LoneGlyph(char32_t c, QRawFont* font, quint32* index, QPointF* offset) const {
    const Lone lone = LoneOf(c);
    if (!lone.single)
        return false;
    *font = lone.font;
    *index = lone.index;
    *offset = lone.offset;
    return true;
}

QRawFont TextShaper::DrawingFont(char32_t c) const {
    return LoneOf(c).font;
}

QRawFont TextShaper::DrawingFontOfAll(std::wstring_view text) const {
    // Read under one hold of the lock, as a text of letters asks for each many times; a character not met before is
    // looked up without it. Fonts are compared by their numbers.
    Kept& kept = Tables();
    std::unique_lock<std::mutex> hold(kept.lock);
    std::optional<QRawFont> drawnBy;
    std::uint8_t drawnById = 0;
    for (const wchar_t wide : text) {
        const auto c = static_cast<char32_t>(wide);
        std::optional<Lone> fetched;
        const Lone* lone = nullptr;
        if (const auto hit = m_lone.find(c); hit != m_lone.end()) {
            lone = &hit->second;
        } else {
            hold.unlock();
            fetched = LoneOf(c);
            hold.lock();
            lone = &*fetched;
        }
        if (lone->format)
            continue;
        if (lone->fontId == 0)
            return QRawFont();
        if (!drawnBy) {
            drawnBy = lone->font;
            drawnById = lone->fontId;
        } else if (lone->fontId != drawnById || (drawnById == kManyFonts && !(lone->font == *drawnBy))) {
            return QRawFont();
        }
    }
    return drawnBy ? *drawnBy : QRawFont();
}

QFont TextShaper::FontDrawnBy(const QRawFont& drawing) const {
    if (!IsFace(drawing))
        return m_font;
    Kept& kept = Tables();
    std::lock_guard<std::mutex> hold(kept.lock);
    for (const auto& [known, font] : m_drawnBy) {
        if (known == drawing)
            return font;
    }
    // The face the toolkit drew with, which need not be the weight asked for: a font that comes only in bold has the
    // fonts that stand in for it drawn in their bold faces.
    QFont font = m_font;
    font.setFamilies({drawing.familyName()});
    font.setStyleName(drawing.styleName());
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
    if (m_drawnBy.size() >= 8)
        m_drawnBy.clear();
    m_drawnBy.emplace_back(drawing, font);
    return font;
}

bool TextShaper::LineAscent(QStringView text, qreal* ascent) const {
    if (!Piecewise(nullptr, text))
        return false;
    // The stretches between emoji must be the font's own characters, so that no other font takes part.
    QRawFont own;
    bool known = true;
    qreal highest = 0;
    ForEachPiece(text, [&](QStringView piece, ShapedCluster* cluster) {
        if (cluster) {
            Shape(piece, *cluster);
            highest = std::max(highest, cluster->ascent);
            return;
        }
        if (!own.isValid())
            own = QRawFont::fromFont(m_font);
        for (const char32_t c : piece.toUcs4())
            known = known && own.supportsCharacter(c);
        highest = std::max(highest, m_metrics.ascent());
    });
    *ascent = highest;
    return known;
}

bool DrawnInOrder(const QPainter* painter, QStringView text) {
    if (painter && painter->layoutDirection() == Qt::RightToLeft)
        return false;
    // Read a character at a time, not a unit at a time: the right-to-left scripts outside the basic plane (Adlam,
    // Hanifi Rohingya, Mende Kikakui) are written in surrogate pairs, whose halves have no direction of their own.
    return !HasRightToLeft(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

long long ShapedTextMeasures() {
    return g_shaped.load();
}

long long TextShapersMade() {
    return g_shapersMade.load();
}

void ForgetTextMeasures() {
    Kept& kept = Tables();
    std::lock_guard<std::mutex> hold(kept.lock);
    kept.texts.clear();
    kept.clusters.clear();
    kept.shapers.clear();
}

}  // namespace platform::detail
