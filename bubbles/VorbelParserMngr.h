// CVorbelParserMngr: the markup engine of one text block. It parses its source once into runs (one per character,
// object or emoticon, each with the style in force), lays the runs out into lines on every render, marks the runs
// a drag selection covers, records the clickable areas, paints the runs and answers what lies under a point.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bubbles/VorbelParser.h"
#include "platform/gdi/ShapedText.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/Afx.h"

class CVorbelListCtrl;
namespace bubble_engine {
struct SharedPieces;
}

// One clickable rectangle and the command a click on it sends.
struct tagBubbleHitArea {
    CRect rect;
    std::wstring command;
};
using CBubbleHitAreas = std::vector<tagBubbleHitArea>;

// The style in force while parsing. Runs of the same look share one record in the engine's style table; an object
// (picture, button, bar, label) has a record of its own, which also keeps what measuring prepared for it.
struct tagBubbleStyle {
    int isImage = 0;
    std::wstring imageAlign;
    int isEmoticon = 0;
    int align = 0;
    int isButton = 0;
    int buttonNumber = 0;
    int imageNumber = 0;
    int isProgress = 0;
    int progressNumber = 0;
    int isLabel = 0;
    int labelNumber = 0;
    int isRule = 0;
    int bold = 0, italic = 0, underline = 0, strike = 0;
    int isLink = 0;
    int linkNumber = 0;  // 1-based number of the link tag the run belongs to
    int isUrl = 0;
    int urlNumber = 0;  // 1-based number of the web address the run belongs to
    int hasColor = 0;
    int hasBackground = 0;
    COLORREF color = 0;
    COLORREF backgroundColor = 0xFFFFFF;
    int itemNumber = 0;
    int weight = 400, italicDefault = 0, underlineDefault = 0, strikeDefault = 0;
    std::wstring labelText;
    int emoticonWidth = 27, emoticonHeight = 27;
    std::wstring emoticonCode;
    HICON icon = nullptr;
    int iconSize = 0;
    Gdiplus::Image* picture = nullptr;
    tagButtonItem* button = nullptr;
    int objectWidth = 0, objectHeight = 0;
    int measuredWidth = -1;  // layout width a label's size was measured for
    int progress = 0;
    CVorbelListCtrl* owner = nullptr;

    bool operator==(const tagBubbleStyle&) const = default;
    bool IsObject() const { return isImage || isButton || isProgress || isLabel || isRule; }
    bool IsUnderlined() const { return underline || isLink || isUrl; }
    // The run's font: the DC's font with the run's weight and flags (a zeroed record when the DC has no font).
    LOGFONTW MakeLogFont(CDC* dc) const;
    COLORREF GetTextColor(const CRect& rect, const CBubbleHitAreas& hover) const;
    Gdiplus::Image* GetButtonImage(const CRect& rect, const CBubbleHitAreas& hover) const;
};

// One run: a character (a grapheme), an object or an emoticon, with where layout put it. It holds only what differs
// from run to run; its look is an entry of the engine's style table, so a long message costs a few dozen bytes per
// character.
struct tagBubbleRun {
    CRect rect;
    // The run's one character; a text of several characters (a grapheme cluster) lies in the engine's run text and
    // is noted here as -1 - (start << 12 | length).
    wchar_t text = 0;
    std::uint16_t style = 0;  // index in the engine's style table
    std::uint16_t line = 1;
    std::uint16_t sequence = 0;
    std::uint8_t selected = 0;
    // The run's embedding level by the bidirectional algorithm (low 7 bits) and whether its paragraph runs right to
    // left (the top bit); 0 in text that runs left to right throughout.
    std::uint8_t bidi = 0;

    int Level() const { return bidi & 0x7F; }
    bool RightToLeftParagraph() const { return (bidi & 0x80) != 0; }
};

class CVorbelParserMngr {
public:
    CVorbelParserMngr();
    ~CVorbelParserMngr();
    CVorbelParserMngr(const CVorbelParserMngr&) = delete;
    CVorbelParserMngr& operator=(const CVorbelParserMngr&) = delete;

