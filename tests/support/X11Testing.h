// What an X11 display and its window manager hold about a test's windows, asked of the X server directly: for the
// tests that run on an Xvfb of their own (see XvfbHelper.h). Without X11 every answer is empty.
#pragma once

#include <QImage>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/WindowTesting.h"

namespace testing_support {

using XWindow = std::uint32_t;

// The toolkit's top-level widget of a window of the program, and its X window (0 while it has none).
QWidget* FrameWidgetOf(HWND hwnd);
XWindow XWindowOf(HWND hwnd);

// The window's state as its window manager set it (WM_STATE): 1 normal, 3 iconic; 0 while it has not taken it.
int WmState(XWindow window);
// Waits like WaitFor, and changes a property of the root window every few hundred milliseconds meanwhile: a window
// manager still starting can leave map requests it already read unhandled until some new event reaches it.
bool WaitForDesktop(const std::function<bool()>& cond, int timeoutMs = kLeastWaitMs);
// The window that holds this one on the root window: the window manager's frame around it, or itself.
XWindow FrameOf(XWindow window);
// The windows on the root window, bottom first, as the X server stacks them.
std::vector<XWindow> Stacking();
// Whether a's frame lies above b's frame.
bool StackedAbove(XWindow a, XWindow b);
// The topmost window on the root window at that point of the screen.
XWindow TopAt(QPoint screen);
// The window a top-level window says it belongs to (WM_TRANSIENT_FOR); 0 when it says none.
XWindow TransientFor(XWindow window);
// Whether the window manager holds that state (say "_NET_WM_STATE_ABOVE") for the window.
bool HasNetState(XWindow window, const std::string& state);
// The window the window manager calls active (_NET_ACTIVE_WINDOW).
XWindow ActiveWindow();
// The windows the window manager manages (_NET_CLIENT_LIST).
std::vector<XWindow> ClientList();
// Whether the window is mapped and seen (or would be but for what covers it).
bool Viewable(XWindow window);
// Waits until the window manager has handled every request the program made so far (a window mapped included), by a
// request it answers (the frame extents of a window of the test's): false when no answer came.
bool WindowManagerCaughtUp();
// The window that has the X server's keyboard focus.
XWindow InputFocus();
// The pictures the window gives its window manager as its icon (_NET_WM_ICON), as ARGB images; none when it gives
// none.
std::vector<QImage> NetWmIcons(XWindow window);
// The time of the last input that asked for the window, as the window tells its window manager (_NET_WM_USER_TIME,
// on the window it names for that or on itself); none when it tells none.
std::optional<std::uint32_t> UserTime(XWindow window);
// A request to the window manager to activate a window (_NET_ACTIVE_WINDOW): its window, source (1 a program's own
// wish, 2 a person's request passed on) and time.
struct ActivationRequest {
    XWindow window = 0;
    std::uint32_t source = 0;
    std::uint32_t time = 0;
};
// A window of another program: made and mapped through a display connection of its own, gone with the object. It
// hears the clicks into it and the activation requests that programs send the window manager meanwhile.
class ForeignWindow {
public:
    ForeignWindow(int x, int y, int width, int height);
    ~ForeignWindow();
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;
    XWindow Id() const { return m_window; }
    QPoint Middle() const { return m_middle; }
    // The X server time of the last click into the window; 0 before any.
    std::uint32_t LastClickTime();
    // The activation requests heard since the window was made.
    std::vector<ActivationRequest> ActivationRequests();
    // Waits until it has heard every request the program has sent the window manager so far: a marker of its own
    // goes the same way through the program's display connection, after them. False when the marker never came.
    bool HearAllSentSoFar();

private:
    void Hear();
    void* m_connection = nullptr;
    XWindow m_window = 0;
    std::uint32_t m_activeAtom = 0;
    std::uint32_t m_markerAtom = 0;
    std::uint32_t m_markersSent = 0;
    std::uint32_t m_markersHeard = 0;
    QPoint m_middle;
    std::uint32_t m_clickTime = 0;
    std::vector<ActivationRequest> m_requests;
};
// What every on-display helper needs, asserted: the X11 display, xdotool and a running window manager.
void ExpectDesktop();
// Runs xdotool with those arguments on this display while the GUI thread goes on; true when it ended well.
bool RunXdotool(const QStringList& arguments);

}  // namespace testing_support
