#include "platform/base/TextBoundaries.h"
#include "platform/base/TextDirection.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/base/CodePointBits.h"

namespace platform {

namespace {

struct BreakIteratorClose {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// The character break iterator of the calling thread, or null when the library cannot make one. Opening one reads
// the break rules, so each thread keeps its own (an iterator is not safe to share) and only sets its text.
UBreakIterator* CharacterBreaks(std::u16string_view text) {
    thread_local std::unique_ptr<UBreakIterator, BreakIteratorClose> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* opened = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status)) {
            ubrk_close(opened);
            opened = nullptr;
        }
        return std::unique_ptr<UBreakIterator, BreakIteratorClose>(opened);
    }();
    if (!iterator)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(iterator.get(), text.data(), static_cast<int32_t>(text.size()), &status);
    return U_SUCCESS(status) ? iterator.get() : nullptr;
}

bool IsHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Where no iterator can be had, the least that keeps a character whole: a surrogate pair is never cut.
std::vector<std::size_t> CodePointEnds(std::u16string_view text) {
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            ++i;
        ends.push_back(i + 1);
    }
    return ends;
}

// A cluster longer than this, in units, is longer than any a script makes (a family of emoji of four skin tones, a
// conjunct of five consonants with its signs and a flag of a region hold fewer): the rules that join conjuncts and
// emoji sequences made it of letters or emoji strung together without end, a virama and a consonant after another.
// Such a cluster is taken apart before each of its bases, so that a line can end inside it and a caret stop there;
// whole, no line could hold it. A subjoined consonant is a letter of its own stacked under the one before, and a part
// starts there too. Marks piled on one letter stay whole, as they have no base among them.
constexpr std::size_t kLongestCluster = 32;

// Whether a part of an over-long cluster starts at the unit at (not the cluster's first).
bool StartsPart(std::u16string_view text, std::size_t at) {
    if (IsLowSurrogate(text[at]))
        return false;
    UChar32 c = 0;
    U16_GET(text.data(), 0, at, text.size(), c);
    return IsClusterBase(static_cast<char32_t>(c)) || SubjoinedByLibrary(static_cast<char32_t>(c));
}

// Appends where the cluster [start, end) of the text ends: at its end, and before each base when it is over-long.
void AppendClusterEnds(std::u16string_view text, std::size_t start, std::size_t end, std::vector<std::size_t>& ends) {
    if (end - start > kLongestCluster) {
        for (std::size_t at = start + 1; at < end; ++at) {
            if (StartsPart(text, at))
                ends.push_back(at);
        }
    }
    ends.push_back(end);
}

bool StandsAloneByLibrary(std::uint32_t category) {
    return category == U_GCB_OTHER || category == U_GCB_LV || category == U_GCB_LVT || category == U_GCB_CONTROL ||
           category == U_GCB_LF;
}

// Whether no break rule joins the character to a neighbour that also stands alone: a letter, a digit, a sign or an
// emoji on its own, a whole Hangul syllable, a line feed or another control. Every rule that keeps two characters
// together names a class of one of them that is none of these (a mark, a joiner, a prepended sign, a jamo, a regional
// indicator, a carriage return before its line feed), so a cluster ends between two such characters whatever stands
// around them. Most text is made of them alone, and the walk need not run the rules over it.
bool StandsAlone(char32_t c) {
    if (c < 0x80)
        return c != U'\r';
    // Without the library's map nothing stands alone: the rules decide everywhere.
    static const std::uint64_t* const bits =
        detail::BitsByPropertyRanges(UCHAR_GRAPHEME_CLUSTER_BREAK, &StandsAloneByLibrary, nullptr, false);
    if (c <= 0xFFFF)
        return (bits[c / 64] >> (c % 64)) & 1;
    return c <= 0x10FFFF && StandsAloneByLibrary(static_cast<std::uint32_t>(
                                u_getIntPropertyValue(UChar32(c), UCHAR_GRAPHEME_CLUSTER_BREAK)));
}

// A stretch that starts this close (in units) to the end of the one before hands the iterator the rest of the text at
// once: in text whose every word holds marks, setting the iterator up for each word would cost more than it saves.
constexpr std::size_t kStretchesApart = 16;

// Walks a text by where the break rules must run. read(pos) tells whether the character at pos stands alone and moves
// pos past it.
template <class Read>
class Stretches {
public:
    Stretches(std::size_t size, Read read) : m_size(size), m_read(read) {}

