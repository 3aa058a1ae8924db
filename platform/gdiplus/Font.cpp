/*
 * Resolves family names to fonts in Qt's database and turns sizes, styles and units into Qt fonts
 * and line measurements. A FontFamily keeps the name asked for beside the system family found
 * after substitution, and the metrics and QtFont work from the latter. Font constructors settle on
 * a family, falling back to generic sans-serif, and keep the size in its own unit until EmPixels
 * converts it. Heights come from design metrics cached per family and bold or italic style.
 * Failures stay in a per-object status that GetLastStatus hands out once and then resets.
 */
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QRawFont>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/FontFace.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdiplus/Internal.h"

namespace Gdiplus {

namespace {

bool SystemHasFamily(const QString& family) {
    return !family.isEmpty() && QFontDatabase::hasFamily(family);
}

// The candidates are tried in the order given, so the first installed one wins. With none
// installed the answer is the family of Qt's own system font, which need not be on the list.
QString FirstInstalled(std::initializer_list<const char*> candidates, QFontDatabase::SystemFont fallback) {
    for (const char* c : candidates) {
        if (SystemHasFamily(QString::fromLatin1(c)))
            return QString::fromLatin1(c);
    }
    return QFontDatabase::systemFont(fallback).family();
}

std::wstring ToWide(const QString& s) {
    return s.toStdWString();
}

// Application fonts are added to Qt's font database one at a time.
std::mutex g_privateMutex;

// Pixels in one unit at the given resolution. A point is 1/72 inch, so 12 points at 96 dpi make 12
// * 96 / 72 = 16 pixels. World, display and pixel units share the default factor of 1.
REAL UnitToPixels(Unit unit, REAL dpi) {
    switch (unit) {
        case UnitPoint:
            return dpi / 72.0f;
        case UnitInch:
            return dpi;
        case UnitDocument:
            return dpi / 300.0f;
        case UnitMillimeter:
            return dpi / 25.4f;
        default:
            return 1.0f;
    }
}

// Font design metrics, read from the font at a size of one em in design units.
struct DesignMetrics {
    // These defaults are what callers get for a family without a usable face. They keep em above
    // zero, so ratios such as line spacing per em still come out sensible.
    int em = 2048;
    int ascent = 1854;
    int descent = 434;
    int lineGap = 67;
};

// Answers from the cache when it can, otherwise opens the face and measures it. An unavailable
// family gets the default metrics without touching the cache.
DesignMetrics MetricsOf(const FontFamily& family, INT style) {
    DesignMetrics m;
    if (family.SystemFamily().empty())
        return m;
    // Reading a font's tables is not free and the answer never changes.
    static std::mutex mutex;
    static std::map<std::pair<std::wstring, int>, DesignMetrics> cache;
    // Underline and strikeout do not change the face, so they are masked out and those styles
    // share the entry of the plain, bold or italic face.
    const auto key = std::make_pair(family.SystemFamily(), int(style & FontStyleBoldItalic));
    {
        // The lock covers the lookup but not the font work below. Two threads may therefore
        // measure the same face at once; both store equal values, so the later write changes
        // nothing.
        std::lock_guard<std::mutex> lock(mutex);
        auto found = cache.find(key);
        if (found != cache.end())
            return found->second;
    }
    qreal scale = 1;
    // The size of 100 serves just to obtain the face and is replaced below; the scale that QtFont
    // reports for it is not used.
    QFont font = detail::QtFont(family, style, 100, &scale);
    QRawFont raw = QRawFont::fromFont(font);
    // Returned without being cached, so a face that cannot be opened now is tried again on the
    // next call.
    if (!platform::detail::IsFace(raw))
        return m;
    m.em = int(raw.unitsPerEm());
    // With the pixel size set to the em, one pixel equals one design unit, so the ascent, descent
    // and leading read next are already in design units.
    raw.setPixelSize(m.em);
    m.ascent = int(std::lround(raw.ascent()));
    m.descent = int(std::lround(raw.descent()));
    m.lineGap = int(std::lround(raw.leading()));
    std::lock_guard<std::mutex> lock(mutex);
    cache[key] = m;
    return m;
}

}  // namespace

namespace detail {

// Line spacing as a multiple of the em size. With the default metrics it is (1854 + 434 + 67) /
// 2048, about 1.15.
qreal LineSpacingPerEm(const FontFamily& family, INT style) {
    const DesignMetrics m = MetricsOf(family, style);
    return qreal(m.ascent + m.descent + m.lineGap) / std::max(1, m.em);
}

// World units have no fixed pixel size, and 0 marks that. Callers that may pass UnitWorld must
// test for a positive factor before dividing, as Font::GetHeight does.
REAL PixelsPerUnit(Unit unit, REAL dpi) {
    if (unit == UnitWorld)
        return 0;
    if (unit == UnitDisplay || unit == UnitPixel)
        return 1.0f;
    return UnitToPixels(unit, dpi);
}

QFont QtFont(const FontFamily& family, INT style, REAL emPixels, qreal* scale) {
    QFont font;
    // As a face of the device contexts, the family falls back to the colour emoji font for the emoji it lacks
    // before the desktop's own choice, which may draw some emoji in black and white. The toolkit refuses the face for
    // the scripts it shapes with substitution rules and takes the script's own face for such a run, whose fallbacks
    // start with the families after the first. Named there again, the face gives the run the digits, punctuation and
    // spaces the script's face lacks (Khmer, Thaana, Syriac), as a device context's face does, and the emoji font
    // only what neither has. Where the face draws the run itself, it is the face already tried and changes nothing.
    const QString face = QString::fromStdWString(family.SystemFamily());
    font.setFamilies({face, face, platform::detail::EmojiFamily()});
    // Qt takes whole pixel sizes, so the size is rounded and the remainder goes out through scale,
    // which must not be null. For 13.4 pixels the font gets 13 and the scale is 13.4 / 13, about
    // 1.031; the caller has to apply it. Sizes that round to 0 use 1 pixel and a scale below 1.
    const int pixels = std::max(1, int(std::lround(emPixels)));
    font.setPixelSize(pixels);
    *scale = std::fabs(emPixels - pixels) < 1e-3 ? 1.0 : emPixels / pixels;
    font.setBold((style & FontStyleBold) != 0);
    font.setItalic((style & FontStyleItalic) != 0);
    font.setUnderline((style & FontStyleUnderline) != 0);
    font.setStrikeOut((style & FontStyleStrikeout) != 0);
    // The platform's text does not kern.
    font.setKerning(false);
    return font;
}

// A negative length means the text ends at its terminating zero. Null text gives a null string
// whatever the length.
QString ToQString(const WCHAR* text, INT length) {
    if (!text)
        return QString();
    if (length < 0)
        length = INT(std::wcslen(text));
    return QString::fromWCharArray(text, length);
}

}  // namespace detail

// ---- FontCollection ----

std::vector<std::wstring> FontCollection::Families() const {
    // Lists the whole Qt database, which includes fonts added at run time. PrivateFontCollection
    // overrides this, and the counting and listing methods work through the override.
    std::vector<std::wstring> result;
    for (const QString& f : QFontDatabase::families())
        result.push_back(ToWide(f));
    return result;
}

INT FontCollection::GetFamilyCount() const {
    return INT(Families().size());
}

// Writes at most numSought families and leaves later array elements untouched. numFound receives
// the number written, not the number available: with five families and room for three it is 3.
Status FontCollection::GetFamilies(INT numSought, FontFamily* gpfamilies, INT* numFound) const {
    if (!gpfamilies || !numFound || numSought < 0) {
        lastResult_ = InvalidParameter;
        return InvalidParameter;
    }
    const std::vector<std::wstring> all = Families();
    INT n = 0;
    for (const std::wstring& name : all) {
        if (n >= numSought)
            break;
        gpfamilies[n++] = FontFamily(name.c_str());
    }
    *numFound = n;
    return Ok;
}

// Reading the status resets it, so a second call returns Ok. Successful calls do not clear an
// earlier failure; it stays until it is read here.
Status FontCollection::GetLastStatus() const {
    Status s = lastResult_;
    lastResult_ = Ok;
    return s;
}

// Adds the file to the application-wide database, then records the family names found in it, which
// is what this collection lists. One file may hold several families.
Status PrivateFontCollection::AddFontFile(const WCHAR* filename) {
    if (!filename)
        return lastResult_ = InvalidParameter;
    std::lock_guard<std::mutex> lock(g_privateMutex);
    const int id = QFontDatabase::addApplicationFont(QString::fromWCharArray(filename));
    if (id < 0)
        return lastResult_ = FileNotFound;
    for (const QString& f : QFontDatabase::applicationFontFamilies(id))
        added_.push_back(ToWide(f));
    return Ok;
}

Status PrivateFontCollection::AddMemoryFont(const VOID* memory, INT length) {
    if (!memory || length <= 0)
        return lastResult_ = InvalidParameter;
    std::lock_guard<std::mutex> lock(g_privateMutex);
    // QByteArray copies the bytes here, so the caller may release its memory as soon as the call
    // returns.
    const int id =
        QFontDatabase::addApplicationFontFromData(QByteArray(static_cast<const char*>(memory), qsizetype(length)));
    if (id < 0)
        return lastResult_ = GenericError;
    for (const QString& f : QFontDatabase::applicationFontFamilies(id))
        added_.push_back(ToWide(f));
    return Ok;
}

std::vector<std::wstring> PrivateFontCollection::Families() const {
    return added_;
}

// ---- FontFamily ----

FontFamily::FontFamily() = default;

// The collection argument is ignored: names are looked up in the whole database. The name is
// stored before the lookup, so GetFamilyName can report it even when no such family is installed.
FontFamily::FontFamily(const WCHAR* name, const FontCollection*) {
    if (!name || !*name) {
        lastResult_ = InvalidParameter;
        return;
    }
    name_ = name;
    // The same substitutions as GDI fonts: "gulim", "dotum", "굴림", "돋움", "Tahoma" -> NanumGothic, "Arial" ->
    // Liberation Sans.
    platform::InstallFontSubstitutions();
    // Gives the first substitute registered for the name, or the name itself when there is none,
    // so the substitutions must be installed before this line. Spaces are trimmed for the lookup
    // alone; name_ keeps them.
    const QString system = QFont::substitute(QString::fromWCharArray(name).trimmed());
    if (SystemHasFamily(system)) {
        system_ = ToWide(system);
    } else {
        lastResult_ = FontFamilyNotFound;
    }
}

// Built on the first call and kept for the life of the program, so callers may hold the pointer
// but must not delete it. The fields are filled directly, bypassing the name constructor and its
// substitutions.
const FontFamily* FontFamily::GenericSansSerif() {
    static const FontFamily* family = [] {
        auto* f = new FontFamily();
        f->system_ =
            ToWide(FirstInstalled({"Liberation Sans", "DejaVu Sans", "NanumGothic"}, QFontDatabase::GeneralFont));
        f->name_ = f->system_;
        return f;
    }();
    return family;
}

const FontFamily* FontFamily::GenericSerif() {
    static const FontFamily* family = [] {
        auto* f = new FontFamily();
        f->system_ =
            ToWide(FirstInstalled({"Liberation Serif", "DejaVu Serif", "NanumMyeongjo"}, QFontDatabase::GeneralFont));
        f->name_ = f->system_;
        return f;
    }();
    return family;
}

// Unlike the other two generic families, the last resort is the system's fixed-pitch font, so text
// set in columns keeps its alignment.
const FontFamily* FontFamily::GenericMonospace() {
    static const FontFamily* family = [] {
        auto* f = new FontFamily();
        f->system_ = ToWide(
            FirstInstalled({"Liberation Mono", "DejaVu Sans Mono", "NanumGothicCoding"}, QFontDatabase::FixedFont));
        f->name_ = f->system_;
        return f;
    }();
    return family;
}

// The buffer must hold LF_FACESIZE characters. A 40-character name is cut to 31 plus the
// terminating zero. The name is written even when the status returned is FontFamilyNotFound.
Status FontFamily::GetFamilyName(WCHAR name[LF_FACESIZE], LANGID) const {
    if (!name)
        return lastResult_ = InvalidParameter;
    const size_t n = std::min<size_t>(name_.size(), LF_FACESIZE - 1);
    std::wmemcpy(name, name_.c_str(), n);
    name[n] = L'\0';
    return system_.empty() ? (lastResult_ = FontFamilyNotFound) : Ok;
}

FontFamily* FontFamily::Clone() const {
    return new FontFamily(*this);
}

BOOL FontFamily::IsAvailable() const {
    return system_.empty() ? FALSE : TRUE;
}

BOOL FontFamily::IsStyleAvailable(INT) const {
    // Missing bold and italic faces are synthesised, so every style draws.
    return IsAvailable();
}

UINT16 FontFamily::GetEmHeight(INT style) const {
    return UINT16(MetricsOf(*this, style).em);
}
UINT16 FontFamily::GetCellAscent(INT style) const {
    return UINT16(MetricsOf(*this, style).ascent);
}
UINT16 FontFamily::GetCellDescent(INT style) const {
    return UINT16(MetricsOf(*this, style).descent);
}
UINT16 FontFamily::GetLineSpacing(INT style) const {
    const DesignMetrics m = MetricsOf(*this, style);
    return UINT16(m.ascent + m.descent + m.lineGap);
}

Status FontFamily::GetLastStatus() const {
    Status s = lastResult_;
    lastResult_ = Ok;
    return s;
}

// ---- Font ----

Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit) : style_(style), unit_(unit) {
    // The size is stored before the checks, so GetSize still reports what was asked for on a
    // refused font. The family then stays empty, which makes IsAvailable false.
    size_ = emSize;
    if (!family || emSize <= 0 || unit == UnitDisplay) {
        lastResult_ = InvalidParameter;
        return;
    }
    family_ = family->IsAvailable() ? *family : *FontFamily::GenericSansSerif();
}

