// Search by Hangul initial consonants: typing ㄱㅅ finds 김수 and 고성.
#pragma once

#include "platform/base/String.h"

// The search form of one character: a syllable's initial consonant (as a compatibility jamo), a consonant jamo
// unchanged, a Latin letter in upper case, a digit unchanged, anything else "*".
wchar_t InitialConsonantOf(wchar_t c);
// Each character mapped by InitialConsonantOf.
CString ToInitialConsonants(const CString& text);
// True when the search text occurs in the text, an initial consonant standing for any syllable that begins with it
// and Latin letters compared without case. An empty search text matches nothing.
bool MatchInitialConsonants(const CString& text, const CString& search);
