// Chains of letters that build one syllable into the next with nowhere for a line to end (conjuncts made with a joiner,
// subscripts under a coeng or a sakot, consonants under a virama, stacks of subjoined letters), made from Unicode's
// data for every script that has them, as any peer may send them: laid out at bubble widths from 40 to 400 pixels, in
// the script's own face and in the chat's face, which falls back for it, they cost what their length costs, and each
// line is drawn inside the bubble, over its cells, as the toolkit draws the line's text.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/TextBoundaries.h"
#include "tests/bubbles/BubbleTestSupport.h"
#include "tests/support/SyllableChains.h"
#include "tests/support/WindowTesting.h"

using namespace bubble_testing;
using testing_support::ChainOf;
using testing_support::SyllableChain;

namespace {

constexpr int kPixels = 16;
const int kWidths[] = {40, 90, 160, 250, 400};

// Calls check with each of those chains in its own face and in the chat's face.
void ForEveryChainAndFace(const std::function<void(const SyllableChain&, const char* face)>& check) {
    for (const char* name : testing_support::kChainsOfEachJoin) {
        const SyllableChain& chain = testing_support::SyllableChainNamed(name);
        ASSERT_STREQ(chain.name, name) << "the data gives no such chain";
        EXPECT_TRUE(*chain.face) << name << " has no face of its own: run scripts/setup";
        if (*chain.face)
            check(chain, chain.face);
        check(chain, kChatFace);
    }
}

// Calls check with every chain the data gives, in a face of its script's own where the machine has one, and in the
// chat's face.
void ForEveryGeneratedChainAndFace(const std::function<void(const SyllableChain&, const char* face)>& check) {
    for (const SyllableChain& chain : testing_support::SyllableChains()) {
        if (*chain.face)
            check(chain, chain.face);
        check(chain, kChatFace);
    }
}

}  // namespace

