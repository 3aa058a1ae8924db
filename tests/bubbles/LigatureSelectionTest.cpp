// What a drag over a bubble line shows selected is what Copy gives, in the Arabic fonts a person may pick, where one
// glyph draws several letters (a lam-alef, and the Latin "ffi" and "fl" of the fonts that have them): a drag from the
// first letter to the last copies the line, a drag that ends inside a ligature copies the letters whose parts show
// selected, and every letter drawn has a part of the line to point at.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/bubbles/BubbleTestSupport.h"
#include "tests/support/TestFonts.h"
#include "tests/support/WindowTesting.h"

using namespace bubble_testing;

namespace {

const CPoint kNoPoint(10000000, 10000000);
// The block stands away from the canvas's edges, so that a drag can end past either end of its line.
constexpr int kLeft = 24, kTop = 8, kWidth = 400, kCanvasWidth = kLeft * 2 + kWidth, kCanvasHeight = 100;

struct Line {
    const char* name;
    std::wstring text;
    bool rightToLeft;      // it reads from the right
    std::size_t from, to;  // the grapheme clusters one glyph draws (or would in a font with the ligature)
};

const Line kLines[] = {
    {"a line ending in lam-alef", L"\u0645\u0631\u062D\u0628\u0627 \u0623\u0647\u0644\u0627", true, 8, 10},
    {"lam-alef inside words", L"\u0628\u0644\u0627\u062F \u0627\u0644\u0633\u0644\u0627\u0645", true, 1, 3},
    {"lam-alef with vowel marks", L"\u0643\u064E\u0644\u064E\u0627\u0645\u064C \u0637\u064A\u0628", true, 1, 3},
    {"Latin ligatures under a right-to-left override", L"\u200F\u202Eoffice flow\u202C", true, 3, 6},
    {"Latin ligatures", L"office flow", false, 1, 4},
};

// The faces: those the desktop has installed (left out when missing), and those of the test data.
struct Face {
    const char* family;
    const char* folder;  // under the test data; null for an installed face
};

const Face kFaces[] = {
    {"Noto Naskh Arabic", nullptr},
    {"Noto Nastaliq Urdu", nullptr},
    {"Noto Sans Arabic", nullptr},
    {"Noto Kufi Arabic", nullptr},
    {"DejaVu Sans", nullptr},
    {"Harmattan", "fonts/truetype/harmattan"},
    {"Amiri", "fonts/opentype/fonts-hosny-amiri"},
    {"Scheherazade", "fonts/truetype/scheherazade"},
    {"Lateef", "fonts/opentype/lateef"},
    {"KacstOne", "fonts/truetype/kacst-one"},
};

// A sample of the sizes a chat may use, from the smallest to the largest.
const int kSizes[] = {9, 15, 20, 24};

// The text as it shows: without the format characters (directional marks and overrides), which draw nothing.
std::wstring Shown(std::wstring_view text) {
    std::wstring shown;
    for (const wchar_t c : text) {
        if (QChar::category(char32_t(c)) != QChar::Other_Format)
            shown += c;
    }
    return shown;
}

// A line laid out in one face, size and weight.
struct Laid {
    const Line& line;
    MemoryDc& dc;
    CBubbleTextBlock& block;
    int y;  // the middle of the line's row

    // The block rendered with a drag from a to b on a white canvas: the canvas (until the next drawing), and what
    // Copy gives.
    const QImage& Render(CPoint a, CPoint b, std::wstring* copied = nullptr) {
        return RenderDrag(dc, block, CRect(kLeft, kTop, kLeft + kWidth, kTop), a, b, copied);
    }