    void Clear();
    // Stores the text as the new source; runs, counters and items are dropped.
    void NormalizeMarkup(const std::wstring& text);
    // Parses the text into runs with the markup flag, without laying them out.
    void ParseSource(const std::wstring& text, int markup);
    // Parses when needed and lays out; selection: the caller's running selection state; freeze: no selection may
    // start here; a, b: where a drag began and where it is now.
    int Layout(CDC* dc, const CRect& rect, const std::wstring& text, const int* markup, int* selection, int freeze,
               CPoint a, CPoint b);
    CSize MeasureRun(CDC* dc, tagBubbleRun& run);
    int PaintRuns(CDC* dc, const CRect& rect);
    int HitTestHover(int x, int y);
    int HitTestCommand(std::wstring* command, int x, int y);
    // Empties what every engine shares (the measures of characters and the shaped pieces of words), as at log-out;
    // an engine keeps what its own layout uses.
    static void ReleaseSharedCaches();
    // What the shared measures hold now, in bytes (for the tests and benchmarks).
    static std::size_t SharedCacheBytes();
    // How many characters, context included, the engines have handed to the platform to shape since the start (for
    // the tests, which count what a layout does).
    static std::uint64_t ShapedCharacters();
    // The per-kind searches; 1 = an area contains the point (command set, maybe empty), 0 = none does.
    int HitTestLinks(std::wstring* command, int x, int y) const;
    int HitTestUrls(std::wstring* command, int x, int y) const;
    int HitTestButtons(std::wstring* command, int x, int y) const;
    int HitTestImages(std::wstring* command, int x, int y) const;
    void ReadDefaultsFromDC(CDC* dc);
    void DeleteFonts();
    std::wstring GetSelectedText() const;
    void ClearSelection();
    void SelectAllRuns();
    void ClearHover() { m_hoverAreas.clear(); }
    // Whether the last layout was made for painting at the rect's width with the DC's font and no selection in
    // play (and the same markup flag), so a paint elsewhere may move it instead of laying the runs out again; any new
    // layout, parse or change of selection marks ends that.
    bool CanMoveLayout(CDC* dc, const CRect& rect, int markup) const;
    void KeepLayoutForPaint(CDC* dc);
    // Moves the last layout to the rect's top-left corner: runs, bounds and the click and hover areas.
    void MoveLayout(const CRect& rect);

    void SetDefaultBackground(int color) { m_defaultBackground = color; }
    void SetDefaultColor(COLORREF color) { m_defaultColor = color; }
    void SetDefaultWeight(int weight) { m_defaultWeight = weight; }
    void SetFontHeight(int height) { m_fontHeight = height; }
    void SetDefaultFlags(int italic, int underline, int strike) {
        m_defaultItalic = italic;
        m_defaultUnderline = underline;
        m_defaultStrike = strike;
    }
    void SetAlignment(int alignment) { m_alignment = alignment; }
    void SetBackground(COLORREF color) { m_background = color; }
    void SetItemNumber(int number) { m_itemNumber = number; }
    void SetOwner(CVorbelListCtrl* owner) { m_owner = owner; }
    void SetProgressValue(int value) { m_progressValue = value < 0 ? 0 : value > 100 ? 100 : value; }
    void SetParsed(int parsed) { m_parsed = parsed; }

    const std::vector<tagBubbleRun>& Runs() const { return m_runs; }
    const tagBubbleStyle& StyleOf(const tagBubbleRun& run) const { return m_styles[run.style]; }
    std::size_t StyleCount() const { return m_styles.size(); }
    // The run's own text: its character (or grapheme), "<" for an object, "(" for an emoticon.
    std::wstring_view TextOf(const tagBubbleRun& run) const {
        if (run.text >= 0)
            return std::wstring_view(&run.text, 1);
        const unsigned code = static_cast<unsigned>(-1 - run.text);
        return std::wstring_view(m_runText).substr(code >> 12, code & 0xFFF);
    }
    // What the run shows: a label's shortened name or a button's text, else its own text.
    std::wstring_view DisplayTextOf(const tagBubbleRun& run) const;
    bool IsObject(const tagBubbleRun& run) const { return StyleOf(run).IsObject(); }
    const CRect& Bounds() const { return m_bounds; }
    const CBubbleHitAreas& HoverAreas() const { return m_hoverAreas; }
    const std::map<int, CBubbleHitAreas>& LinkAreas() const { return m_linkAreas; }
    const std::map<int, CBubbleHitAreas>& UrlAreas() const { return m_urlAreas; }
    const std::map<int, CBubbleHitAreas>& ButtonAreas() const { return m_buttonAreas; }
    const std::map<int, CBubbleHitAreas>& ImageAreas() const { return m_imageAreas; }
    int GetEmoticonCount() const { return m_emoticonCount; }
    int IsParsed() const { return m_parsed; }

