// Chains of letters that build one syllable into the next, laid out where they do not stand alone in a left-to-right
// paragraph (behind a right-to-left override or embedding, after an Arabic word that makes the paragraph run right to
// left) and in the sizes of face a person may pick: they take the lines and cost the shaping they take alone, and a
// drag from their first letter copies from that letter.
#include <gtest/gtest.h>

#include <QFontDatabase>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/bubbles/BubbleTestSupport.h"
#include "tests/support/SyllableChains.h"

using namespace bubble_testing;
using testing_support::ChainOf;
using testing_support::SyllableChain;

namespace {

// Chains of consonants under a virama that the shaping stacks under the one before it, beside the shared ones.
const SyllableChain kStackingChains[] = {
    {"Kannada", L"\u0C95\u0C97\u0C9A\u0C9C\u0C9F\u0CA4\u0CA6\u0CA8\u0CAA\u0CAC\u0CAE\u0CAF\u0CB2\u0CB5\u0CB8", L"",
     L"\u0CCD", "Noto Serif Kannada"},
    {"Balinese", L"\u1B13\u1B15\u1B17\u1B18\u1B1A\u1B22\u1B24\u1B26\u1B27\u1B29\u1B2B\u1B2C\u1B2D\u1B2E\u1B32", L"",
     L"\u1B44", "Noto Sans Balinese"},
    {"Javanese", L"\uA98F\uA992\uA994\uA995\uA997\uA9A0\uA9A2\uA9A4\uA9A5\uA9A7\uA9A9\uA9AA\uA9AB\uA9AD\uA9B1", L"",
     L"\uA9C0", "Noto Sans Javanese"},
};

const SyllableChain& Chain(std::string_view name) {
    for (const SyllableChain& chain : kStackingChains)
        if (name == chain.name)
            return chain;
    const SyllableChain& chain = testing_support::SyllableChainNamed(name);
    EXPECT_STREQ(chain.name, std::string(name).c_str()) << "the data gives no such chain";
    return chain;
}

// The block laid out afresh, with nothing of it shaped before: the characters that laying it out shaped, and its lines.
struct Laid {
    std::uint64_t shaped = 0;
    int lines = 0;
};

Laid LayOutAfresh(MemoryDc& dc, const std::wstring& text, int width) {
    CVorbelParserMngr::ReleaseSharedCaches();
    const std::uint64_t before = CVorbelParserMngr::ShapedCharacters();
    const auto block = LayOut(dc, text, width);
    Laid laid;
    laid.shaped = CVorbelParserMngr::ShapedCharacters() - before;
    laid.lines = block->Runs().empty() ? 0 : block->Runs().back().line;
    return laid;
}

}  // namespace

// A chain that runs right to left, behind an override or an embedding or after an Arabic word, is cut into lines as
// the same chain alone is: no more than twice its lines, and laying it out shapes no more than three times what it
// holds.
TEST(ChainsInContext, ARightToLeftChainTakesTheLinesAndTheShapingOfTheChainAlone) {
    const std::wstring heads[] = {L"\u202E", L"\u202B", L"\u0645\u0631\u062D\u0628\u0627 "};
    const char* const headNames[] = {"an override", "an embedding", "an Arabic word"};
    for (const char* name : {"Sinhala U+0DCA ZWJ", "Devanagari U+094D ZWJ", "Telugu U+0C4D"}) {
        const SyllableChain& chain = Chain(name);
        for (const char* face : {chain.face, kChatFace}) {
            MemoryDc dc(Wide(face).c_str(), 16);
            for (const int width : {40, 120, 300}) {
                const std::wstring alone = ChainOf(chain, 1100);
                const Laid laidAlone = LayOutAfresh(dc, alone, width);
                for (std::size_t h = 0; h < std::size(heads); ++h) {
                    const std::wstring text = heads[h] + alone;
                    const Laid laid = LayOutAfresh(dc, text, width);
                    const std::string where = std::string(name) + " behind " + headNames[h] + " in " + face + " at " +
                                              std::to_string(width) + " px";
                    EXPECT_LE(laid.lines, 2 * laidAlone.lines + 1)
                        << where << ": " << laid.lines << " lines against " << laidAlone.lines << " alone";
                    EXPECT_LE(laid.shaped, 3 * text.size())
                        << where << ": " << laid.shaped << " characters shaped for " << text.size();
                }
            }
        }
    }
}

// Chains whose consonants stack under the one before (an adeg adeg, a pangkon) cost the shaping of a few times what
// they hold in the small and the large faces a person may pick, at every width: each line's end is tried a few times,
// since a stack cut shorter loses less width than its share.
TEST(ChainsInContext, StackingChainsShapeWhatTheyHoldInEverySize) {
    for (const char* name : {"Balinese", "Javanese"}) {
        const SyllableChain& chain = Chain(name);
        const std::wstring text = ChainOf(chain, 1200);
        for (const char* face : {chain.face, kChatFace}) {
            for (const int pixels : {13, 16, 24}) {
                MemoryDc dc(Wide(face).c_str(), pixels);
                for (const int width : {40, 100, 160, 250, 400}) {
                    const Laid laid = LayOutAfresh(dc, text, width);
                    EXPECT_LE(laid.shaped, 3 * text.size())
                        << name << " in " << face << " at " << pixels << " px, " << width << " px wide: " << laid.shaped
                        << " characters shaped for " << text.size() << " in " << laid.lines << " lines";
                }
            }
        }
    }
}

// A drag that starts on the left edge of a chain's first letter copies from that letter, whether it ends past the
// bubble or inside the first letter's own cell.
TEST(ChainsInContext, ADragFromTheFirstLetterCopiesFromIt) {
    constexpr int kLeft = 30, kTop = 20, kWidth = 300;
    for (const char* name : {"Kannada", "Balinese", "Javanese", "Sinhala U+0DCA ZWJ", "Telugu U+0C4D"}) {
        const SyllableChain& chain = Chain(name);
        const std::wstring text = ChainOf(chain, 100);
        for (const char* face : {chain.face, kChatFace}) {
            MemoryDc dc(Wide(face).c_str(), 16);
            auto block = LayOut(dc, text, kWidth);
            block->m_selectable = 1;
            const CRect rect(kLeft, kTop, kLeft + kWidth, kTop);
            std::wstring copied;
            // Laid out where it is drawn, to find the first line's middle.
            RenderDrag(dc, *block, rect, CPoint(10000000, 0), CPoint(10000000, 0));
            const tagBubbleRun& first = block->Runs().front();
            const int y = (first.rect.top + first.rect.bottom) / 2;
            const std::string where = std::string(name) + " in " + face;
            RenderDrag(dc, *block, rect, CPoint(kLeft, y), CPoint(kLeft + kWidth + 40, kTop + 10000), &copied);
            EXPECT_EQ(copied, text) << where << ": a drag past the bubble copies " << copied.size() << " of "
                                    << text.size() << " units";
            RenderDrag(dc, *block, rect, CPoint(kLeft, y), CPoint(kLeft + 1, y), &copied);
            EXPECT_FALSE(copied.empty() || copied.front() != text.front())
                << where << ": a drag inside the first letter copies " << Utf8(copied);
        }
    }
}
