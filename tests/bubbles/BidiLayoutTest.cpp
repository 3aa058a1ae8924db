// Bubble lines in right-to-left scripts and in lines that mix directions: each line's runs stand in the visual order
// the toolkit draws the same text in, joining letters are shaped together, and a drag selects the characters between
// its ends in the order they were written.
#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cstddef>

#include "tests/bubbles/BubbleTestSupport.h"
#include "tests/support/WindowTesting.h"

using namespace bubble_testing;

namespace {

const CPoint kNoPoint(10000000, 10000000);

// The columns from the first to the last one with ink.
std::pair<int, int> InkColumns(const QImage& image) {
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (Gray(image.pixel(x, y)) < 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

// The line as the toolkit draws it from the box's left edge, in the bubble's font.
QImage ToolkitLine(const QFont& font, const QString& text, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPoint(0, QFontMetrics(font).ascent()), text);
    return image;
}

// The paragraph as the toolkit lays it out and draws it broken after the given numbers of UTF-16 units (a line
// separator put in at each break keeps the paragraph one), each line from the box's left edge, cut to the given
// heights with its baseline where the bubble's font puts it.
std::vector<QImage> ToolkitLines(const QFont& font, const QString& text, const std::vector<int>& units,
                                 const std::vector<int>& heights, int width) {
    QString broken;
    int at = 0;
    for (const int count : units) {
        if (!broken.isEmpty())
            broken += QChar(QChar::LineSeparator);
        broken += text.mid(at, count);
        at += count;
    }
    QTextLayout layout(broken, font);
    QTextOption option;
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    // A bubble line keeps the white space it ends with, at its visual end.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    constexpr int kPitch = 100;
    layout.beginLayout();
    for (int i = 0;; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setPosition(QPointF(0, qreal(i) * kPitch));
    }
    layout.endLayout();
    QImage all(width, layout.lineCount() * kPitch + kPitch, QImage::Format_RGB32);
    all.fill(Qt::white);
    {
        QPainter p(&all);
        p.setPen(Qt::black);
        layout.draw(&p, QPointF(0, 0));
    }
    std::vector<QImage> lines;
    const int ascent = QFontMetrics(font).ascent();
    for (int i = 0; i < layout.lineCount() && std::size_t(i) < heights.size(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines.push_back(all.copy(0, qRound(line.y() + line.ascent()) - ascent, width, heights[std::size_t(i)]));
    }
    return lines;
}

struct Painted {
    std::unique_ptr<CBubbleTextBlock> block;
    QImage image;
};

Painted Paint(MemoryDc& dc, const std::wstring& text, int width, const QString& grabName = QString()) {
    Painted painted{LayOut(dc, text, width), QImage()};
    dc->FillSolidRect(CRect(0, 0, 800, 600), RGB(255, 255, 255));
    CRect rect(0, 0, width, 0);
    int selection = 0;
    painted.block->Render(dc.Get(), &rect, &selection, 0, 0, kNoPoint, kNoPoint);
    painted.image = dc.Image().copy(0, 0, width, painted.block->Bounds().bottom + 4);
    if (!grabName.isEmpty())
        testing_support::SaveGrab(painted.image, grabName);
    return painted;
}

// A case's name as part of a file name.
QString Dashed(const char* name) {
    return QString::fromLatin1(name).replace(QLatin1Char(' '), QLatin1Char('-'));
}

// The rows a line's runs take: from the top of the highest to the bottom of the lowest.
std::pair<int, int> LineBand(const CBubbleTextBlock& block, int line) {
    int top = INT_MAX, bottom = 0;
    for (const tagBubbleRun& run : block.Runs()) {
        if (run.line == line) {
            top = std::min<int>(top, run.rect.top);
            bottom = std::max<int>(bottom, run.rect.bottom);
        }
    }
    return {top, bottom};
}

// The runs of a line in the text's own order, as text.
std::wstring LineText(const CBubbleTextBlock& block, int line) {
    std::wstring text;
    for (const tagBubbleRun& run : block.Runs()) {
        if (run.line == line)
            text += block.TextOf(run);
    }
    return text;
}

const tagBubbleRun* RunAt(const CBubbleTextBlock& block, std::size_t at) {
    return at < block.Runs().size() ? &block.Runs()[at] : nullptr;
}

CPoint Middle(const CRect& rect) {
    return CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

}  // namespace

// Each line is painted where the toolkit draws the same text in the same font: the same ink in the same places, the
// same width, and each character's cell where the toolkit puts that character.
TEST(BubbleBidi, LinesReadAsTheToolkitDrawsThem) {
    struct Case {
        const char* name;
        std::wstring text;
    };
    const Case cases[] = {
        {"Hebrew", L"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"},
        {"Hebrew with a final letter", L"\u05D0\u05D1\u05D2\u05D3\u05DA"},
        {"Hebrew with digits", L"\u05E9\u05DC\u05D5\u05DD 123 \u05E2\u05D5\u05DC\u05DD"},
        {"Arabic", L"\u0627\u0628\u062A \u062B\u062C\u062D\u062E"},
        {"an Arabic word", L"\u0644\u0628\u0646"},
        {"Persian", L"\u0633\u0644\u0627\u0645 \u062F\u0648\u0633\u062A \u0645\u0646"},
        {"Urdu", L"\u0622\u067E \u06A9\u06CC\u0633\u06D2 \u06C1\u06CC\u06BA"},
        {"a Hebrew word in a Latin line", L"xx \u05D0\u05D1\u05D2\u05D3\u05DA ok"},
        {"a Latin word in an Arabic line", L"\u0645\u0631\u062D\u0628\u0627 hello \u0639\u0627\u0644\u0645"},
        {"Arabic with an emoji",
         L"\u0645\u0631\u062D\u0628\u0627 \U0001F600 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"},
        // The joiners' forms: a word measured among others is drawn with the forms it was measured with.
        {"a word ending in a joiner", L"\u0645\u0631\u062D\u0628\u200D \u0645\u0631\u062D\u0628\u0627"},
        {"a word starting with a non-joiner", L"\u200C\u0645\u0631\u062D\u0628\u0627 \u0645\u0631\u062D\u0628"},
        {"a joiner between two words", L"\u0645\u0631\u062D\u0628\u200D\u0645\u0631\u062D\u0628\u0627"},
        // A letter with its marks is one run, measured in its word as the letters around it.
        {"Arabic with its vowel marks",
         L"\u0645\u064E\u0631\u0652\u062D\u064E\u0628\u064B\u0627 "
         L"\u0628\u0650\u0643\u064F\u0645\u0652 \u062C\u064E\u0645\u0650\u064A\u0639\u064B\u0627"},
        {"Persian with a non-joiner after a letter",
         L"\u0645\u0627 \u0628\u0647 \u067E\u0627\u0631\u06A9 "
         L"\u0645\u06CC\u200C\u0631\u0648\u06CC\u0645"},
        {"Hebrew with its points", L"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD \u05E2\u05D5\u05B9\u05DC\u05B8\u05DD"},
    };
    MemoryDc dc;
    const QFont font = dc.Font();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Painted painted = Paint(dc, c.text, 400);
        ASSERT_EQ(LineText(*painted.block, 2), L"") << "one line";
        const QString text = QString::fromStdWString(c.text);
        const QImage toolkit = ToolkitLine(font, text, painted.image.size());
        // For a person: the bubble's line above the toolkit's.
        QImage both(painted.image.width(), painted.image.height() * 2, QImage::Format_RGB32);
        {
            QPainter p(&both);
            p.drawImage(0, 0, painted.image);
            p.drawImage(0, painted.image.height(), toolkit);
        }
        testing_support::SaveGrab(both, QStringLiteral("bubble-bidi-%1-above-toolkit").arg(Dashed(c.name)));
        const int ink = Ink(toolkit);
        EXPECT_LE(UnmatchedInk(painted.image, toolkit), std::max(4, ink / 8)) << "of " << ink << " ink pixels";
        const auto [first, last] = InkColumns(painted.image);
        const auto [toolkitFirst, toolkitLast] = InkColumns(toolkit);
        EXPECT_NEAR(first, toolkitFirst, 1);
        EXPECT_NEAR(last, toolkitLast, 1);

        // Each character's cell stands where the toolkit lays that character's glyphs out; characters that share
        // glyphs (a ligature) share the span of their cells.
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        struct Span {
            qreal left = 1e9, right = -1e9;
            int cellLeft = INT_MAX, cellRight = INT_MIN;
        };
        std::vector<Span> spans;
        int at = 0;
        for (const tagBubbleRun& run : painted.block->Runs()) {
            const int length =
                static_cast<int>(QString::fromStdWString(std::wstring(painted.block->TextOf(run))).size());
            Span span;
            for (const QGlyphRun& glyphs : layout.glyphRuns(at, length)) {
                const QList<QPointF> advances = glyphs.rawFont().advancesForGlyphIndexes(glyphs.glyphIndexes());
                for (qsizetype g = 0; g < glyphs.positions().size(); ++g) {
                    span.left = std::min(span.left, glyphs.positions()[g].x());
                    span.right = std::max(span.right, glyphs.positions()[g].x() + advances[g].x());
                }
            }
            span.cellLeft = run.rect.left;
            span.cellRight = run.rect.right;
            at += length;
            // A joiner or non-joiner on its own shows nothing: the toolkit's glyph for it takes no width there.
            const std::wstring_view own = painted.block->TextOf(run);
            const bool shown = std::any_of(own.begin(), own.end(), [](wchar_t c) {
                return QChar::category(static_cast<char32_t>(c)) != QChar::Other_Format;
            });
            if (span.right <= span.left || !shown)
                continue;
            if (!spans.empty() && span.left < spans.back().right - 0.5 && span.right > spans.back().left + 0.5) {
                Span& shared = spans.back();
                shared.left = std::min(shared.left, span.left);
                shared.right = std::max(shared.right, span.right);
                shared.cellLeft = std::min(shared.cellLeft, span.cellLeft);
                shared.cellRight = std::max(shared.cellRight, span.cellRight);
            } else {
                spans.push_back(span);
            }
        }
        for (const Span& span : spans) {
            EXPECT_NEAR(span.cellLeft, span.left, 1.5)
                << "the cell [" << span.cellLeft << ", " << span.cellRight << ")";
            EXPECT_NEAR(span.cellRight, span.right, 1.5)
                << "the cell [" << span.cellLeft << ", " << span.cellRight << ")";
        }
    }
}

// Text that runs left to right throughout keeps its cells as before: each character as wide as it is alone, one
// after the other in the order written.
TEST(BubbleBidi, LeftToRightLinesKeepTheirCells) {
    MemoryDc dc;
    for (const std::wstring text : {L"hello world", L"\uC548\uB155\uD558\uC138\uC694 \uC5EC\uB7EC\uBD84"}) {
        auto block = LayOut(dc, text);
        int x = 0;
        for (const tagBubbleRun& run : block->Runs()) {
            EXPECT_EQ(run.rect.left, x);
            EXPECT_EQ(run.rect.Width(), dc.Extent(std::wstring(block->TextOf(run))).cx);
            x = run.rect.right;
        }
    }
}

// A right-to-left paragraph broken over lines keeps each line in its visual order, and a word cut by the line's end
// is shaped on each line as that line shows it.
TEST(BubbleBidi, EachLineOfABrokenParagraphIsInVisualOrder) {
    MemoryDc dc;
    const QFont font = dc.Font();
    const std::pair<const char*, std::wstring> cases[] = {
        {"Hebrew", L"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D8\u05D5\u05D1 \u05DE\u05D0\u05D5\u05D3"},
        {"Arabic",
         L"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 "
         L"\u0627\u0644\u0643\u0628\u064A\u0631"},
        // Words longer than the pieces they are shaped in, joined all along each line.
        {"300 heh", std::wstring(300, L'\u0647')},
        {"60 marhaba",
         [] {
             std::wstring word;
             for (int i = 0; i < 60; ++i)
                 word += L"\u0645\u0631\u062D\u0628\u0627";
             return word;
         }()},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // Narrow enough for three or four lines, the cuts falling inside words.
        const int width = dc.Extent(text).cx / 3;
        const Painted painted = Paint(dc, text, width, QStringLiteral("bubble-bidi-broken-%1").arg(Dashed(name)));
        const int lines = painted.block->Runs().back().line;
        ASSERT_GE(lines, 3);
        for (int line = 1; line <= lines; ++line) {
            SCOPED_TRACE(line);
            // Each line as the toolkit draws that line's text alone.
            const auto [top, bottom] = LineBand(*painted.block, line);
            const QImage drawn = painted.image.copy(0, top, width, bottom - top);
            const QString shown = QString::fromStdWString(LineText(*painted.block, line));
            const QImage toolkit = ToolkitLine(font, shown, drawn.size());
            EXPECT_LE(UnmatchedInk(drawn, toolkit), std::max(4, Ink(toolkit) / 8)) << shown.toStdString();
        }
    }
}

// A drag over right-to-left text selects the characters between the places it starts and ends on screen, and copies
// them in the order they were written, whichever way the drag goes.
TEST(BubbleBidi, ADragSelectsTheCharactersBetweenItsEnds) {
    MemoryDc dc;
    // "one two three" in Arabic, and a line that mixes a Latin word into Hebrew.
    const std::wstring arabic =
        L"\u0648\u0627\u062D\u062F \u0627\u062B\u0646\u0627\u0646 \u062B\u0644\u0627\u062B\u0629";
    const std::wstring mixed = L"\u05D0\u05D1\u05D2 abc \u05D3\u05D4\u05D5";
    struct Case {
        const std::wstring* text;
        std::size_t from, to;  // the characters (runs) the drag starts and ends on
        std::wstring selected;
    };
    const Case cases[] = {
        {&arabic, 0, 9, arabic.substr(0, 10)},   // the first two words, from the first letter to the last of them
        {&arabic, 9, 0, arabic.substr(0, 10)},   // the same, dragged the other way
        {&arabic, 5, 15, arabic.substr(5, 11)},  // the last two words
        {&mixed, 1, 5, mixed.substr(1, 5)},      // from a Hebrew letter into the Latin word
        {&mixed, 9, 2, mixed.substr(2, 8)},      // from the last Hebrew word back over the Latin one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        auto block = LayOut(dc, *c.text);
        block->m_selectable = 1;
        const tagBubbleRun* from = RunAt(*block, c.from);
        const tagBubbleRun* to = RunAt(*block, c.to);
        ASSERT_TRUE(from && to);
        // The drag starts and ends inside the characters' cells, at their middles.
        CRect rect(0, 0, 400, 0);
        int selection = 0;
        block->Render(dc.Get(), &rect, &selection, 0, 0, Middle(from->rect), Middle(to->rect));
        EXPECT_EQ(block->GetSelectedText(), c.selected);
        EXPECT_EQ(selection, 0);
    }
    // The selected characters are the ones drawn inverted: the cells of the first two Arabic words, and no other.
    auto block = LayOut(dc, arabic);
    block->m_selectable = 1;
    CRect rect(0, 0, 400, 0);
    int selection = 0;
    block->Render(dc.Get(), &rect, &selection, 0, 0, Middle(block->Runs()[0].rect), Middle(block->Runs()[9].rect));
    for (std::size_t k = 0; k < block->Runs().size(); ++k)
        EXPECT_EQ(block->Runs()[k].selected != 0, k <= 9) << k;
}

// Emoticons and pictures take the place the algorithm gives them among right-to-left words.
TEST(BubbleBidi, AnEmoticonStandsBetweenTheWordsAroundIt) {
    MemoryDc dc;
    PictureFolder folder;
    CVorbelListCtrl::ReleaseEmoticons();
    CVorbelListCtrl::ReleaseSharedCaches();
    ASSERT_EQ(CVorbelListCtrl::RegisterEmoticon(L"(smile)", folder.Png("smile.png", 27, 27, 0xFFFFD000).c_str()), 1);
    // Arabic, an emoticon, Arabic: read from the right, the first word, the emoticon, the second word.
    auto block = LayOut(dc, L"\u0645\u0631\u062D\u0628\u0627 (smile) \u0639\u0627\u0644\u0645");
    const auto& runs = block->Runs();
    ASSERT_EQ(runs.size(), 12u);
    ASSERT_TRUE(block->StyleOf(runs[6]).isEmoticon);
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_GE(runs[k].rect.left, runs[6].rect.right) << "the first word stands right of the emoticon";
    for (std::size_t k = 8; k < runs.size(); ++k)
        EXPECT_LE(runs[k].rect.right, runs[6].rect.left) << "the second word stands left of it";
    EXPECT_EQ(block->Bounds().left, 0) << "the bubble keeps its alignment";
    block->SelectAllRuns();
    EXPECT_EQ(block->GetSelectedText(), L"\u0645\u0631\u062D\u0628\u0627 (smile) \u0639\u0627\u0644\u0645");
    CVorbelListCtrl::ReleaseEmoticons();
    CVorbelListCtrl::ReleaseSharedCaches();
}

// A line or paragraph separator inside right-to-left or mixed text shows as a space in its place shows: every word
// around it is drawn.
TEST(BubbleBidi, WordsAroundASeparatorAreAllDrawn) {
    struct Case {
        const char* name;
        std::wstring before, after;
    };
    const Case cases[] = {
        {"Hebrew", L"\u05E9\u05DC\u05D5\u05DD", L"\u05E2\u05D5\u05DC\u05DD \u05D8\u05D5\u05D1"},
        {"Arabic", L"\u0645\u0631\u062D\u0628\u0627", L"\u0628\u0627\u0644\u0639\u0627\u0644\u0645"},
        {"a Hebrew word after a Latin one", L"hello", L"\u05E9\u05DC\u05D5\u05DD ok"},
        {"a Latin word after an Arabic one", L"\u0645\u0631\u062D\u0628\u0627", L"hello"},
    };
    MemoryDc dc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int spaced = Ink(Paint(dc, c.before + L" " + c.after, 400).image);
        ASSERT_GT(spaced, 0);
        for (const wchar_t separator : {L'\u2028', L'\u2029'}) {
            SCOPED_TRACE(testing::Message() << std::hex << int(separator));
            const Painted painted = Paint(dc, c.before + separator + c.after, 400);
            EXPECT_NEAR(Ink(painted.image), spaced, spaced / 10);
        }
    }
}

// A link, an address or a button is hit exactly where its characters stand: a line put in visual order can hold a
// plain word between two parts of one link, and a click or the pointer on that word finds nothing.
TEST(BubbleBidi, ALinkIsHitExactlyInItsCells) {
    MemoryDc dc;
    PictureFolder folder;
    const std::wstring png = folder.Png("go.png", 20, 14);
    struct Case {
        const char* name;
        std::wstring markup;
    };
    const Case cases[] = {
        {"an address whose path ends in Hebrew, then a Hebrew word",
         L"see https://he.wikipedia.org/wiki/\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD ok"},
        {"a link whose text ends in Hebrew, then a Hebrew word",
         L"go <a href='link:one'>to \u05E9\u05DC\u05D5\u05DD</a> \u05E2\u05D5\u05DC\u05DD ok"},
        {"a link that mixes both ways in a Hebrew line",
         L"\u05E9\u05DC\u05D5\u05DD <a href='link:two'>\u05D0\u05D1\u05D2 abc \u05D3\u05D4</a> "
         L"\u05E2\u05D5\u05DC\u05DD"},
        {"a button among Arabic words",
         L"\u0645\u0631\u062D\u0628\u0627 <button href='SAVE:1' normal='" + png + L"'/> \u0639\u0627\u0644\u0645"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto block = LayOut(dc, c.markup, 400);
        const CVorbelParserMngr& engine = *block->Engine();
        ASSERT_EQ(block->Runs().back().line, 1) << "one line";
        int linked = 0;
        for (const tagBubbleRun& run : block->Runs()) {
            const tagBubbleStyle& style = block->StyleOf(run);
            std::wstring expected;
            if (style.isLink)
                expected = engine.m_link.m_hrefs.at(std::size_t(style.linkNumber - 1));
            else if (style.isUrl)
                expected = engine.m_http.m_addresses.at(std::size_t(style.urlNumber - 1));
            else if (style.isButton && style.button)
                expected = style.button->href;
            if (run.rect.Width() <= 0)
                continue;
            SCOPED_TRACE(testing::Message() << "the cell [" << run.rect.left << ", " << run.rect.right << ")");
            linked += !expected.empty();
            // Inside the cell, clear of the slant and of the cells beside it.
            const int x = (run.rect.left + run.rect.right - 1) / 2, y = (run.rect.top + run.rect.bottom) / 2;
            std::wstring command;
            EXPECT_EQ(block->HitTestCommand(&command, x, y) != 0, !expected.empty());
            EXPECT_EQ(command, expected);
            EXPECT_EQ(block->HitTestHover(x, y) != 0, !expected.empty());
        }
        EXPECT_GT(linked, 0);
    }
}

// Every line of a paragraph under an embedding, an override or an isolate reads as the toolkit draws the same
// paragraph broken at the same places: the levels of the whole paragraph govern each line, also the lines that do
// not hold the control.
TEST(BubbleBidi, EveryLineUnderAnOverrideReadsAsTheToolkitDrawsIt) {
    const std::pair<const char*, std::wstring> cases[] = {
        {"RLO", L"\u202Ehello world again and more words here\u202C"},
        {"LRO over Arabic",
         L"\u202D\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 "
         L"\u0627\u0644\u0643\u0628\u064A\u0631 \u062C\u062F\u0627\u202C"},
        {"RLE", L"\u202Bhello world \u05D0\u05D1\u05D2 again more\u202C"},
        {"LRE in Hebrew",
         L"\u05E9\u05DC\u05D5\u05DD \u202Aabc \u05E2\u05D5\u05DC\u05DD def ghi\u202C \u05D8\u05D5\u05D1"},
        // The toolkit gives an isolate's controls a width: they stand where they take none from the comparison.
        {"RLI", L"\u2067hello \u05D0\u05D1\u05D2 world again and more\u2069"},
        {"LRI in Arabic",
         L"\u0645\u0631\u062D\u0628\u0627 \u2066abc \u0639\u0627\u0644\u0645 def ghi\u2069 "
         L"\u0628\u0627\u0644\u0639\u0627\u0644\u0645"},
    };
    MemoryDc dc;
    const QFont font = dc.Font();
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const int width = dc.Extent(text).cx / 3;
        const Painted painted = Paint(dc, text, width, QStringLiteral("bubble-bidi-override-%1").arg(Dashed(name)));
        const int lines = painted.block->Runs().back().line;
        ASSERT_GE(lines, 3);
        std::vector<int> units, heights, tops;
        for (int line = 1; line <= lines; ++line) {
            const auto [top, bottom] = LineBand(*painted.block, line);
            units.push_back(int(QString::fromStdWString(LineText(*painted.block, line)).size()));
            tops.push_back(top);
            heights.push_back(bottom - top);
        }
        const std::vector<QImage> toolkit = ToolkitLines(font, QString::fromStdWString(text), units, heights, width);
        ASSERT_EQ(toolkit.size(), std::size_t(lines));
        for (int line = 0; line < lines; ++line) {
            SCOPED_TRACE(line + 1);
            const QImage drawn = painted.image.copy(0, tops[line], width, heights[line]);
            // White space at the end of a line under an override stands at the paragraph's level, as the
            // bidirectional algorithm says, where the toolkit keeps it inside the override: the lines are compared
            // from their first ink.
            const int shift = InkColumns(drawn).first - InkColumns(toolkit[line]).first;
            QImage shifted(toolkit[line].size(), QImage::Format_RGB32);
            shifted.fill(Qt::white);
            QPainter(&shifted).drawImage(shift, 0, toolkit[line]);
            EXPECT_LE(UnmatchedInk(drawn, shifted), std::max(4, Ink(toolkit[line]) / 8)) << "moved by " << shift;
        }
    }
}

// A block laid out at one width, then at another, stands as a block laid out afresh at the second: what was kept of
// the first layout changes nothing.
TEST(BubbleBidi, ALayoutAtAnotherWidthIsTheOneMadeAfresh) {
    std::wstring word;
    for (int i = 0; i < 40; ++i)
        word += L"\u0645\u0631\u062D\u0628\u0627";
    const std::wstring texts[] = {
        L"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 "
        L"\u0627\u0644\u0643\u0628\u064A\u0631 hello \u0639\u0627\u0644\u0645",
        L"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D8\u05D5\u05D1 abc \u05DE\u05D0\u05D5\u05D3",
        word,
    };
    MemoryDc dc;
    for (const std::wstring& text : texts) {
        auto kept = LayOut(dc, text, 400);
        for (const int width : {97, 163, 400, 61, 97}) {
            SCOPED_TRACE(width);
            CRect rect(0, 0, width, 0);
            int selection = 0;
            kept->Render(dc.Get(), &rect, &selection, 0, 1, kNoPoint, kNoPoint);
            const auto fresh = LayOut(dc, text, width);
            ASSERT_EQ(kept->Runs().size(), fresh->Runs().size());
            for (std::size_t k = 0; k < fresh->Runs().size(); ++k)
                ASSERT_EQ(kept->Runs()[k].rect, fresh->Runs()[k].rect) << k;
        }
    }
}

// A layout that cannot measure its words never reads what was not measured. On a DC without a font of its own the
// words are measured and drawn in the DC's default font, as every other character is; on a DC that is gone (it has no
// font at all) a block is laid out empty, or keeps the layout it had.
TEST(BubbleBidi, ALayoutThatCannotMeasureItsWordsKeepsToWhatWasMeasured) {
    const std::wstring texts[] = {
        L"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645",
        L"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD!",
        L"hello \u0645\u0631\u062D\u0628\u200D \u05E9\u05DC\u05D5\u05DD",
    };
    // A DC that is gone: its handle names no DC. A deleted DC's handle is such a one only until a DC made later takes
    // its place in memory (the next one may), so the handle is the address of something that is no DC and lives as
    // long as the test.
    static const std::max_align_t notADc{};
    const HDC gone = reinterpret_cast<HDC>(const_cast<std::max_align_t*>(&notADc));
    CDC goneDc;
    goneDc.Attach(gone);
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(QString::fromStdWString(text).toStdString());
        CDC bare;
        ASSERT_TRUE(bare.CreateCompatibleDC(nullptr));
        CBitmap bitmap;
        bitmap.CreateBitmap(400, 60, 1, 32, nullptr);
        CBitmap* oldBitmap = bare.SelectObject(&bitmap);
        bare.FillSolidRect(CRect(0, 0, 400, 60), RGB(255, 255, 255));
        CBubbleTextBlock block;
        block.SetDefaultWeight(400);
        block.SetDefaultColor(0x000000);
        block.SetText(text);
        CRect rect(0, 0, 400, 0);
        int selection = 0;
        block.Render(&bare, &rect, &selection, 0, 0, kNoPoint, kNoPoint);
        for (const tagBubbleRun& run : block.Runs()) {
            if (block.TextOf(run) != L" " && QChar::category(char32_t(block.TextOf(run)[0])) != QChar::Other_Format) {
                EXPECT_GT(run.rect.Width(), 0) << "run " << &run - block.Runs().data();
            }
        }
        EXPECT_GT(Ink(platform::detail::BitmapOf(static_cast<HBITMAP>(bitmap.m_hObject))->image), 0);
        bare.SelectObject(oldBitmap);

        // Laid out first on a DC that is gone: empty.
        CBubbleTextBlock empty;
        empty.SetText(text);
        CRect measured(0, 0, 400, 0);
        empty.Render(&goneDc, &measured, &selection, 0, 1, kNoPoint, kNoPoint);
        EXPECT_TRUE(empty.Bounds().IsRectEmpty());
        for (const tagBubbleRun& run : empty.Runs())
            EXPECT_TRUE(run.rect.IsRectEmpty());

        // Laid out again on it, at another width: the runs stay where they were.
        MemoryDc dc;
        auto kept = LayOut(dc, text, 400);
        std::vector<CRect> before;
        for (const tagBubbleRun& run : kept->Runs())
            before.push_back(run.rect);
        CRect narrow(0, 0, 40, 0);
        kept->Render(&goneDc, &narrow, &selection, 0, 1, kNoPoint, kNoPoint);
        ASSERT_EQ(kept->Runs().size(), before.size());
        for (std::size_t k = 0; k < before.size(); ++k)
            EXPECT_EQ(kept->Runs()[k].rect, before[k]) << k;
    }
    goneDc.Detach();
}

