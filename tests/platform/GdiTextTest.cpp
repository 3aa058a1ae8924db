// Text: DrawText measures what QFontMetrics measures for the same font, breaks lines at spaces and between Hangul
// syllables, shortens with ellipses, aligns; Korean faces map to an installed Korean font and render, emoji in colour
// from the emoji font behind it, every grapheme cluster drawn whole in its cell; two DCs on one image share its painter
// without disturbing each other.
#include <gtest/gtest.h>

#include <QColor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "GdiCanvas.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/TextShaper.h"
#include "platform/gdi/VisualLine.h"
#include "platform/base/TextBoundaries.h"
#include "platform/gdiplus/Gdiplus.h"

using namespace gditest;

namespace {

struct FontScope {
    FontScope(HDC dc, const wchar_t* face, int height, int weight = FW_NORMAL, bool lined = false) : dc(dc) {
        font = CreateFontW(height, 0, 0, 0, weight, 0, lined, lined, DEFAULT_CHARSET, 0, 0, 0, 0, face);
        old = SelectObject(dc, font);
    }
    ~FontScope() {
        SelectObject(dc, old);
        DeleteObject(font);
    }
    const QFont& Font() const { return platform::detail::FontOf(font)->font; }
    HDC dc;
    HFONT font;
    HGDIOBJ old;
};

int Advance(const QFont& font, const QString& s) {
    return QFontMetrics(font).horizontalAdvance(s);
}

TEST(GdiText, CalcRectMeasuresLikeTheFontMetrics) {
    Canvas canvas(10, 10);
    FontScope font(canvas.dc, L"굴림", -13);
    const QFont& f = font.Font();
    QFontMetrics fm(f);
    const int line = fm.ascent() + fm.descent();
    const int leading = std::max(0, fm.leading());
    const int tab = 8 * fm.averageCharWidth();
    const int twoWords = Advance(f, QStringLiteral("alpha beta"));
    const int threeSyllables = Advance(f, QStringLiteral("가나다"));
    struct Case {
        const char* name;
        std::wstring text;
        UINT format;
        int width;  // of the rectangle given
        int expectedWidth;
        int expectedHeight;
    };
    const Case cases[] = {
        {"single line", L"Hello, 세계", DT_SINGLELINE | DT_NOPREFIX, 0, Advance(f, QStringLiteral("Hello, 세계")),
         line},
        {"prefix removed", L"A&B", DT_SINGLELINE, 0, Advance(f, QStringLiteral("AB")), line},
        {"doubled prefix is one ampersand", L"A&&B", DT_SINGLELINE, 0, Advance(f, QStringLiteral("A&B")), line},
        {"no prefix keeps it", L"A&B", DT_SINGLELINE | DT_NOPREFIX, 0, Advance(f, QStringLiteral("A&B")), line},
        {"line feed measures nothing on one line", L"\n", DT_SINGLELINE | DT_NOPREFIX, 0, 0, line},
        {"every end of a line measures nothing on one line", L"a\rb\vc\fd\u0085e\u2028f\u2029g",
         DT_SINGLELINE | DT_NOPREFIX, 0, Advance(f, QStringLiteral("abcdefg")), line},
        {"two lines", L"one\r\nthree three", 0, 0, Advance(f, QStringLiteral("three three")), 2 * line},
        {"every end of a line starts a line", L"a\ra\va\fa\u0085a\u2028a\u2029a", DT_NOPREFIX, 0,
         Advance(f, QStringLiteral("a")), 7 * line},
        {"external leading", L"a\na", DT_EXTERNALLEADING, 0, Advance(f, QStringLiteral("a")), 2 * (line + leading)},
        {"word break", L"alpha beta gamma", DT_WORDBREAK, twoWords, twoWords, 2 * line},
        {"word break keeps a long word whole", L"a verylongword", DT_WORDBREAK, 10,
         Advance(f, QStringLiteral("verylongword")), 2 * line},
        {"Hangul breaks between syllables", L"가나다라마바사아", DT_WORDBREAK, threeSyllables + 1, threeSyllables,
         3 * line},
        {"unless asked not to", L"가나다라마바사아", DT_WORDBREAK | DT_NOFULLWIDTHCHARBREAK, threeSyllables + 1,
         Advance(f, QStringLiteral("가나다라마바사아")), line},
        {"tabs expand to eight average characters", L"a\tb", DT_EXPANDTABS | DT_SINGLELINE, 0,
         tab + Advance(f, QStringLiteral("b")), line},
        {"empty single line is one line high", L"", DT_SINGLELINE, 0, 0, line},
        {"empty text has no height", L"", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT r{5, 7, 5 + c.width, 1000};
        const int height = DrawTextW(canvas.dc, c.text.c_str(), -1, &r, c.format | DT_CALCRECT);
        EXPECT_EQ(r.left, 5);
        EXPECT_EQ(r.top, 7);
        EXPECT_EQ(r.right - r.left, c.expectedWidth);
        EXPECT_EQ(r.bottom - r.top, c.expectedHeight);
        EXPECT_EQ(height, c.expectedHeight);
    }

    // Margins of DrawTextEx widen the measured rectangle.
    DRAWTEXTPARAMS params{sizeof(DRAWTEXTPARAMS), 0, 10, 10, 0};
    wchar_t text[] = L"가나다";
    RECT r{0, 0, 400, 1000};
    DrawTextExW(canvas.dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX, &params);
    EXPECT_EQ(r.right, 10 + threeSyllables + 10);
    EXPECT_EQ(params.uiLengthDrawn, 3u);
}

TEST(GdiText, EllipsesShortenWhatIsDrawn) {
    Canvas canvas(10, 10);
    FontScope font(canvas.dc, L"dotum", -12);
    const QFont& f = font.Font();
    struct Case {
        const char* name;
        std::wstring text;
        UINT format;
        int width;
        std::wstring expected;  // empty: only the ending and the fit are checked
        std::wstring ending;
    };
    const Case cases[] = {
        {"end", L"Hello wonderful world", DT_END_ELLIPSIS,
         Advance(f, QStringLiteral("Hello")) + Advance(f, QStringLiteral("...")), L"Hello...", L"..."},
        {"word", L"Hello wonderful world", DT_WORD_ELLIPSIS, Advance(f, QStringLiteral("Hello w...")) + 2, L"", L"..."},
        {"path keeps the file name", L"C:\\folder\\subfolder\\file.txt", DT_PATH_ELLIPSIS,
         Advance(f, QStringLiteral("C:\\fo...\\file.txt")) + 1, L"", L"...\\file.txt"},
        {"fits: unchanged", L"short", DT_END_ELLIPSIS, 200, L"short", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring buffer = c.text + std::wstring(5, L'\0');
        RECT r{0, 0, c.width, 20};
        DrawTextExW(canvas.dc, buffer.data(), static_cast<int>(c.text.size()), &r,
                    c.format | DT_SINGLELINE | DT_NOPREFIX | DT_MODIFYSTRING, nullptr);
        const std::wstring drawn = buffer.c_str();
        if (!c.expected.empty()) {
            EXPECT_EQ(drawn, c.expected);
        }
        EXPECT_EQ(drawn.substr(drawn.size() - c.ending.size()), c.ending);
        EXPECT_LE(Advance(f, QString::fromStdWString(drawn)), c.width);
    }
}

// Measuring with an ellipsis flag reports the width of what drawing shows, however long the unbreakable word.
TEST(GdiText, MeasuringWithAnEllipsisReportsWhatIsDrawn) {
    Canvas canvas(10, 10);
    FontScope font(canvas.dc, L"굴림", -12);
    const QFont& f = font.Font();
    const UINT formats[] = {DT_WORDBREAK | DT_WORD_ELLIPSIS, DT_SINGLELINE | DT_END_ELLIPSIS,
                            DT_SINGLELINE | DT_WORD_ELLIPSIS};
    for (const std::size_t length : {std::size_t(20), std::size_t(40'000), std::size_t(1'000'000)}) {
        const std::wstring text = std::wstring(length / 2, L'(') + std::wstring(length / 2, L')');
        for (const UINT format : formats) {
            SCOPED_TRACE(testing::Message() << length << " characters, format " << std::hex << format);
            RECT measured{0, 0, 400, 1000};
            DrawTextW(canvas.dc, text.c_str(), -1, &measured, format | DT_CALCRECT | DT_NOPREFIX);
            std::wstring buffer = text + std::wstring(5, L'\0');
            RECT drawnRect{0, 0, 400, 1000};
            DrawTextExW(canvas.dc, buffer.data(), static_cast<int>(text.size()), &drawnRect,
                        format | DT_NOPREFIX | DT_MODIFYSTRING, nullptr);
            const QString drawn = QString::fromWCharArray(buffer.c_str());
            EXPECT_EQ(measured.right - measured.left, Advance(f, drawn));
            EXPECT_LE(measured.right - measured.left, 400);
            EXPECT_EQ(drawn.endsWith(QStringLiteral("...")), length > 20);
        }
    }
}

TEST(GdiText, AlignmentPlacesTheLineLikeTextOutAtTheComputedPoint) {
    const wchar_t* text = L"한글 Ag";
    struct Case {
        const char* name;
        UINT format;
        bool centred;
    };
    const Case cases[] = {
        {"centred", DT_CENTER | DT_VCENTER | DT_SINGLELINE, true},
        {"bottom right", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas drawn(120, 40), expected(120, 40);
        FontScope a(drawn.dc, L"굴림", -12), b(expected.dc, L"굴림", -12);
        SetBkMode(drawn.dc, TRANSPARENT);
        SetBkMode(expected.dc, TRANSPARENT);
        RECT r{0, 0, 120, 40};
        DrawTextW(drawn.dc, text, -1, &r, c.format);
        SIZE size{};
        const int length = static_cast<int>(std::wcslen(text));
        GetTextExtentPoint32W(expected.dc, text, length, &size);
        const int x = c.centred ? (120 - size.cx) / 2 : 120 - size.cx;
        const int y = c.centred ? (40 - size.cy) / 2 : 40 - size.cy;
        TextOutW(expected.dc, x, y, text, length);
        EXPECT_EQ(drawn.Image(), expected.Image());
        EXPECT_GT(drawn.CountOtherThan(kWhite, QRect(0, 0, 120, 40)), 20);
    }
}

TEST(GdiText, KoreanFacesMapToAKoreanFontAndRender) {
    struct Case {
        const wchar_t* face;
        const char* family;
    };
    const Case cases[] = {{L"굴림", "NanumGothic"}, {L"dotum", "NanumGothic"},  {L"Gulim", "NanumGothic"},
                          {L"돋움", "NanumGothic"}, {L"Tahoma", "NanumGothic"}, {L"Arial", "Liberation Sans"}};
    int row = 0;
    Canvas canvas(200, 6 * 20);
    SetBkMode(canvas.dc, TRANSPARENT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        FontScope font(canvas.dc, c.face, -14);
        EXPECT_EQ(QFontInfo(font.Font()).family(), QLatin1String(c.family));
        RECT r{0, row * 20, 200, row * 20 + 20};
        DrawTextW(canvas.dc, L"한글 텍스트 Text", -1, &r, DT_SINGLELINE | DT_VCENTER);
        // Hangul glyphs drawn, not empty boxes: the first two syllables leave plenty of ink.
        QFontMetrics fm(font.Font());
        EXPECT_GT(canvas.CountOtherThan(kWhite, QRect(0, row * 20, fm.horizontalAdvance(QStringLiteral("한글")), 20)),
                  30);
        ++row;
    }
    canvas.Save("korean-faces");

    Canvas wrapped(120, 80);
    FontScope font(wrapped.dc, L"굴림", -12);
    RECT r{0, 0, 120, 80};
    const int height = DrawTextW(wrapped.dc, L"가나다라마바사아자차카타파하 가나다라마바사아자차카타파하", -1, &r,
                                 DT_WORDBREAK | DT_NOPREFIX);
    QFontMetrics fm(font.Font());
    EXPECT_GE(height, 3 * (fm.ascent() + fm.descent()));
    EXPECT_GT(wrapped.CountOtherThan(kWhite, QRect(0, 2 * (fm.ascent() + fm.descent()), 120, fm.height())), 20);
    wrapped.Save("korean-wrapped");
}

// Pixels of strong colour: a colour emoji has many, an empty box or a monochrome glyph none.
int Colourful(const QImage& image, QRect area) {
    int n = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += QColor(image.pixel(x, y)).hsvSaturation() > 120 && QColor(image.pixel(x, y)).value() > 120;
    }
    return n;
}

TEST(GdiText, EmojiDrawInColourFromTheEmojiFontBehindEveryFace) {
    const QString emoji = QStringLiteral("👍🎉🎹");
    Canvas canvas(120, 4 * 24);
    SetBkMode(canvas.dc, TRANSPARENT);
    int row = 0;
    for (const wchar_t* face : {L"굴림", L"dotum", L"Tahoma", L"Arial"}) {
        SCOPED_TRACE(QString::fromWCharArray(face).toStdString());
        FontScope font(canvas.dc, face, -16);
        // Every emoji is shaped from the emoji font, none left as a missing glyph.
        QTextLayout layout(QStringLiteral("가 ") + emoji, font.Font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int emojiGlyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            if (run.rawFont().familyName() != QLatin1String("Noto Color Emoji"))
                continue;
            for (quint32 glyph : run.glyphIndexes()) {
                EXPECT_NE(glyph, 0u);
                ++emojiGlyphs;
            }
        }
        EXPECT_EQ(emojiGlyphs, 3);

        RECT r{0, row * 24, 120, row * 24 + 24};
        DrawTextW(canvas.dc, emoji.toStdWString().c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER);
        EXPECT_GT(Colourful(canvas.Image(), QRect(0, row * 24, 120, 24)), 60);
        ++row;
    }
    canvas.Save("emoji-faces");

    // The lists and bubbles draw through GDI+, with the same faces.
    Gdiplus::Bitmap bitmap(120, 24, PixelFormat32bppARGB);
    Gdiplus::Graphics g(&bitmap);
    g.Clear(Gdiplus::Color(0xFFFFFFFFu));
    Gdiplus::Font font(L"굴림", 16, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000u));
    ASSERT_EQ(g.DrawString(emoji.toStdWString().c_str(), -1, &font, Gdiplus::PointF(0, 2), &black), Gdiplus::Ok);
    QImage drawn(120, 24, QImage::Format_ARGB32);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            Gdiplus::Color c;
            bitmap.GetPixel(x, y, &c);
            drawn.setPixel(x, y, c.GetValue());
        }
    }
    EXPECT_GT(Colourful(drawn, drawn.rect()), 60);
}

// What a phone user sends every day, one grapheme cluster each.
struct ClusterCase {
    const char* name;
    std::wstring text;
};
const ClusterCase kClusters[] = {
    {"a single emoji", L"\U0001F600"},
    {"a skin tone", L"\U0001F44D\U0001F3FD"},
    {"a flag", L"\U0001F1F0\U0001F1F7"},
    {"a family", L"\U0001F468\u200D\U0001F469\u200D\U0001F467"},
    {"a keycap", L"1\uFE0F\u20E3"},
    {"e with a combining accent", L"e\u0301"},
    {"Hangul", L"\uD55C"},
    {"Latin", L"w"},
    {"a Thai letter with the vowel that joins it", L"\u0E01\u0E33"},
};

// Pixels of a cell that differ clearly between two images.
int Differing(const QImage& a, const QImage& b, QRect cell) {
    int n = 0;
    cell &= a.rect();
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                           std::abs(qBlue(p) - qBlue(q))}) > 64;
        }
    }
    return n;
}

