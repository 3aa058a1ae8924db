// Chains of letters that build one syllable into the next with nowhere for a line to end (conjuncts made with a joiner,
// subscripts under a coeng or a sakot, a kinzi over stacked consonants, half forms, stacks of subjoined letters), as
// any peer may send them: laid out at bubble widths from 40 to 400 pixels, in the script's own face and in the chat's
// face, which falls back for it, they cost what their length costs, and each line is drawn inside the bubble, over
// its cells, as the toolkit draws the line's text.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cwchar>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "tests/bubbles/BubbleTestSupport.h"
#include "tests/support/WindowTesting.h"

using namespace bubble_testing;

namespace {

// A chain of links, each a letter of the script's list picked at random and what joins it to the next, so that no
// two lines of it are the same text.
struct Chain {
    const char* name;
    const wchar_t* letters;
    const wchar_t* before;  // goes before each letter
    const wchar_t* after;   // joins it to the next
    const char* face;       // a face of the script's own
};

const Chain kChains[] = {
    {"Sinhala", L"\u0D9A\u0D9C\u0DA0\u0DA7\u0DAD\u0DAF\u0DB1\u0DB4\u0DB6\u0DB8\u0DBA\u0DBB\u0DBD\u0DC0\u0DC3", L"",
     L"\u0DCA\u200D", "Noto Sans Sinhala"},
    {"Khmer", L"\u1780\u1781\u1782\u1784\u1785\u1787\u178A\u178F\u1791\u1793\u1794\u1798\u179A\u179B\u179F", L"",
     L"\u17D2", "Noto Sans Khmer"},
    {"Myanmar", L"\u1000\u1001\u1002\u1005\u1010\u1012\u1014\u1015\u1017\u1019\u101C", L"\u1004\u103A\u1039", L"\u1039",
     "Noto Sans Myanmar"},
    {"Devanagari", L"\u0915\u0917\u091A\u091C\u091F\u0924\u0926\u0928\u092A\u092C\u092E\u092F\u0932\u0935\u0938", L"",
     L"\u094D\u200D", "Noto Sans Devanagari"},
    {"Tai Tham", L"\u1A20\u1A21\u1A23\u1A26\u1A27\u1A2F\u1A31\u1A36\u1A37\u1A38\u1A3E\u1A43\u1A45\u1A48", L"",
     L"\u1A60", "Noto Sans Tai Tham"},
    {"Tibetan", L"\u0F90\u0F92\u0F94\u0F9F\u0FA1\u0FA3\u0FA4\u0FA6\u0FA8\u0FB3", L"\u0F66", L"\u0FB2",
     "Noto Serif Tibetan"},
};
const char* const kChatFace = "dotum";
constexpr int kPixels = 16;
const int kWidths[] = {40, 90, 160, 250, 400};

// The chain of the links that fit in count characters.
std::wstring ChainOf(const Chain& chain, std::size_t count) {
    const std::wstring_view letters(chain.letters);
    const std::size_t link = std::wcslen(chain.before) + 1 + std::wcslen(chain.after);
    unsigned seed = 2024;
    std::wstring text;
    while (text.size() + link <= count) {
        seed = seed * 1103515245u + 12345u;
        text += chain.before;
        text += letters[(seed >> 16) % letters.size()];
        text += chain.after;
    }
    return text;
}

// Calls check with every chain in its own face and in the chat's face.
void ForEveryChainAndFace(const std::function<void(const Chain&, const char* face)>& check) {
    for (const Chain& chain : kChains) {
        EXPECT_TRUE(QFontDatabase::hasFamily(QString::fromLatin1(chain.face)))
            << chain.face << " is missing: run scripts/setup";
        for (const char* face : {chain.face, kChatFace})
            check(chain, face);
    }
}

}  // namespace

