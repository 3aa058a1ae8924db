// Logical fonts over QFont: face substitution, the two meanings of a font height, and text measurement.
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/gdi/FontFamily.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/ScriptFaces.h"
#include "platform/gdi/TextShaper.h"
#include "platform/gdi/VisualLine.h"

using namespace platform::detail;

namespace {

constexpr int kDefaultCharacterHeight = 12;
constexpr int kMaxPixelSize = 2048;

struct Substitution {
    const char16_t* face;
    const char* family;
};

// The platform's faces the program names, and the fonts this system ships for them.
const Substitution kSubstitutions[] = {
    {u"gulim", "NanumGothic"},          {u"dotum", "NanumGothic"},     {u"굴림", "NanumGothic"},
    {u"돋움", "NanumGothic"},           {u"Gulim", "NanumGothic"},     {u"Dotum", "NanumGothic"},
    {u"GulimChe", "NanumGothic"},       {u"DotumChe", "NanumGothic"},  {u"굴림체", "NanumGothic"},
    {u"돋움체", "NanumGothic"},         {u"Tahoma", "NanumGothic"},    {u"MS Shell Dlg", "NanumGothic"},
    {u"MS Shell Dlg 2", "NanumGothic"}, {u"Arial", "Liberation Sans"},
};

// Neither font has emoji. Named after them, the colour emoji font takes the emoji they lack before the desktop's own
// choice does, which may be a font with a few monochrome symbols or none at all. The program's face name comes first,
// so both stand as fallbacks of whichever face draws a run: where the toolkit takes a script's own face for a script
// the font cannot shape, the digits, punctuation and spaces that face lacks come from the font, and the emoji font
// draws only what neither has.
constexpr char kEmojiFamily[] = "Noto Color Emoji";

QString FaceOf(const LOGFONTW& lf) {
    std::size_t n = 0;
    while (n < LF_FACESIZE && lf.lfFaceName[n] != 0)
        ++n;
    return QString::fromWCharArray(lf.lfFaceName, static_cast<qsizetype>(n));
}

}  // namespace

void platform::InstallFontSubstitutions() {
    RegisterRefusedScriptFaces();
    static std::once_flag once;
    std::call_once(once, [] {
        const QString emoji = QString::fromLatin1(kEmojiFamily);
        for (const Substitution& s : kSubstitutions)
            QFont::insertSubstitutions(QString::fromUtf16(s.face), {QString::fromLatin1(s.family), emoji});
    });
}

QString platform::detail::EmojiFamily() {
    return QString::fromLatin1(kEmojiFamily);
}

std::wstring platform::FontFamilyInUse(const std::wstring& face) {
    if (!qGuiApp || face.empty())
        return face;
    platform::InstallFontSubstitutions();
    QFont font;
    font.setFamily(QString::fromStdWString(face));
    return QFontInfo(font).family().toStdWString();
}

QFont platform::detail::FontFromLogFont(const LOGFONTW& lf) {
    platform::InstallFontSubstitutions();
    QString face = FaceOf(lf);
    if (face.isEmpty())
        face = QStringLiteral("gulim");
    QFont font;
    font.setFamily(face);
    font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight, 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // The platform's text output does not kern; measuring and drawing agree on that.
    font.setKerning(false);
    if (lf.lfQuality == NONANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::NoAntialias);

    // A negative height is the character height (the em), a positive one the cell height (ascent + descent).
    int pixels = kDefaultCharacterHeight;
    if (lf.lfHeight < 0) {
        pixels = -static_cast<int>(std::max<LONG>(lf.lfHeight, -kMaxPixelSize));
    } else if (lf.lfHeight > 0) {
        pixels = std::min<int>(lf.lfHeight, kMaxPixelSize);
        if (qGuiApp) {
            constexpr int kReference = 256;
            QFont reference(font);
            reference.setPixelSize(kReference);
            QFontMetricsF fm(reference);
            const qreal cell = fm.ascent() + fm.descent();
            if (cell > 0)
                pixels = std::max(1, static_cast<int>(std::lround(pixels * kReference / cell)));
        }
    }
    font.setPixelSize(std::max(1, pixels));
    if (lf.lfWidth > 0 && qGuiApp) {
        const int average = QFontMetrics(font).averageCharWidth();
        if (average > 0)
            font.setStretch(std::clamp<int>(static_cast<int>(lf.lfWidth * 100 / average), 1, 4000));
    }
    return font;
}

void GdiFont::Set(const LOGFONTW& lf) {
    logFont = lf;
    font = FontFromLogFont(lf);
    shaper = TextShaper::Of(font);
}

