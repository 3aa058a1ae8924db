// Grapheme clusters: every line of the Unicode Consortium's own break test holds for every cluster walk, an emoji, a
// flag or a family stays whole in a sentence of any script, and a cluster strung together without end is taken apart.
#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/TextBoundaries.h"

namespace {

// Where Debian's unicode-data package puts the break test of the Unicode version the system's library follows.
const char* const kBreakTest = "/usr/share/unicode/auxiliary/GraphemeBreakTest.txt";

void AppendUtf16(std::u16string& text, char32_t c) {
    if (c > 0xFFFF) {
        text.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
        text.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
        text.push_back(char16_t(c));
    }
}

// One line of the test: its code points and, after each, whether a cluster ends there.
struct BreakCase {
    int line = 0;
    std::vector<char32_t> characters;
    std::vector<bool> breakAfter;
};

std::vector<BreakCase> ReadBreakTest() {
    std::ifstream in(kBreakTest);
    std::vector<BreakCase> cases;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        std::istringstream fields(text.substr(0, text.find('#')));
        BreakCase c;
        c.line = number;
        std::string field;
        while (fields >> field) {
            if (field == "\xC3\xB7" || field == "\xC3\x97") {  // ÷ (break) or × (no break)
                if (!c.characters.empty())
                    c.breakAfter.push_back(field == "\xC3\xB7");
            } else {
                c.characters.push_back(char32_t(std::stoul(field, nullptr, 16)));
            }
        }
        if (!c.characters.empty())
            cases.push_back(std::move(c));
    }
    return cases;
}

}  // namespace

TEST(TextBoundaries, EveryLineOfTheUnicodeBreakTestHolds) {
    const std::vector<BreakCase> cases = ReadBreakTest();
    ASSERT_GT(cases.size(), 500u) << "the break test is read from " << kBreakTest << " (package unicode-data)";
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(testing::Message() << kBreakTest << ":" << c.line);
        ASSERT_EQ(c.breakAfter.size(), c.characters.size());
        std::u16string text;
        std::vector<std::size_t> ends;
        std::vector<std::size_t> starts;  // of the cluster that holds each unit
        std::size_t clusterStart = 0;
        bool surrogate = false;
        for (std::size_t i = 0; i < c.characters.size(); ++i) {
            surrogate = surrogate || (c.characters[i] >= 0xD800 && c.characters[i] <= 0xDFFF);
            const std::size_t before = text.size();
            AppendUtf16(text, c.characters[i]);
            starts.insert(starts.end(), text.size() - before, clusterStart);
            if (c.breakAfter[i]) {
                ends.push_back(text.size());
                clusterStart = text.size();
            }
        }
        EXPECT_EQ(platform::GraphemeEndsUtf16(text), ends);
        for (std::size_t unit = 0; unit < text.size(); ++unit) {
            EXPECT_EQ(platform::GraphemeStartUtf16(text, unit), starts[unit]) << "unit " << unit;
            EXPECT_EQ(platform::GraphemeEndUtf16(text, unit), *std::upper_bound(ends.begin(), ends.end(), unit))
                << "unit " << unit;
        }
        // Wide text holds no surrogates: a lone one stands for itself there.
        if (surrogate)
            continue;
        std::wstring wide(c.characters.begin(), c.characters.end());
        std::vector<std::size_t> lengths(wide.size(), 0);
        for (std::size_t i = 0, start = 0; i < wide.size(); ++i) {
            if (c.breakAfter[i]) {
                lengths[start] = i + 1 - start;
                start = i + 1;
            }
        }
        EXPECT_EQ(platform::GraphemeClusterLengths(wide), lengths);
    }
}

