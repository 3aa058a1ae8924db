// The friend-name order of the friend list and its search: Hangul names first (by initial, medial and final jamo),
// then names that start with other characters, then Latin names (letters compared without case), then names that
// start with a digit. Equal names by that measure fall back to the plain UTF-16 order of the whole names, so Kim
// comes before kim. It is a strict weak ordering, so sorted containers and algorithms can rely on it.
#pragma once

#include <string>

// Splits a Hangul syllable into its initial, medial and final jamo (compatibility jamo; final 0 when it has none);
// any other character splits into itself, 0 and 0.
void SplitHangulSyllable(wchar_t c, wchar_t* initial, wchar_t* medial, wchar_t* final);

struct BuddyNameLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};
