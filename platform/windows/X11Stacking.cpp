#include "platform/windows/X11Stacking.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

// Talking to X11 needs libxcb; a build without it keeps to the toolkit.
#if QT_CONFIG(xcb) && defined(VORBEL_HAVE_XCB)
#define VORBEL_ASK_X11 1
#include "platform/windows/X11Connection.h"
#else
#define VORBEL_ASK_X11 0
#endif

namespace platform::detail {

#if VORBEL_ASK_X11
xcb_connection_t* X11Connection() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

namespace {

// Atoms keep their number for the life of the display connection; windows are touched on the GUI thread only.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    static xcb_connection_t* cachedFor = nullptr;
    static std::map<std::string, xcb_atom_t> cache;
    if (cachedFor != connection) {
        cache.clear();
        cachedFor = connection;
    }
    if (auto it = cache.find(name); it != cache.end())
        return it->second;
    const X11Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    if (!reply)
        return XCB_ATOM_NONE;
    cache[name] = reply->atom;
    return reply->atom;
}

// The window's parent and the root it lies on; none when the window is gone.
struct Tree {
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_window_t parent = XCB_WINDOW_NONE;
};

std::optional<Tree> TreeOf(xcb_connection_t* connection, xcb_window_t window) {
    const X11Reply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!reply)
        return std::nullopt;
    return Tree{reply->root, reply->parent};
}

// The atoms a property of the window holds (its states, its protocols); none when it holds none.
std::vector<xcb_atom_t> AtomsOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    const X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM)
        return {};
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    return std::vector<xcb_atom_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

// Adds the atom to the list, or removes it; whether the list changed.
bool PutAtom(std::vector<xcb_atom_t>& atoms, xcb_atom_t atom, bool on) {
    const bool had = std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
    if (atom == XCB_ATOM_NONE || had == on)
        return false;
    if (on)
        atoms.push_back(atom);
    else
        atoms.erase(std::remove(atoms.begin(), atoms.end(), atom), atoms.end());
    return true;
}

// What the program follows of the display, on the GUI thread. Lives to the process's end: the toolkit may still
// deliver events while statics are destroyed.
struct DesktopWatch {
    QPointer<QCoreApplication> application;  // the one the event filter is installed on
    xcb_connection_t* connection = nullptr;
    QAbstractNativeEventFilter* filter = nullptr;
    X11MappedReceiver receiver = nullptr;
    X11TakenInReceiver takenIn = nullptr;
    // The windows told to take no keyboard, each with the number of the request that told it: the window manager's
    // setting of their state from a later request on has read it.
    std::map<xcb_window_t, uint32_t> refusedSince;
    uint8_t inputExtension = 0;  // the major opcode of the X input extension; 0 without it
    xcb_timestamp_t lastInput = XCB_CURRENT_TIME;
    // The window whose activation waits for the window manager to map it, and the time it was asked with.
    xcb_window_t waiting = XCB_WINDOW_NONE;
    xcb_timestamp_t waitingTime = XCB_CURRENT_TIME;
};

DesktopWatch& Watch() {
    static auto& watch = *new DesktopWatch;
    return watch;
}

void SendActivation(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_timestamp_t time) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(connection, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2;  // a person's request, as a taskbar passes it on
    event.data.data32[1] = time;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

// The input extension's device events (through which the toolkit takes the pointer) name their kind after the
// event's length, and carry their time after the kind and the device.
constexpr uint16_t kExtensionKeyPress = 2;
constexpr uint16_t kExtensionButtonPress = 4;
constexpr uint16_t kExtensionTouchBegin = 18;
constexpr std::size_t kExtensionTimeOffset = 12;

void Heard(const xcb_generic_event_t* event) {
    DesktopWatch& watch = Watch();
    switch (event->response_type & 0x7F) {
        case XCB_KEY_PRESS:
            watch.lastInput = reinterpret_cast<const xcb_key_press_event_t*>(event)->time;
            break;
        case XCB_BUTTON_PRESS:
            watch.lastInput = reinterpret_cast<const xcb_button_press_event_t*>(event)->time;
            break;
        case XCB_GE_GENERIC: {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if (!watch.inputExtension || generic->extension != watch.inputExtension)
                break;
            if (generic->event_type == kExtensionKeyPress || generic->event_type == kExtensionButtonPress ||
                generic->event_type == kExtensionTouchBegin) {
                xcb_timestamp_t time = XCB_CURRENT_TIME;
                std::memcpy(&time, reinterpret_cast<const char*>(event) + kExtensionTimeOffset, sizeof(time));
                watch.lastInput = time;
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            const auto refused = watch.refusedSince.find(change->window);
            if (refused == watch.refusedSince.end() || change->state != XCB_PROPERTY_NEW_VALUE || !watch.connection ||
                change->atom != Atom(watch.connection, "WM_STATE") ||
                static_cast<int32_t>(event->full_sequence - refused->second) < 0)
                break;
            // Normal or iconic: the window manager holds the window (withdrawn is 0).
            const X11Reply<xcb_get_property_reply_t> state(xcb_get_property_reply(
                watch.connection,
                xcb_get_property(watch.connection, 0, change->window, change->atom, change->atom, 0, 1), nullptr));
            if (!state || state->format != 32 || xcb_get_property_value_length(state.get()) < 4 ||
                *static_cast<const uint32_t*>(xcb_get_property_value(state.get())) == 0)
                break;
            watch.refusedSince.erase(refused);
            if (watch.takenIn)
                watch.takenIn(change->window);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            watch.refusedSince.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            break;
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (map->event != map->window)
                break;  // a window inside one of the program's windows
            // The owned windows first: the activation then raises the window together with them.
            if (watch.receiver)
                watch.receiver(map->window);
            if (map->window == watch.waiting && watch.connection) {
                watch.waiting = XCB_WINDOW_NONE;
                if (const std::optional<Tree> tree = TreeOf(watch.connection, map->window))
                    SendActivation(watch.connection, tree->root, map->window, watch.waitingTime);
            }
            break;
        }
        default:
            break;
    }
}

class DesktopEvents final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (message && eventType == "xcb_generic_event_t")
            Heard(static_cast<const xcb_generic_event_t*>(message));
        return false;
    }
};

