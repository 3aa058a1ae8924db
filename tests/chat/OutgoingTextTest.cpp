// The send command's text rules: trimming, the bracket rule of the emoticon count, the sticker body, and the file
// names of clipboard pictures.
#include <gtest/gtest.h>

#include <fstream>

#include "chat/OutgoingText.h"
#include "core/TextConversions.h"
#include "tests/support/TempHome.h"

namespace {

TEST(OutgoingText, TrimmingKeepsInnerSpacesAndLineBreaks) {
    EXPECT_EQ(TrimOutgoingText(L"  안녕 하세요  "), L"안녕 하세요");
    EXPECT_EQ(TrimOutgoingText(L"\n\t 첫 줄\n둘째 줄 \n"), L"첫 줄\n둘째 줄");
    EXPECT_EQ(TrimOutgoingText(L"   "), L"");
}

TEST(OutgoingText, TheBracketRuleAndPicturesDecideTheStickerBodysKind) {
    struct Case {
        const wchar_t* text;
        int pictures;
        const wchar_t* body;
    };
    const Case cases[] = {
        {L"(미소)", 0, L"s1:a.png:R:(미소)"},
        {L"좋아요 (하트) 그리고 :)", 0, L"s1:a.png:R:좋아요 (하트) 그리고 :)"},
        {L"(열린 괄호만", 0, L"s1:a.png:T:(열린 괄호만"},
        {L"닫힌 괄호만)", 0, L"s1:a.png:T:닫힌 괄호만)"},
        {L") 먼저 닫고 (나중에", 0, L"s1:a.png:T:) 먼저 닫고 (나중에"},  // the first ")" comes before the first "("
        {L"그냥 글", 0, L"s1:a.png:T:그냥 글"},
        {L"그림 하나", 1, L"s1:a.png:R:그림 하나"},  // a picture counts whatever the brackets say
        {L"", 0, L"s1:a.png:T:"},
    };
    for (const Case& c : cases) {
        const int emoticons = CountOutgoingEmoticons(c.text, c.pictures);
        EXPECT_EQ(MakeStickerBody(L"s1:a.png", emoticons, c.text), c.body) << WideToUtf8(c.text);
    }
}

TEST(OutgoingText, ClipboardPicturesOfOneSecondGetNamesOfTheirOwn) {
    TempHome home;
    const std::wstring folder = TempHome::Folder(home.Data());
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 13;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 7;
    const std::wstring first = MakeClipboardPicturePath(folder, when);
    EXPECT_EQ(first, folder + L"20261213090507.jpg");
    std::ofstream(WideToUtf8(first)) << "taken";
    const std::wstring second = MakeClipboardPicturePath(folder, when);
    EXPECT_NE(second, first);
    EXPECT_EQ(second.rfind(folder + L"20261213090507", 0), 0u) << WideToUtf8(second);
    EXPECT_EQ(second.substr(second.size() - 4), L".jpg");
}

}  // namespace
