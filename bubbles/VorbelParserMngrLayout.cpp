// The bubble engine's line placement: runs put on lines at the layout's width, selection marks, and a kept layout
// moved for a paint elsewhere.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "bubbles/VorbelParserMngrInternal.h"
#include "platform/base/TextBoundaries.h"
#include "platform/base/TextDirection.h"

using namespace bubble_engine;

namespace {
// How near a line's end a run of a word that starts the line comes before the ink its piece reaches out with is read:
// more than any piece's ink reaches past its cells.
constexpr int kFarInk = 32;
}  // namespace

// ---- Layout ----

void CVorbelParserMngr::ParseSource(const std::wstring& text, int markup) {
    m_markup = markup;
    m_source = text;
    Parse();
}

int CVorbelParserMngr::Layout(CDC* dc, const CRect& rect, const std::wstring& text, const int* markup, int* selection,
                              int freeze, CPoint a, CPoint b) {
    if (!dc)
        return 0;
    const int markupFlag = markup ? *markup : 1;
    if (markupFlag != m_markup)
        m_parsed = 0;
    m_markup = markupFlag;
    m_layoutRect = rect;
    if (!m_parsed) {
        m_source = text;
        Parse();
    }
    int dummy = 0;
    LayoutRuns(dc, selection ? selection : &dummy, freeze, a, b);
    return 1;
}

// Called for every run of every layout: the font and extents of the last run's look serve the runs of the same look.
CSize CVorbelParserMngr::MeasureInLayout(CDC* dc, std::size_t index, RunMeasure& last) {
    tagBubbleRun& placed = m_runs[index];
    const tagBubbleStyle& style = m_styles[placed.style];
    // A run measured on its own; one in a word (a letter with its marks, say) is as wide as the word's shaping makes
    // it, not as wide as it stands alone: a joining letter takes its joined form there.
    const auto measuredAlone = [&] {
        CSize size = MeasureRun(dc, placed);
        if (m_bidi && InAWord(index))
            size.cx = m_wordWidths[index];
        return size;
    };
    // A cluster of several characters in a word takes its width from the word: it is not shaped alone.
    if ((placed.text < 0 && !(m_bidi && InAWord(index))) || style.IsObject() || style.isEmoticon)
        return measuredAlone();
    if (placed.style != last.style) {
        last = RunMeasure{placed.style, nullptr, nullptr, -1};
        last.font = RunFont(dc, style, &last.extents);
    }
    if (!last.font || !last.extents)
        return measuredAlone();
    if (m_bidi && InAWord(index)) {
        // A cluster of several characters is as tall as the line of its first, whose font draws it.
        if (placed.text < 0)
            return CSize(m_wordWidths[index],
                         MeasureCharacter(dc, TextOf(placed).front(), last.font, *last.extents).cy);
        // A text run is as tall as its font's line, whatever its character.
        if (last.height < 0)
            last.height = MeasureCharacter(dc, L' ', last.font, *last.extents).cy;
        return CSize(m_wordWidths[index], last.height);
    }
    const bool control = placed.text == L'\n' || placed.text == L'\r';
    CSize size = MeasureCharacter(dc, control ? L' ' : placed.text, last.font, *last.extents);
    if (control)
        size.cx = 0;
    return size;
}

// Called for every run of every layout: kept inline in its loops.
__attribute__((always_inline)) inline void CVorbelParserMngr::MarkSelection(tagBubbleRun& placed, const CRect& r,
                                                                            CPoint a, CPoint b, int* selection,
                                                                            int freeze) {
    int ax = a.x, ay = a.y, bx = b.x, by = b.y;
    if (r.Height() >= by - ay && ay >= r.top && by <= r.bottom && ax > bx)
        std::swap(ax, bx);
    if (*selection == 0 && !freeze) {
        // A cell of no width (a letter whose share of a stacked chain rounds to nothing) stands where a drag that
        // starts on its left edge starts: it is the first of the characters drawn there. A character that shows
        // nothing (a directional override before the letter) is not drawn there: the drag starts at the letter.
        const auto before = [&] {
            return ax < r.left || (ax == r.left && r.Width() == 0 &&
                                   !(placed.text > 0 && platform::ShowsNothing(static_cast<char32_t>(placed.text))));
        };
        if (Contains(r, ax, ay) || ay < r.top || (ay < r.bottom + 4 && before()))
            *selection = 1;
        placed.selected = static_cast<std::uint8_t>(*selection);
    }
    if (*selection == 1) {
        if ((bx < r.left && by < r.bottom + 4) || by < r.top)
            *selection = 0;
        placed.selected = static_cast<std::uint8_t>(*selection);
        if (Contains(r, bx, by))
            *selection = 0;
    }
}

