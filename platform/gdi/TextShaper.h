// Inside the platform layer only: text in one font measured and drawn as the toolkit measures and draws it, for every
// text path of GDI and GDI+. On the desktop the toolkit decodes an emoji's colour picture again each time it shapes
// it, also when only its advance is wanted, so each emoji cluster is shaped once per font and its advance and glyphs
// are kept; and the widths of recent texts are kept, so that a text measured for a box's size is not shaped again
// when the box is painted. What is kept is bounded and gives exactly what measuring or drawing anew gives.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class QPainter;

namespace platform::detail {

struct ShapedCluster;

class TextShaper {
public:
    // The shaper of the font, made once for every font of that look and shared: what it keeps costs more to make
    // than most texts it measures.
    static std::shared_ptr<const TextShaper> Of(const QFont& font);

    explicit TextShaper(const QFont& font);

    // What QFontMetricsF::horizontalAdvance gives for the text.
    qreal AdvanceF(QStringView text) const;
    // The same, measured without keeping it: for the pieces of a long text, which would only push out what is kept.
    qreal MeasureF(QStringView text) const;
    // What QFontMetrics::horizontalAdvance gives for the text.
    int Advance(QStringView text) const;
    // What QFontMetrics::ascent and descent give, read once: asking the toolkit costs a font lookup each time.
    int Ascent() const { return m_ascent; }
    int Descent() const { return m_descent; }
    // What QPainter::drawText draws for the text from the baseline's left end, with the painter's pen.
    void Draw(QPainter& painter, QPointF baseline, QStringView text) const;
    // The one glyph the character is drawn with on its own, in this font or in the one standing in for it, and where it
    // stands from the baseline's left end; false when it takes no glyph or more than one. Kept for the next time.
    bool LoneGlyph(char32_t c, QRawFont* font, quint32* index, QPointF* offset) const;
    // The font the character is drawn with on its own: this font's, or the one standing in for it; none when its
    // glyphs come from more than one.
    QRawFont DrawingFont(char32_t c) const;
    // The font that draws every character of the text on its own, when one does (format characters, which show
    // nothing, go with the letters around them); none otherwise.
    QRawFont DrawingFontOfAll(std::wstring_view text) const;
    // This font in the family of the drawing font alone, no other font standing in for it: text whose every
    // character that font draws here shapes the same in it, without looking for the font that stands in for each
    // character.
    QFont FontDrawnBy(const QRawFont& drawing) const;
    // The ascent of the toolkit's line layout of the text, when it is known without shaping the text again and Draw
    // draws the text as that layout does from the line's baseline; false otherwise.
    bool LineAscent(QStringView text, qreal* ascent) const;

private:
    template <class Visit>
    void ForEachPiece(QStringView text, Visit visit) const;
    qreal Shaped(QStringView text) const;
    void Shape(QStringView cluster, ShapedCluster& found) const;
    bool Piecewise(const QPainter* painter, QStringView text) const;

    struct Lone {
        QRawFont font;        // of the glyphs, all from one font
        bool single = false;  // one glyph
        bool format = false;  // a format character, which shows nothing
        // The font's number among the fonts this shaper's characters are drawn with (0: none; kManyFonts: past the
        // numbered ones), so that fonts are compared as numbers.
        std::uint8_t fontId = 0;
        quint32 index = 0;
        QPointF offset;
    };
    static constexpr std::uint8_t kManyFonts = 255;
    Lone LoneOf(char32_t c) const;

    QFont m_font;
    QString m_key;
    QFontMetricsF m_metrics;
    int m_ascent = 0, m_descent = 0;
    // Characters drawn on their own: their glyphs, or no font for those that take no glyph or several.
    mutable std::unordered_map<char32_t, Lone> m_lone;
    mutable std::vector<QRawFont> m_loneFonts;  // numbered from 1
    mutable std::vector<std::pair<QRawFont, QFont>> m_drawnBy;
};

// Whether the painter draws the text in the order of its characters, left to right: it holds no right-to-left
// character or directional control, and the painter lays text out left to right (null: as it does by default).
bool DrawnInOrder(const QPainter* painter, QStringView text);

// How many UTF-16 units the toolkit has shaped for measures so far, how many shapers have been made, and forgetting
// every kept measure (for tests that count what is done anew).
long long ShapedTextMeasures();
long long TextShapersMade();
void ForgetTextMeasures();

}  // namespace platform::detail
