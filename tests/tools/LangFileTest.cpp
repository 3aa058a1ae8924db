// The language texts in the build's install folder: the document parses the way the program reads it and holds
// the Korean text of every key the windows ask for so far, also of those whose windows have no text of their own.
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
        {L"lang.emoticon.tab1", L"이모티콘"},  // the picker's tabs
        {L"lang.emoticon.tab2", L"스티커"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key, c.key + std::wcslen(c.key)));
        EXPECT_EQ(std::wstring(lang.GetValue(c.key, L"<missing>")), c.text);
    }
    // Texts whose windows have no text of their own: without them a button, a hint or a notice shows nothing.
    for (const wchar_t* key :
         {L"lang.gdi_error", L"lang.buddyAddList.search", L"lang.buddyView.addText", L"lang.buddyView.addText1",
          L"lang.buddyView.no_find_msg", L"lang.buddyView.no_find_remind_msg", L"lang.chatlist.newText",
          L"lang.chatlist.new_chat_text", L"lang.mainview.chatlistTooltip.msg1", L"lang.mainview.chatlistTooltip.msg2",
          L"lang.mainview.chatlistTooltip.msg3", L"lang.loginview.id_sample", L"lang.loginview.password_input",
          L"lang.loginview.auto_login", L"lang.loginview.save_pass", L"lang.loginview.pc_login_method",
          L"lang.loginview.install_vorbel"}) {
        SCOPED_TRACE(std::string(key, key + std::wcslen(key)));
        EXPECT_FALSE(std::wstring(lang.GetValue(key, L"")).empty());
    }
    // The chat window's send button (a blank picture without its caption) and the chat-list previews of messages that
    // carry no text of their own.
    for (const wchar_t* key :
         {L"lang.chatdialog.send", L"lang.chatdialog.map", L"lang.chatdialog.content.sticker",
          L"lang.chatdialog.content.image", L"lang.chatdialog.content.map", L"lang.chatdialog.content.audio",
          L"lang.chatdialog.content.video", L"lang.chatdialog.content.file", L"lang.chatdialog.content.content"}) {
        SCOPED_TRACE(std::string(key, key + std::wcslen(key)));
        EXPECT_FALSE(std::wstring(lang.GetValue(key, L"")).empty());
    }
}