Font::Font(const WCHAR* familyName, REAL emSize, INT style, Unit unit, const FontCollection* collection)
    : style_(style), unit_(unit) {
    size_ = emSize;
    if (emSize <= 0 || unit == UnitDisplay) {
        lastResult_ = InvalidParameter;
        return;
    }
    // A null or empty name also gives an unavailable family, so it ends in the generic one below
    // with the status left Ok.
    FontFamily family(familyName, collection);
    if (family.IsAvailable()) {
        family_ = family;
    } else {
        // A missing family draws with the generic sans-serif family and is not an error.
        family_ = *FontFamily::GenericSansSerif();
    }
}

// Shared by the device-context constructors. The sign of lfHeight decides how the size is read:
// negative is the em size, positive the cell height, and zero asks for a default. The result is in
// pixels.
void Font::InitFromLogFont(const LOGFONTW& lf, REAL cellPixels) {
    FontFamily family(lf.lfFaceName[0] ? lf.lfFaceName : L"Tahoma");
    family_ = family.IsAvailable() ? family : *FontFamily::GenericSansSerif();
    // GDI weights run on a scale, while a style has a single bold flag: 600 and above becomes
    // bold, so 500 stays regular.
    style_ = (lf.lfWeight >= 600 ? FontStyleBold : 0) | (lf.lfItalic ? FontStyleItalic : 0) |
             (lf.lfUnderline ? FontStyleUnderline : 0) | (lf.lfStrikeOut ? FontStyleStrikeout : 0);
    unit_ = UnitPixel;
    if (lf.lfHeight < 0) {
        size_ = REAL(-lf.lfHeight);
    } else if (lf.lfHeight > 0) {
        // A positive height is the cell height (ascent plus descent); the em is the part of it the font's design
        // gives to the em square.
        const DesignMetrics m = MetricsOf(family_, style_);
        // With the default metrics a cell height of 20 gives 20 * 2048 / (1854 + 434), an em of
        // about 17.9 pixels.
        size_ = REAL(lf.lfHeight) * m.em / std::max(1, m.ascent + m.descent);
    } else {
        // Uses the pixel size of the existing GDI font when the caller passed one. Zero, or the -1
        // Qt reports for fonts sized in points, falls back to 12.
        size_ = cellPixels > 0 ? cellPixels : 12.0f;
    }
}

