// Reading bubble markup: which tags are styles, objects or text, the escaping of text, the colour stack, attribute
// values, web addresses and emoticon codes.
#include <gtest/gtest.h>

#include "tests/bubbles/BubbleTestSupport.h"

using namespace bubble_testing;

namespace {

// Wide text is narrowed so that it compares with plain char literals and a failed check prints
// readable text.
std::string Narrow(const std::wstring& text) {
    return std::string(CStringA(CString(text.c_str())).GetString());
}

}  // namespace

TEST(BubbleMarkup, TagsStylesAndTextAsTheReaderSeesThem) {
    MemoryDc dc;
    struct Case {
        const wchar_t* markup;
        int markupFlag;
        const wchar_t* visible;
        // One mark for each visible character, 'b' for bold and '.' for the rest. "a<b>bc</b>d"
        // shows "abcd" and gives ".bb."; a line break shows as \r\n and so takes two marks.
        const char* bold;
    };
    // With flag 0 the <br> and the tab stay as typed, but entities are still decoded: "&amp;nbsp;"
    // shows "&nbsp;". A closing tag with no open style is text, and a tag a reader does not accept
    // stays visible in full.
    const Case cases[] = {
        {L"a<b>bc</b>d", 1, L"abcd", ".bb."},
        {L"<B>x</B>y", 1, L"xy", "b."},
        {L"<strong>x</STRONG>y", 1, L"xy", "b."},
        {L"<b><b>x</b>y", 1, L"xy", "b."},  // no nesting count
        {L"a<br>b", 1, L"a\r\nb", "...."},
        {L"a<br/>b", 1, L"a<br/>b", "......."},
        {L"a<br>b", 0, L"a<br>b", "......"},
        {L"a\tb", 1, L"a b", "..."},
        {L"a\tb", 0, L"a\tb", "..."},
        {L"<zz>x", 1, L"<zz>x", "....."},
        {L"<b><zz>x</b>", 1, L"x", "b"},  // an open style swallows unknown tags
        {L"</b>x", 1, L"</b>x", "....."},
        {L"a<x", 1, L"a<x", "..."},
        {L"<IMG src=\"p.png\"/>", 1, L"<IMG src=\"p.png\"/>", ".................."},
        {L"<A href='x'>t</A>", 1, L"<A href='x'>t</A>", "................."},
        {L"<font #f00>x", 1, L"<font #f00>x", "............"},
        {L"align=left", 1, L"align=left", ".........."},
        {L"<p align=center>x", 1, L"x", "."},
        // Entities are text: they never open a tag, and each is decoded once.
        {L"&lt;b&gt;x&lt;/b&gt;", 1, L"<b>x</b>", "........"},
        {L"&amp;lt;", 1, L"&lt;", "...."},
        {L"&amp;nbsp;", 0, L"&nbsp;", "......"},
        {L"a&quot;b&35;&39;&copy;", 1, L"a\"b#'&copy;", "..........."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.markup));
        auto block = LayOut(dc, c.markup, 400, c.markupFlag);
        EXPECT_EQ(Narrow(Visible(*block)), Narrow(c.visible));
        // The member pointer picks the style field to mask, so the same helper checks isUrl in the
        // web address test.
        EXPECT_EQ(Mask(*block, &tagBubbleStyle::bold, 'b'), c.bold);
    }
}

TEST(BubbleMarkup, ColourStackAndColourTags) {
    MemoryDc dc;
    // Quoted and bare colour values are both read. Each </font> goes back to the colour that was
    // in force before its tag, and the last tag has too few digits, so it shows as text.
    auto block = LayOut(dc, L"<font color=#FF0000>r<font color=\"#0000ff\">b</font>r</font>d<font #12>");
    ASSERT_EQ(Narrow(Visible(*block)), "rbrd<font #12>");
    // The index counts runs, and each letter here is a run of its own: r, b, r, d are 0 to 3.
    auto colour = [&](std::size_t i) { return block->StyleOf(block->Runs()[i]).color; };
    // A COLORREF keeps red in its lowest byte, so the markup's FF0000 becomes 0x0000FF.
    EXPECT_EQ(colour(0), 0x0000FFu);  // COLORREF red
    EXPECT_EQ(colour(1), 0xFF0000u);
    EXPECT_EQ(colour(2), 0x0000FFu);
    EXPECT_EQ(colour(3), 0x000000u);  // the block's default
    // Six characters counting the ">" still make a colour; the ">" ends the last pair's reading.
    auto edge = LayOut(dc, L"<font #10203>x");
    // A single run, the x, shows that the tag was taken as a colour. The pairs are "10", "20" and
    // "3>", which give red 0x10, green 0x20 and blue 0x03.
    ASSERT_EQ(edge->Runs().size(), 1u);
    EXPECT_EQ(edge->StyleOf(edge->Runs()[0]).color, 0x03 * 65536u + 0x20 * 256u + 0x10u);
}

