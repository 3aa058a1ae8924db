// The language texts in the build's install folder: the document parses the way the program reads it and holds
// the Korean text of every key the windows ask for so far.
#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>

#include "core/Config.h"
#include "tests/support/TempHome.h"
#include "tests/tools/InstallFolder.h"

TEST(LangFile, ParsesAndHoldsEveryKeyInUse) {
    // Read a copy: a document that fails to parse is moved aside by the reader.
    TempHome home;
    const std::filesystem::path copy = home.Root() / "lang.xml";
    std::filesystem::copy_file(InstallPath("Bin/lang.xml"), copy);
    CConfig lang;
    lang.Load(copy.wstring().c_str(), false, false);
    ASSERT_TRUE(std::filesystem::exists(copy));
    ASSERT_EQ(lang.Tree().count("lang"), 1u);

    struct Case {
        const wchar_t* key;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"lang.ok", L"확인"},
        {L"lang.cancel", L"취소"},
        {L"lang.mainview.tab1", L"친구"},
        {L"lang.mainview.tab2", L"대화"},
        {L"lang.grouplistctrl.favorite", L"즐겨찾기"},  // the favourites group's fixed name
        {L"lang.grouplistctrl.favoriteIcon", L"★"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key, c.key + std::wcslen(c.key)));
        EXPECT_EQ(std::wstring(lang.GetValue(c.key, L"<missing>")), c.text);
    }
    EXPECT_FALSE(std::wstring(lang.GetValue(L"lang.gdi_error", L"")).empty());
}
