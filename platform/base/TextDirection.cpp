#include "platform/base/TextDirection.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/CodePointBits.h"
#include "platform/base/TextFormat.h"

namespace platform {

namespace {

struct BidiClose {
    void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};

// Where the characters that can make text run other than left to right lie (right-to-left scripts, Arabic digits,
// presentation forms and the directional controls); a common script elsewhere (Hangul, Han, Thai) is answered without
// asking the library.
bool MayMoveDirection(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || (c >= 0xFB1D && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
           (c >= 0x1E800 && c <= 0x1EFFF);
}

// Where the letters that join their neighbours lie: Arabic, Syriac, N'Ko, Mandaic, Mongolian, Phags-pa, the zero
// width joiner, the joining scripts beyond the basic plane and Adlam.
bool MayJoin(char32_t c) {
    return (c >= 0x0620 && c <= 0x08FF) || (c >= 0x1800 && c <= 0x18AF) || c == 0x200D ||
           (c >= 0xA840 && c <= 0xA87F) || (c >= 0x10AC0 && c <= 0x10FFF) || (c >= 0x1E900 && c <= 0x1E95F);
}

bool MovesDirectionByLibrary(char32_t c) {
    if (!MayMoveDirection(c))
        return false;
    switch (u_charDirection(static_cast<UChar32>(c))) {
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
        case U_ARABIC_NUMBER:
        case U_RIGHT_TO_LEFT_EMBEDDING:
        case U_RIGHT_TO_LEFT_OVERRIDE:
        case U_LEFT_TO_RIGHT_EMBEDDING:
        case U_LEFT_TO_RIGHT_OVERRIDE:
        case U_POP_DIRECTIONAL_FORMAT:
        case U_RIGHT_TO_LEFT_ISOLATE:
        case U_LEFT_TO_RIGHT_ISOLATE:
        case U_FIRST_STRONG_ISOLATE:
        case U_POP_DIRECTIONAL_ISOLATE:
            return true;
        default:
            return false;
    }
}

bool SeparatesByLibrary(char32_t c) {
    switch (u_charDirection(static_cast<UChar32>(c))) {
        case U_WHITE_SPACE_NEUTRAL:
        case U_SEGMENT_SEPARATOR:
        case U_BLOCK_SEPARATOR:
        case U_LEFT_TO_RIGHT_EMBEDDING:
        case U_RIGHT_TO_LEFT_EMBEDDING:
        case U_LEFT_TO_RIGHT_OVERRIDE:
        case U_RIGHT_TO_LEFT_OVERRIDE:
        case U_POP_DIRECTIONAL_FORMAT:
        case U_LEFT_TO_RIGHT_ISOLATE:
        case U_RIGHT_TO_LEFT_ISOLATE:
        case U_FIRST_STRONG_ISOLATE:
        case U_POP_DIRECTIONAL_ISOLATE:
            return true;
        default:
            return false;
    }
}

bool StandsApartByLibrary(char32_t c) {
    if (c > 0xFFFF || !MayMoveDirection(c) || u_charDirection(static_cast<UChar32>(c)) != U_RIGHT_TO_LEFT)
        return false;
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_JOINING_TYPE) == U_JT_NON_JOINING &&
           !u_isMirrored(static_cast<UChar32>(c)) && (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) == 0;
}

bool JoinsByLibrary(char32_t c) {
    if (!MayJoin(c))
        return false;
    switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_JOINING_TYPE)) {
        case U_JT_DUAL_JOINING:
        case U_JT_RIGHT_JOINING:
        case U_JT_LEFT_JOINING:
        case U_JT_JOIN_CAUSING:
            return true;
        default:
            return false;
    }
}

// What the library says of a character, kept for the right-to-left blocks, as bits.
enum : std::uint8_t {
    kMoves = 1,
    kJoins = 2,
    kSeparates = 4,
    kStandsApart = 8,
    kEndsSegment = 16,
    kTrails = 32,
};

// What the line rule for the end of a line makes of a character: a separator that ends a segment or paragraph
// (kEndsSegment), white space or an isolate control that takes the paragraph's level at the end of a line (kTrails),
// or neither.
std::uint8_t LineEndByLibrary(char32_t c) {
    switch (u_charDirection(static_cast<UChar32>(c))) {
        case U_SEGMENT_SEPARATOR:
        case U_BLOCK_SEPARATOR:
            return kEndsSegment;
        case U_WHITE_SPACE_NEUTRAL:
        case U_LEFT_TO_RIGHT_ISOLATE:
        case U_RIGHT_TO_LEFT_ISOLATE:
        case U_FIRST_STRONG_ISOLATE:
        case U_POP_DIRECTIONAL_ISOLATE:
        case U_BOUNDARY_NEUTRAL:
            return kTrails;
        default:
            return 0;
    }
}

