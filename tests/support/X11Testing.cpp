/*
 * Asks the X server about windows over the program's own display connection, and turns a missing
 * connection or reply into 0, false or an empty list. Most answers come from one blocking request,
 * many of them through a shared property reader. ForeignWindow plays a second client on a separate
 * connection; its events stay queued until one of its methods drains them. A build without XCB
 * gets a second set of definitions with empty answers, while the helpers at the end serve both
 * builds.
 */
#include "tests/support/X11Testing.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/windows/X11Selection.h"

#if QT_CONFIG(xcb) && defined(VORBEL_HAVE_XCB)
// Chooses between the two sets of definitions below; a function added to one set needs its
// counterpart in the other, or that build will not link.
#define VORBEL_TEST_X11 1
#include "platform/windows/WindowInternal.h"
#include "platform/windows/X11Connection.h"
#else
#define VORBEL_TEST_X11 0
#endif

namespace testing_support {

QWidget* FrameWidgetOf(HWND hwnd) {
    platform::detail::WindowRecord* rec = platform::detail::FindLive(hwnd);
    // This cast adjusts no pointer, so it holds only while the QWidget part sits at the very start
    // of the frame object.
    return rec ? reinterpret_cast<QWidget*>(rec->frame) : nullptr;
}

XWindow XWindowOf(HWND hwnd) {
    QWidget* frame = FrameWidgetOf(hwnd);
    // winId() makes Qt create the native window if the widget had none yet, so asking can itself
    // bring one into being.
    return frame ? static_cast<XWindow>(frame->winId()) : 0;
}

#if VORBEL_TEST_X11
using platform::detail::X11Connection;
using platform::detail::X11Reply;

namespace {

xcb_window_t Root(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_atom_t Atom(xcb_connection_t* connection, const std::string& name) {
    // The 0 lets the server create an unknown name, so XCB_ATOM_NONE means that the request
    // failed, not that the name is new. Each call waits for a round trip.
    const X11Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// The 32-bit values of a property of the window, up to the given count.
std::vector<std::uint32_t> Property(XWindow window, const std::string& name, xcb_atom_t type,
                                    std::uint32_t count = 1024) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !window)
        return {};
    // The count is in 32-bit units, so the default reads at most 4096 bytes and leaves out the
    // rest. If the property has another type than asked, the server sends no data and the result
    // is empty.
    const X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, Atom(connection, name), type, 0, count), nullptr));
    // A property that is not set comes back with format 0 and ends here too.
    if (!reply || reply->format != 32)
        return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes make 3 values. They are copied because the reply does not
    // outlive this function.
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

}  // namespace

int WmState(XWindow window) {
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return 0;
    // The property's type is an atom with the same name as the property. Its first value is the
    // state.
    const std::vector<std::uint32_t> state = Property(window, "WM_STATE", Atom(connection, "WM_STATE"));
    return state.empty() ? 0 : static_cast<int>(state.front());
}

bool WaitForDesktop(const std::function<bool()>& cond, int timeoutMs) {
    QElapsedTimer sinceNudge;
    sinceNudge.start();
    std::uint32_t count = 0;
    return WaitFor(
        [&] {
            if (cond())
                return true;
            xcb_connection_t* connection = X11Connection();
            // The condition is tested first, so a wait that succeeds at once leaves the root
            // window untouched; later nudges are more than 250 ms apart.
            if (connection && sinceNudge.elapsed() > 250) {
                ++count;
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, Root(connection),
                                    Atom(connection, "VORBEL_TEST_NUDGE"), XCB_ATOM_CARDINAL, 32, 1, &count);
                // No reply is awaited, so without the flush the change could stay in the client's
                // buffer and wake no one.
                xcb_flush(connection);
                sinceNudge.restart();
            }
            return false;
        },
        timeoutMs);
}

XWindow FrameOf(XWindow window) {
    xcb_connection_t* connection = X11Connection();
    // Climbs until the parent is the root: for 30 inside 20 inside 10 on the root, the third turn
    // returns 10. The root itself has parent 0, which ends the loop with 0, as does a nesting
    // deeper than eight steps.
    for (int depth = 0; connection && window && depth < 8; ++depth) {
        const X11Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        // The window can vanish during the climb, for instance when the window manager drops its
        // frame.
        if (!tree)
            return 0;
        if (tree->parent == tree->root)
            return window;
        window = tree->parent;
    }
    return 0;
}

