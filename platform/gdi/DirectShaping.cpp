#include "platform/gdi/DirectShaping.h"

#include <hb.h>

#include <QChar>
#include <QFont>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/base/TextDirection.h"
#include "platform/gdi/VisualLine.h"

namespace platform::detail {

namespace {

std::atomic<long long> g_direct{0};

// What a character is to this shaping: a letter of the Arabic script, a character of no script of its own that
// takes the script of the letters around it, or one it leaves to the toolkit's layout (a mark, a joiner or another
// format character, a control, a separator, a letter of another script).
enum class Kind : std::uint8_t { Other, Arabic, Common };

Kind KindByToolkit(char32_t unit) {
    if (unit > 0xFFFF || QChar::isSurrogate(unit))
        return Kind::Other;
    switch (QChar::category(unit)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
        case QChar::Other_Control:
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return Kind::Other;
        default:
            break;
    }
    const QChar::Script script = QChar::script(unit);
    return script == QChar::Script_Arabic ? Kind::Arabic : script == QChar::Script_Common ? Kind::Common : Kind::Other;
}

// Whether the toolkit shapes a line of such characters the way this shaping does: as one item of Arabic script, every
// character a glyph of its own that it neither hides nor treats apart.
bool PlainArabic(std::u16string_view line) {
    bool letter = false;
    for (const char16_t unit : line) {
        if (unit == u' ')
            continue;
        const Kind kind = AnsweredForRightToLeftBlocks<&KindByToolkit>(unit);
        if (kind == Kind::Other)
            return false;
        letter = letter || kind == Kind::Arabic;
    }
    return letter;
}

// A font as this shaping sees it: the font's tables in the shaping library, with the toolkit's glyph for each
// character and advance for each glyph (the toolkit's font engine hints them), read once and kept.
class Font {
public:
    // drawnBy: the font that draws the letters when the program's font falls back on it; laidOutBy: the same font as
    // the toolkit's layout of a line of them uses it (its own instance, whose advances are the ones laid out).
    Font(const QRawFont& drawnBy, const QRawFont& laidOutBy) : m_drawnBy(drawnBy), m_metrics(laidOutBy) {
        m_face = hb_face_create_for_tables(&Font::Table, this, nullptr);
        hb_face_set_upem(m_face, unsigned(laidOutBy.unitsPerEm()));
        m_parent = hb_font_create(m_face);
        // The toolkit scales by the pixel size in 26.6 units, y growing downwards.
        const int scale = int(std::lround(laidOutBy.pixelSize() * 64));
        hb_font_set_scale(m_parent, scale, -scale);
        const qreal ppem = laidOutBy.pixelSize();
        if (ppem == std::round(ppem))
            hb_font_set_ppem(m_parent, unsigned(ppem), unsigned(ppem));
        m_font = hb_font_create_sub_font(m_parent);
        hb_font_set_funcs(m_font, Funcs(), this, nullptr);
        m_buffer = hb_buffer_create();
    }
    ~Font() {
        hb_buffer_destroy(m_buffer);
        hb_font_destroy(m_font);
        hb_font_destroy(m_parent);
        hb_face_destroy(m_face);
        for (const auto& [tag, blob] : m_tables)
            hb_blob_destroy(blob);
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const QRawFont& DrawnBy() const { return m_drawnBy; }

    // Shapes the line; false when the font lacks a glyph for a character of it. Whether an advance is a fraction of a
    // pixel, when one is.
    bool Shape(std::u16string_view line, bool* fractional) {
        hb_buffer_clear_contents(m_buffer);
        hb_buffer_add_utf16(m_buffer, reinterpret_cast<const std::uint16_t*>(line.data()), int(line.size()), 0,
                            int(line.size()));
        hb_buffer_set_direction(m_buffer, HB_DIRECTION_RTL);
        hb_buffer_set_script(m_buffer, HB_SCRIPT_ARABIC);
        hb_buffer_set_language(m_buffer, hb_language_get_default());
        static const hb_feature_t kerning{HB_TAG('k', 'e', 'r', 'n'), 1, HB_FEATURE_GLOBAL_START,
                                          HB_FEATURE_GLOBAL_END};
        if (!hb_shape_full(m_font, m_buffer, &kerning, 1, nullptr))
            return false;
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
        const hb_glyph_position_t* places = hb_buffer_get_glyph_positions(m_buffer, &count);
        *fractional = false;
        for (unsigned g = 0; g < count; ++g) {
            if (infos[g].codepoint == 0)
                return false;
            *fractional = *fractional || places[g].x_advance % 64 != 0;
        }
        return true;
    }

    // The glyphs of the line last shaped in its characters' order, placed as the toolkit places them: its font
    // engine rounds the advances to whole pixels where it cannot place glyphs between them.
    void Read(bool roundAdvances, LineGlyphs& out) const {
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
        const hb_glyph_position_t* places = hb_buffer_get_glyph_positions(m_buffer, &count);
        const auto advance = [&](unsigned g) {
            const hb_position_t a = places[g].x_advance;
            return roundAdvances ? (a + 32) & ~63 : a;
        };
        // The buffer holds the glyphs from the left; the toolkit keeps them in the text's order and places them from
        // the line's right end leftwards, each at the pen after its advance, moved by its offset.
        std::int64_t pen = 0;
        for (unsigned g = 0; g < count; ++g)
            pen += advance(g);
        out.right = qreal(pen) / 64;
        out.indexes.resize(qsizetype(count));
        out.positions.resize(qsizetype(count));
        for (unsigned k = 0; k < count; ++k) {
            const unsigned g = count - 1 - k;
            pen -= advance(g);
            out.indexes[qsizetype(k)] = infos[g].codepoint;
            out.positions[qsizetype(k)] = QPointF(qreal(pen + places[g].x_offset) / 64, qreal(places[g].y_offset) / 64);
        }
    }

    // What the toolkit's layout gave for a line this font shaped: set once, from the first line checked.
    QRawFont runFont;
    QGlyphRun::GlyphRunFlags runFlags;
    int checked = 0;
    bool refused = false;
    // Whether the toolkit rounds advances: learnt from the first checked line that has an advance it would round.
    enum class Rounding { Unknown, Kept, Rounded } rounding = Rounding::Unknown;

private:
    // A table of the font, read from the toolkit once: the library asks again for some at every shaping.
    static hb_blob_t* Table(hb_face_t*, hb_tag_t tag, void* data) {
        if (tag == 0)
            return nullptr;
        auto* self = static_cast<Font*>(data);
        for (const auto& [known, blob] : self->m_tables) {
            if (known == tag)
                return hb_blob_reference(blob);
        }
        const char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
        auto* table = new QByteArray(self->m_metrics.fontTable(name));
        hb_blob_t* blob = table->isEmpty()
                              ? hb_blob_get_empty()
                              : hb_blob_create(table->constData(), unsigned(table->size()), HB_MEMORY_MODE_READONLY,
                                               table, [](void* held) { delete static_cast<QByteArray*>(held); });
        if (table->isEmpty())
            delete table;
        self->m_tables.emplace_back(tag, blob);
        return hb_blob_reference(blob);
    }

    static hb_bool_t Glyph(hb_font_t*, void* data, hb_codepoint_t c, hb_codepoint_t* glyph, void*) {
        auto* self = static_cast<Font*>(data);
        const auto ask = [&] {
            const QChar unit(char16_t(c > 0xFFFF ? 0xFFFD : c));
            quint32 index = 0;
            int n = 1;
            return self->m_metrics.glyphIndexesForChars(&unit, 1, &index, &n) && n == 1 ? index : 0;
        };
        if (c < kNearGlyphs) {
            if (self->m_nearGlyphs.empty())
                self->m_nearGlyphs.assign(kNearGlyphs, kUnknownGlyph);
            hb_codepoint_t& known = self->m_nearGlyphs[c];
            if (known == kUnknownGlyph)
                known = ask();
            *glyph = known;
        } else {
            const auto [at, isNew] = self->m_glyphs.try_emplace(c, 0);
            if (isNew)
                at->second = ask();
            *glyph = at->second;
        }
        return *glyph != 0;
    }

    static void Advances(hb_font_t*, void* data, unsigned count, const hb_codepoint_t* glyph, unsigned glyphStride,
                         hb_position_t* advance, unsigned advanceStride, void*) {
        auto* self = static_cast<Font*>(data);
        for (unsigned k = 0; k < count; ++k) {
            const hb_codepoint_t g = *glyph;
            if (g >= self->m_advances.size())
                self->m_advances.resize(std::min<std::size_t>(g + 64, 0x10000), kUnknown);
            if (g < self->m_advances.size()) {
                std::int32_t& known = self->m_advances[g];
                if (known == kUnknown) {
                    const quint32 index = g;
                    QPointF width;
                    known = self->m_metrics.advancesForGlyphIndexes(&index, &width, 1, QRawFont::SeparateAdvances)
                                ? std::int32_t(std::lround(width.x() * 64))
                                : 0;
                }
                *advance = known;
            } else {
                *advance = 0;
            }
            glyph = reinterpret_cast<const hb_codepoint_t*>(reinterpret_cast<const char*>(glyph) + glyphStride);
            advance = reinterpret_cast<hb_position_t*>(reinterpret_cast<char*>(advance) + advanceStride);
        }
    }

    static hb_font_funcs_t* Funcs() {
        static hb_font_funcs_t* const funcs = [] {
            hb_font_funcs_t* made = hb_font_funcs_create();
            hb_font_funcs_set_nominal_glyph_func(made, &Font::Glyph, nullptr, nullptr);
            hb_font_funcs_set_glyph_h_advances_func(made, &Font::Advances, nullptr, nullptr);
            hb_font_funcs_make_immutable(made);
            return made;
        }();
        return funcs;
    }

    static constexpr std::int32_t kUnknown = INT32_MIN;
    // Characters up to the end of the Arabic blocks have their glyphs in a table; the rest in a map.
    static constexpr hb_codepoint_t kNearGlyphs = 0x0900, kUnknownGlyph = 0xFFFFFFFF;
    QRawFont m_drawnBy, m_metrics;
    hb_face_t* m_face = nullptr;
    hb_font_t* m_parent = nullptr;
    hb_font_t* m_font = nullptr;
    hb_buffer_t* m_buffer = nullptr;
    std::vector<std::pair<hb_tag_t, hb_blob_t*>> m_tables;
    std::vector<hb_codepoint_t> m_nearGlyphs;
    std::unordered_map<hb_codepoint_t, hb_codepoint_t> m_glyphs;
    std::vector<std::int32_t> m_advances;
};

// The first lines of each font are laid out in the toolkit too, and the font is shaped here only while both agree.
constexpr int kLinesChecked = 4;
// Fonts are few (the faces a desktop falls back on for joining scripts); a program that meets more starts over.
constexpr std::size_t kMostFonts = 8;

struct Fonts {
    std::mutex lock;
    std::vector<std::unique_ptr<Font>> fonts;
};

Fonts& Kept() {
    static Fonts* const kept = new Fonts;
    return *kept;
}

// Whether the toolkit's layout of the line gives the same glyphs at the same places; the run's font and flags are
// kept for drawing.
bool SameAsLayout(const QFont& qfont, Font& font, std::u16string_view units, const LineGlyphs& direct) {
    const QString text = QString::fromUtf16(units.data(), qsizetype(units.size()));
    QTextLayout layout(text, qfont);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    const std::vector<QTextLine> lines = UnwrappedLines(layout);
    if (lines.size() != 1)
        return false;
    const QList<QGlyphRun> runs = lines.front().glyphRuns();
    if (runs.size() != 1)
        return false;
    const QGlyphRun& run = runs.front();
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (indexes != direct.indexes || positions.size() != direct.positions.size())
        return false;
    const QPointF origin(lines.front().cursorToX(0) - direct.right, lines.front().y() + lines.front().ascent());
    for (qsizetype g = 0; g < positions.size(); ++g) {
        if (positions[g] - origin != direct.positions[g])
            return false;
    }
    if (font.checked == 0) {
        font.runFont = run.rawFont();
        font.runFlags = run.flags();
    } else if (!(run.rawFont() == font.runFont) || run.flags() != font.runFlags) {
        return false;
    }
    return true;
}

// The font the toolkit's layout of the line in the font lays its letters out in: the drawing font of the line's first
// letter laid out alone in the toolkit's font.
QRawFont LaidOutBy(const QFont& qfont, const QRawFont& drawnBy, std::u16string_view line) {
    const auto letter = std::find_if(line.begin(), line.end(), [](char16_t unit) { return unit != u' '; });
    QTextLayout layout(QString(QChar(*letter)), qfont);
    const std::vector<QTextLine> lines = UnwrappedLines(layout);
    const QList<QGlyphRun> runs = lines.empty() ? QList<QGlyphRun>() : lines.front().glyphRuns();
    return runs.size() == 1 && runs.front().rawFont().isValid() ? runs.front().rawFont() : drawnBy;
}

}  // namespace

bool ShapeRightToLeftLine(const QFont& qfont, const QRawFont& drawnBy, std::u16string_view line, LineGlyphs& out) {
    if (!drawnBy.isValid() || line.empty() || !PlainArabic(line))
        return false;
    Fonts& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    auto found = std::find_if(kept.fonts.begin(), kept.fonts.end(),
                              [&](const std::unique_ptr<Font>& font) { return font->DrawnBy() == drawnBy; });
    if (found == kept.fonts.end()) {
        if (kept.fonts.size() >= kMostFonts)
            kept.fonts.clear();
        kept.fonts.push_back(std::make_unique<Font>(drawnBy, LaidOutBy(qfont, drawnBy, line)));
        found = std::prev(kept.fonts.end());
    }
    Font& font = **found;
    bool fractional = false;
    if (font.refused || !font.Shape(line, &fractional))
        return false;
    // A line with a fraction of a pixel in an advance tells whether the toolkit rounds it: kept as it is, or rounded.
    const bool learns = fractional && font.rounding == Font::Rounding::Unknown;
    bool rounded = font.rounding == Font::Rounding::Rounded;
    font.Read(rounded, out);
    if (font.checked < kLinesChecked || learns) {
        bool same = SameAsLayout(qfont, font, line, out);
        if (learns && !same) {
            rounded = true;
            font.Read(rounded, out);
            same = SameAsLayout(qfont, font, line, out);
        }
        if (!same) {
            font.refused = true;
            return false;
        }
        if (learns)
            font.rounding = rounded ? Font::Rounding::Rounded : Font::Rounding::Kept;
        ++font.checked;
    }
    out.font = font.runFont;
    out.flags = font.runFlags;
    ++g_direct;
    return true;
}

long long LinesShapedDirectly() {
    return g_direct.load();
}

}  // namespace platform::detail
