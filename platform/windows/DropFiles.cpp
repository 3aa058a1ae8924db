// Files dropped from the desktop: the windows that take them and the record WM_DROPFILES carries.
#include <string>
#include <vector>

#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"

// The HDROP handle is a plain pointer to this record, allocated by MakeDrop and freed by
// DragFinish; no handle may be used after that.
struct HDROP__ {
    std::vector<std::wstring> files;
    POINT point{0, 0};
};

namespace platform::detail {

HDROP MakeDrop(std::vector<std::wstring> files, POINT clientPoint) {
    auto* drop = new HDROP__;
    drop->files = std::move(files);
    drop->point = clientPoint;
    return drop;
}

}  // namespace platform::detail

using namespace platform::detail;

void DragAcceptFiles(HWND hwnd, BOOL accept) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec)
        return;
    if (accept)
        rec->exStyle |= WS_EX_ACCEPTFILES;
    else
        rec->exStyle &= ~static_cast<DWORD>(WS_EX_ACCEPTFILES);
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size) {
    if (!drop)
        return 0;
    // Asks for the number of files; tested before the range check, which would otherwise answer 0.
    if (index == 0xFFFFFFFF)
        return static_cast<UINT>(drop->files.size());
    if (index >= drop->files.size())
        return 0;
    const std::wstring& path = drop->files[index];
    // A zero size is refused because size - 1 would wrap round. With size 4 and a path of 10
    // characters, 3 are copied, the terminator goes to buffer[3], and 10 is still returned.
    if (buffer && size > 0) {
        const std::size_t n = std::min<std::size_t>(path.size(), size - 1);
        path.copy(buffer, n);
        buffer[n] = L'\0';
    }
    return static_cast<UINT>(path.size());
}

// The point is written even when the answer is FALSE, which means a negative coordinate.
BOOL DragQueryPoint(HDROP drop, POINT* point) {
    if (!drop || !point)
        return FALSE;
    *point = drop->point;
    return drop->point.x >= 0 && drop->point.y >= 0;
}

void DragFinish(HDROP drop) {
    delete drop;
}