TEST(BubbleMarkup, AttributesOfObjectsAndLinks) {
    MemoryDc dc;
    PictureFolder folder;
    const std::wstring png = folder.Png("btn.png", 30, 20);
    // The &quot; inside a double-quoted value must not end it: quotes are matched first and
    // entities decoded afterwards.
    auto block = LayOut(dc, L"<button href=\"SAVE:12\" text=\"Save &quot;It&quot;\" normal=\"" + png +
                                L"\"/><a href='link:HTTP://Example.com/A?b=1&amp;c=2'>go</a>"
                                L"<progress width='120' height='8'/><progress />"
                                L"<label name=\"report.pdf\" size=\" (2 KB)\"/><label />");
    EXPECT_EQ(Narrow(Visible(*block)), "[btn1]go[bar][bar][label][label]");
    ASSERT_EQ(block->Engine()->m_button.m_items.size(), 1u);
    // Values keep their case, a button's too.
    EXPECT_EQ(Narrow(block->Engine()->m_button.m_items[0].href), "SAVE:12");
    EXPECT_EQ(Narrow(block->Engine()->m_button.m_items[0].text), "Save \"It\"");
    ASSERT_EQ(block->Engine()->m_link.m_hrefs.size(), 1u);
    EXPECT_EQ(Narrow(block->Engine()->m_link.m_hrefs[0]), "link:HTTP://Example.com/A?b=1&c=2");
    // Every progress bar has its own size; a bar without one is 50 by 12.
    const auto& runs = block->Runs();
    // The button is run 0 and the letters of "go" are runs 1 and 2, so the bars are runs 3 and 4.
    EXPECT_EQ(runs[3].rect.Size(), CSize(120, 8));
    EXPECT_EQ(runs[4].rect.Size(), CSize(50, 12));
    ASSERT_EQ(block->Engine()->m_label.m_items.size(), 2u);
    EXPECT_EQ(Narrow(block->Engine()->m_label.m_items[1].name), "");
    EXPECT_EQ(block->Engine()->m_label.m_items[1].line, 0);

    // The parsers are called directly from here on, without a block, so their return values can be
    // checked. With 1 as second argument the tag's ending decides: "/>" gives 0 and ">" gives 1.
    CVorbelParserProgress progress;
    EXPECT_EQ(progress.Parse(L"<progress>", 0), 0);  // no body without a space after the name
    EXPECT_EQ(progress.Parse(L"<x/>", 1), 0);
    EXPECT_EQ(progress.Parse(L"<x>", 1), 1);
    CVorbelParserLink link;
    // An unquoted value does not reject the link: the tag is accepted and an empty address is
    // stored for it.
    EXPECT_EQ(link.Parse(L"<a href=x>", 0), 1);
    EXPECT_EQ(Narrow(link.m_hrefs[0]), "");
    CVorbelParserImage image;
    // Parse writes the alignment back through this pointer; starting from "left" makes the change
    // to "center" visible.
    std::wstring align = L"left";
    EXPECT_EQ(image.Parse(L"<img src=\"a.png\" width=\"w\" mode=\" resample \" align=\"center\"/>", &align), 1);
    // A width without digits reads as 0, while a missing height is -1, so the two cases stay
    // apart. Spaces around the mode are trimmed.
    EXPECT_EQ(image.m_items[0].width, 0);
    EXPECT_EQ(image.m_items[0].height, -1);
    EXPECT_EQ(Narrow(image.m_items[0].mode), "resample");
    EXPECT_EQ(Narrow(align), "center");
}