void CVorbelParserMngr::LayoutRuns(CDC* dc, int* selection, int freeze, CPoint a, CPoint b) {
    m_layoutKept = false;
    // Fonts live for one layout and the paint after it, made from the DC's font of this layout.
    DeleteFonts();
    // Words that could not be measured are not laid out: the block stays as it was (empty before its first layout).
    if (m_bidi && !MeasureWords(dc))
        return;
    int minX = INT_MAX, maxX = INT_MIN;
    m_line = 1;
    m_lineOverhang = 0;
    m_lineEndCost = 0;
    m_labelCount = 0;
    m_ruleCount = 0;
    int penX = m_layoutRect.left, penY = m_layoutRect.top, rightPen = 0, lineHeight = 0, sequence = 0;
    bool previousRule = false;
    std::size_t lineStart = 0;
    // Room the line leaves where it would end inside the word it goes on with (see m_lineEndCost).
    int endCost = 0;
    // What a chain set side by side that hangs from the run takes more at its lines' ends (0: no such chain).
    const auto sideChainEdges = [&](std::size_t k) {
        if (m_sideChains.empty())
            return 0;
        const auto at = std::lower_bound(m_sideChains.begin(), m_sideChains.end(), k,
                                         [](const SideChain& chain, std::size_t run) { return chain.base < run; });
        return at != m_sideChains.end() && at->base == k ? int(at->edges) : 0;
    };
    // Whether the runs placed since the line's start are of one word (after what shows nothing), which the line can
    // only cut; and the ink of the word's piece that reaches past its end, read once a piece nears the line's end
    // (the piece ends at pieceEnd).
    bool oneWord = true;
    const bool chains = !m_sideChains.empty();
    std::size_t pieceEnd = 0;
    int pieceOverhang = 0;
    // There, how wide each run of a word is with the rest of its word as measured, and how many runs its word holds:
    // a line the rest of a word fits on does not cut it, and keeps no room for the forms a cut line's ends take. A
    // word that starts on the line is drawn whole as it was measured, whatever its length; of a word that goes on
    // from the line before, only one of a few syllables is taken at its measure: the widths of a long chain tell
    // little of how wide its lines are shaped.
    static thread_local std::vector<int> restOfWord;
    static thread_local std::vector<std::size_t> wordEnd;  // then the word's length
    if (chains) {
        restOfWord.assign(m_runs.size(), 0);
        wordEnd.assign(m_runs.size(), 0);
        for (std::size_t k = m_runs.size(); k-- > 0;) {
            const bool goesOn = ContinuesWord(k + 1);
            if (InAWord(k))
                restOfWord[k] = std::min(INT_MAX / 4, m_wordWidths[k] + (goesOn ? restOfWord[k + 1] : 0));
            wordEnd[k] = goesOn ? wordEnd[k + 1] : k + 1;
        }
        // From here on, the length of each run's word in runs.
        for (std::size_t k = 0; k < m_runs.size(); ++k)
            wordEnd[k] = ContinuesWord(k) ? wordEnd[k - 1] : wordEnd[k] - k;
    }
    constexpr std::size_t kShortWord = kWordPiece / 2;
    // Whether a run of the line before the run k shows something. The runs that show nothing at the line's start are
    // looked at once per line, however many runs ask.
    std::size_t scanned = 0, firstShown = SIZE_MAX;
    const auto showsBefore = [&](std::size_t k) {
        while (firstShown == SIZE_MAX && scanned < k) {
            if (!ShowsNothingAt(scanned))
                firstShown = scanned;
            else
                ++scanned;
        }
        return firstShown < k;
    };
    bool anyCentred = false;
    BidiLines bidi;
    if (m_bidi) {
        bidi.logicalLeft.resize(m_runs.size());
        bidi.levels.resize(m_runs.size());
    }
    std::vector<LaidLine> laid;
    RunMeasure measure;
    // A line that cuts a word is as wide as its cut pieces are shaped, which the words' widths do not tell: where it
    // is too wide, its last letters go to the next line, which starts at forcedBreak.
    std::size_t forcedBreak = SIZE_MAX;
    // The next run after the line's start that starts a line whatever the width (SIZE_MAX: none).
    const auto lineStartAfter = [&](std::size_t k) -> std::size_t {
        const auto next = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), k);
        return next == m_lineStarts.end() ? SIZE_MAX : *next;
    };
    std::size_t nextLineStart = lineStartAfter(0);
    const auto fitLine = [&](std::size_t end) {
        const std::size_t fitted = FitLineEnd(dc, lineStart, end);
        if (fitted == end)
            return false;
        forcedBreak = fitted;
        sequence = static_cast<int>(fitted);
        lineHeight = 0;
        for (std::size_t k = lineStart; k < fitted; ++k)
            lineHeight = std::max<int>(lineHeight, m_runs[k].rect.Height());
        previousRule = false;
        return true;
    };
    for (std::size_t index = 0;; ++index) {
        if (index == m_runs.size()) {
            if (m_bidi && lineStart < index && fitLine(index)) {
                index = forcedBreak - 1;
                continue;
            }
            break;
        }
        tagBubbleRun& placed = m_runs[index];
        int chainEdges = 0;
        if (chains) {
            if (endCost != 0 && !ContinuesWord(index))
                endCost = 0;
            chainEdges = sideChainEdges(index);
            endCost = std::max(endCost, chainEdges);
            if (oneWord && index != lineStart && !ContinuesWord(index) && showsBefore(index))
                oneWord = false;
        }
        CSize size = MeasureInLayout(dc, index, measure);
        // A mark with no letter before it takes no width of its own: its cell is as wide as its ink.
        if (size.cx == 0 && !(m_bidi && InAWord(index))) [[unlikely]]
            size.cx = MarkInk(dc, placed).Width();
        const tagBubbleStyle& run = m_styles[placed.style];
        const std::wstring_view text = TextOf(placed);
        const int w = static_cast<int>(size.cx);
        const int h = static_cast<int>(size.cy);
        placed.sequence = static_cast<std::uint16_t>(++sequence);
        const bool plain = !run.IsObject() && !run.isEmoticon;
        const bool newline = text == L"\n" && plain;
        const bool controlChar = (text == L"\n" || text == L"\r") && plain;
        const int lineBefore = m_line;
        bool brk = false;
        if (index == forcedBreak || index == nextLineStart) {
            brk = true;
            ++m_line;
        } else if (run.isRule) {
            brk = true;
            ++m_line;
        } else if (run.align == 0) {
            // A slanted run's cell reaches past its advance, and within the width too where it is not alone.
            // A letter of a word leaves room for ink like that of the line before in the word.
            int reach =
                (run.italic && !run.IsObject() ? 5 : 0) + (m_lineOverhang != 0 && InAWord(index) ? m_lineOverhang : 0);
            // In a text with chains set side by side, a line that can only cut the word it holds leaves room for
            // what the letters at its end take more, and the first such line for the ink its piece reaches out with,
            // as the lines after it do. Its first letter that shows stays on it.
            bool reserved = false;
            if (chains) {
                const bool cutsWord = oneWord && ContinuesWord(index + 1) &&
                                      ((wordEnd[index] > kShortWord && ContinuesWord(lineStart)) ||
                                       penX + restOfWord[index] + reach > m_layoutRect.right);
                int reserve = endCost != 0 && cutsWord ? endCost : 0;
                if (cutsWord && m_lineOverhang == 0 && InAWord(index) &&
                    penX + w + reach + reserve + kFarInk > m_layoutRect.right) {
                    if (index >= pieceEnd) {
                        pieceOverhang = 0;
                        pieceEnd = index + 1;
                        if (const KeptPiece* piece = MeasuredPiece(index)) {
                            int left = 0, right = 0;
                            PieceOverhang(piece->key, &left, &right);
                            pieceOverhang = (placed.Level() & 1) ? left : right;
                            pieceEnd = PieceTo(piece->key);
                        }
                    }
                    reserve += pieceOverhang;
                }
                // Runs of no width (letters a cluster draws with the one that holds its width) stand where the line
                // starts, and still leave the room.
                reserved = reserve != 0 && showsBefore(index);
                if (reserved)
                    reach += reserve;
            }
            // A run too wide for any line stays on one that holds only what shows nothing, which would stand empty.
            const auto overflows = [&] {
                return penX + w > m_layoutRect.right ||
                       ((penX > m_layoutRect.left || reserved) && penX + w + reach > m_layoutRect.right);
            };
            if ((newline && penX != 0) || (!controlChar && overflows() &&
                                           !(penX == m_layoutRect.left && index > lineStart && !showsBefore(index)))) {
                brk = true;
                ++m_line;
            }
        } else if (run.align == 2) {
            if ((newline && penX != 0) || (!controlChar && penX - w < m_layoutRect.left)) {
                brk = true;
                if (penX != m_layoutRect.left)
                    ++m_line;
            }
        }
        if (brk || previousRule) {
            if (m_bidi && index > lineStart && index != forcedBreak && fitLine(index)) {
                m_line = lineBefore;
                index = forcedBreak - 1;
                continue;
            }
            if (m_bidi && index > lineStart)
                laid.push_back(LaidLine{lineStart, index, penY, lineHeight});
            if (run.align == 2)
                rightPen = penX = m_layoutRect.right;
            else
                penX = m_layoutRect.left;
            penY += lineHeight + (!run.isRule && !previousRule ? 4 : 0);
            lineHeight = 0;
            lineStart = index;
            scanned = index;
            firstShown = SIZE_MAX;
            oneWord = true;
            endCost = chains && ContinuesWord(index) ? std::max(m_lineEndCost, (endCost + m_lineEndCost) / 2) : 0;
            endCost = std::max(endCost, chainEdges);
            if (nextLineStart <= index)
                nextLineStart = lineStartAfter(index);
        }
        placed.line = static_cast<std::uint16_t>(std::min(m_line, 0xFFFF));
        lineHeight = std::max(lineHeight, h);
        if (run.align == 2) {
            for (std::size_t k = lineStart; k < index; ++k)
                m_runs[k].rect.OffsetRect(-w, 0);
            placed.rect = CRect(rightPen - w, penY, rightPen, penY + h);
            penX -= w;
        } else {
            placed.rect = CRect(penX, penY, penX + w, penY + h);
            penX += w;
        }
        if (run.italic && !run.IsObject())
            placed.rect.right += 5;
        previousRule = run.isRule != 0;
        if (run.isImage && run.imageAlign == L"center")
            anyCentred = true;
        // Where the text runs one way only, the runs stand in its order and are marked as they are placed.
        if (!m_bidi)
            MarkSelection(placed, placed.rect, a, b, selection, freeze);
    }
    if (m_bidi && lineStart < m_runs.size())
        laid.push_back(LaidLine{lineStart, m_runs.size(), penY, lineHeight});
    if (m_bidi) {
        // A line moved right for its ink still starts the block where its ink does, and the block reaches as far
        // right as its ink does: the bubble holds it.
        int drop = 0;
        if (FinishLines(dc, bidi, laid, &maxX, &drop))
            minX = m_layoutRect.left;
        penY += drop;
        // A drag selects the characters between its ends in the text's own order, wherever they stand on screen.
        const CPoint la = LogicalPoint(bidi, a), lb = LogicalPoint(bidi, b);
        for (std::size_t index = 0; index < m_runs.size(); ++index) {
            tagBubbleRun& placed = m_runs[index];
            const CRect logical(bidi.logicalLeft[index], placed.rect.top, bidi.logicalLeft[index] + placed.rect.Width(),
                                placed.rect.bottom);
            MarkSelection(placed, logical, la, lb, selection, freeze);
        }
    }
    for (auto& run : m_runs) {
        minX = std::min<int>(minX, run.rect.left);
        maxX = std::max<int>(maxX, run.rect.right);
    }
    if (anyCentred && minX <= maxX) {
        const int width = maxX - minX;
        for (auto& run : m_runs) {
            const tagBubbleStyle& style = StyleOf(run);
            if (style.isImage && style.imageAlign == L"center" && run.rect.Width() < width) {
                const int left = (width / 2 - run.rect.Width() / 2) + minX;
                run.rect.OffsetRect(left - run.rect.left, 0);
            }
        }
    }
    if (m_runs.empty())
        m_bounds = CRect(m_layoutRect.left, m_layoutRect.top, m_layoutRect.left, m_layoutRect.top);
    else
        m_bounds = CRect(minX, m_layoutRect.top + 4, maxX,
                         std::max(penY + lineHeight + 4, HangingInkBottom(penY + lineHeight + 4)));
    BuildHitAreas();
}

