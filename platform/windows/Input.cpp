// Mouse and keyboard input as window messages: hit testing, capture, leave and hover tracking, cursors,
// focus, activation, key state, window timers and the move/size tracking of the caption and borders.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/gdi/IconInternal.h"
#include "platform/windows/ModalQtDialog.h"
#include "platform/windows/Resources.h"
#include "platform/windows/VirtualKeys.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"
#include "platform/windows/X11Stacking.h"

using namespace platform::detail;

namespace platform::detail {
namespace {

HWND g_capture = nullptr;
HWND g_focus = nullptr;
HWND g_active = nullptr;
bool g_appActive = false;
bool g_applyingActivation = false;
bool g_fromQt = false;              // the activation being applied is the desktop's, Qt knows it already
std::vector<HWND> g_requestedQt;    // the windows we asked Qt to activate, the latest last, until Qt reports it
ULONGLONG g_requestedAt = 0;
POINT g_cursor{0, 0};
bool g_cursorKnown = false;
HWND g_lastTarget = nullptr;   // the window the mouse was last over
bool g_lastTargetClient = true;
std::array<bool, 256> g_keyDown{};
HCURSOR g_currentCursor = nullptr;
thread_local bool t_passToControl = false;

struct SizeMoveState {
    bool active = false;
    HWND hwnd = nullptr;
    int edge = 0;
    QPoint startCursor;
    RECT startRect{};
} g_sizeMove;

std::vector<HWND> g_tracking;  // windows with TME_LEAVE or TME_HOVER requests

struct ThreadTimer {
    QTimer* timer = nullptr;
    TIMERPROC proc = nullptr;
};
std::map<UINT_PTR, ThreadTimer> g_threadTimers;
UINT_PTR g_nextThreadTimer = 0x7FF0;

bool IsExtendedKey(int vk) {
    switch (vk) {
        case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP: case VK_RIGHT:
        case VK_DOWN: case VK_INSERT: case VK_DELETE: case VK_DIVIDE: case VK_NUMLOCK:
            return true;
        default:
            return false;
    }
}

bool InputAllowed(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    while (rec) {
        if (!rec->enabled) return false;
        if (!(rec->style & WS_CHILD)) return true;
        rec = FindLive(rec->parent);
    }
    return false;
}

}  // namespace

namespace {

// Where the chain of the last active pop-ups of a top-level window that a modal dialog disabled ends (a message box
// over a dialog that is itself disabled), else the chain of the shown windows it owns that take activation: its first
// enabled window, or the disabled window it ends in (one a dialog of the toolkit's own holds, say).
HWND ModalChainEnd(HWND top) {
    HWND popup = top;
    for (int depth = 0; depth < 16 && !IsWindowEnabled(popup); ++depth) {
        WindowRecord* rec = FindLive(popup);
        HWND next = rec && rec->lastActivePopup != popup && IsWindowVisible(rec->lastActivePopup) ? rec->lastActivePopup
                                                                                                  : nullptr;
        for (HWND h : TopLevelWindows()) {
            WindowRecord* owned = next ? nullptr : FindLive(h);
            if (owned && owned->owner == popup && owned->visible && !owned->minimized &&
                !(owned->exStyle & WS_EX_NOACTIVATE))
                next = h;
        }
        if (!next)
            return popup;
        popup = next;
    }
    return popup;
}

// The enabled end of that chain; none when the chain ends in a disabled window.
HWND EnabledPopupOf(HWND top) {
    const HWND popup = ModalChainEnd(top);
    return popup != top && IsWindowEnabled(popup) ? popup : nullptr;
}

}  // namespace

HWND ActivationTargetOf(HWND hwnd) {
    const HWND top = hwnd ? TopLevelOf(hwnd) : nullptr;
    if (!top || !FindLive(top))
        return nullptr;
    return IsWindowEnabled(top) ? top : EnabledPopupOf(top);
}

// Asks the desktop to activate the window, or the window its modal chain gives the keyboard to; its report comes
// later (see NotifyQtActivation).
void RequestDesktopActivation(WindowRecord* shown) {
    const HWND target = shown ? ActivationTargetOf(shown->handle) : nullptr;
    WindowRecord* rec = FindLive(target);
    // Nothing is asked about a window that is hidden or going, or whose owner is going.
    if (!rec || !rec->frame || !StayingNativeWindow(target))
        return;
    g_requestedQt.erase(std::remove(g_requestedQt.begin(), g_requestedQt.end(), rec->handle), g_requestedQt.end());
    // With no request on its way, a window the toolkit already calls active is not reported again: nothing it reports
    // meanwhile (the person clicking into another program at once, say) is an echo of this request.
    const QWindow* window = rec->frame->windowHandle();
    if (!g_requestedQt.empty() || !window || QGuiApplication::focusWindow() != window) {
        g_requestedQt.push_back(rec->handle);
        g_requestedAt = GetTickCount64();
    }
    AllowDesktopFocus(rec);
    // On X11 the window manager is asked directly, as it is asked for a person's click on a taskbar, with the time of
    // the person's last input, once it has mapped the window: the toolkit asks as the program's own wish, which a
    // window manager may refuse.
    const WId native = rec->frame->internalWinId();
    if (native && X11RequestActivation(native))
        return;
    // The toolkit keeps a request for a window it has not mapped yet and makes it whenever it maps the window, also
    // after the window was hidden and shown again without activation: the request waits here instead, and is made
    // when the window is mapped while still the active one.
    if (native && X11Unmapped(native)) {
        rec->activationAwaitsMap = true;
        return;
    }
    // Asked of the native window itself: the toolkit's widget call asks nothing when the window's owner has the
    // focus, taking an owned window for active with its owner.
    if (QWindow* window = rec->frame->windowHandle())
        window->requestActivate();
    else
        rec->frame->activateWindow();
}

namespace {

// Brings forward the dialog that keeps the window disabled, as the desktop the program was made for does: activated
// and raised, also when the record already calls it active (the desktop may have given the focus elsewhere).
void BringModalForward(HWND top) {
    if (IsWindowEnabled(top))
        return;
    const HWND popup = ActivationTargetOf(top);
    if (!popup) {
        // A dialog of the toolkit's own that holds the end of the chain is brought forward the same way.
        if (QWidget* dialog = top && FindLive(top) ? ToolkitWindowOver(ModalChainEnd(top)) : nullptr)
            BringToolkitWindowForward(*dialog);
        return;
    }
    const bool recorded = GetActiveWindow() == popup;
    SetActiveWindow(popup);
    WindowRecord* rec = FindLive(popup);
    if (!rec || !rec->frame || GetActiveWindow() != popup)
        return;
    RaiseWidget(rec->frame);
    if (recorded && rec->visible && QGuiApplication::focusWindow() != rec->frame->windowHandle())
        RequestDesktopActivation(rec);
}

void PostLeave(HWND hwnd, bool nonClient) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return;
    DWORD flag = nonClient ? (TME_LEAVE | TME_NONCLIENT) : TME_LEAVE;
    if ((rec->trackFlags & (TME_LEAVE | TME_NONCLIENT)) != flag) return;
    rec->trackFlags &= ~(TME_LEAVE | TME_NONCLIENT);
    PostMessageW(hwnd, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
}

// The mouse is now over target (client or non-client part), or over nothing when target is null.
void UpdateLeaveTracking(HWND target, bool client) {
    std::vector<HWND> tracking = g_tracking;
    for (HWND h : tracking) {
        WindowRecord* rec = FindLive(h);
        if (!rec) continue;
        if (rec->trackFlags & TME_LEAVE) {
            bool nonClient = (rec->trackFlags & TME_NONCLIENT) != 0;
            bool stillThere = h == target && (nonClient ? !client : client);
            if (!stillThere) PostLeave(h, nonClient);
        }
        if ((rec->trackFlags & TME_HOVER) && h != target) {
            rec->trackFlags &= ~TME_HOVER;
            if (rec->hoverTimer) rec->hoverTimer->stop();
        }
    }
    g_tracking.erase(std::remove_if(g_tracking.begin(), g_tracking.end(),
                                    [](HWND h) {
                                        WindowRecord* r = FindLive(h);
                                        return !r || !(r->trackFlags & (TME_LEAVE | TME_HOVER));
                                    }),
                     g_tracking.end());
    g_lastTarget = target;
    g_lastTargetClient = client;
}

void RestartHover(WindowRecord* rec, POINT screen) {
    if (!rec->hoverTimer) {
        HWND hwnd = rec->handle;
        rec->hoverTimer = new QTimer(rec->frame ? static_cast<QObject*>(rec->frame) : nullptr);
        rec->hoverTimer->setSingleShot(true);
        QObject::connect(rec->hoverTimer, &QTimer::timeout, [hwnd] {
            WindowRecord* r = FindLive(hwnd);
            if (!r || !(r->trackFlags & TME_HOVER)) return;
            r->trackFlags &= ~TME_HOVER;
            if (g_lastTarget != hwnd) return;
            POINT p = g_cursor;
            ScreenToClient(hwnd, &p);
            PostMessageW(hwnd, WM_MOUSEHOVER, CurrentKeyStateFlags(), MAKELPARAM(p.x, p.y));
        });
    }
    rec->hoverOrigin = screen;
    DWORD ms = rec->hoverTime == HOVER_DEFAULT || rec->hoverTime == 0 ? 400 : rec->hoverTime;
    rec->hoverTimer->start(static_cast<int>(ms));
}

void ApplyCursorToWindow(HWND hwnd, HCURSOR cursor) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec || !rec->frame) return;
    QCursor shape = cursor ? cursor->cursor : QCursor(Qt::ArrowCursor);
    rec->frame->setCursor(shape);
    rec->clientWidget->setCursor(shape);
    if (rec->control) rec->control->setCursor(shape);
}

