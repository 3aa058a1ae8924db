// Text of the GDI+ layer: Korean faces, measuring with the platform's padding, wrapping and trimming, alignment,
// the generic fallback family, and outlined text made from glyph paths.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/TextBoundaries.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/TextLayout.h"
#include "tests/platform/GdiplusTestSupport.h"

using namespace Gdiplus;
using namespace gdiplus_test;

namespace {

// Draws and measures text through the GDI+ layer and judges it by measured boxes, by the lines a
// layout returns and by the pixels left on off-screen bitmaps. Two probes are shared: Measure
// gives the box of a string, and Ink gives the bounds of whatever differs from a background
// colour. The tests about grapheme clusters and line ends call detail::LayOutText directly,
// because there the exact text of a line can be compared. The emoji test uses both ways and holds
// the drawn pixels against a picture built from the layout.
struct InkBox {
    // The box starts inside out, so the first differing pixel sets all four edges through min and
    // max. Edges are inclusive; with no ink, left stays above right, so check pixels before
    // trusting an edge.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int pixels = 0;
};

// Where the canvas differs from its background.
InkBox Ink(Bitmap& canvas, ARGB background) {
    InkBox box;
    for (int y = 0; y < int(canvas.GetHeight()); ++y) {
        for (int x = 0; x < int(canvas.GetWidth()); ++x) {
            // The whole ARGB value is compared, alpha included, so a faint antialiased pixel
            // counts as ink. Callers that never clear their bitmap pass 0, the transparent colour
            // it starts with.
            if (Pixel(canvas, x, y) == background)
                continue;
            ++box.pixels;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// The 1x1 bitmap only supplies a Graphics to measure with; nothing is drawn on it. The default
// layout is so large that short texts neither wrap nor get trimmed, and a length of -1 means the
// text ends at its null.
RectF Measure(const Font& font, const wchar_t* text, const StringFormat* format = nullptr,
              RectF layout = RectF(0, 0, 65536, 65536), INT* fitted = nullptr, INT* lines = nullptr) {
    Bitmap scratch(1, 1, PixelFormat32bppARGB);
    Graphics g(&scratch);
    RectF box;
    EXPECT_EQ(g.MeasureString(text, -1, &font, layout, format, &box, fitted, lines), Ok);
    return box;
}

}  // namespace

TEST(GdiplusText, KoreanRendersWithTheGulimFace) {
    FontFamily gulim(L"굴림");
    ASSERT_TRUE(gulim.IsAvailable());
    WCHAR name[LF_FACESIZE];
    gulim.GetFamilyName(name);
    EXPECT_EQ(std::wstring(name), L"굴림");

    // Draws the same words with a given face on a fresh white canvas, so that two faces can be
    // compared by their ink alone.
    auto inkOf = [](const wchar_t* face) {
        Bitmap canvas(120, 24, PixelFormat32bppARGB);
        Graphics g(&canvas);
        g.Clear(Color(0xFFFFFFFFu));
        Font font(face, 12, FontStyleRegular, UnitPixel);
        SolidBrush black(Color(0xFF000000u));
        EXPECT_EQ(g.DrawString(L"한글 메시지", -1, &font, PointF(2, 2), &black), Ok);
        if (std::wstring(face) == L"굴림")
            SaveGrab(canvas, "korean-gulim.png");
        return Ink(canvas, 0xFFFFFFFFu);
    };
    const InkBox gulimInk = inkOf(L"굴림");
    const InkBox nanumInk = inkOf(L"NanumGothic");
    EXPECT_GT(gulimInk.pixels, 60);
    EXPECT_EQ(gulimInk.pixels, nanumInk.pixels);  // the same face draws both
    // The text is placed at y = 2 with a 12 px em, so its ink must lie in rows 2 to 16.
    EXPECT_GE(gulimInk.top, 2);
    EXPECT_LE(gulimInk.bottom, 2 + 14);
}

TEST(GdiplusText, MeasureStringGrowsWithTheTextAndPadsLikeThePlatform) {
    Font font(L"dotum", 12, FontStyleRegular, UnitPixel);
    const RectF one = Measure(font, L"가");
    const RectF two = Measure(font, L"가나");
    const RectF three = Measure(font, L"가나다");
    EXPECT_LT(one.Width, two.Width);
    EXPECT_LT(two.Width, three.Width);
    EXPECT_NEAR(three.Height, font.GetHeight(96.0f), 0.01);

    // A sixth of the em on each side with the default format, nothing with the typographic one.
    const RectF typographic = Measure(font, L"가나다", StringFormat::GenericTypographic());
    // With a 12 px em the padding is 12 / 6 = 2 px on each side, 4 px together, which is the 12.0
    // / 3 expected here.
    EXPECT_NEAR(three.Width - typographic.Width, 12.0 / 3, 0.01);
    // Subtracting two padded widths cancels the padding and leaves the advance of one syllable.
    // Three such advances should make up the unpadded width, with a pixel allowed for rounding.
    EXPECT_NEAR(typographic.Width, (two.Width - one.Width) * 3, 1.0);

    // Empty text measures as nothing at all: the padding is not added to it either.
    EXPECT_EQ(Measure(font, L"").Width, 0);
    EXPECT_EQ(Measure(font, L"").Height, 0);

    // Points are taken at 96 dpi: 9 pt is 12 px.
    Font points(L"dotum", 9, FontStyleRegular, UnitPoint);
    // 9 pt * 96 / 72 = 12 px, so the width must match that of the pixel-sized font.
    EXPECT_NEAR(Measure(points, L"가나다").Width, three.Width, 0.01);
}

TEST(GdiplusText, LayoutRectangleWrapsAndTrimsTheLastLine) {
    Font font(L"gulim", 12, FontStyleRegular, UnitPixel);
    const wchar_t* text = L"hello world and more words here";
    const INT length = INT(std::wcslen(text));
    const REAL line = font.GetHeight(96.0f);

    INT fitted = 0, lines = 0;
    // The box is narrow but very high, so the text can only wrap and no line is lost to the
    // height.
    const RectF wrapped = Measure(font, text, nullptr, RectF(0, 0, 70, 1000), &fitted, &lines);
    EXPECT_GT(lines, 2);
    EXPECT_LE(wrapped.Width, 70.0f);
    EXPECT_NEAR(wrapped.Height, lines * line, 0.01);
    // The fitted count covers the spaces at which lines were broken too, so it equals the full
    // length when nothing is trimmed.
    EXPECT_EQ(fitted, length);

    StringFormat ellipsis;
    ellipsis.SetTrimming(StringTrimmingEllipsisCharacter);
    // LineLimit lets only whole lines count. In a box of 1.5 lines that leaves one; without the
    // flag a partly visible second line could be laid out as well.
    ellipsis.SetFormatFlags(StringFormatFlagsLineLimit);
    const RectF cut = Measure(font, text, &ellipsis, RectF(0, 0, 70, line * 1.5f), &fitted, &lines);
    EXPECT_EQ(lines, 1);
    EXPECT_LT(fitted, length);
    EXPECT_NEAR(cut.Height, line, 0.01);

    // Drawing stays inside the layout rectangle.
    Bitmap canvas(100, 40, PixelFormat32bppARGB);
    Graphics g(&canvas);
    SolidBrush black(Color(0xFF000000u));
    // Without wrapping the sentence is one long row, far wider than 60 px, so it has to be trimmed
    // at the box's right edge.
    StringFormat noWrap(StringFormatFlagsNoWrap);
    noWrap.SetTrimming(StringTrimmingEllipsisWord);
    ASSERT_EQ(g.DrawString(text, -1, &font, RectF(10, 5, 60, 20), &noWrap, &black), Ok);
    SaveGrab(canvas, "text-ellipsis.png");
    // The canvas was never cleared, hence background 0. The box runs from x = 10 to 10 + 60 = 70,
    // and since ink edges are inclusive the last column allowed is 69.
    const InkBox ink = Ink(canvas, 0);
    EXPECT_GT(ink.pixels, 20);
    EXPECT_GE(ink.left, 10);
    EXPECT_LT(ink.right, 70);
}

// A text that fits its box is shown whole: the search for a cut never measures a part of a family, whose people drawn
// apart are wider than the family (here the first 64 units end between its second person and the joiner after it).
TEST(GdiplusText, TrimmingLooksAtWholeClusters) {
    Font font(L"gulim", 16, FontStyleRegular, UnitPixel);
    // Counted in UTF-16 units: 59 letters, 2 for the first person, 1 for the joiner and 2 for the
    // second person make 64. A change to the number of letters moves that boundary and the test no
    // longer probes it.
    const std::wstring text = std::wstring(59, L'i') + L"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
    StringFormat row(StringFormatFlagsNoWrap);
    // Measured in the huge default box, this is the natural width of the row. The boxes below are
    // one pixel wider, so no kind of trimming has a reason to remove anything.
    const RectF whole = Measure(font, text.c_str(), &row);
    for (const StringTrimming trimming :
         {StringTrimmingEllipsisCharacter, StringTrimmingCharacter, StringTrimmingEllipsisWord}) {
        SCOPED_TRACE(int(trimming));
        row.SetTrimming(trimming);
        const RectF fitted = Measure(font, text.c_str(), &row, RectF(0, 0, whole.Width + 1, 40));
        EXPECT_FLOAT_EQ(fitted.Width, whole.Width) << "nothing left out";
    }
}

// Every kind of trimming cuts a line between grapheme clusters, also in text whose script made the toolkit's own
// boundaries fall between the halves of a character, and also where the middle of the line is left out.
TEST(GdiplusText, TrimmingNeverCutsACluster) {
    const std::wstring family = L"\U0001F468\u200D\U0001F469\u200D\U0001F467";
    std::wstring text = L"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35 ";
    for (int i = 0; i < 6; ++i)
        text += L"\U0001F600" + family + L"\U0001F1F0\U0001F1F7";
    const QString whole = QString::fromStdWString(text);
    // The offsets are UTF-16 units, the same units QString counts in, so sizes of QString pieces
    // can be looked up in them directly.
    const std::vector<std::size_t> ends = platform::GraphemeEndsUtf16(
        std::u16string_view(reinterpret_cast<const char16_t*>(whole.utf16()), std::size_t(whole.size())));
    // Tells whether an offset into the text lies between clusters. The list holds the ends of
    // clusters, so 0 is not among them and is accepted separately; the binary search needs the
    // list in ascending order.
    const auto isCut = [&](qsizetype at) {
        return at == 0 || std::binary_search(ends.begin(), ends.end(), std::size_t(at));
    };
    const FontFamily gulim(L"gulim");
    for (const StringTrimming trimming : {StringTrimmingCharacter, StringTrimmingEllipsisCharacter,
                                          StringTrimmingEllipsisWord, StringTrimmingEllipsisPath}) {
        // Steps through 21 widths from 20 to 200, so that the cut falls at many different places
        // in the text for each kind of trimming.
        for (int width = 20; width <= 200; width += 9) {
            SCOPED_TRACE(testing::Message() << "trimming " << int(trimming) << ", " << width << " wide");
            StringFormat format(StringFormatFlagsNoWrap);
            format.SetTrimming(trimming);
            detail::TextLayoutRequest request;
            request.text = whole;
            request.family = &gulim;
            request.emSize = 16;
            request.layout = QRectF(0, 0, width, 40);
            request.format = &format;
            const detail::TextLayoutResult layout = detail::LayOutText(request);
            ASSERT_EQ(layout.lines.size(), 1u);
            // The source text contains no ellipsis character, so the first one found here was put
            // in by trimming.
            QString shown = layout.lines[0].text;
            // What is left of the text on either side of an ellipsis is a start and an end of it, cut between
            // clusters.
            const qsizetype dots = shown.indexOf(QChar(0x2026));
            const QString head = dots < 0 ? shown : shown.left(dots);
            // Only an ellipsis in the middle leaves a tail. With one at the end, or none, the tail
            // is empty and the offset checked for it below is the size of the whole text.
            const QString tail = dots < 0 ? QString() : shown.mid(dots + 1);
            // These two checks come first because the sizes of head and tail mean offsets into the
            // text only if they really are its start and its end.
            ASSERT_TRUE(whole.startsWith(head));
            ASSERT_TRUE(whole.endsWith(tail));
            EXPECT_TRUE(isCut(head.size())) << "the start ends inside a cluster";
            EXPECT_TRUE(isCut(whole.size() - tail.size())) << "the end starts inside a cluster";
        }
    }
}

// Every end of a line cuts a text as a line feed does: a box of one line shows the first line that has something to
// show, with an ellipsis when lines follow it, wrapped or not; a taller box shows every line, an empty first one too.
TEST(GdiplusText, EveryEndOfALineCutsTheTextAsALineFeedDoes) {
    struct Case {
        const char* name;
        std::wstring text;  // '|' stands for the end of a line
        int lines;          // that the box shows
        std::vector<std::wstring> shown;
    };
    // Leading lines that are empty or hold only spaces, the ideographic one included, are passed
    // over in a box of one line. An end with nothing after it adds no ellipsis, while the taller
    // box keeps its empty first line.
    const Case cases[] = {
        {"in the middle", L"first line|second", 1, {L"first line\u2026"}},
        {"at the start", L"|second", 1, {L"second"}},
        {"at the end", L"first line|", 1, {L"first line"}},
        {"after blank lines", L" |\u3000||second|third", 1, {L"second\u2026"}},
        {"in a box of three lines", L"|second|third", 3, {L"", L"second", L"third"}},
    };
    // The pair \r\n must count as one end. Were it taken as two, the box of three lines would show
    // an extra empty line and lose the last word.
    const std::wstring ends[] = {L"\n", L"\r\n", L"\r", L"\v", L"\f", L"\u0085", L"\u2028", L"\u2029"};
    const FontFamily gulim(L"gulim");
    detail::TextLayoutRequest request;
    request.family = &gulim;
    request.emSize = 12;
    request.text = QStringLiteral("x");
    // Laying out a single letter gives the line spacing from which the boxes are built. A box is
    // half a line short: 0.5 lines high for one line and 2.5 for three, so the last line must be
    // shown although it does not fit whole.
    const qreal spacing = detail::LayOutText(request).lineSpacing;
    for (const INT flags : {INT(StringFormatFlagsNoWrap), INT(0)}) {
        StringFormat format(flags);
        format.SetTrimming(StringTrimmingEllipsisCharacter);
        // The request only points at this format, which lives for one pass of the loop, so it has
        // to be set again in each pass.
        request.format = &format;
        for (const Case& c : cases) {
            // A row's box is a little lower than a line, as the lists draw them.
            request.layout = QRectF(0, 0, 300, (c.lines - 0.5) * spacing);
            for (const std::wstring& end : ends) {
                testing::Message trace;
                trace << c.name << (flags ? ", not wrapped" : ", wrapped") << std::hex;
                for (const wchar_t character : end)
                    trace << ", U+" << int(character);
                SCOPED_TRACE(trace);
                std::wstring text = c.text;
                // The search starts over after each replacement, and it ends because none of the
                // line ends contains a '|' itself.
                for (std::size_t at; (at = text.find(L'|')) != std::wstring::npos;)
                    text.replace(at, 1, end);
                request.text = QString::fromStdWString(text);
                std::vector<std::wstring> shown;
                for (const detail::TextLine& line : detail::LayOutText(request).lines)
                    shown.push_back(line.text.toStdWString());
                EXPECT_EQ(shown, c.shown);
            }
        }
    }
}

// A line with emoji is drawn as the toolkit's line layout of it draws, from what is kept of the emoji or not, on the
// face's baseline.
TEST(GdiplusText, LinesWithEmojiDrawAsTheLineLayoutDoes) {
    // The texts cover an emoji alone, emoji among Latin and Hangul, a skin tone, a flag, a joined
    // family, combining accents on a letter and on an emoji, and a run of emoji without spaces.
    const std::wstring texts[] = {
        L"\U0001F600",
        L"hi \U0001F600 there \U0001F44D",
        L"\uAC00\U0001F600\uB098 \U0001F44D\U0001F3FD",
        L"\U0001F1F0\U0001F1F7 \U0001F468\u200D\U0001F469\u200D\U0001F467 e\u0301\U0001F600\u0301",
        L"\U0001F600\U0001F603\U0001F604\U0001F601\U0001F606\U0001F605",
    };
    const FontFamily family(L"gulim");
    for (const int em : {12, 16}) {
        // The second round repeats the same texts at the same size. Font and canvas are made anew
        // each time, so whatever is kept between rounds lies outside them and must give identical
        // pixels.
        for (int round = 0; round < 2; ++round) {
            for (const std::wstring& text : texts) {
                SCOPED_TRACE(testing::Message() << em << " px, " << (round ? "kept" : "first") << ", "
                                                << QString::fromStdWString(text).toStdString());
                Font font(&family, REAL(em), FontStyleRegular, UnitPixel);
                Bitmap canvas(300, 40, PixelFormat32bppARGB);
                Graphics g(&canvas);
                g.Clear(Color(0xFFFFFFFFu));
                SolidBrush black(Color(0xFF000000u));
                ASSERT_EQ(g.DrawString(text.c_str(), -1, &font, PointF(2, 4), &black), Ok);

                // Describes the same call as DrawString at the point (2, 4): a rectangle without
                // size, marked as coming from a point. Position, family and size must stay in step
                // with the drawing above.
                detail::TextLayoutRequest request;
                request.text = QString::fromStdWString(text);
                request.family = &family;
                request.emSize = em;
                request.layout = QRectF(2, 4, 0, 0);
                request.fromPoint = true;
                const detail::TextLayoutResult laid = detail::LayOutText(request);
                QImage expected(300, 40, QImage::Format_ARGB32);
                expected.fill(Qt::white);
                {
                    // The painter has a block of its own so that it has finished with the image
                    // before the pixels are read.
                    QPainter p(&expected);
                    p.setPen(Qt::black);
                    for (const detail::TextLine& line : laid.lines) {
                        QTextLayout layout(line.text, laid.font);
                        layout.beginLayout();
                        layout.createLine();
                        layout.endLayout();
                        const qreal ascent = QFontMetricsF(laid.font).ascent();
                        layout.draw(&p, line.topLeft + QPointF(0, ascent - layout.lineAt(0).ascent()));
                    }
                }
                // Alpha is masked away and only red, green and blue are compared, with no
                // tolerance: a single differing pixel fails.
                int differing = 0;
                for (int y = 0; y < 40; ++y) {
                    for (int x = 0; x < 300; ++x)
                        differing += (Pixel(canvas, x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF);
                }
                EXPECT_EQ(differing, 0);
            }
        }
    }
}

TEST(GdiplusText, AlignmentPlacesTheLineInTheLayoutRectangle) {
    Font font(L"Tahoma", 12, FontStyleBold, UnitPixel);
    const RectF typographicBox = Measure(font, L"Title", StringFormat::GenericTypographic());
    struct Case {
        StringAlignment align;
        StringAlignment lineAlign;
        double expectedCenterX;
        double expectedCenterY;
    };
    // The typographic width has no padding, so the 12 / 6 = 2 px of the default format are added
    // by hand. The line's centre is then 2 + w / 2 from the left edge, or as far from the right
    // edge at 200.
    const double w = typographicBox.Width, pad = 2;
    const Case cases[] = {
        {StringAlignmentNear, StringAlignmentNear, pad + w / 2, 0},
        {StringAlignmentCenter, StringAlignmentCenter, 100, 30},
        {StringAlignmentFar, StringAlignmentFar, 200 - pad - w / 2, 60},
    };
    for (const Case& c : cases) {
        Bitmap canvas(200, 60, PixelFormat32bppARGB);
        Graphics g(&canvas);
        StringFormat format;
        format.SetAlignment(c.align);
        format.SetLineAlignment(c.lineAlign);
        SolidBrush black(Color(0xFF000000u));
        g.DrawString(L"Title", -1, &font, RectF(0, 0, 200, 60), &format, &black);
        const InkBox ink = Ink(canvas, 0);
        ASSERT_GT(ink.pixels, 0);
        // The right edge is inclusive, hence the + 1: ink from 2 to 31 has its centre at 17. The
        // tolerance covers the blank space beside the glyphs.
        EXPECT_NEAR((ink.left + ink.right + 1) / 2.0, c.expectedCenterX, 3.0) << c.align;
        if (c.lineAlign == StringAlignmentNear) {
            // Near and far are checked by an edge instead of a centre: the line must stay in the
            // top 16 rows, or below row 44 = 60 - 16.
            EXPECT_LT(ink.bottom, 16);
        } else if (c.lineAlign == StringAlignmentCenter) {
            EXPECT_NEAR((ink.top + ink.bottom) / 2.0, c.expectedCenterY, 4.0);
        } else {
            EXPECT_GT(ink.top, 44);
        }
    }
}

TEST(GdiplusText, MissingFamilyFallsBackToGenericSansSerif) {
    // A family asked for by name reports that it is missing, while a font made from the same name
    // below takes the generic family and reports Ok.
    FontFamily missing(L"No Such Family 12345");
    EXPECT_EQ(missing.GetLastStatus(), FontFamilyNotFound);
    EXPECT_FALSE(missing.IsAvailable());

    Font font(L"No Such Family 12345", 12, FontStyleRegular, UnitPixel);
    EXPECT_EQ(font.GetLastStatus(), Ok);
    EXPECT_TRUE(font.IsAvailable());
    FontFamily used;
    font.GetFamily(&used);
    WCHAR usedName[LF_FACESIZE], genericName[LF_FACESIZE];
    used.GetFamilyName(usedName);
    FontFamily::GenericSansSerif()->GetFamilyName(genericName);
    EXPECT_EQ(std::wstring(usedName), std::wstring(genericName));
    // Padding alone gives 2 * 12 / 6 = 4 px, so only a greater width shows that the fallback face
    // has real glyphs.
    EXPECT_GT(Measure(font, L"abc").Width, 4.0f);

    // Clone hands a new object to the caller, so the unique_ptr has to delete it.
    std::unique_ptr<Font> bold(font.Clone());
    EXPECT_EQ(bold->GetSize(), 12.0f);
    EXPECT_EQ(bold->GetUnit(), UnitPixel);
}

TEST(GdiplusText, FontFromAGdiFontKeepsFaceSizeAndStyle) {
    GdiFont gdi;
    // A negative lfHeight gives the em height in pixels, so -13 becomes a size of 13 in UnitPixel,
    // and the way back must restore the sign.
    gdi.logFont.lfHeight = -13;
    gdi.logFont.lfWeight = 700;
    gdi.logFont.lfItalic = 1;
    std::wcscpy(gdi.logFont.lfFaceName, L"굴림");
    // In this layer an HFONT can be made from the address of a GdiFont, and no device context is
    // needed because the height is already in pixels.
    Font font(static_cast<HDC>(nullptr), static_cast<HFONT>(&gdi));
    ASSERT_EQ(font.GetLastStatus(), Ok);
    EXPECT_EQ(font.GetSize(), 13.0f);
    EXPECT_EQ(font.GetUnit(), UnitPixel);
    EXPECT_EQ(font.GetStyle(), FontStyleBold | FontStyleItalic);
    FontFamily family;
    font.GetFamily(&family);
    WCHAR name[LF_FACESIZE];
    family.GetFamilyName(name);
    EXPECT_EQ(std::wstring(name), L"굴림");
    LOGFONTW back{};
    font.GetLogFontW(nullptr, &back);
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_EQ(back.lfWeight, 700);
}

TEST(GdiplusText, OutlinedTextHasAHaloAroundTheFilledGlyphs) {
    FontFamily dotum(L"돋움");
    auto draw = [&](bool withHalo) {
        auto canvas = std::make_unique<Bitmap>(90, 40, PixelFormat32bppARGB);
        Graphics g(canvas.get());
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        GraphicsPath path;
        EXPECT_EQ(path.AddString(L"글A", -1, &dotum, FontStyleBold, 19, PointF(10, 8), StringFormat::GenericDefault()),
                  Ok);
        if (withHalo) {
            // The pen is centred on the outline, so 2 of its 4 px fall outside the glyph and 2
            // inside. The white fill must come afterwards to cover the inner half; round joins
            // keep sharp corners from growing spikes.
            Pen halo(Color(0xFF0000FFu), 4);
            halo.SetLineJoin(LineJoinRound);
            g.DrawPath(&halo, &path);
        }
        SolidBrush white(Color(0xFFFFFFFFu));
        g.FillPath(&white, &path);
        return canvas;
    };
    auto plain = draw(false);
    auto outlined = draw(true);
    SaveGrab(*outlined, "outlined-text.png");
    const InkBox fill = Ink(*plain, 0);
    const InkBox all = Ink(*outlined, 0);
    ASSERT_GT(fill.pixels, 50);
    // The halo should reach about 2 px beyond the fill; asking for 1 on each side leaves room for
    // antialiased edges.
    EXPECT_LE(all.left, fill.left - 1);
    EXPECT_GE(all.right, fill.right + 1);
    EXPECT_LE(all.top, fill.top - 1);
    EXPECT_GE(all.bottom, fill.bottom + 1);

    // Only exact colours count, so the blended pixels at the edges belong to neither sum.
    int halo = 0, white = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 90; ++x) {
            const ARGB p = Pixel(*outlined, x, y);
            halo += p == 0xFF0000FFu;
            white += p == 0xFFFFFFFFu;
        }
    }
    EXPECT_GT(halo, 40);
    EXPECT_GT(white, 20);
}