namespace {

// How many letters stand stacked under the last letter that stands on the line, read a character at a time.
class StackDepth {
public:
    int Add(wchar_t c) {
        // Outside a stack only a sign or a subjoined letter starts one: most text is passed over here.
        if (m_depth == 0 && !m_afterSign && !platform::StacksOrSubjoined(static_cast<char32_t>(c)))
            return 0;
        const std::wstring_view one(&c, 1);
        if (platform::StacksBelowPrevious(one)) {
            m_afterSign = false;
            return ++m_depth;
        }
        if (platform::StacksNextBelow(one)) {
            m_afterSign = true;
            return m_depth;
        }
        if (m_afterSign) {
            m_afterSign = false;
            // A joiner after the sign asks for the joined form beside the letter.
            if (c != 0x200D)
                ++m_depth;
            return m_depth;
        }
        // A vowel sign stays on the stack; a letter starts one anew.
        if (!platform::ExtendsClusterBefore(static_cast<char32_t>(c)))
            m_depth = 0;
        return m_depth;
    }

private:
    int m_depth = 0;
    bool m_afterSign = false;
};

}  // namespace

void CVorbelParserMngr::ReadWholePieceInk() {
    int below = 0;
    bool out = false;
    for (const KeptPiece& piece : m_pieces) {
        int top = 0, bottom = 0, from = 0, to = 0;
        if (piece.shaped && piece.shaped->InkRows(&top, &bottom))
            below = std::max(below, bottom);
        if (piece.shaped && piece.shaped->InkColumns(&from, &to) &&
            (-from > kInkOverhang ||
             (!piece.shaped->Extents().empty() && to - piece.shaped->Extents().back() > kInkOverhang)))
            out = true;
    }
    m_wholeInkBelow = static_cast<std::int16_t>(std::min(below, int(INT16_MAX)));
    m_wholeInkOut = out ? 1 : 0;
}