void HandleSizeMove(MouseKind kind, QPoint global) {
    WindowRecord* rec = FindLive(g_sizeMove.hwnd);
    if (!rec) {
        g_sizeMove.active = false;
        return;
    }
    HWND hwnd = rec->handle;
    if (kind == MouseKind::Release) {
        g_sizeMove.active = false;
        SendDirect(hwnd, WM_EXITSIZEMOVE, 0, 0);
        return;
    }
    if (kind != MouseKind::Move) return;
    QPoint delta = global - g_sizeMove.startCursor;
    RECT r = g_sizeMove.startRect;
    int edge = g_sizeMove.edge;
    if (edge == 0) {
        OffsetRect(&r, delta.x(), delta.y());
        SendDirect(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    } else {
        if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) r.left += delta.x();
        if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT) r.right += delta.x();
        if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) r.top += delta.y();
        if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT) r.bottom += delta.y();
        const MINMAXINFO mmi = QueryMinMaxInfo(hwnd, r);
        auto clampSide = [](LONG& moving, LONG fixed, bool movingIsLow, int minSize, int maxSize) {
            int size = movingIsLow ? fixed - moving : moving - fixed;
            int clamped = std::clamp(size, minSize, std::max(minSize, maxSize));
            moving = movingIsLow ? fixed - clamped : fixed + clamped;
        };
        bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
        bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
        if (left) clampSide(r.left, r.right, true, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
        else clampSide(r.right, r.left, false, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
        if (top) clampSide(r.top, r.bottom, true, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
        else clampSide(r.bottom, r.top, false, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
        SendDirect(hwnd, WM_SIZING, static_cast<WPARAM>(edge), reinterpret_cast<LPARAM>(&r));
    }
    if (!(rec = FindLive(hwnd))) return;
    if (rec->style & WS_CHILD) {
        // A child's rectangle is kept in its parent's client coordinates.
        POINT tl{r.left, r.top};
        ScreenToClient(rec->parent, &tl);
        OffsetRect(&r, tl.x - r.left, tl.y - r.top);
    }
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (edge == 0 ? SWP_NOSIZE : 0));
}

void FireThreadTimer(UINT_PTR id) {
    auto it = g_threadTimers.find(id);
    if (it == g_threadTimers.end()) return;
    TIMERPROC proc = it->second.proc;
    MSG msg = MakeMessage(nullptr, WM_TIMER, id, reinterpret_cast<LPARAM>(proc));
    if (proc) {
        proc(nullptr, WM_TIMER, id, GetTickCount());
    } else {
        RunQueuedMessage(msg);
    }
}

}  // namespace

