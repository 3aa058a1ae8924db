#include "platform/gdi/DirectShaping.h"

#include <hb.h>

#include <QChar>
#include <QFont>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/base/TextDirection.h"
#include "platform/gdi/FontFace.h"
#include "platform/gdi/VisualLine.h"

// The toolkit's font engine and the shaping font it keeps for it: the one source of the glyphs and places a line is
// laid out with.
#include <QtGui/private/qharfbuzzng_p.h>
#include <QtGui/private/qrawfont_p.h>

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

// A font as this shaping sees it: the very font object the toolkit's layout shapes a line of its letters with (the
// toolkit's font engine and the shaping font the engine keeps: its tables, glyph lookup, hinted advances, outline
// points and scale), through a font of its own that remembers each glyph and advance the engine gave.
class Font {
public:
    // drawnBy: the font that draws the letters when the program's font falls back on it; laidOutBy: the same font as
    // the toolkit's layout of a line of them uses it (its own engine, whose shaping font is the one laid out with).
    Font(const QRawFont& drawnBy, const QRawFont& laidOutBy) : m_drawnBy(drawnBy), m_laidOutBy(laidOutBy) {
        QFontEngine* engine = laidOutBy.isValid() ? QRawFontPrivate::get(laidOutBy)->fontEngine : nullptr;
        // A symbol font maps characters its own way, and the toolkit shapes it with other flags: left to the layout.
        m_toolkit = engine && !engine->symbol ? hb_qt_font_get_for_engine(engine) : nullptr;
        if (!m_toolkit) {
            refused = true;
            return;
        }
        m_roundAdvances = !engine->supportsHorizontalSubPixelPositions();
        m_font = hb_font_create_sub_font(m_toolkit);
        hb_font_set_funcs(m_font, Funcs(), this, nullptr);
        m_buffer = hb_buffer_create();
    }
    ~Font() {
        for (hb_shape_plan_t* plan : m_plans) {
            if (plan)
                hb_shape_plan_destroy(plan);
        }
        if (m_buffer)
            hb_buffer_destroy(m_buffer);
        if (m_font)
            hb_font_destroy(m_font);
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const QRawFont& DrawnBy() const { return m_drawnBy; }
    const QRawFont& LaidOutBy() const { return m_laidOutBy; }

    // Shapes the line with what the toolkit's layout shapes it with: the same direction, script, language, buffer
    // flags, shapers and features (kerning as the font asks for it, no other feature but the script's own); false
    // when the font lacks a glyph for a character of it.
    bool Shape(std::u16string_view line, bool kerning) {
        hb_buffer_clear_contents(m_buffer);
        hb_buffer_add_utf16(m_buffer, reinterpret_cast<const std::uint16_t*>(line.data()), int(line.size()), 0,
                            int(line.size()));
        hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
        props.direction = HB_DIRECTION_RTL;
        props.script = HB_SCRIPT_ARABIC;
        props.language = hb_language_get_default();
        hb_buffer_set_segment_properties(m_buffer, &props);
        hb_buffer_set_flags(m_buffer, HB_BUFFER_FLAG_DEFAULT);
        // The toolkit lays text out with its own advances, not the design metrics, unless a layout asks otherwise:
        // it says so again before each shaping with this font, and so does this one.
        hb_qt_font_set_use_design_metrics(m_toolkit, 0);
        const hb_feature_t features[] = {
            {HB_TAG('k', 'e', 'r', 'n'), kerning ? 1u : 0u, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
        static const char* const shapers[] = {"graphite2", "ot", "fallback", nullptr};
        // The plan the shaping library would look up for every line, with and without kerning, looked up once.
        hb_shape_plan_t*& plan = m_plans[kerning ? 1 : 0];
        if (!plan) {
            unsigned coordCount = 0;
            const int* coords = hb_font_get_var_coords_normalized(m_font, &coordCount);
            plan = hb_shape_plan_create_cached2(hb_font_get_face(m_font), &props, features, 1, coords, coordCount,
                                                shapers);
        }
        if (!hb_shape_plan_execute(plan, m_font, m_buffer, features, 1))
            return false;
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
        for (unsigned g = 0; g < count; ++g) {
            if (infos[g].codepoint == 0)
                return false;
        }
        return true;
    }

    // The glyphs of the line last shaped in its characters' order, placed as the toolkit places them: an engine that
    // cannot place glyphs between pixels has its advances rounded to whole pixels.
    void Read(LineGlyphs& out) const {
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
        const hb_glyph_position_t* places = hb_buffer_get_glyph_positions(m_buffer, &count);
        const auto advance = [&](unsigned g) {
            const hb_position_t a = places[g].x_advance;
            return m_roundAdvances ? (a + 32) & ~63 : a;
        };
        // The buffer holds the glyphs from the left; the toolkit keeps them in the text's order and places them from
        // the line's right end leftwards, each at the pen after its advance, moved by its offset.
        std::int64_t pen = 0;
        for (unsigned g = 0; g < count; ++g)
            pen += advance(g);
        out.right = qreal(pen) / 64;
        out.indexes.resize(qsizetype(count));
        out.positions.resize(qsizetype(count));
        out.sharesCluster.assign(count, 0);
        out.pens.resize(count);
        // Written through plain pointers: the lists would check on every element whether they are shared.
        quint32* indexes = out.indexes.data();
        QPointF* positions = out.positions.data();
        std::uint8_t* shares = out.sharesCluster.data();
        qreal* pens = out.pens.data();
        for (unsigned k = 0; k < count; ++k) {
            const unsigned g = count - 1 - k;
            pen -= advance(g);
            indexes[k] = infos[g].codepoint;
            pens[k] = qreal(pen) / 64;
            positions[k] = QPointF(qreal(pen + places[g].x_offset) / 64, qreal(places[g].y_offset) / 64);
            if (k > 0 && infos[g].cluster == infos[g + 1].cluster)
                shares[k] = shares[k - 1] = 1;
        }
    }

    // The flags of the toolkit's glyph runs of such a line: set once, from the first line checked.
    QGlyphRun::GlyphRunFlags runFlags;
    int checked = 0;
    bool refused = false;

private:
    // Each glyph and advance is asked of the toolkit's font once: it gives the same answer every time.
    static hb_bool_t Glyph(hb_font_t* font, void* data, hb_codepoint_t c, hb_codepoint_t* glyph, void*) {
        auto* self = static_cast<Font*>(data);
        const auto ask = [&] {
            hb_codepoint_t found = 0;
            return hb_font_get_nominal_glyph(hb_font_get_parent(font), c, &found) ? found : 0;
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

    static void Advances(hb_font_t* font, void* data, unsigned count, const hb_codepoint_t* glyph, unsigned glyphStride,
                         hb_position_t* advance, unsigned advanceStride, void*) {
        auto* self = static_cast<Font*>(data);
        for (unsigned k = 0; k < count; ++k) {
            const hb_codepoint_t g = *glyph;
            if (g >= self->m_advances.size())
                self->m_advances.resize(std::min<std::size_t>(g + 64, 0x10000), kUnknown);
            if (g < self->m_advances.size()) {
                std::int32_t& known = self->m_advances[g];
                if (known == kUnknown)
                    known = hb_font_get_glyph_h_advance(hb_font_get_parent(font), g);
                *advance = known;
            } else {
                *advance = hb_font_get_glyph_h_advance(hb_font_get_parent(font), g);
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
    // laidOutBy keeps the toolkit's engine, and with it the engine's shaping font, alive.
    QRawFont m_drawnBy, m_laidOutBy;
    hb_font_t* m_toolkit = nullptr;
    hb_font_t* m_font = nullptr;
    hb_buffer_t* m_buffer = nullptr;
    hb_shape_plan_t* m_plans[2] = {nullptr, nullptr};
    bool m_roundAdvances = false;
    std::vector<hb_codepoint_t> m_nearGlyphs;
    std::unordered_map<hb_codepoint_t, hb_codepoint_t> m_glyphs;
    std::vector<std::int32_t> m_advances;
};

// The first lines of each font are also laid out by the toolkit and compared: a guard against what the shaping cannot
// know of a font in advance. A font that differs once is left to the toolkit's layout for the rest of the run.
constexpr int kLinesChecked = 4;
// Fonts shaped here are few (the faces a desktop falls back on for joining scripts); a program that meets more lets
// go of those it trusts and starts over with them. The fonts it refused it keeps refusing, up to a bound past which
// no new font is shaped here at all.
constexpr std::size_t kMostFonts = 8, kMostRefused = 64;

struct Fonts {
    std::mutex lock;
    std::vector<std::unique_ptr<Font>> fonts;
    std::vector<QRawFont> refused;
};

Fonts& Kept() {
    static Fonts* const kept = new Fonts;
    return *kept;
}

// Under the lock: the font is shaped here no more.
void Refuse(Fonts& kept, const QRawFont& drawnBy) {
    std::erase_if(kept.fonts, [&](const std::unique_ptr<Font>& font) { return font->DrawnBy() == drawnBy; });
    if (std::find(kept.refused.begin(), kept.refused.end(), drawnBy) == kept.refused.end())
        kept.refused.push_back(drawnBy);
}

// Whether the toolkit's layout of the line gives the same glyphs at the same places, in the same font; the run's flags
// are kept for drawing.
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
    if (!(run.rawFont() == font.LaidOutBy()))
        return false;
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (indexes != direct.indexes || positions.size() != direct.positions.size())
        return false;
    const QPointF origin(lines.front().cursorToX(0) - direct.right, lines.front().y() + lines.front().ascent());
    for (qsizetype g = 0; g < positions.size(); ++g) {
        if (positions[g] - origin != direct.positions[g])
            return false;
    }
    if (font.checked == 0)
        font.runFlags = run.flags();
    else if (run.flags() != font.runFlags)
        return false;
    return true;
}

// The font the toolkit's layout of the line in the font lays its letters out in: the drawing font of the line's first
// letter laid out alone in the toolkit's font.
QRawFont LaidOutBy(const QFont& qfont, std::u16string_view line) {
    const auto letter = std::find_if(line.begin(), line.end(), [](char16_t unit) { return unit != u' '; });
    QTextLayout layout(QString(QChar(*letter)), qfont);
    const std::vector<QTextLine> lines = UnwrappedLines(layout);
    const QList<QGlyphRun> runs = lines.empty() ? QList<QGlyphRun>() : lines.front().glyphRuns();
    return runs.size() == 1 && IsFace(runs.front().rawFont()) ? runs.front().rawFont() : QRawFont();
}

}  // namespace

bool ShapeRightToLeftLine(const QFont& qfont, const QRawFont& drawnBy, std::u16string_view line, LineGlyphs& out) {
    // Spacing between letters or words is added by the layout after the shaping, and turns ligatures off.
    if (!IsFace(drawnBy) || line.empty() || !PlainArabic(line) || qfont.letterSpacing() != 0 ||
        qfont.wordSpacing() != 0)
        return false;
    Fonts& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    if (std::find(kept.refused.begin(), kept.refused.end(), drawnBy) != kept.refused.end())
        return false;
    auto found = std::find_if(kept.fonts.begin(), kept.fonts.end(),
                              [&](const std::unique_ptr<Font>& font) { return font->DrawnBy() == drawnBy; });
    if (found == kept.fonts.end()) {
        if (kept.refused.size() >= kMostRefused)
            return false;
        if (kept.fonts.size() >= kMostFonts)
            kept.fonts.clear();
        kept.fonts.push_back(std::make_unique<Font>(drawnBy, LaidOutBy(qfont, line)));
        found = std::prev(kept.fonts.end());
    }
    Font& font = **found;
    const auto refuse = [&] {
        Refuse(kept, drawnBy);
        return false;
    };
    if (font.refused)
        return refuse();
    if (!font.Shape(line, qfont.kerning()))
        return false;
    font.Read(out);
    if (font.checked < kLinesChecked) {
        if (!SameAsLayout(qfont, font, line, out))
            return refuse();
        ++font.checked;
    }
    out.font = font.LaidOutBy();
    out.flags = font.runFlags;
    ++g_direct;
    return true;
}

void RefuseRightToLeftFont(const QRawFont& drawnBy) {
    Fonts& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    Refuse(kept, drawnBy);
}

long long LinesShapedDirectly() {
    return g_direct.load();
}

}  // namespace platform::detail
