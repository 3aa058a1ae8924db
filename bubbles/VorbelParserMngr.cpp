#include "bubbles/VorbelParserMngr.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

#include "bubbles/BubbleMarkup.h"
#include "bubbles/VorbelListCtrl.h"
#include "core/FileIcon.h"
#include "core/ImageFiles.h"
#include "core/ImageFitting.h"
#include "core/PathParts.h"
#include "core/TextDrawing.h"
#include "platform/base/TextBoundaries.h"
#include "platform/base/TextDirection.h"
#include "ui/ResManager.h"

namespace {

// A run numbers its style, and the start of a text of several characters, in 16 bits.
constexpr std::size_t kMaxRuns = 0xFFFF;

constexpr wchar_t kPictureExtensions[] = L"*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.tif;*.ico;*.vorbelthumb;";

// Extents of single characters per font, shared by every engine: text is measured one character at a time on
// every layout, so a long history would otherwise ask the font system the same question over and over.
using CharExtents = std::unordered_map<std::wstring, CSize>;
std::unordered_map<std::wstring, CharExtents>& ExtentCache() {
    static std::unordered_map<std::wstring, CharExtents> cache;
    return cache;
}

// Extents of the pieces of words shaped in each font, by direction, context and text, shared by every engine in the
// same way: the words of a chat come back again and again, and shaping them is what laying out right-to-left and
// joining text costs.
using ShapedExtents = std::unordered_map<std::wstring, std::vector<int>>;
std::unordered_map<std::wstring, ShapedExtents>& ShapedCache() {
    static std::unordered_map<std::wstring, ShapedExtents> cache;
    return cache;
}

std::wstring FontDescriptor(const LOGFONTW& lf) {
    wchar_t head[96];
    std::swprintf(head, 96, L"%ld/%ld/%d/%d/%d/", static_cast<long>(lf.lfHeight), static_cast<long>(lf.lfWeight),
                  lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut);
    std::wstring face(lf.lfFaceName, wcsnlen(lf.lfFaceName, 32));
    return head + face;
}

bool CurrentLogFont(CDC* dc, LOGFONTW* lf) {
    CFont* font = dc ? dc->GetCurrentFont() : nullptr;
    return font && font->GetLogFont(lf);
}

bool SameLogFont(const LOGFONTW& a, const LOGFONTW& b) {
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfQuality == b.lfQuality && wcsncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

bool Inside(const CRect& inner, const CRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool InAnyArea(const CRect& rect, const CBubbleHitAreas& areas) {
    return std::any_of(areas.begin(), areas.end(), [&](const tagBubbleHitArea& a) { return Inside(rect, a.rect); });
}

bool Contains(const CRect& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

std::wstring LowerExtension(const std::wstring& path) {
    std::wstring ext = GetFileExtension(CString(path.c_str())).GetString();
    return CVorbelParser::Lower(ext);
}

// The picture of the file, decoded no larger than it takes to cover coverW x coverH (0: at its own size).
Gdiplus::Image* LoadPicture(const std::wstring& path, UINT coverW = 0, UINT coverH = 0, UINT* fullW = nullptr,
                            UINT* fullH = nullptr) {
    Gdiplus::Image* image = Gdiplus::Image::FromFileToCover(path.c_str(), coverW, coverH, fullW, fullH);
    if (image && image->GetLastStatus() != Gdiplus::Ok) {
        delete image;
        return nullptr;
    }
    return image;
}

}  // namespace

// ---- Run records ----

LOGFONTW tagBubbleStyle::MakeLogFont(CDC* dc) const {
    LOGFONTW lf{};
    CFont* font = dc ? dc->GetCurrentFont() : nullptr;
    if (!font || !font->GetLogFont(&lf))
        return LOGFONTW{};
    lf.lfWeight = bold ? 700 : weight;
    lf.lfItalic = static_cast<BYTE>(italic ? 1 : italicDefault);
    lf.lfUnderline = static_cast<BYTE>(IsUnderlined() ? 1 : underlineDefault);
    lf.lfStrikeOut = static_cast<BYTE>(strike ? 1 : strikeDefault);
    return lf;
}

COLORREF tagBubbleStyle::GetTextColor(const CRect& rect, const CBubbleHitAreas& hover) const {
    if (!isLink && !isUrl)
        return color;
    return InAnyArea(rect, hover) ? RGB(255, 0, 0) : RGB(0, 0, 255);
}

Gdiplus::Image* tagBubbleStyle::GetButtonImage(const CRect& rect, const CBubbleHitAreas& hover) const {
    if (!isButton || !button)
        return nullptr;
    if (InAnyArea(rect, hover)) {
        if (Gdiplus::Image* over = CVorbelListCtrl::LookupImage(CString(button->over.c_str())))
            return over;
    }
    return CVorbelListCtrl::LookupImage(CString(button->normal.c_str()));
}

// ---- Construction and source ----

CVorbelParserMngr::CVorbelParserMngr() {
    NormalizeMarkup(std::wstring());
}

CVorbelParserMngr::~CVorbelParserMngr() {
    Clear();
}

void CVorbelParserMngr::Clear() {
    m_layoutKept = false;
    m_bidi = false;
    m_words.clear();
    m_wordWidths.clear();
    m_wordsMeasured = false;
    m_pieces.clear();
    m_runs.clear();
    m_styles.clear();
    m_runText.clear();
    m_emoticonCount = m_imageCount = m_buttonCount = m_progressCount = m_labelCount = m_ruleCount = 0;
    for (CVorbelParser* parser : std::initializer_list<CVorbelParser*>{
             &m_align, &m_bold, &m_italic, &m_underline, &m_strike, &m_link, &m_http, &m_textColor, &m_emoticon,
             &m_image, &m_button, &m_progress, &m_label, &m_horizon})
        parser->Release();
    m_images.clear();
    m_buttons.clear();
    for (auto& [ext, entry] : m_iconCache)
        ::DestroyIcon(entry.icon);
    m_iconCache.clear();
    m_linkAreas.clear();
    m_urlAreas.clear();
    m_buttonAreas.clear();
    m_imageAreas.clear();
    m_hoverAreas.clear();
    DeleteFonts();
}

void CVorbelParserMngr::NormalizeMarkup(const std::wstring& text) {
    std::wstring source = text;
    // Line-break tags and tabs are markup's own; entities stay until the text around tags is read.
    if (m_markup && !source.empty()) {
        for (const wchar_t* tag : {L"</P>", L"</p>", L"</div>", L"</DIV>", L"<br>", L"<BR>"}) {
            const std::size_t n = std::char_traits<wchar_t>::length(tag);
            for (std::size_t at = source.find(tag); at != std::wstring::npos; at = source.find(tag, at + 2))
                source.replace(at, n, L"\r\n");
        }
        std::replace(source.begin(), source.end(), L'\t', L' ');
    }
    m_source = std::move(source);
    m_checkedPicture.clear();
    m_checkedPictureAllowed = false;
    Clear();
    for (CVorbelParser* parser : std::initializer_list<CVorbelParser*>{
             &m_align, &m_bold, &m_italic, &m_underline, &m_strike, &m_link, &m_http, &m_textColor, &m_emoticon,
             &m_image, &m_button, &m_progress, &m_label, &m_horizon})
        parser->Reset();
}

void CVorbelParserMngr::InitStyle(tagBubbleStyle& style) const {
    style.itemNumber = m_itemNumber;
    style.owner = m_owner;
    if (!style.hasColor)
        style.color = m_defaultColor;
    if (m_defaultBackground >= 0) {
        style.backgroundColor = static_cast<COLORREF>(m_defaultBackground);
        style.hasBackground = 1;
    }
    style.weight = m_defaultWeight;
    style.italicDefault = m_defaultItalic;
    style.underlineDefault = m_defaultUnderline;
    style.strikeDefault = m_defaultStrike;
    style.align = m_alignment;
}

void CVorbelParserMngr::ReadDefaultsFromDC(CDC* dc) {
    LOGFONTW lf{};
    CFont* font = dc ? dc->GetCurrentFont() : nullptr;
    if (!font || !font->GetLogFont(&lf))
        return;
    m_defaultWeight = lf.lfWeight;
    m_defaultItalic = lf.lfItalic;
    m_defaultUnderline = lf.lfUnderline;
    m_defaultStrike = lf.lfStrikeOut;
}

void CVorbelParserMngr::DeleteFonts() {
    m_fonts.clear();
    m_haveBaseFont = false;
}

// ---- Parsing ----

int CVorbelParserMngr::DispatchMarkupToken(std::wstring_view view, tagBubbleStyle& style, int mode) {
    if (mode == 1) {
        const int before = style.isUrl;
        style.isUrl = m_http.Parse(view, before);
        return style.isUrl != 0 || before != 0;
    }
    const std::wstring token(view);
    if (mode == 2) {
        style.isEmoticon = m_emoticon.Parse(token, style.isEmoticon);
        if (style.isEmoticon)
            ++m_emoticonCount;
        return style.isEmoticon;
    }
    if (mode != 0)
        return 0;
    bool consumed = false;
    if (m_markup) {
        auto toggle = [&](int& field, int value) {
            const int before = field;
            field = value;
            if (field != 0 || before != 0)
                consumed = true;
        };
        toggle(style.bold, m_bold.Parse(token, style.bold));
        toggle(style.italic, m_italic.Parse(token, style.italic));
        toggle(style.underline, m_underline.Parse(token, style.underline));
        toggle(style.strike, m_strike.Parse(token, style.strike));
        const std::size_t colours = m_textColor.m_stack.size();
        toggle(style.hasColor, m_textColor.Parse(token, style.hasColor, &style.color));
        // A closing colour tag that brought back an outer colour did its work: it is not shown.
        if (m_textColor.m_stack.size() < colours)
            consumed = true;
        if ((style.isImage = m_image.Parse(token, &style.imageAlign)) != 0) {
            // A picture from anywhere but the program's own folders is not read: the tag stays text. A file
            // name without a folder that is no picture by its extension only shows its type's icon, and no name
            // at all (a file bubble before its file is here) the icon of a file.
            const std::wstring& src = m_image.m_items.back().src;
            const bool named =
                src.empty() ||
                (src.find_first_of(L"/\\") == std::wstring::npos &&
                 std::wstring(kPictureExtensions).find(L"*" + LowerExtension(src) + L";") == std::wstring::npos &&
                 !LowerExtension(src).empty());
            // A run of "<" before one image tag offers the same tag again at every "<": its file is looked up once.
            if (src != m_checkedPicture) {
                m_checkedPicture = src;
                m_checkedPictureAllowed = IsBubblePictureAllowed(CString(src.c_str()));
            }
            if (named || m_checkedPictureAllowed) {
                style.imageNumber = ++m_imageCount;
                consumed = true;
            } else {
                m_image.m_items.pop_back();
                style.isImage = 0;
            }
        }
        if ((style.isButton = m_button.Parse(token)) != 0) {
            style.buttonNumber = ++m_buttonCount;
            consumed = true;
        }
        const int progressBefore = style.isProgress;
        style.isProgress = m_progress.Parse(token, style.isProgress);
        if (style.isProgress && static_cast<int>(m_progress.m_items.size()) > m_progressCount) {
            style.progressNumber = ++m_progressCount;
            consumed = true;
        } else if (style.isProgress || progressBefore) {
            consumed = true;
        }
        if ((style.isLabel = m_label.Parse(token)) != 0) {
            ++m_labelCount;
            style.labelNumber = static_cast<int>(m_label.m_items.size());
            consumed = true;
        }
        if ((style.isRule = m_horizon.Parse(token)) != 0) {
            ++m_ruleCount;
            consumed = true;
        }
        const int align = m_align.Parse(token, style.align);
        style.align = align;
        if (align != 0)
            consumed = true;
    }
    const int linkBefore = style.isLink;
    style.isLink = m_link.Parse(token, style.isLink);
    if (style.isLink != 0 || linkBefore != 0)
        consumed = true;
    // An open style swallows tags nobody recognises.
    if (style.bold || style.italic || style.underline || style.strike || style.hasColor || style.isLink)
        consumed = true;
    return consumed ? 1 : 0;
}

void CVorbelParserMngr::Parse() {
    NormalizeMarkup(m_source);
    tagBubbleStyle style;
    InitStyle(style);
    const std::wstring& src = m_source;
    // What a person sees as one character (an emoji sequence, a flag, a letter with its marks) is one run, so
    // it is measured, broken and selected whole.
    const std::vector<std::size_t> clusters = platform::GraphemeClusterLengths(src);
    m_runs.reserve(src.size());
    wchar_t previous = 0;
    for (std::size_t i = 0; i < src.size(); ++i) {
        const std::size_t at = i;
        wchar_t c = src[i];
        bool consumed = false;
        if (c == L'<') {
            const std::size_t end = src.find(L'>', i);
            if (end != std::wstring::npos &&
                DispatchMarkupToken(std::wstring_view(src).substr(i, end - i + 1), style, 0)) {
                consumed = true;
                i = end;
            }
        } else {
            if (style.isImage) {
                style.isImage = 0;
                style.imageNumber = 0;
            } else if (style.isButton) {
                style.isButton = 0;
                style.buttonNumber = 0;
            } else if (style.isProgress) {
                style.isProgress = 0;
            } else if (style.isLabel) {
                style.isLabel = 0;
            } else if (style.isRule) {
                style.isRule = 0;
            }
        }
        const bool object = style.IsObject();
        if (consumed && !object)
            continue;
        bool entity = false;
        if (!object) {
            // Entities are decoded in text only, after the tags were cut out.
            std::size_t length = 0;
            if (const wchar_t decoded = DecodeBubbleEntityAt(src, i, &length)) {
                c = decoded;
                i += length - 1;
                entity = true;
            }
        }
        // A web address ends at any white space, also one written as an entity.
        if (((previous == 0 || previous == L' ' || previous == L'\n') &&
             (c == L'h' || c == L'H' || c == L'w' || c == L'W')) ||
            CVorbelParser::IsWhiteSpace(c))
            DispatchMarkupToken(std::wstring_view(src).substr(at), style, 1);
        previous = c;
        style.isEmoticon = 0;
        style.emoticonCode.clear();
        if (c == L'(' && !object && !style.bold && !style.italic && !style.strike && !style.isLink && !style.isUrl) {
            const std::size_t close = src.find(L')', i);
            if (close != std::wstring::npos) {
                const std::wstring code = src.substr(i, close - i + 1);
                if (DispatchMarkupToken(code, style, 2)) {
                    i = close;
                    style.emoticonCode = code;
                    CVorbelListCtrl::AddCallbackEvent(0, m_owner, m_itemNumber, CString(code.c_str()),
                                                      CString(m_emoticon.GetPicturePath().c_str()));
                    tagCALLBACK_EVENT_HEADER* entry =
                        CVorbelListCtrl::LookupCallbackEvent(CString(code.c_str()), m_owner, m_itemNumber);
                    if (entry && !entry->picture)
                        entry->picture = LoadPicture(entry->path.GetString());
                }
            }
        }
        tagBubbleStyle run = style;
        run.linkNumber = style.isLink ? static_cast<int>(m_link.m_hrefs.size()) : 0;
        run.urlNumber = style.isUrl ? static_cast<int>(m_http.m_addresses.size()) : 0;
        run.align = m_alignment;
        const wchar_t shown = object ? L'<' : c;
        std::wstring_view text(&shown, 1);
        if (!object && !entity && !style.isEmoticon && i == at && clusters[i] > 1) {
            const std::wstring_view cluster = std::wstring_view(src).substr(i, clusters[i]);
            // Line ends, tags and entities stay on their own, whatever the text around them.
            if (cluster.find_first_of(L"\r\n<&") == std::wstring_view::npos) {
                text = cluster;
                i += cluster.size() - 1;
            }
        }
        // A run refers to its text and style by 16-bit numbers; a block is cut long before they could run out.
        if (m_runs.size() >= kMaxRuns || m_runText.size() + text.size() > kMaxRuns)
            break;
        AddRun(run, text);
        // An object tag is one run: a tag right after it is read on its own.
        if (object) {
            style.isImage = style.isButton = style.isProgress = style.isLabel = style.isRule = 0;
            style.imageNumber = style.buttonNumber = 0;
        }
        style.isEmoticon = 0;
        style.emoticonCode.clear();
    }
    // Every run of a long history stays in memory: no spare capacity is kept, and the prepared source, which the
    // runs no longer need, goes (the block keeps its text for the next parse).
    std::wstring().swap(m_source);
    m_runs.shrink_to_fit();
    m_styles.shrink_to_fit();
    m_runText.shrink_to_fit();
    ResolveBidiLevels();
    m_parsed = 1;
}

void CVorbelParserMngr::ResolveBidiLevels() {
    m_bidi = false;
    // Text that runs left to right throughout, the common case, is found without building anything: most characters
    // are answered by where they lie.
    bool needed = false;
    for (const tagBubbleRun& run : m_runs) {
        if (run.text >= 0 && !platform::MayRunRightToLeftOrJoin(static_cast<char32_t>(run.text)))
            continue;
        if ((needed = MovesOrJoins(run)))
            break;
    }
    if (!needed)
        return;
    // One character per run's character; a picture, button or emoticon stands in the text as an object would.
    std::wstring text;
    text.reserve(m_runs.size());
    for (const tagBubbleRun& run : m_runs)
        text += ShownAsObject(run) ? std::wstring_view(L"\uFFFC") : TextOf(run);
    std::vector<std::uint8_t> paragraphs;
    const std::vector<std::uint8_t> levels = platform::BidiLevels(text, &paragraphs);
    std::size_t at = 0;
    for (tagBubbleRun& run : m_runs) {
        run.bidi = static_cast<std::uint8_t>(std::min<int>(levels[at], 0x7F) | (paragraphs[at] & 1 ? 0x80 : 0));
        at += ShownAsObject(run) ? 1 : TextOf(run).size();
    }
    m_bidi = true;
    MarkWords();
}

bool CVorbelParserMngr::MovesOrJoins(const tagBubbleRun& run) const {
    const std::wstring_view own = TextOf(run);
    if (ShownAsObject(run) || std::none_of(own.begin(), own.end(), [](wchar_t c) {
            return platform::MayRunRightToLeftOrJoin(static_cast<char32_t>(c));
        }))
        return false;
    return platform::JoinsNeighbours(static_cast<char32_t>(own.front())) || platform::HasRightToLeft(own);
}

void CVorbelParserMngr::AddRun(const tagBubbleStyle& style, std::wstring_view text) {
    // Styles change at tags only, so the runs of a stretch of text find their look among the last few entries.
    std::size_t index = m_styles.size();
    for (std::size_t back = 0; back < 8 && back < m_styles.size(); ++back) {
        if (m_styles[m_styles.size() - 1 - back] == style) {
            index = m_styles.size() - 1 - back;
            break;
        }
    }
    if (index == m_styles.size())
        m_styles.push_back(style);
    tagBubbleRun run;
    run.style = static_cast<std::uint16_t>(index);
    if (text.size() == 1 || m_runText.size() + text.size() > kMaxRuns) {
        run.text = text.empty() ? L' ' : text[0];
    } else {
        const std::size_t length = std::min<std::size_t>(text.size(), 0xFFF);
        run.text = static_cast<wchar_t>(-1 - static_cast<int>((m_runText.size() << 12) | length));
        m_runText.append(text.substr(0, length));
    }
    m_runs.push_back(run);
}

std::wstring_view CVorbelParserMngr::DisplayTextOf(const tagBubbleRun& run) const {
    const tagBubbleStyle& style = StyleOf(run);
    return style.isLabel ? std::wstring_view(style.labelText) : TextOf(run);
}

// ---- Measuring ----

CFont* CVorbelParserMngr::RunFont(CDC* dc, const tagBubbleStyle& run, CharExtents** extents, ShapedExtents** shaped) {
    if (!m_haveBaseFont) {
        CFont* current = dc ? dc->GetCurrentFont() : nullptr;
        if (!current || !current->GetLogFont(&m_baseFont))
            return nullptr;
        m_haveBaseFont = true;
    }
    LOGFONTW lf = m_baseFont;
    lf.lfWeight = run.bold ? 700 : run.weight;
    lf.lfItalic = static_cast<BYTE>(run.italic ? 1 : run.italicDefault);
    lf.lfUnderline = static_cast<BYTE>(run.IsUnderlined() ? 1 : run.underlineDefault);
    lf.lfStrikeOut = static_cast<BYTE>(run.strike ? 1 : run.strikeDefault);
    if (m_fontHeight != 0)
        lf.lfHeight = m_fontHeight;
    lf.lfQuality = 6;
    lf.lfCharSet = 1;
    lf.lfOutPrecision = 0;
    const int key = (lf.lfWeight & 0xFFFF) | (lf.lfItalic ? 1 << 16 : 0) | (lf.lfUnderline ? 1 << 17 : 0) |
                    (lf.lfStrikeOut ? 1 << 18 : 0);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        FontEntry entry;
        entry.font = std::make_unique<CFont>();
        if (!entry.font->CreateFontIndirect(&lf))
            return nullptr;
        entry.extents = &ExtentCache()[FontDescriptor(lf)];
        if (entry.extents->size() > 65536)
            entry.extents->clear();
        it = m_fonts.emplace(key, std::move(entry)).first;
    }
    if (extents)
        *extents = it->second.extents;
    // Only text that is shaped a word at a time asks for the words' cache.
    if (shaped) {
        if (!it->second.shaped) {
            it->second.shaped = &ShapedCache()[FontDescriptor(lf)];
            if (it->second.shaped->size() > 16384)
                it->second.shaped->clear();
        }
        *shaped = it->second.shaped;
    }
    return it->second.font.get();
}

CSize CVorbelParserMngr::MeasureText(CDC* dc, std::wstring_view text, const tagBubbleStyle& run) {
    CharExtents* extents = nullptr;
    CFont* font = RunFont(dc, run, &extents);
    const bool control = text == L"\n" || text == L"\r";
    CSize size;
    if (font && extents && text.size() == 1) {
        const std::wstring key = control ? std::wstring(L" ") : std::wstring(text);
        auto hit = extents->find(key);
        if (hit == extents->end()) {
            CFont* old = dc->SelectObject(font);
            hit = extents->emplace(key, MeasureTextSingleLine(dc->GetSafeHdc(), CString(key.c_str()))).first;
            if (old)
                dc->SelectObject(old);
        }
        size = hit->second;
    } else {
        CFont* old = font ? dc->SelectObject(font) : nullptr;
        size = MeasureTextSingleLine(dc->GetSafeHdc(), CString(std::wstring(text).c_str()));
        if (old)
            dc->SelectObject(old);
    }
    if (control)
        size.cx = 0;
    return size;
}

CSize CVorbelParserMngr::MeasureLabel(CDC* dc, tagBubbleStyle& run) {
    const int index = m_labelCount++;
    if (index < 0 || index >= static_cast<int>(m_label.m_items.size()))
        return CSize(0, 0);
    const int width = m_layoutRect.Width();
    // Measuring a long name takes many text measurements; a repaint at the same width reuses the result.
    if (run.measuredWidth == width && width > 0)
        return CSize(run.objectWidth, run.objectHeight);
    const tagLabelItem& item = m_label.m_items[static_cast<std::size_t>(index)];
    CFont* font = RunFont(dc, run);
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    const HDC hdc = dc->GetSafeHdc();
    const CString name(item.name.c_str());
    const CString sizeText(item.size.c_str());
    CSize size(0, 0);
    const int lines = std::min(item.line, 100);
    // The longest count n in [1, most] for which make(n) measures narrower than limit (0 when none does), found by
    // halving: a longer piece of the same text is never narrower. *measured is the last size measured.
    auto longestFitting = [&](int most, int limit, auto make, CSize* measured) {
        int low = 0, high = most;
        while (low < high) {
            const int middle = low + (high - low + 1) / 2;
            const CSize candidate = MeasureTextSingleLine(hdc, make(middle));
            if (candidate.cx < limit) {
                low = middle;
                *measured = candidate;
            } else {
                high = middle - 1;
                if (low == 0)
                    *measured = candidate;
            }
        }
        return low;
    };
    if (lines <= 0) {
        const CString title = GetPathTitle(name);
        CString ext = GetFileExtension(name);
        CString text;
        if (ext.GetLength() > 5) {
            ext = ext.Right(3);
            text = title + L"..." + ext + sizeText;
        } else {
            text = name + sizeText;
        }
        run.labelText = text.GetString();
        // A name that fits whole keeps its own text: the search below always puts "..." in.
        const CSize whole = MeasureTextSingleLine(hdc, name + sizeText);
        if (title.IsEmpty() || whole.cx <= width) {
            run.labelText = (name + sizeText).GetString();
            size = whole;
        } else {
            const int n = longestFitting(
                title.GetLength(), width, [&](int count) { return title.Left(count) + L"..." + ext + sizeText; },
                &size);
            // With nothing narrower the shortest candidate stands for the size.
            if (n == 0)
                size = MeasureTextSingleLine(hdc, title.Left(1) + L"..." + ext + sizeText);
            if (n >= 1 && n < title.GetLength())
                run.labelText = (title.Left(n) + L"..." + ext + sizeText).GetString();
        }
    } else {
        // Lines of the name, each the longest piece that fits; the count of characters a line may take goes on
        // shrinking from line to line, never growing back.
        run.labelText = item.name;
        int start = 0, found = 0, n = name.GetLength();
        CSize total(0, 0), last(0, 0);
        const int length = name.GetLength();
        while (start < length && n >= 1) {
            const int most = std::min(n, length - start);
            const int fit = longestFitting(
                most, width - 3, [&](int count) { return name.Mid(start, count); }, &last);
            if (fit == 0)
                break;
            total.cx = std::max(total.cx, last.cx);
            total.cy += last.cy + 4;
            start += fit;
            n = fit - 1;
            // Lines below the tallest an object may be would not be seen.
            if (++found == lines || total.cy >= kMaxBubbleObjectHeight)
                break;
        }
        size = found > 0 ? total : last;
    }
    size.cy = std::max<LONG>(0, ClampObjectHeight(static_cast<int>(size.cy)));
    run.objectWidth = static_cast<int>(size.cx);
    run.objectHeight = static_cast<int>(size.cy);
    run.measuredWidth = width;
    if (old)
        dc->SelectObject(old);
    return size;
}

CSize CVorbelParserMngr::MeasureButton(CDC* dc, tagBubbleStyle& run) {
    const int number = run.buttonNumber;
    auto it = m_buttons.find(number);
    if (it == m_buttons.end()) {
        if (number < 1 || number > static_cast<int>(m_button.m_items.size()))
            return CSize(0, 0);
        auto item = std::make_unique<tagButtonItem>(m_button.m_items[static_cast<std::size_t>(number - 1)]);
        Gdiplus::Image* normal = CVorbelListCtrl::LoadSharedImage(CString(item->normal.c_str()));
        if (!normal) {
            // Without its picture the button is left out.
            run.button = nullptr;
            return CSize(0, 0);
        }
        item->width = ClampObjectWidth(static_cast<int>(normal->GetWidth()), m_layoutRect.Width());
        item->height = ClampObjectHeight(static_cast<int>(normal->GetHeight()));
        if (!item->over.empty())
            CVorbelListCtrl::LoadSharedImage(CString(item->over.c_str()));
        it = m_buttons.emplace(number, std::move(item)).first;
    }
    tagButtonItem* item = it->second.get();
    run.button = item;
    CSize size(item->width, item->height);
    if (!item->text.empty()) {
        run.labelText = item->text;
        const CSize text = MeasureText(dc, item->text, run);
        size.cx = text.cx + 10;
        size.cy = std::max<LONG>(item->height, text.cy);
    }
    return size;
}

CSize CVorbelParserMngr::MeasureImage(tagBubbleStyle& run) {
    const int number = run.imageNumber;
    if (number < 1 || number > static_cast<int>(m_image.m_items.size()))
        return CSize(0, 0);
    const tagImageItem& item = m_image.m_items[static_cast<std::size_t>(number - 1)];
    const std::wstring ext = LowerExtension(item.src);
    if (run.icon) {
        return CSize(48, 48);
    }
    auto cached = m_images.find(number);
    if (cached == m_images.end()) {
        const bool pictureByName =
            !ext.empty() && std::wstring(kPictureExtensions).find(L"*" + ext + L";") != std::wstring::npos;
        const int type = pictureByName && IsBubblePictureAllowed(CString(item.src.c_str()))
                             ? DetectImageFileType(CString(item.src.c_str()))
                             : -1;
        const int layoutWidth = m_layoutRect.Width();
        const int wantW = ClampObjectWidth(item.width, layoutWidth);
        const int wantH = ClampObjectHeight(item.height);
        // A picture is decoded at the size it is shown in, except for a crop, which shows its pixels as they are.
        const bool sized = wantW > 0 && wantH > 0;
        UINT coverW = 0, coverH = 0;
        if (sized) {
            coverW = static_cast<UINT>(wantW);
            coverH = static_cast<UINT>(wantH);
        } else if (item.mode != L"crop") {
            coverW = coverH = 70;
        }
        UINT fullW = 0, fullH = 0;
        std::unique_ptr<Gdiplus::Image> picture(type >= 0 ? LoadPicture(item.src, coverW, coverH, &fullW, &fullH)
                                                          : nullptr);
        if (!picture) {
            // Not a picture (or unreadable): the file type's icon, by extension only.
            auto icon = m_iconCache.find(ext);
            if (icon == m_iconCache.end()) {
                IconEntry entry;
                const CString probe = CString(L"file") + CString(ext.c_str());
                if (!GetFileIcon(probe, &entry.icon, &entry.size))
                    return CSize(0, 0);
                icon = m_iconCache.emplace(ext, entry).first;
            }
            run.icon = icon->second.icon;
            if (run.iconSize == 0)
                run.iconSize = icon->second.size >= 48 ? 48 : 32;
            return CSize(48, 48);
        }
        const bool gif = type == 1;
        if (sized) {
            if (static_cast<int>(fullW) != wantW && static_cast<int>(fullH) != wantH) {
                if (Gdiplus::Bitmap* fitted =
                        FitImageIntoCanvas(picture.get(), wantW, wantH, gif, item.mode == L"transparency"))
                    picture.reset(fitted);
            }
            run.objectWidth = wantW;
            run.objectHeight = wantH;
        } else {
            int w = std::min<int>(static_cast<int>(fullW), 70);
            int h = std::min<int>(static_cast<int>(fullH), 70);
            if (h < 48 && item.mode != L"resample") {
                // A flat picture sits on a 48-pixel canvas of the bubble's colour.
                const int pw = std::max(1, static_cast<int>(picture->GetWidth()));
                auto canvas = std::make_unique<Gdiplus::Bitmap>(pw, 48, PixelFormat32bppARGB);
                Gdiplus::Graphics g(canvas.get());
                g.Clear(
                    Gdiplus::Color(0xFF, GetRValue(m_background), GetGValue(m_background), GetBValue(m_background)));
                const int ph = static_cast<int>(picture->GetHeight());
                g.DrawImage(picture.get(), 0, (48 - ph) / 2, pw, ph);
                picture = std::move(canvas);
                fullW = picture->GetWidth();
                fullH = picture->GetHeight();
                w = std::min<int>(static_cast<int>(fullW), 70);
                h = std::min<int>(static_cast<int>(fullH), 70);
            }
            if (fullW > 69 || fullH > 69) {
                if (item.mode == L"crop") {
                    if (Gdiplus::Bitmap* cropped = CropImageToBox(w, picture.get(), h))
                        picture.reset(cropped);
                } else if (item.mode == L"resample") {
                    if (Gdiplus::Bitmap* fitted = FitImageIntoCanvas(picture.get(), w, h, gif, FALSE)) {
                        picture.reset(fitted);
                        w = static_cast<int>(picture->GetWidth());
                        h = static_cast<int>(picture->GetHeight());
                    }
                }
            }
            if (w <= 0 || h <= 0) {
                w = static_cast<int>(picture->GetWidth());
                h = static_cast<int>(picture->GetHeight());
            }
            run.objectWidth = w;
            run.objectHeight = h;
        }
        run.picture = picture.get();
        cached = m_images.emplace(number, std::move(picture)).first;
        return CSize(run.objectWidth, run.objectHeight);
    }
    run.picture = cached->second.get();
    // A size asked for by the markup never exceeds the width of this layout, also when the picture was prepared
    // for a wider one (it is stretched into its box when painted).
    if (item.width > 0 && item.height > 0)
        return CSize(ClampObjectWidth(run.objectWidth, m_layoutRect.Width()), run.objectHeight);
    return CSize(run.objectWidth, run.objectHeight);
}

CSize CVorbelParserMngr::MeasureRun(CDC* dc, tagBubbleRun& placed) {
    tagBubbleStyle& run = m_styles[placed.style];
    if (run.isEmoticon)
        return CSize(run.emoticonWidth, run.emoticonHeight);
    if (run.isProgress) {
        const int n = run.progressNumber;
        run.objectWidth = run.objectHeight = -1;
        if (n >= 1 && n <= static_cast<int>(m_progress.m_items.size())) {
            run.objectWidth =
                ClampObjectWidth(m_progress.m_items[static_cast<std::size_t>(n - 1)].width, m_layoutRect.Width());
            run.objectHeight = ClampObjectHeight(m_progress.m_items[static_cast<std::size_t>(n - 1)].height);
        }
        run.progress = m_progressValue;
        if (run.objectWidth <= 0 || run.objectHeight <= 0)
            return CSize(50, 12);
        return CSize(run.objectWidth, run.objectHeight);
    }
    if (run.isButton)
        return MeasureButton(dc, run);
    if (run.isRule) {
        const int index = m_ruleCount++;
        const int height = index < static_cast<int>(m_horizon.m_heights.size())
                               ? m_horizon.m_heights[static_cast<std::size_t>(index)]
                               : 0;
        return CSize(0, std::max(0, ClampObjectHeight(height)));
    }
    if (run.isImage)
        return MeasureImage(run);
    if (run.isLabel)
        return MeasureLabel(dc, run);
    return MeasureText(dc, TextOf(placed), run);
}

// ---- Layout ----

void CVorbelParserMngr::ParseSource(const std::wstring& text, int markup) {
    m_markup = markup;
    m_source = text;
    Parse();
}

int CVorbelParserMngr::Layout(CDC* dc, const CRect& rect, const std::wstring& text, const int* markup, int* selection,
                              int freeze, CPoint a, CPoint b) {
    if (!dc)
        return 0;
    const int markupFlag = markup ? *markup : 1;
    if (markupFlag != m_markup)
        m_parsed = 0;
    m_markup = markupFlag;
    m_layoutRect = rect;
    if (!m_parsed) {
        m_source = text;
        Parse();
    }
    int dummy = 0;
    LayoutRuns(dc, selection ? selection : &dummy, freeze, a, b);
    return 1;
}

// The lines of a layout whose text is ordered by direction, and where each run stands in the text's own order.
struct CVorbelParserMngr::BidiLines {
    struct Line {
        std::size_t start = 0, end = 0;
        int top = 0, height = 0;
        bool reordered = false;
    };
    std::vector<Line> lines;
    std::vector<int> logicalLeft;      // per run
    std::vector<std::uint8_t> levels;  // per run, after the line-end rule
};

namespace {

// How many runs of a word are shaped at once: joining looks no further than a letter's neighbours, which come with
// a piece as context, and a word without a break (a very long one) costs what its pieces cost.
constexpr std::size_t kWordPiece = 64;

// How far a run moves the pen: an italic run's cell reaches 5 pixels further to the right.
int AdvanceOf(const tagBubbleRun& run, const tagBubbleStyle& style) {
    return run.rect.Width() - (style.italic && !style.IsObject() ? 5 : 0);
}

}  // namespace

// Called for every run of every layout: kept inline in its loops.
__attribute__((always_inline)) inline void CVorbelParserMngr::MarkSelection(tagBubbleRun& placed, const CRect& r,
                                                                            CPoint a, CPoint b, int* selection,
                                                                            int freeze) {
    int ax = a.x, ay = a.y, bx = b.x, by = b.y;
    if (r.Height() >= by - ay && ay >= r.top && by <= r.bottom && ax > bx)
        std::swap(ax, bx);
    if (*selection == 0 && !freeze) {
        if (Contains(r, ax, ay) || (ax < r.left && ay < r.bottom + 4) || ay < r.top)
            *selection = 1;
        placed.selected = static_cast<std::uint8_t>(*selection);
    }
    if (*selection == 1) {
        if ((bx < r.left && by < r.bottom + 4) || by < r.top)
            *selection = 0;
        placed.selected = static_cast<std::uint8_t>(*selection);
        if (Contains(r, bx, by))
            *selection = 0;
    }
}

void CVorbelParserMngr::LayoutRuns(CDC* dc, int* selection, int freeze, CPoint a, CPoint b) {
    m_layoutKept = false;
    // Fonts live for one layout and the paint after it, made from the DC's font of this layout.
    DeleteFonts();
    if (m_bidi)
        MeasureWords(dc);
    int minX = INT_MAX, maxX = INT_MIN;
    m_line = 1;
    m_labelCount = 0;
    m_ruleCount = 0;
    int penX = m_layoutRect.left, penY = m_layoutRect.top, rightPen = 0, lineHeight = 0, sequence = 0;
    bool previousRule = false;
    std::size_t lineStart = 0;
    bool anyCentred = false;
    BidiLines bidi;
    if (m_bidi) {
        bidi.logicalLeft.resize(m_runs.size());
        bidi.levels.resize(m_runs.size());
    }
    for (std::size_t index = 0; index < m_runs.size(); ++index) {
        tagBubbleRun& placed = m_runs[index];
        CSize size = MeasureRun(dc, placed);
        if (m_bidi && m_words[index] != kNoWord)
            size.cx = m_wordWidths[index];
        const tagBubbleStyle& run = m_styles[placed.style];
        const std::wstring_view text = TextOf(placed);
        const int w = static_cast<int>(size.cx);
        const int h = static_cast<int>(size.cy);
        placed.sequence = static_cast<std::uint16_t>(++sequence);
        const bool plain = !run.IsObject() && !run.isEmoticon;
        const bool newline = text == L"\n" && plain;
        const bool controlChar = (text == L"\n" || text == L"\r") && plain;
        bool brk = false;
        if (run.isRule) {
            brk = true;
            ++m_line;
        } else if (run.align == 0) {
            if ((newline && penX != 0) || (!controlChar && penX + w > m_layoutRect.right)) {
                brk = true;
                ++m_line;
            }
        } else if (run.align == 2) {
            if ((newline && penX != 0) || (!controlChar && penX - w < m_layoutRect.left)) {
                brk = true;
                if (penX != m_layoutRect.left)
                    ++m_line;
            }
        }
        if (brk || previousRule) {
            if (m_bidi && index > lineStart) {
                FitCutPieces(dc, lineStart, index);
                OrderLine(bidi, lineStart, index, penY, lineHeight);
            }
            if (run.align == 2)
                rightPen = penX = m_layoutRect.right;
            else
                penX = m_layoutRect.left;
            penY += lineHeight + (!run.isRule && !previousRule ? 4 : 0);
            lineHeight = 0;
            lineStart = index;
        }
        placed.line = static_cast<std::uint16_t>(std::min(m_line, 0xFFFF));
        lineHeight = std::max(lineHeight, h);
        if (run.align == 2) {
            for (std::size_t k = lineStart; k < index; ++k)
                m_runs[k].rect.OffsetRect(-w, 0);
            placed.rect = CRect(rightPen - w, penY, rightPen, penY + h);
            penX -= w;
        } else {
            placed.rect = CRect(penX, penY, penX + w, penY + h);
            penX += w;
        }
        if (run.italic && !run.IsObject())
            placed.rect.right += 5;
        previousRule = run.isRule != 0;
        if (run.isImage && run.imageAlign == L"center")
            anyCentred = true;
        // Where the text runs one way only, the runs stand in its order and are marked as they are placed.
        if (!m_bidi)
            MarkSelection(placed, placed.rect, a, b, selection, freeze);
    }
    if (m_bidi && lineStart < m_runs.size()) {
        FitCutPieces(dc, lineStart, m_runs.size());
        OrderLine(bidi, lineStart, m_runs.size(), penY, lineHeight);
    }
    if (m_bidi) {
        // A drag selects the characters between its ends in the text's own order, wherever they stand on screen.
        const CPoint la = LogicalPoint(bidi, a), lb = LogicalPoint(bidi, b);
        for (std::size_t index = 0; index < m_runs.size(); ++index) {
            tagBubbleRun& placed = m_runs[index];
            const CRect logical(bidi.logicalLeft[index], placed.rect.top, bidi.logicalLeft[index] + placed.rect.Width(),
                                placed.rect.bottom);
            MarkSelection(placed, logical, la, lb, selection, freeze);
        }
    }
    for (auto& run : m_runs) {
        minX = std::min<int>(minX, run.rect.left);
        maxX = std::max<int>(maxX, run.rect.right);
    }
    if (anyCentred && minX <= maxX) {
        const int width = maxX - minX;
        for (auto& run : m_runs) {
            const tagBubbleStyle& style = StyleOf(run);
            if (style.isImage && style.imageAlign == L"center" && run.rect.Width() < width) {
                const int left = (width / 2 - run.rect.Width() / 2) + minX;
                run.rect.OffsetRect(left - run.rect.left, 0);
            }
        }
    }
    if (m_runs.empty())
        m_bounds = CRect(m_layoutRect.left, m_layoutRect.top, m_layoutRect.left, m_layoutRect.top);
    else
        m_bounds = CRect(minX, m_layoutRect.top + 4, maxX, penY + lineHeight + 4);
    BuildHitAreas();
}

// ---- Text that runs both ways ----

bool CVorbelParserMngr::ShownAsObject(const tagBubbleRun& run) const {
    const tagBubbleStyle& style = StyleOf(run);
    return style.IsObject() || style.isEmoticon;
}

bool CVorbelParserMngr::InWord(const tagBubbleRun& run) const {
    const tagBubbleStyle& style = StyleOf(run);
    if (style.IsObject() || style.isEmoticon || style.align != 0)
        return false;
    const std::wstring_view text = TextOf(run);
    const auto first = static_cast<char32_t>(text[0]);
    if (text == L"\r" || text == L"\n" || platform::SeparatesShapedText(first))
        return false;
    const bool joins = platform::JoinsNeighbours(first);
    // An emoji, or a cluster of several characters that neither joins nor runs right to left (a Latin letter with its
    // marks), is drawn on its own in its cell, as in text that runs one way.
    if (!joins && !(text.size() == 1 && first <= 0xFFFF) && !platform::HasRightToLeft(text))
        return false;
    return joins || (run.Level() & 1) != 0;
}

void CVorbelParserMngr::MarkWords() {
    m_words.assign(m_runs.size(), kNoWord);
    std::size_t inPiece = 0;
    for (std::size_t index = 0; index < m_runs.size(); ++index) {
        const tagBubbleRun& run = m_runs[index];
        if (!InWord(run))
            continue;
        const bool continues = index > 0 && m_words[index - 1] != kNoWord && m_runs[index - 1].style == run.style &&
                               m_runs[index - 1].Level() == run.Level();
        if (!continues) {
            m_words[index] = kWordStart;
            inPiece = 1;
        } else if (inPiece == kWordPiece) {
            m_words[index] = kPieceStart;
            inPiece = 1;
        } else {
            m_words[index] = kInPiece;
            ++inPiece;
        }
    }
}

void CVorbelParserMngr::WidthsFromExtents(const std::vector<int>& extents, std::size_t from, std::size_t to,
                                          std::int16_t* widths) const {
    std::size_t at = 0;
    int previous = 0;
    for (std::size_t k = from; k < to; ++k) {
        at += TextOf(m_runs[k]).size();
        const int extent = at > 0 && at <= extents.size() ? extents[at - 1] : previous;
        widths[k - from] = static_cast<std::int16_t>(std::clamp(extent - previous, 0, 0x7FFF));
        previous = extent;
    }
}

CVorbelParserMngr::PieceText CVorbelParserMngr::AppendPieceText(std::wstring& text, std::size_t from, std::size_t to,
                                                                bool before, bool after) const {
    const std::size_t start = text.size();
    if (before)
        text += TextOf(m_runs[from - 1]);
    const std::size_t contextBefore = text.size() - start;
    for (std::size_t k = from; k < to; ++k)
        text += TextOf(m_runs[k]);
    const std::size_t end = text.size();
    if (after)
        text += TextOf(m_runs[to]);
    return PieceText{start, text.size() - start, contextBefore, text.size() - end};
}

void CVorbelParserMngr::MeasureWords(CDC* dc) {
    LOGFONTW lf{};
    if (!CurrentLogFont(dc, &lf))
        return;
    if (m_wordsMeasured && SameLogFont(lf, m_wordFont) && m_fontHeight == m_wordFontHeight)
        return;
    // Another look: what was shaped for the last one goes.
    m_pieces.clear();
    m_wordFont = lf;
    m_wordFontHeight = m_fontHeight;
    m_wordsMeasured = true;
    m_wordWidths.assign(m_runs.size(), 0);
    std::vector<PieceToMeasure> pieces;
    for (std::size_t from = 0; from < m_runs.size();) {
        if (m_words[from] == kNoWord) {
            ++from;
            continue;
        }
        std::size_t to = from + 1;
        while (to < m_runs.size() && m_words[to] == kInPiece)
            ++to;
        // A piece of a longer word shapes its first and last letters with the letters beside it.
        pieces.push_back(PieceToMeasure{from, to, m_words[from] == kPieceStart,
                                        to < m_runs.size() && m_words[to] == kPieceStart, m_wordWidths.data() + from});
        from = to;
    }
    MeasurePieces(dc, pieces);
}

void CVorbelParserMngr::MeasurePieces(CDC* dc, const std::vector<PieceToMeasure>& pieces) {
    // What the platform has not shaped yet in a font goes to it in one request: it shapes many pieces at once.
    // Each piece's key: its direction and how long its context is on either side (the same text can be a piece with
    // context or without), then its text with its context.
    constexpr std::size_t kHeader = 3;
    std::wstring keys;
    std::vector<PieceText> texts;    // where each piece's text stands in keys, just after its key's header
    std::vector<std::size_t> asked;  // the pieces asked
    std::vector<platform::ShapingText> request;
    for (std::size_t first = 0; first < pieces.size();) {
        ShapedExtents* cache = nullptr;
        CFont* font = RunFont(dc, StyleOf(m_runs[pieces[first].from]), nullptr, &cache);
        std::size_t last = first + 1;
        while (last < pieces.size() && RunFont(dc, StyleOf(m_runs[pieces[last].from])) == font)
            ++last;
        keys.clear();
        texts.clear();
        asked.clear();
        request.clear();
        for (std::size_t k = first; k < last; ++k) {
            const PieceToMeasure& piece = pieces[k];
            const std::size_t header = keys.size();
            keys.append(kHeader, (m_runs[piece.from].Level() & 1) ? L'R' : L'L');
            const PieceText t = AppendPieceText(keys, piece.from, piece.to, piece.before, piece.after);
            keys[header + 1] = static_cast<wchar_t>(L'0' + t.before);
            keys[header + 2] = static_cast<wchar_t>(L'0' + t.after);
            texts.push_back(t);
        }
        const auto keyOf = [&](std::size_t k) {
            const PieceText& t = texts[k - first];
            return std::wstring_view(keys).substr(t.at - kHeader, t.length + kHeader);
        };
        for (std::size_t k = first; k < last; ++k) {
            const auto found = cache ? cache->find(std::wstring(keyOf(k))) : ShapedExtents::iterator();
            if (cache && found != cache->end()) {
                WidthsFromExtents(found->second, pieces[k].from, pieces[k].to, pieces[k].widths);
                continue;
            }
            const PieceText& t = texts[k - first];
            asked.push_back(k);
            request.push_back(platform::ShapingText{std::wstring_view(keys).substr(t.at, t.length), t.before, t.after,
                                                    (m_runs[pieces[k].from].Level() & 1) != 0});
        }
        if (!request.empty()) {
            CFont* old = font ? dc->SelectObject(font) : nullptr;
            const std::vector<int> extents = platform::MeasureShapedTexts(dc->GetSafeHdc(), request);
            if (old)
                dc->SelectObject(old);
            std::size_t at = 0;
            for (std::size_t i = 0; i < asked.size(); ++i) {
                const PieceToMeasure& piece = pieces[asked[i]];
                const std::size_t count = request[i].text.size() - request[i].before - request[i].after;
                std::vector<int> own(extents.begin() + std::ptrdiff_t(at),
                                     extents.begin() + std::ptrdiff_t(at + count));
                at += count;
                WidthsFromExtents(own, piece.from, piece.to, piece.widths);
                if (cache)
                    cache->emplace(std::wstring(keyOf(asked[i])), std::move(own));
            }
        }
        first = last;
    }
}

const platform::ShapedText* CVorbelParserMngr::ShapedPiece(CDC* dc, std::size_t from, std::size_t to, bool before,
                                                           bool after) {
    // Runs are numbered in 16 bits, so a piece's runs and context make one key.
    const std::uint64_t key = (static_cast<std::uint64_t>(from) << 20) | (static_cast<std::uint64_t>(to) << 2) |
                              (before ? 2u : 0u) | (after ? 1u : 0u);
    auto found = m_pieces.find(key);
    if (found != m_pieces.end())
        return found->second.get();
    // What a long history keeps stays bounded: the pieces of a few screens of this block.
    if (m_pieces.size() >= 1024)
        m_pieces.clear();
    std::wstring text;
    const PieceText piece = AppendPieceText(text, from, to, before, after);
    CFont* font = RunFont(dc, StyleOf(m_runs[from]));
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    auto shaped = std::make_unique<platform::ShapedText>(dc->GetSafeHdc(), text, piece.before, piece.after,
                                                         (m_runs[from].Level() & 1) != 0);
    if (old)
        dc->SelectObject(old);
    return m_pieces.emplace(key, std::move(shaped)).first->second.get();
}

void CVorbelParserMngr::FitCutPieces(CDC* dc, std::size_t start, std::size_t end) {
    const auto continuesWord = [&](std::size_t index) {
        return index < m_runs.size() && (m_words[index] == kPieceStart || m_words[index] == kInPiece);
    };
    const bool cutAtStart = continuesWord(start), cutAtEnd = continuesWord(end);
    if (!cutAtStart && !cutAtEnd)
        return;
    // The piece the line starts in ends at the next piece's start, or with the word or the line.
    std::size_t firstEnd = start;
    if (cutAtStart) {
        firstEnd = start + 1;
        while (firstEnd < end && m_words[firstEnd] == kInPiece)
            ++firstEnd;
        RefitPiece(dc, start, firstEnd, false, end);
    }
    if (cutAtEnd) {
        std::size_t from = end - 1;
        while (from > start && m_words[from] == kInPiece)
            --from;
        // A line inside one piece of a word was shaped whole as its start was.
        if (from == start && cutAtStart && firstEnd == end)
            return;
        RefitPiece(dc, from, end, from > start && m_words[from] == kPieceStart, end);
    }
}

void CVorbelParserMngr::RefitPiece(CDC* dc, std::size_t from, std::size_t to, bool before, std::size_t lineEnd) {
    std::vector<std::int16_t> widths(to - from);
    MeasurePieces(dc, {PieceToMeasure{from, to, before, to < lineEnd && m_words[to] == kPieceStart, widths.data()}});
    const tagBubbleStyle& style = StyleOf(m_runs[from]);
    const int extra = style.italic ? 5 : 0;
    // Runs stand left to right in the text's order until the line is ordered; what follows the piece moves with it.
    int x = m_runs[from].rect.left;
    const int oldEnd = m_runs[to - 1].rect.left + AdvanceOf(m_runs[to - 1], style);
    for (std::size_t k = from; k < to; ++k) {
        CRect& rect = m_runs[k].rect;
        rect.left = x;
        rect.right = x + widths[k - from] + extra;
        x += widths[k - from];
    }
    for (std::size_t k = to; k < lineEnd; ++k)
        m_runs[k].rect.OffsetRect(x - oldEnd, 0);
}

void CVorbelParserMngr::OrderLine(BidiLines& bidi, std::size_t start, std::size_t end, int top, int height) {
    const std::size_t count = end - start;
    std::vector<char32_t> chars(count);
    bool reordered = false;
    for (std::size_t k = start; k < end; ++k) {
        const tagBubbleRun& run = m_runs[k];
        chars[k - start] = ShownAsObject(run) ? U'\uFFFC' : static_cast<char32_t>(TextOf(run)[0]);
        bidi.levels[k] = static_cast<std::uint8_t>(run.Level());
        bidi.logicalLeft[k] = run.rect.left;
        reordered = reordered || run.Level() != 0;
    }
    bidi.lines.push_back(BidiLines::Line{start, end, top, height, reordered});
    if (!reordered)
        return;
    // The line's own paragraph: a line starts with the separator that ends the paragraph before it.
    const std::uint8_t paragraph = m_runs[end - 1].RightToLeftParagraph() ? 1 : 0;
    platform::ResetLineEndLevels(chars.data(), bidi.levels.data() + start, count, paragraph);
    const std::vector<int> order = platform::VisualOrder(bidi.levels.data() + start, count);
    int x = INT_MAX;
    for (std::size_t k = start; k < end; ++k)
        x = std::min<int>(x, m_runs[k].rect.left);
    for (const int i : order) {
        tagBubbleRun& run = m_runs[start + static_cast<std::size_t>(i)];
        const int advance = AdvanceOf(run, StyleOf(run));
        run.rect.OffsetRect(x - run.rect.left, 0);
        x += advance;
    }
}

CPoint CVorbelParserMngr::LogicalPoint(const BidiLines& bidi, CPoint point) const {
    for (const BidiLines::Line& line : bidi.lines) {
        if (point.y < line.top || point.y >= line.top + line.height + 4)
            continue;
        if (!line.reordered || line.start == line.end)
            return point;
        int left = INT_MAX, right = INT_MIN, logicalLeft = INT_MAX, logicalRight = INT_MIN;
        for (std::size_t k = line.start; k < line.end; ++k) {
            const tagBubbleRun& run = m_runs[k];
            const int advance = AdvanceOf(run, StyleOf(run));
            left = std::min<int>(left, run.rect.left);
            right = std::max<int>(right, run.rect.left + advance);
            logicalLeft = std::min(logicalLeft, bidi.logicalLeft[k]);
            logicalRight = std::max(logicalRight, bidi.logicalLeft[k] + advance);
            if (advance > 0 && point.x >= run.rect.left && point.x < run.rect.left + advance) {
                const int into = point.x - run.rect.left;
                const int offset = bidi.levels[k] & 1 ? advance - 1 - into : into;
                return CPoint(bidi.logicalLeft[k] + offset, point.y);
            }
        }
        // Beside the line: its visual ends are its logical start and end, swapped in a right-to-left paragraph.
        const bool rightToLeft = m_runs[line.end - 1].RightToLeftParagraph();
        if (point.x < left)
            return CPoint(rightToLeft ? logicalRight : point.x, point.y);
        if (point.x >= right)
            return CPoint(rightToLeft ? logicalLeft - 1 : point.x, point.y);
        return point;
    }
    return point;
}

void CVorbelParserMngr::BuildHitAreas() {
    m_linkAreas.clear();
    m_urlAreas.clear();
    m_buttonAreas.clear();
    m_imageAreas.clear();
    // A thing's cells that stand side by side on a row make one area. A line put in visual order can hold the cells
    // of one link apart, with other words between them, and a click between them opens nothing. A link's characters
    // come one after another in the text, so each kind keeps where the pen went along the last area it made, apart
    // from the area, which also covers the slant of italic cells.
    struct Pen {
        int key = -1;
        int left = 0, right = 0;
    };
    Pen linkPen, urlPen, buttonPen;
    auto widen = [&](std::map<int, CBubbleHitAreas>& areas, Pen& pen, int key, const tagBubbleRun& placed,
                     const tagBubbleStyle& style, const std::wstring& command) {
        const CRect& rect = placed.rect;
        const int left = rect.left, right = rect.left + AdvanceOf(placed, style);
        if (right <= left && !style.IsObject())
            return;  // a character without width cannot be hit, nor does it join two areas
        auto& vector = areas[key];
        if (pen.key == key && !vector.empty() && vector.back().rect.top == rect.top &&
            (left == pen.right || right == pen.left)) {
            CRect& area = vector.back().rect;
            area.left = std::min(area.left, rect.left);
            area.right = std::max(area.right, rect.right);
            area.bottom = std::max(area.bottom, rect.bottom);
            pen.left = std::min(pen.left, left);
            pen.right = std::max(pen.right, right);
        } else {
            vector.push_back(tagBubbleHitArea{rect, command});
            pen = Pen{key, left, right};
        }
    };
    // Each run knows the link or address it belongs to, so two links that touch keep their own commands.
    for (const tagBubbleRun& placed : m_runs) {
        const tagBubbleStyle& run = StyleOf(placed);
        const CRect& rect = placed.rect;
        if (run.isLink && !run.IsObject() && run.linkNumber >= 1 &&
            run.linkNumber <= static_cast<int>(m_link.m_hrefs.size()))
            widen(m_linkAreas, linkPen, run.linkNumber - 1, placed, run,
                  m_link.m_hrefs[static_cast<std::size_t>(run.linkNumber - 1)]);
        if (run.isUrl && !run.IsObject() && run.urlNumber >= 1 &&
            run.urlNumber <= static_cast<int>(m_http.m_addresses.size()))
            widen(m_urlAreas, urlPen, run.urlNumber - 1, placed, run,
                  m_http.m_addresses[static_cast<std::size_t>(run.urlNumber - 1)]);
        if (run.isButton && run.button)
            widen(m_buttonAreas, buttonPen, run.buttonNumber - 1, placed, run, run.button->href);
        if (run.isImage && run.imageNumber >= 1 && run.imageNumber <= static_cast<int>(m_image.m_items.size())) {
            const std::wstring& href = m_image.m_items[static_cast<std::size_t>(run.imageNumber - 1)].href;
            if (!href.empty())
                m_imageAreas[run.imageNumber - 1] = CBubbleHitAreas{tagBubbleHitArea{rect, href}};
        }
    }
}

// ---- Moving a kept layout ----

bool CVorbelParserMngr::CanMoveLayout(CDC* dc, const CRect& rect, int markup) const {
    LOGFONTW lf{};
    return m_layoutKept && m_parsed && markup == m_markup && rect.Width() == m_layoutRect.Width() &&
           CurrentLogFont(dc, &lf) && SameLogFont(lf, m_keptFont);
}

void CVorbelParserMngr::KeepLayoutForPaint(CDC* dc) {
    m_layoutKept = CurrentLogFont(dc, &m_keptFont);
}

void CVorbelParserMngr::MoveLayout(const CRect& rect) {
    const int dx = rect.left - m_layoutRect.left, dy = rect.top - m_layoutRect.top;
    m_layoutRect = rect;
    // A bar shows the value of now, which layout would have copied in.
    if (m_progressCount > 0) {
        for (tagBubbleStyle& style : m_styles) {
            if (style.isProgress)
                style.progress = m_progressValue;
        }
    }
    if (dx == 0 && dy == 0)
        return;
    for (tagBubbleRun& run : m_runs)
        run.rect.OffsetRect(dx, dy);
    m_bounds.OffsetRect(dx, dy);
    for (auto* areas : {&m_linkAreas, &m_urlAreas, &m_buttonAreas, &m_imageAreas}) {
        for (auto& [number, list] : *areas) {
            for (tagBubbleHitArea& area : list)
                area.rect.OffsetRect(dx, dy);
        }
    }
    for (tagBubbleHitArea& area : m_hoverAreas)
        area.rect.OffsetRect(dx, dy);
}

// ---- Paint ----

int CVorbelParserMngr::PaintRuns(CDC* dc, const CRect&) {
    if (!dc)
        return 0;
    CRect clip;
    const bool clipped = dc->GetClipBox(&clip) != NULLREGION && !clip.IsRectEmpty();
    // Characters are drawn from their cells' top-left corners.
    const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP | TA_NOUPDATECP);
    std::wstring text;
    std::vector<INT> advances;
    for (std::size_t index = 0; index < m_runs.size();) {
        const tagBubbleRun& run = m_runs[index];
        if (clipped && (run.rect.bottom < clip.top || run.rect.top > clip.bottom)) {
            ++index;
            continue;
        }
        if (m_bidi && m_words[index] != kNoWord) {
            // A word goes out a piece at a time, from the shaping its cells were measured in.
            std::size_t end = index + 1;
            while (end < m_runs.size() && m_words[end] == kInPiece && m_runs[end].line == run.line)
                ++end;
            PaintPiece(dc, index, end);
            index = end;
            continue;
        }
        // Neighbouring characters of one look on one line go out together, each in its own cell.
        std::size_t end = index + 1;
        if (PlainCharacter(run)) {
            const COLORREF color = StyleOf(run).GetTextColor(run.rect, m_hoverAreas);
            while (end < m_runs.size() && PlainCharacter(m_runs[end]) && m_runs[end].style == run.style &&
                   m_runs[end].rect.top == run.rect.top && m_runs[end].rect.left == m_runs[end - 1].rect.right &&
                   StyleOf(m_runs[end]).GetTextColor(m_runs[end].rect, m_hoverAreas) == color)
                ++end;
        }
        if (end - index == 1) {
            PaintRun(dc, run);
        } else {
            text.clear();
            advances.clear();
            for (std::size_t k = index; k < end; ++k) {
                text += m_runs[k].text == L'\t' ? L' ' : m_runs[k].text;
                advances.push_back(m_runs[k].rect.Width());
            }
            PaintCharacters(dc, run, text, advances);
        }
        index = end;
    }
    dc->SetTextAlign(oldAlign);
    return 1;
}

bool CVorbelParserMngr::PlainCharacter(const tagBubbleRun& run) const {
    const tagBubbleStyle& style = StyleOf(run);
    // A right-to-left letter that stands left to right (under an override) goes out on its own: drawn among others,
    // the platform would put it back in its own order.
    return run.text > 0 && run.text != L'\r' && run.text != L'\n' && !run.selected && !style.IsObject() &&
           !style.isEmoticon && !style.italic && !style.hasBackground && style.align == 0 &&
           !(m_bidi && platform::HasRightToLeft(std::wstring_view(&run.text, 1)));
}

void CVorbelParserMngr::PaintPiece(CDC* dc, std::size_t from, std::size_t to) {
    const tagBubbleRun& first = m_runs[from];
    const tagBubbleStyle& style = StyleOf(first);
    // A piece that starts or ends where its word goes on, on the same line, was shaped with the letters beside it.
    const bool before = m_words[from] == kPieceStart && m_runs[from - 1].line == first.line;
    const bool after = to < m_runs.size() && m_words[to] == kPieceStart && m_runs[to].line == first.line;
    int left = INT_MAX;
    for (std::size_t k = from; k < to; ++k) {
        const tagBubbleRun& run = m_runs[k];
        left = std::min<int>(left, run.rect.left);
        if (style.hasBackground)
            dc->FillSolidRect(
                CRect(run.rect.left, run.rect.top, run.rect.left + AdvanceOf(run, style), run.rect.bottom),
                style.backgroundColor);
    }
    const platform::ShapedText* shaped = ShapedPiece(dc, from, to, before, after);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(style.GetTextColor(first.rect, m_hoverAreas));
    shaped->Draw(dc->GetSafeHdc(), left, first.rect.top);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    for (std::size_t k = from; k < to; ++k) {
        if (m_runs[k].selected)
            dc->InvertRect(m_runs[k].rect);
    }
}

void CVorbelParserMngr::PaintCharacters(CDC* dc, const tagBubbleRun& first, const std::wstring& text,
                                        const std::vector<INT>& advances) {
    const tagBubbleStyle& run = StyleOf(first);
    CFont* font = RunFont(dc, run);
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(run.GetTextColor(first.rect, m_hoverAreas));
    dc->ExtTextOut(first.rect.left, first.rect.top, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()),
                   advances.data());
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    if (old)
        dc->SelectObject(old);
}