// Between two letters, each cluster is drawn whole where it goes: its cell holds what the toolkit draws for it alone
// (in colour for an emoji, never a replacement glyph) and the letter after it is not drawn over, whether the text goes
// out with advances (as bubbles draw it), without them, or through DrawText.
TEST(GdiText, ClustersAreDrawnWholeInTheirCellsOnEveryTextPath) {
    enum class Path { TextOut, ExtTextOutWithAdvances, ExtTextOutInTheOrderGiven, DrawText };
    const std::pair<Path, const char*> paths[] = {
        {Path::TextOut, "TextOut"},
        {Path::ExtTextOutWithAdvances, "ExtTextOut with advances"},
        {Path::ExtTextOutInTheOrderGiven, "ExtTextOut with advances, each character on its own"},
        {Path::DrawText, "DrawText"}};
    for (const auto& [path, pathName] : paths) {
        for (const ClusterCase& c : kClusters) {
            SCOPED_TRACE(testing::Message() << pathName << ", " << c.name);
            Canvas canvas(80, 30);
            FontScope font(canvas.dc, L"굴림", -16);
            SetBkMode(canvas.dc, TRANSPARENT);
            const std::wstring text = L"o" + c.text + L"n";
            const QString before = QStringLiteral("o"), cluster = QString::fromStdWString(c.text),
                          after = QStringLiteral("n");
            // Where the path puts each piece: whole advances with advances given, the toolkit's own otherwise.
            const QFontMetricsF fm(font.Font());
            qreal clusterX = 4 + fm.horizontalAdvance(before), afterX = clusterX + fm.horizontalAdvance(cluster);
            if (path == Path::ExtTextOutWithAdvances || path == Path::ExtTextOutInTheOrderGiven) {
                const int o = Advance(font.Font(), before), w = Advance(font.Font(), cluster);
                std::vector<INT> dx(text.size(), 0);
                dx.front() = o;
                dx[1] = w;
                dx.back() = Advance(font.Font(), after);
                const UINT options = path == Path::ExtTextOutInTheOrderGiven ? ETO_IGNORELANGUAGE : 0;
                ASSERT_TRUE(ExtTextOutW(canvas.dc, 4, 4, options, nullptr, text.c_str(), UINT(text.size()), dx.data()));
                clusterX = 4 + o;
                afterX = clusterX + w;
            } else if (path == Path::TextOut) {
                ASSERT_TRUE(TextOutW(canvas.dc, 4, 4, text.c_str(), int(text.size())));
            } else {
                RECT r{4, 4, 80, 30};
                DrawTextW(canvas.dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX);
            }
            // The toolkit draws each piece alone where the path put it.
            QImage expected(canvas.Image().size(), QImage::Format_RGB32);
            expected.fill(Qt::white);
            {
                QPainter p(&expected);
                p.setFont(font.Font());
                p.setPen(Qt::black);
                const qreal baseline = 4 + fm.ascent();
                p.drawText(QPointF(4, baseline), before);
                p.drawText(QPointF(clusterX, baseline), cluster);
                p.drawText(QPointF(afterX, baseline), after);
            }
            const QImage& drawn = canvas.Image();
            const int height = int(fm.ascent() + fm.descent());
            const QRect clusterCell(int(clusterX), 4, int(afterX) - int(clusterX), height);
            const QRect afterCell(int(afterX), 4, Advance(font.Font(), after), height);
            EXPECT_LE(Differing(drawn, expected, clusterCell), clusterCell.width() * height / 50)
                << "the cluster's cell";
            EXPECT_LE(Differing(drawn, expected, afterCell), afterCell.width() * height / 50) << "the letter after it";
            // Where the toolkit draws colour, so does the path: the emoji font is behind the text's own.
            if (&c == kClusters)
                ASSERT_GT(Colourful(expected, clusterCell), 30);
            EXPECT_GE(Colourful(drawn, clusterCell), Colourful(expected, clusterCell) * 3 / 4);
            if (Differing(drawn, expected, QRect(0, 0, 80, 30)) > 0)
                canvas.Save(("cluster-" + std::to_string(&c - kClusters) + "-" + std::to_string(int(path))).c_str());
        }
    }
}