uint8_t InputExtension(xcb_connection_t* connection) {
    static constexpr char kName[] = "XInputExtension";
    const X11Reply<xcb_query_extension_reply_t> reply(
        xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof(kName) - 1, kName), nullptr));
    return reply && reply->present ? reply->major_opcode : 0;
}

// Whether the window manager takes activation requests (it lists them among what it supports).
bool WindowManagerActivates(xcb_connection_t* connection, xcb_window_t root) {
    const xcb_atom_t wanted = Atom(connection, "_NET_ACTIVE_WINDOW");
    const std::vector<xcb_atom_t> supported = AtomsOf(connection, root, Atom(connection, "_NET_SUPPORTED"));
    return wanted != XCB_ATOM_NONE && std::find(supported.begin(), supported.end(), wanted) != supported.end();
}

}  // namespace
#endif

bool X11SetNetStates(std::uintptr_t window, std::initializer_list<X11NetState> states, bool mapped) {
#if VORBEL_ASK_X11
    xcb_connection_t* connection = X11Connection();
    if (!connection || !window)
        return false;
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_atom_t property = Atom(connection, "_NET_WM_STATE");
    if (property == XCB_ATOM_NONE)
        return false;
    if (mapped) {
        const std::optional<Tree> tree = TreeOf(connection, id);
        if (!tree)
            return false;
        for (const X11NetState& state : states) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = id;
            event.type = property;
            event.data.data32[0] = state.on ? 1 : 0;  // add or remove
            event.data.data32[1] = Atom(connection, state.name);
            event.data.data32[3] = 1;  // asked by an application
            xcb_send_event(connection, 0, tree->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&event));
        }
    } else {
        std::vector<xcb_atom_t> atoms = AtomsOf(connection, id, property);
        bool changed = false;
        for (const X11NetState& state : states)
            changed = PutAtom(atoms, Atom(connection, state.name), state.on) || changed;
        if (changed)
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32,
                                static_cast<uint32_t>(atoms.size()), atoms.data());
    }
    xcb_flush(connection);
    return true;
#else
    (void)window, (void)states, (void)mapped;
    return false;
#endif
}

bool X11SetWindowTypes(std::uintptr_t window, std::initializer_list<const char*> types) {
#if VORBEL_ASK_X11
    xcb_connection_t* connection = X11Connection();
    if (!connection || !window)
        return false;
    std::vector<xcb_atom_t> atoms;
    for (const char* type : types) {
        if (const xcb_atom_t atom = Atom(connection, type); atom != XCB_ATOM_NONE)
            atoms.push_back(atom);
    }
    // The program's windows have no frame from the window manager: a desktop that reads the toolkit's mark for that
    // among the types still finds it, after the types that say what the window is.
    if (const xcb_atom_t frameless = Atom(connection, "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"); frameless != XCB_ATOM_NONE)
        atoms.push_back(frameless);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                        Atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, static_cast<uint32_t>(atoms.size()),
                        atoms.data());
    xcb_flush(connection);
    return true;
#else
    (void)window, (void)types;
    return false;
#endif
}

bool X11SetTakesFocus(std::uintptr_t window, bool takes) {
#if VORBEL_ASK_X11
    xcb_connection_t* connection = X11Connection();
    if (!connection || !window)
        return false;
    const auto id = static_cast<xcb_window_t>(window);
    // WM_HINTS: flags, input, initial state, icon pixmap, icon window, icon x and y, icon mask, window group. The
    // other hints (the group the toolkit names, a minimised start) stay as they are.
    constexpr uint32_t kInputHint = 1;
    std::array<uint32_t, 9> hints{};
    {
        const X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr));
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
            const auto count = std::min<std::size_t>(hints.size(), xcb_get_property_value_length(reply.get()) / 4);
            std::copy_n(data, count, hints.begin());
        }
    }
    hints[0] |= kInputHint;
    hints[1] = takes ? 1 : 0;
    const xcb_void_cookie_t told =
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                            static_cast<uint32_t>(hints.size()), hints.data());
    DesktopWatch& watch = Watch();
    if (takes)
        watch.refusedSince.erase(id);
    else if (watch.connection == connection)
        watch.refusedSince[id] = told.sequence;
    const xcb_atom_t protocols = Atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t takeFocus = Atom(connection, "WM_TAKE_FOCUS");
    std::vector<xcb_atom_t> offered = AtomsOf(connection, id, protocols);
    if (protocols != XCB_ATOM_NONE && PutAtom(offered, takeFocus, takes))
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, protocols, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(offered.size()), offered.data());
    xcb_flush(connection);
    return true;