int CVorbelParserMngr::HangingInkBottom(int floor) {
    int bottom = INT_MIN;
    if (!m_bidi)
        return bottom;
    // Text with no letter that builds syllables and no stacking sign is passed over at once: only those make a piece
    // read below.
    const auto mayStack = [](wchar_t c) {
        const auto u = static_cast<char32_t>(c);
        return platform::MayBuildSyllables(u) || platform::StacksOrSubjoined(u);
    };
    if (m_mayHangInk < 0)
        m_mayHangInk = std::any_of(m_runs.begin(), m_runs.end(),
                                   [&](const tagBubbleRun& run) { return run.text > 0 && mayStack(run.text); }) ||
                       std::any_of(m_runText.begin(), m_runText.end(), mayStack);
    if (m_mayHangInk == 0)
        return bottom;
    const int lastLine = m_runs.empty() ? 0 : m_runs.back().line;
    for (std::size_t index = 0; index < m_runs.size();) {
        // Where no piece stacks deeper than real syllables, only the last line's ink is read.
        if (!InAWord(index) || (!m_mayStackDeep && m_runs[index].line != lastLine)) {
            ++index;
            continue;
        }
        // A piece as it is drawn (see PaintPiece).
        const tagBubbleRun& first = m_runs[index];
        const std::size_t end = DrawnPieceEnd(index, m_runs.size());
        // A whole word of one piece has the shaping it was measured in, and the ink of none of those reaches as far
        // below its top as the lowest of them does.
        if (IsWholeWord(index, end)) {
            if (m_wholeInkBelow < 0)
                ReadWholePieceInk();
            if (first.rect.top + m_wholeInkBelow <= floor) {
                index = end;
                continue;
            }
        }
        // Real syllables stack two letters under a third at most, and their ink reaches no further than the next
        // line: only a piece that stacks more, or one of the last line that builds syllables, has its ink read.
        StackDepth depth;
        bool stacks = false;
        for (std::size_t k = index; k < end && !stacks; ++k) {
            for (const wchar_t c : TextOf(m_runs[k])) {
                stacks = (first.line == lastLine && platform::MayBuildSyllables(static_cast<char32_t>(c))) ||
                         depth.Add(c) > kMostStackedBelow - 1;
                if (stacks)
                    break;
            }
        }
        if (stacks) {
            int top = 0, below = 0;
            if (const platform::ShapedText* shaped = DrawnShaping(index, end); shaped && shaped->InkRows(&top, &below))
                bottom = std::max(bottom, first.rect.top + below);
        }
        index = end;
    }
    return bottom;
}