// An ellipsis and a line break fall between two grapheme clusters, never inside one: a family, a flag or a letter
// with its marks is kept or left out whole, and conjoining Hangul letters stay one syllable.
TEST(GdiText, LinesAndEllipsesCutBetweenClusters) {
    Canvas canvas(10, 10);
    FontScope font(canvas.dc, L"굴림", -16);
    const QFont& f = font.Font();
    const auto row = [](const std::wstring& cluster, int n) {
        std::wstring text;
        for (int i = 0; i < n; ++i)
            text += cluster;
        return text;
    };
    const std::wstring family = L"\U0001F468\u200D\U0001F469\u200D\U0001F467", flag = L"\U0001F1F0\U0001F1F7",
                       marked = L"e\u0301\u0323";
    for (const std::wstring& cluster : {family, flag, marked}) {
        const int one = Advance(f, QString::fromStdWString(cluster));
        for (const UINT format : {UINT(DT_END_ELLIPSIS), UINT(DT_WORD_ELLIPSIS), UINT(DT_PATH_ELLIPSIS)}) {
            for (int shown = 1; shown <= 4; ++shown) {
                SCOPED_TRACE(testing::Message() << QString::fromStdWString(cluster).toStdString() << ", format "
                                                << std::hex << format << std::dec << ", " << shown << " fit");
                // Room for some clusters and the ellipsis, and a part of the next cluster.
                const std::wstring text = row(cluster, 12);
                const int width = shown * one + Advance(f, QStringLiteral("...")) + one / 2;
                std::wstring buffer = text + std::wstring(5, L'\0');
                RECT r{0, 0, width, 30};
                DrawTextExW(canvas.dc, buffer.data(), int(text.size()), &r,
                            format | DT_SINGLELINE | DT_NOPREFIX | DT_MODIFYSTRING, nullptr);
                const std::wstring drawn = buffer.c_str();
                ASSERT_GE(drawn.size(), 3u);
                ASSERT_EQ(drawn.substr(drawn.size() - 3), L"...");
                const std::wstring kept = drawn.substr(0, drawn.size() - 3);
                EXPECT_EQ(kept, row(cluster, int(kept.size() / cluster.size()))) << "whole clusters only";
                EXPECT_GE(kept.size() / cluster.size(), std::size_t(shown - 1));
            }
        }
    }

    // Syllables written as conjoining letters break into lines where the same syllables written whole do.
    const std::wstring jamo = L"\u1100\u1161\u11A8 " + row(L"\u1112\u1161\u11AB", 7);
    const std::wstring whole = L"\uAC01 " + row(L"\uD55C", 7);
    const int syllable = Advance(f, QStringLiteral("\uD55C"));
    for (const int width : {syllable / 2, syllable + 1, 2 * syllable + 1}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        Canvas a(4 * syllable, 200), b(4 * syllable, 200);
        FontScope fa(a.dc, L"굴림", -16), fb(b.dc, L"굴림", -16);
        RECT ra{0, 0, width, 200}, rb{0, 0, width, 200};
        DrawTextW(a.dc, jamo.c_str(), -1, &ra, DT_WORDBREAK | DT_NOPREFIX);
        DrawTextW(b.dc, whole.c_str(), -1, &rb, DT_WORDBREAK | DT_NOPREFIX);
        EXPECT_GT(b.CountOtherThan(kWhite, QRect(0, 0, width, 200)), 100);
        EXPECT_EQ(a.Image(), b.Image());
    }
}

