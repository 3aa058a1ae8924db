// Lines of Latin or Korean with a word of a script that another font draws, a script that rises higher than the
// face (Tamil, Devanagari, Myanmar, Thai) or runs the other way (Arabic): the line keeps the baseline and the line
// height of the face it was asked for, the face's own letters stand where they stand alone, the line's ink stays in
// a box one line high and stacked lines keep the face's spacing, through GDI+ (drawn, and as outlines) and GDI alike.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "GdiCanvas.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tests/platform/GdiplusTestSupport.h"

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 90;
constexpr int kTop = 30;  // of the box: room above and below it shows ink that leaves it

struct Row {
    const char* name;
    const wchar_t* face;
    const wchar_t* own;  // letters of the face, drawn alone and before the word
    const wchar_t* word;
    QFontDatabase::WritingSystem script;
};

const Row kRows[] = {
    {"Tamil in Korean", L"돋움", L"가나", L"நன்றி வணக்கம்", QFontDatabase::Tamil},
    {"Tamil in Latin", L"Arial", L"xy", L"நன்றி வணக்கம்", QFontDatabase::Tamil},
    {"Devanagari in Korean", L"돋움", L"가나", L"नमस्ते दोस्त", QFontDatabase::Devanagari},
    {"Devanagari in Latin", L"Arial", L"xy", L"नमस्ते दोस्त", QFontDatabase::Devanagari},
    {"Myanmar in Korean", L"돋움", L"가나", L"မင်္ဂလာပါ", QFontDatabase::Myanmar},
    {"Myanmar in Latin", L"Arial", L"xy", L"မင်္ဂလာပါ", QFontDatabase::Myanmar},
    {"Thai in Korean", L"돋움", L"가나", L"สวัสดีครับ", QFontDatabase::Thai},
    {"Thai in Latin", L"Arial", L"xy", L"สวัสดีครับ", QFontDatabase::Thai},
    {"Arabic in Korean", L"돋움", L"가나", L"مرحبا بالعالم", QFontDatabase::Arabic},
    {"Arabic in Latin", L"Arial", L"xy", L"مرحبا بالعالم", QFontDatabase::Arabic},
};

// One way of drawing a text in a box: the box's top, how many lines high it is, and whether what leaves it is cut.
class TextPath {
public:
    virtual ~TextPath() = default;
    virtual const char* Name() const = 0;
    // The height of a line of the face.
    virtual int LineHeight(const Row& row) const = 0;
    virtual QImage Draw(const Row& row, const std::wstring& text, int lines, bool clip) const = 0;
};

class GdiplusPath : public TextPath {
public:
    // Drawn with DrawString, or filled as the outlines AddString makes (which no box cuts).
    explicit GdiplusPath(bool outline) : m_outline(outline) {}
    const char* Name() const override { return m_outline ? "GDI+ outline" : "GDI+"; }
    int LineHeight(const Row& row) const override {
        const Gdiplus::Font font(row.face, 12, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        return int(font.GetHeight(96.0f) + 0.5f);
    }
    // As the friend list draws a status: one line that does not wrap, in a box as wide as the row.
    QImage Draw(const Row& row, const std::wstring& text, int lines, bool clip) const override {
        Gdiplus::Bitmap canvas(kWidth, kHeight, PixelFormat32bppARGB);
        Gdiplus::Graphics g(&canvas);
        g.Clear(Gdiplus::Color(0xFFFFFFFFu));
        const Gdiplus::Font font(row.face, 12, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        Gdiplus::StringFormat format;
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | (clip ? 0 : Gdiplus::StringFormatFlagsNoClip));
        const Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000u));
        const Gdiplus::RectF box(0, kTop, kWidth, Gdiplus::REAL(lines * LineHeight(row)));
        if (m_outline) {
            Gdiplus::FontFamily family;
            font.GetFamily(&family);
            Gdiplus::GraphicsPath outline;
            EXPECT_EQ(outline.AddString(text.c_str(), -1, &family, Gdiplus::FontStyleRegular, 12, box, &format),
                      Gdiplus::Ok);
            EXPECT_EQ(g.FillPath(&black, &outline), Gdiplus::Ok);
        } else {
            EXPECT_EQ(g.DrawString(text.c_str(), -1, &font, box, &format, &black), Gdiplus::Ok);
        }
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                image.setPixel(x, y, gdiplus_test::Pixel(canvas, x, y));
        }
        return image;
    }

private:
    bool m_outline;
};

