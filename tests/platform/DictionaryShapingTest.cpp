// Words of real dictionary lines, shaped as the bubbles shape them (a line's words in one request), measure and draw
// as the toolkit measures and draws each word, in every Arabic font a person may pick, at every size a chat may use,
// regular and bold: each word's extents are where the toolkit's cursor stands after each of its characters, and drawn
// from its cells it shows the toolkit's drawing of it, pixel for pixel.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/DirectShaping.h"
#include "platform/gdi/ShapedText.h"
#include "platform/gdi/TextShaper.h"
#include "tests/platform/GdiCanvas.h"
#include "tests/support/TestFonts.h"
#include "tests/support/WindowTesting.h"

namespace {

using Line = std::vector<std::wstring>;

// Each character's extent from the start of the word, as far as the toolkit's cursor has gone from the start when it
// stands after the character; -1 for a character inside a grapheme cluster, whose extent is not the cursor's to tell.
std::vector<int> ToolkitExtents(const QFont& font, const std::wstring& word) {
    const QString text = QString::fromStdWString(word);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    std::vector<int> extents;
    const qreal start = line.cursorToX(0);
    qreal farthest = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        farthest = std::max(farthest, std::abs(line.cursorToX(int(i) + 1) - start));
        clusters.setPosition(i + 1);
        extents.push_back(clusters.isAtBoundary() ? int(std::floor(farthest + 0.5)) : -1);
    }
    return extents;
}

// The program's extents where the toolkit's tell something.
std::vector<int> Comparable(std::span<const int> extents, const std::vector<int>& toolkit) {
    std::vector<int> comparable(extents.begin(), extents.end());
    for (std::size_t i = 0; i < comparable.size() && i < toolkit.size(); ++i) {
        if (toolkit[i] < 0)
            comparable[i] = -1;
    }
    return comparable;
}

bool SameImage(const QImage& a, const QImage& b) {
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.bytesPerLine())) != 0)
            return false;
    }
    return true;
}

// A word shaped in the DC's font as the bubbles shape it, against the toolkit: whether its extents are the cursor's,
// and whether, drawn from the left end of its cells, it shows the toolkit's drawing of it. The two drawings are kept.
struct Comparison {
    bool extents = false, drawn = false;
    QImage program, toolkit;
};

Comparison Compare(HDC dc, const platform::ShapedText& shaped, const std::wstring& word) {
    const QFont qfont = platform::detail::CurrentFont(dc);
    Comparison result;
    const std::vector<int> expected = ToolkitExtents(qfont, word);
    result.extents = Comparable(shaped.Extents(), expected) == expected;
    gditest::Canvas canvas(300, 48);
    SelectObject(canvas.dc, GetCurrentObject(dc, OBJ_FONT));
    SetTextColor(canvas.dc, RGB(0, 0, 0));
    shaped.Draw(canvas.dc, 10, 8);
    result.program = canvas.Image().copy();
    result.toolkit = QImage(canvas.Image().size(), canvas.Image().format());
    result.toolkit.fill(Qt::white);
    {
        QPainter p(&result.toolkit);
        p.setFont(qfont);
        p.setPen(Qt::black);
        p.drawText(QPoint(10, 8 + QFontMetrics(qfont).ascent()), QString::fromStdWString(word));
    }
    result.drawn = SameImage(result.program, result.toolkit);
    return result;
}

// Lines of five dictionary words, a different slice of the dictionary for each font, size and weight. The first is
// a line one font once drew a word of off its cells (an alef with hamza that the font draws as two glyphs).
class Lines {
public:
    Lines()
        : m_arabic(testing_support::DictionaryWords(QStringLiteral("ar.dic"), 37, 6000)),
          m_hebrew(testing_support::DictionaryWords(QStringLiteral("he_IL.dic"), 211, 2000)) {}
    bool Loaded() const { return m_arabic.size() > 1000 && m_hebrew.size() > 1000; }
    std::vector<Line> Next(int arabicLines) {
        std::vector<Line> lines{
            {L"\u0645\u0645\u062A\u0631", L"\u0623\u0648\u0641\u062A", L"\u0634\u0639\u0627\u0639"}};
        for (int n = 0; n < arabicLines; ++n)
            lines.push_back(Take(m_arabic, m_nextArabic));
        lines.push_back(Take(m_hebrew, m_nextHebrew));
        return lines;
    }

private:
    static Line Take(const std::vector<std::wstring>& words, std::size_t& next) {
        Line line;
        for (int k = 0; k < 5; ++k)
            line.push_back(words[next++ % words.size()]);
        return line;
    }
    std::vector<std::wstring> m_arabic, m_hebrew;
    std::size_t m_nextArabic = 0, m_nextHebrew = 0;
};

