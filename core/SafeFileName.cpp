#include "core/SafeFileName.h"

#include <filesystem>
#include <system_error>

#include "core/TextConversions.h"

namespace {

constexpr std::size_t kMaxNameBytes = 255;

bool Unwanted(wchar_t c) {
    const auto u = static_cast<unsigned>(c);
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F))
        return true;
    // Direction marks, embeddings, overrides and isolates: they can make "exe.txt" read as "txt.exe".
    if (u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
        return true;
    // Not a character at all (a lone surrogate value or beyond Unicode): it has no UTF-8 form.
    return (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF;
}

std::size_t Utf8Size(const std::wstring& text) {
    return WideToUtf8(text).size();
}

// Drops characters from the end of the stem (keeping the extension when it is short) until the name fits.
std::wstring Shorten(const std::wstring& name) {
    if (Utf8Size(name) <= kMaxNameBytes)
        return name;
    std::size_t dot = name.rfind(L'.');
    std::wstring extension = (dot != std::wstring::npos && dot > 0 && name.size() - dot <= 16) ? name.substr(dot) : L"";
    std::wstring stem = name.substr(0, name.size() - extension.size());
    while (!stem.empty() && Utf8Size(stem + extension) > kMaxNameBytes)
        stem.pop_back();
    return (stem.empty() ? std::wstring(L"file") : stem) + extension;
}

bool Exists(const std::wstring& path) {
    std::error_code error;
    return std::filesystem::symlink_status(std::filesystem::path(WideToUtf8(path)), error).type() !=
           std::filesystem::file_type::not_found;
}

}  // namespace

std::wstring SafeFileName(const std::wstring& name) {
    std::size_t slash = name.find_last_of(L"/\\");
    std::wstring base = slash == std::wstring::npos ? name : name.substr(slash + 1);
    std::wstring clean;
    clean.reserve(base.size());
    for (wchar_t c : base) {
        if (!Unwanted(c))
            clean.push_back(c);
    }
    if (clean.empty() || clean == L"." || clean == L"..")
        return L"file";
    return Shorten(clean);
}

std::wstring SafeFilePath(const std::wstring& folder, const std::wstring& name, bool unique) {
    const std::wstring base = SafeFileName(name);
    std::wstring path = folder + base;
    if (!unique || !Exists(path))
        return path;
    std::size_t dot = base.rfind(L'.');
    if (dot == 0 || dot == std::wstring::npos || base.size() - dot > 16)
        dot = base.size();
    const std::wstring stem = base.substr(0, dot), extension = base.substr(dot);
    for (unsigned long n = 1;; ++n) {
        const std::wstring suffix = L" (" + std::to_wstring(n) + L")";
        std::wstring shortened = stem;
        while (!shortened.empty() && Utf8Size(shortened + suffix + extension) > kMaxNameBytes)
            shortened.pop_back();
        path = folder + shortened + suffix + extension;
        if (!Exists(path))
            return path;
    }
}