// What every bubble shares (the measures of characters and the shaped pieces of words) stays within its bound, the
// pieces cut by a line's end within one of their own, and is emptied with the other shared tables at log-out; a block
// keeps what its own layout uses and paints the same after.
TEST(BubbleBidi, TheSharedMeasuresAreBoundedAndEmptiedWithTheOtherSharedTables) {
    MemoryDc dc;
    CVorbelListCtrl::ReleaseSharedCaches();
    ASSERT_EQ(CVorbelParserMngr::SharedCacheBytes(), 0u);
    // Words never seen before, far more than the cache can keep.
    const std::wstring letters = L"\u0627\u0628\u062A\u062B\u062C\u062D\u062E\u062F\u0631\u0633\u0634\u0635\u0639";
    unsigned seed = 7;
    const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::size_t most = 0;
    for (int message = 0; message < 400; ++message) {
        std::wstring text;
        for (int word = 0; word < 20; ++word) {
            for (unsigned n = 3 + next() % 5; n > 0; --n)
                text += letters[next() % letters.size()];
            text += L' ';
        }
        LayOut(dc, text);
        most = std::max(most, CVorbelParserMngr::SharedCacheBytes());
    }
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, std::size_t(512 * 1024));

    // A word far longer than a line, laid out at many widths: what its cut pieces add stays within a bound of their
    // own.
    CVorbelListCtrl::ReleaseSharedCaches();
    std::wstring word;
    for (int i = 0; i < 100; ++i)
        word += L"\u0645\u0631\u062D\u0628\u0627";
    auto block = LayOut(dc, word, 400);
    const long long shared = static_cast<long long>(CVorbelParserMngr::SharedCacheBytes());
    long long cut = 0;
    for (int width = 60; width < 400; width += 7) {
        CRect rect(0, 0, width, 0);
        int selection = 0;
        block->Render(dc.Get(), &rect, &selection, 0, 1, kNoPoint, kNoPoint);
        cut = std::max(cut, static_cast<long long>(CVorbelParserMngr::SharedCacheBytes()) - shared);
    }
    EXPECT_GT(cut, 0);
    EXPECT_LE(cut, 64 * 1024);

    const Painted before = Paint(dc, L"\u0645\u0631\u062D\u0628\u0627 \u05E9\u05DC\u05D5\u05DD hello", 400);
    CVorbelListCtrl::ReleaseSharedCaches();
    EXPECT_EQ(CVorbelParserMngr::SharedCacheBytes(), 0u);
    dc->FillSolidRect(CRect(0, 0, 800, 600), RGB(255, 255, 255));
    CRect rect(0, 0, 400, 0);
    int selection = 0;
    before.block->Render(dc.Get(), &rect, &selection, 0, 0, kNoPoint, kNoPoint);
    EXPECT_EQ(dc.Image().copy(0, 0, before.image.width(), before.image.height()), before.image);
}