void MarkPassToControl() { t_passToControl = true; }

bool RunMessageForControl(MSG& msg) {
    t_passToControl = false;
    RunQueuedMessage(msg);
    bool pass = t_passToControl;
    t_passToControl = false;
    return pass;
}

DWORD CurrentKeyStateFlags() {
    DWORD flags = 0;
    if (g_keyDown[VK_LBUTTON]) flags |= MK_LBUTTON;
    if (g_keyDown[VK_RBUTTON]) flags |= MK_RBUTTON;
    if (g_keyDown[VK_MBUTTON]) flags |= MK_MBUTTON;
    if (GetKeyState(VK_SHIFT) & 0x8000) flags |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) & 0x8000) flags |= MK_CONTROL;
    return flags;
}

// Off screen the only pointer is the one the input events carry. On a display the pointer can be anywhere, also
// outside the program's windows (over the notification area, say), so the display is asked.
bool DisplayHasPointer() {
    const QString name = QGuiApplication::platformName();
    return !name.isEmpty() && name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

POINT LastCursorPos() {
    if (g_cursorKnown && !DisplayHasPointer()) return g_cursor;
    QPoint p = QCursor::pos();
    return POINT{p.x(), p.y()};
}

// Asking the display is a round trip to the X server that wakes the program's threads, too dear for every timer
// tick of an idle program: messages carry where the program last saw the pointer, and the display is asked only
// once, before any mouse event has told.
POINT KnownCursorPos() {
    if (!g_cursorKnown) {
        const QPoint p = QCursor::pos();
        g_cursor = POINT{p.x(), p.y()};
        g_cursorKnown = true;
    }
    return g_cursor;
}

void StartSizeMove(HWND hwnd, int edge) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return;
    SendDirect(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    if (!FindLive(hwnd)) return;
    g_sizeMove.active = true;
    g_sizeMove.hwnd = hwnd;
    g_sizeMove.edge = edge;
    POINT p = LastCursorPos();
    g_sizeMove.startCursor = QPoint(p.x, p.y);
    GetWindowRect(hwnd, &g_sizeMove.startRect);
}

namespace {

// The modifier keys as the event reports them. Which Shift key is down is known only from its own key events; a
// Shift the events report without one counts as the left key.
void NoteModifiers(int modifiers) {
    g_keyDown[VK_SHIFT] = (modifiers & Qt::ShiftModifier) != 0;
    g_keyDown[VK_CONTROL] = (modifiers & Qt::ControlModifier) != 0;
    g_keyDown[VK_MENU] = (modifiers & Qt::AltModifier) != 0;
    if (!g_keyDown[VK_SHIFT]) {
        g_keyDown[VK_LSHIFT] = false;
        g_keyDown[VK_RSHIFT] = false;
    }
}

// The side of a Shift key from the desktop's own key code: the X keysyms Shift_L and Shift_R, else the X key
// codes of the two keys.
int ShiftSide(unsigned nativeVirtualKey, unsigned nativeScanCode) {
    constexpr unsigned kKeysymShiftRight = 0xFFE2;
    constexpr unsigned kKeycodeShiftRight = 62;
    if (nativeVirtualKey == kKeysymShiftRight || (nativeVirtualKey == 0 && nativeScanCode == kKeycodeShiftRight))
        return VK_RSHIFT;
    return VK_LSHIFT;
}

}  // namespace

bool RouteMouseEvent(WindowRecord* rec, MouseKind kind, const QPoint& global, int button, int buttons,
                     int modifiers, int wheelDelta) {
    g_cursor = POINT{global.x(), global.y()};
    g_cursorKnown = true;
    g_keyDown[VK_LBUTTON] = (buttons & Qt::LeftButton) != 0;
    g_keyDown[VK_RBUTTON] = (buttons & Qt::RightButton) != 0;
    g_keyDown[VK_MBUTTON] = (buttons & Qt::MiddleButton) != 0;
    NoteModifiers(modifiers);

    if (g_sizeMove.active) {
        HandleSizeMove(kind, global);
        return false;
    }

    HWND target = nullptr;
    LRESULT hit = HTCLIENT;
    bool captured = g_capture && FindLive(g_capture);
    if (captured) {
        target = g_capture;
    } else {
        // The display server delivered the event to the top-level window that is on the screen there, which the
        // program's own stacking may not know yet (a window the desktop restored or raised).
        target = rec ? WindowFromPointIn(TopLevelOf(rec->handle), g_cursor) : nullptr;
        if (!target)
            target = WindowFromPoint(g_cursor);
        if (!target && rec && kind != MouseKind::Move) target = rec->handle;
        if (!target && rec && kind == MouseKind::Move && !(buttons & (Qt::LeftButton | Qt::RightButton))) {
            target = rec->handle;
        }
        if (!target) {
            UpdateLeaveTracking(nullptr, true);
            return false;
        }
        hit = SendDirect(target, WM_NCHITTEST, 0, MAKELPARAM(global.x(), global.y()));
        while (hit == HTTRANSPARENT) {
            WindowRecord* t = FindLive(target);
            if (!t || !(t->style & WS_CHILD)) break;
            target = t->parent;
            hit = SendDirect(target, WM_NCHITTEST, 0, MAKELPARAM(global.x(), global.y()));
        }
        WindowRecord* hitRecord = FindLive(target);
        if (!hitRecord) return false;
        // A child reaching into the sizing frame of a sizable window leaves that strip to the window, which says
        // whether it sizes there: a skinned window's client area comes within a pixel of its sides.
        if ((hitRecord->style & WS_CHILD) && hit != HTNOWHERE) {
            const HWND top = TopLevelOf(target);
            WindowRecord* window = FindLive(top);
            RECT r{};
            const int grip = GetSystemMetrics(SM_CXFRAME);
            if (window && (window->style & WS_THICKFRAME) && !window->maximized && !window->minimized &&
                GetWindowRect(top, &r) &&
                (global.x() < r.left + grip || global.x() >= r.right - grip || global.y() < r.top + grip ||
                 global.y() >= r.bottom - grip)) {
                const LRESULT edge = SendDirect(top, WM_NCHITTEST, 0, MAKELPARAM(global.x(), global.y()));
                if (edge >= HTLEFT && edge <= HTBOTTOMRIGHT) {
                    target = top;
                    hit = edge;
                }
            }
        }
    }
    bool client = captured || hit == HTCLIENT;

    UINT message = 0;
    bool dblClkClass = false;
    if (WindowRecord* t = FindLive(target)) dblClkClass = t->cls && (t->cls->style & CS_DBLCLKS);
    auto pick = [&](UINT down, UINT up, UINT dbl) {
        if (kind == MouseKind::Press) return down;
        if (kind == MouseKind::Release) return up;
        return (client && !dblClkClass) ? down : dbl;
    };
    switch (kind) {
        case MouseKind::Move: message = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE; break;
        case MouseKind::Wheel: message = WM_MOUSEWHEEL; break;
        default:
            if (button == Qt::LeftButton) {
                message = client ? pick(WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK)
                                 : pick(WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK);
            } else if (button == Qt::RightButton) {
                message = client ? pick(WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK)
                                 : pick(WM_NCRBUTTONDOWN, WM_NCRBUTTONUP, WM_NCRBUTTONDBLCLK);
            } else if (button == Qt::MiddleButton) {
                message = client ? pick(WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK)
                                 : pick(WM_NCMBUTTONDOWN, WM_NCMBUTTONUP, WM_NCMBUTTONDBLCLK);
            } else {
                return false;
            }
            break;
    }

    if (!InputAllowed(target)) {
        // A click on a window disabled by a modal dialog brings that dialog forward.
        if (kind == MouseKind::Press)
            BringModalForward(TopLevelOf(target));
        return false;
    }

    UpdateLeaveTracking(target, client);

    if (!captured) {
        LRESULT handled = SendDirect(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, message));
        (void)handled;
        if (!FindLive(target)) return false;
    }

    if (kind == MouseKind::Press || kind == MouseKind::DoubleClick) {
        HWND top = TopLevelOf(target);
        if (top && top != g_active) {
            LRESULT ma = SendDirect(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(hit, message));
            if (!FindLive(target)) return false;
            if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) {
                WindowRecord* t = FindLive(top);
                if (t && !(t->exStyle & WS_EX_NOACTIVATE)) SetActiveWindow(top);
            }
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return false;
            if (!FindLive(target)) return false;
        }
    }

    if (WindowRecord* t = FindLive(target); t && (t->trackFlags & TME_HOVER) && kind == MouseKind::Move) {
        if (std::abs(g_cursor.x - t->hoverOrigin.x) > 4 || std::abs(g_cursor.y - t->hoverOrigin.y) > 4) {
            RestartHover(t, g_cursor);
        }
    }

    WPARAM wParam;
    LPARAM lParam;
    if (message == WM_MOUSEWHEEL) {
        wParam = MAKEWPARAM(CurrentKeyStateFlags(), static_cast<WORD>(static_cast<short>(wheelDelta)));
        lParam = MAKELPARAM(global.x(), global.y());
    } else if (client) {
        POINT p = g_cursor;
        ScreenToClient(target, &p);
        wParam = CurrentKeyStateFlags();
        if (kind == MouseKind::Press || kind == MouseKind::DoubleClick) {
            // The button that changed is part of the key state of its own message.
            if (button == Qt::LeftButton) wParam |= MK_LBUTTON;
            if (button == Qt::RightButton) wParam |= MK_RBUTTON;
        }
        lParam = MAKELPARAM(p.x, p.y);
    } else {
        wParam = static_cast<WPARAM>(hit);
        lParam = MAKELPARAM(global.x(), global.y());
    }
    MSG msg = MakeMessage(target, message, wParam, lParam);
    msg.pt = g_cursor;
    t_passToControl = false;
    RunQueuedMessage(msg);
    bool pass = t_passToControl;
    t_passToControl = false;
    return pass && rec && rec->handle == target;
}

