// A bubble is as wide as what its text measured in the width the list gave it, and is drawn at that width: the text
// draws there the lines it measured, so the bubble is as tall as what it draws and nothing lands on the next message.
#include <gtest/gtest.h>

#include <QFontDatabase>

#include <string>

#include "tests/bubbles/BubbleTestSupport.h"
#include "tests/support/SyllableChains.h"
#include "tests/support/WindowTesting.h"

using namespace bubble_testing;
using namespace testing_support;
using testing_support::ChainOf;
using testing_support::SyllableChain;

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

namespace {

// A room's list as narrow as rooms get and as a room opens, holding a message of the given text from one person and a
// reply from another: what the list shows, and where the reply's row is.
QImage PaintedWithAReply(int width, const std::wstring& first, CRect* replyRow) {
    CVorbelListCtrl::s_margins = CRect(8, 0, 5, 5);
    ListParent parent;
    parent.CreateTopLevel(CRect(40, 40, 40 + width, 40 + 500));
    CVorbelListCtrl list;
    EXPECT_TRUE(list.Create(CRect(0, 0, width, 500), &parent));
    list.SetAutoScroll(1);
    const int zero = 0, color = 0, background = -1, weight = 400, kind = 2, two = 2, markup = 1, size = 12;
    const RECT margins{9, 1, 9, 1};
    list.AddItem(first, L"", L"", L"", L"dotum", size, color, background, weight, zero, zero, zero, kind, two, zero,
                 L"kim", zero, zero, markup, margins, -1, L"20140305130500", zero);
    list.AddItem(L"the next message", L"", L"", L"", L"dotum", size, color, background, weight, zero, zero, zero, kind,
                 two, zero, L"lee", zero, zero, markup, margins, -1, L"20140305130600", zero);
    const QImage image = Grab(parent.m_hWnd);
    *replyRow = list.GetItem(1)->rowRect;
    list.DestroyWindow();
    CVorbelListCtrl::ReleaseSharedCaches();
    return image;
}

}  // namespace

// A chain of stacked subscripts measured in the room's width is drawn at its bubble's width in the lines it measured:
// the reply below it, its sender's name among them, shows as it does below lines of plain letters.
TEST(BubbleWidth, AChainOfStacksLandsOnNoOtherMessage) {
    std::wstring chain;
    for (int i = 0; i < 200; ++i)
        chain += std::wstring{wchar_t(0x1780 + i % 0x23), L'\u17D2'};
    chain += L'\u1780';
    for (const int width : {240, 302}) {
        CRect row, linesRow;
        const QImage below = PaintedWithAReply(width, chain, &row);
        // Lines of plain letters as tall, so that both lists scroll.
        std::wstring lines;
        for (int i = 0; i < 60; ++i)
            lines += L"x\r\n";
        const QImage belowLines = PaintedWithAReply(width, lines, &linesRow);
        ASSERT_EQ(row.Height(), linesRow.Height()) << "at " << width << " px";
        ASSERT_TRUE(row.top >= 0 && row.bottom <= below.height()) << "at " << width << " px";
        EXPECT_TRUE(below.copy(0, row.top, width, row.Height()) ==
                    belowLines.copy(0, linesRow.top, width, linesRow.Height()))
            << "at " << width << " px: " << SaveGrab(below, "chain-over-the-reply").toStdString();
    }
}
