// Text in one font that runs one way, shaped once as the desktop shapes it and kept: the logical extents of its
// characters and its glyphs, from the same shaping. Neighbouring characters may come with it as context: they give its
// first and last letters the forms they take among them (the letters of joining scripts join across them) but are
// neither measured nor drawn. Text drawn from the left end of the cells its extents give stands in those cells. For a
// program that lays out a line itself and keeps what it laid out: it decides the order of the line's pieces, and each
// piece is shaped once, not at every layout or paint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gdi/Gdi.h"

class QRectF;

class QPointF;

namespace platform {

// A text to shape: `before` characters of context, the text itself, then `after` characters of context (wide
// characters). The whole of it runs right to left when rightToLeft, else left to right, whatever its characters are:
// the caller has resolved the direction it stands in. A letter keeps its marks on it either way.
struct ShapingText {
    std::wstring_view text;
    std::size_t before = 0, after = 0;
    bool rightToLeft = false;
};

class ShapedText {
    struct Made {};

public:
    // The text shaped in the DC's font.
    ShapedText(HDC dc, std::wstring_view text, std::size_t before, std::size_t after, bool rightToLeft);
    explicit ShapedText(Made) {}
    ~ShapedText();
    ShapedText(const ShapedText&) = delete;
    ShapedText& operator=(const ShapedText&) = delete;

    // For each wide character of the text (without its context), the width the text up to and including it takes,
    // rounded to whole pixels; at the last character of a grapheme cluster it is where the cluster ends. A ligature
    // over several clusters gives each a part of its width in proportion to their characters.
    std::span<const int> Extents() const;
    // The height of its cell, as Draw lays it out: the font's ascent and descent.
    int Height() const { return m_height; }
    // Draws the text in the DC's text colour, the left end of the text at x and the top of its cell at y.
    BOOL Draw(HDC dc, int x, int y) const;
    // The rows its ink covers when it is drawn with the top of its cell at 0, [*top, *bottom); false when it draws
    // nothing. Read off the glyphs once and kept, with the columns.
    bool InkRows(int* top, int* bottom) const;
    // The columns its ink covers when it is drawn with its left end at 0, [*left, *right): a glyph may reach left of
    // the text's start or past its last cell (a subjoined letter drawn under the one before, a sign beside its letter).
    // False when it draws nothing. Read off the glyphs once and kept, with the rows.
    bool InkColumns(int* left, int* right) const;
    // Whether it draws more than most glyphs with ink on one place: a glyph that moves the pen stands on a place of its
    // own, the columns it moves the pen over, and the glyphs beside it in the shaping that move none (signs, or letters
    // a face piles on it) are drawn on that place. Read off the glyphs once and kept, where a run has more glyphs than
    // most (most below 254).
    bool PilesMoreGlyphsThan(int most) const;
    // Appends the columns [left, right) of each place that holds more than most glyphs with ink, from its left end and
    // in order.
    void PlacesOfMoreGlyphsThan(int most, std::vector<std::pair<int, int>>& places) const;
    // What it holds, in bytes, for caches bounded by what they hold.
    std::size_t Bytes() const;

private:
    friend std::vector<std::shared_ptr<const ShapedText>> ShapeTexts(HDC dc, const std::vector<ShapingText>& texts);
    struct Run;
    struct Shaper;
    const Run* Runs() const;
    const QPointF* Positions() const;
    const std::uint32_t* Indexes() const;
    void Release();
    // The ink of all its glyphs, from the text's left end and the baseline; null when it draws nothing.
    QRectF GlyphInk() const;
    // Reads the ink's rows and columns off the glyphs if they are not read yet; false when it draws nothing.
    bool ReadInk() const;
    // False where it surely draws no more than most glyphs on one place: the most is read and says so, or no run has
    // more glyphs than most.
    bool MayPileMoreGlyphsThan(int most) const;
    // Reads the places its glyphs stand on and keeps the most glyphs on one of them; appends to places, where given,
    // those that hold more than most.
    void ReadPlaces(int most, std::vector<std::pair<int, int>>* places) const;
    // Calls place(left, right, glyphs) for each place its glyphs stand on (see PilesMoreGlyphsThan), in order.
    template <typename Place>
    void ForEachPlace(Place place) const;

    // One block: the runs of glyphs of one font, the glyphs' places (from the text's left end and the baseline), their
    // indexes in their runs' fonts, then the extents. What a history keeps of each word is this block and this record.
    unsigned char* m_data = nullptr;
    std::uint32_t m_count = 0, m_glyphCount = 0, m_runCount = 0;
    std::int16_t m_ascent = 0, m_height = 0;
    int m_width = 0;
    // The ink's columns and rows once read (see InkColumns, InkRows); m_inkRead: 0 not yet, 1 read, 2 read and empty.
    mutable std::int16_t m_inkLeft = 0, m_inkRight = 0, m_inkTop = 0, m_inkBottom = 0;
    mutable std::uint8_t m_inkRead = 0;
    // The most glyphs with ink on one place once read, one more (at most 255); 0 not yet.
    mutable std::uint8_t m_mostOnOnePlace = 0;
};

// The columns the text's ink covers when it is drawn in the DC's font from x = 0 on one line, [*left, *right); false
// when it draws nothing or the DC is gone. A mark drawn with no letter before it takes no width, and its ink may lie
// left of where it is drawn from.
bool TextInk(HDC dc, std::wstring_view text, int* left, int* right);

// Each text shaped as ShapedText shapes it alone, in the DC's font; null where it cannot be shaped (a DC that is gone).
// Texts that run one way by their own characters (right to left, or with nothing that runs right to left) are shaped
// side by side, a few hundred characters at a time: shaping many short texts costs mostly what each shaping costs.
std::vector<std::shared_ptr<const ShapedText>> ShapeTexts(HDC dc, const std::vector<ShapingText>& texts);

}  // namespace platform