std::vector<XWindow> Stacking() {
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return {};
    const X11Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, Root(connection)), nullptr));
    if (!tree)
        return {};
    // The list also holds unmapped windows, and with a window manager that reparents it holds
    // frames rather than the programs' own windows; FrameOf gives the matching id.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return std::vector<XWindow>(children, children + xcb_query_tree_children_length(tree.get()));
}

XWindow TopAt(QPoint screen) {
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return 0;
    const xcb_window_t root = Root(connection);
    // Translating from the root to itself leaves the point as it is; what counts is the reply's
    // child, the mapped window there. It is 0 over bare root and may be a frame, so compare it
    // with FrameOf.
    const X11Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, root, root, static_cast<int16_t>(screen.x()),
                                  static_cast<int16_t>(screen.y())),
        nullptr));
    return reply ? reply->child : 0;
}

XWindow TransientFor(XWindow window) {
    const std::vector<std::uint32_t> owner = Property(window, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW);
    return owner.empty() ? 0 : owner.front();
}

bool HasNetState(XWindow window, const std::string& state) {
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return false;
    const std::vector<std::uint32_t> states = Property(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    // The property lists atoms, so the name is turned into one first. A misspelt name becomes a
    // new atom that matches nothing, and the answer is simply false.
    return std::find(states.begin(), states.end(), Atom(connection, state)) != states.end();
}

XWindow ActiveWindow() {
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return 0;
    const std::vector<std::uint32_t> active = Property(Root(connection), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    // A window manager may also write 0 here when no window is active, so 0 covers both cases.
    return active.empty() ? 0 : active.front();
}

std::vector<XWindow> ClientList() {
    xcb_connection_t* connection = X11Connection();
    return connection ? Property(Root(connection), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW) : std::vector<XWindow>{};
}

bool Viewable(XWindow window) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !window)
        return false;
    const X11Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    // Viewable needs the ancestors mapped too: a window still mapped inside an unmapped frame
    // gives false.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool WindowManagerCaughtUp() {
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return false;
    // Asked through the program's own connection, so that the window manager hears it after what the program asked:
    // for a window of no one's, which most window managers answer, and for the root window, which the others answer.
    const xcb_window_t root = Root(connection);
    // The probe is never mapped, so it shows nothing on the screen and takes no focus.
    const xcb_window_t probe = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    // An answer left on the root by an earlier call would end the wait at once. The probe is new
    // and has none.
    xcb_delete_property(connection, root, extents);
    for (const xcb_window_t window : {probe, root}) {
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = window;
        request.type = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
        // The event goes to the root with the mask the window manager listens on; request.window
        // only names the window whose extents are wanted.
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
    }
    xcb_flush(connection);
    // The server handles one connection's requests in order, so an answer to these shows that the
    // earlier ones reached the window manager first. Either window's answer is enough.
    const bool answered = WaitFor([&] {
        return !Property(probe, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL).empty() ||
               !Property(root, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL).empty();
    });
    // The probe must live until the wait is over, since the window manager writes its answer on
    // it.
    xcb_destroy_window(connection, probe);
    xcb_flush(connection);
    return answered;
}

XWindow InputFocus() {
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return 0;
    const X11Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // X also uses 0 for no focus and 1 for focus that follows the pointer, so the result is not
    // always a window.
    return reply ? reply->focus : 0;
}

