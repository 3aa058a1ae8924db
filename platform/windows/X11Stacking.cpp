#include "platform/windows/X11Stacking.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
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

// What the program follows of the display, on the GUI thread. Lives to the process's end: the toolkit may still
// deliver events while statics are destroyed.
struct DesktopWatch {
    QPointer<QCoreApplication> application;  // the one the event filter is installed on
    xcb_connection_t* connection = nullptr;
    QAbstractNativeEventFilter* filter = nullptr;
    X11MappedReceiver receiver = nullptr;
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
    const X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
        nullptr));
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM || wanted == XCB_ATOM_NONE)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, wanted) != atoms + count;
}

}  // namespace
#endif

bool X11SetStaysAbove(std::uintptr_t window, bool above, bool mapped) {
#if VORBEL_ASK_X11
    xcb_connection_t* connection = X11Connection();
    if (!connection || !window)
        return false;
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t aboveAtom = Atom(connection, "_NET_WM_STATE_ABOVE");
    if (state == XCB_ATOM_NONE || aboveAtom == XCB_ATOM_NONE)
        return false;
    if (mapped) {
        const std::optional<Tree> tree = TreeOf(connection, id);
        if (!tree)
            return false;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = state;
        event.data.data32[0] = above ? 1 : 0;  // add or remove
        event.data.data32[1] = aboveAtom;
        event.data.data32[3] = 1;  // asked by an application
        xcb_send_event(connection, 0, tree->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        // The other states the window has (set by the toolkit) stay as they are.
        std::vector<xcb_atom_t> atoms;
        const X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
        if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
            atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
        }
        const bool had = std::find(atoms.begin(), atoms.end(), aboveAtom) != atoms.end();
        if (had != above) {
            if (above)
                atoms.push_back(aboveAtom);
            else
                atoms.erase(std::remove(atoms.begin(), atoms.end(), aboveAtom), atoms.end());
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                                static_cast<uint32_t>(atoms.size()), atoms.data());
        }
    }
    xcb_flush(connection);
    return true;
#else
    (void)window, (void)above, (void)mapped;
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

void X11WatchDesktop(X11MappedReceiver receiver) {
#if VORBEL_ASK_X11
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return;
    DesktopWatch& watch = Watch();
    watch.receiver = receiver;
    QCoreApplication* application = QCoreApplication::instance();
    if (watch.application == application && watch.connection == connection)
        return;
    // A new application and its display: nothing heard before counts.
    watch.connection = connection;
    watch.inputExtension = InputExtension(connection);
    watch.lastInput = XCB_CURRENT_TIME;
    watch.waiting = XCB_WINDOW_NONE;
    if (!watch.filter)
        watch.filter = new DesktopEvents;
    application->installNativeEventFilter(watch.filter);
    watch.application = application;
#else
    (void)receiver;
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
    const X11Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
    if (!attributes)
        return false;
    if (attributes->map_state == XCB_MAP_STATE_UNMAPPED) {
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
