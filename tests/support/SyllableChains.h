// Chains of letters of the scripts that build syllables across grapheme clusters, strung together so that no syllable
// ends inside them, as any peer may send them: a line may end nowhere inside such a chain but where a syllable is
// cut. They are read from Unicode's own data, for every script the library knows that has a character which joins a
// consonant to the next, stacks it below or kills its vowel as a virama does (Indic_Syllabic_Category Virama,
// Invisible_Stacker, a Pure_Killer of the virama's combining class), or subjoined consonants (Consonant_Subjoined):
// consonants under a virama, with and without a joiner after it, under a coeng, a sakot or a stacker, and a
// consonant with its script's subjoined letters stacked under it. The bubble tests and the bubble benchmark lay them
// out.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

#include "platform/gdi/FontFace.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <cstddef>
#include <cstdio>
#include <cwchar>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// A chain of links, each a letter of the script's list picked at random with what goes before it and what joins it
// to the next, so that no two lines of a chain are the same text.
struct SyllableChain {
    const char* name;
    const wchar_t* letters;
    const wchar_t* before;      // goes before each letter
    const wchar_t* after;       // joins it to the next
    const char* face;           // a face of the script's own that the machine has; "" where it has none
    const wchar_t* head = L"";  // goes once before the first link: the letter subjoined letters stack under
};

namespace chain_data {

inline int Category(UChar32 c) {
    return u_getIntPropertyValue(c, UCHAR_INDIC_SYLLABIC_CATEGORY);
}

// The face the desktop draws the letter in when it is asked for a face that lacks it: one of the script's own, or ""
// when no face on the machine has the letter.
inline std::string FaceFor(char32_t letter) {
    QTextLayout layout(QString::fromUcs4(&letter, 1), QFont(QStringLiteral("dotum")));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    for (const QGlyphRun& run : line.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) {
            if (glyph != 0 && platform::detail::IsFace(run.rawFont()))
                return run.rawFont().familyName().toStdString();
        }
    }
    return {};
}

struct Script {
    std::wstring consonants, subjoined;
    std::vector<char32_t> joiners;  // viramas, stackers and killers, with their categories
    std::vector<int> categories;
};

}  // namespace chain_data

// Every chain the data gives, made once, in the order of the scripts' codes and, within a script, of the joiners.
inline const std::vector<SyllableChain>& SyllableChains() {
    static std::deque<std::string> names;
    static std::deque<std::wstring> texts;
    static const std::vector<SyllableChain> chains = [] {
        using namespace chain_data;
        std::map<int, Script> scripts;
        for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
            const int category = Category(c);
            if (category == U_INSC_OTHER)
                continue;
            UErrorCode status = U_ZERO_ERROR;
            const UScriptCode code = uscript_getScript(c, &status);
            if (U_FAILURE(status) || code == USCRIPT_COMMON || code == USCRIPT_INHERITED)
                continue;
            Script& script = scripts[code];
            if (category == U_INSC_CONSONANT && u_charType(c) == U_OTHER_LETTER)
                script.consonants += static_cast<wchar_t>(c);
            else if (category == U_INSC_CONSONANT_SUBJOINED)
                script.subjoined += static_cast<wchar_t>(c);
            else if (category == U_INSC_VIRAMA || category == U_INSC_INVISIBLE_STACKER ||
                     (category == U_INSC_PURE_KILLER && u_getCombiningClass(c) == 9)) {
                script.joiners.push_back(static_cast<char32_t>(c));
                script.categories.push_back(category);
            }
        }
        std::vector<SyllableChain> made;
        const auto keep = [](std::wstring text) { return texts.emplace_back(std::move(text)).c_str(); };
        for (const auto& [code, script] : scripts) {
            if (script.consonants.empty() || (script.joiners.empty() && script.subjoined.empty()))
                continue;
            std::string name = uscript_getName(static_cast<UScriptCode>(code));
            for (char& c : name)
                c = c == '_' ? ' ' : c;
            const char* face = names.emplace_back(FaceFor(static_cast<char32_t>(script.consonants.front()))).c_str();
            const wchar_t* letters = keep(script.consonants);
            const auto add = [&](const std::string& kind, const wchar_t* after, const wchar_t* head,
                                 const wchar_t* subjoined) {
                made.push_back(SyllableChain{names.emplace_back(name + " " + kind).c_str(),
                                             subjoined ? subjoined : letters, L"", after, face, head});
            };
            for (std::size_t j = 0; j < script.joiners.size(); ++j) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(script.joiners[j]));
                const std::wstring joiner(1, static_cast<wchar_t>(script.joiners[j]));
                add(hex, keep(joiner), L"", nullptr);
                // A joiner after a virama asks for the consonant's joined form (a half form, a conjunct).
                if (script.categories[j] == U_INSC_VIRAMA)
                    add(std::string(hex) + " ZWJ", keep(joiner + L'\u200D'), L"", nullptr);
            }
            if (!script.subjoined.empty())
                add("subjoined", L"", keep(std::wstring(1, script.consonants.front())), keep(script.subjoined));
        }
        return made;
    }();
    return chains;
}

