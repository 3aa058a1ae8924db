/*
 * Orders two names position by position: KeyOf turns a character into a class rank and a value,
 * and the first position whose keys differ decides. For Hangul the value packs the three jamo from
 * SplitHangulSyllable into one integer, so a single integer compare ranks them in turn. Names that
 * tie over the shorter length go by length, then by Utf16Less.
 */
#include "mainwnd/BuddyNameLess.h"

#include <cstdint>
#include <cwctype>

#include "messaging/Utf16Order.h"

namespace {

const wchar_t kInitials[19] = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141, 0x3142, 0x3143, 0x3145,
                               0x3146, 0x3147, 0x3148, 0x3149, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
// Index 0 stands for a syllable without a final, so the table has 28 slots for 27 finals.
const wchar_t kFinals[28] = {0,      0x3131, 0x3132, 0x3133, 0x3134, 0x3135, 0x3136, 0x3137, 0x3139, 0x313A,
                             0x313B, 0x313C, 0x313D, 0x313E, 0x313F, 0x3140, 0x3141, 0x3142, 0x3144, 0x3145,
                             0x3146, 0x3147, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};

bool IsSyllable(wchar_t c) {
    return c >= 0xAC00 && c <= 0xD7A3;
}

bool IsHangul(wchar_t c) {
    return IsSyllable(c) || (c >= 0x3131 && c <= 0x314E) || (c >= 0x3164 && c <= 0x318E);
}

bool IsLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// One character's place: its class (Hangul, other, letter, digit) and its value inside the class.
struct SortKey {
    int rank;
    std::uint64_t value;
    bool operator<(const SortKey& o) const { return rank != o.rank ? rank < o.rank : value < o.value; }
    bool operator==(const SortKey& o) const { return rank == o.rank && value == o.value; }
};

SortKey KeyOf(wchar_t c) {
    if (IsHangul(c)) {
        wchar_t i = 0, m = 0, f = 0;
        SplitHangulSyllable(c, &i, &m, &f);
        return {0, (std::uint64_t(i) << 32) | (std::uint64_t(m) << 16) | std::uint64_t(f)};
    }
    if (IsLetter(c))
        return {2, static_cast<std::uint64_t>(std::towlower(static_cast<wint_t>(c)))};
    if (IsDigit(c))
        return {3, static_cast<std::uint64_t>(c)};
    // Others in UTF-16 order: a character above U+FFFF goes by its surrogate pair.
    const auto u = static_cast<std::uint32_t>(c);
    if (u > 0xFFFF && u <= 0x10FFFF) {
        const std::uint32_t v = u - 0x10000;
        // Reached only where wchar_t is wider than 16 bits: U+1F600 gives 0xD83D and 0xDE00,
        // packed as 0xD83DDE00. Characters up to U+FFFF are shifted by 16 below so that they line
        // up with the high half.
        return {1, (std::uint64_t(0xD800 + (v >> 10)) << 16) | (0xDC00 + (v & 0x3FF))};
    }
    return {1, std::uint64_t(u) << 16};
}

}  // namespace

void SplitHangulSyllable(wchar_t c, wchar_t* initial, wchar_t* medial, wchar_t* final) {
    wchar_t i = c, m = 0, f = 0;
    if (IsSyllable(c)) {
        // 588 is 21 medials times 28 finals. U+D55C gives s = 10588: initial 18 (0x314E), medial 0
        // (0x314F), final 4 (0x3134).
        const int s = c - 0xAC00;
        i = kInitials[s / 588];
        m = static_cast<wchar_t>(0x314F + (s % 588) / 28);
        f = kFinals[s % 28];
    }
    if (initial)
        *initial = i;
    if (medial)
        *medial = m;
    if (final)
        *final = f;
}

bool BuddyNameLess::operator()(const std::wstring& a, const std::wstring& b) const {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t k = 0; k < n; ++k) {
        const SortKey ka = KeyOf(a[k]), kb = KeyOf(b[k]);
        if (ka == kb)
            continue;
        return ka < kb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return Utf16Less::Compare(a, b) < 0;
}
