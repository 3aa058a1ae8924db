// Accelerator tables: the program's registered tables matched against key presses before they are dispatched.
#include "platform/base/Win32Constants.h"
#include "platform/windows/Resources.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"

HACCEL LoadAcceleratorsW(HINSTANCE, LPCWSTR name) {
    const auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
    const platform::AcceleratorTemplate* table = platform::FindAccelerators(id);
    return table ? reinterpret_cast<HACCEL>(const_cast<platform::AcceleratorTemplate*>(table)) : nullptr;
}

int TranslateAcceleratorW(HWND hwnd, HACCEL handle, LPMSG msg) {
    if (!hwnd || !handle || !msg) return 0;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
    const auto* table = reinterpret_cast<const platform::AcceleratorTemplate*>(handle);
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0 || msg->message == WM_SYSKEYDOWN;
    // A focused field keeps its editing keys (select all, copy, cut, paste, undo and redo), whatever
    // commands a table makes of them elsewhere.
    const auto key = static_cast<UINT>(msg->wParam);
    if (platform::detail::IsEditControl(msg->hwnd) &&
        platform::detail::EditCommandOfKey(key, shift, control, alt).message)
        return 0;
    for (const ACCEL& entry : table->entries) {
        if (!(entry.fVirt & FVIRTKEY) || entry.key != msg->wParam) continue;
        if (((entry.fVirt & FSHIFT) != 0) != shift || ((entry.fVirt & FCONTROL) != 0) != control ||
            ((entry.fVirt & FALT) != 0) != alt) {
            continue;
        }
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
        return 1;
    }
    return 0;
}

BOOL DestroyAcceleratorTable(HACCEL) { return TRUE; }
