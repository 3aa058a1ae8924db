// What a received message turns into: the bubble markup of each kind of content, the chat list's preview, and how a
// received text passes through the real bubble engine (shown as typed, web addresses and emoticons still working).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "chat/BubbleMessage.h"
#include "core/Config.h"
#include "messaging/MessageRecords.h"
#include "tests/bubbles/BubbleTestSupport.h"

using namespace bubble_testing;

namespace {

// Runs tables of cases through the message builders: each case holds a callable that yields a
// CString, and the loop compares it, converted to std::wstring, with the expected text. Two tests
// compare builder output as plain strings; the last lays the markup out in the engine and reads
// back the visible characters and the clickable areas. Emoticon codes and language texts are state
// shared between tests, so they are set before the builders run and put back or released
// afterwards. Registration has to come first because escaping leaves a registered code untouched.
std::wstring W(const CString& text) {
    return text.GetString();
}

// The language texts the previews read, set for the test and restored after it.
class LangTexts {
public:
    // The old value is read before the test text overwrites it; in the other order the destructor
    // would write the test text back.
    LangTexts() {
        for (const auto& [key, value] : kTexts) {
            m_saved.emplace_back(key, GetLangConfig().GetValue(key, L""));
            GetLangConfig().SetValue(key, value);
        }
    }
    // Runs whenever the test's scope ends, also when a failed ASSERT returns early, so later tests
    // find the earlier texts again.
    ~LangTexts() {
        for (const auto& [key, value] : m_saved)
            GetLangConfig().SetValue(key, value);
    }

private:
    // The values differ from each other, so a preview that reads the wrong key fails its case.
    static constexpr std::pair<const wchar_t*, const wchar_t*> kTexts[] = {
        {L"lang.chatdialog.content.sticker", L"[sticker]"}, {L"lang.chatdialog.content.image", L"[image]"},
        {L"lang.chatdialog.content.map", L"[map]"},         {L"lang.chatdialog.content.audio", L"[audio]"},
        {L"lang.chatdialog.content.video", L"[video]"},     {L"lang.chatdialog.content.file", L"[file]"},
        {L"lang.chatdialog.content.content", L"[content]"},
    };
    // Keeps the key pointers without copying the characters, which works because they point to
    // string literals that live as long as the program. The values are held as CString objects.
    std::vector<std::pair<const wchar_t*, CString>> m_saved;
};

}  // namespace

