// Long chains of joined consonants on their lines, in the faces that draw them side by side and in those that stack
// them, alone and where they do not stand alone: a word that fits its line stays whole on it, every letter has a cell
// a click and a drag can reach, a face that piles or stacks the letters further on than its first ones is laid out as
// it draws them, and laying a chain out costs about what the chain alone costs.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/base/TextBoundaries.h"
#include "tests/bubbles/BubbleTestSupport.h"
#include "tests/support/SyllableChains.h"
#include "tests/support/WindowTesting.h"

using namespace bubble_testing;
using testing_support::ChainOf;
using testing_support::kTeluguChains;
using testing_support::kWordsWithLongChains;
using testing_support::SyllableChain;

namespace {

// Consonants under an adeg adeg or a pangkon, which the face stacks under the one before.
const SyllableChain kBalinese{
    "Balinese", L"\u1B13\u1B15\u1B17\u1B18\u1B1A\u1B22\u1B24\u1B26\u1B27\u1B29\u1B2B\u1B2C\u1B2D\u1B2E\u1B32", L"",
    L"\u1B44", "Noto Sans Balinese"};
const SyllableChain kJavanese{
    "Javanese", L"\uA98F\uA992\uA994\uA995\uA997\uA9A0\uA9A2\uA9A4\uA9A5\uA9A7\uA9A9\uA9AA\uA9AB\uA9AD\uA9B1", L"",
    L"\uA9C0", "Noto Sans Javanese"};

const SyllableChain& Named(const char* name) {
    const SyllableChain& chain = testing_support::SyllableChainNamed(name);
    EXPECT_STREQ(chain.name, name) << "the data gives no such chain";
    return chain;
}

// A chain of so many units.
struct ChainOfLength {
    const SyllableChain* chain;
    std::size_t length;
};

// What goes around a chain in a message, as sent and as it shows.
struct Context {
    const char* name;
    const wchar_t* before;
    const wchar_t* after;
    double shapedPerCharacter;  // what laying out may shape, per character it shows
};
const Context kAlone{"alone", L"", L"", 3};
const Context kContexts[] = {
    {"behind a right-to-left override", L"\u202E", L"", 3.5},
    {"after an Arabic word", L"\u0645\u0631\u062D\u0628\u0627 ", L"", 3},
    {"in bold", L"<b>", L"</b>", 3},
    {"in a link", L"<a href='link:go'>", L"</a>", 3},
};

// The block laid out afresh, with nothing of it shaped before: the characters that laying it out shaped.
std::uint64_t ShapedLayingOut(MemoryDc& dc, const std::wstring& markup, int width,
                              std::unique_ptr<CBubbleTextBlock>* laid) {
    CVorbelParserMngr::ReleaseSharedCaches();
    const std::uint64_t before = CVorbelParserMngr::ShapedCharacters();
    *laid = LayOut(dc, markup, width);
    return CVorbelParserMngr::ShapedCharacters() - before;
}

std::size_t Shown(const CBubbleTextBlock& block) {
    std::size_t units = 0;
    for (const tagBubbleRun& run : block.Runs())
        units += block.TextOf(run).size();
    return units;
}

// The width of the block's cells on one line, laid out where nothing cuts it.
int CellsWidth(MemoryDc& dc, const std::wstring& text) {
    const auto block = LayOut(dc, text, 100000);
    int left = INT_MAX, right = INT_MIN;
    for (const tagBubbleRun& run : block->Runs()) {
        left = std::min<int>(left, run.rect.left);
        right = std::max<int>(right, run.rect.right);
    }
    return right - left;
}

// Each line of the block: its text and the union of its cells.
struct Line {
    std::wstring text;
    CRect cells;
};
std::map<int, Line> LinesOf(const CBubbleTextBlock& block) {
    std::map<int, Line> lines;
    for (const tagBubbleRun& run : block.Runs()) {
        Line& line = lines[run.line];
        line.text += block.TextOf(run);
        line.cells = line.cells.IsRectNull() ? CRect(run.rect) : line.cells | CRect(run.rect);
    }
    return lines;
}

bool ShowsInk(std::wstring_view text) {
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return !platform::ShowsNothing(char32_t(c)); });
}

