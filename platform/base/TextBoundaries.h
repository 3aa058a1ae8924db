// Where the characters a person sees begin and end: extended grapheme clusters, so an emoji sequence, a flag, a
// keycap or a base letter with its marks is never split. Every walk of the program that cuts, draws, measures,
// selects or deletes text takes its clusters from here, and they come from one place, the Unicode library's character
// break rules, which hold in every script (the toolkit's own finder cuts surrogate pairs in text that holds Thai or
// Devanagari, say). A cluster longer than any a script makes (over 32 units: conjuncts or emoji strung together
// without end) is taken apart before each letter or emoji in it, so that no line need hold it whole. Also where a
// line must end.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

// For each position of the text, the length (in wide characters) of the grapheme cluster that starts there; 0 at
// positions inside a cluster. The result has the size of the text.
std::vector<std::size_t> GraphemeClusterLengths(std::wstring_view text);

// The ends of the grapheme clusters of UTF-16 text, in units, ascending; the last is the text's length. Empty text
// has none.
std::vector<std::size_t> GraphemeEndsUtf16(std::u16string_view text);

// The start of the grapheme cluster of UTF-16 text that holds the unit at position (position itself where a cluster
// starts there; the text's length for a position at or past its end). Looks at no more than position + 34 units, so a
// search over a start of a long text costs what that start holds.
std::size_t GraphemeStartUtf16(std::u16string_view text, std::size_t position);

// The end of the grapheme cluster of UTF-16 text that holds the unit at position (the text's length for a position at
// or past its end). Looks no further back or ahead than the break rules need around that cluster.
std::size_t GraphemeEndUtf16(std::u16string_view text, std::size_t position);

// The length of the longest start of the text that holds only whole grapheme clusters and at most maxLength wide
// characters; when the first cluster alone is longer, maxLength (a cut between two of its characters). Looks at no
// more than maxLength + 1 characters, so it costs what is kept, not what the text holds.
std::size_t GraphemePrefixLength(std::wstring_view text, std::size_t maxLength);

// Whether the character belongs to the grapheme cluster of the character before it, whatever that is (a mark, a
// joiner, a modifier): at the start of a text it clings to whatever is put before the text.
bool ExtendsClusterBefore(char32_t c);
// Whether the character belongs to the grapheme cluster of the character after it, whatever that is (a prepended
// sign): at the end of a text it clings to whatever is put after the text.
bool ExtendsClusterAfter(char32_t c);

// Whether the character is a base of a grapheme cluster: one of no break category of its own (a letter, a digit, a
// symbol, an emoji), as opposed to what extends a base (a mark, a joiner), comes before one, or is a Hangul jamo, a
// regional indicator or a control. Only the rules that join conjuncts and emoji sequences put such a character into
// the cluster of the one before it.
bool IsClusterBase(char32_t c);

// Whether the character shows nothing of its own wherever it stands: what Unicode lists as default ignorable (a
// joiner, a directional mark, a variation selector, the soft hyphen). Format characters that draw a sign (the Arabic
// number signs, say) are not among them.
bool ShowsNothing(char32_t c);

// Whether a line must end after the character: a line feed, a carriage return (with the line feed right after it, if
// any), a vertical tab, a form feed, a next-line control, a line or a paragraph separator. The layout of strings and
// the drawing of one line take them from here, so a text shows the same row whichever of them ends its lines.
constexpr bool EndsLine(char32_t c) {
    return c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

}  // namespace platform
