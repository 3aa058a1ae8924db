// Which way text runs: what counts as right-to-left (a character at a time, surrogate pairs as one), the levels of
// each paragraph from its first strong character, the line-end rule and the visual order of a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/TextDirection.h"
#include "platform/base/TextFormat.h"

TEST(TextDirection, RightToLeftIsReadACharacterAtATime) {
    struct Case {
        const char* name;
        std::wstring text;
        bool rightToLeft;
    };
    const Case cases[] = {
        {"Latin and Hangul", L"hello \uC548\uB155", false},
        {"an emoji", L"a \U0001F600", false},
        {"Hebrew", L"x \u05D0", true},
        {"Arabic digits", L"\u0661\u0662", true},
        {"Adlam, beyond the basic plane", L"\U0001E900\U0001E901", true},
        {"a right-to-left mark", L"a\u200Fb", true},
        {"a left-to-right isolate", L"a\u2066b\u2069", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::HasRightToLeft(c.text), c.rightToLeft);
        EXPECT_EQ(platform::HasRightToLeft(platform::WideToUtf16(c.text)), c.rightToLeft);
    }
    // Half a pair is no character of any direction.
    EXPECT_FALSE(platform::HasRightToLeft(std::u16string(u"a") + char16_t(0xD83A)));
}

// Each paragraph takes its direction from its first strong character; at a line's end white space takes the
// paragraph's level, and the line's order follows.
TEST(TextDirection, ParagraphsLinesAndVisualOrder) {
    // A Hebrew paragraph with a Latin word, then a Latin paragraph.
    const std::wstring text = L"\u05D0\u05D1 ab \n\u05D2 cd";
    std::vector<std::uint8_t> paragraphs;
    const std::vector<std::uint8_t> levels = platform::BidiLevels(text, &paragraphs);
    ASSERT_EQ(levels.size(), text.size());
    EXPECT_EQ(std::vector<std::uint8_t>(levels.begin(), levels.begin() + 6),
              (std::vector<std::uint8_t>{1, 1, 1, 2, 2, 1}));
    EXPECT_EQ(paragraphs[0], 1);
    EXPECT_EQ(paragraphs[7], 1) << "the second paragraph starts with a Hebrew letter too";
    const std::vector<std::uint8_t> latin = platform::BidiLevels(L"ab \u05D0\u05D1 cd");
    EXPECT_EQ(latin, (std::vector<std::uint8_t>{0, 0, 0, 1, 1, 0, 0, 0}));

    // The first line of the Hebrew paragraph ends after "ab ": its trailing space goes to the paragraph's level.
    std::vector<std::uint8_t> line(levels.begin(), levels.begin() + 6);
    const std::u32string chars = U"\u05D0\u05D1 ab ";
    platform::ResetLineEndLevels(chars.data(), line.data(), line.size(), 1);
    EXPECT_EQ(line, (std::vector<std::uint8_t>{1, 1, 1, 2, 2, 1}));
    std::vector<std::uint8_t> spaced{2, 2, 2, 2};
    const std::u32string trailing = U"ab  ";
    platform::ResetLineEndLevels(trailing.data(), spaced.data(), spaced.size(), 1);
    EXPECT_EQ(spaced, (std::vector<std::uint8_t>{2, 2, 1, 1}));
    // From the left: the trailing space, "ab", the space, then the two Hebrew letters from the right.
    EXPECT_EQ(platform::VisualOrder(line.data(), line.size()), (std::vector<int>{5, 3, 4, 2, 1, 0}));
}

// Text that runs right to left throughout is resolved without the library, to the levels the library gives: every
// character of each paragraph at the right-to-left level. Text that holds anything else goes to the library.
TEST(TextDirection, RightToLeftThroughoutTakesTheLibrarysLevels) {
    const std::pair<const char*, std::wstring> cases[] = {
        {"Arabic words and punctuation",
         L"\u0645\u0631\u062D\u0628\u0627! \u0628\u0627\u0644\u0639\u0627\u0644\u0645."},
        {"Hebrew with points and a joiner", L"\u05E9\u05C1\u05B8\u05DC\u200D\u05D5\u05DD"},
        {"paragraphs after a line break and a carriage return", L"\u05D0\u05D1\r\n\u05D2\n\u0645\u0631 \u2029\u05D3"},
        {"punctuation before the first letter", L"(!) \u05D0\u05D1"},
        {"a paragraph without a letter", L"\u05D0\u05D1\n!? ..."},
        {"an empty paragraph", L"\u05D0\u05D1\n\n\u05D2"},
        {"a number", L"\u05D0\u05D1 12 \u05D2"},
        {"Arabic digits", L"\u0645\u0631 \u0661\u0662"},
        {"a Latin word", L"\u05D0\u05D1 ab \u05D2"},
        {"a left-to-right isolate", L"\u05D0\u2066\u05D1\u2069"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> paragraphs;
        const std::vector<std::uint8_t> levels = platform::BidiLevels(text, &paragraphs);
        // The library's own levels, a UTF-16 unit at a time (every character here is one unit).
        EXPECT_EQ(levels, platform::BidiLevels(platform::WideToUtf16(text), -1));
        // Every character right to left: then each paragraph's first strong character is a right-to-left letter.
        if (std::all_of(levels.begin(), levels.end(), [](std::uint8_t level) { return level == 1; }))
            EXPECT_EQ(paragraphs, std::vector<std::uint8_t>(text.size(), 1));
    }
}

// The scripts whose shaping builds syllables across grapheme clusters are found from Unicode's classes, in scripts
// nobody listed too; the quick answer agrees with the library's for every character.
TEST(TextDirection, BuildsSyllablesInEveryScriptThatDoes) {
    struct Case {
        const char* name;
        char32_t c;
        bool builds;
    };
    const Case cases[] = {
        {"Myanmar vowel sign aa, outside the cluster before it", 0x102C, true},
        {"Myanmar visarga", 0x1038, true},
        {"Khmer coeng", 0x17D2, true},
        {"Sinhala al-lakuna", 0x0DCA, true},
        {"Devanagari virama", 0x094D, true},
        {"Tibetan subjoined ka", 0x0F90, true},
        {"Lao letter ko", 0x0E81, true},
        {"Thai letter ko kai", 0x0E01, true},
        {"Javanese pangkon", 0xA9C0, true},
        {"Balinese adeg adeg", 0x1B44, true},
        {"Tai Tham sakot", 0x1A60, true},
        {"Brahmi virama, beyond the basic plane", 0x11046, true},
        {"a Latin letter", U'a', false},
        {"a digit", U'1', false},
        {"a Hangul syllable", 0xAC00, false},
        {"a Han character", 0x4E00, false},
        {"the zero width joiner, which goes with any script", 0x200D, false},
        {"the dotted circle", 0x25CC, false},
        {"an Arabic letter, which joins instead", 0x0628, false},
        {"a Mongolian letter, which joins instead", 0x1820, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::BuildsSyllables(c.c), c.builds) << c.name;
    }
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        ASSERT_EQ(platform::MayBuildSyllables(c), platform::BuildsSyllables(c)) << std::hex << std::uint32_t(c);
        if (platform::MayRunRightToLeftOrJoin(c) || platform::BuildsSyllables(c))
            ASSERT_TRUE(platform::MayRunRightToLeftJoinOrBuildSyllables(c)) << std::hex << std::uint32_t(c);
    }
}
