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

}  // namespace platform::detail
