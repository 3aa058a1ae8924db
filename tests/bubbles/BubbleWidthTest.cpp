// A bubble is as wide as what its text measured in the width the list gave it, and is drawn at that width: the text
// draws there the lines it measured, so the bubble is as tall as what it draws and nothing lands on the next message.
#include <gtest/gtest.h>

#include <QFontDatabase>

#include <string>

#include "tests/bubbles/BubbleTestSupport.h"
#include "tests/support/SyllableChains.h"

using namespace bubble_testing;
using testing_support::ChainOf;
using testing_support::SyllableChain;

namespace {

int LineCount(const CBubbleTextBlock& block) {
    return block.Runs().empty() ? 0 : block.Runs().back().line;
}

}  // namespace

// Every chain the data gives (where a line's end is found by shaping and ink reaches past the cells), measured in the
// width a room gives it and drawn, then dragged over, at the width it measured: the same lines, inside the bubble.
TEST(BubbleWidth, TextDrawnAtTheWidthItMeasuredKeepsItsLines) {
    constexpr int kLeft = 20, kTop = 20;
    for (const SyllableChain& chain : testing_support::SyllableChains()) {
        for (const char* face : {chain.face, "dotum"}) {
            if (!*face)
                continue;
            MemoryDc dc(QString::fromLatin1(face).toStdWString().c_str(), 16, 400, 1400);
            const std::wstring text = ChainOf(chain, 150);
            for (const int width : {120, 300}) {
                const std::string where = std::string(chain.name) + " in " + face + " at " + std::to_string(width);
                const auto block = LayOut(dc, text, width);
                block->m_selectable = 1;
                const CRect measured = block->Bounds();
                const int lines = LineCount(*block);
                const CRect bubble(kLeft, kTop, kLeft + measured.Width(), kTop);
                const QRect ink = DrawnInk(RenderDrag(dc, *block, bubble, CPoint(10000000, 0), CPoint(10000000, 0)));
                EXPECT_EQ(LineCount(*block), lines) << where << ": drawn at " << measured.Width() << " px";
                EXPECT_EQ(block->Bounds().Height(), measured.Height()) << where;
                if (kTop + measured.bottom < dc.Drawn().height() && !ink.isNull()) {
                    EXPECT_LT(ink.bottom(), kTop + measured.bottom) << where << ": ink below the bubble";
                    EXPECT_LE(ink.right(), bubble.right + 8) << where << ": ink right of the bubble";
                }
                std::wstring copied;
                // From beside the first line where it starts (its right in a right-to-left paragraph) to below
                // the last.
                const bool rightToLeft = block->Runs().front().RightToLeftParagraph();
                RenderDrag(dc, *block, bubble, CPoint(rightToLeft ? bubble.right + 2 : kLeft - 2, kTop + 6),
                           CPoint(bubble.right + 50, kTop + measured.bottom + 50), &copied);
                EXPECT_EQ(LineCount(*block), lines) << where << ": dragged over";
                EXPECT_TRUE(copied == text) << where << ": a drag over it all copies " << copied.size() << " of "
                                            << text.size() << " characters";
            }
        }
    }
}
