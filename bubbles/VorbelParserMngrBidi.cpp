// The bubble engine's order by direction: embedding levels resolved once per parse, each line's runs put in visual
// order, and a point on a reordered line taken back to the text's own order.
#include <algorithm>
#include <climits>

#include "bubbles/VorbelParserMngrInternal.h"
#include "platform/base/TextDirection.h"

using namespace bubble_engine;

void CVorbelParserMngr::ResolveBidiLevels() {
    m_bidi = false;
    // Text that runs left to right throughout, the common case, is found without building anything: most characters
    // are answered by where they lie.
    bool needed = false;
    for (const tagBubbleRun& run : m_runs) {
        if (run.text >= 0 && !platform::MayRunRightToLeftJoinOrBuildSyllables(static_cast<char32_t>(run.text)))
            continue;
        if ((needed = ShapedInWords(run)))
            break;
    }
    if (!needed)
        return;
    // One character per run's character; a picture, button or emoticon stands in the text as an object would.
    std::wstring text;
    text.reserve(m_runs.size());
    for (const tagBubbleRun& run : m_runs)
        text += ShownAsObject(run) ? std::wstring_view(L"\uFFFC") : TextOf(run);
    std::vector<std::uint8_t> paragraphs;
    const std::vector<std::uint8_t> levels = platform::BidiLevels(text, &paragraphs);
    std::size_t at = 0;
    for (tagBubbleRun& run : m_runs) {
        run.bidi = static_cast<std::uint8_t>(std::min<int>(levels[at], 0x7F) | (paragraphs[at] & 1 ? 0x80 : 0));
        at += ShownAsObject(run) ? 1 : TextOf(run).size();
    }
    m_bidi = true;
    MarkWords();
}

bool CVorbelParserMngr::ShapedInWords(const tagBubbleRun& run) const {
    const std::wstring_view own = TextOf(run);
    if (ShownAsObject(run))
        return false;
    if (std::any_of(own.begin(), own.end(),
                    [](wchar_t c) { return platform::MayBuildSyllables(static_cast<char32_t>(c)); }))
        return true;
    if (std::none_of(own.begin(), own.end(),
                     [](wchar_t c) { return platform::MayRunRightToLeftOrJoin(static_cast<char32_t>(c)); }))
        return false;
    return platform::JoinsNeighbours(static_cast<char32_t>(own.front())) || platform::HasRightToLeft(own);
}

bool CVorbelParserMngr::ShownAsObject(const tagBubbleRun& run) const {
    const tagBubbleStyle& style = StyleOf(run);
    return style.IsObject() || style.isEmoticon;
}

void CVorbelParserMngr::OrderLine(BidiLines& bidi, std::size_t start, std::size_t end, int top, int height) {
    const std::size_t count = end - start;
    // Kept for the next line.
    static thread_local std::vector<char32_t> chars;
    chars.resize(count);
    bool reordered = false;
    for (std::size_t k = start; k < end; ++k) {
        const tagBubbleRun& run = m_runs[k];
        chars[k - start] = ShownAsObject(run) ? U'\uFFFC' : static_cast<char32_t>(TextOf(run)[0]);
        bidi.levels[k] = static_cast<std::uint8_t>(run.Level());
        bidi.logicalLeft[k] = run.rect.left;
        reordered = reordered || run.Level() != 0;
    }
    bidi.lines.push_back(BidiLines::Line{start, end, top, height, reordered});
    if (!reordered)
        return;
    // The line's own paragraph: a line starts with the separator that ends the paragraph before it.
    const std::uint8_t paragraph = m_runs[end - 1].RightToLeftParagraph() ? 1 : 0;
    platform::ResetLineEndLevels(chars.data(), bidi.levels.data() + start, count, paragraph);
    LetGoIfLarge(chars);
    const std::vector<int> order = platform::VisualOrder(bidi.levels.data() + start, count);
    int x = INT_MAX;
    for (std::size_t k = start; k < end; ++k)
        x = std::min<int>(x, m_runs[k].rect.left);
    for (const int i : order) {
        tagBubbleRun& run = m_runs[start + static_cast<std::size_t>(i)];
        const int advance = AdvanceOf(run, StyleOf(run));
        run.rect.OffsetRect(x - run.rect.left, 0);
        x += advance;
    }
}

CPoint CVorbelParserMngr::LogicalPoint(const BidiLines& bidi, CPoint point) const {
    for (const BidiLines::Line& line : bidi.lines) {
        if (point.y < line.top || point.y >= line.top + line.height + 4)
            continue;
        if (!line.reordered || line.start == line.end)
            return point;
        int left = INT_MAX, right = INT_MIN, logicalLeft = INT_MAX, logicalRight = INT_MIN;
        for (std::size_t k = line.start; k < line.end; ++k) {
            const tagBubbleRun& run = m_runs[k];
            const int advance = AdvanceOf(run, StyleOf(run));
            left = std::min<int>(left, run.rect.left);
            right = std::max<int>(right, run.rect.left + advance);
            logicalLeft = std::min(logicalLeft, bidi.logicalLeft[k]);
            logicalRight = std::max(logicalRight, bidi.logicalLeft[k] + advance);
            if (advance > 0 && point.x >= run.rect.left && point.x < run.rect.left + advance) {
                const int into = point.x - run.rect.left;
                const int offset = bidi.levels[k] & 1 ? advance - 1 - into : into;
                return CPoint(bidi.logicalLeft[k] + offset, point.y);
            }
        }
        // Beside the line: its visual ends are its logical start and end, swapped in a right-to-left paragraph.
        const bool rightToLeft = m_runs[line.end - 1].RightToLeftParagraph();
        if (point.x < left)
            return CPoint(rightToLeft ? logicalRight : point.x, point.y);
        if (point.x >= right)
            return CPoint(rightToLeft ? logicalLeft - 1 : point.x, point.y);
        return point;
    }
    return point;
}