class GdiPath : public TextPath {
public:
    const char* Name() const override { return "GDI"; }
    int LineHeight(const Row& row) const override {
        gditest::Canvas canvas(1, 1);
        const HFONT font = Font(row);
        const HGDIOBJ old = SelectObject(canvas.dc, font);
        TEXTMETRICW metrics{};
        GetTextMetricsW(canvas.dc, &metrics);
        SelectObject(canvas.dc, old);
        DeleteObject(font);
        return metrics.tmHeight;
    }
    QImage Draw(const Row& row, const std::wstring& text, int lines, bool clip) const override {
        gditest::Canvas canvas(kWidth, kHeight);
        SetBkMode(canvas.dc, TRANSPARENT);
        const HFONT font = Font(row);
        const HGDIOBJ old = SelectObject(canvas.dc, font);
        RECT box{0, kTop, kWidth, kTop + lines * LineHeight(row)};
        DrawTextW(canvas.dc, text.c_str(), -1, &box,
                  DT_NOPREFIX | (lines == 1 ? DT_SINGLELINE : 0u) | (clip ? 0u : DT_NOCLIP));
        SelectObject(canvas.dc, old);
        DeleteObject(font);
        return canvas.Image().convertToFormat(QImage::Format_RGB32);
    }

private:
    static HFONT Font(const Row& row) {
        return CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, row.face);
    }
};

struct Ink {
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    bool Any() const { return right >= 0; }
};

Ink InkOf(const QImage& image, QRect area = QRect(0, 0, kWidth, kHeight)) {
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// How many pixels of the area are inked.
int InkCount(const QImage& image, QRect area = QRect(0, 0, kWidth, kHeight)) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    }
    return count;
}

// Rows (from the canvas's top) in which two pictures differ within the columns.
std::string DifferingRows(const QImage& a, const QImage& b, int right) {
    std::string rows;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x <= right; ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                rows += (rows.empty() ? "" : " ") + std::to_string(y);
                break;
            }
        }
    }
    return rows;
}

// The pictures of a path one under another, for a person to look at.
class Sheet {
public:
    void Add(const QImage& image) { m_images.push_back(image); }
    void Save(const char* name) const {
        QImage sheet(kWidth, kHeight * int(m_images.size()), QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        for (std::size_t i = 0; i < m_images.size(); ++i) {
            p.drawImage(0, int(i) * kHeight, m_images[i]);
            p.setPen(QColor(0, 160, 255));
            p.drawLine(0, int(i) * kHeight + kHeight - 1, kWidth, int(i) * kHeight + kHeight - 1);
        }
        p.end();
        sheet.save(QStringLiteral(VORBEL_TEST_OUTPUT_DIR "/%1.png").arg(QLatin1String(name)));
    }

private:
    std::vector<QImage> m_images;
};

void CheckLines(const TextPath& path, const char* sheetName) {
    Sheet sheet;
    for (const Row& row : kRows) {
        SCOPED_TRACE(testing::Message() << path.Name() << ", " << row.name);
        if (QFontDatabase::families(row.script).isEmpty()) {
            // Without a font of the script its letters are empty boxes of the face itself: nothing to test.
            std::printf("row skipped: %s, %s: no font of the script is installed\n", path.Name(), row.name);
            continue;
        }
        const std::wstring own = row.own;
        const std::wstring line = own + L" " + row.word + L" " + own;
        const int height = path.LineHeight(row);

        const QImage alone = path.Draw(row, own, 1, true);
        const QImage mixed = path.Draw(row, line, 1, true);
        const QImage unclipped = path.Draw(row, line, 1, false);
        const Ink ownInk = InkOf(alone);
        ASSERT_TRUE(ownInk.Any());
        // The word starts after a space, right of the face's letters.
        EXPECT_EQ(DifferingRows(alone, mixed, ownInk.right), "") << "the face's letters moved beside the word";
        EXPECT_GE(ownInk.top, kTop);
        EXPECT_LT(ownInk.bottom, kTop + height);
        // The box cuts off only what rises above it or reaches below the face's descent: a tenth of the ink at most.
        const int inside = InkCount(unclipped, QRect(0, kTop, kWidth, height));
        const int all = InkCount(unclipped);
        EXPECT_GE(inside * 10, all * 9) << "the box cuts off " << all - inside << " of the line's " << all
                                        << " inked pixels";

        // Lines above and below the word's line stand a face's line from it, and the face's letters of all three
        // stand where they stand when every line holds the face's letters only.
        const QImage stacked = path.Draw(row, own + L"\r\n" + line + L"\r\n" + own, 3, false);
        const QImage plain = path.Draw(row, own + L"\r\n" + own + L"\r\n" + own, 3, false);
        EXPECT_EQ(DifferingRows(stacked, plain, ownInk.right), "") << "stacked lines are spaced by another font";

        sheet.Add(alone);
        sheet.Add(mixed);
        sheet.Add(stacked);
    }
    sheet.Save(sheetName);
}

}  // namespace

TEST(TallScriptLines, ThroughGdiplusKeepTheFacesBaselineAndStayInTheirBox) {
    CheckLines(GdiplusPath(false), "tall-script-lines-gdiplus");
}

TEST(TallScriptLines, AsGdiplusOutlinesKeepTheFacesBaseline) {
    CheckLines(GdiplusPath(true), "tall-script-lines-gdiplus-outline");
}

TEST(TallScriptLines, ThroughGdiKeepTheFacesBaselineAndStayInTheirBox) {
    CheckLines(GdiPath(), "tall-script-lines-gdi");
}
