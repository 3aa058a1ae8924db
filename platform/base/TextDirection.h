// Which way text runs: the Unicode bidirectional algorithm (from the Unicode library), for text the program lays out
// itself a character at a time. Levels are resolved once for a whole text; the order of each line is found after the
// text is broken into lines, because the line rules depend on where a line ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/base/CodePointBits.h"

namespace platform {

namespace detail {
// The bits for the basic plane of an answer that is false for every character Unicode gives no Indic_Syllabic_Category:
// the answer is asked only of the characters in the ranges that have one, a small part of the plane.
const std::uint64_t* BitsOfSyllabicCharacters(bool (*answer)(char32_t));
}  // namespace detail

// What Answer gives for the character, as AnsweredByBits gives it, for an Answer that is false for every character of
// no Indic_Syllabic_Category: its bits cost far less to make.
template <bool (*Answer)(char32_t)>
bool AnsweredBySyllabicBits(char32_t c) {
    if (c > 0xFFFF)
        return c <= 0x10FFFF && Answer(c);
    static const std::uint64_t* const bits = detail::BitsOfSyllabicCharacters(Answer);
    return (bits[c / 64] >> (c % 64)) & 1;
}

// Whether the text holds anything that can make it run other than left to right: a right-to-left letter or Arabic
// digit, or a directional control. Read per character (a wide character is a code point here).
bool HasRightToLeft(std::wstring_view text);
// The same for UTF-16 text, read a code point at a time: a surrogate pair is one character (Adlam, Hanifi Rohingya
// and other right-to-left scripts lie outside the basic plane).
bool HasRightToLeft(std::u16string_view text);

// Whether the character lies where a right-to-left character, a directional control or a letter that joins its
// neighbours may lie: false for the text of most scripts, answered without asking the library. A text none of whose
// characters may is neither right to left nor joining.
inline bool MayRunRightToLeftOrJoin(char32_t c) {
    // Latin, Greek and Cyrillic go first, then Indic and the scripts of South-East Asia, then CJK, then Hangul.
    if (c < 0x0590)
        return false;
    if (c < 0x1800)
        return c <= 0x08FF;
    if (c < 0xA840)
        return c <= 0x18AF || c == 0x200D || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
               (c >= 0x2066 && c <= 0x2069);
    if (c < 0xFB1D)
        return c <= 0xA87F;
    return c <= 0xFEFF || (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

// Whether the character belongs to a script whose shaping builds syllables out of several grapheme clusters, as
// Unicode classes its characters (an Indic_Syllabic_Category other than Other, in a script of its own): a consonant
// and the virama, coeng or joiner after it make a conjunct or a subscript with the next consonant, and a vowel sign
// Unicode leaves outside the cluster before it is drawn on its consonant. Such text is shaped in context, never a
// cluster at a time. Characters of every other script, and the common ones (digits, dashes), answer false.
bool BuildsSyllables(char32_t c);

// Whether the character may be one that BuildsSyllables, answered without asking the library for most text: in the
// basic plane such characters lie from the Devanagari block to Ol Chiki's and from Syloti Nagri's to Meetei Mayek's.
inline bool MayBuildSyllables(char32_t c) {
    return ((c >= 0x0900 && c <= 0x1C4F) || (c >= 0xA800 && c <= 0xABFF) || c > 0xFFFF) && BuildsSyllables(c);
}

// The Unicode script of the character, as the library numbers scripts; 0 for a character of no script of its own
// (punctuation, digits, marks that take the script of the letters around them).
int ScriptOf(char32_t c);

// Whether the character goes on a word of letters of the given script (ScriptOf) when it follows them, as the
// toolkit shapes a run of one script: it is of that script or of none of its own, and it is no emoji.
bool GoesOnWordOf(char32_t c, int script);

// Whether text that builds syllables may be cut between two neighbouring grapheme clusters without cutting a syllable:
// the cluster after starts with no mark (a vowel sign Unicode leaves outside the cluster before it, say), and the one
// before ends with no virama, coeng or joiner, which binds it to the consonant after it.
bool CutsNoSyllable(std::wstring_view before, std::wstring_view after);

// Whether the character may put the next consonant under the one before it, as the library classes it: an invisible
// stacker (a coeng, a sakot) or a virama, after which fonts of many scripts draw the next consonant below (Grantha,
// Balinese, Javanese, Kannada, Telugu). A joiner after the virama asks for a joined form beside it instead.
bool StacksBelowByLibrary(char32_t c);

// Whether the character is a consonant that goes under the one before it by itself, as the library classes it (a
// subjoined consonant: Tibetan's, Limbu's, Marchen's).
bool SubjoinedByLibrary(char32_t c);

// Whether the text holds consonants joined by more signs than any real syllable has (a virama, a stacker or a killer
// of the virama's class, or a subjoined letter, between each): a chain a peer may send, which the shaping may make
// one cluster of many glyphs. Read from the characters' syllabic categories; a vowel sign, a letter that stands
// apart or anything that is no letter ends the consonants that join.
bool HoldsChainOfJoinedConsonants(std::u16string_view text);

// Whether the text ends with a sign that puts the next consonant under the one before it: the letters of a chain of
// such joins stack downward, each under the last. Asked of every letter of a word that builds syllables: no such
// sign comes before Devanagari's virama.
inline bool StacksNextBelow(std::wstring_view text) {
    if (text.empty())
        return false;
    const auto last = static_cast<char32_t>(text.back());
    return last >= 0x094D && AnsweredBySyllabicBits<&StacksBelowByLibrary>(last);
}

// Whether the character is one of StacksBelowByLibrary or SubjoinedByLibrary: one that makes a letter stack under
// another. Asked of every character of a piece of a word that builds syllables: none comes before Devanagari's virama.
bool StacksOrSubjoinedByLibrary(char32_t c);
inline bool StacksOrSubjoined(char32_t c) {
    return c >= 0x094D && AnsweredBySyllabicBits<&StacksOrSubjoinedByLibrary>(c);
}

// Whether the text starts with a consonant that stacks under the letter before it by itself: no such consonant comes
// before Tibetan's.
inline bool StacksBelowPrevious(std::wstring_view text) {
    if (text.empty())
        return false;
    const auto first = static_cast<char32_t>(text.front());
    return first >= 0x0F8D && AnsweredBySyllabicBits<&SubjoinedByLibrary>(first);
}

// Whether the character may be one that MayRunRightToLeftOrJoin or MayBuildSyllables, in one look at where it lies: for
// code that asks it of every character of a text.
inline bool MayRunRightToLeftJoinOrBuildSyllables(char32_t c) {
    if (c < 0x0590)
        return false;
    if (c <= 0x1C4F)
        return true;
    if (c < 0xA800)
        return c == 0x200D || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    if (c <= 0xABFF)
        return true;
    return c >= 0xFB1D && (c <= 0xFEFF || c > 0xFFFF);
}

// Whether the character is a right-to-left letter (or sign) that takes one form and one width wherever it stands: it
// neither joins its neighbours, nor is mirrored, nor is a mark, so it is measured and drawn on its own as it is among
// others (a Hebrew letter, say). Only characters of the basic plane are taken.
bool StandsApartRightToLeft(char32_t c);

// What shaping a line makes of one character, in one look-up: for code that asks it of every character of a text.
// separates: the character stands between the pieces of a line that are shaped apart (white space, a segment or
// paragraph separator, or a directional control, which orders a line but takes no part in the shaping of the letters
// around it). joins: JoinsNeighbours. standsApart: StandsApartRightToLeft.
struct ShapingTraits {
    bool separates = false, joins = false, standsApart = false;
};
ShapingTraits ShapingTraitsOf(char32_t c);

// The blocks of Hebrew, Arabic, Syriac, Thaana, N'Ko and their supplements, whose every character text in those
// scripts asks about.
constexpr char32_t kRightToLeftBlocksFirst = 0x0590, kRightToLeftBlocksLast = 0x08FF;
inline bool InRightToLeftBlocks(char32_t c) {
    return c >= kRightToLeftBlocksFirst && c <= kRightToLeftBlocksLast;
}

// What Answer gives for the character: for a character of those blocks, read from a table made once with Answer; for
// any other, asked anew. Answer must give the same answer for a character each time.
template <auto Answer>
auto AnsweredForRightToLeftBlocks(char32_t c) {
    using Result = decltype(Answer(c));
    if (!InRightToLeftBlocks(c))
        return Answer(c);
    static const Result* const table = [] {
        auto* made = new Result[kRightToLeftBlocksLast - kRightToLeftBlocksFirst + 1];
        for (char32_t k = kRightToLeftBlocksFirst; k <= kRightToLeftBlocksLast; ++k)
            made[k - kRightToLeftBlocksFirst] = Answer(k);
        return made;
    }();
    return table[c - kRightToLeftBlocksFirst];
}

// Whether the character joins its neighbours when shaped (Arabic, Syriac, N'Ko, Mongolian, Adlam, ... and the
// join-causing tatweel), so that its form, and width, depend on the letters around it.
bool JoinsNeighbours(char32_t c);

// The embedding level of each character of the text, by the algorithm's rules up to the resolution of implicit levels
// (before any line is cut). Each paragraph (a paragraph separator such as '\n' ends one) takes its direction from its
// first strong character, left to right when it has none, as the toolkit decides a paragraph's direction.
// paragraphLevels, when given, receives for each character the level of its paragraph (0 or 1). Text the library
// cannot take (far too long, say) comes back all left to right.
std::vector<std::uint8_t> BidiLevels(std::wstring_view text, std::vector<std::uint8_t>* paragraphLevels = nullptr);

// The embedding level of each UTF-16 unit of the text, its paragraphs at level 0 or 1, or (-1) at the level of each
// paragraph's first strong character; empty when the library cannot take the text.
std::vector<std::uint8_t> BidiLevels(std::u16string_view text, int paragraphLevel);

// The line rule for the end of a line: white space and isolate controls at the end of a line, and before a tab or
// a paragraph separator, take the paragraph's level; so do tabs and separators themselves. chars[i] is the first
// character of the line's i-th item, levels[i] its level, changed in place.
void ResetLineEndLevels(const char32_t* chars, std::uint8_t* levels, std::size_t count, std::uint8_t paragraphLevel);

// The visual order of a line's items from their levels: the i-th item from the left is item order[i].
std::vector<int> VisualOrder(const std::uint8_t* levels, std::size_t count);

}  // namespace platform
