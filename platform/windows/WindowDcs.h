// The window DCs of the framework: CPaintDC (BeginPaint/EndPaint around a WM_PAINT), CClientDC (the client area)
// and CWindowDC (the whole window, frame included). They take the window object (a CWnd or any class derived from
// it); a null window gives the screen.
#pragma once

#include <cstddef>

#include "platform/gdi/Dc.h"
#include "platform/windows/WinUser.h"

class CPaintDC : public CDC {
public:
    template <typename Window>
    explicit CPaintDC(Window* window) : CPaintDC(window ? window->GetSafeHwnd() : nullptr, Tag{}) {}
    ~CPaintDC() override;

    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd = nullptr;

private:
    struct Tag {};
    CPaintDC(HWND hwnd, Tag);
};

class CClientDC : public CDC {
public:
    template <typename Window>
    explicit CClientDC(Window* window) : CClientDC(window ? window->GetSafeHwnd() : nullptr, Tag{}) {}
    explicit CClientDC(std::nullptr_t) : CClientDC(static_cast<HWND>(nullptr), Tag{}) {}
    ~CClientDC() override;

protected:
    HWND m_hWnd = nullptr;

private:
    struct Tag {};
    CClientDC(HWND hwnd, Tag);
};

class CWindowDC : public CDC {
public:
    template <typename Window>
    explicit CWindowDC(Window* window) : CWindowDC(window ? window->GetSafeHwnd() : nullptr, Tag{}) {}
    explicit CWindowDC(std::nullptr_t) : CWindowDC(static_cast<HWND>(nullptr), Tag{}) {}
    ~CWindowDC() override;

protected:
    HWND m_hWnd = nullptr;

private:
    struct Tag {};
    CWindowDC(HWND hwnd, Tag);
};