void CVorbelParserMngr::PaintRun(CDC* dc, const tagBubbleRun& placed) {
    const tagBubbleStyle& run = StyleOf(placed);
    const CRect& r = placed.rect;
    if (run.isEmoticon) {
        tagCALLBACK_EVENT_HEADER* entry =
            CVorbelListCtrl::LookupCallbackEvent(CString(run.emoticonCode.c_str()), run.owner, run.itemNumber);
        if (entry && entry->picture) {
            Gdiplus::Graphics g(dc->GetSafeHdc());
            g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            g.SetInterpolationMode(Gdiplus::InterpolationModeHighQuality);
            g.DrawImage(entry->picture, Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()));
        }
        if (entry && placed.selected)
            dc->InvertRect(r);
        return;
    }
    if (run.isImage) {
        if (run.icon && run.iconSize > 0) {
            const int dx = run.iconSize < r.Width() ? (r.Width() - run.iconSize) / 2 : 0;
            const int dy = run.iconSize < r.Height() ? (r.Height() - run.iconSize) / 2 : 0;
            if (run.iconSize <= 32)
                dc->FillSolidRect(r, RGB(0xF5, 0xF5, 0xF5));
            ::DrawIconEx(dc->GetSafeHdc(), r.left + dx, r.top + dy, run.icon, run.iconSize, run.iconSize, 0, nullptr,
                         DI_NORMAL);
        }
        if (run.picture && run.picture->GetLastStatus() == Gdiplus::Ok && r.Width() > 0) {
            Gdiplus::Graphics g(dc->GetSafeHdc());
            g.DrawImage(run.picture, Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()));
        }
        return;
    }
    if (run.isProgress) {
        dc->FillSolidRect(r, 0xD4D2D0);
        CRect inner = r;
        inner.DeflateRect(1, 1);
        dc->FillSolidRect(inner, 0xFFFFFF);
        if (run.progress > 0 && inner.Width() > 0) {
            CRect done = inner;
            done.right = inner.left + run.progress * inner.Width() / 100;
            dc->FillSolidRect(done, 0xD2B048);
        }
        return;
    }
    if (run.isButton) {
        Gdiplus::Image* picture = run.GetButtonImage(r, m_hoverAreas);
        if (!picture)
            return;
        Gdiplus::Graphics g(dc->GetSafeHdc());
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQuality);
        g.DrawImage(picture, Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()));
        if (!run.labelText.empty()) {
            CFont* font = RunFont(dc, run);
            CFont* old = font ? dc->SelectObject(font) : nullptr;
            CRect text(0, 0, 0, 0);
            dc->DrawText(CString(run.labelText.c_str()), &text,
                         DT_NOPREFIX | DT_CALCRECT | DT_EXTERNALLEADING | DT_NOCLIP | DT_BOTTOM);
            if (old)
                dc->SelectObject(old);
            const int x = r.left + 4;
            const int y = r.Height() <= text.Height()
                              ? r.top
                              : r.top + static_cast<int>(std::ceil((r.Height() - text.Height()) / 2.0));
            Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000));
            if (Gdiplus::Font* gdipFont = CResManager::GetGlobalGdipFont(L"dotum.11"))
                g.DrawString(run.labelText.c_str(), static_cast<INT>(run.labelText.size()), gdipFont,
                             Gdiplus::PointF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y)), &black);
        }
        return;
    }
    if (run.isRule)
        return;
    const std::wstring text(DisplayTextOf(placed));
    if (text.empty() || text == L"\n" || text == L"\r")
        return;
    CFont* font = RunFont(dc, run);
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    const int oldMode = dc->SetBkMode(run.hasBackground ? OPAQUE : TRANSPARENT);
    const COLORREF oldBack = run.hasBackground ? dc->SetBkColor(run.backgroundColor) : 0;
    const COLORREF oldColor = dc->SetTextColor(run.GetTextColor(r, m_hoverAreas));
    CRect box = r;
    const UINT align = run.align == 1 ? DT_CENTER : run.align == 2 ? DT_RIGHT : DT_LEFT;
    if (run.isLabel) {
        dc->DrawText(CString(text.c_str()), &box,
                     align | DT_WORDBREAK | DT_EXTERNALLEADING | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS);
    } else if (align == DT_LEFT && text.find_first_of(L"\r\n") == std::wstring::npos) {
        // A character in its own cell needs no line breaking: drawn where it stands, as the text routine would.
        std::wstring shown = text;
        std::replace(shown.begin(), shown.end(), L'\t', L' ');
        dc->TextOut(r.left, r.top, shown.c_str(), static_cast<int>(shown.size()));
    } else {
        dc->DrawText(CString(text.c_str()), &box, align | DT_NOPREFIX | DT_NOCLIP);
    }
    dc->SetTextColor(oldColor);
    if (run.hasBackground)
        dc->SetBkColor(oldBack);
    dc->SetBkMode(oldMode);
    if (old)
        dc->SelectObject(old);
    if (placed.selected)
        dc->InvertRect(r);
}