    // The columns the selection of the last drag shows in, against the drawing without one.
    Columns Highlighted(const QImage& plain) const {
        const CRect& cell = block.Runs().front().rect;
        return bubble_testing::Highlighted(plain, dc.Drawn(), cell.top, cell.bottom);
    }
};

class LigatureSelection : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const Face& face : kFaces) {
            if (face.folder)
                testing_support::LoadTestFonts(QString::fromLatin1(face.folder));
        }
    }

    // Calls check with every line laid out in every face, at each size of the sample, regular and bold; a failure's
    // message names the first line that check found wrong (it returns what is wrong, or nothing) in each face, whose
    // last drawing is kept under the test's name and the face's.
    void ForEveryLine(const std::function<std::string(Laid&)>& check) { ForEveryLine(kLines, kFaces, kSizes, check); }

    template <std::size_t Lines, std::size_t Faces, std::size_t Sizes>
    void ForEveryLine(const Line (&sample)[Lines], const Face (&faces)[Faces], const int (&sizes)[Sizes],
                      const std::function<std::string(Laid&)>& check) {
        const QString test = QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        int lines = 0, wrong = 0;
        std::string examples;
        for (const Face& face : faces) {
            bool faceWrong = false;
            const QString family = QString::fromLatin1(face.family);
            if (!QFontDatabase::hasFamily(family)) {
                ASSERT_EQ(face.folder, nullptr) << face.family << " is missing: run scripts/test-data";
                continue;
            }
            for (const int pixels : sizes) {
                MemoryDc dc(family.toStdWString().c_str(), pixels, kCanvasWidth, kCanvasHeight);
                for (const bool bold : {false, true}) {
                    for (const Line& line : sample) {
                        auto block = LayOut(dc, bold ? L"<b>" + line.text + L"</b>" : line.text, kWidth);
                        block->m_selectable = 1;
                        const std::string where = std::string(face.family) + " " + std::to_string(pixels) + " px" +
                                                  (bold ? " bold" : "") + ", " + line.name;
                        ASSERT_EQ(block->Runs().size(), ClusterPrefixes(line.text).size() - 1) << where;
                        ASSERT_EQ(block->Runs().back().line, 1) << where;
                        const CRect& cell = block->Runs().front().rect;
                        Laid laid{line, dc, *block, kTop + (cell.top + cell.bottom) / 2 - cell.top};
                        ++lines;
                        const std::string fault = check(laid);
                        if (fault.empty())
                            continue;
                        ++wrong;
                        if (std::exchange(faceWrong, true))
                            continue;
                        examples += "\n  " + where + ": " + fault;
                        testing_support::SaveGrab(dc.Image(),
                                                  test + QLatin1Char('-') + QString(family).replace(' ', '-'));
                    }
                }
            }
        }
        EXPECT_GT(lines, 0);
        EXPECT_EQ(wrong, 0) << wrong << " of " << lines << " lines, among them:" << examples;
    }
};

}  // namespace

// A drag from the line's first column to its last, either way, or on past the line's end, copies the whole line and
// shows the whole line selected.
std::string WholeLineDrags(Laid& laid) {
    const QImage plain = laid.Render(kNoPoint, kNoPoint).copy();
    const CRect& bounds = laid.block.Bounds();
    const int first = laid.line.rightToLeft ? bounds.right - 1 : bounds.left;
    const int last = laid.line.rightToLeft ? bounds.left : bounds.right - 1;
    const int beyond = last + (laid.line.rightToLeft ? -8 : 8);
    const Columns whole{bounds.left, bounds.right, bounds.Width()};
    for (const auto& [from, to] : {std::pair{first, last}, {last, first}, {first, beyond}, {beyond, first}}) {
        std::wstring copied;
        laid.Render(CPoint(from, laid.y), CPoint(to, laid.y), &copied);
        const std::string drag = "a drag from x " + std::to_string(from) + " to " + std::to_string(to);
        if (Shown(copied) != Shown(laid.line.text))
            return drag + " copies \"" + Utf8(copied) + "\"";
        if (laid.Highlighted(plain) != whole)
            return drag + " does not show the whole line selected";
    }
    return {};
}

TEST_F(LigatureSelection, ADragFromTheFirstLetterToTheLastCopiesTheLine) {
    ForEveryLine(WholeLineDrags);
}

