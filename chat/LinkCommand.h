// The command behind a link or button of a chat bubble, split into its kind and its argument without touching any
// window. Prefixes are matched without regard to letter case; the argument keeps its case. Web addresses are checked
// here: only http and https addresses with a host are ever given as something to open.
#pragma once

#include <string>

enum class LinkCommandKind {
    None,  // no known prefix: nothing happens
    Save,
    Profile,
    Sticker,
    View,
    Link,
    Open,
    FileDelete,
    Folder,
    FileRetry,
    Cancel,
    WebAddress,  // a bare address ("www.", "http:/", "https:/", and the refused "ftp:/" and "mms:/")
};

struct LinkCommand {
    LinkCommandKind kind = LinkCommandKind::None;
    std::wstring argument;  // the rest after the prefix, as written; the whole command for a bare address
    int transferId = 0;     // Save, View, FileDelete, FileRetry, Cancel: the leading decimal digits, else 0
    // Link and WebAddress: the address to open in its canonical form; empty when it may not be opened (another
    // scheme, no host, spaces or control characters).
    std::wstring webAddress;
};

LinkCommand ParseLinkCommand(const std::wstring& command);

// What a person should see while pointing at the link: the real target of a web link that may be opened (host in
// ASCII form, no user name in front of it); empty for file commands and for addresses that are refused.
std::wstring LinkHoverText(const std::wstring& command);