bool CVorbelParserMngr::LineInkRows(std::size_t start, std::size_t end, int* top, int* bottom) const {
    *top = INT_MAX;
    *bottom = INT_MIN;
    for (std::size_t index = start; index < end;) {
        const tagBubbleRun& first = m_runs[index];
        if (!InAWord(index)) {
            // A run drawn on its own keeps its ink in its cell; a space shows none.
            const std::wstring_view text = TextOf(first);
            if (StyleOf(first).IsObject() || std::any_of(text.begin(), text.end(), [](wchar_t c) {
                    return c != L' ' && !platform::ShowsNothing(static_cast<char32_t>(c));
                })) {
                *top = std::min<int>(*top, first.rect.top);
                *bottom = std::max<int>(*bottom, first.rect.bottom);
            }
            ++index;
            continue;
        }
        // A piece as it is drawn (see PaintPiece).
        const std::size_t to = DrawnPieceEnd(index, end);
        int inkTop = 0, inkBottom = 0;
        if (const platform::ShapedText* shaped = DrawnShaping(index, to);
            shaped && shaped->InkRows(&inkTop, &inkBottom)) {
            *top = std::min<int>(*top, first.rect.top + inkTop);
            *bottom = std::max<int>(*bottom, first.rect.top + inkBottom);
        }
        index = to;
    }
    return *top <= *bottom;
}