TEST(BubbleMessage, TemplatesPreviewsAndEscapingOfReceivedContent) {
    LangTexts texts;
    PictureFolder folder;
    const std::wstring smile = folder.Png("smile.png", 16, 16);
    ASSERT_EQ(CVorbelListCtrl::RegisterEmoticon(L"(smile)", smile.c_str()), 1);
    // This code contains an apostrophe, which is otherwise escaped to &39;. It comes through
    // unchanged only if the code is recognised as a whole before its characters are escaped.
    ASSERT_EQ(CVorbelListCtrl::RegisterEmoticon(L"(can't)", smile.c_str()), 1);
    // Two of the cases capture this record by reference, so it has to outlive the loop that calls
    // them.
    tagLinkMessage link;
    link.name = L"News <b>";

    struct Case {
        const char* what;
        // A callable, not a finished string, so the builder runs inside the loop, under the trace
        // that names its case.
        std::function<CString()> make;
        std::wstring expected;
    };
    const Case cases[] = {
        {"plain text: tags, entities, quotes escaped; registered codes stay",
         [] { return MakeReceivedTextMarkup(L"<b>x</b> &lt; \"q\" (smile)(can't)(nope) 'a'"); },
         L"&lt;b&gt;x&lt;/b&gt; &amp;lt; &quot;q&quot; (smile)(can't)(nope) &39;a&39;"},
        {"codes in brackets, after an angle bracket, and behind thousands of '('",
         [] { return MakeReceivedTextMarkup(L"((smile)) (a<b)(smile) (x>(smile) (sm<ile)"); },
         L"((smile)) (a&lt;b)(smile) (x&gt;(smile) (sm&lt;ile)"},
        {"a code after 3,000 '(' and before 3,000 ')'",
         [] {
             // Only the last of the 3,000 '(' belongs to the code "(can't)". The plain apostrophe
             // in the result shows the code was found there; had the search settled on an earlier
             // bracket, it would read &39;.
             return MakeReceivedTextMarkup((std::wstring(3000, L'(') + L"can't)" + std::wstring(3000, L')')).c_str());
         },
         std::wstring(3000, L'(') + L"can't)" + std::wstring(3000, L')')},
        {"a forged picture of a local file", [] { return MakeReceivedTextMarkup(L"<img src=\"/etc/passwd\"/>"); },
         L"&lt;img src=&quot;/etc/passwd&quot;/&gt;"},
        {"sticker", [] { return MakeStickerMarkup(L"/s/a\"b.png"); },
         L"<img src=\"/s/a&quot;b.png\" width=\"70\" height=\"70\" href=\"sticker:/s/a&quot;b.png\" "
         L"mode=\"transparency\"/>"},
        {"link picture", [] { return MakeLinkPictureMarkup(L"/t/x.VorbelThumb"); },
         L"<img src=\"/t/x.VorbelThumb\" width=\"70\" height=\"70\"/>"},
        {"link lower line: a link cannot add attributes or tags",
         [] { return MakeLinkLowerLine(L"http://a\" href=\"open:/bin/sh", L"<b>label</b>"); },
         L"<a href=\"link:http://a&quot; href=&quot;open:/bin/sh\">&lt;b&gt;label&lt;/b&gt;</a>"},
        {"map lower line",
         [] { return MakeMapLowerLine(L"Café <i>", L"http://m/?ll=1,2&t=m", L"지도", L"/skin/n.png", L"/skin/o.png"); },
         L"Café &lt;i&gt;\n<button href=\"link:http://m/?ll=1,2&amp;t=m\" text=\"지도\" normal=\"/skin/n.png\" "
         L"over=\"/skin/o.png\"/>"},
        {"contact", [] { return MakeContactText(L"Kim <b>", L"010'1"); }, L"Kim &lt;b&gt; 010&39;1"},
        {"map address, six decimals", [] { return MakeMapAddress(L"http://maps", 37.5665, 126.978); },
         L"http://maps/?ll=37.566500,126.978000&t=m&z=17"},
        {"map address, negative and rounded", [] { return MakeMapAddress(L"http://maps", -0.5, 1.0000004); },
         L"http://maps/?ll=-0.500000,1.000000&t=m&z=17"},
        {"link label: the url",
         [] {
             // Both fields are filled, so the result shows that the url wins over the name.
             tagLinkMessage l;
             l.name = L"n";
             l.link = L"http://u";
             return LinkLabel(l);
         },
         L"http://u"},
        {"link label: the name when the url is empty",
         [] {
             tagLinkMessage l;
             l.name = L"n";
             return LinkLabel(l);
         },
         L"n"},
        {"preview of a text: the characters, not the markup",
         [] { return MakeChatListPreview('T', MakeReceivedTextMarkup(L"<b> & (smile)"), nullptr); }, L"<b> & (smile)"},
        {"preview of a rich text", [] { return MakeChatListPreview('R', L"a&amp;b", nullptr); }, L"a&b"},
        {"preview of a contact", [] { return MakeChatListPreview('C', MakeContactText(L"K&", L"1"), nullptr); },
         L"K& 1"},
        {"preview of a sticker", [] { return MakeChatListPreview('S', L"<img/>", nullptr); }, L"[sticker]"},
        {"preview of a picture", [] { return MakeChatListPreview('I', L"x", nullptr); }, L"[image]"},
        {"preview of a map", [] { return MakeChatListPreview('M', L"x", nullptr); }, L"[map]"},
        {"preview of a voice", [] { return MakeChatListPreview('A', L"x", nullptr); }, L"[audio]"},
        {"preview of a video", [] { return MakeChatListPreview('V', L"x", nullptr); }, L"[video]"},
        {"preview of a file", [] { return MakeChatListPreview('F', L"x", nullptr); }, L"[file]"},
        {"preview of a link: its name, a space, the content word",
         [&] { return MakeChatListPreview('3', L"x", &link); }, L"News <b> [content]"},
        {"preview of a link without record", [] { return MakeChatListPreview('3', L"x", nullptr); }, L"[content]"},
        {"preview of a web link", [&] { return MakeChatListPreview('W', L"x", &link); }, L"[content]"},
        {"preview of a notice", [] { return MakeChatListPreview(-1, L"x", nullptr); }, L"[content]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(W(c.make()), c.expected);
    }
    // The codes belong to the class and not to an object of this test, so they would stay
    // registered for the tests that follow; the engine test below registers "(smile)" itself.
    CVorbelListCtrl::ReleaseEmoticons();
    CVorbelListCtrl::ReleaseSharedCaches();
}

// A long text keeps only the start a row and its tip can show, ending between whole characters, whatever arrives.
TEST(BubbleMessage, ChatListPreviewKeepsTheStartOfALongTextInWholeCharacters) {
    LangTexts texts;
    // Every expected length is derived from this constant. The bracket cases also need limit - 3
    // to be at most 20,000, so that the kept part holds only '('.
    const std::size_t limit = kChatListPreviewLength;
    const std::wstring fill(limit - 1, L'a');
    tagLinkMessage longLink;
    longLink.name = std::wstring(1'000'000, L'n');
    struct Case {
        const char* what;
        std::function<CString()> make;
        std::wstring expected;
    };
    // The returned callable owns a copy of the text, because the argument is a temporary that is
    // gone by the time the loop calls it.
    const auto text = [](std::wstring t) { return [t] { return MakeChatListPreview('T', t.c_str(), nullptr); }; };
    // A cut text keeps room for the "..." that tells the tip it goes on.
    const std::wstring cut(limit - 3, L'(');
    // Leaves one place before the cut at limit - 3. With "e", its mark and "zzz" the text is limit
    // + 1 long and must be cut; "e" alone would fit but its mark would not, so both go and limit -
    // 1 characters remain. With "&amp;zzz" the decoded text is exactly limit long and stays whole,
    // though the markup is four characters longer.
    const std::wstring near(limit - 4, L'a');
    const Case cases[] = {
        {"20 brackets stay whole", text(std::wstring(10, L'(') + std::wstring(10, L')')),
         std::wstring(10, L'(') + std::wstring(10, L')')},
        {"40,000 brackets", text(std::wstring(20'000, L'(') + std::wstring(20'000, L')')), cut + L"..."},
        {"1,000,000 brackets", text(std::wstring(500'000, L'(') + std::wstring(500'000, L')')), cut + L"..."},
        {"exactly the limit stays whole", text(fill + L"b"), fill + L"b"},
        {"entities count as the characters they stand for", text(near + L"&amp;" + L"zzz"), near + L"&zzz"},
        {"a letter with its mark across the cut goes whole", text(near + L"e\u0301zzz"), near + L"..."},
        {"a flag across the cut goes whole", text(near + L"\U0001F1F0\U0001F1F7zzz"), near + L"..."},
        {"a family across the cut goes whole", text(near + L"\U0001F468\u200D\U0001F469\u200D\U0001F467"),
         near + L"..."},
        {"a first cluster longer than the limit is cut inside it", text(L"e" + std::wstring(200'000, L'\u0301')),
         L"e" + std::wstring(limit - 4, L'\u0301') + L"..."},
        {"a contact", [&] { return MakeChatListPreview('C', std::wstring(40'000, L'k').c_str(), nullptr); },
         std::wstring(limit - 3, L'k') + L"..."},
        {"a link's long name keeps the content word", [&] { return MakeChatListPreview('3', L"x", &longLink); },
         std::wstring(limit - 13, L'n') + L"... [content]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring preview = W(c.make());
        EXPECT_LE(preview.size(), limit);
        EXPECT_EQ(preview, c.expected);
    }
}

// Escaping and the engine's decoding must cancel out: what the block shows equals what was typed,
// character for character.
TEST(BubbleMessage, ReceivedTextShowsAsTypedThroughTheBubbleEngine) {
    MemoryDc dc;
    PictureFolder folder;
    // A picture that really exists, so an empty image list means the tag was taken as text, not
    // that its file could not be loaded.
    const std::wstring png = folder.Png("inside.png", 20, 20);
    const std::wstring smile = folder.Png("smile.png", 16, 16);
    ASSERT_EQ(CVorbelListCtrl::RegisterEmoticon(L"(smile)", smile.c_str()), 1);
    const std::wstring hostile[] = {
        L"<b>bold</b> <font #ff0000>red",
        L"<button href=\"folder:/etc\" text=\"Open\" normal=\"" + png + L"\"/>",
        L"<img src=\"" + png + L"\" href=\"open:/bin/sh\"/>",
        L"<img src=\"/etc/hostname\">",
        L"<a href='link:http://evil.example'>click</a>",
        L"&lt;b&gt; &amp;amp; &quot; &39; &35;",
    };
    for (const std::wstring& text : hostile) {
        // The trace takes narrow text, hence the conversion through CStringA.
        SCOPED_TRACE(std::string(CStringA(CString(text.c_str())).GetString()));
        auto block = LayOut(dc, W(MakeReceivedTextMarkup(text.c_str())));
        EXPECT_EQ(Visible(*block), text);
        // Matching text alone would not rule out a link, button or picture created beside it, so
        // each kind of area is checked as well.
        EXPECT_TRUE(block->LinkAreas().empty());
        EXPECT_TRUE(block->ButtonAreas().empty());
        EXPECT_TRUE(block->ImageAreas().empty());
    }
    // What the markup itself recognises in text keeps working: bare web addresses and emoticon codes.
    auto block = LayOut(dc, W(MakeReceivedTextMarkup(L"see http://example.com/a?b=1&c='2' (smile)")));
    // Fatal on purpose: the next line reads element 0, which must exist.
    ASSERT_EQ(block->Engine()->m_http.m_addresses.size(), 1u);
    // The markup carries &amp; and &39; here, yet the address must hold the plain & and ' or it
    // would open a different page.
    EXPECT_EQ(block->Engine()->m_http.m_addresses[0], L"http://example.com/a?b=1&c='2'");
    // The braces mark a code drawn as an emoticon; a code left as ordinary text would appear
    // without them.
    EXPECT_EQ(Visible(*block), L"see http://example.com/a?b=1&c='2' {(smile)}");
    CVorbelListCtrl::ReleaseEmoticons();
    CVorbelListCtrl::ReleaseSharedCaches();
}