// Scripts whose text made the toolkit's own finder cut surrogate pairs and joiner sequences, even far from them.
TEST(TextBoundaries, EmojiStayWholeInSentencesOfEveryScript) {
    struct Case {
        const char16_t* text;
        std::vector<std::size_t> ends;
    };
    const Case cases[] = {
        {u"\uC548\uB155 \u0E01 \U0001F600", {1, 2, 3, 4, 5, 7}},                // Hangul, Thai, an emoji
        {u"\u0E01\U0001F468\u200D\U0001F469\u200D\U0001F467", {1, 9}},          // Thai, a family
        {u"\u0928\u092E\u0938\u094D\u0924\u0947 \U0001F600", {1, 2, 6, 7, 9}},  // Devanagari, an emoji
        {u"\u0E01\U0001F1F0\U0001F1F7", {1, 5}},                                // Thai, a flag
        {u"\u0E81 \U0001F44D\U0001F3FD", {1, 2, 6}},                            // Lao, a skin tone
        {u"\u1780 1\uFE0F\u20E3", {1, 2, 5}},                                   // Khmer, a keycap
        {u"\u1000 \U0001F600\u1001", {1, 2, 4, 5}},                             // Myanmar
        {u"\u0986 \U0001F600", {1, 2, 4}},                                      // Bengali
        {u"\u0BA4 \U0001F600", {1, 2, 4}},                                      // Tamil
        {u"\u0645 \U0001F600 \u05E9", {1, 2, 4, 5, 6}},                         // Arabic, Hebrew
    };
    for (const Case& c : cases) {
        const std::u16string text(c.text);
        SCOPED_TRACE(testing::Message() << "text of " << text.size() << " units starting U+" << std::hex
                                        << int(text[0]));
        EXPECT_EQ(platform::GraphemeEndsUtf16(text), c.ends);
    }
}