bool RouteKeyEvent(WindowRecord* rec, bool press, int qtKey, int modifiers, const std::wstring& text,
                   bool autoRepeat, unsigned nativeScanCode, unsigned nativeVirtualKey) {
    // Every key that types something comes as a key before its characters, as the windows' change notices expect.
    const int vk = VirtualKeyOfKeyEvent(qtKey, modifiers, nativeScanCode, !text.empty());
    NoteModifiers(modifiers);
    if (vk == VK_SHIFT) {
        g_keyDown[ShiftSide(nativeVirtualKey, nativeScanCode)] = press;
        // The event of the Shift key itself may report the modifier as it was before the key moved.
        g_keyDown[VK_SHIFT] = press || g_keyDown[VK_LSHIFT] || g_keyDown[VK_RSHIFT];
    }
    // Characters that come with no key have no key to hold down: the release of such a "key" may never come.
    const bool held = vk && vk != VK_PACKET;
    bool wasDown = held ? g_keyDown[vk] : false;
    if (held)
        g_keyDown[vk] = press;
    HWND target = g_focus && FindLive(g_focus) ? g_focus : g_active;
    // Keys belong to the top-level window the desktop typed them into: when our focus or activation still sits in
    // another one (an activation report not yet followed), the key goes to the window that received it, never to
    // a window behind it.
    if (rec && FindLive(rec->handle) && (!target || TopLevelOf(target) != TopLevelOf(rec->handle)))
        target = rec->handle;
    if (!target || !FindLive(target) || !InputAllowed(target)) return false;
    bool alt = (modifiers & Qt::AltModifier) != 0;
    bool sys = alt || vk == VK_F10;
    UINT message = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM lParam = 1 | (static_cast<LPARAM>(nativeScanCode & 0xFF) << 16);
    if (IsExtendedKey(vk)) lParam |= (1 << 24);
    if (alt) lParam |= (1 << 29);
    if (!press || wasDown || autoRepeat) lParam |= (1 << 30);
    if (!press) lParam |= (1u << 31);
    bool pass = true;
    bool translated = true;
    if (vk) {
        MSG msg = MakeMessage(target, message, static_cast<WPARAM>(vk), lParam);
        t_passToControl = false;
        translated = RunQueuedMessage(msg);
        pass = t_passToControl;
    }
    if (press && translated && !text.empty()) {
        // What TranslateMessage would post: the characters the key produced, after the key itself. A key-down that
        // a window's pre-translation took (a shortcut such as Ctrl with the key at the place of C) is never
        // translated, so it brings no characters.
        for (wchar_t ch : text) {
            // The characters go where the key went: to the focus only when it lies in the same top-level window.
            HWND focus = g_focus && FindLive(g_focus) && TopLevelOf(g_focus) == TopLevelOf(target) ? g_focus : target;
            if (!FindLive(focus)) return false;
            MSG charMsg = MakeMessage(focus, sys ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch), lParam);
            t_passToControl = false;
            RunQueuedMessage(charMsg);
            pass = pass && t_passToControl;
        }
    }
    t_passToControl = false;
    return pass && rec && FindLive(target) && (rec->handle == target);
}

