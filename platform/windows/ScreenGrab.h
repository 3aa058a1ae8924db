// A still picture of the desktop, as the frozen backdrop of a screen-region capture.
#pragma once

#include "platform/base/Win32Types.h"

namespace platform {

// A new 32-bit bitmap (the caller deletes it) of that area of the virtual screen (screen coordinates, all
// monitors); null when the area is empty or too large. Where the display gives no picture of a monitor (a
// headless run), the program's own visible windows are drawn there over black.
HBITMAP GrabScreenArea(const RECT& area);

}  // namespace platform