HFONT CreateFontIndirectW(const LOGFONTW* logFont) {
    if (!logFont)
        return nullptr;
    LOGFONTW lf = *logFont;
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    auto* font = new GdiFont;
    font->Set(lf);
    return font;
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR faceName) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic != 0);
    lf.lfUnderline = static_cast<BYTE>(underline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName)
        std::wcsncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* tm) {
    if (!IsLiveDc(dc) || !tm)
        return FALSE;
    const QFont& font = CurrentFont(dc);
    QFontMetrics fm(font);
    const GdiFont* gdiFont = FontOf(dc->state.font);
    const LOGFONTW& lf = gdiFont ? gdiFont->logFont : FontOf(DefaultGuiFont())->logFont;
    *tm = TEXTMETRICW{};
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    tm->tmHeight = fm.ascent() + fm.descent();
    tm->tmInternalLeading = std::max(0, tm->tmHeight - font.pixelSize());
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    tm->tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    const bool fixed = QFontInfo(font).fixedPitch();
    tm->tmPitchAndFamily =
        static_cast<BYTE>(TMPF_VECTOR | TMPF_TRUETYPE | (fixed ? 0 : TMPF_FIXED_PITCH) | (lf.lfPitchAndFamily & 0xF0));
    tm->tmCharSet = lf.lfCharSet;
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
    if (!IsLiveDc(dc) || !size || count < 0 || (!text && count > 0))
        return FALSE;
    QFontMetrics fm(CurrentFont(dc));
    size->cx = count > 0 ? CurrentShaper(dc).Advance(QString::fromWCharArray(text, count)) : 0;
    size->cy = fm.ascent() + fm.descent();
    return TRUE;
}

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
    if (!IsLiveDc(dc) || !size || count < 0 || (!text && count > 0))
        return FALSE;
    const QFont& font = CurrentFont(dc);
    QFontMetrics fm(font);
    const QString s = QString::fromWCharArray(text, count);
    int fitted = 0;
    const auto extentAt = [&](int i, int x) {
        if (dx)
            dx[i] = x;
        if (x <= maxExtent && fitted == i)
            fitted = i + 1;
    };
    if (std::any_of(text, text + count, [](wchar_t c) { return ReadsRightToLeft(char32_t(c)); })) {
        // Extents are logical: each grows by the width of the cluster its character ends, shaped in its run, so a
        // right-to-left text is measured from its first character as a left-to-right one is. The characters of a
        // cluster before its last take the extent before it.
        const VisualLine line(font, s, -1, VisualLine::Use::Measure);
        const std::vector<qsizetype>& ends = line.Ends();
        const std::vector<int> extents = line.Extents();
        std::size_t cluster = 0;
        qsizetype unit = 0;
        for (int i = 0; i < count; ++i) {
            // A wide character that is no character on its own stands for itself in one unit.
            const char32_t c = char32_t(text[i]);
            unit += c > 0xFFFF && c <= 0x10FFFF ? 2 : 1;
            while (cluster < ends.size() && ends[cluster] < unit)
                ++cluster;
            const bool endsCluster = cluster < ends.size() && ends[cluster] == unit;
            extentAt(i, extents[std::min(cluster + (endsCluster ? 1 : 0), extents.size() - 1)]);
        }
    } else {
        // Positions are read per wide character; characters outside the basic plane take two UTF-16 units. The text
        // reads on from each line of the layout to the next, each starting where the one before ends.
        QTextLayout layout(s, font);
        const std::vector<QTextLine> lines = UnwrappedLines(layout);
        std::size_t l = 0;
        qreal before = 0;  // where the line stands from the text's start
        qsizetype unit = 0;
        for (int i = 0; i < count && !lines.empty(); ++i) {
            unit += (static_cast<char32_t>(text[i]) > 0xFFFF) ? 2 : 1;
            for (; l + 1 < lines.size() && unit > lines[l].textStart() + lines[l].textLength(); ++l)
                before += lines[l].cursorToX(lines[l].textStart() + lines[l].textLength()) -
                          lines[l].cursorToX(lines[l].textStart());
            const QTextLine& line = lines[l];
            extentAt(i, int(std::lround(before + line.cursorToX(int(unit)) - line.cursorToX(line.textStart()))));
        }
    }
    if (fit)
        *fit = fitted;
    size->cx = count > 0 ? CurrentShaper(dc).Advance(s) : 0;
    size->cy = fm.ascent() + fm.descent();
    return TRUE;
}

int GetTextFaceW(HDC dc, int count, LPWSTR face) {
    if (!IsLiveDc(dc))
        return 0;
    const GdiFont* gdiFont = FontOf(dc->state.font);
    const LOGFONTW& lf = gdiFont ? gdiFont->logFont : FontOf(DefaultGuiFont())->logFont;
    const int length = static_cast<int>(std::wcslen(lf.lfFaceName));
    if (!face)
        return length + 1;
    if (count <= 0)
        return 0;
    const int n = std::min(length, count - 1);
    std::wmemcpy(face, lf.lfFaceName, static_cast<std::size_t>(n));
    face[n] = 0;
    return n;
}