// ---- Hit testing ----

int CVorbelParserMngr::FindArea(const std::map<int, CBubbleHitAreas>& areas, int x, int y,
                                const CBubbleHitAreas** vector, const tagBubbleHitArea** area) {
    for (const auto& [number, list] : areas) {
        for (const tagBubbleHitArea& a : list) {
            if (Contains(a.rect, x, y)) {
                *vector = &list;
                *area = &a;
                return 1;
            }
        }
    }
    return 0;
}

int CVorbelParserMngr::HitTestHover(int x, int y) {
    const CBubbleHitAreas* vector = nullptr;
    const tagBubbleHitArea* area = nullptr;
    for (const auto* areas : {&m_linkAreas, &m_urlAreas, &m_buttonAreas, &m_imageAreas}) {
        if (FindArea(*areas, x, y, &vector, &area)) {
            m_hoverAreas = *vector;
            return 1;
        }
    }
    m_hoverAreas.clear();
    return 0;
}

namespace {
int Found(const tagBubbleHitArea* area, std::wstring* command) {
    if (command)
        *command = area->command;
    return 1;
}
}  // namespace

int CVorbelParserMngr::HitTestLinks(std::wstring* command, int x, int y) const {
    const CBubbleHitAreas* v = nullptr;
    const tagBubbleHitArea* a = nullptr;
    return FindArea(m_linkAreas, x, y, &v, &a) ? Found(a, command) : 0;
}

