// A tooltip for a whole window: the desktop shows the text while the pointer rests over the window.
#pragma once

#include <string>

#include "platform/base/Win32Types.h"

namespace platform {

// Sets (or, with an empty text, removes) the window's tooltip; it stays up for at most the given time.
void SetWindowToolTip(HWND hwnd, const std::wstring& text, int showMs);
// The window's tooltip text; empty when it has none.
std::wstring GetWindowToolTip(HWND hwnd);

}  // namespace platform