Font::Font(HDC hdc, const LOGFONTW* logfont) {
    if (!logfont) {
        lastResult_ = InvalidParameter;
        return;
    }
    InitFromLogFont(*logfont, 0);
}

Font::Font(HDC hdc, const HFONT hfont) {
    GdiFont* gdi = platform::detail::FontOf(hfont);
    if (!gdi) {
        lastResult_ = InvalidParameter;
        return;
    }
    InitFromLogFont(gdi->logFont, REAL(gdi->font.pixelSize()));
}

// Tries the font selected into the device context, then the default GUI font, then a fixed
// 12-pixel description. The context must be known to be live before its state is read.
Font::Font(HDC hdc) {
    GdiFont* gdi = platform::detail::IsLiveDc(hdc) ? platform::detail::FontOf(hdc->state.font) : nullptr;
    if (!gdi)
        gdi = platform::detail::FontOf(platform::detail::DefaultGuiFont());
    if (gdi) {
        InitFromLogFont(gdi->logFont, REAL(gdi->font.pixelSize()));
        return;
    }
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfWeight = 400;
    std::wcscpy(lf.lfFaceName, L"gulim");
    InitFromLogFont(lf, 0);
}

Font* Font::Clone() const {
    auto* copy = new Font(&family_, size_, style_, unit_);
    // The constructor marks a font of size zero as invalid; a copy starts with an Ok status
    // regardless.
    copy->lastResult_ = Ok;
    return copy;
}

