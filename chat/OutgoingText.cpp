/*
 * Prepares what leaves the chat window. Typed text is trimmed and its emoticons counted, and that
 * count picks the marker in the sticker body. Clipboard pictures are written to a time-named JPEG
 * file, and dropped items are filtered down to files. The functions share no state.
 */
#include "chat/OutgoingText.h"

#include <cwchar>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/ImageFiles.h"
#include "core/SafeFileName.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/WinUser.h"
#include "platform/system/Files.h"

namespace {
constexpr UINT kMaxDroppedPath = 511;
}  // namespace

CString TrimOutgoingText(const CString& text) {
    CString trimmed = text;
    trimmed.Trim();
    return trimmed;
}

int CountOutgoingEmoticons(const CString& text, int pictures) {
    // Only the first bracket of each kind is looked at: "a(b)(c)" adds one, and ")(a)" adds none
    // because its first ")" comes before the "(".
    const int open = text.Find(L'(');
    const int close = text.Find(L')');
    return pictures + (open >= 0 && close > open ? 1 : 0);
}

CString MakeStickerBody(const CString& stickerKey, int emoticons, const CString& text) {
    return stickerKey + (emoticons > 0 ? L":R:" : L":T:") + text;
}

std::wstring MakeClipboardPicturePath(const std::wstring& folder, const std::tm& localTime) {
    wchar_t name[64] = {};
    std::wcsftime(name, sizeof name / sizeof name[0], L"%Y%m%d%H%M%S.jpg", &localTime);
    return MakeSafeFileName(folder, name);
}

bool SaveClipboardPicture(HBITMAP picture, const std::wstring& folder, const std::tm& localTime, std::wstring* path) {
    if (!picture || !path)
        return false;
    *path = MakeClipboardPicturePath(folder, localTime);
    // FromHBITMAP copies the pixels, so the caller still owns the HBITMAP and has to delete it.
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromHBITMAP(picture, nullptr));
    CLSID jpeg{};
    std::error_code error;
    if (bitmap && bitmap->GetLastStatus() == Gdiplus::Ok && GetEncoderClsid(L"image/jpeg", &jpeg) &&
        bitmap->Save(path->c_str(), &jpeg, nullptr) == Gdiplus::Ok && std::filesystem::file_size(*path, error) > 0)
        return true;
    // A failed save may leave a partial file, so it is removed and the path emptied.
    std::filesystem::remove(*path, error);
    path->clear();
    return false;
}

std::vector<std::wstring> DroppedFiles(HDROP drop) {
    std::vector<std::wstring> list;
    // Index 0xFFFFFFFF asks for the number of items, not for a path.
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        wchar_t path[kMaxDroppedPath + 1] = {};
        ::DragQueryFileW(drop, i, path, kMaxDroppedPath + 1);
        const DWORD attributes = ::GetFileAttributesW(path);
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        list.emplace_back(path);
    }
    return list;
}
