/*
 * Carries a list of file paths to a window in one WM_DROPFILES message and lets the handler read
 * them back by index. DropFiles owns the list and waits for the handler to return, so a handler
 * must copy the paths it wants to keep.
 */
#include "platform/shell/DropFiles.h"

#include <algorithm>
#include <cwchar>
#include <memory>

#include "platform/base/Win32Constants.h"
#include "platform/windows/WinUser.h"

struct HDROP__ {
    std::vector<std::wstring> paths;
};

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size) {
    if (!drop)
        return 0;
    if (index == 0xFFFFFFFFu)
        return static_cast<UINT>(drop->paths.size());
    if (index >= drop->paths.size())
        return 0;
    const std::wstring& path = drop->paths[index];
    if (buffer && size > 0) {
        // One place is kept for the terminator: with size 5, "/a/bc.txt" is cut to "/a/b" and the
        // result is 4, not the full length.
        const std::size_t n = std::min<std::size_t>(path.size(), size - 1);
        std::wmemcpy(buffer, path.data(), n);
        buffer[n] = L'\0';
        return static_cast<UINT>(n);
    }
    return static_cast<UINT>(path.size());
}

void DragFinish(HDROP) {}

namespace platform {

HWND FileDropTarget(HWND hwnd) {
    for (HWND w = hwnd; w && ::IsWindow(w); w = ::GetParent(w))
        if (::GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)
            return w;
    return nullptr;
}

bool DropFiles(HWND hwnd, const std::vector<std::wstring>& paths) {
    HWND target = FileDropTarget(hwnd);
    if (!target || paths.empty())
        return false;
    auto drop = std::make_unique<HDROP__>();
    drop->paths = paths;
    ::SendMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop.get()), 0);
    return true;
}

}  // namespace platform
