#include "platform/windows/Dwm.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <string>

// Asking X11 needs libxcb; a build without it treats every desktop as composing.
#if QT_CONFIG(xcb) && defined(VORBEL_HAVE_XCB)
#define VORBEL_ASK_X11 1
#include <xcb/xcb.h>
#else
#define VORBEL_ASK_X11 0
#endif

namespace {

#if VORBEL_ASK_X11
// A compositing manager owns the selection "_NET_WM_CM_S<n>" of the screen it composes.
bool X11ScreenIsComposited(xcb_connection_t* connection, int screen) {
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.c_str()),
                              nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    const bool owned = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}
#endif

}  // namespace

HRESULT DwmIsCompositionEnabled(BOOL* enabled) {
    if (!enabled)
        return E_INVALIDARG;
    *enabled = TRUE;
#if VORBEL_ASK_X11
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app && QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>()) {
            if (xcb_connection_t* connection = x11->connection())
                *enabled = X11ScreenIsComposited(connection, 0) ? TRUE : FALSE;
        }
    }
#endif
    return S_OK;
}
