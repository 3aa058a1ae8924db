// Stacking, activation and the role of top-level windows on an X11 desktop, told to and asked of the X server
// directly: the toolkit changes a window's "stays on top" state only by making a new native window, does not say how
// its windows are stacked, asks for an activation as the program's own wish, with the time of whatever it heard last,
// and tells a window manager that a window is shown without activation only by a user time of 0, which not every
// window manager reads.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace platform::detail {

// Tells the window manager which states the native top-level window holds (say "_NET_WM_STATE_ABOVE" on, or
// "_NET_WM_STATE_SKIP_TASKBAR" off): requests to the window manager while the window is mapped, the window's own state
// property while it is withdrawn (read when it is mapped; the states the toolkit set stay as they are). False when the
// program does not run on X11.
struct X11NetState {
    const char* name;
    bool on;
};
bool X11SetNetStates(std::uintptr_t window, std::initializer_list<X11NetState> states, bool mapped);

// Tells the window manager what the withdrawn native top-level window is, by the window types it may know, the
// preferred first (say "_NET_WM_WINDOW_TYPE_TOOLTIP", then "_NET_WM_WINDOW_TYPE_UTILITY" for a window manager that
// knows no tips); read when the window is mapped. False when the program does not run on X11.
bool X11SetWindowTypes(std::uintptr_t window, std::initializer_list<const char*> types);

// Tells the window manager whether it may give the native top-level window the keyboard, by the two things it reads
// for that: the input hint and the offer of the focus (WM_TAKE_FOCUS among the window's protocols), as a window
// manager that finds the offer gives the window the focus even with an input hint of false. Read at once also while
// the window is mapped. After a refusal the receiver of X11WatchDesktop hears when the window manager has taken the
// window in with it. False when the program does not run on X11.
bool X11SetTakesFocus(std::uintptr_t window, bool takes);

// For each native top-level window, its place in the display's stacking order (a larger number is higher; -1 when the
// window is not on the display); no answer when the program does not run on X11.
std::optional<std::vector<int>> X11StackingRanks(const std::vector<std::uintptr_t>& windows);

// Called with the native window each time the window manager maps one of the program's windows (shown, or shown
// again after it was withdrawn). Runs on the GUI thread from inside the toolkit's event handling: it talks to the X
// server only, never to the toolkit.
using X11MappedReceiver = void (*)(std::uintptr_t window);

// Called with the native window when the window manager has taken in (shown, or kept minimised) one of the program's
// windows after it was told to give it no keyboard: it set the window's state since, having read the refusal. Runs
// like the receiver above.
using X11TakenInReceiver = void (*)(std::uintptr_t window);

// Starts following the display for what the calls below need: the X server time of the last key or button press the
// program received, the mapping of its windows, which goes to the first receiver, and the window manager taking in a
// window that refuses the keyboard, which goes to the second. Called before a top-level window is shown; nothing
// without X11.
void X11WatchDesktop(X11MappedReceiver mapped, X11TakenInReceiver takenIn);

// Asks the window manager to activate the native top-level window as a person's request is passed on (by a taskbar),
// with the time of the last key or button press the program received, once the window manager has mapped the window
// (it ignores a request for a window it does not hold yet). False when the program does not run on X11, the window
// manager offers no activation, or no input has come yet: the caller asks the toolkit instead.
bool X11RequestActivation(std::uintptr_t window);
// Drops an activation that still waits for the window to be mapped (the window was hidden first).
void X11CancelActivation(std::uintptr_t window);
// Whether the native window is on an X11 display and not mapped (not shown yet, or the window manager has not taken it
// yet); false when the program does not run on X11.
bool X11Unmapped(std::uintptr_t window);

// Tells the window manager the owner of the mapped window again (WM_TRANSIENT_FOR) and raises the window: a window
// manager forgets the owner of a window while that owner is withdrawn, and does not look for it again when the owner
// is mapped, so the owned window would stay below it. False when the program does not run on X11.
bool X11StackAboveOwner(std::uintptr_t window, std::uintptr_t owner);

}  // namespace platform::detail
