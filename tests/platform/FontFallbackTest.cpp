// Letters of a script the toolkit finds no face for, and of a script whose only face it would refuse: the program
// keeps running, draws the first as the toolkit draws letters it has no face for, and the second in its own face.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextLayout>

#include <string>
#include <vector>

#include "platform/gdi/FontFace.h"
#include "platform/gdi/ShapedText.h"
#include "platform/gdi/TextShaper.h"
#include "tests/platform/GdiCanvas.h"
#include "tests/support/WindowTesting.h"

namespace {

// The Dhivehi word for Wednesday: two letters, each with its vowel sign (U+07AA and U+07A6, both drawn above it).
const std::wstring kThaana = L"\u0784\u07AA\u078B\u07A6";

struct ChatFont {
    explicit ChatFont(HDC dc, int height = -24, int weight = FW_NORMAL) : dc(dc) {
        font = CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"gulim");
        old = SelectObject(dc, font);
    }
    ~ChatFont() {
        SelectObject(dc, old);
        DeleteObject(font);
    }
    HDC dc;
    HFONT font;
    HGDIOBJ old;
};

// The toolkit's own drawing of the text in the font, from the same baseline.
QImage ToolkitDrawing(const QImage& like, const QFont& font, int x, int baseline, const std::wstring& text) {
    QImage toolkit(like.size(), like.format());
    toolkit.fill(Qt::white);
    QPainter p(&toolkit);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPoint(x, baseline), QString::fromStdWString(text));
    return toolkit;
}

int Differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The rows of the image that hold ink, [top, bottom).
std::pair<int, int> InkRows(const QImage& image) {
    int top = image.height(), bottom = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                top = std::min(top, y);
                bottom = y + 1;
            }
    return {top, bottom};
}

// Texts with letters no face may draw: alone, with their marks, behind overrides, among Korean and Latin words.
const std::wstring kNoFaceTexts[] = {
    kThaana,
    L"\u0784",
    L"\u202E" + kThaana + L"\u202C",
    L"\u202B" + kThaana + L" abc\u202C",
    L"\uC218\uC694\uC77C " + kThaana + L" Wednesday",
    L"\u0915\u094D\u0937 \u0710\u0712\u0730 \u07CA\u07CB \u1780\u17D2\u1780",  // Devanagari, Syriac, N'Ko, Khmer
};

}  // namespace

// Thaana shows in the installed face that has its letters, right to left with its vowel signs over and under the
// letters, although that face has no substitution table: a program text path draws it as the toolkit draws the line
// in that face.
TEST(ScriptFaces, ThaanaShowsInItsOwnFaceRightToLeftWithItsSigns) {
    gditest::Canvas canvas(200, 50);
    const ChatFont font(canvas.dc);
    const QFont chat = platform::detail::CurrentFont(canvas.dc);

    // In the regular and the bold face alike (names are drawn in bold).
    for (const int weight : {FW_NORMAL, FW_BOLD}) {
        SCOPED_TRACE(weight);
        gditest::Canvas any(10, 10);
        const ChatFont weighted(any.dc, -24, weight);
        QTextLayout layout(QString::fromStdWString(kThaana), platform::detail::CurrentFont(any.dc));
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = line.glyphRuns();
        ASSERT_EQ(runs.size(), 1);
        ASSERT_TRUE(platform::detail::IsFace(runs.front().rawFont()));
        EXPECT_EQ(runs.front().rawFont().familyName(), QStringLiteral("Noto Sans Thaana"));
        EXPECT_EQ(runs.front().rawFont().weight() > QFont::Normal, weight == FW_BOLD);
        for (const quint32 glyph : runs.front().glyphIndexes())
            EXPECT_NE(glyph, 0u);
        // Right to left: the first letter stands right of the last.
        EXPECT_GT(line.cursorToX(0), line.cursorToX(int(kThaana.size())));
    }

    const platform::ShapedText shaped(canvas.dc, kThaana, 0, 0, true);
    SetTextColor(canvas.dc, RGB(0, 0, 0));
    ASSERT_TRUE(shaped.Draw(canvas.dc, 10, 5));
    testing_support::SaveGrab(canvas.Image(), QStringLiteral("thaana-own-face"));
    QFont own = chat;
    own.setFamilies({QStringLiteral("Noto Sans Thaana")});
    EXPECT_EQ(
        Differing(canvas.Image(), ToolkitDrawing(canvas.Image(), own, 10, 5 + QFontMetrics(chat).ascent(), kThaana)),
        0);

    // Its signs stand over and under its letters: a letter with a sign below (U+07A8) reaches lower than the letter
    // alone, one with a sign above higher.
    const auto inkOf = [&](const std::wstring& text) {
        gditest::Canvas alone(100, 50);
        const ChatFont f(alone.dc);
        SetTextColor(alone.dc, RGB(0, 0, 0));
        TextOutW(alone.dc, 10, 5, text.c_str(), int(text.size()));
        return InkRows(alone.Image());
    };
    EXPECT_GT(inkOf(L"\u0784\u07A8").second, inkOf(L"\u0784").second);
    EXPECT_LT(inkOf(L"\u078B\u07A6").first, inkOf(L"\u078B").first);
}

