#include "platform/windows/X11Selection.h"

#include <QGuiApplication>

#include <cstdlib>

// Asking X11 needs libxcb; a build without it cannot tell.
#if QT_CONFIG(xcb) && defined(VORBEL_HAVE_XCB)
#define VORBEL_ASK_X11 1
#include "platform/windows/X11Connection.h"
#else
#define VORBEL_ASK_X11 0
#endif

namespace platform::detail {

std::optional<bool> X11SelectionOwned(const std::string& selection) {
#if VORBEL_ASK_X11
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return std::nullopt;
    const X11Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(selection.size()), selection.c_str()),
        nullptr));
    if (!atom)
        return false;
    const xcb_atom_t name = atom->atom;
    if (name == XCB_ATOM_NONE)
        return false;  // nobody ever named it, so nobody owns it
    const X11Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, name), nullptr));
    if (!owner)
        return false;
    return owner->owner != XCB_WINDOW_NONE;
#else
    (void)selection;
    return std::nullopt;
#endif
}

std::optional<bool> X11WindowManagerRuns() {
    const std::optional<bool> owned = X11SelectionOwned("WM_S0");
#if VORBEL_ASK_X11
    xcb_connection_t* connection = X11Connection();
    if (!connection || owned.value_or(true))
        return owned;
    static constexpr char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
    const X11Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof(kCheck) - 1, kCheck), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    // The window a window may name, or none.
    const auto named = [&](xcb_window_t window) -> xcb_window_t {
        const X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return XCB_WINDOW_NONE;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    };
    // A check window left by a window manager that has gone is gone with it, or names nothing.
    const xcb_window_t check = named(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root);
    return check != XCB_WINDOW_NONE && named(check) == check;
#else
    return owned;
#endif
}

}  // namespace platform::detail
