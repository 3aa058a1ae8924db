/*
 * Runs tables of command strings from chat links through ParseLinkCommand and checks the kind,
 * argument, transfer number and web address that come back. The first test covers how a prefix
 * picks the kind and what is left as the argument. The second covers which addresses survive as
 * something to open, and hands the same raw string to LinkHoverText to compare what the user is
 * shown. Rows share no state, so a new case is one more row in either table.
 */
#include <gtest/gtest.h>

#include <string>

#include "chat/LinkCommand.h"
#include "core/TextConversions.h"

namespace {

using K = LinkCommandKind;

TEST(LinkCommand, PrefixesMatchInAnyCaseInTheirOrderAndArgumentsKeepTheirCase) {
    // The number comes from the argument's leading digits: "7x" gives 7, "abc" and an empty
    // argument give 0, and 99999999999 stops at 2147483647. It belongs to the transfer commands
    // alone, so the profile id "0101234ABC" leaves it 0.
    struct Case {
        const wchar_t* command;
        K kind;
        const wchar_t* argument;
        int transferId;
    };
    // The colon is part of the prefix: "save" matches nothing, while "cancel:" matches with an
    // empty argument. Leading spaces are not skipped either.
    const Case cases[] = {
        {L"save:12", K::Save, L"12", 12},
        {L"SAVE:12", K::Save, L"12", 12},
        {L"View:7x", K::View, L"7x", 7},
        {L"file_delete:3", K::FileDelete, L"3", 3},
        {L"FILE_RETRY:4", K::FileRetry, L"4", 4},
        {L"cancel:", K::Cancel, L"", 0},
        {L"cancel:abc", K::Cancel, L"abc", 0},
        {L"cancel:99999999999", K::Cancel, L"99999999999", 2147483647},
        {L"profile:0101234ABC", K::Profile, L"0101234ABC", 0},
        {L"Sticker:Cat.12.png", K::Sticker, L"Cat.12.png", 0},
        {L"open:/home/Me/Downloads/A.pdf", K::Open, L"/home/Me/Downloads/A.pdf", 0},
        {L"FOLDER:/home/Me/x", K::Folder, L"/home/Me/x", 0},
        // The first match wins: a profile id that looks like another command is still a profile id.
        {L"profile:save:1", K::Profile, L"save:1", 0},
        {L"link:save:1", K::Link, L"save:1", 0},
        {L"sav", K::None, L"", 0},
        {L"save", K::None, L"", 0},
        {L"", K::None, L"", 0},
        {L" save:1", K::None, L"", 0},
        {L"javascript:alert(1)", K::None, L"", 0},
        {L"file:///etc/passwd", K::None, L"", 0},
        // U+212A KELVIN SIGN folds to 'k' in Unicode; prefixes fold ASCII letters only.
        {L"lin\x212A:https://example.com/", K::None, L"", 0},
    };
    for (const Case& c : cases) {
        const LinkCommand parsed = ParseLinkCommand(c.command);
        EXPECT_EQ(parsed.kind, c.kind) << WideToUtf8(c.command);
        EXPECT_EQ(parsed.argument, c.argument) << WideToUtf8(c.command);
        EXPECT_EQ(parsed.transferId, c.transferId) << WideToUtf8(c.command);
        // Web kinds are exempt because the second test checks their addresses; for the rest, a
        // filled address would mean a file or profile command could be opened as a link.
        if (c.kind != K::Link && c.kind != K::WebAddress)
            EXPECT_TRUE(parsed.webAddress.empty()) << WideToUtf8(c.command);
    }
}

TEST(LinkCommand, OnlyWellFormedHttpAndHttpsAddressesAreGivenToOpen) {
    // A refused address keeps its kind and only loses its address, so callers must test for the
    // empty string, not for K::None.
    struct Case {
        const wchar_t* command;
        K kind;
        const wchar_t* opened;  // empty: refused
        const wchar_t* hover;
    };
    const Case cases[] = {
        {L"link:https://example.com/a?b=C", K::Link, L"https://example.com/a?b=C", L"https://example.com/a?b=C"},
        {L"LINK:HTTP://Example.com/Path", K::Link, L"http://example.com/Path", L"http://example.com/Path"},
        {L"link:www.example.com/x", K::Link, L"http://www.example.com/x", L"http://www.example.com/x"},
        {L"www.Example.com", K::WebAddress, L"http://www.example.com", L"http://www.example.com"},
        {L"WWW.example.com/한글", K::WebAddress, L"http://www.example.com/%ED%95%9C%EA%B8%80",
         L"http://www.example.com/한글"},
        {L"https://example.com", K::WebAddress, L"https://example.com", L"https://example.com"},
        {L"http:/example.com", K::WebAddress, L"", L""},
        {L"ftp://example.com/file", K::WebAddress, L"", L""},
        {L"mms://example.com/stream", K::WebAddress, L"", L""},
        {L"link:ftp://example.com/", K::Link, L"", L""},
        {L"link:file:///etc/passwd", K::Link, L"", L""},
        {L"link:/usr/bin/xterm", K::Link, L"", L""},
        {L"link:javascript:alert(1)", K::Link, L"", L""},
        {L"link:https://", K::Link, L"", L""},
        {L"link:https://exa mple.com/", K::Link, L"", L""},
        {L"link:https://example.com/\n", K::Link, L"", L""},
        {L"link:https://example.com/\x202Egpj.exe", K::Link, L"", L""},
        // The hover shows where the link really goes: no user name in front of the host, look-alike letters in
        // their ASCII form.
        {L"link:https://bank.example@evil.example/login", K::Link, L"https://bank.example@evil.example/login",
         L"https://evil.example/login"},
        {L"link:https://\x0440\x0430\x0443\x0440\x0430\x006C.com/", K::Link, L"https://xn--l-7sba6dbr.com/",
         L"https://xn--l-7sba6dbr.com/"},
    };
    for (const Case& c : cases) {
        const LinkCommand parsed = ParseLinkCommand(c.command);
        EXPECT_EQ(parsed.kind, c.kind) << WideToUtf8(c.command);
        EXPECT_EQ(parsed.webAddress, c.opened) << WideToUtf8(c.command);
        EXPECT_EQ(LinkHoverText(c.command), c.hover) << WideToUtf8(c.command);
    }
    EXPECT_EQ(LinkHoverText(L"open:/home/me/a.pdf"), L"") << "file commands have no web target";
}

}  // namespace
