// Letters of a script the toolkit finds no face for, and of a script whose only face it would refuse: the program
// keeps running, draws the first as the toolkit draws letters it has no face for, and the second in its own face. A
// face is offered without substitutions only for a script that needs none, and the colour emoji family the program's
// faces fall back to draws emoji only: the digits and punctuation after a word of any script come from the line's
// face or the script's own.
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
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/FontFace.h"
#include "platform/gdi/ShapedText.h"
#include "platform/gdi/TextShaper.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Internal.h"
#include "platform/gdiplus/TextLayout.h"
#include "tests/platform/GdiCanvas.h"
#include "tests/support/ScriptSamples.h"
#include "tests/support/WindowTesting.h"

namespace {

// The Dhivehi word for Wednesday: two letters, each with its vowel sign (U+07AA and U+07A6, both drawn above it).
const std::wstring kThaana = L"\u0784\u07AA\u078B\u07A6";

struct ChatFont {
    explicit ChatFont(HDC dc, int height = -24, int weight = FW_NORMAL, const wchar_t* face = L"gulim") : dc(dc) {
        font = CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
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

// Runs this test program again as a second process whose font configuration is the given one, with only the helper
// test of the filter, and waits for it to pass.
void PassesWithFonts(const QString& fontConfiguration, const char* helper) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile config(folder.filePath(QStringLiteral("fonts.conf")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><cachedir>%1</cachedir>%2</fontconfig>\n")
                     .arg(folder.filePath(QStringLiteral("cache")), fontConfiguration)
                     .toUtf8());
    config.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
    env.insert(QStringLiteral("VORBEL_FONT_HELPER"), QString::fromLatin1(helper));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FontFallbackHelper.%1").arg(QLatin1String(helper))});
    ASSERT_TRUE(child.waitForStarted(60000));
    ASSERT_TRUE(testing_support::WaitFor([&] { return child.state() == QProcess::NotRunning; }, 180000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

// Whether this process is the second one, started for the helper test.
bool RunFor(const char* helper) {
    return qEnvironmentVariable("VORBEL_FONT_HELPER") == QLatin1String(helper);
}

// A Devanagari word of two conjuncts, क्ष and त्र, and a vowel sign that stands before its consonant: shaped without
// substitutions it takes a glyph per character, its viramas showing.
const QString kConjuncts = QStringLiteral(u"\u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F");

// How many lookups the face's substitution table has: none where it has no table, or an empty one.
int SubstitutionLookups(const QRawFont& face) {
    const QByteArray table = face.fontTable("GSUB");
    if (table.size() < 10)
        return 0;
    const auto* bytes = reinterpret_cast<const uchar*>(table.constData());
    const quint16 list = qFromBigEndian<quint16>(bytes + 8);
    return list + 2 <= table.size() ? qFromBigEndian<quint16>(bytes + list) : 0;
}

void OneLine(QTextLayout& layout) {
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

// The tail each script's first letters are followed by: digits, punctuation, a Latin word and an emoji.
const QString kTail = QStringLiteral(u" 1230, 12:30 (ok)! \U0001F600");

// Checks the line as the toolkit lays it out in the font a text path draws it in: every stretch of digits and each
// punctuation mark of the tail is drawn by the line's face or by the face that draws the script's letters before it,
// and takes the glyphs and advances it takes alone in that face.
void ExpectTailInTheLinesFace(const QString& text, const QFont& font) {
    QTextLayout line(text, font);
    OneLine(line);
    QStringList faces = {QRawFont::fromFont(font).familyName()};
    const QList<QGlyphRun> letters = line.glyphRuns(0, text[0].isHighSurrogate() ? 2 : 1);
    if (letters.size() == 1 && platform::detail::IsFace(letters.front().rawFont()))
        faces.append(letters.front().rawFont().familyName());
    const qsizetype tail = text.size() - kTail.size();
    for (qsizetype at = tail; at < text.size();) {
        const QChar c = text[at];
        qsizetype length = 1;
        while (c.isDigit() && at + length < text.size() && text[at + length].isDigit())
            ++length;
        if (!c.isDigit() && !c.isPunct()) {
            at += length;
            continue;
        }
        const QString part = text.mid(at, length);
        SCOPED_TRACE(part.toStdString());
        const QList<QGlyphRun> runs = line.glyphRuns(int(at), int(length));
        ASSERT_EQ(runs.size(), 1);
        const QRawFont drawing = runs.front().rawFont();
        ASSERT_TRUE(platform::detail::IsFace(drawing));
        EXPECT_TRUE(faces.contains(drawing.familyName(), Qt::CaseInsensitive))
            << "drawn in " << drawing.familyName().toStdString() << ", not in " << faces.join(", ").toStdString();
        // A bracket may stand mirrored in a right-to-left run.
        const QList<quint32> glyphs = runs.front().glyphIndexes();
        QList<quint32> alone = drawing.glyphIndexesForString(part);
        if (length == 1 && glyphs != alone)
            alone = drawing.glyphIndexesForString(QString(c.mirroredChar()));
        EXPECT_EQ(glyphs, alone);
        const QList<QPointF> positions = runs.front().positions();
        const QList<QPointF> advances = drawing.advancesForGlyphIndexes(glyphs);
        for (qsizetype g = 0; g + 1 < glyphs.size() && g + 1 < positions.size(); ++g)
            EXPECT_NEAR(positions[g + 1].x() - positions[g].x(), advances[g].x(), 1.0 / 64) << "after digit " << g;
        at += length;
    }
}

// Pixels of a colour that is no grey: the text is drawn in black on white, so only the emoji's picture has them.
int ColouredPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int high = std::max({qRed(p), qGreen(p), qBlue(p)}), low = std::min({qRed(p), qGreen(p), qBlue(p)});
            n += high - low > 64;
        }
    }
    return n;
}

}  // namespace

// Every script's first letters, then digits, punctuation, a Latin word and an emoji, drawn as the chats tab draws a
// last message and the friend list a status (the GDI+ layer, one line with an ellipsis where it is cut) and as a device
// context draws a line with an ellipsis, in the program's face at the sizes those lists use: the digits and
// punctuation are the line's face's or the script's own, as they are alone, and only the emoji is drawn by the colour
// emoji family, in colour.
TEST(EmojiFamily, DrawsOnlyEmojiAfterAWordOfAnyScript) {
    ASSERT_GE(testing_support::AllScriptSamples().size(), 160u);
    const Gdiplus::FontFamily gulim(L"gulim");
    for (const testing_support::ScriptSamples& script : testing_support::AllScriptSamples()) {
        const QString text = QString::fromStdWString(script.samples.front().text) + kTail;
        for (const int em : {12, 13, 16}) {
            SCOPED_TRACE(testing::Message() << script.script << ", " << em << " px");
            {
                SCOPED_TRACE("GDI+");
                Gdiplus::StringFormat format;
                format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
                format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
                const Gdiplus::RectF box(4, 4, 560, Gdiplus::REAL(em + 2));
                Gdiplus::Font font(&gulim, Gdiplus::REAL(em), Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
                Gdiplus::Bitmap canvas(600, 30, PixelFormat32bppARGB);
                {
                    Gdiplus::Graphics g(&canvas);
                    g.Clear(Gdiplus::Color(0xFFFFFFFFu));
                    Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000u));
                    const std::wstring wide = text.toStdWString();
                    ASSERT_EQ(g.DrawString(wide.c_str(), -1, &font, box, &format, &black), Gdiplus::Ok);
                }

                Gdiplus::detail::TextLayoutRequest request;
                request.text = text;
                request.family = &gulim;
                request.emSize = em;
                request.layout = QRectF(box.X, box.Y, box.Width, box.Height);
                request.format = &format;
                const Gdiplus::detail::TextLayoutResult laid = Gdiplus::detail::LayOutText(request);
                ASSERT_EQ(laid.lines.size(), 1u);
                ASSERT_EQ(laid.lines.front().text, text) << "the line is not cut";
                ExpectTailInTheLinesFace(text, laid.font);
                EXPECT_GT(ColouredPixels(Gdiplus::detail::Access::Data(&canvas)->image), 0);
            }
            {
                SCOPED_TRACE("GDI");
                gditest::Canvas canvas(600, 30);
                const ChatFont font(canvas.dc, -em);
                SetTextColor(canvas.dc, RGB(0, 0, 0));
                RECT box{4, 4, 564, 26};
                const std::wstring wide = text.toStdWString();
                ASSERT_GT(DrawTextW(canvas.dc, wide.c_str(), int(wide.size()), &box,
                                    DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX),
                          0);
                ExpectTailInTheLinesFace(text, platform::detail::CurrentFont(canvas.dc));
                EXPECT_GT(ColouredPixels(canvas.Image()), 0);
            }
        }
    }
}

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
    if (!RunFor("LettersNoFaceIsFoundForAreDrawnAsTheToolkitDrawsThem"))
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
    PassesWithFonts(QStringLiteral("<dir>/usr/share/fonts/truetype/nanum</dir>"),
                    "LettersNoFaceIsFoundForAreDrawnAsTheToolkitDrawsThem");
}

// Run as a second process whose font configuration adds to the machine's fonts a folder of a person's own, holding a
// copy of an installed Devanagari face without its substitution table: the word keeps its conjuncts in that face's
// family and in the chat face, regular and bold, drawn by a face that has substitutions; Thaana keeps its own face.
TEST(FontFallbackHelper, ACopyWithoutSubstitutionsLeavesTheWordToAFaceWithThem) {
    if (!RunFor("ACopyWithoutSubstitutionsLeavesTheWordToAFaceWithThem"))
        GTEST_SKIP() << "run by FaceWithoutSubstitutions.IsOfferedOnlyForAScriptThatNeedsNone";
    for (const wchar_t* face : {L"Noto Sans Devanagari", L"gulim"}) {
        for (const int weight : {FW_NORMAL, FW_BOLD}) {
            for (const int height : {-13, -24}) {
                SCOPED_TRACE(testing::Message()
                             << QString::fromWCharArray(face).toStdString() << ", " << weight << ", " << height);
                gditest::Canvas canvas(10, 10);
                const ChatFont font(canvas.dc, height, weight, face);
                QTextLayout layout(kConjuncts, platform::detail::CurrentFont(canvas.dc));
                OneLine(layout);
                qsizetype glyphs = 0;
                for (const QGlyphRun& run : layout.glyphRuns()) {
                    ASSERT_TRUE(platform::detail::IsFace(run.rawFont()));
                    EXPECT_GT(SubstitutionLookups(run.rawFont()), 0) << run.rawFont().familyName().toStdString();
                    glyphs += run.glyphIndexes().size();
                }
                EXPECT_LT(glyphs, kConjuncts.size()) << "the conjuncts are formed";
            }
        }
    }
    gditest::Canvas canvas(10, 10);
    const ChatFont font(canvas.dc);
    QTextLayout layout(QString::fromStdWString(kThaana), platform::detail::CurrentFont(canvas.dc));
    OneLine(layout);
    ASSERT_EQ(layout.glyphRuns().size(), 1);
    ASSERT_TRUE(platform::detail::IsFace(layout.glyphRuns().front().rawFont()));
    EXPECT_EQ(layout.glyphRuns().front().rawFont().familyName(), QStringLiteral("Noto Sans Thaana"));
}

// A face of a script that needs substitutions, without its table (a subset, or a damaged copy in a person's own
// fonts), is not offered to the toolkit without one: the toolkit refuses it, and the script's words keep their
// conjuncts.
TEST(FaceWithoutSubstitutions, IsOfferedOnlyForAScriptThatNeedsNone) {
    QFile installed(QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    QByteArray copy = installed.readAll();
    // Renamed in the table directory, the substitution table is no longer found by any reader; the new name sorts
    // where the old one did, so the directory stays in order.
    ASSERT_GE(copy.size(), 12);
    const quint16 tables = qFromBigEndian<quint16>(copy.constData() + 4);
    ASSERT_GE(copy.size(), 12 + 16 * tables);
    bool renamed = false;
    for (int k = 0; k < tables; ++k) {
        char* tag = copy.data() + 12 + 16 * k;
        if (std::memcmp(tag, "GSUB", 4) == 0) {
            std::memcpy(tag, "GSUA", 4);
            renamed = true;
        }
    }
    ASSERT_TRUE(renamed);
    QTemporaryDir fonts;
    ASSERT_TRUE(fonts.isValid());
    QFile written(fonts.filePath(QStringLiteral("NotoSansDevanagari-Regular.ttf")));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    ASSERT_EQ(written.write(copy), copy.size());
    written.close();
    PassesWithFonts(
        QStringLiteral("<include ignore_missing=\"no\">/etc/fonts/fonts.conf</include><dir>%1</dir>").arg(fonts.path()),
        "ACopyWithoutSubstitutionsLeavesTheWordToAFaceWithThem");
}