// Emoji are measured and drawn from what was kept of them, and that gives exactly what the toolkit gives for the
// whole text, in any context and whether measured for the first time or again.
TEST(TextShaper, MeasuresAndDrawsAsTheToolkitDoes) {
    std::vector<QString> texts;
    for (const std::wstring& text :
         {std::wstring(L"\U0001F600"), std::wstring(L"a\U0001F600b"),
          std::wstring(L"\uAC00\U0001F600\uB098 \U0001F44D"), std::wstring(L"\U0001F600\U0001F600\U0001F603\U0001F600"),
          std::wstring(L"\U0001F44D\U0001F3FD ok \U0001F44D"),
          std::wstring(L"\U0001F1F0\U0001F1F7\U0001F1EF\U0001F1F5"),
          std::wstring(L"\U0001F468\u200D\U0001F469\u200D\U0001F467 family \U0001F468"),
          std::wstring(L"1\uFE0F\u20E3 \U0001F3F3\uFE0F\u200D\U0001F308"), std::wstring(L"e\u0301\U0001F600\u0301x"),
          std::wstring(L"text \U0001F389 more \U0001F389 end. "), std::wstring(L"\U0001F600\tafter a tab"),
          std::wstring(L"\u0645\u0631\u062D\u0628\u0627 \U0001F600 abc"),
          std::wstring(L"\U0001E922\U0001E923 \U0001F600 \U0001E924\U0001E925\U0001E926\U0001E927 \U0001E928"),
          std::wstring(300, L'\U0001F600') + L"x"})
        texts.push_back(QString::fromStdWString(text));
    texts.push_back(QString::fromUtf16(u"\xD83D lone \xDE00 halves \xD83D"));
    struct FontCase {
        const wchar_t* face;
        int height;
        int weight;
        BYTE italic;
        BYTE underline;
    };
    const FontCase fonts[] = {
        {L"굴림", -12, FW_NORMAL, 0, 0}, {L"Arial", -16, FW_BOLD, 0, 0}, {L"dotum", -11, FW_NORMAL, 1, 1}};
    platform::detail::ForgetTextMeasures();
    for (int round = 0; round < 2; ++round) {
        for (const FontCase& fc : fonts) {
            HFONT font = CreateFontW(fc.height, 0, 0, 0, fc.weight, fc.italic, fc.underline, 0, DEFAULT_CHARSET, 0, 0,
                                     0, 0, fc.face);
            const QFont f = platform::detail::FontOf(font)->font;
            const platform::detail::TextShaper shaper(f);
            for (const QString& s : texts) {
                SCOPED_TRACE(testing::Message()
                             << (round ? "kept, " : "anew, ") << QString::fromWCharArray(fc.face).toStdString() << ", "
                             << s.left(40).toStdString());
                EXPECT_EQ(shaper.Advance(s), QFontMetrics(f).horizontalAdvance(s));
                EXPECT_EQ(shaper.AdvanceF(s), QFontMetricsF(f).horizontalAdvance(s));
                const std::wstring wide = s.toStdWString();
                if (QString::fromStdWString(wide) != s)
                    continue;  // halves of characters have no wide form to draw
                Canvas canvas(QFontMetrics(f).horizontalAdvance(s) + 10, 40);
                HGDIOBJ old = SelectObject(canvas.dc, font);
                SetBkMode(canvas.dc, TRANSPARENT);
                TextOutW(canvas.dc, 2, 2, wide.c_str(), int(wide.size()));
                QImage expected(canvas.Image().size(), QImage::Format_RGB32);
                expected.fill(Qt::white);
                {
                    QPainter p(&expected);
                    p.setFont(f);
                    p.setPen(Qt::black);
                    p.drawText(QPointF(2, 2 + QFontMetrics(f).ascent()), s);
                }
                EXPECT_TRUE(canvas.Image().convertToFormat(QImage::Format_RGB32) == expected) << "drawn alike";
                SelectObject(canvas.dc, old);
            }
            DeleteObject(font);
        }
    }
}