namespace {

std::wstring Repeated(std::wstring_view piece, int times) {
    std::wstring text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// How far from the DC's left edge a block is laid out, so that ink on either side of it shows.
constexpr int kInset = 12;

// The block laid out and painted at x kInset .. kInset + width on a white DC; rows [0, painted) hold the last block
// painted and are made white first.
std::unique_ptr<CBubbleTextBlock> PaintInset(MemoryDc& dc, const std::wstring& text, int width, int& painted) {
    auto block = std::make_unique<CBubbleTextBlock>();
    block->SetDefaultWeight(400);
    block->SetDefaultColor(0x000000);
    block->SetText(text);
    dc->FillSolidRect(CRect(0, 0, dc.Drawn().width(), painted), RGB(255, 255, 255));
    CRect rect(kInset, 0, kInset + width, 0);
    int selection = 0;
    block->Render(dc.Get(), &rect, &selection, 0, 0, kNoPoint, kNoPoint);
    painted = std::min(block->Bounds().bottom + 8, dc.Drawn().height());
    return block;
}

// Pixels of ink in rows [0, bottom) of the image, left of left or within a few dozen columns right of right.
int InkOutside(const QImage& image, int left, int right, int bottom) {
    int outside = 0;
    for (int y = 0; y < std::min(bottom, image.height()); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < left; ++x)
            outside += Gray(row[x]) < 128;
        for (int x = right; x < std::min(right + 48, image.width()); ++x)
            outside += Gray(row[x]) < 128;
    }
    return outside;
}

}  // namespace

