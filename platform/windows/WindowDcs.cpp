/*
 * Each constructor attaches the DC it obtains for the window, and the matching destructor detaches
 * it and gives it back.
 */
#include "platform/windows/WindowDcs.h"

CPaintDC::CPaintDC(HWND hwnd, Tag) : m_hWnd(hwnd) {
    Attach(::BeginPaint(hwnd, &m_ps));
}

CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWnd, &m_ps);
    // EndPaint works from m_ps, not the handle, so Detach's result goes unused here.
    Detach();
}

CClientDC::CClientDC(HWND hwnd, Tag) : m_hWnd(hwnd) {
    Attach(::GetDC(hwnd));
}

CClientDC::~CClientDC() {
    ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(HWND hwnd, Tag) : m_hWnd(hwnd) {
    Attach(::GetWindowDC(hwnd));
}

CWindowDC::~CWindowDC() {
    ::ReleaseDC(m_hWnd, Detach());
}