std::vector<QImage> NetWmIcons(XWindow window) {
    // Each picture: its width, its height, then its ARGB pixels row by row.
    const std::vector<std::uint32_t> values = Property(window, "_NET_WM_ICON", XCB_ATOM_CARDINAL, 1u << 18);
    std::vector<QImage> icons;
    // at stands on a picture's width: a 16 by 16 picture takes 2 + 256 values, so the next one
    // starts at 258.
    for (std::size_t at = 0; at + 2 <= values.size();) {
        const std::size_t width = values[at], height = values[at + 1];
        // A picture cut off by the read limit, or one with an empty side, ends the list; those
        // before it are kept. The loop condition keeps the subtraction from going below zero.
        if (width == 0 || height == 0 || values.size() - at - 2 < width * height)
            break;
        QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
        for (std::size_t y = 0; y < height; ++y) {
            for (std::size_t x = 0; x < width; ++x)
                image.setPixel(static_cast<int>(x), static_cast<int>(y), values[at + 2 + y * width + x]);
        }
        icons.push_back(image);
        at += 2 + width * height;
    }
    return icons;
}

std::optional<std::uint32_t> UserTime(XWindow window) {
    const std::vector<std::uint32_t> holder = Property(window, "_NET_WM_USER_TIME_WINDOW", XCB_ATOM_WINDOW);
    const std::vector<std::uint32_t> time =
        Property(holder.empty() ? window : holder.front(), "_NET_WM_USER_TIME", XCB_ATOM_CARDINAL);
    // A time of 0 is a real value, with which a window asks not to be given focus when it is
    // mapped, so a missing property must be told apart from it.
    return time.empty() ? std::nullopt : std::optional<std::uint32_t>(time.front());
}

ForeignWindow::ForeignWindow(int x, int y, int width, int height) : m_middle(x + width / 2, y + height / 2) {
    // With a connection of its own the X server and window manager treat this as another client,
    // and its events do not mix with those Qt reads.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    m_connection = connection;
    // m_window stays 0 after a failed connection; HearAllSentSoFar and the destructor go by that.
    if (xcb_connection_has_error(connection))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    m_activeAtom = Atom(connection, "_NET_ACTIVE_WINDOW");
    m_markerAtom = Atom(connection, "VORBEL_TEST_MARKER");
    // Requests to the window manager are sent to the root window for its children's structure.
    const uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Event masks are kept per client, so this leaves the window manager's and the program's
    // choices on the root alone. Many clients may select the notify mask, but only one the
    // redirect mask.
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &rootEvents);
    m_window = xcb_generate_id(connection);
    // The values must follow the order of the mask bits: back pixel before event mask.
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, screen->root, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    // Placed where it asks to be, as a program that remembers its place is.
    const uint32_t hints[18] = {1 | 4};  // the position is the user's and the program's
    // The other 17 fields can stay 0, because the flags in the first declare only the position.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                        32, 18, hints);
    // This only asks for the window to be mapped; a window manager does so in its own time, so a
    // test should wait for Viewable(Id()) before it clicks.
    xcb_map_window(connection, m_window);
    xcb_flush(connection);
}

ForeignWindow::~ForeignWindow() {
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    if (m_window)
        xcb_destroy_window(connection, m_window);
    xcb_flush(connection);
    // A connection that failed must be released as well, so this runs in either case.
    xcb_disconnect(connection);
}

void ForeignWindow::Hear() {
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    // Takes what has arrived without blocking, so it can be called from inside a wait's condition.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        const X11Reply<xcb_generic_event_t> owned(event);
        // The top bit marks an event made by another client's send request. Client messages come
        // that way: 161 (33 + 128) must read as 33.
        const int type = event->response_type & 0x7F;
        if (type == XCB_BUTTON_PRESS) {
            m_clickTime = reinterpret_cast<const xcb_button_press_event_t*>(event)->time;
        } else if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            // The message's own window is the one to activate; the first two data values are the
            // source and the time.
            if (message->type == m_activeAtom && message->format == 32)
                m_requests.push_back({message->window, message->data.data32[0], message->data.data32[1]});
            // Each ForeignWindow listens on the root and so hears the markers of the others; the
            // window tells its own apart.
            if (message->type == m_markerAtom && message->format == 32 && message->window == m_window)
                m_markersHeard = std::max(m_markersHeard, message->data.data32[0]);
        }
    }
}

std::uint32_t ForeignWindow::LastClickTime() {
    Hear();
    return m_clickTime;
}

