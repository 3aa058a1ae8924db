// The hidden message-only window through which a session dispatcher carries events from the I/O thread to the
// thread that created it.
#pragma once

#include "platform/windows/WinUser.h"

// Registers the class (a registration after the first fails harmlessly) and creates the window with the owner in its
// user data; null when the window cannot be made.
inline HWND CreateEventWindow(const wchar_t* className, WNDPROC proc, void* owner) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(WNDCLASSEXW);
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    RegisterClassExW(&wc);
    HWND wnd = CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (wnd)
        SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return wnd;
}
