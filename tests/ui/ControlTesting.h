// Helpers of the control tests: a top-level board in a known colour that records what its children tell it,
// colour arithmetic for checking veils by pixels, and mouse input at a window's client points.
#pragma once

#include <QImage>

#include <cstdlib>
#include <vector>

#include "platform/windows/Afx.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tests/support/WindowTesting.h"

namespace control_testing {

constexpr COLORREF kBoardColor = RGB(0xC0, 0xD0, 0xE0);

// A top-level window filled with kBoardColor that records every message it receives.
class BoardWnd : public CWnd {
public:
    BOOL CreateBoard(int width, int height, int x = 40, int y = 40) {
        return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), L"board",
                        WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr);
    }
    int Count(UINT message) const {
        int n = 0;
        for (const MSG& m : m_messages)
            n += m.message == message;
        return n;
    }
    std::vector<MSG> Messages(UINT message) const {
        std::vector<MSG> found;
        for (const MSG& m : m_messages)
            if (m.message == message)
                found.push_back(m);
        return found;
    }
    std::vector<MSG> m_messages;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        m_messages.push_back(MSG{m_hWnd, message, wParam, lParam, 0, {0, 0}});
        if (message == WM_ERASEBKGND) {
            RECT client;
            GetClientRect(&client);
            HBRUSH brush = ::CreateSolidBrush(kBoardColor);
            ::FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
            ::DeleteObject(brush);
            return TRUE;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

inline unsigned BoardRgb() {
    return (GetRValue(kBoardColor) << 16) | (GetGValue(kBoardColor) << 8) | GetBValue(kBoardColor);
}

// 0xRRGGBB of an opaque colour under a translucent ARGB one.
inline unsigned Blend(unsigned below, Gdiplus::ARGB over) {
    const unsigned alpha = over >> 24;
    unsigned result = 0;
    for (int shift : {16, 8, 0}) {
        const unsigned b = (below >> shift) & 0xFF;
        const unsigned o = (over >> shift) & 0xFF;
        result |= ((o * alpha + b * (255 - alpha) + 127) / 255) << shift;
    }
    return result;
}

// Each channel within the tolerance.
inline bool Near(unsigned a, unsigned b, int tolerance = 3) {
    for (int shift : {16, 8, 0}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    }
    return true;
}

inline POINT OnScreen(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(hwnd, &p);
    return p;
}

// Mouse input at a client point of a window, delivered as the desktop would (to the widget under it); held are
// the buttons down during the event apart from the one that changes.
inline void MouseAt(HWND hwnd, QEvent::Type type, int x, int y, Qt::MouseButtons held = Qt::NoButton,
                    Qt::MouseButton button = Qt::LeftButton) {
    HWND top = ::GetAncestor(hwnd, GA_ROOT);
    testing_support::Mouse(top, type, OnScreen(hwnd, x, y), type == QEvent::MouseMove ? Qt::NoButton : button, held);
}

inline void ClickAt(HWND hwnd, int x, int y) {
    MouseAt(hwnd, QEvent::MouseMove, x, y);
    MouseAt(hwnd, QEvent::MouseButtonPress, x, y);
    MouseAt(hwnd, QEvent::MouseButtonRelease, x, y);
}

// The pixel at a client point of a child window, read from a grab of its top-level window.
inline unsigned PixelAt(HWND hwnd, int x, int y) {
    HWND top = ::GetAncestor(hwnd, GA_ROOT);
    QImage image = testing_support::Grab(top);
    POINT p = OnScreen(hwnd, x, y);
    RECT r;
    ::GetWindowRect(top, &r);
    return testing_support::RgbAt(image, p.x - r.left, p.y - r.top);
}

}  // namespace control_testing