// A word longer than a line is cut over lines at any width a chat allows and any font size: every line's cells and
// ink stay within the width, the cells of each line follow one another without a gap, and each run of joined letters
// on a line is drawn as the toolkit draws that text alone, its cut pieces shaped as pieces (a lam-alef cut between
// its letters is a lam and an alef, no half of a ligature).
TEST(BubbleBidi, ALongWordCutOverLinesStaysWithinTheWidth) {
    struct Case {
        const char* name;
        const wchar_t* face;
        std::wstring text;
    };
    const std::wstring lamAlef = Repeated(L"\u0628\u0644\u0627", 36);
    const std::wstring marks = Repeated(L"\u0645\u064E\u0631\u0652\u062D\u064E\u0628\u064B\u0627", 12);
    const std::wstring digits = Repeated(L"\u0643\u062A\u0627\u0628\u0661\u0662\u0663\u0643\u062A\u0627\u0628123", 7);
    const std::wstring marhaba = L"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 " +
                                 Repeated(L"\u0643\u062A\u0627\u0628", 22);
    const Case cases[] = {
        {"lam-alef in DejaVu Sans", L"DejaVu Sans", lamAlef},
        {"lam-alef in Noto Naskh Arabic", L"Noto Naskh Arabic", lamAlef},
        {"vowel marks in Noto Sans Arabic", L"Noto Sans Arabic", marks},
        {"digits in DejaVu Sans", L"DejaVu Sans", digits},
        {"words then a long word in DejaVu Sans", L"DejaVu Sans", marhaba},
        {"words then a long word in Noto Kufi Arabic", L"Noto Kufi Arabic", marhaba},
        {"Hebrew in Noto Sans Hebrew", L"Noto Sans Hebrew", Repeated(L"\u05E9\u05DC\u05D5\u05DD", 25)},
        {"Latin in DejaVu Sans", L"DejaVu Sans", Repeated(L"abcdefghijklmnopqrstuvwxyz", 4)},
        // A slanted run's cell reaches 5 pixels past its advance.
        {"slanted Latin in DejaVu Sans", L"DejaVu Sans", L"<i>" + Repeated(L"abcdefghijklmnopqrstuvwxyz", 4) + L"</i>"},
        {"slanted lam-alef in DejaVu Sans", L"DejaVu Sans", L"<i>" + lamAlef + L"</i>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int offset = int(&c - cases);
        for (int pixels = 9; pixels <= 20; ++pixels) {
            SCOPED_TRACE(testing::Message() << pixels << " px");
            MemoryDc dc(c.face, pixels, 680, 1600);
            QFont font = dc.Font();
            font.setItalic(c.text.starts_with(L"<i>"));
            int painted = 1600;
            int compared = 0;
            // Every eighth width from 40 to 600 is met at one of the sizes, and every width in one of the cases.
            for (int width = 40 + offset + (pixels - 9) * 8; width <= 600; width += 96) {
                SCOPED_TRACE(testing::Message() << "width " << width);
                const auto block = PaintInset(dc, c.text, width, painted);
                const QImage& image = dc.Drawn();
                const int lines = block->Runs().back().line;
                std::vector<std::vector<CRect>> cells(std::size_t(lines) + 1);
                for (const tagBubbleRun& run : block->Runs()) {
                    ASSERT_GE(run.rect.left, kInset);
                    ASSERT_LE(run.rect.right, kInset + width)
                        << "the cell of run " << &run - block->Runs().data() << " on line " << run.line;
                    // A slanted run's cell reaches 5 pixels into the next; the runs follow one another by their
                    // advances.
                    CRect advance = run.rect;
                    advance.right -= block->StyleOf(run).italic ? 5 : 0;
                    if (advance.Width() > 0)
                        cells[run.line].push_back(advance);
                }
                ASSERT_LE(block->Bounds().bottom, image.height());
                // A glyph's own ink may reach a pixel past its cell where it ends a line (the hook of an "f"), and
                // a little before it where it starts one (a slanted "j"), as the toolkit draws it; a letter is never
                // further out.
                ASSERT_EQ(InkOutside(image, kInset - 2, kInset + width + 1, block->Bounds().bottom + 4), 0);
                for (std::vector<CRect>& line : cells) {
                    std::sort(line.begin(), line.end(), [](const CRect& a, const CRect& b) { return a.left < b.left; });
                    for (std::size_t k = 1; k < line.size(); ++k)
                        ASSERT_EQ(line[k].left, line[k - 1].right) << "cells apart on the line at " << line[k].top;
                }
                // Each run of joined letters on a line as the toolkit draws its text alone, at a few widths: comparing
                // ink costs what the lines hold. Letters drawn each in its own cell (Hebrew, Latin, digits) are not
                // shaped together, and stand where their rounded cells put them.
                if ((width / 96) % 2 != pixels % 2)
                    continue;
                const auto& runs = block->Runs();
                for (std::size_t from = 0; from < runs.size();) {
                    const auto joined = [&](std::size_t k) {
                        return k < runs.size() && runs[k].line == runs[from].line && (runs[k].Level() & 1) &&
                               QChar::joiningType(char32_t(block->TextOf(runs[k])[0])) != QChar::Joining_None;
                    };
                    if (!joined(from)) {
                        ++from;
                        continue;
                    }
                    std::size_t to = from + 1;
                    QString text = QString::fromStdWString(std::wstring(block->TextOf(runs[from])));
                    int left = runs[from].rect.left, right = runs[from].rect.right;
                    for (; joined(to); ++to) {
                        text += QString::fromStdWString(std::wstring(block->TextOf(runs[to])));
                        left = std::min<int>(left, runs[to].rect.left);
                        right = std::max<int>(right, runs[to].rect.right);
                    }
                    const QImage drawn = image.copy(left, runs[from].rect.top, right - left, runs[from].rect.Height());
                    const QImage toolkit = ToolkitLine(font, text, drawn.size());
                    ASSERT_LE(UnmatchedInk(drawn, toolkit), std::max(4, Ink(toolkit) / 8))
                        << "line " << runs[from].line << ": " << text.toStdString();
                    ++compared;
                    from = to;
                }
            }
            if (c.text.find(L'\u0628') != std::wstring::npos) {
                EXPECT_GT(compared, 0);
            }
        }
    }
}

// A word so long that its block holds hundreds of cut pieces paints every line: the pieces its lines were fitted with
// stay while the layout is painted, wherever it is moved.
TEST(BubbleBidi, EveryLineOfAVeryLongCutWordIsPainted) {
    const std::wstring word = Repeated(L"\u0645\u0631\u062D\u0628\u0627", 240);
    for (const int pixels : {24, 32}) {
        SCOPED_TRACE(testing::Message() << pixels << " px");
        MemoryDc dc(L"DejaVu Sans", pixels);
        auto block = LayOut(dc, word, 70);
        const int lines = block->Runs().back().line;
        ASSERT_GT(lines, 150);
        // The first lines, then the last ones moved into view.
        for (const int top : {0, 600 - block->Bounds().bottom}) {
            SCOPED_TRACE(testing::Message() << "top " << top);
            dc->FillSolidRect(CRect(0, 0, 800, 600), RGB(255, 255, 255));
            CRect rect(0, top, 70, top);
            int selection = 0;
            block->Render(dc.Get(), &rect, &selection, 0, 0, kNoPoint, kNoPoint);
            const QImage image = dc.Image();
            int seen = 0;
            for (int line = 1; line <= lines; ++line) {
                const auto [lineTop, lineBottom] = LineBand(*block, line);
                if (lineTop < 0 || lineBottom > 600)
                    continue;
                ++seen;
                EXPECT_GT(Ink(image.copy(0, lineTop, 70, lineBottom - lineTop)), 0) << "line " << line;
            }
            EXPECT_GT(seen, 10);
        }
    }
}
