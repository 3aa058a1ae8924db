// Stand-ins for the window layer's system colours, icons and window DC release, used only where the test program is
// linked without that layer; the layer's own definitions take precedence when present.
#include "platform/GdiInternal.h"
#include "platform/WinUser.h"

__attribute__((weak)) DWORD GetSysColor(int index) {
    switch (index) {
        case COLOR_BTNFACE:
            return RGB(240, 240, 240);
        case COLOR_BTNSHADOW:
            return RGB(160, 160, 160);
        case COLOR_BTNHIGHLIGHT:
            return RGB(255, 255, 255);
        case COLOR_3DDKSHADOW:
            return RGB(105, 105, 105);
        case COLOR_3DLIGHT:
            return RGB(227, 227, 227);
        case COLOR_WINDOW:
            return RGB(255, 255, 255);
        default:
            return RGB(0, 0, 0);
    }
}

namespace platform::detail {
__attribute__((weak)) QImage IconImage(HICON, int, int) {
    return QImage();
}
__attribute__((weak)) void ReleaseWindowDc(HDC dc) {
    delete dc;
}
}  // namespace platform::detail
