// The bubble engine's run records, its source and parsing into runs, and the selection of runs.
#include "bubbles/VorbelParserMngr.h"

#include <algorithm>

#include "bubbles/BubbleMarkup.h"
#include "bubbles/VorbelListCtrl.h"
#include "bubbles/VorbelParserMngrInternal.h"
#include "core/PathParts.h"
#include "platform/base/TextBoundaries.h"

using namespace bubble_engine;

namespace {

// A run numbers its style, and the start of a text of several characters, in 16 bits.
constexpr std::size_t kMaxRuns = 0xFFFF;

bool Inside(const CRect& inner, const CRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool InAnyArea(const CRect& rect, const CBubbleHitAreas& areas) {
    return std::any_of(areas.begin(), areas.end(), [&](const tagBubbleHitArea& a) { return Inside(rect, a.rect); });
}

}  // namespace

std::wstring bubble_engine::LowerExtension(const std::wstring& path) {
    std::wstring ext = GetFileExtension(CString(path.c_str())).GetString();
    return CVorbelParser::Lower(ext);
}

Gdiplus::Image* bubble_engine::LoadPicture(const std::wstring& path, UINT coverW, UINT coverH, UINT* fullW,
                                           UINT* fullH) {
    Gdiplus::Image* image = Gdiplus::Image::FromFileToCover(path.c_str(), coverW, coverH, fullW, fullH);
    if (image && image->GetLastStatus() != Gdiplus::Ok) {
        delete image;
        return nullptr;
    }
    return image;
}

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
    m_mayHangInk = -1;
    m_words.clear();
    m_lineStarts.clear();
    m_syllableCuts.clear();
    m_stackCuts.clear();
    m_sideChains.clear();
    m_wordWidths.clear();
    m_wordRunWithoutWidth = false;
    m_wordsMeasured = false;
    m_pieces.clear();
    m_wholeInkBelow = -1;
    m_wholeInkOut = -1;
    m_cutPieces.clear();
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
        if (!object && !entity && !style.isEmoticon && i == at && clusters[i] != 1) {
            // Marks right after a tag or an entity belong to the cluster its last character started: they make one
            // of their own.
            std::size_t length = clusters[i];
            if (length == 0) {
                length = 1;
                while (i + length < src.size() && clusters[i + length] == 0)
                    ++length;
            }
            const std::wstring_view cluster = std::wstring_view(src).substr(i, length);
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