// The generated chain of that name ("Khmer U+17D2", "Sinhala U+0DCA ZWJ", "Tibetan subjoined"); the first chain
// when none has it.
inline const SyllableChain& SyllableChainNamed(std::string_view name) {
    for (const SyllableChain& chain : SyllableChains()) {
        if (name == chain.name)
            return chain;
    }
    return SyllableChains().front();
}

// The chains most tests and the benchmark lay out, one of each kind of join: conjuncts made with a joiner,
// subscripts under a coeng, a stacker, half forms, a sakot, subjoined letters, consonants under a virama.
inline constexpr const char* kChainsOfEachJoin[] = {
    "Sinhala U+0DCA ZWJ", "Khmer U+17D2",      "Myanmar U+1039", "Devanagari U+094D ZWJ",
    "Tai Tham U+1A60",    "Tibetan subjoined", "Telugu U+0C4D",
};

// Telugu consonants under a virama, of common letters and with an archaic letter among them (LLLA, RRRA), which the
// face takes no form of under the others: it makes one cluster of the letters before the archaic one, whose width its
// last letters hold in the word.
inline const std::wstring kTeluguCommonLetters =
    L"\u0C15\u0C16\u0C17\u0C18\u0C1A\u0C1C\u0C1F\u0C21\u0C24\u0C26\u0C28\u0C2A\u0C2C\u0C2E\u0C2F\u0C30\u0C32\u0C35"
    L"\u0C38\u0C39";
inline const std::wstring kTeluguLettersWithLlla = kTeluguCommonLetters + L"\u0C34";
inline const std::wstring kTeluguLettersWithRrra = kTeluguCommonLetters + L"\u0C5A";
inline const SyllableChain kTeluguChains[] = {
    {"Telugu of common letters", kTeluguCommonLetters.c_str(), L"", L"\u0C4D", "Noto Sans Telugu"},
    {"Telugu with U+0C34", kTeluguLettersWithLlla.c_str(), L"", L"\u0C4D", "Noto Sans Telugu"},
    {"Telugu with U+0C5A", kTeluguLettersWithRrra.c_str(), L"", L"\u0C4D", "Noto Sans Telugu"},
};

// Real words that join five consonants under viramas or a pulli into one syllable, which the faces set side by side,
// and the face of their script. The program's grapheme clusters part the letters of such a syllable in Kannada and
// Tamil (in Devanagari, Gujarati, Telugu and Malayalam they hold a conjunct whole).
struct WordWithLongChain {
    const char* name;
    const wchar_t* word;
    const char* face;
};
inline const WordWithLongChain kWordsWithLongChains[] = {
    // "Carlsbad" and "Carlstad", with a joiner after the third consonant, and "CompactFlash", from a Kannada word list.
    {"Kannada Carlsbad", L"\u0C95\u0CBE\u0CB0\u0CCD\u0CB2\u0CCD\u0CB8\u0CCD\u200D\u0CAC\u0CCD\u0CAF\u0CBE\u0CA1\u0CCD",
     "Noto Sans Kannada"},
    {"Kannada Carlstad", L"\u0C95\u0CBE\u0CB0\u0CCD\u0CB2\u0CCD\u0CB8\u0CCD\u200D\u0C9F\u0CCD\u0CAF\u0CBE\u0CA1\u0CCD",
     "Noto Sans Kannada"},
    {"Kannada CompactFlash",
     L"\u0C95\u0CBE\u0C82\u0CAA\u0CCD\u0CAF\u0CBE\u0C95\u0CCD\u0C9F\u0CCD\u200D\u0CAB\u0CCD\u0CB2\u0CCD\u0CAF"
     L"\u0CBE\u0CB6\u0CCD",
     "Noto Sans Kannada"},
    // "first class", a Tamil loanword.
    {"Tamil first class", L"\u0B83\u0BAA\u0BB0\u0BCD\u0BB8\u0BCD\u0B9F\u0BCD\u0B95\u0BCD\u0BB3\u0BBE\u0BB8\u0BCD",
     "Noto Sans Tamil"},
};

// The chain's links that fit in count characters, after its head.
inline std::wstring ChainOf(const SyllableChain& chain, std::size_t count) {
    const std::wstring_view letters(chain.letters);
    const std::size_t link = std::wcslen(chain.before) + 1 + std::wcslen(chain.after);
    unsigned seed = 2024;
    std::wstring text = chain.head;
    while (text.size() + link <= count) {
        seed = seed * 1103515245u + 12345u;
        text += chain.before;
        text += letters[(seed >> 16) % letters.size()];
        text += chain.after;
    }
    return text;
}

}  // namespace testing_support