bool CVorbelParserMngr::FinishLines(CDC* dc, BidiLines& lines, const std::vector<LaidLine>& laid, int* inkRight,
                                    int* drop) {
    bool moved = false;
    // Each line's cut pieces were shaped when its end was fitted; what the lines do not use goes.
    std::vector<std::uint64_t> used;
    std::vector<PieceToMeasure> pieces;
    // A line of a chain cut as stacks are hangs its stacks below its cells: the lines after it move down as far as
    // the next one's ink would meet them (*drop, in all), so that no stack is drawn over the line under it.
    *drop = 0;
    int inkAbove = INT_MIN;
    const auto startsLine = [&](std::size_t k) {
        return std::binary_search(m_lineStarts.begin(), m_lineStarts.end(), static_cast<std::uint32_t>(k));
    };
    for (const LaidLine& line : laid) {
        if (*drop != 0) {
            for (std::size_t k = line.start; k < line.end; ++k)
                m_runs[k].rect.OffsetRect(0, *drop);
        }
        pieces.clear();
        AddCutPieces(line.start, line.end, pieces);
        // Most texts hold no run of a word without a width: their lines are not looked at again.
        bool withoutWidth = m_wordRunWithoutWidth;
        for (const PieceToMeasure& piece : pieces) {
            withoutWidth = RefitPiece(dc, piece.from, piece.to, piece.before, line.end) || withoutWidth;
            used.push_back(PieceKey(piece.from, piece.to, piece.before, piece.after));
        }
        if (withoutWidth && !m_stackCuts.empty())
            PlacePiledLetters(line.start, line.end);
        if (withoutWidth && ShareLigatureCells(line.start, line.end))
            GiveInkACell(line.start, line.end);
        const bool stacked = !m_lineStarts.empty() && (startsLine(line.start) || startsLine(line.end));
        if (inkAbove != INT_MIN || stacked) {
            int inkTop = 0, inkBottom = 0;
            const bool inked = LineInkRows(line.start, line.end, &inkTop, &inkBottom);
            if (inked && inkAbove != INT_MIN && inkTop <= inkAbove) {
                const int down = inkAbove + 1 - inkTop;
                for (std::size_t k = line.start; k < line.end; ++k)
                    m_runs[k].rect.OffsetRect(0, down);
                *drop += down;
                inkBottom += down;
            }
            inkAbove = stacked && inked ? inkBottom : INT_MIN;
        }
        OrderLine(lines, line.start, line.end, line.top + *drop, line.height);
        moved = KeepInkInside(lines, line.start, line.end, inkRight) || moved;
    }
    std::sort(used.begin(), used.end());
    std::erase_if(m_cutPieces,
                  [&](const KeptPiece& piece) { return !std::binary_search(used.begin(), used.end(), piece.key); });
    return moved;
}

