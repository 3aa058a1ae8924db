// Text shaped once and kept: its extents are the toolkit's cursor places, texts measured together measure as each
// alone, and it draws the toolkit's own glyphs in the cells its extents give.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <string>
#include <vector>

#include "platform/gdi/DirectShaping.h"
#include "platform/gdi/ShapedText.h"
#include "tests/platform/GdiCanvas.h"
#include "tests/support/WindowTesting.h"

namespace {

struct Font {
    explicit Font(HDC dc) : dc(dc) {
        font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"dotum");
        old = SelectObject(dc, font);
    }
    ~Font() {
        SelectObject(dc, old);
        DeleteObject(font);
    }
    HDC dc;
    HFONT font;
    HGDIOBJ old;
};

struct Text {
    const char* name;
    std::wstring text;
    std::size_t before = 0, after = 0;
    bool rightToLeft = true;
    // Right to left by its own letters and one character to a cluster: the toolkit's cursor stands after each.
    bool plain = false;
};

const Text kTexts[] = {
    {"an Arabic word that ends in a letter joining what follows", L"\u0645\u0631\u062D\u0628", 0, 0, true, true},
    {"an Arabic word with a mark after it", L"\u0645\u0631\u062D\u0628\u0627!", 0, 0, true, true},
    {"lam-alef", L"\u0628\u0644\u0627", 0, 0, true, true},
    {"Persian with a non-joiner", L"\u0645\u06CC\u200C\u0634\u0648\u062F"},
    {"Hebrew with points", L"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD"},
    {"a piece among the letters of its word", L"\u0645\u0631\u062D\u0628\u0627\u0645", 1, 1, true, true},
    {"Latin running right to left", L"hello"},
    {"Arabic running left to right", L"\u0645\u0631\u062D\u0628\u0627", 0, 0, false},
    {"Arabic digits running right to left", L"\u0661\u0662\u0663"},
    {"an Arabic word after a line separator", L"\u0645\u0631\u2028\u062D\u0628\u0627"},
    {"an Arabic word ending in a joiner", L"\u0645\u0631\u062D\u0628\u200D"},
    {"an Arabic word starting with a non-joiner", L"\u200C\u0645\u0631\u062D\u0628\u0627"},
    {"a joiner between two Arabic words", L"\u0645\u0631\u062D\u0628\u200D\u0645\u0631\u062D\u0628\u0627"},
    {"an Arabic word with its vowel marks", L"\u0645\u064E\u0631\u0652\u062D\u064E\u0628\u064B\u0627"},
};

// Each character's extent from the start of the text, as the toolkit's cursor moves over the text laid out alone.
std::vector<int> ToolkitExtents(const QFont& font, const Text& t) {
    const QString text = QString::fromStdWString(t.text);
    const qsizetype from = qsizetype(t.before);
    QTextLayout layout(text, font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    std::vector<int> extents;
    const qreal start = line.cursorToX(int(from));
    for (std::size_t i = 0; i < t.text.size() - t.before - t.after; ++i)
        extents.push_back(int(std::floor(std::abs(line.cursorToX(int(from + qsizetype(i) + 1)) - start) + 0.5)));
    return extents;
}

}  // namespace

// Texts measured in one request, some shaped side by side and some alone, measure as each measured alone; each one's
// extents are where the toolkit's cursor stands after each of its characters.
TEST(ShapedText, TextsMeasuredTogetherMeasureAsEachAlone) {
    gditest::Canvas canvas(400, 60);
    const Font font(canvas.dc);
    std::vector<platform::ShapingText> request;
    std::vector<int> alone;
    for (const Text& t : kTexts) {
        request.push_back(platform::ShapingText{t.text, t.before, t.after, t.rightToLeft});
        const platform::ShapedText shaped(canvas.dc, t.text, t.before, t.after, t.rightToLeft);
        alone.insert(alone.end(), shaped.Extents().begin(), shaped.Extents().end());
        if (t.plain) {
            SCOPED_TRACE(t.name);
            EXPECT_EQ(std::vector<int>(shaped.Extents().begin(), shaped.Extents().end()),
                      ToolkitExtents(platform::detail::CurrentFont(canvas.dc), t));
        }
    }
    std::vector<int> together;
    for (const auto& shaped : platform::ShapeTexts(canvas.dc, request)) {
        ASSERT_TRUE(shaped);
        together.insert(together.end(), shaped->Extents().begin(), shaped->Extents().end());
    }
    EXPECT_EQ(together, alone);

    // A line separator takes no width and ends nothing: the letters after it are measured.
    const platform::ShapedText separated(canvas.dc, kTexts[9].text, 0, 0, true);
    const std::span<const int> extents = separated.Extents();
    EXPECT_EQ(extents[2], extents[1]);
    EXPECT_GT(extents.back(), extents[2]);
}

