#include "chat/ReceivedFileOpener.h"

#include <sys/stat.h>

#include <vector>

#include "chat/FileSignInfo.h"
#include "core/TextConversions.h"
#include "platform/shell/DesktopLauncher.h"
#include "platform/shell/FileContentType.h"
#include "platform/system/ExecutePermission.h"

namespace {

// Whole families of media whose viewers show data and run none of it; the one picture format that carries scripts
// is left out.
constexpr const wchar_t* kOpenableFamilies[] = {L"image/", L"audio/", L"video/"};
constexpr const wchar_t* kFamilyExceptions[] = {L"image/svg+xml", L"image/svg+xml-compressed"};

// Kinds of file whose handlers run what the file says (a PostScript interpreter) or fetch the addresses it lists
// (a player given a playlist or a stream description). A type is refused when it or anything it derives from is
// one of these, so an EPS picture is judged as the PostScript it is.
constexpr const wchar_t* kRunsOrFetches[] = {
    L"application/postscript",
    L"image/x-eps",
    L"image/x-bzeps",
    L"image/x-gzeps",
    L"audio/x-mpegurl",
    L"video/vnd.mpegurl",
    L"application/vnd.apple.mpegurl",
    L"audio/x-scpls",
    L"audio/x-ms-asx",
    L"audio/x-iriver-pla",
    L"application/vnd.ms-wpl",
    L"application/xspf+xml",
    L"application/ram",
    L"application/smil+xml",
    L"application/sdp",
};

// A picture, sound or video written as text or markup describes something else (a list of addresses, a drawing
// with scripts) rather than holding the media itself.
constexpr const wchar_t* kDescriptiveAncestors[] = {L"text/plain", L"application/xml"};

bool IsOneOf(const std::wstring& name, const auto& list) {
    for (const wchar_t* entry : list) {
        if (name == entry)
            return true;
    }
    return false;
}

// Documents and plain archives. Exact names only: a script is a kind of text and a program package a kind of zip,
// so nothing is accepted for being derived from one of these.
constexpr const wchar_t* kOpenableTypes[] = {
    L"text/plain",
    L"text/csv",
    L"text/markdown",
    L"application/pdf",
    L"application/rtf",
    L"text/rtf",
    L"application/msword",
    L"application/vnd.ms-excel",
    L"application/vnd.ms-powerpoint",
    L"application/x-ole-storage",
    L"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    L"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
    L"application/vnd.openxmlformats-officedocument.presentationml.presentation",
    L"application/vnd.oasis.opendocument.text",
    L"application/vnd.oasis.opendocument.spreadsheet",
    L"application/vnd.oasis.opendocument.presentation",
    L"application/vnd.oasis.opendocument.graphics",
    L"application/x-hwp",
    L"application/vnd.hancom.hwp",
    L"application/vnd.hancom.hwpx",
    L"application/zip",
    L"application/x-7z-compressed",
    L"application/vnd.rar",
    L"application/x-tar",
    L"application/x-compressed-tar",
    L"application/gzip",
};

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The file itself (not a link to something else) is there.
enum class Presence { Missing, RegularFile, Other };

Presence PresenceOf(const std::wstring& path) {
    struct stat info {};
    if (::lstat(WideToUtf8(path).c_str(), &info) != 0)
        return Presence::Missing;
    return S_ISREG(info.st_mode) ? Presence::RegularFile : Presence::Other;
}

}  // namespace

bool IsOpenableDataType(const std::wstring& mimeType) {
    const std::vector<std::wstring> lineage = MimeTypeWithAncestors(mimeType);
    for (const std::wstring& name : lineage) {
        if (IsOneOf(name, kRunsOrFetches))
            return false;
    }
    const std::wstring& type = lineage.front();
    if (IsOneOf(type, kFamilyExceptions) || IsOneOf(mimeType, kFamilyExceptions))
        return false;
    for (const wchar_t* family : kOpenableFamilies) {
        if (!StartsWith(type, family) || type.size() <= std::wstring(family).size())
            continue;
        for (std::size_t i = 1; i < lineage.size(); ++i) {
            if (IsOneOf(lineage[i], kDescriptiveAncestors))
                return false;
        }
        return true;
    }
    return IsOneOf(type, kOpenableTypes);
}

ReceivedFileVerdict JudgeReceivedFile(const std::wstring& path) {
    if (path.empty() || path.front() != L'/')
        return ReceivedFileVerdict::Unsafe;
    if (!IsOpenableDataType(MimeTypeByName(path)))
        return ReceivedFileVerdict::Unsafe;
    switch (PresenceOf(path)) {
        case Presence::Missing:
            return ReceivedFileVerdict::NotFound;
        case Presence::Other:  // a link may lead to a program, a folder or a device is no received file
            return ReceivedFileVerdict::Unsafe;
        case Presence::RegularFile:
            break;
    }
    if (HasExecutePermission(path) || !IsOpenableDataType(MimeTypeByContent(path)))
        return ReceivedFileVerdict::Unsafe;
    return ReceivedFileVerdict::Open;
}

ReceivedFileVerdict LaunchReceivedFile(const std::wstring& path) {
    const ReceivedFileVerdict verdict = JudgeReceivedFile(path);
    if (verdict == ReceivedFileVerdict::Open) {
        GetDesktopLauncher().OpenDocument(path);
    } else if (verdict == ReceivedFileVerdict::Unsafe) {
        // A program whose signer is known stays closed without a warning; no signer is ever found here.
        CFileSignInfo signature(path);
        tagSignerNames names;
        if (signature.GetSignerNames(names) || !names.signer.empty())
            return ReceivedFileVerdict::Refused;
    }
    return verdict;
}

bool ShowReceivedFileInFolder(const std::wstring& path) {
    return GetDesktopLauncher().ShowInFolder(path);
}