struct FontSet {
    const char* name;
    // Folder of font files under the test data; null for fonts the desktop has installed.
    const char* folder;
    std::vector<const wchar_t*> installed;
};

const FontSet kFontSets[] = {
    {"Installed",
     nullptr,
     {L"DejaVu Sans", L"Noto Naskh Arabic", L"Noto Naskh Arabic UI", L"Noto Kufi Arabic", L"Noto Sans Arabic",
      L"Noto Sans Arabic UI"}},
    {"Scheherazade", "fonts/truetype/scheherazade", {}},
    {"Amiri", "fonts/opentype/fonts-hosny-amiri", {}},
    {"Lateef", "fonts/opentype/lateef", {}},
    {"Harmattan", "fonts/truetype/harmattan", {}},
    {"Kacst", "fonts/truetype/kacst", {}},
    {"KacstOne", "fonts/truetype/kacst-one", {}},
    {"Farsiweb", "fonts/truetype/farsiweb", {}},
    {"Arabeyes", "fonts/truetype/fonts-arabeyes", {}},
};

void PrintTo(const FontSet& set, std::ostream* out) {
    *out << set.name;
}

class DictionaryLines : public ::testing::TestWithParam<FontSet> {};

}  // namespace

TEST_P(DictionaryLines, EveryWordMeasuresAndDrawsAsTheToolkit) {
    const FontSet& set = GetParam();
    QStringList families;
    if (set.folder) {
        families = testing_support::LoadTestFonts(QString::fromLatin1(set.folder));
        ASSERT_FALSE(families.isEmpty()) << "no fonts in " << set.folder << ": run scripts/test-data";
    } else {
        for (const wchar_t* family : set.installed) {
            if (QFontDatabase::hasFamily(QString::fromWCharArray(family)))
                families.push_back(QString::fromWCharArray(family));
        }
        ASSERT_FALSE(families.isEmpty()) << "no font that draws Arabic is installed";
    }
    Lines dictionary;
    ASSERT_TRUE(dictionary.Loaded()) << "the spelling dictionaries are missing: run scripts/test-data";

    gditest::Canvas canvas(300, 48);
    int words = 0, wrong = 0;
    std::string examples;
    for (const QString& family : families) {
        const std::wstring face = family.toStdWString();
        const long long direct = platform::detail::LinesShapedDirectly();
        for (int px = 9; px <= 20; ++px) {
            for (const int weight : {FW_NORMAL, FW_BOLD}) {
                HFONT font = CreateFontW(-px, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str());
                HGDIOBJ old = SelectObject(canvas.dc, font);
                // More lines than a font's first shapings are checked in, so that the lines after them are tried too.
                for (const Line& line : dictionary.Next(6)) {
                    std::vector<platform::ShapingText> request;
                    for (const std::wstring& word : line)
                        request.push_back(platform::ShapingText{word, 0, 0, true});
                    const auto shaped = platform::ShapeTexts(canvas.dc, request);
                    ASSERT_EQ(shaped.size(), line.size());
                    for (std::size_t k = 0; k < line.size(); ++k) {
                        ASSERT_TRUE(shaped[k]);
                        ++words;
                        const Comparison compared = Compare(canvas.dc, *shaped[k], line[k]);
                        const bool extents = compared.extents, drawn = compared.drawn;
                        if (extents && drawn)
                            continue;
                        if (++wrong <= 6) {
                            examples += "\n  " + family.toStdString() + " " + std::to_string(px) + " px" +
                                        (weight == FW_BOLD ? " bold" : "") + ": \"" +
                                        QString::fromStdWString(line[k]).toStdString() + "\"" +
                                        (extents ? "" : " extents") + (drawn ? "" : " drawing");
                            const QString name = QStringLiteral("dictionary-%1-%2").arg(set.name).arg(wrong);
                            testing_support::SaveGrab(compared.program, name + QStringLiteral("-program"));
                            testing_support::SaveGrab(compared.toolkit, name + QStringLiteral("-toolkit"));
                        }
                    }
                }
                SelectObject(canvas.dc, old);
                DeleteObject(font);
            }
        }
        // The desktop's font for Arabic and the Naskh face are shaped straight through: that is what keeps new
        // words cheap.
        if (family == QLatin1String("DejaVu Sans") || family == QLatin1String("Noto Naskh Arabic")) {
            EXPECT_GT(platform::detail::LinesShapedDirectly(), direct) << family.toStdString();
        }
    }
    EXPECT_EQ(wrong, 0) << wrong << " of " << words << " words differ from the toolkit's, among them:" << examples;
}

INSTANTIATE_TEST_SUITE_P(ArabicFonts, DictionaryLines, ::testing::ValuesIn(kFontSets),
                         [](const ::testing::TestParamInfo<FontSet>& info) { return std::string(info.param.name); });

