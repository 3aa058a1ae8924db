#include "platform/windows/X11Stacking.h"

#include <QGuiApplication>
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

}  // namespace platform::detail