    CVorbelParserBold m_bold;
    CVorbelParserItalic m_italic;
    CVorbelParserUnderline m_underline;
    CVorbelParserStrike m_strike;
    CVorbelParserTextColor m_textColor;
    CVorbelParserImage m_image;
    CVorbelParserButton m_button;
    CVorbelParserProgress m_progress;
    CVorbelParserLabel m_label;
    CVorbelParserHorizon m_horizon;
    CVorbelParserAlign m_align;
    CVorbelParserLink m_link;
    CVorbelParserHttp m_http;
    CVorbelParserEmoticon m_emoticon;

private:
    struct BidiLines;

    void InitStyle(tagBubbleStyle& style) const;
    // mode 0: a tag token; 1: the rest of the source for a web address; 2: an emoticon candidate.
    int DispatchMarkupToken(std::wstring_view token, tagBubbleStyle& style, int mode);
    void Parse();
    void LayoutRuns(CDC* dc, int* selection, int freeze, CPoint a, CPoint b);
    // The lowest row the ink of the laid-out words that may hang below their lines reaches (INT_MIN: none such): those
    // that stack letters deeper than real syllables do, and those of the last line that build syllables. The block is
    // as tall as what it draws, and at least floor tall: a piece whose ink cannot reach below floor is not read, and
    // the answer is then floor or less.
    int HangingInkBottom(int floor);
    // Resolves the runs' embedding levels once per parse, when the text holds anything that does not simply run
    // left to right, that joins its neighbours or that builds syllables across grapheme clusters.
    void ResolveBidiLevels();
    // Whether a run's text runs right to left, joins its neighbours or builds syllables with them.
    bool ShapedInWords(const tagBubbleRun& run) const;
    // A picture, button, bar, label, rule or emoticon: one object character to the bidirectional algorithm.
    bool ShownAsObject(const tagBubbleRun& run) const;
    // Whether the run is text shaped a word at a time: a letter (or mark, or neutral) that stands at a right-to-left
    // level, joins its neighbours or builds syllables with them, in a run of the block's own alignment. A right-to-left
    // letter that takes one form wherever it stands is measured and drawn on its own, as a left-to-right letter is.
    bool InWord(const tagBubbleRun& run) const;
    // Whether a run that is no letter of a word goes on a word of letters of the script (platform::ScriptOf) that
    // build syllables: punctuation, digits and letters of that script, of the block's own alignment.
    bool GoesOnSyllables(const tagBubbleRun& run, int script) const;
    // A right-to-left letter measured on its own (kApart) that may be drawn together with its neighbours of the same
    // look.
    bool LetterApart(std::size_t index) const;
    // Marks each run's place in the words of one look and one level (m_words), once per parse.
    void MarkWords();
    // The width of every run of a word as shaped in its piece, among its neighbours, once for the look of a layout;
    // false when they could not all be measured (then none is kept).
    bool MeasureWords(CDC* dc);
    // Runs [from, to) shaped as one piece, with the run before and the run after as context when asked; their widths
    // go to widths and the shaping to kept, in the order of the pieces. False when one could not be shaped.
    struct PieceToMeasure {
        std::size_t from, to;
        bool before, after;
        std::int16_t* widths;  // where its runs' widths go, or null
        bool cut = false;      // cut by a line's end
    };
    struct KeptPiece {
        std::uint64_t key;
        std::shared_ptr<const platform::ShapedText> shaped;
    };
    // withoutWidth, when given, is set when a run of the pieces with widths takes no width.
    bool MeasurePieces(CDC* dc, const std::vector<PieceToMeasure>& pieces, std::vector<KeptPiece>& kept,
                       bool* withoutWidth = nullptr);
    static std::uint64_t PieceKey(std::size_t from, std::size_t to, bool before, bool after) {
        return (static_cast<std::uint64_t>(from) << 20) | (static_cast<std::uint64_t>(to) << 2) | (before ? 2u : 0u) |
               (after ? 1u : 0u);
    }
    static std::size_t PieceFrom(std::uint64_t key) { return static_cast<std::size_t>(key >> 20); }
    static std::size_t PieceTo(std::uint64_t key) { return static_cast<std::size_t>((key >> 2) & 0x3FFFF); }
    // The runs that start a line whatever its width, for the look just measured: where a syllable longer than a
    // piece is cut, and where a chain of joins that the face really draws each under the last stacks as deep as a
    // line may hold (m_stackCuts) (see MarkWords).
    void ChooseStackCuts(CDC* dc);
    // Runs [from, to) of a look shaped on their own, in their letters' own direction (an override reorders a chain
    // but draws each letter as without it), without the sign that would join a letter after them: how far below its
    // top the face draws them, how wide, and how tall its line is (read false where that cannot be read).
    struct ShapedAlone {
        std::size_t from, to;
        int below = 0, width = 0, height = 0;
        bool read = false;
    };
    // Shapes each of asked, the runs of one look in one request.
    void ShapeAlone(CDC* dc, std::vector<ShapedAlone>& asked);
    // The end of the things [first, count) whose runs (runOf(k)) are drawn in font, the font of the first one's look.
    template <typename RunOf>
    std::size_t SameFontEnd(CDC* dc, CFont* font, std::size_t first, std::size_t count, RunOf runOf);
    // In a text with chains of joined consonants, where the shaping made one glyph of several letters that build
    // syllables (a conjunct over a chain), the first of them takes the glyph's whole width and the others none: lines
    // are laid out on their shares of it, as they stand once laid out, so that a line's end falls where the letters
    // fill it. A letter that a face piles more letters on than a real syllable stacks is shared evenly all the same.
    void ShareChainCells();
    // The shaping a piece was measured in (by its key), or null.
    const platform::ShapedText* KeptShaping(std::uint64_t key) const;
    // The end of the piece of a word on one line that the run from starts, as it is drawn: up to the next piece's
    // start, the line's end or limit.
    std::size_t DrawnPieceEnd(std::size_t from, std::size_t limit) const;
    // The shaping the piece [from, to) of a word on one line is drawn from, or null.
    const platform::ShapedText* DrawnShaping(std::size_t from, std::size_t to) const;
    // The piece of its word that the run was measured in, or null.
    const KeptPiece* MeasuredPiece(std::size_t run) const;
    // A piece's text appended to text: the run before it when before, its runs, the run after it when after.
    struct PieceText {
        std::size_t at, length;     // where it stands in text, with its context
        std::size_t before, after;  // how much of it is context
    };
    PieceText AppendPieceText(std::wstring& text, std::size_t from, std::size_t to, bool before, bool after) const;
    // The widths of runs [from, to) from the extents of their text shaped as one (without context): each run is as
    // wide as its characters' extents grow. True when a run takes no width.
    bool WidthsFromExtents(std::span<const int> extents, std::size_t from, std::size_t to, std::int16_t* widths) const;
    // A line [start, end) that starts or ends inside a word: those pieces are shaped as the line shows them, without
    // the letters on the line before or after (shaped now when the block does not keep them yet), and the line's runs
    // placed again.
    struct LineCuts;
    LineCuts CutsOf(std::size_t start, std::size_t end) const;
    // Appends the pieces of the line [start, end) that its ends cut, as the line shows them.
    void AddCutPieces(std::size_t start, std::size_t end, std::vector<PieceToMeasure>& pieces) const;
    // The end of the line [start, end), laid out on the words' widths, moved back a run at a time until the line,
    // with the pieces its ends cut shaped as it shows them, fits the layout's width (a line keeps one run at least).
    std::size_t FitLineEnd(CDC* dc, std::size_t start, std::size_t end);
    // Lines laid out, each fitted where its ends cut a word and put in visual order; the block then keeps the cut
    // pieces of these lines and no others.
    struct LaidLine {
        std::size_t start, end;
        int top, height;
    };
    // True when a line was moved right to keep its ink inside the layout (see KeepInkInside). *inkRight becomes the
    // rightmost reach of ink past the cells of a line, where ink reaches further than a letter's own overhang does.
    // *drop becomes how far the last lines moved down below the stacks of lines above them.
    bool FinishLines(CDC* dc, BidiLines& lines, const std::vector<LaidLine>& laid, int* inkRight, int* drop);
    // The rows the ink of the line [start, end) covers as its pieces are drawn, a run drawn on its own in its cell;
    // false when it draws nothing.
    bool LineInkRows(std::size_t start, std::size_t end, int* top, int* bottom) const;
    // How far the ink of a kept piece reaches past the cells of the piece, on its left and on its right, where it
    // reaches further than a letter's own overhang does; 0 where it does not or the piece is not kept.
    void PieceOverhang(std::uint64_t key, int* left, int* right) const;
    // Moves the ordered line [start, end) right by as much as the ink of its pieces reaches left of the layout,
    // where that is further than a letter's own overhang reaches. True when it moved. *inkRight grows to the reach of
    // ink past the line's cells on the right, where that is as far.
    bool KeepInkInside(BidiLines& bidi, std::size_t start, std::size_t end, int* inkRight);
    // Gives the runs of a cut piece [from, to) of the line ending at lineEnd the cells its own shaping gives them;
    // what follows on the line moves with it. True when a run of it takes no width.
    bool RefitPiece(CDC* dc, std::size_t from, std::size_t to, bool before, std::size_t lineEnd);
    // Gives each run of a word on the line [start, end) that draws something but whose cell has no width (the alef a
    // font draws with the lam before it, a letter the cursor steps back over) a part of the cell of its neighbour in
    // the piece that draws it: the width of that cell is shared equally among the clusters it draws, as a caret stands
    // inside a ligature. The pieces keep their places and widths, so what is measured and drawn stays as it was.
    // True when a run that draws something is left without a width: its glyph has fewer pixels than the letters it
    // draws or piles many letters of a chain on one (ShareCells leaves those to GiveInkACell), or its piece on the
    // line has no width at all.
    bool ShareLigatureCells(std::size_t start, std::size_t end);
    // Where a piece of the line [start, end) drawn whole holds a letter on whose place its shaping piles more glyphs
    // of a chain than a real syllable stacks letters, that letter takes its glyph's width again and the piece's
    // letters get pixels from its cells (GivePixels), so that each cell stands about where its letter is drawn; the
    // piece keeps its place and width, as its line was fitted. A piece the chain's measure shares evenly as piled over
    // a stretch keeps that. Only a piece whose shaping piles glyphs anywhere is looked at.
    void PlacePiledLetters(std::size_t start, std::size_t end);
    // Then each run of the line [start, end) that draws something and still has no advance (an italic cell still has
    // its slant) gets a pixel, so that a click can select it and a drag end at its edges: the other cells of its piece
    // give them in proportion to their widths, and where they have no pixel to spare the piece grows, as far as the
    // line has room, and what follows it on the line moves with it.
    void GiveInkACell(std::size_t start, std::size_t end);
    // Gives each run of the piece [from, to) that draws something but is width(k) = 0 wide a pixel, taken from the
    // piece's wider runs in proportion to their widths: calls give(k, width) for each run of the piece in order. How
    // many pixels the piece grew, where its runs had too few to give: most at most.
    template <typename Width, typename Give>
    int GivePixels(std::size_t from, std::size_t to, int most, Width width, Give give) const;
    // Puts the run's cell at x, width wide (and the slant its cell had past its advance): where the next one starts.
    int PlaceCell(std::size_t index, int x, int width);
    // The sharing of ShareLigatureCells over the runs [start, end) of words, each as wide as width(k): calls
    // give(first, k, share) with the share of each run of a cell shared out, the runs of one cell in order from its
    // first, and keep(from, to, first, last) with a cell [first, last) of the piece [from, to) whose letters are to
    // get pixels from the whole piece instead (GivePixels). With onlySyllables (a chain's measure), only cells whose
    // runs all start with a letter that may build syllables are shared, and a pile is shared evenly all the same.
    // piles(from, at, width) tells whether the shaping of the piece that starts at from piles a chain's letters on
    // the cell [at(), at() + width) of the piece (see PilesUnder); at() adds up the widths before the cell, so it is
    // asked only of a piece that piles glyphs somewhere.
    template <typename Width, typename Give, typename Keep, typename Piles>
    void ShareCells(std::size_t start, std::size_t end, bool onlySyllables, Width width, Give give, Keep keep,
                    Piles piles) const;
    // Whether a piece's shaping draws more glyphs on one place than a real syllable stacks letters, under the cell
    // [at, at + width) of the piece in the text's order: places are the columns of its places that do, in order
    // (ShapedText::PlacesOfMoreGlyphsThan). A cluster however long whose glyphs stand side by side piles nothing.
    static bool PilesUnder(const platform::ShapedText* shaped, const std::vector<std::pair<int, int>>& places,
                           bool rightToLeft, int at, int width);
    // Where a line [start, end) that ends inside a word ends with a whole syllable: end, or the start of the syllable
    // it cuts, when that leaves the line a run.
    std::size_t SyllableEnd(std::size_t start, std::size_t end) const;
    // The end of the shortest line [start, end) may be cut to: it holds one run that shows something, and what shows
    // nothing before it.
    std::size_t LeastLineEnd(std::size_t start, std::size_t end) const;
    // Whether the run is text of characters that show nothing (a joiner, a directional override).
    bool ShowsNothingAt(std::size_t index) const;
    // Whether the run's first character draws something, as a letter a cluster draws does.
    bool DrawsInk(std::size_t index) const;
    // Shapes the pieces cut by a line's end that the block does not keep yet, in one request, and keeps them.
    void KeepCutPieces(CDC* dc, const std::vector<PieceToMeasure>& pieces);
    // Puts the runs of a finished line [start, end) in their visual order, keeping the line's extent.
    void OrderLine(BidiLines& lines, std::size_t start, std::size_t end, int top, int height);
    // Marks the runs a drag from a to b covers; rect is where the run stands in the text's own order.
    void MarkSelection(tagBubbleRun& placed, const CRect& rect, CPoint a, CPoint b, int* selection, int freeze);
    // A point on a reordered line, moved to where the character under it stands in the text's own order.
    CPoint LogicalPoint(const BidiLines& lines, CPoint point) const;
    // The runs [from, to) of one piece of a word on one line, drawn from its shaping.
    void PaintPiece(CDC* dc, std::size_t from, std::size_t to);
    void BuildHitAreas();
    // Appends a run of the given text in the given style (shared with the last runs of the same look).
    void AddRun(const tagBubbleStyle& style, std::wstring_view text);
    CSize MeasureText(CDC* dc, std::wstring_view text, const tagBubbleStyle& run);
    // One character in the font, from the extents every engine shares (measured and kept there when missing).
    CSize MeasureCharacter(CDC* dc, wchar_t c, CFont* font, std::unordered_map<wchar_t, CSize>& extents);
    // The size of a text run of one character in its layout: a word's run takes the width it has in its word.
    struct RunMeasure {
        std::uint16_t style = 0xFFFF;
        CFont* font = nullptr;
        std::unordered_map<wchar_t, CSize>* extents = nullptr;
        LONG height = -1;
    };
    CSize MeasureInLayout(CDC* dc, std::size_t index, RunMeasure& last);
    CSize MeasureLabel(CDC* dc, tagBubbleStyle& run);
    CSize MeasureImage(tagBubbleStyle& run);
    CSize MeasureButton(CDC* dc, tagBubbleStyle& run);
    // The font of a text run, made once per layout for each combination of weight and flags; measuring and
    // painting use the same one.
    CFont* RunFont(CDC* dc, const tagBubbleStyle& run, std::unordered_map<wchar_t, CSize>** extents = nullptr,
                   bubble_engine::SharedPieces** shaped = nullptr);
    void PaintRun(CDC* dc, const tagBubbleRun& run);
    // A run of one plain character that may be drawn together with its neighbours of the same look.
    bool PlainCharacter(const tagBubbleRun& run) const;
    // Where the ink of a run that starts with a mark and takes no width lies when it is drawn from x = 0 in its font
    // (a mark with no letter before it may be drawn left of where it is drawn from); empty for any other run. Such a
    // run is as wide as its ink, which is drawn inside its cell, so that a click or a drag can take it.
    CRect MarkInk(CDC* dc, const tagBubbleRun& placed);
    // Characters of the first run's look from the cell at left, each advanced by its cell's width; with
    // ETO_IGNORELANGUAGE in options, drawn in the order given, none shaped with another.
    void PaintCharacters(CDC* dc, const tagBubbleRun& first, int left, const std::wstring& text,
                         const std::vector<INT>& advances, UINT options);
    static int FindArea(const std::map<int, CBubbleHitAreas>& areas, int x, int y, const CBubbleHitAreas** vector,
                        const tagBubbleHitArea** area);

