// Files dropped on a window from the desktop: a window with WS_EX_ACCEPTFILES (or whose ancestor has it) gets
// WM_DROPFILES with an HDROP, from which it reads the paths. The HDROP lives while the message is handled and is
// freed by the layer afterwards, so DragFinish only ends the receiver's use of it.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Win32Types.h"

// With index 0xFFFFFFFF the number of files; else the length of that file's path, copied into buffer (at most
// size - 1 characters and a terminating zero) when a buffer is given. 0 for an index out of range.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size);
inline UINT DragQueryFile(HDROP d, UINT i, LPWSTR b, UINT s) {
    return DragQueryFileW(d, i, b, s);
}
void DragFinish(HDROP drop);

namespace platform {
// Hands the paths to the window as a drop: sends WM_DROPFILES to the window itself or its nearest ancestor that
// accepts files. False when none accepts files or there is nothing to drop.
bool DropFiles(HWND hwnd, const std::vector<std::wstring>& paths);
// The window that takes files dropped on hwnd: hwnd or its nearest ancestor with WS_EX_ACCEPTFILES, else null.
HWND FileDropTarget(HWND hwnd);
}  // namespace platform
