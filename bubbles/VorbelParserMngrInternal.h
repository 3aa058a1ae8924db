// Inside the bubble engine only: what the files of CVorbelParserMngr share. The measures of its fonts kept for every
// engine, the lines of a layout put in order by direction, and small helpers of cells, fonts and pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bubbles/VorbelParserMngr.h"

namespace bubble_engine {

constexpr wchar_t kPictureExtensions[] = L"*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.tif;*.ico;*.vorbelthumb;";

// Extents of single characters in one font, shared by every engine: text is measured one character at a time on every
// layout, so a long history would otherwise ask the font system the same question over and over.
using CharExtents = std::unordered_map<wchar_t, CSize>;

// The pieces of words shaped in one font, by direction, context and text (see MeasurePieces for the key), shared by
// every engine in the same way: the words of a chat come back again and again, and shaping them is what laying out
// right-to-left and joining text costs.
struct SharedPieces {
    // Shaped pieces by key, the keys kept one after another in one buffer and found through a table of their places:
    // a table of the many short words of a history costs a few allocations that grow with it, not two for each word.
    class Table {
    public:
        // hash: HashOf(key), asked once for looking a key up and keeping it.
        const std::shared_ptr<const platform::ShapedText>* Find(std::wstring_view key, std::size_t hash) const;
        // False when the key is held already.
        bool Emplace(std::wstring_view key, std::size_t hash, std::shared_ptr<const platform::ShapedText> piece);
        void swap(Table& other) noexcept;

    private:
        struct Entry {
            std::size_t hash;
            std::uint32_t at, length;
            std::shared_ptr<const platform::ShapedText> piece;
        };
        std::size_t Slot(std::wstring_view key, std::size_t hash) const;
        std::wstring m_keys;
        std::vector<Entry> m_entries;
        std::vector<std::uint32_t> m_slots;  // a power of two of them, at most half in use: an entry's index + 1, or 0
    };
    // The pieces of words as they stand in their words, and pieces cut by a line's end, which come back when a
    // message is laid out again at the same width but would otherwise push the words out.
    Table pieces, cut;
    static std::size_t HashOf(std::wstring_view key) { return std::hash<std::wstring_view>()(key); }
    const std::shared_ptr<const platform::ShapedText>* Find(std::wstring_view key, std::size_t hash) const;
};

// The measures every engine shares, a table per font (named by its descriptor). What they hold together stays within
// a bound in bytes: a table that would go past it starts again empty (an engine keeps the pieces its layout uses).
CharExtents& FontExtents(const std::wstring& font);
SharedPieces& FontPieces(const std::wstring& font);
void KeepExtent(CharExtents& table, wchar_t c, CSize size);
void KeepPiece(SharedPieces& table, std::wstring_view key, std::size_t hash,
               std::shared_ptr<const platform::ShapedText> piece, bool cut);

// Characters handed to the platform to shape, context included (every engine runs on the GUI thread).
extern std::uint64_t g_shapedCharacters;

inline bool CurrentLogFont(CDC* dc, LOGFONTW* lf) {
    CFont* font = dc ? dc->GetCurrentFont() : nullptr;
    return font && font->GetLogFont(lf);
}

inline bool SameLogFont(const LOGFONTW& a, const LOGFONTW& b) {
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfQuality == b.lfQuality && wcsncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

inline bool Contains(const CRect& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// The file's extension in lower case.
std::wstring LowerExtension(const std::wstring& path);

// The picture of the file, decoded no larger than it takes to cover coverW x coverH (0: at its own size).
Gdiplus::Image* LoadPicture(const std::wstring& path, UINT coverW = 0, UINT coverH = 0, UINT* fullW = nullptr,
                            UINT* fullH = nullptr);

// How many runs of a word are shaped at once: joining looks no further than a letter's neighbours, which come with
// a piece as context, and a word without a break (a very long one) costs what its pieces cost.
constexpr std::size_t kWordPiece = 64;
// A piece of a word that builds syllables goes on past kWordPiece runs to the end of a syllable, up to this many: a
// syllable shaped in two pieces would show neither as it is.
constexpr std::size_t kLongestWordPiece = 4 * kWordPiece;

// How many consonants a line stacks under one another in a chain that a coeng, a sakot or a stacker joins: one more
// than a real syllable stacks.
constexpr int kMostStackedBelow = 3;

// How far a letter's ink may reach past its cells as letters' own ink does (a slant, a swash, a mark beside its
// letter), into the room around the bubble's text. Ink that reaches further (a subjoined letter drawn left of the one
// it hangs under, a sign drawn past the last letter's advance) takes room of its line as cells do.
constexpr int kInkOverhang = 3;

// Buffers kept from one request or line to the next go back to nothing after a very long text, so that one long
// message does not keep their size for the rest of the run.
constexpr std::size_t kMostKeptElements = 16 * 1024;
template <typename Buffer>
void LetGoIfLarge(Buffer& buffer) {
    if (buffer.capacity() > kMostKeptElements)
        Buffer().swap(buffer);
}

// How far a run moves the pen: an italic run's cell reaches 5 pixels further to the right.
inline int AdvanceOf(const tagBubbleRun& run, const tagBubbleStyle& style) {
    return run.rect.Width() - (style.italic && !style.IsObject() ? 5 : 0);
}

}  // namespace bubble_engine

// The lines of a layout whose text is ordered by direction, and where each run stands in the text's own order.
struct CVorbelParserMngr::BidiLines {
    struct Line {
        std::size_t start = 0, end = 0;
        int top = 0, height = 0;
        bool reordered = false;
    };
    std::vector<Line> lines;
    std::vector<int> logicalLeft;      // per run
    std::vector<std::uint8_t> levels;  // per run, after the line-end rule
};
