// Text in one font that runs one way, shaped once as the desktop shapes it and kept: the logical extents of its
// characters and, made when it is first drawn, its glyphs. Neighbouring characters may come with it as context: they
// give its first and last letters the forms they take among them (the letters of joining scripts join across them)
// but are neither measured nor drawn. Drawing reads the same shaping as measuring, so text drawn from the left end of
// the cells its extents give stands in those cells. For a program that lays out a line itself and keeps what it laid
// out: it decides the order of the line's pieces, and each piece is shaped once, not at every layout or paint.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace platform {

class ShapedText {
public:
    // The DC's font. text holds `before` characters of context, the text itself, then `after` characters of context
    // (wide characters). The whole of it runs right to left when rightToLeft, else left to right, whatever its
    // characters are, as under a directional override: the caller has resolved the direction it stands in.
    ShapedText(HDC dc, std::wstring_view text, std::size_t before, std::size_t after, bool rightToLeft);
    ~ShapedText();
    ShapedText(const ShapedText&) = delete;
    ShapedText& operator=(const ShapedText&) = delete;

    // For each wide character of the text (without its context), the width the text up to and including it takes,
    // rounded to whole pixels; the characters of a grapheme cluster before its last take the extent before it. A
    // ligature over several clusters gives each a part of its width in proportion to their characters.
    const std::vector<int>& Extents() const { return m_extents; }
    // Draws the text in the DC's text colour, the left end of the text at x and the top of its cell at y. The glyphs
    // are made at the first draw and kept.
    BOOL Draw(HDC dc, int x, int y) const;

private:
    struct Shaping;
    std::unique_ptr<Shaping> m_shaping;
    std::vector<int> m_extents;
};

// A text to measure as ShapedText measures it.
struct ShapingText {
    std::wstring_view text;
    std::size_t before = 0, after = 0;
    bool rightToLeft = false;
};

// The extents of each text (as ShapedText gives them) one after the other, in the DC's font. Texts that run right to
// left by their own characters are shaped together, a few hundred characters at a time: shaping many short texts
// costs mostly what each call costs.
std::vector<int> MeasureShapedTexts(HDC dc, const std::vector<ShapingText>& texts);

}  // namespace platform