void NotifyLeftAllWindows() {
    if (g_sizeMove.active || g_capture) return;
    UpdateLeaveTracking(nullptr, true);
}

void NotifyQtActivation(WindowRecord* rec, bool active) {
    if (g_applyingActivation || !rec) return;
    // Qt reports activations late. While one we asked for is on its way, the reports of the windows we asked for
    // before it are echoes of those requests; the activation of any other window is the desktop's own decision (the
    // person clicked it, or the window manager chose it instead), which the record follows at once.
    if (!g_requestedQt.empty()) {
        const bool expired = GetTickCount64() - g_requestedAt > 1000;
        const bool asked = std::find(g_requestedQt.begin(), g_requestedQt.end(), rec->handle) != g_requestedQt.end();
        if (!expired && (!active || asked)) {
            if (active && rec->handle == g_requestedQt.back())
                g_requestedQt.clear();
            return;
        }
        g_requestedQt.clear();
    }
    if (active) {
        // A window that never takes activation (a pop-up menu) leaves it where it was, whatever the desktop did.
        if (rec->exStyle & WS_EX_NOACTIVATE) return;
        // A window that a modal dialog disabled is never the active one: the desktop's choice of it (its focus
        // falling back to the owner as a message box closes) goes on to the dialog, or is left to the dialog that is
        // closing, which activates its owner once it has enabled it.
        if (!rec->enabled) {
            BringModalForward(rec->handle);
            return;
        }
        if (g_active != rec->handle) {
            g_fromQt = true;
            SetActiveWindow(rec->handle);
            g_fromQt = false;
        }
    } else if (g_active == rec->handle && rec->visible) {
        // A window the layer hides hands the activation on itself (to its owner); Qt's report is only the echo.
        if (!QApplication::activeWindow()) {
            g_fromQt = true;
            SetActiveWindow(nullptr);
            g_fromQt = false;
        }
    }
}