#else
    (void)window, (void)takes;
    return false;
#endif
}

std::optional<std::vector<int>> X11StackingRanks(const std::vector<std::uintptr_t>& windows) {
#if VORBEL_ASK_X11
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return std::nullopt;
    std::vector<int> ranks(windows.size(), -1);
    xcb_window_t root = XCB_WINDOW_NONE;
    std::vector<xcb_window_t> onRoot(windows.size(), XCB_WINDOW_NONE);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // A window manager puts each top-level window into a frame of its own: the frame is what is stacked.
        auto window = static_cast<xcb_window_t>(windows[i]);
        for (int depth = 0; window && depth < 8; ++depth) {
            const std::optional<Tree> tree = TreeOf(connection, window);
            if (!tree)
                break;
            root = tree->root;
            if (tree->parent == tree->root) {
                onRoot[i] = window;
                break;
            }
            window = tree->parent;
        }
    }
    if (root == XCB_WINDOW_NONE)
        return ranks;
    const X11Reply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!reply)
        return ranks;
    // The root's children come bottom first.
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    const int count = xcb_query_tree_children_length(reply.get());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const xcb_window_t* at = std::find(children, children + count, onRoot[i]);
        if (onRoot[i] != XCB_WINDOW_NONE && at != children + count)
            ranks[i] = static_cast<int>(at - children);
    }
    return ranks;
#else
    (void)windows;
    return std::nullopt;
#endif
}

void X11WatchDesktop(X11MappedReceiver mapped, X11TakenInReceiver takenIn) {
#if VORBEL_ASK_X11
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return;
    DesktopWatch& watch = Watch();
    watch.receiver = mapped;
    watch.takenIn = takenIn;
    QCoreApplication* application = QCoreApplication::instance();
    if (watch.application == application && watch.connection == connection)
        return;
    // A new application and its display: nothing heard before counts.
    watch.connection = connection;
    watch.inputExtension = InputExtension(connection);
    watch.lastInput = XCB_CURRENT_TIME;
    watch.waiting = XCB_WINDOW_NONE;
    watch.refusedSince.clear();
    if (!watch.filter)
        watch.filter = new DesktopEvents;
    application->installNativeEventFilter(watch.filter);
    watch.application = application;
#else
    (void)mapped, (void)takenIn;
#endif
}

bool X11RequestActivation(std::uintptr_t window) {
#if VORBEL_ASK_X11
    xcb_connection_t* connection = X11Connection();
    DesktopWatch& watch = Watch();
    if (!connection || !window || watch.connection != connection || watch.lastInput == XCB_CURRENT_TIME)
        return false;
    const auto id = static_cast<xcb_window_t>(window);
    const std::optional<Tree> tree = TreeOf(connection, id);
    if (!tree || !WindowManagerActivates(connection, tree->root))
        return false;
    if (X11Unmapped(window)) {
        // Shown, but not yet taken by the window manager: asked when it maps the window.
        watch.waiting = id;
        watch.waitingTime = watch.lastInput;
        return true;
    }
    if (watch.waiting == id)
        watch.waiting = XCB_WINDOW_NONE;
    SendActivation(connection, tree->root, id, watch.lastInput);
    return true;
#else
    (void)window;
    return false;
#endif
}

void X11CancelActivation(std::uintptr_t window) {
#if VORBEL_ASK_X11
    DesktopWatch& watch = Watch();
    if (window && watch.waiting == static_cast<xcb_window_t>(window))
        watch.waiting = XCB_WINDOW_NONE;
#else
    (void)window;
#endif
}

bool X11Unmapped(std::uintptr_t window) {
#if VORBEL_ASK_X11
    xcb_connection_t* connection = X11Connection();
    if (!connection || !window)
        return false;
    const X11Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, static_cast<xcb_window_t>(window)), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_UNMAPPED;
#else
    (void)window;
    return false;
#endif
}

bool X11StackAboveOwner(std::uintptr_t window, std::uintptr_t owner) {
#if VORBEL_ASK_X11
    xcb_connection_t* connection = X11Connection();
    if (!connection || !window || !owner)
        return false;
    const auto id = static_cast<xcb_window_t>(window);
    const auto ownerId = static_cast<xcb_window_t>(owner);
    // Written again even when unchanged: the window manager reads the property when it hears of a change.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                        &ownerId);
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(connection);
    return true;
#else
    (void)window, (void)owner;
    return false;
#endif
}

}  // namespace platform::detail