// Measuring an unbroken word for a box looks at no more of it than the box shows, and drawing it at the measured
// size shapes nothing again: a word ten times longer costs the same.
TEST(GdiText, ALongWordCostsWhatTheBoxShowsAndIsMeasuredOnce) {
    Canvas canvas(420, 300);
    FontScope font(canvas.dc, L"굴림", -12);
    DRAWTEXTPARAMS margins{sizeof(DRAWTEXTPARAMS), 0, 10, 10, 0};
    const UINT measure =
        DT_WORDBREAK | DT_EXTERNALLEADING | DT_CALCRECT | DT_NOPREFIX | DT_WORD_ELLIPSIS | DT_NOFULLWIDTHCHARBREAK;
    const UINT draw = DT_WORDBREAK | DT_VCENTER | DT_EXTERNALLEADING | DT_NOPREFIX | DT_WORD_ELLIPSIS |
                      DT_NOFULLWIDTHCHARBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS;
    long long shapedBy[2] = {};
    for (int i = 0; i < 2; ++i) {
        const std::size_t letters = i == 0 ? 4'000 : 40'000;
        SCOPED_TRACE(testing::Message() << letters << " letters");
        std::wstring text = L"hi " + std::wstring(letters, L'x') + L" there";
        platform::detail::ForgetTextMeasures();
        const long long before = platform::detail::ShapedTextMeasures();
        RECT measured{0, 0, 400, 1000};
        DrawTextExW(canvas.dc, text.data(), int(text.size()), &measured, measure, &margins);
        shapedBy[i] = platform::detail::ShapedTextMeasures() - before;
        EXPECT_LE(measured.right, 400);
        EXPECT_GT(measured.right, 300);
        const long long measuredOnce = platform::detail::ShapedTextMeasures();
        RECT box{0, 0, measured.right, measured.bottom};
        DrawTextExW(canvas.dc, text.data(), int(text.size()), &box, draw, &margins);
        EXPECT_EQ(platform::detail::ShapedTextMeasures(), measuredOnce) << "painting measured nothing again";
    }
    EXPECT_EQ(shapedBy[1], shapedBy[0]);
    EXPECT_LT(shapedBy[1], 4'000);
}

// Whether the fonts behind a face draw every character of the text, none of them as the missing glyph.
bool DrawsEveryCharacter(const wchar_t* face, int height, const std::wstring& text) {
    Canvas canvas(10, 10);
    FontScope font(canvas.dc, face, height);
    QTextLayout layout(QString::fromStdWString(text), font.Font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        if (std::find(glyphs.begin(), glyphs.end(), 0u) != glyphs.end())
            return false;
    }
    return true;
}

// A long line clipped to its box shows, in every direction, what the same line drawn whole shows inside the box.
TEST(GdiText, AClippedLineShowsWhatTheWholeLineShowsInTheBox) {
    const auto times = [](const std::wstring& piece, int n) {
        std::wstring text;
        for (int i = 0; i < n; ++i)
            text += piece;
        return text;
    };
    const std::pair<const char*, std::wstring> lines[] = {
        {"Arabic", times(L"\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 ", 12)},
        {"Hebrew", times(L"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD ", 12)},
        {"a Latin start and Arabic", L"Re: " + times(L"\u0645\u0631\u062D\u0628\u0627 ", 20)},
        {"Latin and Hebrew mixed", times(L"word \u05E9\u05DC\u05D5\u05DD 12 ", 12)},
        {"Latin", times(L"The quick brown fox, office affinity. ", 6)},
        {"Devanagari", times(L"\u0928\u092E\u0938\u094D\u0924\u0947 \u0930\u094D\u0915 ", 12)},
        {"Adlam",
         times(
             L"\U0001E922\U0001E923\U0001E924 \U0001E925\U0001E926\U0001E927\U0001E928\U0001E929 \U0001E92A\U0001E92B ",
             9)},
        {"Hebrew with Latin, brackets and digits", times(L"\u05E9\u05DC\u05D5\u05DD (abc) 12, def! ", 8)},
        {"a Latin name isolated in Hebrew", times(L"\u05E9\u05DC\u05D5\u05DD \u2066abc def\u2069 (12) ", 8)},
        {"overrides one inside another", times(L"abc \u202Edef \u202Dghi\u202C jkl\u202C ", 8)},
        {"marks on an emoji after Hebrew",
         times(L"\u05E9\u05DC\u05D5\u05DD 12\U0001F1F0\U0001F44D\u064E\u064E\u0645\u0631\u062D\u0628 ", 8)},
        {"a vowel sign after a letter of the other direction",
         times(L"\u0628\u0643\u0645\u093E \u05E9\u05DC\u05D5\u05DD ", 10)},
    };
    const int height = 24;
    std::string undrawable;  // rows whose script no installed font draws
    for (const auto& [name, text] : lines) {
        if (!DrawsEveryCharacter(L"굴림", -16, text)) {
            undrawable += std::string(undrawable.empty() ? "" : ", ") + name;
            continue;
        }
        for (int width = 8; width <= 428; width += 20) {
            SCOPED_TRACE(testing::Message() << name << ", a box " << width << " wide");
            Canvas clipped(440, height + 8), whole(440, height + 8);
            FontScope fc(clipped.dc, L"굴림", -16), fw(whole.dc, L"굴림", -16);
            RECT box{4, 4, 4 + width, 4 + height};
            RECT unbounded = box;
            DrawTextW(clipped.dc, text.c_str(), int(text.size()), &box, DT_SINGLELINE | DT_NOPREFIX);
            DrawTextW(whole.dc, text.c_str(), int(text.size()), &unbounded, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
            const QRect inside(4, 4, width, height);
            EXPECT_EQ(Differing(clipped.Image(), whole.Image(), inside), 0);
            EXPECT_EQ(clipped.CountOtherThan(kWhite, clipped.Image().rect()), clipped.CountOtherThan(kWhite, inside))
                << "nothing outside the box";
            // One grab of each line for a person to look at, and every grab that differs.
            if (width == 208 || Differing(clipped.Image(), whole.Image(), inside) > 0) {
                clipped.Save(("clipped-line-" + std::string(name) + "-" + std::to_string(width)).c_str());
                whole.Save(("whole-line-" + std::string(name) + "-" + std::to_string(width)).c_str());
            }
        }
    }
    if (!undrawable.empty())
        GTEST_SKIP() << "no installed font draws these lines (fonts-noto-core has them): " << undrawable;
}

// Characters that add no width make a clipped line cost no more to find its shown part than drawing it whole
// costs: no start of such a line is too wide, which must not lead to measuring the whole line again and again.
TEST(GdiText, AClippedLineOfCharactersWithoutWidthCostsWhatDrawingItWholeCosts) {
    Canvas canvas(200, 30);
    FontScope font(canvas.dc, L"굴림", -12);
    for (const wchar_t invisible : {L'\u200B', L'\u2060'}) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << int(invisible));
        const std::wstring text = std::wstring(20'000, invisible) + std::wstring(200, L'W');
        long long shaped[2] = {};
        for (const UINT clip : {UINT(0), UINT(DT_NOCLIP)}) {
            platform::detail::ForgetTextMeasures();
            const long long before = platform::detail::ShapedTextMeasures();
            RECT box{0, 0, 100, 30};
            DrawTextW(canvas.dc, text.c_str(), int(text.size()), &box, DT_SINGLELINE | DT_NOPREFIX | clip);
            shaped[clip ? 1 : 0] = platform::detail::ShapedTextMeasures() - before;
        }
        EXPECT_GT(shaped[1], 0);
        EXPECT_LE(shaped[0] * 2, shaped[1] * 3) << "clipped " << shaped[0] << " units, whole " << shaped[1];
    }
}

// A clipped right-to-left or mixed line is cut in the order it is drawn in, so it costs what a Latin line of the same
// length costs: the box shows a few dozen characters of it, whatever its direction.
TEST(GdiText, AClippedLineCostsWhatTheBoxShowsInEveryDirection) {
    // The start and as many pieces after it as make the line that many UTF-16 units long, or a piece longer.
    const auto upTo = [](std::wstring text, const std::wstring& piece, qsizetype units) {
        const qsizetype pieceUnits = QString::fromStdWString(piece).size();
        for (qsizetype length = QString::fromStdWString(text).size(); length < units; length += pieceUnits)
            text += piece;
        return text;
    };
    const qsizetype units = 20'000;
    const std::wstring latin = upTo(L"", L"The quick brown fox, office affinity. ", units);
    const std::pair<const char*, std::wstring> lines[] = {
        {"Arabic", upTo(L"", L"\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 ", units)},
        {"a Hebrew word in a Latin line", upTo(L"Re: the \u05E9\u05DC\u05D5\u05DD ", L"quick brown fox ", units)},
        {"a Latin line after a Hebrew word", upTo(L"\u05E9\u05DC\u05D5\u05DD ", L"quick brown fox ", units)},
        {"Adlam", upTo(L"", L"\U0001E922\U0001E923\U0001E924\U0001E925 \U0001E926\U0001E927\U0001E928 ", units)},
    };
    Canvas canvas(240, 30);
    FontScope font(canvas.dc, L"굴림", -16);
    const auto shapedFor = [&](const std::wstring& text) {
        platform::detail::ForgetTextMeasures();
        const long long before = platform::detail::ShapedTextMeasures();
        RECT box{4, 4, 204, 28};
        DrawTextW(canvas.dc, text.c_str(), int(text.size()), &box, DT_SINGLELINE | DT_NOPREFIX);
        return platform::detail::ShapedTextMeasures() - before;
    };
    const long long latinShaped = shapedFor(latin);
    ASSERT_GT(latinShaped, 0);
    for (const auto& [name, text] : lines) {
        SCOPED_TRACE(name);
        const long long shaped = shapedFor(text);
        EXPECT_LE(shaped * 2, latinShaped * 3) << shaped << " units shaped, " << latinShaped << " for a Latin line";
    }
}

// What a font needs for measuring and drawing is made once for fonts of one look, not again for every run, measure
// or line, nor for every font of that look made anew (as a bubble makes its fonts each time it is laid out).
TEST(GdiText, AFontIsMadeReadyForTextOnce) {
    Canvas canvas(300, 60);
    const std::wstring words[] = {L"\uC548\uB155", L"hello", L"\U0001F600 ok", L"a"};
    long long before = 0;
    for (int i = 0; i < 20; ++i) {
        // What the first round makes (this font's shaper, the stock font's the DC had) is made once.
        if (i == 1)
            before = platform::detail::TextShapersMade();
        FontScope font(canvas.dc, L"굴림", -13, FW_BOLD);
        for (const std::wstring& w : words) {
            TextOutW(canvas.dc, 2, 2, w.c_str(), int(w.size()));
            std::vector<INT> dx(w.size(), 7);
            ExtTextOutW(canvas.dc, 2, 20, 0, nullptr, w.c_str(), UINT(w.size()), dx.data());
            RECT r{0, 0, 300, 60};
            DrawTextW(canvas.dc, w.c_str(), int(w.size()), &r, DT_WORDBREAK | DT_END_ELLIPSIS);
            SIZE size{};
            GetTextExtentPoint32W(canvas.dc, w.c_str(), int(w.size()), &size);
            int fit = 0;
            GetTextExtentExPointW(canvas.dc, w.c_str(), int(w.size()), 100, &fit, nullptr, &size);
        }
    }
    EXPECT_EQ(platform::detail::TextShapersMade() - before, 0);
}

TEST(GdiText, TwoDcsOnOneImageShareItsPainter) {
    QImage surface(200, 40, QImage::Format_RGB32);
    surface.fill(Qt::white);
    auto makeDc = [&](QPoint origin, QRect clip) {
        auto* dc = new HDC__;
        dc->kind = platform::detail::DcKind::Client;
        dc->target = &surface;
        dc->deviceOrigin = origin;
        dc->systemClip = QRegion(clip);
        dc->noSystemClip = false;
        return dc;
    };
    HDC left = makeDc(QPoint(0, 0), QRect(0, 0, 100, 40));
    HDC right = makeDc(QPoint(100, 0), QRect(0, 0, 100, 40));
    HFONT font = CreateFontW(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"굴림");
    SelectObject(left, font);
    SelectObject(right, font);
    SetTextColor(right, kBlue);
    HBRUSH green = CreateSolidBrush(kGreen);
    RECT bar{0, 30, 100, 40};

    // Interleaved: a wide text in the left DC, a fill in the right one, a foreign painter user in between.
    RECT wide{0, 0, 400, 30};
    DrawTextW(left, L"넓은 텍스트가 오른쪽으로 넘칩니다 wide text", -1, &wide, DT_SINGLELINE | DT_NOCLIP);
    FillRect(right, &bar, green);
    if (QPainter* p = platform::detail::AcquirePainter(&surface)) {
        p->resetTransform();
        p->setClipRect(QRect(0, 0, 1, 1));
        p->setOpacity(0.1);
    }
    RECT text{0, 0, 100, 30};
    DrawTextW(right, L"오른쪽", -1, &text, DT_SINGLELINE);
    FillRect(left, &bar, green);

    QImage grab = surface.copy();
    grab.save(QStringLiteral(VORBEL_TEST_OUTPUT_DIR "/gdi-shared-painter.png"));
    auto count = [&](QRect area, QRgb colour) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                n += (grab.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        }
        return n;
    };
    EXPECT_EQ(count(QRect(0, 30, 200, 10), qRgb(0, 255, 0)), 200 * 10) << "both fills whole, at full opacity";
    EXPECT_GT(200 * 30 - count(QRect(0, 0, 100, 30), qRgb(255, 255, 255)), 30) << "left text drawn";
    int blackOnRight = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 100; x < 200; ++x)
            blackOnRight += qRed(grab.pixel(x, y)) < 100 && qBlue(grab.pixel(x, y)) < 100;
    }
    EXPECT_EQ(blackOnRight, 0) << "the left DC's clip holds its wide text back";
    EXPECT_GT(count(QRect(100, 0, 100, 30), qRgb(0, 0, 255)), 10) << "right text drawn in its own colour";
    EXPECT_TRUE(right->dirty);
    EXPECT_TRUE(QRect(100, 0, 100, 40).contains(right->dirtyRect));
    EXPECT_TRUE(QRect(0, 0, 100, 40).contains(left->dirtyRect));

    platform::detail::EndPainter(&surface);
    SelectObject(left, GetStockObject(DEFAULT_GUI_FONT));
    SelectObject(right, GetStockObject(DEFAULT_GUI_FONT));
    delete left;
    delete right;
    DeleteObject(font);
    DeleteObject(green);
}