void ForgetWindowInInput(HWND hwnd) {
    if (g_capture == hwnd) {
        g_capture = nullptr;
    }
    if (g_focus == hwnd) g_focus = nullptr;
    if (g_active == hwnd) g_active = nullptr;
    if (g_lastTarget == hwnd) g_lastTarget = nullptr;
    if (g_sizeMove.hwnd == hwnd) g_sizeMove.active = false;
    g_tracking.erase(std::remove(g_tracking.begin(), g_tracking.end(), hwnd), g_tracking.end());
}

void KillAllTimers(WindowRecord* rec) {
    for (auto& [id, t] : rec->timers) {
        if (t.timer) {
            t.timer->stop();
            t.timer->deleteLater();
        }
    }
    rec->timers.clear();
    if (rec->hoverTimer) {
        rec->hoverTimer->stop();
        rec->hoverTimer->deleteLater();
        rec->hoverTimer = nullptr;
    }
}

HICON CreateIconFromImage(const QImage& image, bool isCursor, int hotX, int hotY) {
    auto* icon = new HICON__();
    icon->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    icon->isCursor = isCursor;
    icon->hotX = hotX;
    icon->hotY = hotY;
    icon->cursor = QCursor(QPixmap::fromImage(image), hotX, hotY);
    return icon;
}

}  // namespace platform::detail

// ---- Capture ----

