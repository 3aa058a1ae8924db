#include "core/WindowUtils.h"

std::vector<HWND>& OpenDialogList() {
    static std::vector<HWND> list;
    return list;
}

void ForceForegroundWindow(HWND hwnd) {
    if (!::IsWindow(hwnd))
        return;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (::GetForegroundWindow() == hwnd) {
        ::GetWindowPlacement(hwnd, &placement);
        if (placement.flags & WPF_RESTORETOMAXIMIZED) {
            ::ShowWindow(hwnd, SW_SHOW);
            ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        } else {
            ::BringWindowToTop(hwnd);
            // Showing a maximised window "normally" would restore it; bringing it forward must not change its size.
            ::ShowWindow(hwnd, ::IsZoomed(hwnd) ? SW_SHOW : SW_SHOWNORMAL);
        }
        return;
    }
    const DWORD foregroundThread = ::GetWindowThreadProcessId(::GetForegroundWindow(), nullptr);
    const DWORD windowThread = ::GetWindowThreadProcessId(hwnd, nullptr);
    ::AttachThreadInput(foregroundThread, windowThread, TRUE);
    ::ShowWindow(hwnd, SW_SHOW);
    if (!(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
        // Top-most and back again puts the window above every other one without keeping it there.
        ::SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ::SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    ::SetForegroundWindow(hwnd);
    ::AttachThreadInput(foregroundThread, windowThread, FALSE);
    ::GetWindowPlacement(hwnd, &placement);
    if (!::IsIconic(hwnd)) {
        ::ShowWindow(hwnd, SW_SHOWNORMAL);
        ::ShowWindow(hwnd, static_cast<int>(placement.showCmd));
    } else {
        ::SendMessageW(hwnd, WM_SYSCOMMAND, (placement.flags & WPF_RESTORETOMAXIMIZED) ? SC_MAXIMIZE : SC_RESTORE, 0);
    }
}