std::uint8_t TraitsByLibrary(char32_t c) {
    return std::uint8_t((MovesDirectionByLibrary(c) ? kMoves : 0) | (JoinsByLibrary(c) ? kJoins : 0) |
                        (SeparatesByLibrary(c) ? kSeparates : 0) | (StandsApartByLibrary(c) ? kStandsApart : 0) |
                        LineEndByLibrary(c));
}

std::uint8_t TraitsOf(char32_t c) {
    return AnsweredForRightToLeftBlocks<&TraitsByLibrary>(c);
}

bool MovesDirection(char32_t c) {
    return InRightToLeftBlocks(c) ? (TraitsOf(c) & kMoves) != 0 : MovesDirectionByLibrary(c);
}

// Whether the text holds no character that runs left to right, no number and no directional control, and each of its
// paragraphs a right-to-left letter: then the algorithm puts every character at the right-to-left level.
bool RightToLeftThroughout(std::wstring_view text) {
    bool letter = false, pending = false;  // in the paragraph so far
    wchar_t previous = 0;
    for (const wchar_t wide : text) {
        const wchar_t before = previous;
        previous = wide;
        switch (u_charDirection(static_cast<UChar32>(wide))) {
            case U_RIGHT_TO_LEFT:
            case U_RIGHT_TO_LEFT_ARABIC:
                letter = pending = true;
                break;
            case U_DIR_NON_SPACING_MARK:
            case U_BOUNDARY_NEUTRAL:
            case U_WHITE_SPACE_NEUTRAL:
            case U_OTHER_NEUTRAL:
            case U_COMMON_NUMBER_SEPARATOR:
            case U_EUROPEAN_NUMBER_SEPARATOR:
            case U_EUROPEAN_NUMBER_TERMINATOR:
            case U_SEGMENT_SEPARATOR:
                pending = true;
                break;
            case U_BLOCK_SEPARATOR:
                // A carriage return and a line feed end one paragraph.
                if (wide == L'\n' && before == L'\r')
                    break;
                if (!letter)
                    return false;
                letter = pending = false;
                break;
            default:
                return false;
        }
    }
    return letter || !pending;
}

}  // namespace

bool HasRightToLeft(std::wstring_view text) {
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return MovesDirection(static_cast<char32_t>(c)); });
}

bool HasRightToLeft(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (MovesDirection(c))
            return true;
    }
    return false;
}

bool StandsApartRightToLeft(char32_t c) {
    return InRightToLeftBlocks(c) ? (TraitsOf(c) & kStandsApart) != 0 : StandsApartByLibrary(c);
}

bool JoinsNeighbours(char32_t c) {
    return InRightToLeftBlocks(c) ? (TraitsOf(c) & kJoins) != 0 : JoinsByLibrary(c);
}

namespace {

bool BuildsSyllablesByLibrary(char32_t c) {
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_INDIC_SYLLABIC_CATEGORY) != U_INSC_OTHER &&
           ScriptOf(c) != 0;
}

}  // namespace

const std::uint64_t* detail::BitsOfSyllabicCharacters(bool (*answer)(char32_t)) {
    // Without the library's map every character is asked.
    return BitsByPropertyRanges(
        UCHAR_INDIC_SYLLABIC_CATEGORY, [](std::uint32_t category) { return category != U_INSC_OTHER; }, answer, true);
}

int ScriptOf(char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
    return U_FAILURE(status) || script == USCRIPT_INHERITED || script == USCRIPT_COMMON ? 0 : int(script);
}

bool BuildsSyllables(char32_t c) {
    // Asked of every character of text in these scripts.
    return AnsweredBySyllabicBits<&BuildsSyllablesByLibrary>(c);
}

bool GoesOnWordOf(char32_t c, int script) {
    const int own = ScriptOf(c);
    return (own == 0 || own == script) && !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EXTENDED_PICTOGRAPHIC);
}