HWND SetCapture(HWND hwnd) {
    HWND old = g_capture;
    if (!FindLive(hwnd)) return old;
    g_capture = hwnd;
    if (old && old != hwnd && FindLive(old)) SendDirect(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture() {
    HWND old = g_capture;
    g_capture = nullptr;
    if (old && FindLive(old)) SendDirect(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return g_capture && FindLive(g_capture) ? g_capture : nullptr; }

// ---- Mouse tracking ----

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
    if (!track) return FALSE;
    WindowRecord* rec = FindLive(track->hwndTrack);
    if (track->dwFlags & TME_QUERY) {
        if (!rec) return FALSE;
        track->dwFlags = rec->trackFlags;
        track->dwHoverTime = rec->hoverTime;
        return TRUE;
    }
    if (!rec) return FALSE;
    DWORD flags = track->dwFlags & (TME_LEAVE | TME_HOVER | TME_NONCLIENT);
    if (track->dwFlags & TME_CANCEL) {
        rec->trackFlags &= ~(flags & (TME_LEAVE | TME_HOVER));
        if (!(rec->trackFlags & TME_LEAVE)) rec->trackFlags &= ~TME_NONCLIENT;
        return TRUE;
    }
    bool nonClient = (flags & TME_NONCLIENT) != 0;
    if (flags & TME_LEAVE) {
        rec->trackFlags = (rec->trackFlags & TME_HOVER) | TME_LEAVE | (nonClient ? TME_NONCLIENT : 0);
    }
    if (flags & TME_HOVER) {
        rec->trackFlags |= TME_HOVER;
        rec->hoverTime = track->dwHoverTime;
        RestartHover(rec, g_cursor);
    }
    if (std::find(g_tracking.begin(), g_tracking.end(), rec->handle) == g_tracking.end()) {
        g_tracking.push_back(rec->handle);
    }
    // Asking while the mouse is already elsewhere reports the leave at once.
    if (flags & TME_LEAVE) {
        bool there = g_lastTarget == rec->handle && (nonClient ? !g_lastTargetClient : g_lastTargetClient);
        if (!there) PostLeave(rec->handle, nonClient);
    }
    return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    *point = LastCursorPos();
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    g_cursor = POINT{x, y};
    g_cursorKnown = true;
    QCursor::setPos(x, y);
    return TRUE;
}

// ---- Cursors and icons ----

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    // Shared for the whole run, never destroyed (windows may still show them while the program exits).
    static auto& systemCursors = *new std::map<ULONG_PTR, HCURSOR>();
    if (!IS_INTRESOURCE(name)) return nullptr;
    ULONG_PTR id = reinterpret_cast<ULONG_PTR>(name);
    if (instance == nullptr) {
        auto it = systemCursors.find(id);
        if (it != systemCursors.end()) return it->second;
        Qt::CursorShape shape;
        switch (id) {
            case 32512: shape = Qt::ArrowCursor; break;
            case 32513: shape = Qt::IBeamCursor; break;
            case 32514: shape = Qt::WaitCursor; break;
            case 32515: shape = Qt::CrossCursor; break;
            case 32516: shape = Qt::UpArrowCursor; break;
            case 32642: shape = Qt::SizeFDiagCursor; break;
            case 32643: shape = Qt::SizeBDiagCursor; break;
            case 32644: shape = Qt::SizeHorCursor; break;
            case 32645: shape = Qt::SizeVerCursor; break;
            case 32646: shape = Qt::SizeAllCursor; break;
            case 32648: shape = Qt::ForbiddenCursor; break;
            case 32649: shape = Qt::PointingHandCursor; break;
            case 32650: shape = Qt::BusyCursor; break;
            default: return nullptr;
        }
        auto* cursor = new HICON__();
        cursor->cursor = QCursor(shape);
        cursor->isCursor = true;
        cursor->shared = true;
        systemCursors[id] = cursor;
        return cursor;
    }
    return platform::LoadResourceCursor(static_cast<UINT>(id));
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = g_currentCursor;
    g_currentCursor = cursor;
    if (g_lastTarget) ApplyCursorToWindow(g_lastTarget, cursor);
    if (g_capture && g_capture != g_lastTarget) ApplyCursorToWindow(g_capture, cursor);
    return old;
}

HCURSOR GetCursor() { return g_currentCursor; }

BOOL DestroyIcon(HICON icon) {
    if (!icon || icon->shared) return icon ? TRUE : FALSE;
    delete icon;
    return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

int ShowCursor(BOOL show) {
    static int counter = 0;
    counter += show ? 1 : -1;
    return counter;
}

// ---- Focus and activation ----

HWND SetFocus(HWND hwnd) {
    HWND old = g_focus;
    if (hwnd && !FindLive(hwnd)) return nullptr;
    if (hwnd == old) return old;
    if (hwnd && !InputAllowed(hwnd)) return nullptr;
    if (hwnd) {
        HWND top = TopLevelOf(hwnd);
        if (top != g_active) {
            // The program's own focus move never brings up a window that is minimised or was shown without
            // activation: the control gets the keyboard when the window is next activated (by the person, through
            // the desktop or a click, or by the program).
            if (WindowRecord* t = FindLive(top); t && t->visible && (t->minimized || t->shownUnactivated)) {
                t->focusChild = hwnd;
                RememberDialogFocus(top, hwnd);
                return old;
            }
            SetActiveWindow(top);
            if (!FindLive(hwnd)) return nullptr;
            if (g_focus == hwnd) return old;
        }
    }
    old = g_focus;
    g_focus = hwnd;
    if (old && FindLive(old)) SendDirect(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (g_focus != hwnd) return old;
    if (hwnd) {
        WindowRecord* rec = FindLive(hwnd);
        if (!rec) return old;
        if (WindowRecord* top = FindLive(TopLevelOf(hwnd))) top->focusChild = hwnd;
        QWidget* widget = rec->control ? rec->control : rec->clientWidget;
        if (widget) widget->setFocus(Qt::OtherFocusReason);
        SendDirect(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old && FindLive(old) ? old : nullptr), 0);
    }
    return old;
}

HWND GetFocus() { return g_focus && FindLive(g_focus) ? g_focus : nullptr; }

HWND SetActiveWindow(HWND hwnd) {
    HWND top = hwnd ? TopLevelOf(hwnd) : nullptr;
    if (top && !FindLive(top)) return nullptr;
    // A window that a modal dialog disabled is never the active one: the window its chain gives the keyboard to is.
    // With no enabled window in the chain (the dialog closing before it enables its owner) nothing changes.
    if (top && !(top = ActivationTargetOf(top)))
        return nullptr;
    HWND old = g_active && FindLive(g_active) ? g_active : nullptr;
    if (top == old) return old;
    g_active = top;
    g_applyingActivation = true;
    if (old) {
        WindowRecord* o = FindLive(old);
        SendDirect(old, WM_NCACTIVATE, FALSE, 0);
        if (FindLive(old)) {
            SendDirect(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, o && o->minimized ? 1 : 0),
                       reinterpret_cast<LPARAM>(top));
        }
        if (g_focus && TopLevelOf(g_focus) == old) {
            HWND lostFocus = g_focus;
            g_focus = nullptr;
            if (FindLive(lostFocus)) SendDirect(lostFocus, WM_KILLFOCUS, 0, 0);
        }
    }
    bool appActive = top != nullptr;
    if (appActive != g_appActive) {
        g_appActive = appActive;
        for (HWND h : TopLevelWindows()) {
            if (FindLive(h)) SendDirect(h, WM_ACTIVATEAPP, appActive ? TRUE : FALSE, 0);
        }
    }
    if (top && FindLive(top) && g_active == top) {
        WindowRecord* t = FindLive(top);
        // The desktop drops its urgency hint when the window becomes active; so does the window's record.
        t->flashing = false;
        t->shownUnactivated = false;
        if (t->owner) {
            if (WindowRecord* ownerRec = FindLive(t->owner)) ownerRec->lastActivePopup = top;
        }
        SendDirect(top, WM_NCACTIVATE, TRUE, 0);
        if (FindLive(top) && g_active == top) {
            t = FindLive(top);
            SendDirect(top, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, t->minimized ? 1 : 0), reinterpret_cast<LPARAM>(old));
        }
        if ((t = FindLive(top)) && t->frame && t->visible && !g_fromQt)
            RequestDesktopActivation(t);
    }
    g_applyingActivation = false;
    return old;
}