// The family the toolkit draws a character with in the font's place: the font's own, or the one it falls back to.
QString FamilyDrawing(const QFont& font, const QString& character) {
    QTextLayout layout(character, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.isEmpty() ? QString() : runs.front().rawFont().familyName();
}

// A word whose letters the bubble's face partly lacks, drawn with advances as a bubble draws it: each letter stands in
// its own cell and looks there as the toolkit draws it alone, whichever font draws it.
TEST(GdiText, LettersFromAFallbackFontStandInTheirOwnCells) {
    const std::pair<const char*, std::wstring> words[] = {
        {"Polish", L"Zażółć gęślą jaźń"}, {"Vietnamese", L"Tiếng Việt"},  {"Turkish", L"İstanbul Beşiktaş"},
        {"Ukrainian", L"їжак Україна"},   {"Czech", L"Příliš žluťoučký"},
    };
    constexpr int kRow = 28;
    Canvas canvas(320, kRow * int(std::size(words)) + 8);
    FontScope font(canvas.dc, L"돋움", -16);
    SetBkMode(canvas.dc, TRANSPARENT);
    const QFont& f = font.Font();
    const QFontMetrics fm(f);
    const QString face = QFontInfo(f).family();
    QImage expected(canvas.Image().size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    int top = 4;
    for (const auto& [language, word] : words) {
        QStringList fallbacks;
        for (const wchar_t c : word) {
            const QString family = FamilyDrawing(f, QString(QChar(char16_t(c))));
            if (family.compare(face, Qt::CaseInsensitive) != 0 && !fallbacks.contains(family))
                fallbacks << family;
        }
        SCOPED_TRACE(testing::Message() << language << " in " << face.toStdString() << ", which falls back to "
                                        << fallbacks.join(QStringLiteral(", ")).toStdString());
        ASSERT_FALSE(fallbacks.isEmpty()) << "some letters come from another font";
        // A little more than each letter's own advance, so that no letter reaches into the next cell.
        std::vector<INT> dx;
        std::vector<QRect> cells;
        for (int i = 0, x = 4; i < int(word.size()); x += dx[std::size_t(i++)]) {
            dx.push_back(Advance(f, QString(QChar(char16_t(word[std::size_t(i)])))) + 3);
            cells.emplace_back(x, top, dx.back(), fm.ascent() + fm.descent());
        }
        ASSERT_TRUE(ExtTextOutW(canvas.dc, 4, top, 0, nullptr, word.c_str(), UINT(word.size()), dx.data()));
        {
            QPainter p(&expected);
            p.setFont(f);
            p.setPen(Qt::black);
            for (std::size_t i = 0; i < word.size(); ++i)
                p.drawText(QPointF(cells[i].left(), top + fm.ascent()), QString(QChar(char16_t(word[i]))));
        }
        int elsewhere = 0;
        for (const QRect& cell : cells)
            elsewhere += Differing(canvas.Image(), expected, cell) > 0;
        EXPECT_EQ(elsewhere, 0) << "letters of " << word.size() << " not as drawn alone in their cells";
        top += kRow;
    }
    canvas.Save("fallback-letters-in-their-cells");
    EXPECT_TRUE(canvas.Image().convertToFormat(QImage::Format_RGB32) == expected);
}

std::wstring Repeated(const std::wstring& piece, int times) {
    std::wstring text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Lines that hold right-to-left text, as bubbles hold them, in the bubble's face.
struct DirectedLine {
    const char* name;
    std::wstring text;
    UINT options;
};
const DirectedLine kDirectedLines[] = {
    {"Hebrew", L"שלום עולם", 0},
    {"Arabic", L"مرحبا بكم", 0},
    {"Persian", L"سلام دنیا، کتاب‌ها", 0},
    {"Urdu with a lam-alef ligature", L"لاہور میں", 0},
    {"Adlam", L"\U0001E900\U0001E923\U0001E924\U0001E922\U0001E925 \U0001E904\U0001E922\U0001E926", 0},
    {"Hebrew with digits", L"שנת 2024 היא", 0},
    {"a Hebrew word in a Latin line", L"xx אבגדך ok", 0},
    {"a Latin word in Arabic, read right to left", L"مرحبا Vorbel بكم", ETO_RTLREADING},
    {"Arabic with an emoji", L"مرحبا \U0001F600 بكم", 0},
    {"a long Arabic line", Repeated(L"مرحبا بكم ", 30) + L"مرحبا", 0},
    {"a long unbroken word of letters that all join", Repeated(L"ه", 300), 0},
    {"a long unbroken word", Repeated(L"مرحبا", 60), 0},
    {"a long unbroken word of ligatures", L"ب" + Repeated(L"لا", 150), 0},
};

// Drawn with the advances its extents give, such a line looks exactly as the toolkit draws the same text in the same
// font: its runs in visual order, the letters of joining scripts joined, a ligature whole, lines along it.
TEST(GdiText, RightToLeftLinesDrawnWithTheirExtentsLookAsTheToolkitDrawsThem) {
    constexpr int kRow = 30;
    for (const bool lined : {false, true}) {
        Canvas canvas(2600, kRow * int(std::size(kDirectedLines)) + 8);
        FontScope font(canvas.dc, L"돋움", -16, FW_NORMAL, lined);
        SetBkMode(canvas.dc, TRANSPARENT);
        const QFont& f = font.Font();
        const QFontMetrics fm(f);
        QImage expected(canvas.Image().size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        int top = 4;
        for (const DirectedLine& line : kDirectedLines) {
            SCOPED_TRACE(testing::Message() << line.name << (lined ? ", underlined and struck out" : ""));
            const int count = int(line.text.size());
            std::vector<int> extents(std::size_t(count), 0);
            SIZE size{};
            ASSERT_TRUE(GetTextExtentExPointW(canvas.dc, line.text.c_str(), count, 0, nullptr, extents.data(), &size));
            std::vector<INT> dx(extents.size());
            for (std::size_t i = 0; i < dx.size(); ++i)
                dx[i] = extents[i] - (i ? extents[i - 1] : 0);
            ASSERT_TRUE(
                ExtTextOutW(canvas.dc, 4, top, line.options, nullptr, line.text.c_str(), UINT(count), dx.data()));
            {
                QPainter p(&expected);
                p.setFont(f);
                p.setPen(Qt::black);
                if (line.options & ETO_RTLREADING)
                    p.setLayoutDirection(Qt::RightToLeft);
                p.drawText(QPointF(4, top + fm.ascent()), QString::fromStdWString(line.text));
            }
            const QRect row(0, top, canvas.Image().width(), kRow);
            EXPECT_GT(canvas.CountOtherThan(kWhite, row), 100);
            EXPECT_EQ(Differing(canvas.Image(), expected, row), 0) << "pixels unlike the toolkit's";
            top += kRow;
        }
        canvas.Save(lined ? "right-to-left-lines-lined" : "right-to-left-lines");
        EXPECT_TRUE(canvas.Image().convertToFormat(QImage::Format_RGB32) == expected);
        expected.save(QStringLiteral(VORBEL_TEST_OUTPUT_DIR "/gdi-right-to-left-lines%1-toolkit.png")
                          .arg(lined ? QStringLiteral("-lined") : QString()));
    }
}

// Text from outside reaches these paths as it comes: halves of characters, values that are no character, direction
// controls with nothing to direct, marks with no letter, a right-to-left word longer than any line, a line separator
// after every letter, a letter with hundreds of marks. It is measured with extents that never fall and drawn with them
// without harm.
TEST(GdiText, OddRightToLeftTextIsMeasuredAndDrawnWithoutHarm) {
    const std::pair<const char*, std::wstring> texts[] = {
        {"halves of characters", std::wstring(L"\u05D0") + wchar_t(0xD800) + L"\u05D1" + wchar_t(0xDC00)},
        {"values that are no character", std::wstring(L"\u05E9\u05DC") + wchar_t(0x110000) + wchar_t(-1)},
        {"direction controls alone", L"\u202E\u202B\u202C\u2067\u2069"},
        {"an override over Latin", L"\u202Eabc\u202C def"},
        {"marks with no letter", L"\u064B\u0651\u0650 \u05B0"},
        {"a long unbroken word", Repeated(L"\u0645\u0631", 2000)},
        {"a line separator after every letter", Repeated(L"\u2028\u05D0\u2028", 300)},
        {"a letter with more marks than a piece holds in a long word",
         Repeated(L"\u0647", 250) + Repeated(L"\u0651", 600) + Repeated(L"\u0647\u0651", 300)},
    };
    Canvas canvas(200, 30);
    FontScope font(canvas.dc, L"돋움", -16);
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        const int count = int(text.size());
        std::vector<int> extents(text.size(), 0);
        SIZE size{};
        int fit = -1;
        ASSERT_TRUE(GetTextExtentExPointW(canvas.dc, text.c_str(), count, 50, &fit, extents.data(), &size));
        EXPECT_GE(fit, 0);
        EXPECT_LE(fit, count);
        std::vector<INT> dx(text.size());
        for (std::size_t i = 0; i < dx.size(); ++i) {
            dx[i] = extents[i] - (i ? extents[i - 1] : 0);
            EXPECT_GE(dx[i], 0) << "character " << i;
        }
        for (const UINT options : {UINT(0), UINT(ETO_RTLREADING)})
            EXPECT_TRUE(ExtTextOutW(canvas.dc, 4, 4, options, nullptr, text.c_str(), UINT(count), dx.data()));
    }
}

// With advances wider than its letters, a right-to-left line's cells stand in visual order, a right-to-left word's
// from right to left: each cluster is drawn in its own cell as the toolkit shapes it in the line.
TEST(GdiText, RightToLeftCellsStandInVisualOrder) {
    const std::pair<const char*, std::wstring> lines[] = {
        {"Hebrew", L"שלום עולם"},
        {"Arabic", L"مرحبا بكم"},
    };
    constexpr int kGap = 8;
    for (const auto& [name, wide] : lines) {
        SCOPED_TRACE(name);
        Canvas canvas(320, 32);
        FontScope font(canvas.dc, L"돋움", -16);
        SetBkMode(canvas.dc, TRANSPARENT);
        const QFont& f = font.Font();
        const QFontMetrics fm(f);
        // The toolkit's own layout of the line says which cluster stands where and what each one draws. The words are
        // right-to-left throughout, so the paragraph's direction changes nothing in it.
        const QString text = QString::fromStdWString(wide);
        QTextLayout layout(text, f);
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine shaped = layout.createLine();
        layout.endLayout();
        struct Cluster {
            int start;
            int end;
            qreal left;  // in the toolkit's line
            int cell;
        };
        std::vector<Cluster> clusters;
        int start = 0;
        for (const std::size_t end : platform::GraphemeEndsUtf16(
                 std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())))) {
            const qreal a = shaped.cursorToX(start), b = shaped.cursorToX(int(end));
            clusters.push_back({start, int(end), std::min(a, b), int(std::lround(std::abs(a - b))) + kGap});
            start = int(end);
        }
        ASSERT_EQ(clusters.size(), wide.size()) << "one character to a cluster";
        std::vector<INT> dx;
        for (const Cluster& c : clusters)
            dx.push_back(c.cell);
        ASSERT_TRUE(ExtTextOutW(canvas.dc, 4, 4, 0, nullptr, wide.c_str(), UINT(wide.size()), dx.data()));

        // Each cluster in its cell as the toolkit shapes it in the line, up to a part of a pixel: the glyphs keep their
        // places to the pixel, and the cells stand on whole pixels. The last part of a cell's gap is left out, where
        // the next cluster's glyph may reach.
        std::vector<const Cluster*> visual;
        for (const Cluster& c : clusters)
            visual.push_back(&c);
        std::sort(visual.begin(), visual.end(), [](const Cluster* a, const Cluster* b) { return a->left < b->left; });
        const QImage drawn = canvas.Image().convertToFormat(QImage::Format_RGB32);
        const qreal lift = 4 + fm.ascent() - (shaped.y() + shaped.ascent());
        int x = 4, elsewhere = 0;
        for (const Cluster* c : visual) {
            const QRect compared(x, 0, c->cell - kGap / 2, drawn.height());
            bool alike = false;
            for (int sixtyFourths = -64; sixtyFourths <= 64 && !alike; ++sixtyFourths) {
                QImage alone(drawn.size(), QImage::Format_RGB32);
                alone.fill(Qt::white);
                QPainter p(&alone);
                p.setPen(Qt::black);
                for (const QGlyphRun& run : shaped.glyphRuns(c->start, c->end - c->start))
                    p.drawGlyphRun(QPointF(x - c->left + sixtyFourths / 64.0, lift), run);
                p.end();
                alike = alone.copy(compared) == drawn.copy(compared);
            }
            elsewhere += !alike;
            x += c->cell;
        }
        EXPECT_EQ(elsewhere, 0) << "clusters of " << clusters.size() << " not in their cells";
        canvas.Save((std::string("right-to-left-cells-") + name).c_str());
    }
}

// Extents are logical in every direction: a character's is the width of the text up to and with it, shaped whole.
// A right-to-left word's grow from its first letter and end at the width of the whole; left-to-right text measures as
// the toolkit's cursor positions say.
TEST(GdiText, ExtentsGrowFromTheFirstCharacterInEveryDirection) {
    const std::pair<const char*, std::wstring> texts[] = {
        {"Arabic", L"مرحبا بكم"},
        {"Hebrew", L"שלום עולם"},
        {"Adlam", L"\U0001E900\U0001E923\U0001E924\U0001E922\U0001E925"},
        {"Latin and Hangul", L"ab 한글 office"},
    };
    Canvas canvas(10, 10);
    FontScope font(canvas.dc, L"돋움", -16);
    const QFont& f = font.Font();
    for (const auto& [name, wide] : texts) {
        SCOPED_TRACE(name);
        const QString text = QString::fromStdWString(wide);
        const int count = int(wide.size());
        std::vector<int> extents(std::size_t(count), 0);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentExPointW(canvas.dc, wide.c_str(), count, 0, nullptr, extents.data(), &size));
        EXPECT_EQ(size.cx, Advance(f, text));
        EXPECT_EQ(extents.back(), size.cx) << "the last extent is the whole width";
        for (std::size_t i = 1; i < extents.size(); ++i)
            EXPECT_GT(extents[i], extents[i - 1]) << "character " << i;
        // The first character's extent is its own width in the text shaped whole; a left-to-right text's extents are
        // the toolkit's cursor positions.
        QTextLayout layout(text, f);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        const int firstEnd = QChar::isHighSurrogate(text[0].unicode()) ? 2 : 1;
        EXPECT_EQ(extents[0], std::lround(std::abs(line.cursorToX(firstEnd) - line.cursorToX(0))));
        if (!wide.empty() && !platform::detail::ReadsRightToLeft(char32_t(wide[0]))) {
            for (int i = 0, unit = 0; i < count; ++i) {
                unit += wide[std::size_t(i)] > 0xFFFF ? 2 : 1;
                EXPECT_EQ(extents[std::size_t(i)], std::lround(line.cursorToX(unit))) << "character " << i;
            }
        }
        // As many characters fit as have an extent within the limit.
        int fit = 0;
        ASSERT_TRUE(GetTextExtentExPointW(canvas.dc, wide.c_str(), count, extents[2], &fit, nullptr, &size));
        EXPECT_EQ(fit, 3);
    }
}

