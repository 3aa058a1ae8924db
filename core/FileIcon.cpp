/*
 * Asks the shell for an icon in three steps, from the best result to the most general, and returns
 * at the first success. The outputs are written only on success, so after false they still hold
 * the caller's values.
 */
#include "core/FileIcon.h"

#include "platform/system/Files.h"
#include "platform/shell/Shell.h"
#include "platform/windows/WinUser.h"

bool GetFileIcon(const CString& path, HICON* icon, int* size) {
    if (!icon || !size)
        return false;

    // With SHGFI_USEFILEATTRIBUTES the shell goes by the name and does not touch the file, so it
    // need not exist. The index it returns is valid in the system image list of any size.
    SHFILEINFOW info{};
    if (SHGetFileInfoW(path, FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES)) {
        IImageList* list = nullptr;
        if (SUCCEEDED(SHGetImageList(SHIL_EXTRALARGE, IID_IImageList, reinterpret_cast<void**>(&list))) && list) {
            HICON large = nullptr;
            const HRESULT hr = list->GetIcon(info.iIcon, ILD_TRANSPARENT, &large);
            // GetIcon made a separate icon, so the list can be released before that icon is used.
            list->Release();
            if (SUCCEEDED(hr) && large) {
                *icon = large;
                *size = 48;
                return true;
            }
        }
    }

    info = SHFILEINFOW{};
    if (SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_ICON) && info.hIcon) {
        *icon = info.hIcon;
        *size = 32;
        return true;
    }

    // Last, by the extension alone: "*." and the lower-cased text after the last dot.
    CString pattern = L"*.";
    // "Photo.JPG" gives "*.jpg"; a path without a dot leaves "*.".
    const int dot = path.ReverseFind(L'.');
    if (dot >= 0) {
        CString extension = path.Mid(dot + 1);
        pattern += extension.MakeLower();
    }
    info = SHFILEINFOW{};
    if (SHGetFileInfoW(pattern, FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                       SHGFI_ICON | SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES) &&
        info.hIcon) {
        *icon = info.hIcon;
        *size = 32;
        return true;
    }
    return false;
}