bool CutsNoSyllable(std::wstring_view before, std::wstring_view after) {
    if (!after.empty() && (U_GET_GC_MASK(static_cast<UChar32>(after.front())) & U_GC_M_MASK) != 0)
        return false;
    if (before.empty())
        return true;
    const auto last = static_cast<UChar32>(before.back());
    if (last == 0x200D)
        return false;
    switch (u_getIntPropertyValue(last, UCHAR_INDIC_SYLLABIC_CATEGORY)) {
        case U_INSC_VIRAMA:
        case U_INSC_INVISIBLE_STACKER:
            return false;
        default:
            return true;
    }
}

bool StacksBelowByLibrary(char32_t c) {
    const int category = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_INDIC_SYLLABIC_CATEGORY);
    return category == U_INSC_INVISIBLE_STACKER || category == U_INSC_VIRAMA;
}

bool SubjoinedByLibrary(char32_t c) {
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_INDIC_SYLLABIC_CATEGORY) == U_INSC_CONSONANT_SUBJOINED;
}

bool StacksOrSubjoinedByLibrary(char32_t c) {
    return StacksBelowByLibrary(c) || SubjoinedByLibrary(c);
}

namespace {

// Whether the character joins the consonant before it to the next, or stacks itself under it: a virama, a stacker, a
// killer of the virama's class, or a subjoined consonant.
bool JoinsConsonantsByLibrary(char32_t c) {
    switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_INDIC_SYLLABIC_CATEGORY)) {
        case U_INSC_VIRAMA:
        case U_INSC_INVISIBLE_STACKER:
        case U_INSC_CONSONANT_SUBJOINED:
            return true;
        case U_INSC_PURE_KILLER:
            return u_getCombiningClass(static_cast<UChar32>(c)) == 9;
        default:
            return false;
    }
}