    // From at, where a cluster surely ends: where the character there ends, with *single set, when it stands between
    // two places a cluster surely ends; otherwise where the stretch the rules must run over ends, at the first two
    // characters that stand alone side by side, or at the text's end where it starts close behind the stretch before.
    std::size_t End(std::size_t at, bool* single) {
        std::size_t next = at;
        bool previousAlone = m_read(next);
        std::size_t end = next;
        while (end < m_size) {
            std::size_t past = end;
            const bool alone = m_read(past);
            if (alone && previousAlone)
                break;
            previousAlone = alone;
            end = past;
        }
        *single = end == next;
        if (*single)
            return end;
        if (m_stretched && at - m_lastEnd < kStretchesApart)
            end = m_size;
        m_stretched = true;
        m_lastEnd = end;
        return end;
    }

private:
    std::size_t m_size;
    Read m_read;
    bool m_stretched = false;
    std::size_t m_lastEnd = 0;
};

// Appends the ends of the clusters of the stretch [start, end) of the text, which starts and ends where a cluster
// surely does, as the break rules find them.
bool AppendStretchEnds(std::u16string_view text, std::size_t start, std::size_t end, std::vector<std::size_t>& ends) {
    UBreakIterator* breaks = CharacterBreaks(text.substr(start, end - start));
    if (!breaks)
        return false;
    std::size_t from = start;
    for (int32_t at = ubrk_following(breaks, 0); at != UBRK_DONE; at = ubrk_next(breaks)) {
        AppendClusterEnds(text, from, start + static_cast<std::size_t>(at), ends);
        from = start + static_cast<std::size_t>(at);
    }
    return true;
}

}  // namespace

std::vector<std::size_t> GraphemeEndsUtf16(std::u16string_view text) {
    if (text.empty() || text.size() > std::size_t(INT32_MAX))
        return text.empty() ? std::vector<std::size_t>() : CodePointEnds(text);
    std::vector<std::size_t> ends;
    ends.reserve(text.size());
    const std::size_t size = text.size();
    Stretches stretches(size, [&](std::size_t& pos) {
        UChar32 c = 0;
        U16_NEXT(text.data(), pos, size, c);
        return StandsAlone(static_cast<char32_t>(c));
    });
    for (std::size_t at = 0; at < size;) {  // a cluster surely ends at `at`
        bool single = false;
        const std::size_t end = stretches.End(at, &single);
        if (single)
            ends.push_back(end);
        else if (!AppendStretchEnds(text, at, end, ends))
            return CodePointEnds(text);
        at = end;
    }
    return ends;
}

std::size_t GraphemeStartUtf16(std::u16string_view text, std::size_t position) {
    if (position >= text.size())
        return text.size();
    // The second half of a surrogate pair belongs to the character its first half starts.
    if (position > 0 && IsLowSurrogate(text[position]) && IsHighSurrogate(text[position - 1]))
        --position;
    // Whether a cluster ends before a character depends on what precedes it and on that character alone, so the
    // text up to it answers; the iterator looks back from the position only as far as it must.
    const std::u16string_view known = text.substr(0, std::min(text.size(), position + 2));
    if (known.size() > std::size_t(INT32_MAX))
        return position;
    UBreakIterator* breaks = CharacterBreaks(known);
    if (!breaks || ubrk_isBoundary(breaks, static_cast<int32_t>(position)))
        return position;
    const int32_t found = ubrk_preceding(breaks, static_cast<int32_t>(position));
    const std::size_t start = found == UBRK_DONE ? 0 : static_cast<std::size_t>(found);
    // Whether the cluster is over-long: where it ends, read on the text up to just past the longest one that is not.
    UBreakIterator* ahead = CharacterBreaks(text.substr(0, std::min(text.size(), start + kLongestCluster + 2)));
    const int32_t end = ahead ? ubrk_following(ahead, static_cast<int32_t>(start)) : UBRK_DONE;
    if (end == UBRK_DONE || static_cast<std::size_t>(end) <= start + kLongestCluster)
        return start;
    // In an over-long cluster: the part that starts at the last base up to the position.
    std::size_t part = position;
    while (part > start && !StartsPart(text, part))
        --part;
    return part;
}

