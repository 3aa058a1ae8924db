/*
 * Reads the markup of a message token by token, with one small parser per kind of tag. The style
 * and link parsers get the state so far and give back the new one, so a token that does not
 * concern them changes nothing. Parsers for tags with attributes cut out the tag's body, read its
 * values by key and append the result to a list of their own, which grows in the order of the
 * calls. Addresses and emoticons are found in plain text instead, where the state argument tells
 * whether one is already open.
 */
#include "bubbles/VorbelParser.h"

#include <cwchar>
#include <cwctype>

#include "bubbles/BubbleMarkup.h"
#include "bubbles/VorbelListCtrl.h"

namespace {

bool Contains(const std::wstring& text, const wchar_t* part) {
    return text.find(part) != std::wstring::npos;
}

// Style toggles: the first opener or closer found in table order decides.
struct Toggle {
    const wchar_t* text;
    int value;
};

template <std::size_t N>
int ParseToggle(const std::wstring& token, int current, const Toggle (&table)[N]) {
    const std::wstring lower = CVorbelParser::Lower(token);
    for (const Toggle& t : table) {
        if (Contains(lower, t.text))
            return t.value;
    }
    return current;
}

}  // namespace

// Works character by character, so the length and the offsets stay the same; ReadValue and the
// button parser use offsets found in the lowered text on the original.
std::wstring CVorbelParser::Lower(const std::wstring& text) {
    std::wstring out(text);
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

// Lets one spelling of a key, with a single quote, match both quoting styles. Offsets do not move.
std::wstring CVorbelParser::FoldQuotes(const std::wstring& text) {
    std::wstring out(text);
    for (wchar_t& c : out) {
        if (c == L'"')
            c = L'\'';
    }
    return out;
}

bool CVorbelParser::ReadValue(const std::wstring& body, const wchar_t* key, std::wstring* value) {
    return ReadValue(body, body, key, value);
}

bool CVorbelParser::ReadValue(const std::wstring& body, const std::wstring& lowerBody, const wchar_t* key,
                              std::wstring* value) {
    // Offsets found in the lowered body are used on the original, which holds only if both have
    // the same length; otherwise the key counts as missing.
    const std::size_t at = lowerBody.size() == body.size() ? lowerBody.find(key) : std::wstring::npos;
    if (at == std::wstring::npos)
        return false;
    const std::size_t start = at + std::char_traits<wchar_t>::length(key);
    if (start == 0 || start > body.size())
        return false;
    // The key ends with its opening quote, so the character before the value is also the one that
    // closes it. In src="a.png" the value starts at 5, the closing quote is at 10 and the five
    // characters between are taken. Entities are decoded after the cut, so an encoded quote does
    // not end the value. On failure the caller's value keeps what it held.
    const wchar_t quote = body[start - 1];
    const std::size_t end = body.find(quote, start);
    if (end == std::wstring::npos)
        return false;
    *value = DecodeBubbleEntities(body.substr(start, end - start));
    return true;
}

int CVorbelParser::ReadNumber(const std::wstring& value) {
    errno = 0;
    // Text without digits gives 0 and a trailing unit is ignored, so 12px is 12. Numbers too large
    // for a long come back as its limit and are then cut to a million, just like 2000000.
    const long n = std::wcstol(value.c_str(), nullptr, 10);
    if (n > 1000000)
        return 1000000;
    if (n < -1000000)
        return -1000000;
    return static_cast<int>(n);
}

// Takes what stands between the tag's name and the first closing bracket of the text. For an img
// tag holding just src="a" the name ends at 5 and the bracket is at 12, so the body has seven
// characters. A bracket ahead of the name makes the call fail.
bool CVorbelParser::ReadBody(const std::wstring& text, const wchar_t* name, std::wstring* body) {
    const std::size_t b = text.find(name);
    const std::size_t c = text.find(L'>');
    if (b == std::wstring::npos || c == std::wstring::npos || b >= c)
        return false;
    const std::size_t from = b + std::char_traits<wchar_t>::length(name);
    *body = from <= c ? text.substr(from, c - from) : std::wstring();
    return true;
}

int CVorbelParserBold::Parse(std::wstring token, int current) {
    static const Toggle table[] = {{L"<strong>", 1}, {L"</strong>", 0}, {L"<b>", 1}, {L"</b>", 0}};
    return ParseToggle(token, current, table);
}

int CVorbelParserItalic::Parse(std::wstring token, int current) {
    static const Toggle table[] = {{L"<em>", 1}, {L"</em>", 0}, {L"<i>", 1}, {L"</i>", 0}};
    return ParseToggle(token, current, table);
}

int CVorbelParserUnderline::Parse(std::wstring token, int current) {
    static const Toggle table[] = {{L"<u>", 1}, {L"</u>", 0}};
    return ParseToggle(token, current, table);
}

int CVorbelParserStrike::Parse(std::wstring token, int current) {
    static const Toggle table[] = {{L"<strike>", 1}, {L"</strike>", 0}, {L"<s>", 1}, {L"</s>", 0}};
    return ParseToggle(token, current, table);
}

int CVorbelParserAlign::Parse(std::wstring token, int current) {
    static const Toggle table[] = {{L"align=left", 0}, {L"align=center", 1}, {L"align=right", 2}};
    return ParseToggle(token, current, table);
}

int CVorbelParserTextColor::Parse(std::wstring token, int current, COLORREF* color) {
    const std::wstring lower = Lower(token);
    const std::size_t p = lower.find(L"<font ");
    if (p != std::wstring::npos) {
        const std::wstring rest = lower.substr(p + 6);
        const std::size_t h = rest.find(L'#');
        if (h != std::wstring::npos && h + 6 < rest.size()) {
            auto pair = [&](std::size_t at) {
                const std::wstring two = rest.substr(at, 2);
                return static_cast<COLORREF>(std::wcstol(two.c_str(), nullptr, 16) & 0xFF);
            };
            // COLORREF keeps red in the lowest byte, the reverse of the written order: #ff8000
            // becomes 255 + 128 * 256 + 0 = 33023.
            const COLORREF value = pair(h + 1) + pair(h + 3) * 256 + pair(h + 5) * 65536;
            // The colour before the tag is saved, so that the closer can bring it back when
            // coloured tags are nested. Without a colour pointer a 0 is pushed, so the stack still
            // grows by one.
            m_stack.push_back(color ? *color : 0);
            if (color)
                *color = value;
            return 1;
        }
    }
    if (Contains(lower, L"</font>")) {
        if (!m_stack.empty()) {
            if (color)
                *color = m_stack.back();
            m_stack.pop_back();
        }
        return 0;
    }
    return current;
}

int CVorbelParserImage::Parse(std::wstring token, std::wstring* align) {
    if (!Contains(Lower(token), L"<img "))
        return 0;
    std::wstring body;
    if (!ReadBody(token, L"<img ", &body))
        return 0;
    tagImageItem item;
    std::wstring value;
    if (ReadValue(body, L"src=\"", &value))
        item.src = value;
    if (ReadValue(body, L"height=\"", &value))
        item.height = ReadNumber(value);
    if (ReadValue(body, L"width=\"", &value))
        item.width = ReadNumber(value);
    if (ReadValue(body, L"mode=\"", &value)) {
        const std::size_t first = value.find_first_not_of(L" \t\r\n");
        const std::size_t last = value.find_last_not_of(L" \t\r\n");
        item.mode = first == std::wstring::npos ? std::wstring() : value.substr(first, last - first + 1);
        if (item.mode.empty())
            item.mode = L"crop";
    }
    // The alignment is not put into the item; it goes to the caller, whose value stays as it was
    // when the tag has none.
    if (ReadValue(body, L"align=\"", &value) && align)
        *align = value;
    if (ReadValue(body, L"href=\"", &value))
        item.href = value;
    m_items.push_back(std::move(item));
    return 1;
}

int CVorbelParserButton::Parse(std::wstring token) {
    // Names are matched without case; values (paths, file names, captions) keep theirs, because file names on
    // this system have case.
    const std::wstring folded = FoldQuotes(token);
    const std::wstring lower = Lower(folded);
    if (!Contains(lower, L"<button "))
        return 0;
    std::wstring lowerBody;
    if (!ReadBody(lower, L"<button ", &lowerBody))
        return 0;
    // 8 is the length of the tag's opening text. Folding and lowering keep offsets, so this cuts
    // the same stretch from the text that still has its case: a caption Hi is found through the
    // lowered key text=' and read as Hi.
    const std::size_t from = lower.find(L"<button ") + 8;
    const std::wstring body = folded.substr(from, lowerBody.size());
    tagButtonItem item;
    ReadValue(body, lowerBody, L"href='", &item.href);
    ReadValue(body, lowerBody, L"normal='", &item.normal);
    ReadValue(body, lowerBody, L"over='", &item.over);
    ReadValue(body, lowerBody, L"text='", &item.text);
    m_items.push_back(std::move(item));
    return 1;
}

int CVorbelParserProgress::Parse(std::wstring token, int current) {
    const std::wstring folded = FoldQuotes(Lower(token));
    if (Contains(folded, L"<progress ")) {
        std::wstring body;
        if (ReadBody(folded, L"<progress ", &body)) {
            tagProgressItem item;
            std::wstring value;
            if (ReadValue(body, L"height='", &value))
                item.height = ReadNumber(value);
            if (ReadValue(body, L"width='", &value))
                item.width = ReadNumber(value);
            m_items.push_back(item);
            return 1;
        }
    }
    if (Contains(folded, L"/>"))
        return 0;
    return current;
}

int CVorbelParserLabel::Parse(std::wstring token) {
    if (!Contains(token, L"<label "))
        return 0;
    std::wstring body;
    if (ReadBody(token, L"<label ", &body)) {
        tagLabelItem item;
        std::wstring value;
        ReadValue(body, L"name=\"", &item.name);
        ReadValue(body, L"size=\"", &item.size);
        if (ReadValue(body, L"line=\"", &value))
            item.line = ReadNumber(value);
        m_items.push_back(std::move(item));
    }
    return 1;
}

int CVorbelParserHorizon::Parse(std::wstring token) {
    if (!Contains(token, L"<hr "))
        return 0;
    std::wstring body;
    if (!ReadBody(FoldQuotes(token), L"<hr ", &body))
        return 0;
    std::wstring value;
    // A rule without a height still gets an entry, 0, so the list has one for each rule accepted.
    m_heights.push_back(ReadValue(body, L"height='", &value) ? ReadNumber(value) : 0);
    return 1;
}

int CVorbelParserLink::Parse(std::wstring token, int current) {
    const std::wstring folded = FoldQuotes(token);
    static const wchar_t* const pairs[][2] = {{L"<a ", L"</a>"}, {L"<link ", L"</link>"}};
    for (const auto& pair : pairs) {
        if (Contains(folded, pair[0])) {
            std::wstring href;
            const std::size_t key = folded.find(L"href");
            if (key != std::wstring::npos) {
                const std::size_t open = folded.find(L'\'', key);
                const std::size_t close = open == std::wstring::npos ? open : folded.find(L'\'', open + 1);
                if (close != std::wstring::npos)
                    href = DecodeBubbleEntities(folded.substr(open + 1, close - open - 1));
            }
            // Pushed even when empty, so the list keeps one entry for each opener.
            m_hrefs.push_back(std::move(href));
            return 1;
        }
        if (Contains(folded, pair[1]))
            return 0;
    }
    return current;
}

// A fixed set, so the result does not depend on the locale, as that of iswspace can.
bool CVorbelParser::IsWhiteSpace(wchar_t c) {
    return c == L' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

// Where the white space that ends a web address starts: a white-space character or a "&nbsp;", which shows as
// one.
std::size_t FindAddressEnd(std::wstring_view rest) {
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (CVorbelParser::IsWhiteSpace(rest[i]) || rest.substr(i, 6) == L"&nbsp;")
            return i;
    }
    return std::wstring_view::npos;
}

// Whether the text starts with the prefix (lowercase ASCII) in any case. Asked at every character of a text: it reads
// only as far as the prefix reaches.
bool StartsWithAnyCase(std::wstring_view text, std::wstring_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const wchar_t c = text[i] >= L'A' && text[i] <= L'Z' ? static_cast<wchar_t>(text[i] + (L'a' - L'A')) : text[i];
        if (c != prefix[i])
            return false;
    }
    return true;
}

}  // namespace

