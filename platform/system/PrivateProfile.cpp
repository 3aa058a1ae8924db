/*
 * Looks up settings in INI text and keeps nothing between calls: a lookup reads and parses the
 * whole file again, so an edited file takes effect at the next call. The bytes go through ReadText
 * to wide text and through Parse to a list of sections, where the first name that matches without
 * case is taken. The result leaves through CopyValue or CopyList, which cut it to the caller's
 * buffer, or as a number. A file that cannot be opened or is too big counts as empty, so looking
 * up a key then gives the default.
 */
#include "platform/system/PrivateProfile.h"

#include <cwchar>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/TextFormat.h"

namespace {

// An INI file is a few lines of settings; anything bigger is not one.
constexpr std::streamsize kMaxFileSize = 1 << 20;

struct Entry {
    std::wstring key;
    std::wstring value;
};
// Sections and entries keep the order of the file, repeats included; that the first occurrence
// wins rests on this order.
struct Section {
    std::wstring name;
    std::vector<Entry> entries;
};

std::wstring Trim(const std::wstring& text) {
    std::size_t a = 0, b = text.size();
    while (a < b && std::iswspace(text[a]))
        ++a;
    while (b > a && std::iswspace(text[b - 1]))
        --b;
    return text.substr(a, b - a);
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

std::wstring ReadText(LPCWSTR fileName) {
    std::ifstream in(platform::WideToUtf8(std::wstring(fileName)), std::ios::binary);
    if (!in)
        return std::wstring();
    std::string bytes;
    // One byte more than the limit is asked for, so that a file of exactly 1048576 bytes is
    // accepted and a longer one shows itself by filling the extra byte.
    bytes.resize(static_cast<std::size_t>(kMaxFileSize) + 1);
    in.read(bytes.data(), kMaxFileSize + 1);
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > static_cast<std::size_t>(kMaxFileSize))
        return std::wstring();
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string units;
        // The low byte comes first: 0x41 0x00 gives 0x0041. The test on i + 1 drops an odd byte at
        // the end.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                  (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        return platform::Utf16ToWide(units);
    }
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    return platform::Utf8ToWide(bytes);
}

// Trimming a line also takes off the carriage return of a CRLF file. The last line needs no line
// feed: end is then the text's size, and start = end + 1 ends the loop.
std::vector<Section> Parse(const std::wstring& text) {
    std::vector<Section> sections;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == L';')
            continue;
        if (line[0] == L'[') {
            std::size_t close = line.find(L']');
            // In "[stage]" the closing bracket is at 6, so the 5 characters after the opening one
            // are the name; without a closing bracket it is the rest of the line. A repeated name
            // makes a second section, which FindSection never reaches.
            sections.push_back(
                Section{Trim(line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1)), {}});
            continue;
        }
        // Lines before the first header belong to no section, and back() below needs one to exist.
        if (sections.empty())
            continue;
        std::size_t eq = line.find(L'=');
        Entry entry;
        // Without an equals sign eq is npos, so the whole line becomes a key with an empty value.
        entry.key = Trim(line.substr(0, eq));
        if (eq != std::wstring::npos) {
            entry.value = Trim(line.substr(eq + 1));
            // The quotes go after the trimming, so blanks inside them stay: k = " x " gives three
            // characters. The size test keeps a single quote from counting as both ends.
            if (entry.value.size() >= 2 && (entry.value.front() == L'"' || entry.value.front() == L'\'') &&
                entry.value.back() == entry.value.front())
                entry.value = entry.value.substr(1, entry.value.size() - 2);
        }
        sections.back().entries.push_back(std::move(entry));
    }
    return sections;
}

// The pointer leads into the caller's vector, so it is good only while that vector lives
// unchanged.
const Section* FindSection(const std::vector<Section>& sections, const std::wstring& name) {
    for (const auto& s : sections)
        if (SameText(s.name, name))
            return &s;
    return nullptr;
}

DWORD CopyValue(const std::wstring& value, LPWSTR buffer, DWORD size) {
    if (!buffer || size == 0)
        return 0;
    // One place is kept for the zero: "abcde" with size 4 gives "abc" and returns 3.
    DWORD n = static_cast<DWORD>(std::min<std::size_t>(value.size(), size - 1));
    std::wmemcpy(buffer, value.c_str(), n);
    buffer[n] = 0;
    return n;
}

// Names one after another, each ending in a zero, and a second zero after the last. When they do not fit, the
// list is cut and the return value is size - 2, as the desktop API does.
DWORD CopyList(const std::vector<std::wstring>& names, LPWSTR buffer, DWORD size) {
    if (!buffer || size == 0)
        return 0;
    if (size == 1) {
        buffer[0] = 0;
        return 0;
    }
    DWORD used = 0;
    for (const auto& name : names) {
        // The 2 counts this name's zero and the list's. With size 10, "abc" uses 4 places; "defgh"
        // would make 4 + 5 + 2 = 11, so "defg" is copied, places 8 and 9 become zero and 8 is
        // returned.
        if (used + name.size() + 2 > size) {
            // The names before may already fill all but the last place, leaving no room for any of this one.
            std::size_t room = used + 2 <= size ? size - 2 - used : 0;
            std::wmemcpy(buffer + used, name.c_str(), room);
            buffer[size - 2] = 0;
            buffer[size - 1] = 0;
            return size - 2;
        }
        std::wmemcpy(buffer + used, name.c_str(), name.size());
        used += static_cast<DWORD>(name.size());
        buffer[used++] = 0;
    }
    // The list's own zero is not counted in the result. An empty list is two zeros and returns 0.
    buffer[used] = 0;
    if (used == 0)
        buffer[1 < size ? 1 : 0] = 0;
    return used;
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName) {
    std::vector<Section> sections = fileName ? Parse(ReadText(fileName)) : std::vector<Section>();
    if (!section) {
        std::vector<std::wstring> names;
        for (const auto& s : sections)
            names.push_back(s.name);
        return CopyList(names, buffer, size);
    }
    const Section* found = FindSection(sections, section);
    if (!key) {
        std::vector<std::wstring> names;
        if (found)
            for (const auto& e : found->entries)
                names.push_back(e.key);
        return CopyList(names, buffer, size);
    }
    // A key that is present with an empty value gives the empty text, not the default.
    if (found) {
        for (const auto& e : found->entries)
            if (SameText(e.key, key))
                return CopyValue(e.value, buffer, size);
    }
    std::wstring fallback = defaultValue ? defaultValue : L"";
    while (!fallback.empty() && fallback.back() == L' ')
        fallback.pop_back();
    return CopyValue(fallback, buffer, size);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
    if (!section || !key)
        return static_cast<UINT>(defaultValue);
    std::vector<Section> sections = fileName ? Parse(ReadText(fileName)) : std::vector<Section>();
    const Section* found = FindSection(sections, section);
    if (!found)
        return static_cast<UINT>(defaultValue);
    for (const auto& e : found->entries) {
        if (!SameText(e.key, key))
            continue;
        // Text without leading digits gives 0, not the default, and "12px" gives 12. A negative
        // number keeps its bits in the unsigned result, so -1 comes back as the largest UINT.
        long value = std::wcstol(e.value.c_str(), nullptr, 10);
        return static_cast<UINT>(static_cast<INT>(value));
    }
    return static_cast<UINT>(defaultValue);
}