// A cluster longer than any a script makes, strung together of letters or emoji by the rules that join conjuncts and
// emoji sequences, is taken apart before each of them, and every walk agrees on where; marks piled on one letter, a
// family of emoji of four skin tones and a real conjunct stay whole.
TEST(TextBoundaries, AClusterLongerThanAnyAScriptMakesIsTakenApartBeforeEachLetter) {
    const auto repeated = [](const std::u16string& piece, int count) {
        std::u16string text;
        for (int n = 0; n < count; ++n)
            text += piece;
        return text;
    };
    const auto every = [](std::size_t step, std::size_t length) {
        std::vector<std::size_t> ends;
        for (std::size_t end = step; end <= length; end += step)
            ends.push_back(end);
        return ends;
    };
    const std::u16string halfForms = repeated(u"\u0915\u094D\u200D", 20);
    const std::u16string viramas = repeated(u"\u0C15\u0C4D", 20);
    const std::u16string women = repeated(u"\U0001F469\u200D", 12) + u"\U0001F469";
    std::vector<std::size_t> womenEnds = every(3, women.size() - 2);
    womenEnds.push_back(women.size());
    const std::u16string marks = u"x" + repeated(u"\u0301", 40);
    const std::u16string family =
        u"\U0001F468\U0001F3FD\u200D\U0001F469\U0001F3FD\u200D\U0001F467\U0001F3FD\u200D\U0001F466\U0001F3FD";
    const std::u16string conjunct = u"\u0915\u094D\u0937\u094D\u0924\u094D\u0930\u094D\u092F\u093E";
    struct Case {
        const char* what;
        std::u16string text;
        std::vector<std::size_t> ends;
    };
    const Case cases[] = {
        {"Devanagari half forms", halfForms, every(3, halfForms.size())},
        {"Telugu consonants under viramas", viramas, every(2, viramas.size())},
        {"women joined by joiners", women, womenEnds},
        {"marks on one letter", marks, {marks.size()}},
        {"a family of four skin tones", family, {family.size()}},
        {"a conjunct of five consonants", conjunct, {conjunct.size()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::GraphemeEndsUtf16(c.text), c.ends);
        for (std::size_t unit = 0; unit < c.text.size(); ++unit) {
            const auto end = std::upper_bound(c.ends.begin(), c.ends.end(), unit);
            const std::size_t start = end == c.ends.begin() ? 0 : *std::prev(end);
            EXPECT_EQ(platform::GraphemeStartUtf16(c.text, unit), start) << "unit " << unit;
            EXPECT_EQ(platform::GraphemeEndUtf16(c.text, unit), *end) << "unit " << unit;
        }
        if (std::none_of(c.text.begin(), c.text.end(), [](char16_t u) { return u >= 0xD800 && u <= 0xDFFF; })) {
            const std::wstring wide(c.text.begin(), c.text.end());
            std::vector<std::size_t> lengths(wide.size(), 0);
            for (std::size_t k = 0, start = 0; k < c.ends.size(); start = c.ends[k++])
                lengths[start] = c.ends[k] - start;
            EXPECT_EQ(platform::GraphemeClusterLengths(wide), lengths);
        }
    }
}

// Long emoji sequences and chains side by side, where one cluster and the next together pass the length past which
// a cluster is taken apart: every walk gives the same clusters asked at any unit, the second half of a surrogate pair
// included, and each sequence starts a cluster of its own.
TEST(TextBoundaries, EveryWalkAgreesAtEveryUnitOfLongSequencesSideBySide) {
    const auto women = [](int joined) {
        std::u16string text;
        for (int n = 0; n < joined; ++n)
            text += u"\U0001F469\u200D";
        return text + u"\U0001F469";
    };
    std::u16string halfForms;
    for (int n = 0; n < 11; ++n)
        halfForms += u"\u0915\u094D\u200D";
    halfForms += u"\u0915";
    const std::u16string pieces[] = {
        u"a",
        u"\U0001F468\U0001F3FD\u200D\U0001F469\U0001F3FD\u200D\U0001F467\U0001F3FD\u200D\U0001F466\U0001F3FD",  // 19
        women(3),   // 11 units
        women(10),  // 32: the longest kept whole
        women(11),  // 35: taken apart
        u"\U0001F1F0\U0001F1F7",
        u"1\uFE0F\u20E3",
        u"\U0001F44D\U0001F3FD",
        halfForms,  // 34: taken apart
    };
    for (const std::u16string& first : pieces) {
        for (const std::u16string& second : pieces) {
            const std::u16string text = first + second;
            SCOPED_TRACE(testing::Message() << first.size() << " + " << second.size() << " units");
            const std::vector<std::size_t> ends = platform::GraphemeEndsUtf16(text);
            ASSERT_FALSE(ends.empty());
            EXPECT_EQ(ends.back(), text.size());
            EXPECT_TRUE(std::binary_search(ends.begin(), ends.end(), first.size()));
            for (std::size_t unit = 0; unit < text.size(); ++unit) {
                const auto end = std::upper_bound(ends.begin(), ends.end(), unit);
                const std::size_t start = end == ends.begin() ? 0 : *std::prev(end);
                EXPECT_EQ(platform::GraphemeStartUtf16(text, unit), start) << "unit " << unit;
                EXPECT_EQ(platform::GraphemeEndUtf16(text, unit), *end) << "unit " << unit;
            }
            // The same text as wide characters, one per code point.
            std::wstring wide;
            std::vector<std::size_t> wideAt;  // the wide position of each unit, and of the end
            for (std::size_t unit = 0; unit < text.size(); ++unit) {
                wideAt.push_back(wide.size());
                const char16_t u = text[unit];
                if (u >= 0xD800 && u <= 0xDBFF && unit + 1 < text.size()) {
                    wideAt.push_back(wide.size());
                    wide.push_back(wchar_t(0x10000 + ((u - 0xD800) << 10) + (text[++unit] - 0xDC00)));
                } else {
                    wide.push_back(wchar_t(u));
                }
            }
            wideAt.push_back(wide.size());
            std::vector<std::size_t> lengths(wide.size(), 0);
            for (std::size_t k = 0, start = 0; k < ends.size(); start = ends[k++])
                lengths[wideAt[start]] = wideAt[ends[k]] - wideAt[start];
            EXPECT_EQ(platform::GraphemeClusterLengths(wide), lengths);
        }
    }
}

// Text of characters of every break class strung together at random: the clusters a whole text is cut into are
// those the walk from one unit to the next finds, which runs the break rules over the whole text, wherever runs of
// letters, marks, joiners, jamo, flags, controls and broken surrogates meet.
TEST(TextBoundaries, ClustersOfTheWholeTextAreThoseOfTheWalkFromUnitToUnit) {
    const char32_t pool[] = {
        U'a',   U' ',   U'\n',  U'\r',   0x0001,  0x0301,  0x200D,  0x0903, 0x0600,  0x1100, 0x1161,
        0x11A8, 0xAC00, 0xAC01, 0x1F1F0, 0x1F1F7, 0x1F469, 0x1F3FD, 0x0915, 0x094D,  0x0DCA, 0x0627,
        0xFE0F, 0x05D0, 0x1B44, 0x1000,  0x1039,  0xD800,  0xDC00,  0x0E33, 0x1F44D, 0x20E3,
    };
    std::uint32_t seed = 12345;
    const auto random = [&](std::uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    for (int round = 0; round < 3000; ++round) {
        std::u16string text;
        std::wstring wide;        // the same characters, one wide character each
        std::u16string asInWide;  // what the wide text is walked as: a lone surrogate is no character, U+FFFD
        std::vector<std::size_t> wideAt;
        const std::uint32_t length = 1 + random(48);
        for (std::uint32_t k = 0; k < length; ++k) {
            // Mostly runs of one kind, as text has, with the others thrown in.
            const char32_t c = random(3) == 0 ? pool[random(std::size(pool))] : pool[random(4) == 0 ? 12 : 0];
            wide.push_back(wchar_t(c));
            if (c >= 0xD800 && c <= 0xDFFF) {
                text.push_back(char16_t(c));
                asInWide.push_back(u'\uFFFD');
                wideAt.push_back(wide.size() - 1);
            } else {
                AppendUtf16(text, c);
                AppendUtf16(asInWide, c);
                wideAt.resize(asInWide.size(), wide.size() - 1);
            }
        }
        wideAt.push_back(wide.size());
        const auto walk = [](std::u16string_view units) {
            std::vector<std::size_t> walked;
            for (std::size_t at = 0; at < units.size(); at = walked.back())
                walked.push_back(platform::GraphemeEndUtf16(units, at));
            return walked;
        };
        std::ostringstream units;
        for (const char16_t u : text)
            units << std::hex << std::uint32_t(u) << ' ';
        ASSERT_EQ(platform::GraphemeEndsUtf16(text), walk(text)) << units.str();
        std::vector<std::size_t> lengths(wide.size(), 0);
        std::size_t start = 0;
        for (const std::size_t end : walk(asInWide)) {
            lengths[wideAt[start]] = wideAt[end] - wideAt[start];
            start = end;
        }
        ASSERT_EQ(platform::GraphemeClusterLengths(wide), lengths) << units.str();
    }
}

// What shows nothing is what Unicode lists as invisible, for every code point: variation selectors and the grapheme
// joiner among them, the format characters that draw a sign (the Arabic number signs, the end of ayah) not.
TEST(TextBoundaries, ShowsNothingIsUnicodesDefaultIgnorableList) {
    int differ = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const bool listed = u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
        if (platform::ShowsNothing(c) != listed && ++differ <= 10)
            ADD_FAILURE() << "U+" << std::hex << std::uppercase << std::uint32_t(c) << (listed ? " is" : " is not")
                          << " listed";
    }
    EXPECT_EQ(differ, 0);
    for (const char32_t invisible : {0x200D, 0x200F, 0xFE0F, 0xE0100, 0x034F, 0x180B, 0x00AD})
        EXPECT_TRUE(platform::ShowsNothing(invisible)) << std::hex << std::uint32_t(invisible);
    for (const char32_t visible : {0x0600, 0x0605, 0x06DD, 0x070F, 0x0890, 0x08E2, 0x110BD, 0x0020, 0x0041})
        EXPECT_FALSE(platform::ShowsNothing(visible)) << std::hex << std::uint32_t(visible);
}
