// Input-method composition as the window messages of the platform.
#include <string>

#include "platform/WinUser.h"
#include "platform/WindowInternal.h"

namespace platform::detail {

void RouteInputMethodEvent(HWND hwnd, const std::wstring& preedit, const std::wstring& commit) {
    if (!FindLive(hwnd)) return;
    // Committed text arrives as characters, as it does from a keyboard.
    for (wchar_t ch : commit) {
        MSG msg = MakeMessage(GetFocus() ? GetFocus() : hwnd, WM_CHAR, static_cast<WPARAM>(ch), 1);
        RunQueuedMessage(msg);
    }
    (void)preedit;
}

}  // namespace platform::detail