std::vector<ActivationRequest> ForeignWindow::ActivationRequests() {
    // Gives what has arrived by now. Call HearAllSentSoFar first when the program has only just
    // sent its request, or that one may be missing.
    Hear();
    return m_requests;
}

bool ForeignWindow::HearAllSentSoFar() {
    xcb_connection_t* program = X11Connection();
    if (!program || !m_window)
        return false;
    // Sent as the program's requests to the window manager are, so that it comes after them; a window manager
    // ignores a message it does not know.
    xcb_client_message_event_t marker{};
    marker.response_type = XCB_CLIENT_MESSAGE;
    marker.format = 32;
    marker.window = m_window;
    marker.type = m_markerAtom;
    // Numbered so that a late marker from a wait that timed out cannot end this one: after two
    // markers, the third wait needs a 3.
    marker.data.data32[0] = ++m_markersSent;
    xcb_send_event(program, 0, Root(program), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&marker));
    xcb_flush(program);
    // The marker comes back on the other connection, so Hear has to run on each turn for the count
    // to move.
    return WaitFor([&] {
        Hear();
        return m_markersHeard >= m_markersSent;
    });
}

#else

std::vector<QImage> NetWmIcons(XWindow) {
    return {};
}
std::optional<std::uint32_t> UserTime(XWindow) {
    return std::nullopt;
}
// Opens no connection: Id() stays 0 and only Middle() has a value.
ForeignWindow::ForeignWindow(int x, int y, int width, int height) : m_middle(x + width / 2, y + height / 2) {}
ForeignWindow::~ForeignWindow() = default;
std::uint32_t ForeignWindow::LastClickTime() {
    return 0;
}
std::vector<ActivationRequest> ForeignWindow::ActivationRequests() {
    return {};
}
bool ForeignWindow::HearAllSentSoFar() {
    return false;
}

int WmState(XWindow) {
    return 0;
}
// There is no root window to nudge here, but the condition is still waited for in full.
bool WaitForDesktop(const std::function<bool()>& cond, int timeoutMs) {
    return WaitFor(cond, timeoutMs);
}
XWindow FrameOf(XWindow) {
    return 0;
}
std::vector<XWindow> Stacking() {
    return {};
}
XWindow TopAt(QPoint) {
    return 0;
}
XWindow TransientFor(XWindow) {
    return 0;
}
bool HasNetState(XWindow, const std::string&) {
    return false;
}
XWindow ActiveWindow() {
    return 0;
}
XWindow InputFocus() {
    return 0;
}
std::vector<XWindow> ClientList() {
    return {};
}
bool Viewable(XWindow) {
    return false;
}
bool WindowManagerCaughtUp() {
    return false;
}

#endif

void ExpectDesktop() {
    // A failed ASSERT leaves only this function, so a caller that must stop then has to check
    // HasFatalFailure() itself.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is missing (scripts/setup installs it)";
    // An unknown answer counts as not running yet, so the wait goes on.
    ASSERT_TRUE(WaitForDesktop([] { return platform::detail::X11WindowManagerRuns().value_or(false); }))
        << "the window manager did not come up";
}

bool RunXdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments);
    if (!tool.waitForStarted(10000))
        return false;
    // Waits through the event loop instead of waitForFinished, so that the program's windows can
    // react to the input while xdotool is still running.
    const bool ended = WaitFor([&] { return tool.state() == QProcess::NotRunning; });
    if (!ended) {
        // The process is ended and reaped here, since a QProcess should not be destroyed while its
        // program runs.
        tool.kill();
        tool.waitForFinished(5000);
    }
    return ended && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool StackedAbove(XWindow a, XWindow b) {
    // Both places are looked up in this one snapshot; two separate lists could differ if the order
    // changed in between.
    const std::vector<XWindow> order = Stacking();
    const auto at = [&](XWindow w) { return std::find(order.begin(), order.end(), FrameOf(w)); };
    const auto above = at(a), below = at(b);
    // The list runs bottom first, so the later place is higher: in {10, 20, 30}, frame 30 is above
    // frame 10. Without the end() tests a missing a would count as topmost. Two windows in the
    // same frame give false.
    return above != order.end() && below != order.end() && above > below;
}

}  // namespace testing_support