HWND GetActiveWindow() { return g_active && FindLive(g_active) ? g_active : nullptr; }
HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL SetForegroundWindow(HWND hwnd) {
    if (!FindLive(hwnd)) return FALSE;
    SetActiveWindow(hwnd);
    // The window comes to the front with the modal chain that holds its keyboard above it.
    const HWND top = TopLevelOf(hwnd);
    if (WindowRecord* rec = FindLive(top); rec && rec->frame)
        RaiseWidget(rec->frame);
    if (const HWND target = ActivationTargetOf(top); target && target != top) {
        if (WindowRecord* rec = FindLive(target); rec && rec->frame)
            RaiseWidget(rec->frame);
    }
    return TRUE;
}

// ---- Keyboard state ----

SHORT GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    bool down = g_keyDown[static_cast<std::size_t>(virtualKey)];
    if (virtualKey == VK_LSHIFT) down = g_keyDown[VK_SHIFT] && (g_keyDown[VK_LSHIFT] || !g_keyDown[VK_RSHIFT]);
    if (virtualKey == VK_RSHIFT) down = g_keyDown[VK_SHIFT] && g_keyDown[VK_RSHIFT];
    if (virtualKey == VK_LCONTROL || virtualKey == VK_RCONTROL) down = g_keyDown[VK_CONTROL];
    if (virtualKey == VK_LMENU || virtualKey == VK_RMENU) down = g_keyDown[VK_MENU];
    return down ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }
UINT GetDoubleClickTime() { return static_cast<UINT>(QGuiApplication::styleHints() ? 400 : 500); }
BOOL DragDetect(HWND, POINT) { return FALSE; }

// ---- Timers ----

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    int interval = static_cast<int>(std::max<UINT>(elapseMs, USER_TIMER_MINIMUM));
    if (!hwnd) {
        UINT_PTR timerId = id && g_threadTimers.count(id) ? id : g_nextThreadTimer++;
        ThreadTimer& t = g_threadTimers[timerId];
        if (!t.timer) {
            t.timer = new QTimer();
            QObject::connect(t.timer, &QTimer::timeout, [timerId] { FireThreadTimer(timerId); });
        }
        t.proc = proc;
        t.timer->start(interval);
        return timerId;
    }
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return 0;
    TimerRecord& t = rec->timers[id];
    if (!t.timer) {
        t.timer = new QTimer();
        QObject::connect(t.timer, &QTimer::timeout, [hwnd, id] {
            WindowRecord* r = FindLive(hwnd);
            if (!r) return;
            auto it = r->timers.find(id);
            if (it == r->timers.end()) return;
            MSG msg = MakeMessage(hwnd, WM_TIMER, id, reinterpret_cast<LPARAM>(it->second.proc));
            RunQueuedMessage(msg);
        });
    }
    t.proc = proc;
    t.timer->start(interval);
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    if (!hwnd) {
        auto it = g_threadTimers.find(id);
        if (it == g_threadTimers.end()) return FALSE;
        it->second.timer->stop();
        it->second.timer->deleteLater();
        g_threadTimers.erase(it);
        return TRUE;
    }
    WindowRecord* rec = Find(hwnd);
    if (!rec) return FALSE;
    auto it = rec->timers.find(id);
    if (it == rec->timers.end()) return FALSE;
    it->second.timer->stop();
    it->second.timer->deleteLater();
    rec->timers.erase(it);
    return TRUE;
}

BOOL MessageBeep(UINT) {
    QApplication::beep();
    return TRUE;
}

BOOL FlashWindow(HWND hwnd, BOOL invert) {
    FLASHWINFO info;
    info.hwnd = hwnd;
    info.dwFlags = invert ? FLASHW_ALL : FLASHW_STOP;
    info.uCount = invert ? 1 : 0;
    return FlashWindowEx(&info);
}

BOOL TranslateMessage(const MSG* msg) {
    // Keyboard input produces its characters where it arrives (see RouteKeyEvent); posted key messages have none.
    return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}