int CVorbelParserHttp::Parse(std::wstring_view rest, int current) {
    // Where an address ends, at the first character: asked at every character, so the rest is not read.
    const bool startsBlank = !rest.empty() && (IsWhiteSpace(rest[0]) || rest.substr(0, 6) == L"&nbsp;");
    if (rest.size() < 7)
        return current != 0 && startsBlank ? 0 : current;
    if (current != 0)
        return startsBlank ? 0 : current;
    for (const std::wstring_view prefix : {L"http://", L"https://", L"www."}) {
        if (StartsWithAnyCase(rest, prefix)) {
            const std::size_t end = FindAddressEnd(rest);
            // An address that touches the end of an unfinished text may still grow, so it is not
            // recorded yet. In a finished text npos makes substr take the whole rest.
            if (end == std::wstring_view::npos && m_sourceGoesOn)
                return 0;
            m_addresses.push_back(DecodeBubbleEntities(std::wstring(rest.substr(0, end))));
            return 1;
        }
    }
    return 0;
}

int CVorbelParserEmoticon::Parse(std::wstring code, int current) {
    if (code.empty())
        return current;
    // With a state already set, a new opening parenthesis just resets it and is not looked up in
    // this call.
    if (current != 0)
        return code[0] == L'(' ? 0 : current;
    if (code[0] != L'(')
        return 0;
    // Cleared before the lookup, so an unknown code does not leave the previous picture's path
    // behind.
    m_picturePath.clear();
    CString file;
    if (!CVorbelListCtrl::LookupEmoticon(CString(code.c_str()), &file))
        return 0;
    m_picturePath = file.GetString();
    m_codes.push_back(std::move(code));
    return 1;
}
