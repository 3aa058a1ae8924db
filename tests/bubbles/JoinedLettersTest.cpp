// Consonants joined by a virama, a coeng or as subjoined letters: where the face sets them side by side (a Tamil
// pulli, a visible virama, half forms, Kannada's subscripts one row deep), a word that fits a line stays whole on it
// and a chain breaks where its line is full; where the face draws each under the last, a line holds no deeper a stack
// than real syllables have, so that its ink stays off the line below and inside the bubble.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "tests/bubbles/BubbleTestSupport.h"
#include "tests/support/SyllableChains.h"

using namespace bubble_testing;
using testing_support::ChainOf;
using testing_support::SyllableChain;

namespace {

// Each line's text, as the block laid it out.
std::map<int, std::wstring> LineTexts(const CBubbleTextBlock& block) {
    std::map<int, std::wstring> lines;
    for (const tagBubbleRun& run : block.Runs())
        lines[run.line] += block.TextOf(run);
    return lines;
}

std::string Shown(const std::map<int, std::wstring>& lines) {
    std::string shown;
    for (const auto& [number, text] : lines)
        shown += (shown.empty() ? "\"" : " | \"") + Utf8(text) + "\"";
    return shown;
}

}  // namespace

// Real words whose consonants join under a pulli or a virama that the face draws beside them: a Tamil loanword of five
// consonants under four pulli, and a Kannada syllable of five consonants, whose subscripts stand one row deep beside
// one another. In a bubble they fit, each stays on one line, in the script's face and in the chat's, small and large.
TEST(JoinedLetters, AWordThatFitsItsLineStaysWholeOnIt) {
    struct Text {
        const char* name;
        const wchar_t* text;
        const char* face;
    };
    const Text texts[] = {
        {"the Tamil sentence",
         L"\u0B83\u0BAA\u0BB0\u0BCD\u0BB8\u0BCD\u0B9F\u0BCD\u0B95\u0BCD\u0BB3\u0BBE\u0BB8\u0BCD "
         L"\u0B9F\u0BBF\u0B95\u0BCD\u0B95\u0BC6\u0B9F\u0BCD \u0BB5\u0BC7\u0BA3\u0BCD\u0B9F\u0BC1\u0BAE\u0BCD",
         "Noto Sans Tamil"},
        {"the made-up Tamil word",
         L"\u0B87\u0BA4\u0BC1 \u0B95\u0BCD\u0BB8\u0BCD\u0B9F\u0BCD\u0BB0\u0BCD\u0B95 \u0B87\u0BA4\u0BC1",
         "Noto Sans Tamil"},
        {"the Kannada word", L"\u0C95\u0CBE\u0CB0\u0CCD\u0CA4\u0CCD\u0CB8\u0CCD\u0CA8\u0CCD\u0CAF",
         "Noto Sans Kannada"},
        {"the Kannada word in a sentence",
         L"\u0C87\u0CA6\u0CC1 \u0C95\u0CBE\u0CB0\u0CCD\u0CA4\u0CCD\u0CB8\u0CCD\u0CA8\u0CCD\u0CAF \u0CAA\u0CA6",
         "Noto Sans Kannada"},
    };
    for (const Text& text : texts) {
        for (const char* face : {text.face, kChatFace}) {
            for (const int pixels : {13, 17}) {
                MemoryDc dc(Wide(face).c_str(), pixels);
                const auto block = LayOut(dc, text.text, 400);
                EXPECT_EQ(LineCount(*block), 1)
                    << text.name << " in " << face << " at " << pixels << " px: " << Shown(LineTexts(*block));
            }
        }
    }
}

// Chains of consonants under a virama that the face draws beside the one before (a pulli, a visible virama, half
// forms) break where the line is full, as words do: they take no more lines than the toolkit's width of the whole
// chain on one line needs, plus one.
TEST(JoinedLetters, ChainsSetSideBySideBreakWhereTheLineIsFull) {
    constexpr int kWidth = 400;
    for (const char* name : {"Gujarati U+0ACD", "Devanagari U+094D", "Tamil U+0BCD"}) {
        const SyllableChain& chain = testing_support::SyllableChainNamed(name);
        ASSERT_STREQ(chain.name, name) << "the data gives no such chain";
        for (const char* face : {chain.face, kChatFace}) {
            MemoryDc dc(Wide(face).c_str(), 13);
            for (const std::size_t length : {200u, 400u}) {
                const std::wstring text = ChainOf(chain, length);
                const double wide = QFontMetricsF(dc.Font()).horizontalAdvance(QString::fromStdWString(text));
                const int needed = static_cast<int>(std::ceil(wide / kWidth));
                const auto block = LayOut(dc, text, kWidth);
                EXPECT_LE(LineCount(*block), needed + 1)
                    << name << " in " << face << ", " << length << " units, " << wide
                    << " px on one line: " << LineCount(*block) << " lines in a " << kWidth << " px bubble";
            }
        }
    }
}

// Chains whose face draws each consonant under the last (subscripts under a coeng, subjoined letters) still end a
// line once it stacks deeper than real syllables: each line's ink, as the toolkit draws the line's text, hangs below
// its cells no further than three letters stacked under the one on the line reach, each as tall as the face's size,
// and the bubble holds all that it draws.
TEST(JoinedLetters, ChainsStackedUnderOneAnotherKeepTheirLinesShallow) {
    constexpr int kLeft = 20, kTop = 20;
    for (const char* name : {"Khmer U+17D2", "Tibetan subjoined"}) {
        const SyllableChain& chain = testing_support::SyllableChainNamed(name);
        ASSERT_STREQ(chain.name, name) << "the data gives no such chain";
        const std::wstring text = ChainOf(chain, 300);
        for (const char* face : {chain.face, kChatFace}) {
            for (const int pixels : {13, 17}) {
                MemoryDc dc(Wide(face).c_str(), pixels, 500, 3000);
                const QFont font = dc.Font(400);
                const int ascent = QFontMetrics(font).ascent();
                for (const int width : {120, 400}) {
                    const std::string where = std::string(name) + " in " + face + " at " + std::to_string(pixels) +
                                              " px, " + std::to_string(width) + " px wide";
                    auto block = LayOut(dc, text, width);
                    std::map<int, CRect> cells;
                    for (const tagBubbleRun& run : block->Runs()) {
                        CRect& line = cells[run.line];
                        line = line.IsRectNull() ? CRect(run.rect) : line | CRect(run.rect);
                    }
                    const std::map<int, std::wstring> lines = LineTexts(*block);
                    for (const auto& [number, line] : lines) {
                        const CRect& at = cells[number];
                        const QRectF ink =
                            ToolkitInk(font, QString::fromStdWString(line)).translated(at.left, at.top + ascent);
                        EXPECT_LE(ink.bottom(), at.bottom + 3 * pixels)
                            << where << ": line " << number << " of " << lines.size() << " hangs "
                            << ink.bottom() - at.bottom << " px below its cells, " << line.size() << " units";
                    }
                    const QImage& drawn = RenderDrag(dc, *block, CRect(kLeft, kTop, kLeft + width, kTop),
                                                     CPoint(10000000, 0), CPoint(10000000, 0));
                    const QRect ink = DrawnInk(drawn);
                    ASSERT_FALSE(ink.isNull()) << where;
                    EXPECT_LT(ink.bottom(), kTop + block->Bounds().bottom) << where << ": ink leaves the bubble";
                }
            }
        }
    }
}