std::size_t GraphemeEndUtf16(std::u16string_view text, std::size_t position) {
    if (position >= text.size())
        return text.size();
    if (text.size() <= std::size_t(INT32_MAX)) {
        if (UBreakIterator* breaks = CharacterBreaks(text)) {
            const int32_t found = ubrk_following(breaks, static_cast<int32_t>(position));
            const std::size_t end = found == UBRK_DONE ? text.size() : static_cast<std::size_t>(found);
            if (end - position <= 1)
                return end;
            // In an over-long cluster, the part the position is in ends before the next base. The cluster is read
            // from the start of the character the position is in: from the second half of a surrogate pair, the
            // iterator would first back to that start and take it for the cluster's, and so measure the cluster
            // before as well.
            std::size_t character = position;
            if (character > 0 && IsLowSurrogate(text[character]) && IsHighSurrogate(text[character - 1]))
                --character;
            const int32_t before = ubrk_isBoundary(breaks, static_cast<int32_t>(character))
                                       ? static_cast<int32_t>(character)
                                       : ubrk_preceding(breaks, static_cast<int32_t>(character));
            const std::size_t start = before == UBRK_DONE ? 0 : static_cast<std::size_t>(before);
            if (end - start <= kLongestCluster)
                return end;
            std::size_t part = position + 1;
            while (part < end && !StartsPart(text, part))
                ++part;
            return part;
        }
    }
    return position + 1 < text.size() && IsHighSurrogate(text[position]) && IsLowSurrogate(text[position + 1])
               ? position + 2
               : position + 1;
}

std::vector<std::size_t> GraphemeClusterLengths(std::wstring_view text) {
    std::vector<std::size_t> lengths(text.size(), 1);
    if (text.size() < 2)
        return lengths;
    // A wide character that is no character on its own stands for itself, as one cluster, as U+FFFD would.
    const auto valid = [](char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); };
    const auto alone = [&](char32_t c) { return !valid(c) || StandsAlone(c); };
    // The stretches between characters that stand alone side by side go to the iterator, in UTF-16; each unit's
    // wide position maps its ends back.
    std::u16string utf16;
    std::vector<std::size_t> wideAt;
    std::vector<std::size_t> ends;
    Stretches stretches(text.size(), [&](std::size_t& pos) { return alone(static_cast<char32_t>(text[pos++])); });
    for (std::size_t at = 0; at < text.size();) {  // a cluster surely ends at `at`
        bool single = false;
        const std::size_t end = stretches.End(at, &single);
        if (single) {
            at = end;
            continue;
        }
        utf16.clear();
        wideAt.clear();
        utf16.reserve((end - at) * 2);
        wideAt.reserve((end - at) * 2 + 1);
        for (std::size_t i = at; i < end; ++i) {
            const char32_t c = static_cast<char32_t>(text[i]);
            if (valid(c) && c > 0xFFFF) {
                utf16.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                utf16.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
                wideAt.push_back(i);
            } else {
                utf16.push_back(valid(c) ? static_cast<char16_t>(c) : u'\uFFFD');
            }
            wideAt.push_back(i);
        }
        wideAt.push_back(end);
        ends.clear();
        ends.reserve(utf16.size());
        if (!AppendStretchEnds(utf16, 0, utf16.size(), ends))
            ends = CodePointEnds(utf16);
        std::size_t start = at;
        for (const std::size_t unit : ends) {
            const std::size_t clusterEnd = wideAt[unit];
            if (clusterEnd <= start)
                continue;
            lengths[start] = clusterEnd - start;
            for (std::size_t k = start + 1; k < clusterEnd; ++k)
                lengths[k] = 0;
            start = clusterEnd;
        }
        at = end;
    }
    return lengths;
}

std::size_t GraphemePrefixLength(std::wstring_view text, std::size_t maxLength) {
    if (text.size() <= maxLength)
        return text.size();
    // Whether a cluster ends before a character depends on what precedes it and on that character alone, so the
    // clusters of the first maxLength + 1 characters end where those of the whole text do, up to maxLength.
    const std::vector<std::size_t> lengths = GraphemeClusterLengths(text.substr(0, maxLength + 1));
    std::size_t end = 0;
    while (end < maxLength && end + lengths[end] <= maxLength)
        end += lengths[end];
    // A first cluster longer than the limit is cut inside, between two of its characters, so that a text is never
    // kept as nothing.
    return end == 0 ? maxLength : end;
}

namespace {

bool ExtendsClusterBeforeByLibrary(char32_t c) {
    switch (u_getIntPropertyValue(UChar32(c), UCHAR_GRAPHEME_CLUSTER_BREAK)) {
        case U_GCB_EXTEND:
        case U_GCB_ZWJ:
        case U_GCB_SPACING_MARK:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool ExtendsClusterBefore(char32_t c) {
    // Asked of every character a bubble draws on its own.
    return AnsweredByBits<&ExtendsClusterBeforeByLibrary>(c);
}

bool ExtendsClusterAfter(char32_t c) {
    return u_getIntPropertyValue(UChar32(c), UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_PREPEND;
}

bool IsClusterBase(char32_t c) {
    return u_getIntPropertyValue(UChar32(c), UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_OTHER;
}

bool ShowsNothing(char32_t c) {
    // No character before the soft hyphen is one.
    return c >= 0xAD && u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

}  // namespace platform
