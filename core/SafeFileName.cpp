#include "core/SafeFileName.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/TextConversions.h"

namespace {

// Control characters (C0, DEL, C1), the characters that change the order or direction of text around them (so that
// a name cannot hide its real extension on screen), and values that are no character at all (which the conversion
// to a file system name would stop at).
bool IsUnsafeCharacter(wchar_t c) {
    const auto code = static_cast<std::uint32_t>(c);
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return true;
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool IsReservedCharacter(wchar_t c) {
    return c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'|' || c == L'?' || c == L'*';
}

// Linux names hold at most 255 bytes; leave room for a " (n)" counter.
constexpr std::size_t kMaxNameBytes = 240;

std::wstring ShortenKeepingExtension(const std::wstring& name) {
    if (WideToUtf8(name).size() <= kMaxNameBytes)
        return name;
    std::size_t dot = name.rfind(L'.');
    std::wstring extension = dot != std::wstring::npos && dot > 0 && name.size() - dot <= 16 ? name.substr(dot) : L"";
    std::wstring stem = name.substr(0, name.size() - extension.size());
    while (!stem.empty() && WideToUtf8(stem + extension).size() > kMaxNameBytes)
        stem.pop_back();
    return stem + extension;
}

bool Exists(const std::wstring& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(WideToUtf8(path), error));
}

}  // namespace

std::wstring MakeSafeFileName(const std::wstring& folder, const std::wstring& name,
                              const std::function<bool(const std::wstring&)>& taken) {
    const auto used = [&](const std::wstring& path) { return Exists(path) || (taken && taken(path)); };
    const std::size_t separator = name.find_last_of(L"/\\");
    const std::wstring base = separator == std::wstring::npos ? name : name.substr(separator + 1);
    std::wstring clean;
    for (wchar_t c : base) {
        if (!IsUnsafeCharacter(c))
            clean.push_back(IsReservedCharacter(c) ? L'_' : c);
    }
    // Spaces around a name only confuse; a name of dots alone is a folder reference.
    while (!clean.empty() && clean.back() == L' ')
        clean.pop_back();
    while (!clean.empty() && clean.front() == L' ')
        clean.erase(clean.begin());
    if (clean.empty() || clean.find_first_not_of(L'.') == std::wstring::npos)
        clean = L"file";
    clean = ShortenKeepingExtension(clean);

    std::wstring directory = folder;
    if (!directory.empty() && directory.back() != L'/' && directory.back() != L'\\')
        directory += L'/';
    std::wstring path = directory + clean;
    if (!IsPathInsideFolder(directory, path))
        return directory + L"file";  // unreachable with the name reduced as above; kept as the last guard
    if (!used(path))
        return path;
    std::size_t dot = clean.rfind(L'.');
    if (dot == 0 || dot == std::wstring::npos)
        dot = clean.size();
    const std::wstring stem = clean.substr(0, dot);
    const std::wstring extension = clean.substr(dot);
    for (int n = 1;; ++n) {
        path = directory + stem + L" (" + std::to_wstring(n) + L")" + extension;
        if (!used(path))
            return path;
    }
}

bool IsPathInsideFolder(const std::wstring& folder, const std::wstring& path) {
    if (folder.empty())
        return false;
    std::wstring directory = folder;
    if (directory.back() != L'/' && directory.back() != L'\\')
        directory += L'/';
    if (path.size() <= directory.size() || path.compare(0, directory.size(), directory) != 0)
        return false;
    const std::wstring name = path.substr(directory.size());
    return name.find_first_of(L"/\\") == std::wstring::npos && name != L"." && name != L"..";
}
