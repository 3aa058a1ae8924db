/*
 * Cuts a path after its last separator and at the last dot of the remaining name; each getter
 * splits afresh and returns its piece, while FileExists asks the file system.
 */
#include "core/PathParts.h"

#include "platform/system/Files.h"

namespace {

struct SplitPath {
    CString folder;
    CString title;
    CString extension;
};

SplitPath Split(const CString& path) {
    SplitPath parts;
    std::size_t last = path.str().find_last_of(L"/\\");
    int lastSlash = last == std::wstring::npos ? -1 : static_cast<int>(last);
    parts.folder = path.Left(lastSlash + 1);
    CString name = path.Mid(lastSlash + 1);
    // Searching the name alone ignores dots in folders: "a.b/readme" has no extension. A leading
    // dot counts, so ".profile" has an empty title and is all extension.
    int dot = name.ReverseFind(L'.');
    if (dot >= 0) {
        parts.title = name.Left(dot);
        parts.extension = name.Mid(dot);
    } else {
        parts.title = name;
    }
    return parts;
}

}  // namespace

CString GetFileExtension(const CString& path) {
    return Split(path).extension;
}
CString GetPathExtension(CString path) {
    return Split(path).extension;
}
CString GetPathFileName(CString path) {
    SplitPath parts = Split(path);
    return parts.title + parts.extension;
}
CString GetPathFolder(CString path) {
    return Split(path).folder;
}
CString GetPathTitle(CString path) {
    return Split(path).title;
}
bool FileExists(const CString& path) {
    return PathFileExistsW(path) != FALSE;
}
