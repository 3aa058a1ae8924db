#include "core/SafeFileName.h"

#include <climits>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/TextConversions.h"
#include "platform/system/NewFile.h"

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

// The bytes a character takes in UTF-8 (the unsafe values are gone by now).
std::size_t Utf8Length(wchar_t c) {
    const auto code = static_cast<std::uint32_t>(c);
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

// Cut in one pass: the stem keeps the characters that fit before the extension.
std::wstring ShortenKeepingExtension(const std::wstring& name) {
    std::size_t total = 0;
    for (wchar_t c : name)
        total += Utf8Length(c);
    if (total <= kMaxNameBytes)
        return name;
    std::size_t dot = name.rfind(L'.');
    std::wstring extension = dot != std::wstring::npos && dot > 0 && name.size() - dot <= 16 ? name.substr(dot) : L"";
    std::size_t budget = kMaxNameBytes;
    for (wchar_t c : extension)
        budget -= Utf8Length(c);
    std::size_t used = 0;
    std::size_t keep = 0;
    const std::size_t stemLength = name.size() - extension.size();
    while (keep < stemLength && used + Utf8Length(name[keep]) <= budget)
        used += Utf8Length(name[keep++]);
    return name.substr(0, keep) + extension;
}

bool Exists(const std::wstring& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(WideToUtf8(path), error));
}

std::wstring WithSeparator(const std::wstring& folder) {
    std::wstring directory = folder;
    if (!directory.empty() && directory.back() != L'/' && directory.back() != L'\\')
        directory += L'/';
    return directory;
}

std::wstring CleanName(const std::wstring& name) {
    const std::size_t separator = name.find_last_of(L"/\\");
    const std::wstring base = separator == std::wstring::npos ? name : name.substr(separator + 1);
    std::wstring clean;
    for (wchar_t c : base) {
        if (!IsUnsafeCharacter(c))
            clean.push_back(IsReservedCharacter(c) ? L'_' : c);
    }
    // Spaces around a name only confuse. A leading dot hides the file, and in the home folder it would make a
    // start-up file of the shell or the desktop (".profile", ".bash_login"): the name shows without it.
    while (!clean.empty() && clean.back() == L' ')
        clean.pop_back();
    const std::size_t start = clean.find_first_not_of(L". ");
    clean.erase(0, start == std::wstring::npos ? clean.size() : start);
    if (clean.empty())
        clean = L"file";
    return ShortenKeepingExtension(clean);
}

enum class NameStep { Free, Taken, Failed };

// The first of name, "stem (1).ext", "stem (2).ext" ... for which `claim` answers Free; empty when it fails.
template <typename Claim>
std::wstring ClaimFirstFreeName(const std::wstring& directory, const std::wstring& clean, Claim claim) {
    std::wstring path = directory + clean;
    if (!IsPathInsideFolder(directory, path))
        path = directory + L"file";  // unreachable with the name reduced as above; kept as the last guard
    NameStep step = claim(path);
    if (step != NameStep::Taken)
        return step == NameStep::Free ? path : std::wstring();
    const std::wstring last = path.substr(directory.size());
    std::size_t dot = last.rfind(L'.');
    if (dot == 0 || dot == std::wstring::npos)
        dot = last.size();
    const std::wstring stem = last.substr(0, dot);
    const std::wstring extension = last.substr(dot);
    for (int n = 1; n < INT_MAX; ++n) {
        path = directory + stem + L" (" + std::to_wstring(n) + L")" + extension;
        step = claim(path);
        if (step != NameStep::Taken)
            return step == NameStep::Free ? path : std::wstring();
    }
    return std::wstring();
}

}  // namespace

std::wstring MakeSafeFileName(const std::wstring& folder, const std::wstring& name,
                              const std::function<bool(const std::wstring&)>& taken) {
    const auto used = [&](const std::wstring& path) {
        return Exists(path) || (taken && taken(path)) ? NameStep::Taken : NameStep::Free;
    };
    return ClaimFirstFreeName(WithSeparator(folder), CleanName(name), used);
}

std::wstring SafeBaseName(const std::wstring& name) {
    return CleanName(name);
}

std::wstring MoveToSafeFileName(const std::wstring& temporaryPath, const std::wstring& folder, const std::wstring& name,
                                bool replace) {
    const std::wstring directory = WithSeparator(folder);
    const std::wstring clean = CleanName(name);
    if (replace) {
        const std::wstring path = directory + clean;
        return IsPathInsideFolder(directory, path) && MoveReplacing(temporaryPath, path) ? path : std::wstring();
    }
    // Checking the name and taking it is one step, so a file that another writer gave the name a moment ago stays.
    return ClaimFirstFreeName(directory, clean, [&](const std::wstring& path) {
        switch (MoveNoReplace(temporaryPath, path)) {
            case NewFileMove::Moved:
                return NameStep::Free;
            case NewFileMove::Taken:
                return NameStep::Taken;
            case NewFileMove::Failed:
                break;
        }
        return NameStep::Failed;
    });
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