namespace {

std::vector<std::shared_ptr<const platform::ShapedText>> ShapeLine(HDC dc, const Line& line) {
    std::vector<platform::ShapingText> request;
    for (const std::wstring& word : line)
        request.push_back(platform::ShapingText{word, 0, 0, true});
    return platform::ShapeTexts(dc, request);
}

}  // namespace

// The program's fonts do not kern, and neither does the toolkit's layout of their text: a line shaped straight
// through after a font's first lines, which had no pair the font kerns, is not kerned either.
TEST(StraightShaping, AKernedPairAfterCleanLinesIsNotKerned) {
    ASSERT_FALSE(testing_support::LoadTestFonts(QStringLiteral("fonts/opentype/fonts-hosny-amiri")).isEmpty());
    const std::vector<std::wstring> words = testing_support::DictionaryWords(QStringLiteral("ar.dic"), 101, 1500);
    ASSERT_GT(words.size(), 1000u);
    gditest::Canvas canvas(300, 48);
    HFONT font = CreateFontW(-18, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Amiri");
    HGDIOBJ old = SelectObject(canvas.dc, font);
    const QFont plain = platform::detail::CurrentFont(canvas.dc);
    ASSERT_FALSE(plain.kerning());
    QFont kerning = plain;
    kerning.setKerning(true);
    // Words the font would kern, and words it would not.
    Line kerned, clean;
    for (const std::wstring& word : words) {
        const QString text = QString::fromStdWString(word);
        const bool differs =
            QFontMetricsF(kerning).horizontalAdvance(text) != QFontMetricsF(plain).horizontalAdvance(text);
        (differs ? kerned : clean).push_back(word);
    }
    ASSERT_GE(kerned.size(), 5u) << "the font kerns none of these words";
    ASSERT_GE(clean.size(), 20u);

    const long long direct = platform::detail::LinesShapedDirectly();
    for (std::size_t n = 0; n < 4; ++n)
        ShapeLine(canvas.dc, Line(clean.begin() + std::ptrdiff_t(n * 5), clean.begin() + std::ptrdiff_t(n * 5 + 5)));
    const Line later(kerned.begin(), kerned.begin() + 5);
    const auto shaped = ShapeLine(canvas.dc, later);
    EXPECT_EQ(platform::detail::LinesShapedDirectly() - direct, 5) << "the lines were not shaped straight through";
    for (std::size_t k = 0; k < later.size(); ++k) {
        SCOPED_TRACE(QString::fromStdWString(later[k]).toStdString());
        ASSERT_TRUE(shaped[k]);
        const Comparison compared = Compare(canvas.dc, *shaped[k], later[k]);
        EXPECT_TRUE(compared.extents);
        EXPECT_TRUE(compared.drawn);
    }
    SelectObject(canvas.dc, old);
    DeleteObject(font);
}

// A font whose lines once differed from the toolkit's layout stays with the toolkit's layout, also after the program
// has met more fonts and sizes than it keeps for shaping straight through.
TEST(StraightShaping, ARefusedFontStaysRefusedAfterManyOthers) {
    const Line line{L"\u0645\u0645\u062A\u0631", L"\u0634\u0639\u0627\u0639", L"\u0628\u064A\u062A"};
    gditest::Canvas canvas(300, 48);
    const auto sized = [&](int px) {
        return CreateFontW(-px, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"DejaVu Sans");
    };
    HFONT refused = sized(17);
    HGDIOBJ old = SelectObject(canvas.dc, refused);
    platform::detail::RefuseRightToLeftFont(platform::detail::CurrentShaper(canvas.dc).DrawingFontOfAll(line[0]));
    long long direct = platform::detail::LinesShapedDirectly();
    ShapeLine(canvas.dc, line);
    EXPECT_EQ(platform::detail::LinesShapedDirectly(), direct);

    for (int px = 6; px <= 16; ++px) {
        HFONT other = sized(px);
        SelectObject(canvas.dc, other);
        direct = platform::detail::LinesShapedDirectly();
        ShapeLine(canvas.dc, line);
        EXPECT_EQ(platform::detail::LinesShapedDirectly(), direct + 1) << px << " px";
        SelectObject(canvas.dc, refused);
        DeleteObject(other);
    }
    direct = platform::detail::LinesShapedDirectly();
    const auto shaped = ShapeLine(canvas.dc, line);
    EXPECT_EQ(platform::detail::LinesShapedDirectly(), direct);
    for (std::size_t k = 0; k < line.size(); ++k)
        EXPECT_TRUE(Compare(canvas.dc, *shaped[k], line[k]).drawn);
    SelectObject(canvas.dc, old);
    DeleteObject(refused);
}
