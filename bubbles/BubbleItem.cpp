#include "bubbles/BubbleItem.h"

#include <algorithm>

#include "bubbles/BubbleMarkup.h"
#include "platform/base/TextBoundaries.h"
#include "platform/base/TextFormat.h"

namespace {

int Utf16Units(wchar_t c) {
    return static_cast<unsigned>(c) > 0xFFFF ? 2 : 1;
}

// Characters the engine never joins to the text around them: the start of a tag or an entity, a "<" or "&" that opens
// nothing, and line ends.
bool StandsAlone(wchar_t c) {
    return c == L'<' || c == L'&' || c == L'\r' || c == L'\n';
}

// Wide text is UTF-32 here; the cut counts UTF-16 units as stored messages do, so a character outside the Basic
// Multilingual Plane counts twice. A tag counts by its characters; an entity counts as the one character it stands
// for, so escaped text keeps as many characters as the person wrote.
// The cut never falls inside a tag ("<" up to the first ">" after it) or an entity: any piece of one would show as
// text, so each stands whole before the cut or goes. Elsewhere the cut falls between grapheme clusters taken as the
// engine takes its runs: tags, entities, line ends and a "<" or "&" that opens nothing stand on their own, and the
// text between them forms its clusters from its own start, so marks right after a tag or an entity are a cluster of
// their own rather than part of the markup. Only the first cluster that shows, when longer than the whole cut, is cut
// inside, between two of its characters, so that a block never loses all of its text.
std::wstring CutUtf16(const std::wstring& text, int units) {
    // Most blocks are short: text that is no longer than the cut in its own units keeps all of it, whatever it holds.
    std::size_t length = 0;
    for (const wchar_t c : text)
        length += Utf16Units(c);
    if (length <= static_cast<std::size_t>(std::max(units, 0)))
        return text;
    constexpr std::size_t npos = std::wstring::npos;
    int used = 0;
    std::size_t i = 0;
    // The first ">" at or after the last "<" looked at, npos when there is none. A search starts only past the ">"
    // found before, so the text is read once however many "<" it holds.
    std::size_t close = 0;
    bool closeSought = false;
    std::size_t stretch = 0;      // where the text after the last piece that stands on its own starts
    std::size_t shownEnd = npos;  // where the first piece that shows ends
    while (i < text.size()) {
        const wchar_t c = text[i];
        std::size_t length = 1;
        int n = Utf16Units(c);
        const bool alone = StandsAlone(c);
        bool shows = c != L'\r' && c != L'\n';
        if (c == L'<') {
            if (!closeSought || (close != npos && close < i)) {
                close = text.find(L'>', i);
                closeSought = true;
            }
            if (close != npos) {
                length = close - i + 1;
                shows = false;
                // Counted only as far as the room goes: a tag longer than the cut costs what is kept.
                n = 0;
                for (std::size_t k = i; k <= close && used + n <= units; ++k)
                    n += Utf16Units(text[k]);
            }
        } else if (c == L'&') {
            if (const wchar_t shown = DecodeBubbleEntityAt(text, i, &length))
                n = Utf16Units(shown);
            else
                length = 1;
        }
        if (used + n > units)
            break;
        used += n;
        if (shows && shownEnd == npos)
            shownEnd = i + length;
        i += length;
        if (alone)
            stretch = i;
    }
    if (i >= text.size())
        return text;
    // Between two characters of text the cut goes back to the start of the cluster it falls in, unless that is the
    // first cluster that shows. Whether a cluster breaks before a character depends on what comes before it and the
    // character itself, so the clusters are read from the start of the text's stretch up to just past the cut.
    if (stretch < i && !StandsAlone(text[i])) {
        const std::vector<std::size_t> clusters =
            platform::GraphemeClusterLengths(std::wstring_view(text).substr(stretch, i + 2 - stretch));
        std::size_t start = i - stretch;
        while (start > 0 && clusters[start] == 0)
            --start;
        start += stretch;
        if (start < i && shownEnd <= start)
            i = start;
    }
    return text.substr(0, i);
}

std::u16string ToUtf16(const std::wstring& text) {
    std::u16string out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        if (code > 0xFFFF && code <= 0x10FFFF) {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code > 0x10FFFF ? 0xFFFD : code);
        }
    }
    return out;
}

std::wstring FromUtf16(const std::u16string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            out += static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

}  // namespace

std::wstring CutBubbleMarkup(const std::wstring& text, int units) {
    return CutUtf16(text, units);
}

