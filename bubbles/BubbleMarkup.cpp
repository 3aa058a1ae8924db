#include "bubbles/BubbleMarkup.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/TextConversions.h"
#include "core/VorbelApp.h"

namespace {

struct Entity {
    const wchar_t* name;
    wchar_t value;
};

const Entity kEntities[] = {
    {L"&lt;", L'<'},    {L"&gt;", L'>'},    {L"&amp;", L'&'}, {L"&nbsp;", L' '},
    {L"&quot;", L'"'},  {L"&35;", L'#'},    {L"&39;", L'\''},
};

bool g_foldersSet = false;
std::vector<CString> g_folders;

// The picture folders made canonical, kept while the folder list stays the same: a message can name many pictures,
// and resolving every folder for each of them asks the file system the same questions over and over.
std::vector<CString> g_resolvedFor;
std::vector<std::filesystem::path> g_resolved;

// Longer paths, or paths of more parts, are no file of the program's folders; refused before the file system is
// asked anything, since resolving each part costs a look-up.
constexpr int kMaxPicturePathLength = 1024;
constexpr int kMaxPicturePathParts = 64;

// Empty when the path cannot be resolved (or cannot even be written as a file name of the system).
std::filesystem::path Canonical(const std::wstring& path) {
    try {
        std::error_code error;
        // File names are UTF-8 bytes here; the library's own wide conversion knows only the C locale.
        const std::filesystem::path given(WideToUtf8(path));
        if (!given.is_absolute())
            return std::filesystem::path();
        std::filesystem::path result = std::filesystem::weakly_canonical(given, error);
        return error ? std::filesystem::path() : result;
    } catch (const std::exception&) {
        return std::filesystem::path();
    }
}

}  // namespace

CString EscapeBubbleText(const CString& text) {
    std::wstring out;
    out.reserve(static_cast<std::size_t>(text.GetLength()) + 8);
    // The apostrophe too: readers that accept either quote end a value at one.
    for (int i = 0; i < text.GetLength(); ++i) {
        switch (const wchar_t c = text[i]) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        case L'\'': out += L"&39;"; break;
        default: out += c;
        }
    }
    return CString(out.c_str());
}

wchar_t DecodeBubbleEntityAt(const std::wstring& text, std::size_t pos, std::size_t* length) {
    if (pos >= text.size() || text[pos] != L'&')
        return 0;
    for (const Entity& entity : kEntities) {
        const std::size_t n = std::char_traits<wchar_t>::length(entity.name);
        if (text.compare(pos, n, entity.name) == 0) {
            if (length)
                *length = n;
            return entity.value;
        }
    }
    return 0;
}

std::wstring DecodeBubbleEntities(const std::wstring& text) {
    if (text.find(L'&') == std::wstring::npos)
        return text;
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t length = 0;
        if (const wchar_t c = DecodeBubbleEntityAt(text, i, &length)) {
            out += c;
            i += length - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

void SetBubblePictureFolders(const std::vector<CString>& folders) {
    g_folders = folders;
    g_foldersSet = true;
}

void ResetBubblePictureFolders() {
    g_folders.clear();
    g_foldersSet = false;
}

std::vector<CString> GetBubblePictureFolders() {
    if (g_foldersSet)
        return g_folders;
    std::vector<CString> folders;
    for (const CString* folder : {&theApp.m_strTempFolder, &theApp.m_strStickerFolder, &theApp.m_strUserStickerFolder,
                                  &theApp.m_strEmoticonFolder, &theApp.m_strSkinFolder}) {
        if (!folder->IsEmpty())
            folders.push_back(*folder);
    }
    return folders;
}

bool IsBubblePictureAllowed(const CString& path) {
    if (path.IsEmpty() || path.GetLength() > kMaxPicturePathLength)
        return false;
    int parts = 0;
    for (int i = 0; i < path.GetLength(); ++i) {
        if ((path[i] == L'/' || path[i] == L'\\') && ++parts > kMaxPicturePathParts)
            return false;
    }
    const std::filesystem::path file = Canonical(path.GetString());
    if (file.empty())
        return false;
    // Opening a named pipe, a device or a socket can wait for ever (or read for ever); asking what it is cannot.
    // A file that does not exist yet is refused when it is opened.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return false;
    const std::vector<CString> folders = GetBubblePictureFolders();
    if (folders != g_resolvedFor || g_resolved.size() != folders.size()) {
        g_resolved.clear();
        for (const CString& folder : folders)
            g_resolved.push_back(Canonical(folder.GetString()));
        g_resolvedFor = folders;
    }
    for (const std::filesystem::path& root : g_resolved) {
        if (root.empty())
            continue;
        // Element by element, so "/a/bc" is not inside "/a/b".
        auto r = root.begin(), f = file.begin();
        for (; r != root.end() && f != file.end(); ++r, ++f) {
            if (r->empty())
                break;  // the trailing separator of the folder
            if (*r != *f)
                break;
        }
        if ((r == root.end() || r->empty()) && f != file.end())
            return true;
    }
    return false;
}

int ClampObjectWidth(int width, int layoutWidth) {
    return width <= 0 ? width : std::min(width, std::max(1, layoutWidth));
}

int ClampObjectHeight(int height) {
    return height <= 0 ? height : std::min(height, kMaxBubbleObjectHeight);
}

bool IsOpenableWebAddress(const CString& address) {
    std::wstring text = address.GetString();
    std::wstring lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
    std::size_t hostStart = 0;
    if (lower.rfind(L"http://", 0) == 0)
        hostStart = 7;
    else if (lower.rfind(L"https://", 0) == 0)
        hostStart = 8;
    else
        return false;
    for (wchar_t c : text) {
        if (c <= 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x200E || c == 0x200F ||
            (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
            return false;
    }
    const std::size_t hostEnd = text.find_first_of(L"/?#", hostStart);
    const std::wstring host = text.substr(hostStart, hostEnd == std::wstring::npos ? std::wstring::npos
                                                                                  : hostEnd - hostStart);
    return !host.empty() && host[0] != L'@' && host[0] != L':';
}
