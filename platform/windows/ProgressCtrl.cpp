/*
 * Draws a progress bar through a window procedure that keeps the range, position, step and colours
 * in the window's extra bytes. The framework class holds none of that state: its methods turn
 * their arguments into messages, so sending the messages directly has the same effect. Setting,
 * offsetting, stepping and changing the range all end in one helper that clamps the position and
 * asks for a repaint, and painting later reads the stored values back. The window class has to be
 * registered before a bar can be created.
 */
#include "platform/windows/ProgressCtrl.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/windows/WindowInternal.h"

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

namespace {

// Window extra offsets of the bar's state.
constexpr int kLow = 0;
constexpr int kHigh = 8;
constexpr int kPos = 16;
constexpr int kStep = 24;
constexpr int kBarColour = 32;
constexpr int kBackColour = 40;
constexpr int kExtraBytes = 48;

LONG_PTR Extra(HWND h, int offset) {
    return ::GetWindowLongPtrW(h, offset);
}
void SetExtra(HWND h, int offset, LONG_PTR v) {
    ::SetWindowLongPtrW(h, offset, v);
}

// Moves the position, kept inside the range, and repaints when it changed; returns the previous one.
LRESULT MoveTo(HWND hwnd, long long pos) {
    const LONG_PTR old = Extra(hwnd, kPos);
    const long long low = Extra(hwnd, kLow), high = Extra(hwnd, kHigh);
    // std::clamp requires its lower bound not to exceed the upper, and a range may be stored
    // reversed, hence the min and max.
    const LONG_PTR now = static_cast<LONG_PTR>(std::clamp(pos, std::min(low, high), std::max(low, high)));
    if (now != old) {
        SetExtra(hwnd, kPos, now);
        ::InvalidateRect(hwnd, nullptr, TRUE);
    }
    return old;
}

// Returns the previous bounds packed as two 16-bit words, so larger bounds lose their upper bits
// there; PBM_GETRANGE gives them in full.
LRESULT SetRange(HWND hwnd, int low, int high) {
    const LRESULT old = MAKELONG(static_cast<WORD>(Extra(hwnd, kLow)), static_cast<WORD>(Extra(hwnd, kHigh)));
    SetExtra(hwnd, kLow, low);
    SetExtra(hwnd, kHigh, high);
    // Passing the current position through MoveTo pulls it into the new bounds: 80 becomes 50 when
    // the range shrinks to 0 to 50. The repaint below is still needed, since an unchanged position
    // fills a different share of the new range.
    MoveTo(hwnd, Extra(hwnd, kPos));
    ::InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

COLORREF ColourOr(HWND hwnd, int offset, int systemColour) {
    const auto colour = static_cast<COLORREF>(Extra(hwnd, offset));
    return colour == CLR_DEFAULT ? ::GetSysColor(systemColour) : colour;
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            // The lower bound and position are not written here and rely on the extra bytes
            // starting at zero. Breaking out, not returning, lets DefWindowProcW carry on with the
            // creation.
            SetExtra(hwnd, kHigh, 100);
            SetExtra(hwnd, kStep, 10);
            SetExtra(hwnd, kBarColour, static_cast<LONG_PTR>(CLR_DEFAULT));
            SetExtra(hwnd, kBackColour, static_cast<LONG_PTR>(CLR_DEFAULT));
            break;
        case PBM_SETRANGE:
            return SetRange(hwnd, LOWORD(lParam), HIWORD(lParam));
        case PBM_SETRANGE32:
            return SetRange(hwnd, static_cast<int>(wParam), static_cast<int>(lParam));
        case PBM_GETRANGE: {
            const int low = static_cast<int>(Extra(hwnd, kLow)), high = static_cast<int>(Extra(hwnd, kHigh));
            if (auto* range = reinterpret_cast<PBRANGE*>(lParam))
                *range = PBRANGE{low, high};
            return wParam ? low : high;
        }
        case PBM_SETPOS:
            return MoveTo(hwnd, static_cast<int>(wParam));
        case PBM_GETPOS:
            return Extra(hwnd, kPos);
        case PBM_DELTAPOS:
            // Adding in 64 bits keeps a large delta from overflowing before the clamp.
            return MoveTo(hwnd, static_cast<long long>(Extra(hwnd, kPos)) + static_cast<int>(wParam));
        case PBM_SETSTEP: {
            const LONG_PTR old = Extra(hwnd, kStep);
            SetExtra(hwnd, kStep, static_cast<int>(wParam));
            return old;
        }
        case PBM_STEPIT: {
            // Stepping past the end starts again at the beginning, as the common control does.
            const LONG_PTR old = Extra(hwnd, kPos);
            long long next = static_cast<long long>(old) + Extra(hwnd, kStep);
            // With a range of 0 to 100 and a step of 10, position 100 gives 110, which becomes 0 +
            // 10 - 1 = 9. Landing exactly on the upper bound does not wrap.
            if (next > Extra(hwnd, kHigh))
                next = Extra(hwnd, kLow) + (next - Extra(hwnd, kHigh)) - 1;
            MoveTo(hwnd, next);
            return old;
        }
        case PBM_SETBARCOLOR:
        case PBM_SETBKCOLOR: {
            const int offset = message == PBM_SETBARCOLOR ? kBarColour : kBackColour;
            const LONG_PTR old = Extra(hwnd, offset);
            SetExtra(hwnd, offset, static_cast<LONG_PTR>(static_cast<COLORREF>(lParam)));
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return old;
        }
        case WM_ERASEBKGND:
            // Claims the erase as done, because painting covers the whole client area itself;
            // erasing first would only add flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(hwnd, &ps);
            RECT rc;
            ::GetClientRect(hwnd, &rc);
            HBRUSH border = ::CreateSolidBrush(::GetSysColor(COLOR_BTNSHADOW));
            ::FillRect(dc, &rc, border);
            ::DeleteObject(border);
            // The border is what remains visible of the first fill once the track, one pixel
            // smaller on each side, is painted over it.
            RECT track{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
            HBRUSH back = ::CreateSolidBrush(ColourOr(hwnd, kBackColour, COLOR_WINDOW));
            ::FillRect(dc, &track, back);
            ::DeleteObject(back);
            const long long low = Extra(hwnd, kLow), high = Extra(hwnd, kHigh), pos = Extra(hwnd, kPos);
            // An empty or reversed range shows just the track, which also keeps the division below
            // from dividing by zero.
            if (high > low && track.right > track.left) {
                // Multiplying before dividing keeps the fraction: a track 100 pixels wide, range 0
                // to 200 and position 50 give 100 * 50 / 200 = 25 pixels.
                const long long filled = (track.right - track.left) * (pos - low) / (high - low);
                RECT bar{track.left, track.top, track.left + static_cast<int>(filled), track.bottom};
                HBRUSH fill = ::CreateSolidBrush(ColourOr(hwnd, kBarColour, COLOR_HIGHLIGHT));
                ::FillRect(dc, &bar, fill);
                ::DeleteObject(fill);
            }
            ::EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void platform::detail::RegisterProgressClass() {
    RegisterBuiltInClass(PROGRESS_CLASSW, &ProgressProc, 0, ::LoadCursorW(nullptr, IDC_ARROW), nullptr, kExtraBytes);
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(PROGRESS_CLASSW, nullptr, style, rect, parent, id);
}
void CProgressCtrl::SetRange(short lower, short upper) {
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper));
}
void CProgressCtrl::SetRange32(int lower, int upper) {
    SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper);
}
void CProgressCtrl::GetRange(int& lower, int& upper) const {
    PBRANGE range{};
    // SendMessage returns after the message is handled, so the address of a local is good for the
    // whole call.
    SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    lower = range.iLow;
    upper = range.iHigh;
}
int CProgressCtrl::GetPos() const {
    return static_cast<int>(SendMessage(PBM_GETPOS));
}
int CProgressCtrl::SetPos(int pos) {
    return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos)));
}
int CProgressCtrl::OffsetPos(int pos) {
    return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(pos)));
}
int CProgressCtrl::SetStep(int step) {
    return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step)));
}
int CProgressCtrl::StepIt() {
    return static_cast<int>(SendMessage(PBM_STEPIT));
}
// The result is the stored setting, so it is CLR_DEFAULT, not the colour seen on screen, when none
// was chosen before.
COLORREF CProgressCtrl::SetBarColor(COLORREF colour) {
    return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(colour)));
}
COLORREF CProgressCtrl::SetBkColor(COLORREF colour) {
    return static_cast<COLORREF>(SendMessage(PBM_SETBKCOLOR, 0, static_cast<LPARAM>(colour)));
}