namespace {

const std::vector<tagBubbleRun> kNoRuns;
const CRect kNoRect;
const CBubbleHitAreas kNoAreas;
const std::map<int, CBubbleHitAreas> kNoAreaMap;

// What a block's engine is made with besides its text, owner and number.
struct BlockLook {
    int defaultBackground = -1;
    COLORREF defaultColor = static_cast<COLORREF>(-1);
    int defaultWeight = 11;
    int fontHeight = 0;
    COLORREF background = 0xFBFBFB;
    std::uint8_t italic = 0, underline = 0, strike = 0, alignment = 0;

    bool operator==(const BlockLook&) const = default;
};

// Entry 0 is the look of a new block.
std::vector<BlockLook>& Looks() {
    static std::vector<BlockLook> looks(1);
    return looks;
}

// The number of the look in the table, entered when new. Looks come from the chat's formats and the list's fixed
// styles, so the table stays small; should it ever fill up, the last entry is reused rather than grown.
std::uint16_t LookNumber(const BlockLook& look) {
    std::vector<BlockLook>& looks = Looks();
    for (std::size_t i = 0; i < looks.size(); ++i) {
        if (looks[i] == look)
            return static_cast<std::uint16_t>(i);
    }
    if (looks.size() < 0xFFFF)
        looks.push_back(look);
    else
        looks.back() = look;
    return static_cast<std::uint16_t>(looks.size() - 1);
}

bool HasSelectedRun(const CVorbelParserMngr& engine) {
    return std::any_of(engine.Runs().begin(), engine.Runs().end(),
                       [](const tagBubbleRun& run) { return run.selected != 0; });
}

}  // namespace

namespace {

struct KeptEngines {
    CBubbleTextBlock::KeptEngine* newest = nullptr;
    CBubbleTextBlock::KeptEngine* oldest = nullptr;
    std::size_t listed = 0;
    std::size_t total = 0;

    void Unlink(CBubbleTextBlock::KeptEngine* e) {
        if (!e->listed)
            return;
        (e->newer ? e->newer->older : newest) = e->older;
        (e->older ? e->older->newer : oldest) = e->newer;
        e->newer = e->older = nullptr;
        e->listed = false;
        --listed;
    }
    void PushNewest(CBubbleTextBlock::KeptEngine* e) {
        e->older = newest;
        e->newer = nullptr;
        (newest ? newest->newer : oldest) = e;
        newest = e;
        e->listed = true;
        ++listed;
    }
    void PushOldest(CBubbleTextBlock::KeptEngine* e) {
        e->newer = oldest;
        e->older = nullptr;
        (oldest ? oldest->older : newest) = e;
        oldest = e;
        e->listed = true;
        ++listed;
    }
};

// Blocks live on the GUI thread only.
KeptEngines& Kept() {
    static KeptEngines kept;
    return kept;
}

}  // namespace

std::size_t CBubbleTextBlock::EngineCount() {
    return Kept().total;
}

CBubbleTextBlock::~CBubbleTextBlock() {
    if (m_engine) {
        Kept().Unlink(m_engine.get());
        --Kept().total;
    }
}

CVorbelParserMngr* CBubbleTextBlock::Engine() const {
    return m_engine.get();
}

CVorbelParserMngr& CBubbleTextBlock::UseEngine() {
    KeptEngines& kept = Kept();
    if (!m_engine) {
        m_engine = std::make_unique<KeptEngine>();
        m_engine->block = this;
        ++kept.total;
        CVorbelParserMngr& e = *m_engine;
        const BlockLook look = Looks()[m_look];
        e.SetDefaultBackground(look.defaultBackground);
        e.SetDefaultColor(look.defaultColor);
        e.SetDefaultWeight(look.defaultWeight);
        e.SetFontHeight(look.fontHeight);
        e.SetDefaultFlags(look.italic, look.underline, look.strike);
        e.SetAlignment(look.alignment);
        e.SetBackground(look.background);
        e.SetItemNumber(m_itemNumber);
        e.SetOwner(m_owner);
        e.SetProgressValue(m_progressValue);
    }
    // A web address that runs to the end of a cut text is only the start of one: opening it would open another.
    m_engine->m_http.m_sourceGoesOn = m_cut;
    kept.Unlink(m_engine.get());
    kept.PushNewest(m_engine.get());
    // The oldest engines beyond the limit go; the one in use is the newest, so it stays.
    while (kept.listed > kKeptEngines && kept.oldest != m_engine.get())
        kept.oldest->block->ReleaseEngine();
    return *m_engine;
}