// A line or paragraph separator inside a line ends no shaping: the words after it are measured and drawn, with the
// ink of the same line with a space in its place, and the separator takes the width it has on its own.
TEST(GdiText, EveryWordAroundALineSeparatorIsMeasuredAndDrawn) {
    struct Case {
        const char* name;
        std::wstring before;
        std::wstring after;
    };
    const Case cases[] = {
        {"Hebrew", L"שלום", L"עולם טוב"},
        {"Arabic", L"مرحبا", L"بكم"},
        {"a Hebrew word in a Latin line", L"xx אבגד", L"הוז ok"},
        {"Latin", L"hello", L"world"},
    };
    constexpr int kRow = 30;
    Canvas canvas(400, kRow * 3 * int(std::size(cases)) + 8);
    FontScope font(canvas.dc, L"돋움", -16);
    SetBkMode(canvas.dc, TRANSPARENT);
    int top = 4;
    for (const Case& c : cases) {
        int spaced = 0;  // ink of the line with a space
        for (const wchar_t separator : {L' ', L'\u2028', L'\u2029'}) {
            SCOPED_TRACE(testing::Message() << c.name << " with U+" << std::hex << int(separator));
            const std::wstring text = c.before + separator + c.after;
            const int count = int(text.size());
            std::vector<int> extents(text.size(), 0);
            SIZE size{}, alone{};
            ASSERT_TRUE(GetTextExtentExPointW(canvas.dc, text.c_str(), count, 0, nullptr, extents.data(), &size));
            ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc, &separator, 1, &alone));
            const std::size_t at = c.before.size();
            EXPECT_NEAR(extents[at] - extents[at - 1], alone.cx, 1) << "the separator's width";
            for (std::size_t i = at + 1; i < extents.size(); ++i)
                EXPECT_GT(extents[i], extents[i - 1]) << "character " << i;
            EXPECT_EQ(extents.back(), size.cx);
            std::vector<INT> dx(extents.size());
            for (std::size_t i = 0; i < dx.size(); ++i)
                dx[i] = extents[i] - (i ? extents[i - 1] : 0);
            ASSERT_TRUE(ExtTextOutW(canvas.dc, 4, top, 0, nullptr, text.c_str(), UINT(count), dx.data()));
            const int ink = canvas.CountOtherThan(kWhite, QRect(0, top, canvas.Image().width(), kRow));
            if (separator == L' ')
                spaced = ink;
            EXPECT_NEAR(ink, spaced, spaced / 10) << "ink against " << spaced << " with a space";
            top += kRow;
        }
    }
    canvas.Save("separators-inside-lines");
}