int CVorbelParserMngr::HitTestUrls(std::wstring* command, int x, int y) const {
    const CBubbleHitAreas* v = nullptr;
    const tagBubbleHitArea* a = nullptr;
    return FindArea(m_urlAreas, x, y, &v, &a) ? Found(a, command) : 0;
}

int CVorbelParserMngr::HitTestButtons(std::wstring* command, int x, int y) const {
    const CBubbleHitAreas* v = nullptr;
    const tagBubbleHitArea* a = nullptr;
    return FindArea(m_buttonAreas, x, y, &v, &a) ? Found(a, command) : 0;
}

int CVorbelParserMngr::HitTestImages(std::wstring* command, int x, int y) const {
    const CBubbleHitAreas* v = nullptr;
    const tagBubbleHitArea* a = nullptr;
    return FindArea(m_imageAreas, x, y, &v, &a) ? Found(a, command) : 0;
}

int CVorbelParserMngr::HitTestCommand(std::wstring* command, int x, int y) {
    std::wstring found;
    if (HitTestLinks(&found, x, y) || HitTestUrls(&found, x, y) || HitTestButtons(&found, x, y) ||
        HitTestImages(&found, x, y)) {
        if (found.empty())
            return 0;
        if (command)
            *command = found;
        return 1;
    }
    return 0;
}

// ---- Selection ----

std::wstring CVorbelParserMngr::GetSelectedText() const {
    std::wstring text;
    for (const tagBubbleRun& run : m_runs) {
        if (!run.selected)
            continue;
        const tagBubbleStyle& style = StyleOf(run);
        if (style.isEmoticon)
            text += style.emoticonCode;
        else if (!style.IsObject())
            text += TextOf(run);
    }
    return text;
}

void CVorbelParserMngr::ClearSelection() {
    m_layoutKept = false;
    for (tagBubbleRun& run : m_runs)
        run.selected = 0;
}

void CVorbelParserMngr::SelectAllRuns() {
    m_layoutKept = false;
    for (tagBubbleRun& run : m_runs)
        run.selected = 1;
}