// Laying out a chain shapes each character a bounded number of times (once in its word, once in its line, and a
// little more where a line's end is tried again), whatever the width and however few places a line may end at: twice
// the chain is about twice the work, as for real text.
TEST(SyllableChains, LayingOutShapesWhatTheChainHolds) {
    ForEveryChainAndFace([](const SyllableChain& chain, const char* face) {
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
// toolkit's drawing of each line's text, from the left end of the line's cells on its baseline, show the same ink, and
// that ink lies over the line's cells, with no more above and below them than a letter's marks and stacks take.
TEST(SyllableChains, EachLineIsDrawnInsideTheBubbleAsTheToolkitDrawsIt) {
    constexpr int kLeft = 40, kTop = 20, kCanvasWidth = 520, kCanvasHeight = 2400;
    ForEveryChainAndFace([&](const SyllableChain& chain, const char* face) {
        MemoryDc dc(QString::fromLatin1(face).toStdWString().c_str(), kPixels, kCanvasWidth, kCanvasHeight);
        const QFont font = dc.Font(400);
        const int ascent = QFontMetrics(font).ascent();
        const std::wstring text = ChainOf(chain, 1200);
        for (const int width : {40, 120, 300}) {
            const std::string where = std::string(chain.name) + " in " + face + " at " + std::to_string(width) + " px";
            auto block = LayOut(dc, text, width);
            const QImage drawn = RenderDrag(dc, *block, CRect(kLeft, kTop, kLeft + width, kTop), CPoint(10000000, 0),
                                            CPoint(10000000, 0))
                                     .copy();
            // Each line's text and the rectangle of its cells.
            struct Line {
                std::wstring text;
                CRect cells;
            };
            std::map<int, Line> lines;
            for (const tagBubbleRun& run : block->Runs()) {
                Line& line = lines[run.line];
                line.text += block->TextOf(run);
                line.cells = line.cells.IsRectNull() ? CRect(run.rect) : line.cells | CRect(run.rect);
            }
            // The toolkit's drawing of each line's text, from its first cell.
            QImage toolkit(drawn.size(), QImage::Format_RGB32);
            toolkit.fill(Qt::white);
            QPainter p(&toolkit);
            p.setFont(font);
            p.setPen(Qt::black);
            std::size_t kept = 0;
            for (const auto& [number, line] : lines) {
                kept += line.text.size();
                const QString shown = QString::fromStdWString(line.text);
                p.drawText(QPoint(line.cells.left, line.cells.top + ascent), shown);
                const QRectF ink = ToolkitInk(font, shown).translated(line.cells.left, line.cells.top + ascent);
                // A glyph may overhang its cell (a joiner or a sakot left at a line's end draws a sign past it);
                // marks and stacks reach above and below the line.
                // A line holds three letters stacked under the last that stands on it, each as tall as the
                // fallback face draws it.
                const int overhang = kPixels, above = kPixels / 2, below = 3 * kPixels;
                EXPECT_TRUE(ink.left() >= line.cells.left - overhang && ink.right() <= line.cells.right + overhang &&
                            ink.top() >= line.cells.top - above && ink.bottom() <= line.cells.bottom + below)
                    << where << ", line " << number << " of " << lines.size() << ": its ink (" << ink.left() << ", "
                    << ink.top() << ", " << ink.right() << ", " << ink.bottom() << ") leaves its cells ("
                    << line.cells.left << ", " << line.cells.top << ", " << line.cells.right << ", "
                    << line.cells.bottom << ")";
                EXPECT_TRUE(ink.left() >= kLeft - kPixels / 2 && ink.right() <= kLeft + width + kPixels / 2)
                    << where << ", line " << number << " of " << lines.size() << ": its ink (" << ink.left() << ", "
                    << ink.right() << ") leaves the bubble";
            }
            p.end();
            EXPECT_EQ(kept, text.size()) << where;
            const int ink = Ink(toolkit), unmatched = UnmatchedInk(drawn, toolkit);
            EXPECT_LE(unmatched, std::max(8, ink / 50)) << where << ": " << unmatched << " of " << ink
                                                        << " ink pixels unmatched in " << lines.size() << " lines";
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

namespace {

// What stands around a chain in a message: markup before and after it, and the text they show.
struct Context {
    const char* name;
    const wchar_t *before, *after, *shownBefore, *shownAfter;
    // Whether it turns the chain itself right to left, where it takes no more than twice the lines it takes alone.
    bool turnsTheChain = false;
};
const Context kContexts[] = {
    {"alone", L"", L"", L"", L""},
    {"behind a right-to-left override", L"\u202E", L"", L"\u202E", L"", true},
    {"behind a right-to-left embedding", L"\u202B", L"", L"\u202B", L"", true},
    {"after an Arabic word", L"\u0645\u0631\u062D\u0628\u0627 ", L"", L"\u0645\u0631\u062D\u0628\u0627 ", L""},
    {"in bold", L"<b>", L"</b>", L"", L""},
    {"in a link", L"<a href='link:go'>", L"</a>", L"", L""},
    {"between Latin words", L"see ", L" here", L"see ", L" here"},
    {"beside an emoji", L"\U0001F600", L"\U0001F44D", L"\U0001F600", L"\U0001F44D"},
};

constexpr double kShapedPerCharacter = 3;

// Where a drag over the block's runs must start to start on the run: the left edge of a letter that runs left to
// right, the right edge of one that runs right to left, halfway down its cell.
CPoint StartOf(const tagBubbleRun& run) {
    const int x = run.Level() % 2 && run.rect.Width() > 0 ? run.rect.right - 1 : run.rect.left;
    return CPoint(x, (run.rect.top + run.rect.bottom) / 2);
}

// Drags over the block, laid out at x 0, from letters of the chain that starts at unit chainStart of what it shows
// and is chainLength units long, to past the bubble: each copies from that letter to the end. The first letter is
// tried in every layout, and in every other one by turns its second, one in the middle or its last: each drag lays the
// block out again.
// Cells of no width that stand together take a drag from their place from the first of them.
void ExpectDragsFromLettersCopyFromThem(MemoryDc& dc, CBubbleTextBlock& block, int width, const std::wstring& shown,
                                        std::size_t chainStart, std::size_t chainLength, std::size_t turn,
                                        const std::string& where) {
    std::vector<std::size_t> starts, chainRuns;
    std::size_t at = 0;
    for (std::size_t k = 0; k < block.Runs().size(); ++k) {
        starts.push_back(at);
        if (at >= chainStart && at < chainStart + chainLength)
            chainRuns.push_back(k);
        at += block.TextOf(block.Runs()[k]).size();
    }
    if (chainRuns.empty())
        return;
    const std::size_t others[] = {1, chainRuns.size() / 2, chainRuns.size() - 1};
    std::vector<std::size_t> samples = {0};
    if (turn % 2 == 0)
        samples.push_back(std::min(others[turn / 2 % 3], chainRuns.size() - 1));
    samples.erase(std::unique(samples.begin(), samples.end()), samples.end());
    for (const std::size_t sample : samples) {
        const std::size_t k = chainRuns[sample];
        const tagBubbleRun& run = block.Runs()[k];
        const CPoint from = StartOf(run);
        std::size_t first = k;
        while (first > 0 && run.rect.Width() == 0 && block.Runs()[first - 1].rect.Width() == 0 &&
               block.Runs()[first - 1].line == run.line && block.Runs()[first - 1].rect.left == run.rect.left)
            --first;
        std::wstring copied;
        RenderDrag(dc, block, CRect(0, 0, width, 0), from, CPoint(width + 40, 100000), &copied);
        const std::wstring expected = shown.substr(starts[first]);
        EXPECT_TRUE(copied == expected) << where << ": a drag from letter " << sample + 1 << " of " << chainRuns.size()
                                        << " (" << from.x << ", " << from.y << ") copies " << copied.size()
                                        << " units, not the last " << expected.size();
    }
}

}  // namespace

// Every chain, in its script's own face and in the chat's, at a narrow, a middle and a wide bubble, alone and among
// what a message may hold around it: laying it out shapes at most three times what it holds, every character stands
// on one line once, a right-to-left context takes no more than twice its lines alone, a drag from a letter copies
// from that letter, and what the bubble draws lies inside it, as tall as its ink. In a bubble list, Select All and
// Copy put every such message on the clipboard as it was sent.
TEST(SyllableChains, EveryChainInEveryContextStaysInsideItsBubble) {
    constexpr int kLeft = 20, kTop = 20, kCanvasWidth = 340, kCanvasHeight = 1000;
    constexpr std::size_t kLength = 150;
    CVorbelListCtrl::s_margins = CRect(8, 0, 5, 5);
    ListParent parent;
    // A list of no height lays out none of its bubbles (the blocks above were): Select All and Copy take each bubble
    // from its text, as they take those that no paint has laid out.
    parent.CreateTopLevel(CRect(40, 40, 388, 240));
    CVorbelListCtrl list;
    ASSERT_TRUE(list.Create(CRect(0, 0, 348, 0), &parent));
    // What each bubble of the list shows, and where it comes from.
    std::vector<std::pair<std::wstring, std::string>> sent;
    ForEveryGeneratedChainAndFace([&](const SyllableChain& chain, const char* face) {
        MemoryDc dc(QString::fromLatin1(face).toStdWString().c_str(), kPixels, kCanvasWidth, kCanvasHeight);
        const std::wstring text = ChainOf(chain, kLength);
        std::map<int, int> linesAlone;
        std::size_t turn = 0;
        for (const Context& context : kContexts) {
            const std::wstring markup = context.before + text + context.after;
            const std::wstring shown = context.shownBefore + text + context.shownAfter;
            // Alone at a narrow, a middle and a wide bubble; among other text at the narrowest or the widest, in
            // turn.
            const std::size_t n = static_cast<std::size_t>(&context - kContexts);
            for (const int width : {40, 120, 300}) {
                if (n > 0 && width != (n % 2 ? 40 : 300))
                    continue;
                const std::string where =
                    std::string(chain.name) + " in " + face + " at " + std::to_string(width) + " px, " + context.name;
                CVorbelParserMngr::ReleaseSharedCaches();
                const std::uint64_t before = CVorbelParserMngr::ShapedCharacters();
                auto block = LayOut(dc, markup, width);
                const std::uint64_t shaped = CVorbelParserMngr::ShapedCharacters() - before;
                EXPECT_LE(shaped, kShapedPerCharacter * static_cast<double>(shown.size()))
                    << where << ": " << shaped << " characters shaped";
                std::wstring kept;
                for (const tagBubbleRun& run : block->Runs())
                    kept += block->TextOf(run);
                EXPECT_TRUE(kept == shown)
                    << where << ": the runs hold " << kept.size() << " of " << shown.size() << " characters, or others";
                // No line stands empty above the chain: each holds a character that shows.
                std::set<int> lineNumbers, linesShowing;
                for (const tagBubbleRun& run : block->Runs()) {
                    const std::wstring_view runText = block->TextOf(run);
                    lineNumbers.insert(run.line);
                    if (!std::all_of(runText.begin(), runText.end(),
                                     [](wchar_t c) { return platform::ShowsNothing(static_cast<char32_t>(c)); }))
                        linesShowing.insert(run.line);
                }
                EXPECT_EQ(linesShowing.size(), lineNumbers.size()) << where << ": a line shows nothing";
                const int lines = block->Runs().empty() ? 0 : block->Runs().back().line;
                if (n == 0)
                    linesAlone[width] = lines;
                else if (context.turnsTheChain)
                    EXPECT_LE(lines, 2 * linesAlone[width])
                        << where << ": " << lines << " lines against " << linesAlone[width] << " alone";
                block->m_selectable = 1;
                ExpectDragsFromLettersCopyFromThem(dc, *block, width, shown, std::wcslen(context.shownBefore),
                                                   text.size(), turn++, where);
                const CRect bubble = block->Bounds();
                const QImage& drawn = RenderDrag(dc, *block, CRect(kLeft, kTop, kLeft + width, kTop),
                                                 CPoint(10000000, 0), CPoint(10000000, 0));
                if (bubble.bottom + kTop >= kCanvasHeight)
                    continue;  // taller than the canvas: its lines were counted above
                const QRect ink = DrawnInk(drawn);
                if (ink.isNull())
                    continue;
                int lastLine = 0, linesBottom = 0, lineHeight = 0;
                for (const tagBubbleRun& run : block->Runs()) {
                    if (run.line > lastLine)
                        lastLine = run.line, linesBottom = 0;
                    linesBottom = std::max<int>(linesBottom, run.rect.bottom);
                    lineHeight = std::max<int>(lineHeight, run.rect.Height());
                }
                // Stacks hang below the last line no further than real syllables' stacks do, and the bubble holds
                // them; the bubble's frame stands a few pixels outside the block, and ink may reach into it above and
                // beside.
                EXPECT_LE(ink.bottom() + 1 - linesBottom, 2 * lineHeight) << where << ": ink hangs below the lines";
                const bool inside = ink.bottom() < kTop + bubble.bottom && ink.top() >= kTop - 4 &&
                                    ink.left() >= kLeft - kPixels / 2 && ink.right() <= kLeft + width + kPixels / 2;
                EXPECT_TRUE(inside) << where << ": ink (" << ink.left() << ", " << ink.top() << ", " << ink.right() + 1
                                    << ", " << ink.bottom() + 1 << ") leaves the bubble (" << kLeft << ", " << kTop
                                    << ", " << kLeft + width << ", " << kTop + bubble.bottom << ")";
            }
            const int zero = 0, color = 0, background = -1, weight = 400, two = 2, markupFlag = 1, kind = 2;
            const RECT margins{9, 1, 9, 1};
            list.AddItem(markup, L"", L"", L"", QString::fromLatin1(face).toStdWString(), kPixels, color, background,
                         weight, zero, zero, zero, kind, two, zero, L"kim", zero, zero, markupFlag, margins, -1,
                         L"20140305130500", zero);
            sent.emplace_back(shown, std::string(chain.name) + " in " + face + ", " + context.name);
        }
    });
    list.SelectAll();
    QGuiApplication::clipboard()->clear();
    list.CopySelection();
    const std::wstring copied = QGuiApplication::clipboard()->text().toStdWString();
    std::size_t at = 0;
    for (const auto& [shown, where] : sent) {
        const std::size_t end = std::min(copied.find(L"\r\n", at), copied.size());
        EXPECT_TRUE(copied.compare(at, end - at, shown) == 0)
            << where << ": Copy gives " << end - at << " units for the " << shown.size() << " sent";
        at = std::min(end + 2, copied.size());
    }
    EXPECT_EQ(at, copied.size()) << "Copy gives more than was sent";
    list.DestroyWindow();
    CVorbelListCtrl::ReleaseSharedCaches();
}