TEST(GdiText, MetricsAndExtents) {
    Canvas canvas(10, 10);
    FontScope cell(canvas.dc, L"굴림", 20);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(canvas.dc, &tm));
    EXPECT_NEAR(tm.tmHeight, 20, 1) << "a positive height is the cell height";
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    {
        FontScope character(canvas.dc, L"굴림", -20);
        EXPECT_EQ(character.Font().pixelSize(), 20) << "a negative height is the character height";
        GetTextMetricsW(canvas.dc, &tm);
        EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 20);

        const wchar_t* text = L"ab한글";
        SIZE whole{};
        GetTextExtentPoint32W(canvas.dc, text, 4, &whole);
        EXPECT_EQ(whole.cx, Advance(character.Font(), QStringLiteral("ab한글")));
        int fit = 0;
        int dx[4] = {};
        SIZE size{};
        const int upToB = Advance(character.Font(), QStringLiteral("ab"));
        ASSERT_TRUE(GetTextExtentExPointW(canvas.dc, text, 4, upToB, &fit, dx, &size));
        EXPECT_EQ(fit, 2);
        EXPECT_NEAR(dx[1], upToB, 1);
        EXPECT_NEAR(dx[3], whole.cx, 1);
        EXPECT_LT(dx[0], dx[1]);
        EXPECT_LT(dx[2], dx[3]);
    }
}

}  // namespace