void CBubbleTextBlock::ReleaseEngine() {
    if (!m_engine)
        return;
    Kept().Unlink(m_engine.get());
    if (HasSelectedRun(*m_engine))
        return;
    --Kept().total;
    m_engine.reset();
}

void CBubbleTextBlock::UpdatePin() {
    if (m_engine && HasSelectedRun(*m_engine))
        Kept().Unlink(m_engine.get());
}

void CBubbleTextBlock::EnsureParsed() {
    UseEngine();
    if (!m_engine->IsParsed() || m_engine->parsedMarkup != m_markup) {
        m_engine->ParseSource(GetText(), m_markup);
        m_engine->parsedMarkup = m_markup;
    }
}

void CBubbleTextBlock::ClearSelection() {
    if (!m_engine)
        return;
    m_engine->ClearSelection();
    // Back among the kept engines as the oldest, the first to go; at once when they are all taken.
    if (!m_engine->listed) {
        if (Kept().listed >= kKeptEngines)
            ReleaseEngine();
        else
            Kept().PushOldest(m_engine.get());
    }
}

void CBubbleTextBlock::SelectAllRuns() {
    EnsureParsed();
    m_engine->SelectAllRuns();
    UpdatePin();
}

std::wstring CBubbleTextBlock::GetText() const {
    return m_text ? FromUtf16(std::u16string_view(m_text.get(), m_length)) : std::wstring();
}

namespace {

// The number of the look that the one numbered `number` becomes after `change`.
template <class Change>
std::uint16_t ChangedLook(std::uint16_t number, Change change) {
    BlockLook look = Looks()[number];
    change(look);
    return LookNumber(look);
}

}  // namespace

// Each setter changes the block's look and, when the block has an engine, the engine's.
void CBubbleTextBlock::SetDefaultBackground(int color) {
    m_look = ChangedLook(m_look, [&](BlockLook& look) { look.defaultBackground = color; });
    if (m_engine)
        m_engine->SetDefaultBackground(color);
}

void CBubbleTextBlock::SetDefaultColor(COLORREF color) {
    m_look = ChangedLook(m_look, [&](BlockLook& look) { look.defaultColor = color; });
    if (m_engine)
        m_engine->SetDefaultColor(color);
}

void CBubbleTextBlock::SetDefaultWeight(int weight) {
    m_look = ChangedLook(m_look, [&](BlockLook& look) { look.defaultWeight = weight; });
    if (m_engine)
        m_engine->SetDefaultWeight(weight);
}

void CBubbleTextBlock::SetFontHeight(int height) {
    m_look = ChangedLook(m_look, [&](BlockLook& look) { look.fontHeight = height; });
    if (m_engine)
        m_engine->SetFontHeight(height);
}

void CBubbleTextBlock::SetDefaultFlags(int italic, int underline, int strike) {
    m_look = ChangedLook(m_look, [&](BlockLook& look) {
        look.italic = italic ? 1 : 0;
        look.underline = underline ? 1 : 0;
        look.strike = strike ? 1 : 0;
    });
    if (m_engine)
        m_engine->SetDefaultFlags(italic ? 1 : 0, underline ? 1 : 0, strike ? 1 : 0);
}

void CBubbleTextBlock::SetAlignment(int alignment) {
    const auto clamped = static_cast<std::uint8_t>(std::clamp(alignment, 0, 255));
    m_look = ChangedLook(m_look, [&](BlockLook& look) { look.alignment = clamped; });
    if (m_engine)
        m_engine->SetAlignment(clamped);
}

void CBubbleTextBlock::SetBackground(COLORREF color) {
    m_look = ChangedLook(m_look, [&](BlockLook& look) { look.background = color; });
    if (m_engine)
        m_engine->SetBackground(color);
}

void CBubbleTextBlock::SetItemNumber(int number) {
    m_itemNumber = number;
    if (m_engine)
        m_engine->SetItemNumber(number);
}

void CBubbleTextBlock::SetOwner(CVorbelListCtrl* owner) {
    m_owner = owner;
    if (m_engine)
        m_engine->SetOwner(owner);
}

void CBubbleTextBlock::SetProgressValue(int value) {
    m_progressValue = static_cast<std::uint8_t>(std::clamp(value, 0, 100));
    if (m_engine)
        m_engine->SetProgressValue(m_progressValue);
}