TEST(BubbleMarkup, WebAddressesAndTheirCommands) {
    MemoryDc dc;
    struct Case {
        const wchar_t* markup;
        const char* url;
        const char* command;
    };
    const Case cases[] = {
        {L"see www.ab.c x", "....uuuuuuuu..", "www.ab.c"},
        {L"see www.ab", "..........", ""},    // six characters to the end: text
        {L"xhttp://a.b", "...........", ""},  // directly after a letter
        {L"HTTPS://A.b/C d", "uuuuuuuuuuuuu..", "HTTPS://A.b/C"},
        // An address ends at any white space, also one written as an entity.
        {L"http://a.b\r\nx", "uuuuuuuuuu...", "http://a.b"},
        {L"http://a.b&nbsp;c d", "uuuuuuuuuu....", "http://a.b"},
        {L"http://a.b\u3000c", "uuuuuuuuuu..", "http://a.b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.markup));
        auto block = LayOut(dc, c.markup);
        EXPECT_EQ(Mask(*block, &tagBubbleStyle::isUrl, 'u'), c.url);
        // No stored address counts as an empty command, which also avoids indexing an empty list
        // in the rows that stay text.
        const std::string command =
            block->Engine()->m_http.m_addresses.empty() ? std::string() : Narrow(block->Engine()->m_http.m_addresses[0]);
        EXPECT_EQ(command, c.command);
    }
    // At a leading carriage return or space the parser gives 0 even when called with 1, in line
    // with addresses ending at white space.
    CVorbelParserHttp http;
    EXPECT_EQ(http.Parse(L"\rmore text", 1), 0);
    EXPECT_EQ(http.Parse(L" more", 1), 0);
}

TEST(BubbleMarkup, EmoticonCodesExactAndNotInsideBold) {
    MemoryDc dc;
    PictureFolder folder;
    const std::wstring smile = folder.Png("smile.png", 27, 27, 0xFFFFD000);
    // Codes and pictures are held statically, beyond any one block, so what earlier tests
    // registered has to go first.
    CVorbelListCtrl::ReleaseEmoticons();
    CVorbelListCtrl::ReleaseSharedCaches();
    EXPECT_EQ(CVorbelListCtrl::RegisterEmoticon(L"(smile)", smile.c_str()), 1);
    // A code that is already registered gives 0 and keeps its first picture, as the lookup below
    // confirms. Registering does not need the file to exist: "(gone)" is accepted here, and only
    // its lookup fails.
    EXPECT_EQ(CVorbelListCtrl::RegisterEmoticon(L"(smile)", L"/elsewhere.png"), 0);
    EXPECT_EQ(CVorbelListCtrl::RegisterEmoticon(L"(gone)", folder.Path("gone.png").c_str()), 1);
    CString file;
    EXPECT_TRUE(CVorbelListCtrl::LookupEmoticon(L"(smile)", &file));
    EXPECT_EQ(std::wstring(file.GetString()), smile);
    EXPECT_FALSE(CVorbelListCtrl::LookupEmoticon(L"(gone)", nullptr));

    struct Case {
        const wchar_t* markup;
        // Braces mark a code that became a picture. Codes match by exact case and need their
        // closing bracket; bold keeps them as text, while underline and colour do not.
        const char* visible;
    };
    const Case cases[] = {
        {L"hi (smile)!", "hi {(smile)}!"},
        {L"(Smile)", "(Smile)"},
        {L"<b>(smile)</b>", "(smile)"},
        {L"<u>(smile)</u>", "{(smile)}"},
        {L"<font #ff0000>(smile)</font>", "{(smile)}"},
        {L"(smile", "(smile"},
        {L"(gone)", "(gone)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.markup));
        auto block = LayOut(dc, c.markup);
        EXPECT_EQ(Narrow(Visible(*block)), c.visible);
    }
    // The copied text of an emoticon is its code.
    auto block = LayOut(dc, L"a(smile)b");
    block->SelectAllRuns();
    EXPECT_EQ(Narrow(block->GetSelectedText()), "a(smile)b");
    // The checks above are all EXPECT, so this clean-up is reached even after a failure; an ASSERT
    // would return before it and leave the codes to later tests.
    CVorbelListCtrl::ReleaseEmoticons();
    CVorbelListCtrl::ReleaseSharedCaches();
}
