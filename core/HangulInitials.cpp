#include "core/HangulInitials.h"

#include <algorithm>
#include <iterator>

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

CString ToInitialConsonants(const CString& text) {
    CString out;
    out.Preallocate(text.GetLength());
    for (int i = 0; i < text.GetLength(); ++i)
        out.AppendChar(InitialConsonantOf(text[i]));
    return out;
}

bool MatchInitialConsonants(const CString& text, const CString& search) {
    const int n = text.GetLength() - search.GetLength();
    if (n < 0 || search.IsEmpty())
        return false;
    for (int i = 0; i <= n; ++i) {
        int j = 0;
        while (j < search.GetLength() && Matches(text[i + j], search[j]))
            ++j;
        if (j == search.GetLength())
            return true;
    }
    return false;
}