BOOL Font::IsAvailable() const {
    return family_.IsAvailable() && size_ > 0 ? TRUE : FALSE;
}

Status Font::GetFamily(FontFamily* family) const {
    if (!family)
        return lastResult_ = InvalidParameter;
    *family = family_;
    return Ok;
}

// A size in world units passes through unchanged, since the transform that scales it belongs to
// the graphics. Otherwise 10.5 points at 96 dpi give 14 pixels.
REAL Font::EmPixels(REAL dpi) const {
    return unit_ == UnitWorld ? size_ : size_ * UnitToPixels(unit_, dpi);
}

REAL Font::GetHeight(REAL dpi) const {
    if (!IsAvailable())
        return 0;
    const DesignMetrics m = MetricsOf(family_, style_);
    return EmPixels(dpi) * REAL(m.ascent + m.descent + m.lineGap) / REAL(std::max(1, m.em));
}

REAL Font::GetHeight(const Graphics* graphics) const {
    if (!graphics)
        return GetHeight(96.0f);
    const REAL pixels = GetHeight(graphics->GetDpiY());
    const REAL perUnit = detail::PixelsPerUnit(graphics->GetPageUnit(), graphics->GetDpiY()) * graphics->GetPageScale();
    // Pixels are divided back into page units: at 96 dpi with points as the page unit, 18.4 pixels
    // become 13.8. Without a usable factor the pixel value is returned.
    return perUnit > 0 ? pixels / perUnit : pixels;
}

Status Font::GetLogFontW(const Graphics*, LOGFONTW* lf) const {
    if (!lf)
        return lastResult_ = InvalidParameter;
    std::memset(lf, 0, sizeof(*lf));
    // The negative sign marks an em height, so InitFromLogFont reads the same size back. 12 points
    // become -16, taken at the default 96 dpi whatever graphics was passed.
    lf->lfHeight = -LONG(std::lround(EmPixels()));
    lf->lfWeight = (style_ & FontStyleBold) ? 700 : 400;
    lf->lfItalic = (style_ & FontStyleItalic) ? 1 : 0;
    lf->lfUnderline = (style_ & FontStyleUnderline) ? 1 : 0;
    lf->lfStrikeOut = (style_ & FontStyleStrikeout) ? 1 : 0;
    lf->lfCharSet = 1;  // DEFAULT_CHARSET
    family_.GetFamilyName(lf->lfFaceName);
    return Ok;
}

Status Font::GetLastStatus() const {
    Status s = lastResult_;
    lastResult_ = Ok;
    return s;
}

}  // namespace Gdiplus