// Whether the character is a consonant of any kind, or a nukta on one: a chain of joined consonants goes on over it.
bool ConsonantByLibrary(char32_t c) {
    switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_INDIC_SYLLABIC_CATEGORY)) {
        case U_INSC_CONSONANT:
        case U_INSC_CONSONANT_DEAD:
        case U_INSC_CONSONANT_HEAD_LETTER:
        case U_INSC_CONSONANT_INITIAL_POSTFIXED:
        case U_INSC_CONSONANT_KILLER:
        case U_INSC_CONSONANT_MEDIAL:
        case U_INSC_CONSONANT_PLACEHOLDER:
        case U_INSC_CONSONANT_PRECEDING_REPHA:
        case U_INSC_CONSONANT_PREFIXED:
        case U_INSC_CONSONANT_SUCCEEDING_REPHA:
        case U_INSC_CONSONANT_WITH_STACKER:
        case U_INSC_NUKTA:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool HoldsChainOfJoinedConsonants(std::u16string_view text) {
    constexpr int kJoinsOfRealSyllables = 4;
    int joins = 0;
    for (std::size_t i = 0; i < text.size();) {
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        if (c < 0x0900) {
            // Below the first script that joins consonants only the joiners go on with a chain.
            if (c != 0x200C && c != 0x200D)
                joins = 0;
            continue;
        }
        if (AnsweredBySyllabicBits<&JoinsConsonantsByLibrary>(static_cast<char32_t>(c))) {
            if (++joins > kJoinsOfRealSyllables)
                return true;
        } else if (!AnsweredBySyllabicBits<&ConsonantByLibrary>(static_cast<char32_t>(c))) {
            joins = 0;
        }
    }
    return false;
}

ShapingTraits ShapingTraitsOf(char32_t c) {
    if (InRightToLeftBlocks(c)) {
        const std::uint8_t traits = TraitsOf(c);
        return ShapingTraits{(traits & kSeparates) != 0, (traits & kJoins) != 0, (traits & kStandsApart) != 0};
    }
    return ShapingTraits{SeparatesByLibrary(c), JoinsByLibrary(c), StandsApartByLibrary(c)};
}

namespace {

// The library's resolution of the text as paragraphs at the given level (0, 1, or the first strong character's);
// null when it cannot take the text.
std::unique_ptr<UBiDi, BidiClose> Resolved(std::u16string_view text, int paragraphLevel) {
    if (text.size() > static_cast<std::size_t>(INT32_MAX))
        return nullptr;
    std::unique_ptr<UBiDi, BidiClose> bidi(ubidi_open());
    if (!bidi)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    const UBiDiLevel level =
        paragraphLevel < 0 ? UBiDiLevel(UBIDI_DEFAULT_LTR) : static_cast<UBiDiLevel>(paragraphLevel & 1);
    ubidi_setPara(bidi.get(), text.data(), static_cast<std::int32_t>(text.size()), level, nullptr, &status);
    if (U_FAILURE(status))
        return nullptr;
    return bidi;
}

}  // namespace

std::vector<std::uint8_t> BidiLevels(std::u16string_view text, int paragraphLevel) {
    const std::unique_ptr<UBiDi, BidiClose> bidi = Resolved(text, paragraphLevel);
    UErrorCode status = U_ZERO_ERROR;
    const UBiDiLevel* levels = bidi && !text.empty() ? ubidi_getLevels(bidi.get(), &status) : nullptr;
    if (U_FAILURE(status) || !levels)
        return {};
    return std::vector<std::uint8_t>(levels, levels + text.size());
}

std::vector<std::uint8_t> BidiLevels(std::wstring_view text, std::vector<std::uint8_t>* paragraphLevels) {
    // Text of right-to-left letters, their marks and neutrals alone, each paragraph holding such a letter, runs right
    // to left throughout: every character stands at level 1, in a paragraph at level 1.
    if (!text.empty() && RightToLeftThroughout(text)) {
        if (paragraphLevels)
            paragraphLevels->assign(text.size(), 1);
        return std::vector<std::uint8_t>(text.size(), 1);
    }
    std::vector<std::uint8_t> levels(text.size(), 0);
    if (paragraphLevels)
        paragraphLevels->assign(text.size(), 0);
    if (text.empty())
        return levels;
    // The library reads UTF-16; each wide character keeps the position of its first unit.
    const std::u16string units = WideToUtf16(std::wstring(text));
    std::vector<std::int32_t> at(text.size());
    std::int32_t unit = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        at[i] = unit;
        const auto c = static_cast<char32_t>(text[i]);
        unit += c > 0xFFFF && c <= 0x10FFFF ? 2 : 1;
    }
    const std::unique_ptr<UBiDi, BidiClose> bidi = Resolved(units, -1);
    UErrorCode status = U_ZERO_ERROR;
    // The levels of a whole paragraph, before any line rule: the text is one line here only for the library.
    const UBiDiLevel* resolved = bidi ? ubidi_getLevels(bidi.get(), &status) : nullptr;
    if (U_FAILURE(status) || !resolved)
        return levels;
    // A paragraph's level is asked once for all its characters.
    std::int32_t paragraphEnd = 0;
    UBiDiLevel paragraph = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        levels[i] = resolved[at[i]];
        if (paragraphLevels) {
            if (at[i] >= paragraphEnd) {
                ubidi_getParagraph(bidi.get(), at[i], nullptr, &paragraphEnd, &paragraph, &status);
                if (U_FAILURE(status)) {
                    paragraph = 0;
                    paragraphEnd = at[i] + 1;
                }
                status = U_ZERO_ERROR;
            }
            (*paragraphLevels)[i] = paragraph;
        }
    }
    return levels;
}

void ResetLineEndLevels(const char32_t* chars, std::uint8_t* levels, std::size_t count, std::uint8_t paragraphLevel) {
    // Walking back from the end: a run of white space ends at the line's end or at a separator.
    bool trailing = true;
    for (std::size_t i = count; i-- > 0;) {
        const char32_t c = chars[i];
        // A space, the character most often met here besides letters, is answered at once.
        const std::uint8_t traits = c == U' '                ? std::uint8_t(kTrails)
                                    : InRightToLeftBlocks(c) ? TraitsOf(c)
                                                             : LineEndByLibrary(c);
        if (traits & kEndsSegment) {
            levels[i] = paragraphLevel;
            trailing = true;
        } else if (traits & kTrails) {
            if (trailing)
                levels[i] = paragraphLevel;
        } else {
            trailing = false;
        }
    }
}

std::vector<int> VisualOrder(const std::uint8_t* levels, std::size_t count) {
    std::vector<int> order(count);
    if (count == 0)
        return order;
    // A line at one level throughout, the common case, runs in its order or against it.
    if (std::all_of(levels, levels + count, [&](std::uint8_t level) { return level == levels[0]; })) {
        for (std::size_t i = 0; i < count; ++i)
            order[i] = static_cast<int>((levels[0] & 1) ? count - 1 - i : i);
        return order;
    }
    ubidi_reorderVisual(levels, static_cast<std::int32_t>(count), order.data());
    return order;
}

}  // namespace platform