// The text as the toolkit draws it in the font on one line, from x on a white canvas as wide as width.
QImage ToolkitDrawing(const QFont& font, const std::wstring& text, int x, int width) {
    QTextLayout layout(QString::fromStdWString(text), font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    QImage image(width, int(std::ceil(line.height())) + 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    layout.draw(&painter, QPointF(x, 4));
    return image;
}

// Where the toolkit's drawing of a line's text from x gains ink when the text grows from before to grown, independently
// of the layout: the columns its ink reaches past the shorter text's ink, where the line grows; where it grows only
// within what it drew (a letter drawn under the one before), the columns where it gains ink.
Columns InkAdded(const QFont& font, const std::wstring& before, const std::wstring& grown, int x, int width) {
    const QImage old = ToolkitDrawing(font, before, x, width), now = ToolkitDrawing(font, grown, x, width);
    const auto inked = [](const QImage& image, int column) {
        for (int y = 0; y < image.height(); ++y) {
            if (Gray(image.pixel(column, y)) < 128)
                return true;
        }
        return false;
    };
    const int end = before.empty() ? 0 : ColumnsWhere(width, [&](int column) { return inked(old, column); }).end;
    const Columns past = ColumnsWhere(width, [&](int column) { return column >= end && inked(now, column); });
    if (past.count > 0)
        return past;
    return ColumnsWhere(width, [&](int column) {
        for (int y = 0; y < now.height(); ++y) {
            if (Gray(now.pixel(column, y)) < 128 && Gray(old.pixel(column, y)) >= 128)
                return true;
        }
        return false;
    });
}

}  // namespace

// Real words whose consonants join under a pulli or a virama that the face draws beside them stay whole on their line
// in every bubble from the word's own width to twice it, whatever room a line that would cut such a chain leaves for
// the forms at its ends: the word alone takes one line, and in a sentence each word that fits the rest of the line it
// starts on stays on that line (a line ends before the letter that would cross the bubble's edge). So does a long word
// that holds such a chain, of fewer runs than a piece of a word and of more than a line's rest is trusted for when
// the word goes on from the line before, in every bubble from its width to a little more, last in the text and
// followed by a link, an emoji or bold.
TEST(ChainLines, AWordThatFitsTheRestOfItsLineStaysOnIt) {
    const std::wstring tamilWord =
        L"\u0B83\u0BAA\u0BB0\u0BCD\u0BB8\u0BCD\u0B9F\u0BCD\u0B95\u0BCD\u0BB3\u0BBE\u0BB8\u0BCD";
    const std::wstring tamilSentence = tamilWord +
                                       L" \u0B9F\u0BBF\u0B95\u0BCD\u0B95\u0BC6\u0B9F\u0BCD "
                                       L"\u0BB5\u0BC7\u0BA3\u0BCD\u0B9F\u0BC1\u0BAE\u0BCD";
    const std::wstring kannadaWord = L"\u0C95\u0CBE\u0CB0\u0CCD\u0CA4\u0CCD\u0CB8\u0CCD\u0CA8\u0CCD\u0CAF";
    // The months of the year, run together after the chain.
    const std::wstring tamilMonths =
        L"\u0B9C\u0BA9\u0BB5\u0BB0\u0BBF\u0BAA\u0BBF\u0BAA\u0BCD\u0BB0\u0BB5\u0BB0\u0BBF\u0BAE\u0BBE\u0BB0"
        L"\u0BCD\u0B9A\u0BCD\u0B8F\u0BAA\u0BCD\u0BB0\u0BB2\u0BCD\u0BAE\u0BC7\u0B9C\u0BC2\u0BA9\u0BCD\u0B9C"
        L"\u0BC2\u0BB2\u0BC8\u0B86\u0B95\u0BB8\u0BCD\u0B9F\u0BCD\u0B9A\u0BC6\u0BAA\u0BCD\u0B9F\u0BAE\u0BCD"
        L"\u0BAA\u0BB0\u0BCD\u0B85\u0B95\u0BCD\u0B9F\u0BCB\u0BAA\u0BB0\u0BCD\u0BA8\u0BB5\u0BAE\u0BCD\u0BAA"
        L"\u0BB0\u0BCD\u0B9F\u0BBF\u0B9A\u0BAE\u0BCD\u0BAA\u0BB0\u0BCD";
    const std::wstring kannadaMonths =
        L"\u0C9C\u0CA8\u0CB5\u0CB0\u0CBF\u0CAB\u0CC6\u0CAC\u0CCD\u0CB0\u0CB5\u0CB0\u0CBF\u0CAE\u0CBE\u0CB0"
        L"\u0CCD\u0C9A\u0CCD\u0C8F\u0CAA\u0CCD\u0CB0\u0CBF\u0CB2\u0CCD\u0CAE\u0CC7\u0C9C\u0CC2\u0CA8\u0CCD"
        L"\u0C9C\u0CC1\u0CB2\u0CC8\u0C86\u0C97\u0CB8\u0CCD\u0C9F\u0CCD\u0CB8\u0CC6\u0CAA\u0CCD\u0C9F\u0CC6"
        L"\u0C82\u0CAC\u0CB0\u0CCD\u0C85\u0C95\u0CCD\u0C9F\u0CCB\u0CAC\u0CB0\u0CCD\u0CA8\u0CB5\u0CC6\u0C82"
        L"\u0CAC\u0CB0\u0CCD\u0CA1\u0CBF\u0CB8\u0CC6\u0C82\u0CAC\u0CB0\u0CCD";
    // The first so many runs (grapheme clusters) of the chain's word and the months after it, twice.
    const auto longWord = [](const std::wstring& word, const std::wstring& months, std::size_t runs) {
        return ClusterPrefixes(word + months + months).at(runs);
    };
    const std::vector<const wchar_t*> last = {L""};
    const std::vector<const wchar_t*> followed = {L"", L"<a href='link:go'>go</a>", L"\U0001F44D", L"<b>go</b>"};
    struct Text {
        std::string name;
        std::wstring text;
        std::vector<const char*> faces;
        const std::vector<const wchar_t*>* after;  // what follows the text in its message
        int more;                                  // the widths tried reach this far past the widest word (0: twice)
    };
    std::vector<Text> texts = {
        {"the Tamil word", tamilWord, {"Noto Sans Tamil", "Lohit Tamil", kChatFace}, &last, 0},
        {"the Tamil sentence", tamilSentence, {"Noto Sans Tamil", "Lohit Tamil", kChatFace}, &last, 0},
        {"the Kannada word", kannadaWord, {"Noto Sans Kannada", kChatFace}, &last, 0},
    };
    for (const std::size_t runs : {31u, 32u, 33u, 60u}) {
        texts.push_back({"the Tamil word of " + std::to_string(runs) + " runs",
                         longWord(tamilWord, tamilMonths, runs),
                         {"Noto Sans Tamil", kChatFace},
                         &followed,
                         40});
        texts.push_back({"the Kannada word of " + std::to_string(runs) + " runs",
                         longWord(kannadaWord, kannadaMonths, runs),
                         {"Noto Sans Kannada", kChatFace},
                         &followed,
                         40});
    }
    for (const Text& text : texts) {
        // Where each word starts and ends in the text.
        std::vector<std::pair<std::size_t, std::size_t>> words;
        for (std::size_t from = 0; from < text.text.size();) {
            const std::size_t to = std::min(text.text.find(L' ', from), text.text.size());
            words.emplace_back(from, to);
            from = to + 1;
        }
        for (const char* face : text.faces) {
            for (int pixels = 12; pixels <= 28; pixels += 4) {
                MemoryDc dc(Wide(face).c_str(), pixels);
                std::vector<int> widths;
                for (const auto& [from, to] : words)
                    widths.push_back(CellsWidth(dc, text.text.substr(from, to - from)));
                const int widest = *std::max_element(widths.begin(), widths.end());
                for (const wchar_t* after : *text.after) {
                    int cut = 0;
                    std::string first;
                    for (int width = widest; width <= (text.more ? widest + text.more : 2 * widest); ++width) {
                        const auto block = LayOut(dc, text.text + after, width);
                        // Each word's runs: on the line of its first, where it fits the rest of that line.
                        std::size_t at = 0, word = 0;
                        const tagBubbleRun* start = nullptr;
                        bool whole = true;
                        for (const tagBubbleRun& run : block->Runs()) {
                            while (word < words.size() && at >= words[word].second) {
                                ++word;
                                start = nullptr;
                            }
                            if (word < words.size() && at >= words[word].first) {
                                if (!start)
                                    start = &run;
                                else if (run.line != start->line && start->rect.left + widths[word] <= width)
                                    whole = false;
                            }
                            at += block->TextOf(run).size();
                        }
                        if (!whole && cut++ == 0)
                            first = std::to_string(width);
                    }
                    EXPECT_EQ(cut, 0) << text.name << (*after ? " followed by " + Utf8(after) : "") << " in " << face
                                      << " at " << pixels << " px (its widest word " << widest
                                      << " px): a word that fits its line is cut in " << cut
                                      << " bubble widths, the first " << first << " px";
                }
            }
        }
    }
}

// In a chat's bubble list at the small, the large and the largest chat font, at list widths whose bubbles hold the
// Tamil sentence's first word with room to spare, that word stays whole on the first line.
TEST(ChainLines, AWordThatFitsStaysWholeInTheBubbleList) {
    const std::wstring word = L"\u0B83\u0BAA\u0BB0\u0BCD\u0BB8\u0BCD\u0B9F\u0BCD\u0B95\u0BCD\u0BB3\u0BBE\u0BB8\u0BCD";
    const std::wstring sentence = word +
                                  L" \u0B9F\u0BBF\u0B95\u0BCD\u0B95\u0BC6\u0B9F\u0BCD "
                                  L"\u0BB5\u0BC7\u0BA3\u0BCD\u0B9F\u0BC1\u0BAE\u0BCD";
    struct Font {
        int pixels, narrowest, widest;  // list widths
    };
    CVorbelListCtrl::s_margins = CRect(8, 0, 5, 5);
    for (const Font font : {Font{12, 124, 138}, Font{24, 218, 246}, Font{28, 249, 282}}) {
        for (int width = font.narrowest; width <= font.widest; width += 2) {
            ListParent parent;
            parent.CreateTopLevel(CRect(40, 40, 40 + width, 40 + 300));
            CVorbelListCtrl list;
            ASSERT_TRUE(list.Create(CRect(0, 0, width, 300), &parent));
            const RECT margins{9, 1, 9, 1};
            list.AddItem(sentence, L"", L"", L"", L"dotum", font.pixels, 0, -1, 400, 0, 0, 0, 2, 2, 0, L"kim", 0, 0, 1,
                         margins, -1, L"20140305130500", 0);
            Grab(parent.m_hWnd);
            const CBubbleTextBlock& block = list.GetItem(0)->messageBlock;
            std::size_t at = 0;
            int lineOfWord = 0;
            for (const tagBubbleRun& run : block.Runs()) {
                if (at >= word.size())
                    break;
                if (lineOfWord == 0)
                    lineOfWord = run.line;
                EXPECT_EQ(run.line, lineOfWord) << font.pixels << " px in a " << width << " px list: the first word "
                                                << "is cut before unit " << at;
                if (run.line != lineOfWord)
                    break;
                at += block.TextOf(run).size();
            }
            list.DestroyWindow();
        }
    }
    CVorbelListCtrl::ReleaseSharedCaches();
}

// Every letter of a chain that shows ink has a cell of its own, in the faces that stack the chain and in those that
// set it side by side, alone, behind an override, in italic (whose cells reach past their advance by the slant), in a
// link, at the smallest and at a large size in a narrow bubble: a click selects it, and a drag from the first letter
// can end at each letter, copying the chain up to it, as the input box's caret stops at each.
TEST(ChainLines, EveryLetterOfAChainHasACell) {
    const ChainOfLength cases[] = {
        {&Named("Khmer U+17D2"), 600},
        {&Named("Tai Tham U+1A60"), 600},
        {&kTeluguChains[1], 600},
        {&kBalinese, 100},
        {&kJavanese, 100},
        {&Named("Tai Tham U+1A60"), 100},
        {&Named("Telugu U+0C4D"), 100},
        {&Named("Myanmar U+1039"), 100},
        {&Named("Kaithi U+110B9"), 100},
        {&Named("Khmer U+17D2"), 1200},
        {&Named("Tai Tham U+1A60"), 1200},
        {&Named("Chakma U+11133"), 1200},
        {&Named("Modi U+1163F"), 150},
        {&Named("Sinhala U+0DCA ZWJ"), 1200},
        {&Named("Balinese U+1B44"), 1200},
    };
    // How a chain is set in a message: the markup around it, its size and the bubbles' widths.
    struct Look {
        const char* name;
        const wchar_t *before, *after;
        int pixels;
        std::vector<int> widths;
    };
    const Look looks[] = {
        {"", L"", L"", 16, {120, 300}},
        {" behind an override", L"\u202E", L"", 16, {120, 300}},
        {" in italic", L"<i>", L"</i>", 16, {100, 300}},
        {" in a link", L"<a href='link:go'>", L"</a>", 13, {400}},
        {" at 9 px", L"", L"", 9, {120, 400}},
        {" at 24 px", L"", L"", 24, {40}},
    };
    for (const ChainOfLength& c : cases) {
        const std::wstring text = ChainOf(*c.chain, c.length);
        for (const char* face : {c.chain->face, kChatFace}) {
            for (const Look& look : looks) {
                MemoryDc dc(Wide(face).c_str(), look.pixels, 400, 2000);
                for (const int width : look.widths) {
                    const std::string where = std::string(c.chain->name) + ", " + std::to_string(c.length) +
                                              " units in " + face + " at " + std::to_string(width) + " px" + look.name;
                    auto block = LayOut(dc, look.before + text + look.after, width);
                    // How far a run moves the pen: an italic cell reaches past it by the slant of its letter.
                    const auto advance = [&](const tagBubbleRun& run) {
                        return run.rect.Width() - (block->StyleOf(run).italic ? 5 : 0);
                    };
                    int without = 0;
                    for (const tagBubbleRun& run : block->Runs())
                        without += advance(run) <= 0 && ShowsInk(block->TextOf(run));
                    EXPECT_EQ(without, 0) << where << ": letters without a cell";
                    if (std::wstring(look.before) == L"\u202E" || c.length > 100)
                        continue;
                    // A drag from the first letter's left edge to the middle of each letter's advance.
                    block->m_selectable = 1;
                    const std::vector<tagBubbleRun> runs = block->Runs();
                    const CPoint from(runs.front().rect.left, (runs.front().rect.top + runs.front().rect.bottom) / 2);
                    std::size_t through = 0;
                    int missed = 0;
                    for (const tagBubbleRun& run : runs) {
                        through += block->TextOf(run).size();
                        if (advance(run) <= 0)
                            continue;
                        std::wstring copied;
                        RenderDrag(dc, *block, CRect(0, 0, width, 0), from,
                                   CPoint(run.rect.left + (advance(run) - 1) / 2, (run.rect.top + run.rect.bottom) / 2),
                                   &copied);
                        missed += copied != text.substr(0, through);
                    }
                    EXPECT_EQ(missed, 0) << where << ": drags that do not end at the letter they end on";
                }
            }
        }
    }
}

// A cluster a face sets side by side is no pile, however many letters it joins: in real words that join five
// consonants into one syllable, alone and in a sentence, and in long chains of joined consonants, in the
// script's face and the chat's, each letter's cell stands within a letter's size of the ink the toolkit's own drawing
// of its line gains with it, and a drag from the word's first letter to the middle of that ink copies the word up to
// that letter, or up to a letter next to it whose cell stands as near.
TEST(ChainLines, ALetterOfAClusterSetSideBySideHasTheCellOverItsInk) {
    struct Case {
        std::string name;
        std::wstring before, word, after;  // the message: the word and what stands around it
        const char* face;
    };
    std::vector<Case> cases;
    for (const testing_support::WordWithLongChain& word : kWordsWithLongChains)
        cases.push_back({word.name, L"", word.word, L"", word.face});
    // "I go to the city of Carlsbad."
    cases.push_back({"a Kannada sentence", L"\u0CA8\u0CBE\u0CA8\u0CC1 ", kWordsWithLongChains[0].word,
                     L" \u0CA8\u0C97\u0CB0\u0C95\u0CCD\u0C95\u0CC6 \u0CB9\u0CCB\u0C97\u0CC1\u0CA4\u0CCD\u0CA4"
                     L"\u0CC7\u0CA8\u0CC6.",
                     kWordsWithLongChains[0].face});
    for (const char* name : {"Gurmukhi U+0A4D", "Gujarati U+0ACD"}) {
        const SyllableChain& chain = Named(name);
        cases.push_back({std::string(name) + ", 100 units", L"", ChainOf(chain, 100), L"", chain.face});
    }
    for (const Case& c : cases) {
        for (const char* face : {c.face, kChatFace}) {
            for (const int pixels : {13, 17, 24}) {
                MemoryDc dc(Wide(face).c_str(), pixels, 500, 2000);
                const QFont font = dc.Font();
                for (const int width : {160, 250, 400}) {
                    auto block = LayOut(dc, c.before + c.word + c.after, width);
                    block->m_selectable = 1;
                    const std::vector<tagBubbleRun> runs = block->Runs();
                    const std::string where = c.name + " in " + face + " at " + std::to_string(pixels) + " px in " +
                                              std::to_string(width) + " px";
                    // The word's runs [first, end), the ink each adds to its line, and how far into the word each ends.
                    std::size_t first = 0, end = 0, units = 0;
                    std::vector<Columns> inks;
                    std::vector<std::size_t> through;
                    for (std::size_t k = 0, lineStart = 0; k < runs.size(); ++k) {
                        units += block->TextOf(runs[k]).size();
                        if (units <= c.before.size()) {
                            first = k + 1;
                            continue;
                        }
                        if (units > c.before.size() + c.word.size())
                            break;
                        end = k + 1;
                        while (runs[lineStart].line != runs[k].line)
                            ++lineStart;
                        std::wstring line;
                        for (std::size_t i = lineStart; i < k; ++i)
                            line += block->TextOf(runs[i]);
                        // A letter that asks with a joiner for the form it takes before the next letter is drawn so
                        // only with that letter: the line grows by both.
                        std::wstring grown = line + std::wstring(block->TextOf(runs[k]));
                        if (!ShowsInk(grown.substr(grown.size() - 1)) && k + 1 < runs.size() &&
                            runs[k + 1].line == runs[k].line)
                            grown += block->TextOf(runs[k + 1]);
                        inks.push_back(InkAdded(font, line, grown, runs[lineStart].rect.left, width + 2 * pixels));
                        through.push_back(units - c.before.size());
                    }
                    ASSERT_LT(first, end) << where;
                    const CRect& start = runs[first].rect;
                    const CPoint from(start.left, (start.top + start.bottom) / 2);
                    int far = 0, missed = 0;
                    std::string farthest, firstMissed;
                    for (std::size_t k = first; k < end; ++k) {
                        const Columns& ink = inks[k - first];
                        if (ink.count == 0)
                            continue;
                        const CRect& cell = runs[k].rect;
                        const std::wstring aimed = c.word.substr(0, through[k - first]);
                        const std::string letter = Utf8(aimed) + " [" + std::to_string(cell.left) + ", " +
                                                   std::to_string(cell.right) + ") ink [" + std::to_string(ink.first) +
                                                   ", " + std::to_string(ink.end) + ")";
                        const int gap = std::max({0, ink.first - int(cell.right), int(cell.left) - ink.end});
                        if (gap > far) {
                            far = gap;
                            farthest = letter;
                        }
                        const int x = (ink.first + ink.end) / 2;
                        std::wstring copied;
                        RenderDrag(dc, *block, CRect(0, 0, width, 0), from, CPoint(x, (cell.top + cell.bottom) / 2),
                                   &copied);
                        // Growing a line by a letter may reshape the letters before it, so that its ink tells where
                        // the letter is drawn to a letter's size: the copy ends with the letter aimed at, or with one
                        // whose cell stands as near the drag's end as the aimed letter's does.
                        const auto ends = std::find(through.begin(), through.end(), copied.size());
                        const auto near = [&](const CRect& r) {
                            return std::max({0, x - int(r.right) + 1, int(r.left) - x}) <= pixels;
                        };
                        if (copied != aimed &&
                            (ends == through.end() || !near(runs[first + std::size_t(ends - through.begin())].rect) ||
                             !near(cell)) &&
                            missed++ == 0)
                            firstMissed = letter + " copies " + Utf8(copied);
                    }
                    EXPECT_LE(far, pixels) << where << ": the cell farthest from its ink, " << farthest;
                    EXPECT_EQ(missed, 0) << where
                                         << ": drags to the middle of a letter's ink that end far from it, the "
                                         << "first to " << firstMissed;
                }
            }
        }
    }
}

// A drag from the left edge of a chain's first letter to past the bubble copies the whole chain, in bubbles narrower
// than a few of its stacks; so does one from further into the first letter where the face piles many letters on it
// and draws the chain as one cluster.
TEST(ChainLines, ADragFromTheFirstLetterCopiesTheWholeChain) {
    // Consonants of a chain that the face draws as one cluster, the first of them with many piled on it.
    const std::wstring piled =
        L"\u1B13\u1B1C\u1B18\u1B22\u1B24\u1B2A\u1B15\u1B25\u1B1A\u1B14\u1B2A\u1B17\u1B1C"
        L"\u1B25\u1B14\u1B13\u1B17\u1B22\u1B1C\u1B1C\u1B22\u1B14\u1B27\u1B13\u1B14\u1B22"
        L"\u1B2A\u1B27\u1B22\u1B28\u1B24\u1B15\u1B22\u1B18\u1B1C\u1B24\u1B14\u1B25\u1B22"
        L"\u1B28\u1B14\u1B28\u1B25\u1B17\u1B25\u1B18\u1B15\u1B1C\u1B28\u1B24";
    std::wstring cluster;
    for (const wchar_t letter : piled)
        cluster += std::wstring{letter, L'\u1B44'};
    struct Case {
        const char* name;
        std::wstring text;
        std::vector<int> from;  // where the drags start, x on the first line
    };
    const Case cases[] = {
        {"Balinese, 100 units", ChainOf(kBalinese, 100), {1}},
        {"Balinese, 400 units", ChainOf(kBalinese, 400), {1}},
        {"Balinese drawn as one cluster", cluster, {1, 3, 6}},
    };
    MemoryDc dc(Wide(kBalinese.face).c_str(), 13, 400, 3000);
    for (const Case& c : cases) {
        for (const int width : {90, 160, 250}) {
            auto block = LayOut(dc, c.text, width);
            block->m_selectable = 1;
            for (const int x : c.from) {
                std::wstring copied;
                RenderDrag(dc, *block, CRect(0, 0, width, 0), CPoint(x, 6), CPoint(width + 40, 100000), &copied);
                EXPECT_TRUE(copied == c.text) << c.name << " at " << width << " px: the drag from x " << x << " copies "
                                              << copied.size() << " of " << c.text.size() << " units";
            }
        }
    }
}

// A chain whose face makes one cluster of many of its letters (the letters before an archaic one that takes no form
// under them) breaks where its lines are full, as the same chain of common letters does, and costs the shaping it
// does, alone and behind an override.
TEST(ChainLines, AChainWhoseFacePilesItsLettersBreaksByWidth) {
    for (const char* face : {kTeluguChains[0].face, kChatFace}) {
        MemoryDc dc(Wide(face).c_str(), 16);
        for (const int width : {120, 300, 600}) {
            std::unique_ptr<CBubbleTextBlock> block;
            ShapedLayingOut(dc, ChainOf(kTeluguChains[0], 1200), width, &block);
            const int common = LineCount(*block);
            for (const SyllableChain& chain : {kTeluguChains[1], kTeluguChains[2]}) {
                for (const Context& context : {kAlone, kContexts[0]}) {
                    const std::wstring text = context.before + ChainOf(chain, 1200) + context.after;
                    const std::uint64_t shaped = ShapedLayingOut(dc, text, width, &block);
                    const std::string where = std::string(chain.name) + " in " + face + " at " + std::to_string(width) +
                                              " px, " + context.name;
                    EXPECT_LE(LineCount(*block), 2 * common + 1)
                        << where << ": " << LineCount(*block) << " lines, " << common << " of common letters";
                    EXPECT_LE(double(shaped), context.shapedPerCharacter * double(Shown(*block)))
                        << where << ": " << shaped << " characters shaped";
                }
            }
        }
    }
}

// A face that sets a chain's first letters side by side but stacks letters of it further on into columns hangs no
// line's ink deeper below its cells than the chain's stacks of as many joins as a line may hold do, in both of the
// script's faces and in the chat's face, alone and where it does not stand alone.
TEST(ChainLines, AFaceThatStacksFurtherOnKeepsEachLineShallow) {
    const SyllableChain& chain = Named("Grantha U+1134D");
    const std::wstring text = ChainOf(chain, 1200);
    for (const char* face : {"Noto Sans Grantha", "Noto Serif Grantha", kChatFace}) {
        for (const int pixels : {13, 17}) {
            MemoryDc dc(Wide(face).c_str(), pixels);
            for (const bool bold : {false, true}) {
                const QFont font = dc.Font(bold ? 700 : 400);
                const int ascent = QFontMetrics(font).ascent();
                // How far below the baseline the deepest of the chain's stacks of four joins reaches, drawn alone.
                double deepest = 0;
                for (std::size_t at = 0; at + 8 <= text.size(); at += 2)
                    deepest = std::max(deepest, ToolkitInk(font, QString::fromStdWString(text.substr(at, 8))).bottom());
                for (const int width : {250, 400}) {
                    for (const Context& context : {kAlone, kContexts[0], kContexts[1], kContexts[2], kContexts[3]}) {
                        if ((std::wstring(context.before) == L"<b>") != bold)
                            continue;
                        const auto block = LayOut(dc, context.before + text + context.after, width);
                        const std::map<int, Line> lines = LinesOf(*block);
                        for (const auto& [number, line] : lines) {
                            const double below = ToolkitInk(font, QString::fromStdWString(line.text)).bottom();
                            const std::string where = std::string(face) + " at " + std::to_string(pixels) + " px, " +
                                                      std::to_string(width) + " px wide, " + context.name + ": line " +
                                                      std::to_string(number) + " of " + std::to_string(lines.size());
                            EXPECT_LE(below, deepest + 1) << where << " reaches " << below
                                                          << " px below its baseline, four joins at most " << deepest;
                            EXPECT_LE(below + ascent - line.cells.Height(), 3 * pixels) << where;
                        }
                    }
                }
            }
        }
    }
}

// Where a face stacks a chain's letters into columns that hang below their line, the lines under it move down: no
// line's ink, as the toolkit draws the line's text where the line stands, reaches the ink of the line under it.
TEST(ChainLines, NoStackIsDrawnOverTheLineUnderIt) {
    for (const char* name : {"Grantha U+1134D", "Khmer U+17D2", "Tibetan subjoined"}) {
        const SyllableChain& chain = Named(name);
        const std::wstring text = ChainOf(chain, 400);
        for (const char* face : {chain.face, kChatFace}) {
            for (const int pixels : {13, 17}) {
                MemoryDc dc(Wide(face).c_str(), pixels);
                const QFont font = dc.Font(400);
                const int ascent = QFontMetrics(font).ascent();
                for (const int width : {120, 400}) {
                    const auto block = LayOut(dc, L"see " + text, width);
                    const std::map<int, Line> lines = LinesOf(*block);
                    double above = -1e9;
                    int overlaps = 0, first = 0;
                    for (const auto& [number, line] : lines) {
                        const QRectF ink =
                            ToolkitInk(font, QString::fromStdWString(line.text)).translated(0, line.cells.top + ascent);
                        if (!ink.isEmpty() && ink.top() + 1 < above && overlaps++ == 0)
                            first = number;
                        if (!ink.isEmpty())
                            above = ink.bottom();
                    }
                    EXPECT_EQ(overlaps, 0) << name << " in " << face << " at " << pixels << " px, " << width
                                           << " px wide: lines drawn over the line above them, the first line " << first
                                           << " of " << lines.size();
                }
            }
        }
    }
}

// Chains that stack and chains set side by side, where they do not stand alone (behind an override, after an Arabic
// word, in bold, in a link), in the small and the large faces a person may pick and from the narrowest bubble to a
// wide one: they take no more than twice the lines of the chain alone, and laying them out shapes no more than three
// times what they hold (three and a half behind an override, which is laid out right to left).
TEST(ChainLines, AChainWhereItDoesNotStandAloneCostsWhatItDoesAlone) {
    const ChainOfLength cases[] = {
        {&Named("Khmer U+17D2"), 1100},
        {&kJavanese, 1200},
        {&Named("Tamil U+0BCD"), 1100},
        {&Named("Telugu U+0C4D"), 1100},
    };
    for (const ChainOfLength& c : cases) {
        const std::wstring text = ChainOf(*c.chain, c.length);
        for (const char* face : {c.chain->face, kChatFace}) {
            for (const int pixels : {13, 24}) {
                MemoryDc dc(Wide(face).c_str(), pixels);
                for (const int width : {40, 120, 400}) {
                    std::unique_ptr<CBubbleTextBlock> block;
                    ShapedLayingOut(dc, text, width, &block);
                    const int alone = LineCount(*block);
                    for (const Context& context : kContexts) {
                        const std::uint64_t shaped =
                            ShapedLayingOut(dc, context.before + text + context.after, width, &block);
                        const std::string where = std::string(c.chain->name) + " in " + face + " at " +
                                                  std::to_string(pixels) + " px, " + std::to_string(width) +
                                                  " px wide, " + context.name;
                        EXPECT_LE(LineCount(*block), 2 * alone + 1)
                            << where << ": " << LineCount(*block) << " lines against " << alone << " alone";
                        // Where a bold stack of the large face is wider than the bubble, each line's end is tried
                        // a few times more: a third more shaping than the chain holds at most.
                        const bool wideStacks = c.chain == &kJavanese && std::wstring(context.before) == L"<b>" &&
                                                pixels == 24 && width == 40;
                        EXPECT_LE(double(shaped),
                                  (context.shapedPerCharacter + (wideStacks ? 0.7 : 0)) * double(Shown(*block)))
                            << where << ": " << shaped << " characters shaped for " << Shown(*block);
                    }
                }
            }
        }
    }
}
