#include "core/HangulInitials.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/base/TextFormat.h"

namespace {

// The 19 initial consonants in Unicode's order of syllable initials.
constexpr wchar_t kInitials[19] = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141, 0x3142, 0x3143, 0x3145,
                                   0x3146, 0x3147, 0x3148, 0x3149, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
constexpr wchar_t kFirstSyllable = 0xAC00;
constexpr wchar_t kLastSyllable = 0xD7A3;
constexpr int kSyllablesPerInitial = 21 * 28;  // vowels x finals

bool IsSyllable(wchar_t c) {
    return c >= kFirstSyllable && c <= kLastSyllable;
}
bool IsLatinLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}
wchar_t UpperLatin(wchar_t c) {
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
}
wchar_t InitialOfSyllable(wchar_t c) {
    return kInitials[(c - kFirstSyllable) / kSyllablesPerInitial];
}
bool IsInitial(wchar_t c) {
    return std::find(std::begin(kInitials), std::end(kInitials), c) != std::end(kInitials);
}

bool Matches(wchar_t t, wchar_t s) {
    if (IsInitial(s) && IsSyllable(t))
        return InitialOfSyllable(t) == s;
    if (IsLatinLetter(s) && IsLatinLetter(t))
        return UpperLatin(s) == UpperLatin(t);
    return t == s;
}

}  // namespace

wchar_t InitialConsonantOf(wchar_t c) {
    if (IsSyllable(c))
        return InitialOfSyllable(c);
    if (c >= 0x3131 && c <= 0x314E)
        return c;
    if (IsLatinLetter(c))
        return UpperLatin(c);
    if (c >= L'0' && c <= L'9')
        return c;
    return L'*';
}

// Both functions work on UTF-16 units, so a character outside the Basic Multilingual Plane counts as two (and
// maps to "**"): the search keys and the matches are the same as on the service's other clients.
CString ToInitialConsonants(const CString& text) {
    const std::u16string units = platform::WideToUtf16(text.str());
    std::wstring out;
    out.reserve(units.size());
    for (char16_t unit : units)
        out.push_back(InitialConsonantOf(static_cast<wchar_t>(unit)));
    return CString(out.c_str());
}

bool MatchInitialConsonants(const CString& text, const CString& search) {
    const std::u16string t = platform::WideToUtf16(text.str());
    const std::u16string s = platform::WideToUtf16(search.str());
    if (s.empty() || t.size() < s.size())
        return false;
    for (std::size_t i = 0; i + s.size() <= t.size(); ++i) {
        std::size_t j = 0;
        while (j < s.size() && Matches(static_cast<wchar_t>(t[i + j]), static_cast<wchar_t>(s[j])))
            ++j;
        if (j == s.size())
            return true;
    }
    return false;
}