bool CVorbelParserMngr::KeepInkInside(BidiLines& bidi, std::size_t start, std::size_t end, int* inkRight) {
    // A line that cuts no word holds pieces measured whole: where the ink of none of those reaches out, none here does.
    if (!ContinuesWord(start) && !ContinuesWord(end)) {
        if (m_wholeInkOut < 0)
            ReadWholePieceInk();
        if (m_wholeInkOut == 0)
            return false;
    }
    // The pieces as they are drawn (see PaintPiece): the leftmost and rightmost reach of their ink.
    int inkLeft = INT_MAX, reachRight = INT_MIN;
    for (std::size_t index = start; index < end;) {
        if (!InAWord(index)) {
            ++index;
            continue;
        }
        const tagBubbleRun& first = m_runs[index];
        const std::size_t to = DrawnPieceEnd(index, end);
        int left = first.rect.left;
        for (std::size_t k = index + 1; k < to; ++k)
            left = std::min<int>(left, m_runs[k].rect.left);
        // A whole word of one piece has the shaping it was measured in; where the ink of none of those reaches out
        // past a letter's own overhang, it need not be looked up.
        if (IsWholeWord(index, to)) {
            if (m_wholeInkOut < 0)
                ReadWholePieceInk();
            if (m_wholeInkOut == 0) {
                index = to;
                continue;
            }
        }
        // The left side of a piece's ink is read without the shaping's width. Only a piece of a word cut over lines
        // was given room for its ink on the right when its line was fitted; a whole word's ink keeps the bubble real
        // text has always had.
        const bool cut = m_words[index] == kPieceStart || (to < m_runs.size() && m_words[to] == kPieceStart);
        int inkFrom = 0, inkTo = 0;
        if (const platform::ShapedText* shaped = DrawnShaping(index, to);
            shaped && shaped->InkColumns(&inkFrom, &inkTo)) {
            if (-inkFrom > kInkOverhang)
                inkLeft = std::min(inkLeft, left + inkFrom);
            if (cut && !shaped->Extents().empty() && inkTo - shaped->Extents().back() > kInkOverhang)
                reachRight = std::max(reachRight, left + inkTo);
        }
        index = to;
    }
    if (inkLeft == INT_MAX || inkLeft >= m_layoutRect.left) {
        *inkRight = std::max(*inkRight, reachRight);
        return false;
    }
    const int shift = m_layoutRect.left - inkLeft;
    if (reachRight != INT_MIN)
        *inkRight = std::max(*inkRight, reachRight + shift);
    for (std::size_t k = start; k < end; ++k) {
        m_runs[k].rect.OffsetRect(shift, 0);
        bidi.logicalLeft[k] += shift;
    }
    return true;
}

// ---- Moving a kept layout ----

bool CVorbelParserMngr::CanMoveLayout(CDC* dc, const CRect& rect, int markup) const {
    LOGFONTW lf{};
    return m_layoutKept && m_parsed && markup == m_markup && rect.Width() == m_layoutRect.Width() &&
           CurrentLogFont(dc, &lf) && SameLogFont(lf, m_keptFont);
}

void CVorbelParserMngr::KeepLayoutForPaint(CDC* dc) {
    m_layoutKept = CurrentLogFont(dc, &m_keptFont);
}

void CVorbelParserMngr::MoveLayout(const CRect& rect) {
    const int dx = rect.left - m_layoutRect.left, dy = rect.top - m_layoutRect.top;
    m_layoutRect = rect;
    // A bar shows the value of now, which layout would have copied in.
    if (m_progressCount > 0) {
        for (tagBubbleStyle& style : m_styles) {
            if (style.isProgress)
                style.progress = m_progressValue;
        }
    }
    if (dx == 0 && dy == 0)
        return;
    for (tagBubbleRun& run : m_runs)
        run.rect.OffsetRect(dx, dy);
    m_bounds.OffsetRect(dx, dy);
    for (auto* areas : {&m_linkAreas, &m_urlAreas, &m_buttonAreas, &m_imageAreas}) {
        for (auto& [number, list] : *areas) {
            for (tagBubbleHitArea& area : list)
                area.rect.OffsetRect(dx, dy);
        }
    }
    for (tagBubbleHitArea& area : m_hoverAreas)
        area.rect.OffsetRect(dx, dy);
}