// Drawn from the left end of its cells, a text shows the toolkit's drawing of the same text, pixel for pixel.
TEST(ShapedText, DrawsWhatTheToolkitDraws) {
    for (const std::size_t index : {0, 2, 3, 4, 10, 11, 12, 13}) {
        const Text& t = kTexts[index];
        SCOPED_TRACE(t.name);
        gditest::Canvas canvas(120, 30);
        const Font font(canvas.dc);
        const platform::ShapedText shaped(canvas.dc, t.text, 0, 0, true);
        SetTextColor(canvas.dc, RGB(0, 0, 0));
        ASSERT_TRUE(shaped.Draw(canvas.dc, 10, 5));
        // A second draw reuses what the first made.
        gditest::Canvas again(120, 30);
        ASSERT_TRUE(shaped.Draw(again.dc, 10, 5));
        EXPECT_EQ(again.Image(), canvas.Image());

        QImage toolkit(canvas.Image().size(), canvas.Image().format());
        toolkit.fill(Qt::white);
        {
            const QFont qfont = platform::detail::CurrentFont(canvas.dc);
            QPainter p(&toolkit);
            p.setFont(qfont);
            p.setPen(Qt::black);
            p.drawText(QPoint(10, 5 + QFontMetrics(qfont).ascent()), QString::fromStdWString(t.text));
        }
        testing_support::SaveGrab(canvas.Image(), QStringLiteral("shaped-text-%1").arg(index));
        int differing = 0;
        for (int y = 0; y < toolkit.height(); ++y)
            for (int x = 0; x < toolkit.width(); ++x)
                differing += toolkit.pixel(x, y) != canvas.Image().pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// Lines of Arabic, Persian and Urdu words give, in every font installed that draws those letters, what the toolkit
// gives: each word's extents are where the toolkit's cursor stands after each letter, and drawn from its cells a word
// shows the toolkit's drawing of it, pixel for pixel. Such lines are shaped straight through the shaping library with
// the toolkit's own font engine, in each of these fonts (Noto Sans Arabic's anchors stand on its hinted outline, which
// only the toolkit's engine reads).
TEST(ShapedText, WordsShapedStraightThroughMeasureAndDrawAsTheToolkit) {
    const std::wstring letters =
        L"\u0627\u0628\u062A\u062B\u062C\u062D\u062E\u062F\u0630\u0631\u0632\u0633\u0634\u0635\u0636\u0637\u0638"
        L"\u0639\u063A\u0641\u0642\u0643\u0644\u0645\u0646\u0647\u0648\u064A\u0629\u0649\u0622\u0623\u0625\u0626"
        L"\u067E\u0686\u0698\u06A9\u06AF\u06CC\u06BE\u06C1\u06D2\u0679\u0688\u0691\u06BA\u061F\u0640";
    unsigned seed = 7;
    const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    // Requests of words never shaped before, more than the lines a font's first shapings are checked in.
    std::vector<std::vector<std::wstring>> requests(6);
    for (std::vector<std::wstring>& words : requests) {
        // Lam before alef makes one glyph of two letters: such a word is read by the toolkit's cursor.
        words.push_back(L"\u0633\u0644\u0627\u0645" + std::wstring(1, letters[next() % letters.size()]));
        while (words.size() < 20) {
            std::wstring word;
            for (unsigned n = 2 + next() % 6; n > 0; --n)
                word += letters[next() % letters.size()];
            words.push_back(word);
        }
    }
    struct Family {
        const wchar_t* name;
        bool straight;  // shaped straight through the library
    };
    int fonts = 0;
    for (const Family family : {Family{L"DejaVu Sans", true}, Family{L"Noto Naskh Arabic", true},
                                Family{L"Noto Kufi Arabic", true}, Family{L"Noto Sans Arabic", true}}) {
        if (!QFontDatabase::hasFamily(QString::fromWCharArray(family.name)))
            continue;
        ++fonts;
        SCOPED_TRACE(QString::fromWCharArray(family.name).toStdString());
        gditest::Canvas canvas(120, 40);
        HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, family.name);
        HGDIOBJ old = SelectObject(canvas.dc, font);
        const QFont qfont = platform::detail::CurrentFont(canvas.dc);
        const long long direct = platform::detail::LinesShapedDirectly();
        int differing = 0, wrongExtents = 0;
        for (const std::vector<std::wstring>& words : requests) {
            std::vector<platform::ShapingText> request;
            for (const std::wstring& word : words)
                request.push_back(platform::ShapingText{word, 0, 0, true});
            const auto shaped = platform::ShapeTexts(canvas.dc, request);
            ASSERT_EQ(shaped.size(), words.size());
            for (std::size_t k = 0; k < words.size(); ++k) {
                ASSERT_TRUE(shaped[k]);
                const Text t{"a word", words[k]};
                wrongExtents += std::vector<int>(shaped[k]->Extents().begin(), shaped[k]->Extents().end()) !=
                                ToolkitExtents(qfont, t);
                canvas.Clear(RGB(255, 255, 255));
                SetTextColor(canvas.dc, RGB(0, 0, 0));
                ASSERT_TRUE(shaped[k]->Draw(canvas.dc, 10, 8));
                QImage toolkit(canvas.Image().size(), canvas.Image().format());
                toolkit.fill(Qt::white);
                {
                    QPainter p(&toolkit);
                    p.setFont(qfont);
                    p.setPen(Qt::black);
                    p.drawText(QPoint(10, 8 + QFontMetrics(qfont).ascent()), QString::fromStdWString(words[k]));
                }
                for (int y = 0; y < toolkit.height(); ++y)
                    for (int x = 0; x < toolkit.width(); ++x)
                        differing += toolkit.pixel(x, y) != canvas.Image().pixel(x, y);
            }
        }
        EXPECT_EQ(platform::detail::LinesShapedDirectly() - direct >= long(requests.size()), family.straight);
        EXPECT_EQ(wrongExtents, 0);
        EXPECT_EQ(differing, 0);
        SelectObject(canvas.dc, old);
        DeleteObject(font);
    }
    EXPECT_GT(fonts, 0) << "no font that draws Arabic is installed";
}

// A word measures as it does alone whatever the next word of the same request starts with. The words of a request are
// shaped side by side, apart by a space, and a mark, a joiner or a modifier at the start of the next word belongs to
// the character before it: it would sit on that space.
TEST(ShapedText, AWordMeasuresAsAloneWhateverTheNextWordStartsWith) {
    const std::wstring words[] = {
        L"\u0645\u0631\u062D\u0628\u0627",                    // Arabic
        L"\u0645\u064E\u0631\u0652\u062D\u064E\u0628\u064B",  // Arabic with its vowel marks, the last at its end
        L"\u0645\u06CC\u200C\u0634\u0648\u062F",              // Persian with a non-joiner
        L"\u0644\u0627\u0645",                                // lam-alef
        L"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD",        // Hebrew with points
        L"\u0710\u0712\u0713\u070F",                          // Syriac ending in a sign that goes with what follows
    };
    const std::wstring next = L"\u0643\u062A\u0628";
    std::vector<char32_t> starts;
    for (char32_t mark = 0x064B; mark <= 0x0652; ++mark)
        starts.push_back(mark);
    // Superscript alef, hamza above, Hebrew points, Latin accents, the joiners, a variation selector, a skin tone.
    for (const char32_t c : {0x0670, 0x0654, 0x05B8, 0x05BC, 0x0301, 0x0300, 0x200C, 0x200D, 0xFE0F, 0x1F3FB})
        starts.push_back(c);
    int fonts = 0;
    for (const wchar_t* family : {L"dotum", L"DejaVu Sans", L"Noto Naskh Arabic", L"Noto Sans Arabic"}) {
        if (!QFontDatabase::hasFamily(QString::fromWCharArray(family)) && std::wstring(family) != L"dotum")
            continue;
        ++fonts;
        gditest::Canvas canvas(120, 40);
        HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, family);
        HGDIOBJ old = SelectObject(canvas.dc, font);
        const auto extentsOf = [](const platform::ShapedText& shaped) {
            return std::vector<int>(shaped.Extents().begin(), shaped.Extents().end());
        };
        std::string differing;
        for (const std::wstring& word : words) {
            const std::vector<int> alone = extentsOf(platform::ShapedText(canvas.dc, word, 0, 0, true));
            for (const char32_t start : starts) {
                const std::wstring after = std::wstring(1, wchar_t(start)) + next;
                const auto shaped = platform::ShapeTexts(
                    canvas.dc, {platform::ShapingText{word, 0, 0, true}, platform::ShapingText{after, 0, 0, true}});
                ASSERT_EQ(shaped.size(), 2u);
                ASSERT_TRUE(shaped[0] && shaped[1]);
                const std::vector<int> afterAlone = extentsOf(platform::ShapedText(canvas.dc, after, 0, 0, true));
                const bool first = extentsOf(*shaped[0]) != alone, second = extentsOf(*shaped[1]) != afterAlone;
                if (first || second)
                    differing += QString::fromStdWString(word).toStdString() + " before U+" +
                                 QString::number(uint(start), 16).toUpper().toStdString() +
                                 (first ? " (the word)" : "") + (second ? " (the next word)" : "") + "; ";
            }
        }
        EXPECT_EQ(differing, "") << QString::fromWCharArray(family).toStdString();
        SelectObject(canvas.dc, old);
        DeleteObject(font);
    }
    EXPECT_GT(fonts, 1) << "no font that draws Arabic is installed";
}

