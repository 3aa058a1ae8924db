// Outlined text with its halo, and text measured in a device context's font or a GDI+ font, compared with what the
// drawing layers measure for the same font (never with fixed numbers).
#include <gtest/gtest.h>

#include <string>

#include "core/TextDrawing.h"
#include "platform/windows/Afx.h"
#include "tests/core/ImageTestSupport.h"

using namespace Gdiplus;
using namespace gdiplus_test;

namespace {

TEST(TextDrawing, OutlinedTextHasAHaloOutsideItsFill) {
    const FontFamily family(L"돋움");
    ASSERT_TRUE(family.IsAvailable());
    StringFormat format;
    const RectF layout(10, 10, 220, 80);
    const CString text = L"가나 Ag";
    const ARGB background = 0xFF00FF00u, fill = 0xFFFFFFFFu, halo = 0xFF000000u;

    Bitmap outlined(240, 100, PixelFormat32bppARGB);
    {
        Graphics graphics(&outlined);
        graphics.Clear(Color(background));
        graphics.SetSmoothingMode(SmoothingModeAntiAlias);
        DrawOutlinedText(&graphics, &family, FontStyleBold, 40, text, layout, &format, 6, Color(fill), Color(halo));
    }
    SaveGrab(outlined, "outlined_text.png");

    // The same glyphs filled only, for where the letters themselves lie.
    Bitmap plain(240, 100, PixelFormat32bppARGB);
    {
        Graphics graphics(&plain);
        graphics.Clear(Color(background));
        graphics.SetSmoothingMode(SmoothingModeAntiAlias);
        GraphicsPath path;
        path.AddString(text.GetString(), text.GetLength(), &family, FontStyleBold, 40, layout, &format);
        SolidBrush brush{Color(fill)};
        graphics.FillPath(&brush, &path);
    }

    int letters = 0, haloOutside = 0, haloOnLetters = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 240; ++x) {
            const ARGB glyph = Pixel(plain, x, y), drawn = Pixel(outlined, x, y);
            if (glyph == fill) {
                ++letters;
                haloOnLetters += drawn != fill;  // the fill is drawn last, over the outline's inner half
            } else if (glyph == background && drawn == halo) {
                ++haloOutside;
            }
        }
    }
    EXPECT_GT(letters, 500);
    EXPECT_EQ(haloOnLetters, 0);
    EXPECT_GT(haloOutside, letters / 4);

    // Nothing to draw with: nothing drawn.
    Bitmap untouched(20, 20, PixelFormat32bppARGB);
    Graphics graphics(&untouched);
    DrawOutlinedText(&graphics, nullptr, FontStyleBold, 40, text, layout, &format, 6, Color(fill), Color(halo));
    DrawOutlinedText(&graphics, &family, FontStyleBold, 40, nullptr, layout, &format, 6, Color(fill), Color(halo));
    EXPECT_EQ(CountDiffering(untouched, 0, 0, 20, 20, 0x00000000u), 0);
}

TEST(TextDrawing, MeasureStringGdiPlusMeasuresInAnOpenBox) {
    const Font font(L"dotum", 12, FontStyleRegular, UnitPixel);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    const float lineHeight = MeasureStringGdiPlus(nullptr, L"A", -1, &font).Height;
    ASSERT_GT(lineHeight, 0.0f);

    // The box is open: a text far wider than any window stays on one line, its width growing with the text.
    const std::wstring word = L"Open the folder ";
    float last = 0;
    for (int repeats : {1, 4, 16}) {
        std::wstring text;
        for (int i = 0; i < repeats; ++i)
            text += word;
        const RectF measured = MeasureStringGdiPlus(nullptr, text.c_str(), -1, &font);
        EXPECT_EQ(measured.Height, lineHeight) << repeats;
        EXPECT_GT(measured.Width, last * 1.5f) << repeats;
        last = measured.Width;
        // Measuring for a device context and without one give the same box.
        EXPECT_TRUE(MeasureStringGdiPlus(dc.GetSafeHdc(), text.c_str(), -1, &font).Equals(measured)) << repeats;
    }
    EXPECT_GT(last, 1000.0f);
    EXPECT_GT(MeasureStringGdiPlus(nullptr, L"열기", -1, &font).Width, 0.0f) << "Korean is measured";
    // The length limits what is measured.
    EXPECT_LT(MeasureStringGdiPlus(nullptr, L"Open the folder", 4, &font).Width,
              MeasureStringGdiPlus(nullptr, L"Open the folder", -1, &font).Width);
    EXPECT_TRUE(MeasureStringGdiPlus(nullptr, L"text", -1, nullptr).Equals(RectF()));
}

TEST(TextDrawing, MeasureTextSingleLineInTheContextsFont) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CFont font;
    ASSERT_TRUE(font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | DEFAULT_PITCH, L"gulim"));
    CFont* old = dc.SelectObject(&font);

    for (const wchar_t* text : {L"친구 목록", L"a&b", L"Hello"}) {
        // One line, every character drawn (an ampersand is not a prefix): the text's extent in the font.
        const CSize extent = dc.GetTextExtent(text);
        EXPECT_EQ(MeasureTextSingleLine(dc.GetSafeHdc(), text), extent) << text;
    }
    EXPECT_GT(MeasureTextSingleLine(dc.GetSafeHdc(), L"a&b").cx, MeasureTextSingleLine(dc.GetSafeHdc(), L"ab").cx);
    // Line breaks do not start a second line.
    EXPECT_EQ(MeasureTextSingleLine(dc.GetSafeHdc(), L"one\ntwo").cy, dc.GetTextExtent(L"one").cy);

    dc.SelectObject(old);
    EXPECT_EQ(MeasureTextSingleLine(nullptr, L"Hello"), CSize(0, 0));
}

}  // namespace