void CBubbleTextBlock::ReadDefaultsFromDC(CDC* dc) {
    LOGFONTW lf{};
    CFont* font = dc ? dc->GetCurrentFont() : nullptr;
    if (!font || !font->GetLogFont(&lf))
        return;
    BlockLook look = Looks()[m_look];
    look.defaultWeight = lf.lfWeight;
    look.italic = lf.lfItalic ? 1 : 0;
    look.underline = lf.lfUnderline ? 1 : 0;
    look.strike = lf.lfStrikeOut ? 1 : 0;
    m_look = LookNumber(look);
    if (m_engine)
        m_engine->ReadDefaultsFromDC(dc);
}

const std::vector<tagBubbleRun>& CBubbleTextBlock::Runs() const {
    return m_engine ? m_engine->Runs() : kNoRuns;
}

const CRect& CBubbleTextBlock::Bounds() const {
    return m_engine ? m_engine->Bounds() : kNoRect;
}

const CBubbleHitAreas& CBubbleTextBlock::HoverAreas() const {
    return m_engine ? m_engine->HoverAreas() : kNoAreas;
}

const std::map<int, CBubbleHitAreas>& CBubbleTextBlock::LinkAreas() const {
    return m_engine ? m_engine->LinkAreas() : kNoAreaMap;
}

const std::map<int, CBubbleHitAreas>& CBubbleTextBlock::UrlAreas() const {
    return m_engine ? m_engine->UrlAreas() : kNoAreaMap;
}

const std::map<int, CBubbleHitAreas>& CBubbleTextBlock::ButtonAreas() const {
    return m_engine ? m_engine->ButtonAreas() : kNoAreaMap;
}

const std::map<int, CBubbleHitAreas>& CBubbleTextBlock::ImageAreas() const {
    return m_engine ? m_engine->ImageAreas() : kNoAreaMap;
}

namespace {

// The bytes a character takes from the lead byte `lead` of its 8-bit form.
std::size_t EncodedLength(unsigned char lead) {
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return lead == 0xFF ? 5 : 4;
}

// Where the character after the first `count` ones starts, or npos when there are fewer.
std::size_t OffsetOf(const std::string& bytes, std::size_t count) {
    std::size_t at = 0;
    for (; count > 0; --count) {
        if (at >= bytes.size())
            return std::string::npos;
        at += EncodedLength(static_cast<unsigned char>(bytes[at]));
    }
    return at <= bytes.size() ? at : std::string::npos;
}

void Encode(std::wstring_view text, std::string& out) {
    out.clear();
    for (const wchar_t ch : text) {
        const auto c = static_cast<std::uint32_t>(ch);
        if (c < 0x110000) {
            platform::AppendUtf8(out, c);
        } else {
            // Past Unicode: a byte UTF-8 never uses, then the value as it is.
            out += static_cast<char>(0xFF);
            for (int shift = 0; shift < 32; shift += 8)
                out += static_cast<char>((c >> shift) & 0xFF);
        }
    }
}

}  // namespace

CBubbleShortText& CBubbleShortText::operator=(std::wstring_view text) {
    Encode(text, m_bytes);
    return *this;
}

std::wstring CBubbleShortText::str() const {
    std::wstring text;
    text.reserve(m_bytes.size());
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(m_bytes[i])); };
    for (std::size_t at = 0; at < m_bytes.size();) {
        const std::uint32_t lead = byte(at);
        const std::size_t length = EncodedLength(static_cast<unsigned char>(lead));
        std::uint32_t c = 0;
        switch (length) {
            case 1:
                c = lead;
                break;
            case 2:
                c = ((lead & 0x1F) << 6) | (byte(at + 1) & 0x3F);
                break;
            case 3:
                c = ((lead & 0x0F) << 12) | ((byte(at + 1) & 0x3F) << 6) | (byte(at + 2) & 0x3F);
                break;
            case 4:
                c = ((lead & 0x07) << 18) | ((byte(at + 1) & 0x3F) << 12) | ((byte(at + 2) & 0x3F) << 6) |
                    (byte(at + 3) & 0x3F);
                break;
            default:
                c = byte(at + 1) | (byte(at + 2) << 8) | (byte(at + 3) << 16) | (byte(at + 4) << 24);
                break;
        }
        text += static_cast<wchar_t>(c);
        at += length;
    }
    return text;
}

std::size_t CBubbleShortText::size() const {
    std::size_t count = 0;
    for (std::size_t at = 0; at < m_bytes.size(); at += EncodedLength(static_cast<unsigned char>(m_bytes[at])))
        ++count;
    return count;
}

bool CBubbleShortText::SamePrefix(const CBubbleShortText& other, std::size_t count) const {
    // Each character has one form and no form begins another, so the same characters are the same bytes.
    const std::size_t mine = OffsetOf(m_bytes, count), theirs = OffsetOf(other.m_bytes, count);
    return mine == theirs && mine != std::string::npos && m_bytes.compare(0, mine, other.m_bytes, 0, theirs) == 0;
}