// Put right to left by an override, letters of a script that runs left to right stand in the reverse order each with
// its marks on it: no mark goes on the letter beside its own or on a dotted circle of its own. A letter with its
// marks measures and draws as it does left to right, and a row of them takes the width it takes left to right.
TEST(ShapedText, LettersPutRightToLeftByAnOverrideKeepTheirMarks) {
    struct Case {
        const char* name;
        std::wstring text;
        bool oneCluster;
    };
    const Case cases[] = {
        {"a Myanmar consonant with its killer", L"\u1000\u103A", true},
        {"Myanmar consonants with their killers", L"\u1000\u103A\u1001\u103A\u1002\u103A\u1010\u103A", false},
        {"a Devanagari consonant with a vowel sign drawn before it", L"\u0915\u093F", true},
        {"Devanagari consonants with vowel signs", L"\u0915\u093F\u0924\u093E\u092C\u0947", false},
        {"a Latin letter with a combining accent", L"e\u0301", true},
        {"Latin letters with combining accents", L"e\u0301a\u0300o\u0302", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gditest::Canvas leftToRight(160, 40), rightToLeft(160, 40);
        const Font fontLeft(leftToRight.dc), fontRight(rightToLeft.dc);
        const platform::ShapedText left(leftToRight.dc, c.text, 0, 0, false);
        const platform::ShapedText right(rightToLeft.dc, c.text, 0, 0, true);
        ASSERT_EQ(right.Extents().size(), c.text.size());
        EXPECT_NEAR(right.Extents().back(), left.Extents().back(), 1);
        int leftFrom = 0, leftTo = 0, rightFrom = 0, rightTo = 0;
        ASSERT_TRUE(left.InkColumns(&leftFrom, &leftTo));
        ASSERT_TRUE(right.InkColumns(&rightFrom, &rightTo));
        EXPECT_NEAR(rightTo - rightFrom, leftTo - leftFrom, 1);
        if (c.oneCluster) {
            EXPECT_EQ(std::vector<int>(right.Extents().begin(), right.Extents().end()),
                      std::vector<int>(left.Extents().begin(), left.Extents().end()));
            SetTextColor(leftToRight.dc, RGB(0, 0, 0));
            SetTextColor(rightToLeft.dc, RGB(0, 0, 0));
            ASSERT_TRUE(left.Draw(leftToRight.dc, 10, 5));
            ASSERT_TRUE(right.Draw(rightToLeft.dc, 10, 5));
            EXPECT_TRUE(rightToLeft.Image() == leftToRight.Image());
        }
    }
}
