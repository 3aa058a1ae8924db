// What the desktop's window manager is told about a top-level window's role: its stacking and taskbar states, its
// type, and whether it may be given the keyboard. The toolkit tells it that a window is shown without activation
// only by a user time of 0, which some window managers do not read: they give a tip or a window that appears the
// keyboard, and list a tool window or a dialog in the taskbar. A window manager reads the refusal of the keyboard
// whenever it would give it, also at a person's click on the window's taskbar entry: a window that a person may bring
// up that way is refused it only until the window manager has taken it in.
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/X11Stacking.h"

namespace platform::detail {
namespace {

// The native window of a top-level window the desktop may be told about; 0 for a window without one yet (it is
// told when it is first shown) and for a window that is going.
std::uintptr_t NativeTopLevel(const WindowRecord* rec) {
    return rec && rec->frame && IsTopLevel(rec) && !rec->going ? rec->frame->internalWinId() : 0;
}

void SetTakesFocus(WindowRecord* rec, std::uintptr_t window, bool takes) {
    const bool refused = rec->keyboardRefused == window;
    if (refused != takes)
        return;  // told so already
    if (X11SetTakesFocus(window, takes))
        rec->keyboardRefused = takes ? 0 : window;
}

}  // namespace

void SyncDesktopStates(WindowRecord* rec) {
    const std::uintptr_t window = NativeTopLevel(rec);
    if (!window)
        return;
    // A tool window has no taskbar entry, and neither has an owned window (a dialog, a message box): it comes and goes
    // with its owner's, unless it asks for one of its own.
    const bool unlisted = (rec->exStyle & WS_EX_TOOLWINDOW) || (rec->owner && !(rec->exStyle & WS_EX_APPWINDOW));
    // A window the window manager does not manage (see CreateWidgets) keeps its states in its property only.
    const bool asked = rec->frame->isVisible() && !(rec->exStyle & WS_EX_NOACTIVATE);
    X11SetNetStates(window,
                    {{"_NET_WM_STATE_ABOVE", (rec->exStyle & WS_EX_TOPMOST) != 0},
                     {"_NET_WM_STATE_SKIP_TASKBAR", unlisted},
                     {"_NET_WM_STATE_SKIP_PAGER", unlisted}},
                    asked);
}

void TellDesktopRole(WindowRecord* rec, bool activating) {
    const std::uintptr_t window = NativeTopLevel(rec);
    if (!window)
        return;
    // A window that never takes activation (a pop-up menu) is not managed at all (see CreateWidgets); its type still
    // tells a compositing desktop what it is.
    const bool never = (rec->exStyle & WS_EX_NOACTIVATE) != 0;
    if (never) {
        X11SetWindowTypes(window, {"_NET_WM_WINDOW_TYPE_POPUP_MENU"});
    } else if (rec->exStyle & WS_EX_TOOLWINDOW) {
        // A tool window kept above every other one and shown without activation is a tip; a window manager that
        // knows no tips takes it as a tool window.
        if (!activating && (rec->exStyle & WS_EX_TOPMOST))
            X11SetWindowTypes(window, {"_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_UTILITY"});
        else
            X11SetWindowTypes(window, {"_NET_WM_WINDOW_TYPE_UTILITY"});
    }
    SetTakesFocus(rec, window, activating && !never);
}

void FollowDesktopTakenIn(std::uintptr_t native) {
    for (HWND h : TopLevelWindows()) {
        WindowRecord* rec = FindLive(h);
        if (!rec || rec->keyboardRefused != native || NativeTopLevel(rec) != native)
            continue;
        // Refused until now so that no window manager gave it the keyboard as it took it in; a window manager asks
        // only at a person's activation from here on.
        if (!(rec->exStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)))
            SetTakesFocus(rec, native, true);
    }
}

void AllowDesktopFocus(WindowRecord* rec) {
    const std::uintptr_t window = NativeTopLevel(rec);
    if (window && !(rec->exStyle & WS_EX_NOACTIVATE))
        SetTakesFocus(rec, window, true);
}

}  // namespace platform::detail