bool CBubbleShortText::operator==(std::wstring_view text) const {
    std::string bytes;
    Encode(text, bytes);
    return bytes == m_bytes;
}

CBubbleItem::CBubbleItem() {
    messageBlock.m_selectable = 1;
    sideBlock.m_selectable = 0;
}

int CBubbleTextBlock::SetText(const std::wstring& text) {
    const std::wstring kept = CutUtf16(text, m_maxLength);
    m_cut = kept.size() < text.size();
    const std::u16string units = ToUtf16(kept);
    m_length = static_cast<std::uint32_t>(units.size());
    m_text.reset();
    if (!units.empty()) {
        m_text = std::make_unique<char16_t[]>(units.size());
        std::copy(units.begin(), units.end(), m_text.get());
    }
    m_measured = false;
    m_measuredWidth = 0;
    if (m_engine)
        m_engine->SetParsed(0);
    return 1;
}

int CBubbleTextBlock::Render(CDC* dc, CRect* rect, int* selection, int, int measure, CPoint a, CPoint b) {
    if (!rect)
        return 0;
    if (measure && m_cachedRect.Width() == rect->Width() && m_measured && !m_cachedRect.IsRectNull()) {
        *rect = m_cachedRect;
        return 0;
    }
    if (m_length == 0) {
        rect->SetRectEmpty();
        m_cachedRect = *rect;
        return 0;
    }
    UseEngine();
    KeptEngine& engine = *m_engine;
    // The engine parses again when its runs are missing or were read with another markup flag; only then does it
    // need the text.
    if (engine.parsedMarkup != m_markup)
        engine.SetParsed(0);
    // A repaint of an unchanged block, the same width and no selection being made, moves the runs where they go
    // now: only the drawing is done again.
    const CPoint none(10000000, 10000000);
    const bool plainPaint = !measure && a == none && b == none && (!selection || *selection == 0);
    // A bubble is as wide as what its block measured: narrower than the width it was measured in, or wider where a
    // cluster did not fit it. Laid out again at the bubble's width, a line whose end was found by shaping, or whose
    // ink reaches past its cells, can end elsewhere, and the block would draw more lines than its bubble is tall, over
    // the next message. So the block is painted and dragged over as it was laid out in the width it was measured in,
    // wherever that layout stands inside the rect.
    CRect laid = *rect;
    if (!measure && m_measured && m_measuredWidth != 0 && m_measuredWidth != rect->Width())
        laid.right = laid.left + m_measuredWidth;
    const auto standsInside = [&] {
        const CRect& bounds = engine.Bounds();
        return laid == *rect || (bounds.left >= rect->left && bounds.right <= rect->right &&
                                 (laid.right > rect->right || bounds.right > laid.right));
    };
    if (plainPaint && engine.CanMoveLayout(dc, laid, m_markup)) {
        engine.MoveLayout(laid);
        if (standsInside()) {
            const int result = engine.PaintRuns(dc, *rect);
            m_cachedRect = *rect;
            engine.DeleteFonts();
            return result;
        }
        laid = *rect;
    }
    const std::wstring text = engine.IsParsed() ? std::wstring() : GetText();
    engine.parsedMarkup = m_markup;
    int result = 0;
    // A drag's state runs on from block to block: a layout done again starts from where the first started.
    const int selectionBefore = selection ? *selection : 0;
    bool done = engine.Layout(dc, laid, text, &m_markup, selection, m_selectable ? 0 : 1, a, b);
    if (done && !standsInside()) {
        // Right-aligned text, or a rect narrower than what was measured: laid out in the rect itself.
        laid = *rect;
        if (selection)
            *selection = selectionBefore;
        done = engine.Layout(dc, laid, std::wstring(), &m_markup, selection, m_selectable ? 0 : 1, a, b);
    }
    if (done) {
        m_measured = true;
        if (measure) {
            m_measuredWidth =
                rect->Width() > 0 && rect->Width() <= 0xFFFF ? static_cast<std::uint16_t>(rect->Width()) : 0;
            *rect = engine.Bounds();
            m_cachedRect = *rect;
            result = 1;
        } else {
            if (plainPaint)
                engine.KeepLayoutForPaint(dc);
            result = engine.PaintRuns(dc, *rect);
            m_cachedRect = *rect;
        }
    } else {
        m_cachedRect = *rect;
    }
    engine.DeleteFonts();
    UpdatePin();
    return result;
}