// Run as a second process whose font configuration holds the Korean faces alone: no face is taken for the letters of
// scripts the toolkit shapes with substitution rules, and it stands in a font without a family for them.
TEST(FontFallbackHelper, LettersNoFaceIsFoundForAreDrawnAsTheToolkitDrawsThem) {
    if (qEnvironmentVariable("VORBEL_NO_FACE_HELPER") != QLatin1String("1"))
        GTEST_SKIP() << "run by LettersNoFaceIsFoundFor.NeverEndTheProgram";
    for (const std::wstring& text : kNoFaceTexts) {
        SCOPED_TRACE(QString::fromStdWString(text).toStdString());
        gditest::Canvas canvas(400, 40);
        const ChatFont font(canvas.dc, -16);
        const QFont chat = platform::detail::CurrentFont(canvas.dc);
        // What the toolkit stands in with is no face.
        QTextLayout layout(QString::fromStdWString(text), chat);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        bool standIn = false;
        for (const QGlyphRun& run : layout.glyphRuns())
            standIn = standIn || !platform::detail::IsFace(run.rawFont());
        EXPECT_TRUE(standIn);

        // Measured, shaped alone and among others, drawn: each path gives the toolkit's result.
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc, text.c_str(), int(text.size()), &size));
        EXPECT_GT(size.cx, 0);
        const platform::ShapedText shaped(canvas.dc, text, 0, 0, false);
        EXPECT_EQ(shaped.Extents().size(), text.size());
        const auto together = platform::ShapeTexts(
            canvas.dc, {platform::ShapingText{text, 0, 0, true}, platform::ShapingText{text, 0, 0, false}});
        ASSERT_EQ(together.size(), 2u);
        EXPECT_TRUE(together[0] && together[1]);
        int left = 0, right = 0;
        platform::TextInk(canvas.dc, text, &left, &right);

        SetTextColor(canvas.dc, RGB(0, 0, 0));
        ASSERT_TRUE(ExtTextOutW(canvas.dc, 10, 5, 0, nullptr, text.c_str(), UINT(text.size()), nullptr));
        testing_support::SaveGrab(canvas.Image(), QStringLiteral("no-face-%1").arg(text.size()));
        // A line of one direction is drawn as the toolkit draws it: the boxes it stands in with.
        if (&text - kNoFaceTexts < 2)
            EXPECT_EQ(Differing(canvas.Image(),
                                ToolkitDrawing(canvas.Image(), chat, 10, 5 + QFontMetrics(chat).ascent(), text)),
                      0);
        EXPECT_GT(canvas.CountOtherThan(RGB(255, 255, 255), QRect(0, 0, 400, 40)), 0);
        RECT box{0, 0, 400, 40};
        EXPECT_GT(DrawTextW(canvas.dc, text.c_str(), int(text.size()), &box, DT_SINGLELINE | DT_CALCRECT), 0);
        ASSERT_TRUE(shaped.Draw(canvas.dc, 10, 5));
    }
}

// The font configuration of the machine is the program's environment, not its data: any font set may leave a script
// without a face the toolkit takes. Letters of such a script are drawn, measured and shaped in every text path.
TEST(LettersNoFaceIsFoundFor, NeverEndTheProgram) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile config(folder.filePath(QStringLiteral("fonts.conf")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts/truetype/nanum</dir>"
                                "<cachedir>%1</cachedir></fontconfig>\n")
                     .arg(folder.filePath(QStringLiteral("cache")))
                     .toUtf8());
    config.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
    env.insert(QStringLiteral("VORBEL_NO_FACE_HELPER"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=FontFallbackHelper.LettersNoFaceIsFoundForAreDrawnAsTheToolkitDrawsThem")});
    ASSERT_TRUE(child.waitForStarted(60000));
    ASSERT_TRUE(testing_support::WaitFor([&] { return child.state() == QProcess::NotRunning; }, 180000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}