    std::wstring m_source;
    std::vector<tagBubbleRun> m_runs;
    std::vector<tagBubbleStyle> m_styles;
    std::wstring m_runText;
    int m_line = 1;
    CRect m_bounds;
    CBubbleHitAreas m_hoverAreas;
    std::map<int, CBubbleHitAreas> m_linkAreas;
    std::map<int, CBubbleHitAreas> m_urlAreas;
    std::map<int, CBubbleHitAreas> m_buttonAreas;
    std::map<int, CBubbleHitAreas> m_imageAreas;
    int m_emoticonCount = 0;
    int m_imageCount = 0;
    int m_buttonCount = 0;
    int m_progressCount = 0;
    int m_labelCount = 0;
    int m_progressValue = 0;
    int m_ruleCount = 0;
    struct IconEntry {
        HICON icon = nullptr;
        int size = 0;
    };
    std::map<std::wstring, IconEntry> m_iconCache;
    std::map<int, std::unique_ptr<Gdiplus::Image>> m_images;
    std::map<int, std::unique_ptr<tagButtonItem>> m_buttons;
    CVorbelListCtrl* m_owner = nullptr;
    int m_defaultBackground = -1;
    COLORREF m_defaultColor = static_cast<COLORREF>(-1);
    int m_defaultWeight = 11;
    int m_fontHeight = 0;
    int m_defaultItalic = 0, m_defaultUnderline = 0, m_defaultStrike = 0;
    int m_markup = 1;
    CRect m_layoutRect;
    int m_alignment = 0;
    COLORREF m_background = 0xFBFBFB;
    int m_itemNumber = 0;
    struct FontEntry {
        std::unique_ptr<CFont> font;
        std::unordered_map<wchar_t, CSize>* extents = nullptr;
        bubble_engine::SharedPieces* shaped = nullptr;
    };
    std::map<int, FontEntry> m_fonts;
    // The font of the DC the current layout or paint started with; every run's font is made from it.
    LOGFONTW m_baseFont{};
    bool m_haveBaseFont = false;
    int m_parsed = 0;
    // The text holds right-to-left or joining characters, or letters that build syllables: lines are ordered and
    // words shaped.
    bool m_bidi = false;
    // Whether the text holds a letter that builds syllables or a sign that stacks, the only ones whose ink may hang
    // below their lines; -1 until asked once for the parse (see HangingInkBottom).
    std::int8_t m_mayHangInk = -1;
    // Where the text is right to left, joins or builds syllables, runs of one look and one level between white space
    // form words, each shaped as one, in pieces of at most kWordPiece runs with their neighbours as context. Per run,
    // when m_bidi: kApart marks a right-to-left letter measured and drawn on its own, which belongs to no word.
    enum : std::uint8_t { kNoWord, kWordStart, kPieceStart, kInPiece, kApart };
    bool InAWord(std::size_t index) const { return m_words[index] != kNoWord && m_words[index] != kApart; }
    // Whether the run goes on with the word of the run before it: a line that starts there cuts the word.
    bool ContinuesWord(std::size_t index) const {
        return index < m_words.size() && (m_words[index] == kPieceStart || m_words[index] == kInPiece);
    }
    // Whether the runs [from, to) are a whole word of one piece.
    bool IsWholeWord(std::size_t from, std::size_t to) const {
        return m_words[from] == kWordStart &&
               (to == m_words.size() || (m_words[to] != kInPiece && m_words[to] != kPieceStart));
    }
    std::vector<std::uint8_t> m_words;
    // The runs, in order, that start a line whatever its width, for the look the words were measured in: where a
    // syllable longer than a word's piece may be is cut into pieces (m_syllableCuts), and where the letters before
    // them stack as deep as a line may hold, in a face that draws them under one another (of m_stackCuts).
    std::vector<std::uint32_t> m_lineStarts;
    std::vector<std::uint32_t> m_syllableCuts;
    // Each run where a chain of consonants joined under one another, as the characters say, grows one deeper than a
    // line may hold, and the run of the letter the chain hangs from. Whether the face draws them under one another
    // or side by side only its shaping tells.
    struct StackCut {
        std::uint32_t run, base;
    };
    std::vector<StackCut> m_stackCuts;
    // Each chain set side by side, in order: the letter it hangs from, and how wide its first letters are on their
    // own, which a line that cuts it leaves free at its end for the forms the letters there take.
    struct SideChain {
        std::uint32_t base;
        std::int16_t edges;
    };
    std::vector<SideChain> m_sideChains;
    std::vector<std::int16_t> m_wordWidths;  // the width of a word's run as shaped in its piece
    bool m_wordRunWithoutWidth = false;      // a word's run takes no width (a letter a ligature draws)
    // A piece of a word holds as many signs and subjoined letters as a stack deeper than real syllables needs: its
    // ink may hang below lines other than the last (see HangingInkBottom).
    bool m_mayStackDeep = false;
    // Of the shapings of the words' pieces as measured for this look (m_pieces), read once for them all: the lowest
    // row the ink of one reaches below its top, and whether the ink of one reaches out of its cells on the left or the
    // right further than a letter's own overhang does; -1 until read (see ReadWholePieceInk). Most text hangs no ink
    // out of its lines, and its layouts need not look up each of its pieces.
    std::int16_t m_wholeInkBelow = -1;
    // How far the ink of the last line fitted inside a word reached past its cells (see FitLineEnd): the next line of
    // the word leaves that room at first, as lines of one chain reach alike.
    int m_lineOverhang = 0;
    // How much wider the last line fitted inside a word was, at the widest of its tries, as its cut pieces are shaped
    // than as wide as its letters are in their word (a letter that ends a line takes its full form, a virama shows,
    // letters a cluster drew as one take their own widths): in a text with chains set side by side, the next line of
    // the word leaves about that room where it would end inside the word too (the larger of that and its mean with
    // the room left before), as the lines of one chain end alike, and is fitted at its first try.
    int m_lineEndCost = 0;
    bool m_wordsMeasured = false;
    std::int8_t m_wholeInkOut = -1;
    void ReadWholePieceInk();
    LOGFONTW m_wordFont{};  // the DC font they were measured with
    int m_wordFontHeight = 0;
    // The shaping of each piece of the words, by key in order, as measured for this look (shared with other blocks
    // that hold the same piece); and of the pieces cut by a line's end as the lines of the last layout show them,
    // kept until the next layout. Measuring and painting read the same ones, and they go with the text or another
    // look.
    std::vector<KeptPiece> m_pieces;
    std::vector<KeptPiece> m_cutPieces;
    // Set while the last layout may be moved for a paint; the DC font it was made with.
    bool m_layoutKept = false;
    LOGFONTW m_keptFont{};
    // The last picture path an image tag named in this parse, and whether it may be shown.
    std::wstring m_checkedPicture;
    bool m_checkedPictureAllowed = false;
};