// Where a glyph has fewer pixels than the letters it draws (a Nastaliq word at a small size), the sharing of its cell
// leaves no letter without a cell that the toolkit's cursor gives one, the letter the glyph belongs to among them, and
// drags over the whole line still copy it whole.
TEST_F(LigatureSelection, ALetterKeepsItsCellWhereAGlyphHasFewerPixelsThanItsLetters) {
    const Line lines[] = {
        {"a Nastaliq line",
         L"\u062A\u06AF\u0628\u0646\u0648\u0627\u06CC\u06CC \u0646\u0648\u06CC\u0631 "
         L"\u06A9\u0648\u0631\u0627\u0633\u0627\u0626\u0648",
         true, 0, 0},
        {"lam-alef drawn long", L"\u0644\u0640\u0627 \u0644\u0640\u0640\u0627", true, 0, 0},
        {"an Urdu sentence",
         L"\u067E\u0627\u06A9\u0633\u062A\u0627\u0646 \u0645\u06CC\u06BA "
         L"\u0628\u0646\u062A\u06CC \u06C1\u06CC\u06BA",
         true, 0, 0},
        {"Persian words",
         L"\u0628\u06CC\u0646\u0627\u0644\u0645\u0644\u0644\u06CC "
         L"\u0633\u062A\u06CC\u0632\u0647\u062C\u0648\u06CC\u06CC",
         true, 0, 0},
    };
    const Face faces[] = {{"Noto Nastaliq Urdu", nullptr}, {"Noto Naskh Arabic", nullptr}};
    const int sizes[] = {9, 11, 13};
    ForEveryLine(lines, faces, sizes, [](Laid& laid) -> std::string {
        // Each cluster's part of the line as the toolkit's cursor gives it: as far as the cursor has gone from the
        // line's start after the cluster, rounded, less as far as it had gone before it.
        QFont font = laid.dc.Font();
        font.setBold(laid.block.StyleOf(laid.block.Runs().front()).bold);
        const QString text = QString::fromStdWString(laid.line.text);
        QTextLayout layout(text, font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
        const qreal start = line.cursorToX(0);
        qreal farthest = 0;
        long before = 0;
        std::string fault;
        for (const tagBubbleRun& run : laid.block.Runs()) {
            farthest = std::max(farthest, std::abs(line.cursorToX(int(clusters.toNextBoundary())) - start));
            const long extent = std::lround(farthest);
            if (extent > std::exchange(before, extent) && run.rect.Width() <= 0)
                fault += "\"" + Utf8(laid.block.TextOf(run)) + "\" lost its cell; ";
        }
        return fault.empty() ? WholeLineDrags(laid) : fault;
    });
}

// A drag from the line's first column that ends on any column of a ligature copies whole letters, and what shows
// selected of the ligature is the part of the letters copied: all of it when it copies them all, a part that grows with
// each letter copied when it copies some. Each of its letters is copied by a drag ending somewhere on it.
TEST_F(LigatureSelection, ADragEndingInsideALigatureCopiesTheLettersItShowsSelected) {
    ForEveryLine([](Laid& laid) -> std::string {
        const Line& line = laid.line;
        const QImage plain = laid.Render(kNoPoint, kNoPoint).copy();
        const CRect& bounds = laid.block.Bounds();
        const CPoint start(line.rightToLeft ? bounds.right - 1 : bounds.left, laid.y);
        // Where the ligature stands: its letters' cells together, as the line was measured.
        int left = INT_MAX, right = INT_MIN;
        for (std::size_t k = line.from; k < line.to; ++k) {
            left = std::min<int>(left, laid.block.Runs()[k].rect.left);
            right = std::max<int>(right, laid.block.Runs()[k].rect.right);
        }
        std::vector<std::wstring> prefixes = ClusterPrefixes(line.text);
        for (std::wstring& prefix : prefixes)
            prefix = Shown(prefix);
        std::map<std::size_t, int> parts;  // letters copied -> columns of the ligature that show selected
        for (int x = left; x < right; ++x) {
            std::wstring copied;
            laid.Render(start, CPoint(x, laid.y), &copied);
            const std::string drag = "a drag ending at x " + std::to_string(x);
            const auto found = std::find(prefixes.rbegin(), prefixes.rend(), Shown(copied));
            const std::size_t count = std::size_t(prefixes.rend() - found) - 1;
            if (found == prefixes.rend() || count <= line.from || count > line.to)
                return drag + " copies \"" + Utf8(copied) + "\"";
            const Columns lit = laid.Highlighted(plain);
            if (!lit.Whole() || x < lit.first || x >= lit.end)
                return drag + " does not show a span up to where it ends selected";
            const int part = std::max(0, std::min(lit.end, right) - std::max(lit.first, left));
            if (const auto seen = parts.find(count); seen != parts.end() && seen->second != part)
                return drag + " shows " + std::to_string(part) + " columns selected for the letters another showed " +
                       std::to_string(seen->second) + " for";
            parts[count] = part;
        }
        int before = 0;
        for (std::size_t count = line.from + 1; count <= line.to; ++count) {
            const auto seen = parts.find(count);
            const std::string letters = "\"" + Utf8(prefixes[count]) + "\"";
            if (seen == parts.end())
                return "no drag ending on the ligature copies " + letters;
            if (seen->second <= before)
                return letters + " shows no more selected than the letters before it";
            if (count < line.to && seen->second >= right - left)
                return letters + " shows the whole ligature selected";
            if (count == line.to && seen->second != right - left)
                return letters + " shows a part of the ligature selected";
            before = seen->second;
        }
        return {};
    });
}

// Every character that shows something stands in a cell of some width, which a click or a drag can reach.
std::string EveryDrawnLetterHasACell(Laid& laid) {
    std::string fault;
    for (const tagBubbleRun& run : laid.block.Runs()) {
        const std::wstring_view text = laid.block.TextOf(run);
        const QChar::Category category = QChar::category(char32_t(text.front()));
        const bool showsNothing = category == QChar::Other_Format || category == QChar::Separator_Space;
        const int advance = run.rect.Width() - (laid.block.StyleOf(run).italic ? 5 : 0);
        if (!showsNothing && advance <= 0)
            fault += "\"" + Utf8(text) + "\" has [" + std::to_string(run.rect.left) + ", " +
                     std::to_string(run.rect.right) + ") ";
    }
    return fault;
}

TEST_F(LigatureSelection, EveryDrawnLetterHasACellOfSomeWidth) {
    ForEveryLine(EveryDrawnLetterHasACell);
}

// A mark with no letter before it (a message of marks alone, a word that starts with one) is drawn on its own and
// has a cell a drag can take: a drag over the whole line copies it with the rest.
TEST_F(LigatureSelection, AMarkWithNoLetterBeforeItHasACell) {
    const Line lines[] = {
        {"Arabic marks alone", L"\u064B\u064E\u0651", false, 0, 0},
        {"an Arabic mark alone", L"\u064E", false, 0, 0},
        {"an Arabic word that starts with a mark", L"\u064E\u0643\u062A\u0628 \u0643\u062A\u0628", true, 0, 0},
        {"Arabic marks before a word", L"\u064B\u064E \u0643\u062A\u0628", true, 0, 0},
        {"a Latin word that starts with a mark", L"\u0301abc def", false, 0, 0},
        {"a Devanagari vowel sign alone", L"\u093F", false, 0, 0},
    };
    const Face faces[] = {{"Noto Naskh Arabic", nullptr}, {"DejaVu Sans", nullptr}, {"Noto Sans Devanagari", nullptr}};
    const int sizes[] = {12, 20};
    ForEveryLine(lines, faces, sizes, [](Laid& laid) -> std::string {
        const std::string fault = EveryDrawnLetterHasACell(laid);
        return fault.empty() ? WholeLineDrags(laid) : fault;
    });
}