// Laying out a chain shapes each character a bounded number of times (once in its word, once in its line, and a
// little more where a line's end is tried again), whatever the width and however few places a line may end at: twice
// the chain is about twice the work, as for real text.
TEST(SyllableChains, LayingOutShapesWhatTheChainHolds) {
    ForEveryChainAndFace([](const Chain& chain, const char* face) {
        MemoryDc dc(QString::fromLatin1(face).toStdWString().c_str(), kPixels);
        for (const int width : kWidths) {
            std::map<std::size_t, std::uint64_t> shaped;
            for (const std::size_t length : {300u, 600u, 1200u}) {
                const std::wstring text = ChainOf(chain, length);
                // Nothing of it is shaped already.
                CVorbelParserMngr::ReleaseSharedCaches();
                const std::uint64_t before = CVorbelParserMngr::ShapedCharacters();
                const auto block = LayOut(dc, text, width);
                shaped[length] = CVorbelParserMngr::ShapedCharacters() - before;
                EXPECT_LE(shaped[length], 3 * text.size())
                    << chain.name << " in " << face << " at " << width << " px: " << shaped[length]
                    << " characters shaped to lay out " << text.size() << " in " << block->Runs().back().line
                    << " lines";
            }
            EXPECT_LE(shaped[1200] * 2, shaped[600] * 5)
                << chain.name << " in " << face << " at " << width << " px: " << shaped[600] << " then " << shaped[1200]
                << " characters shaped for twice the chain";
        }
    });
}

// Each line is drawn where its cells are, inside the bubble, each letter once: the bubble's drawing and the
// toolkit's drawing of each line's text, from the left end of the line's cells on its baseline, show the same ink,
// and no ink lies outside the bubble's width.
TEST(SyllableChains, EachLineIsDrawnInsideTheBubbleAsTheToolkitDrawsIt) {
    constexpr int kLeft = 40, kTop = 20, kCanvasWidth = 520, kCanvasHeight = 2400;
    ForEveryChainAndFace([&](const Chain& chain, const char* face) {
        MemoryDc dc(QString::fromLatin1(face).toStdWString().c_str(), kPixels, kCanvasWidth, kCanvasHeight);
        const std::wstring text = ChainOf(chain, 1200);
        for (const int width : {40, 120, 300}) {
            const std::string where = std::string(chain.name) + " in " + face + " at " + std::to_string(width) + " px";
            auto block = LayOut(dc, text, width);
            const QImage drawn = RenderDrag(dc, *block, CRect(kLeft, kTop, kLeft + width, kTop), CPoint(10000000, 0),
                                            CPoint(10000000, 0))
                                     .copy();
            // The toolkit's drawing of each line's text, from its first cell.
            QImage toolkit(drawn.size(), QImage::Format_RGB32);
            toolkit.fill(Qt::white);
            QPainter p(&toolkit);
            p.setFont(dc.Font(400));
            p.setPen(Qt::black);
            std::map<int, std::wstring> lines;
            std::map<int, int> lefts, tops;
            for (const tagBubbleRun& run : block->Runs()) {
                lines[run.line] += block->TextOf(run);
                lefts.try_emplace(run.line, run.rect.left);
                tops.try_emplace(run.line, run.rect.top);
            }
            std::size_t kept = 0;
            for (const auto& [line, lineText] : lines) {
                kept += lineText.size();
                p.drawText(QPoint(lefts[line], tops[line] + QFontMetrics(p.font()).ascent()),
                           QString::fromStdWString(lineText));
            }
            p.end();
            EXPECT_EQ(kept, text.size()) << where;
            const int ink = Ink(toolkit), unmatched = UnmatchedInk(drawn, toolkit);
            EXPECT_LE(unmatched, std::max(8, ink / 50)) << where << ": " << unmatched << " of " << ink
                                                        << " ink pixels unmatched in " << lines.size() << " lines";
            // Nothing reaches out of the bubble by more than a glyph's overhang.
            const int reach = kPixels / 4;
            const Columns inked = ColumnsWhere(drawn.width(), [&](int x) {
                for (int y = 0; y < drawn.height(); ++y)
                    if (Gray(drawn.pixel(x, y)) < 96)
                        return true;
                return false;
            });
            EXPECT_GE(inked.first, kLeft - reach) << where;
            EXPECT_LE(inked.end, kLeft + width + reach) << where;
            if (unmatched > std::max(8, ink / 50)) {
                QImage both(drawn.width() * 2, drawn.height(), QImage::Format_RGB32);
                QPainter q(&both);
                q.drawImage(0, 0, drawn);
                q.drawImage(drawn.width(), 0, toolkit);
                q.end();
                testing_support::SaveGrab(both, QStringLiteral("syllable-chain-%1-%2-%3")
                                                    .arg(QString::fromLatin1(chain.name).replace(' ', '-'))
                                                    .arg(QString::fromLatin1(face).replace(' ', '-'))
                                                    .arg(width));
            }
        }
    });
}
