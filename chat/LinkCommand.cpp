/*
 * Sorts a command string by trying a fixed table of prefixes; the first match sets the kind and
 * decides which other fields are filled. Addresses pass through CanonicalWebAddress during the
 * parse. LinkHoverText uses the same parse, so the target it shows is derived from the address
 * that would be opened.
 */
#include "chat/LinkCommand.h"

#include <climits>
#include <cwchar>

#include "platform/shell/WebAddress.h"

namespace {

struct Prefix {
    // Must be in lower case, because StartsWithFolded folds only the command's letters. A prefix
    // that begins with another one would have to stand before it in the table.
    const wchar_t* text;
    LinkCommandKind kind;
};

// In the order they are tried.
constexpr Prefix kPrefixes[] = {
    {L"save:", LinkCommandKind::Save},
    {L"profile:", LinkCommandKind::Profile},
    {L"sticker:", LinkCommandKind::Sticker},
    {L"view:", LinkCommandKind::View},
    {L"link:", LinkCommandKind::Link},
    {L"open:", LinkCommandKind::Open},
    {L"file_delete:", LinkCommandKind::FileDelete},
    {L"folder:", LinkCommandKind::Folder},
    {L"file_retry:", LinkCommandKind::FileRetry},
    {L"cancel:", LinkCommandKind::Cancel},
    {L"www.", LinkCommandKind::WebAddress},
    {L"ftp:/", LinkCommandKind::WebAddress},
    {L"mms:/", LinkCommandKind::WebAddress},
    {L"http:/", LinkCommandKind::WebAddress},
    {L"https:/", LinkCommandKind::WebAddress},
};

// Only ASCII letters fold: a prefix is ASCII, and folding other letters could turn one into an ASCII letter.
wchar_t AsciiLower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool StartsWithFolded(const std::wstring& text, const wchar_t* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || AsciiLower(text[i]) != prefix[i])
            return false;
    }
    return true;
}

int LeadingId(const std::wstring& text) {
    long long value = 0;
    for (std::size_t i = 0; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // Checked after each digit, so value cannot overflow however long the number is. "12ab"
        // gives 12, "ab" gives 0 and "99999999999" gives INT_MAX.
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

bool IsTransferCommand(LinkCommandKind kind) {
    return kind == LinkCommandKind::Save || kind == LinkCommandKind::View || kind == LinkCommandKind::FileDelete ||
           kind == LinkCommandKind::FileRetry || kind == LinkCommandKind::Cancel;
}

// "www.example.com" names a web page without its scheme.
std::wstring WithScheme(const std::wstring& address) {
    return StartsWithFolded(address, L"www.") ? L"http://" + address : address;
}

}  // namespace

LinkCommand ParseLinkCommand(const std::wstring& command) {
    LinkCommand parsed;
    for (const Prefix& prefix : kPrefixes) {
        if (!StartsWithFolded(command, prefix.text))
            continue;
        parsed.kind = prefix.kind;
        if (prefix.kind == LinkCommandKind::WebAddress) {
            parsed.argument = command;
            // ftp and mms addresses match so that they end here, but only web pages are opened.
            parsed.webAddress = CanonicalWebAddress(WithScheme(command));
        } else {
            // Folding maps one character to one, so the prefix length fits the command as written:
            // "SAVE:12x" leaves "12x" and the transfer id 12.
            parsed.argument = command.substr(std::wcslen(prefix.text));
            if (prefix.kind == LinkCommandKind::Link)
                parsed.webAddress = CanonicalWebAddress(WithScheme(parsed.argument));
            if (IsTransferCommand(prefix.kind))
                parsed.transferId = LeadingId(parsed.argument);
        }
        return parsed;
    }
    // No prefix matched, so the kind is still None and the other fields are empty or 0.
    return parsed;
}

std::wstring LinkHoverText(const std::wstring& command) {
    const LinkCommand parsed = ParseLinkCommand(command);
    if (parsed.webAddress.empty())
        return {};
    return WebAddressDisplayTarget(parsed.webAddress);
}
