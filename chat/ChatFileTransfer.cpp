/*
 * Joins the values of a file transfer into one line of text and takes such a line apart again.
 * Formatting passes each text field through Field, which keeps the separators countable; splitting
 * cuts at those separators and reads the last three fields with LeadingNumber. Short or malformed
 * input does not fail but yields empty texts and zeros.
 */
#include "chat/ChatFileTransfer.h"

#include <climits>
#include <cwctype>

namespace {

constexpr wchar_t kSeparator = L'|';
constexpr wchar_t kSeparatorLookalike = 0xFF5C;

// The replacement is one-way: the bar in "a|b" is stored as the lookalike, and SplitTransferText
// does not turn it back.
std::wstring Field(const std::wstring& text) {
    std::wstring field = text;
    for (wchar_t& c : field) {
        if (c == kSeparator)
            c = kSeparatorLookalike;
    }
    return field;
}

// The leading decimal digits, with an optional sign, as the C library would read them for a "%ld" field.
long LeadingNumber(const std::wstring& text) {
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) {
        negative = text[i] == L'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // Clamping after each digit keeps the next multiplication far from overflow, however many
        // digits follow. The limit is one above INT_MAX so that "-2147483648" still reaches
        // INT_MIN, while "2147483648" is cut to 2147483647 below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<long>(value < INT_MIN ? INT_MIN : value);
}

}  // namespace

std::wstring FormatTransferText(const std::wstring& fileKey, const std::wstring& name, const std::wstring& path,
                                const std::wstring& extension, long size, long state, long contentType) {
    std::wstring text = Field(fileKey);
    for (const std::wstring* field : {&name, &path, &extension}) {
        text += kSeparator;
        text += Field(*field);
    }
    for (long number : {size, state, contentType}) {
        text += kSeparator;
        text += std::to_wstring(number);
    }
    return text;
}

std::wstring FormatTransferText(const tagChatTransferText& f) {
    return FormatTransferText(f.fileKey, f.name, f.path, f.extension, f.size, f.state, f.contentType);
}

tagChatTransferText SplitTransferText(const std::wstring& text) {
    std::wstring fields[7];
    std::size_t start = 0;
    for (int i = 0; i < 7 && start <= text.size(); ++i) {
        // The seventh field takes the whole rest, so "70|x" there reads as 70. With "k|n|p" the
        // loop ends at the third field, which leaves the extension empty and the numbers 0.
        const std::size_t bar = i < 6 ? text.find(kSeparator, start) : std::wstring::npos;
        if (bar == std::wstring::npos) {
            fields[i] = text.substr(start);
            break;
        }
        fields[i] = text.substr(start, bar - start);
        start = bar + 1;
    }
    tagChatTransferText parsed;
    parsed.fileKey = fields[0];
    parsed.name = fields[1];
    parsed.path = fields[2];
    parsed.extension = fields[3];
    parsed.size = LeadingNumber(fields[4]);
    parsed.state = LeadingNumber(fields[5]);
    parsed.contentType = LeadingNumber(fields[6]);
    return parsed;
}
