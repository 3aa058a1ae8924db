// Chains of letters of the scripts that build syllables across grapheme clusters, strung together so that no syllable
// ends inside them (conjuncts made with a joiner, subscripts under a coeng or a sakot, a kinzi over stacked
// consonants, half forms, stacks of subjoined letters, consonants under a virama), as any peer may send them: a line
// may end nowhere inside such a chain but where a syllable is cut. The bubble tests and the bubble benchmark lay them
// out.
#pragma once

#include <cstddef>
#include <cwchar>
#include <string>
#include <string_view>

namespace testing_support {

// A chain of links, each a letter of the script's list picked at random with what goes before it and what joins it
// to the next, so that no two lines of a chain are the same text.
struct SyllableChain {
    const char* name;
    const wchar_t* letters;
    const wchar_t* before;  // goes before each letter
    const wchar_t* after;   // joins it to the next
    const char* face;       // a face of the script's own
};

inline constexpr SyllableChain kSyllableChains[] = {
    {"Sinhala", L"\u0D9A\u0D9C\u0DA0\u0DA7\u0DAD\u0DAF\u0DB1\u0DB4\u0DB6\u0DB8\u0DBA\u0DBB\u0DBD\u0DC0\u0DC3", L"",
     L"\u0DCA\u200D", "Noto Sans Sinhala"},
    {"Khmer", L"\u1780\u1781\u1782\u1784\u1785\u1787\u178A\u178F\u1791\u1793\u1794\u1798\u179A\u179B\u179F", L"",
     L"\u17D2", "Noto Sans Khmer"},
    {"Myanmar", L"\u1000\u1001\u1002\u1005\u1010\u1012\u1014\u1015\u1017\u1019\u101C", L"\u1004\u103A\u1039", L"\u1039",
     "Noto Sans Myanmar"},
    {"Devanagari", L"\u0915\u0917\u091A\u091C\u091F\u0924\u0926\u0928\u092A\u092C\u092E\u092F\u0932\u0935\u0938", L"",
     L"\u094D\u200D", "Noto Sans Devanagari"},
    {"Tai Tham", L"\u1A20\u1A21\u1A23\u1A26\u1A27\u1A2F\u1A31\u1A36\u1A37\u1A38\u1A3E\u1A43\u1A45\u1A48", L"",
     L"\u1A60", "Noto Sans Tai Tham"},
    {"Tibetan", L"\u0F90\u0F92\u0F94\u0F9F\u0FA1\u0FA3\u0FA4\u0FA6\u0FA8\u0FB3", L"\u0F66", L"\u0FB2",
     "Noto Serif Tibetan"},
    // consonants under a virama, which the shaping makes one cluster of however many
    {"Telugu", L"\u0C15\u0C17\u0C1A\u0C1C\u0C1F\u0C24\u0C26\u0C28\u0C2A\u0C2C\u0C2E\u0C2F\u0C32\u0C35\u0C38", L"",
     L"\u0C4D", "Noto Sans Telugu"},
};

// The chain's links that fit in count characters.
inline std::wstring ChainOf(const SyllableChain& chain, std::size_t count) {
    const std::wstring_view letters(chain.letters);
    const std::size_t link = std::wcslen(chain.before) + 1 + std::wcslen(chain.after);
    unsigned seed = 2024;
    std::wstring text;
    while (text.size() + link <= count) {
        seed = seed * 1103515245u + 12345u;
        text += chain.before;
        text += letters[(seed >> 16) % letters.size()];
        text += chain.after;
    }
    return text;
}

}  // namespace testing_support
