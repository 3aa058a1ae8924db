// Flashing a window for attention: the window manager's urgency hint, with the count and the timer of the desktop
// platform's call kept in the window's record.
#include <QApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>

#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"

// Clearing the hint needs libxcb; elsewhere the hint stays until the window is activated.
#if QT_CONFIG(xcb) && defined(VORBEL_HAVE_XCB)
#define VORBEL_X11_URGENCY 1
#include <xcb/xcb.h>
#else
#define VORBEL_X11_URGENCY 0
#endif

using namespace platform::detail;

namespace {

// Qt sets the urgency hint but has no call to take it back before the window is activated: clear its bit in the
// window's WM_HINTS.
void ClearUrgencyHint(QWidget* frame) {
#if VORBEL_X11_URGENCY
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!frame || !app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const WId window = frame->internalWinId();
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!window || !connection)
        return;
    constexpr uint32_t kUrgencyHint = 1u << 8;
    constexpr uint32_t kHintWords = 9;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, static_cast<xcb_window_t>(window), XCB_ATOM_WM_HINTS,
                                                XCB_ATOM_WM_HINTS, 0, kHintWords),
                               nullptr);
    if (!reply)
        return;
    uint32_t hints[kHintWords] = {};
    const int words = std::min<int>(xcb_get_property_value_length(reply) / 4, kHintWords);
    std::copy_n(static_cast<const uint32_t*>(xcb_get_property_value(reply)), words, hints);
    std::free(reply);
    if (words < 1 || !(hints[0] & kUrgencyHint))
        return;
    hints[0] &= ~kUrgencyHint;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window), XCB_ATOM_WM_HINTS,
                        XCB_ATOM_WM_HINTS, 32, kHintWords, hints);
    xcb_flush(connection);
#else
    (void)frame;
#endif
}

bool FlashingNow(const WindowRecord* rec) {
    return rec->flashing && (rec->flashUntil == 0 || GetTickCount64() < rec->flashUntil);
}

}  // namespace

BOOL FlashWindowEx(PFLASHWINFO info) {
    if (!info)
        return FALSE;
    WindowRecord* rec = FindLive(TopLevelOf(info->hwnd));
    if (!rec)
        return FALSE;
    const BOOL was = FlashingNow(rec) ? TRUE : FALSE;
    if (info->dwFlags == FLASHW_STOP) {
        rec->flashing = false;
        ClearUrgencyHint(rec->frame);
        return was;
    }
    const bool untilFront = (info->dwFlags & FLASHW_TIMERNOFG) == FLASHW_TIMERNOFG;
    if (untilFront && GetActiveWindow() == rec->handle)
        return was;
    const unsigned long long each = info->dwTimeout ? info->dwTimeout : GetCaretBlinkTime();
    const bool untilStopped = untilFront || ((info->dwFlags & FLASHW_TIMER) && info->uCount == 0);
    const unsigned long long length = untilStopped ? 0 : each * std::max<UINT>(info->uCount, 1);
    rec->flashing = true;
    rec->flashUntil = untilStopped ? 0 : GetTickCount64() + length;
    if (rec->frame)
        QApplication::alert(rec->frame, static_cast<int>(length));
    return was;
}

UINT GetCaretBlinkTime() {
    // The desktop's setting is one whole on-off cycle.
    const QStyleHints* hints = QGuiApplication::styleHints();
    const int cycle = hints ? hints->cursorFlashTime() : 0;
    return cycle > 0 ? static_cast<UINT>(cycle / 2) : 530u;
}

namespace platform {

bool IsWindowFlashing(HWND hwnd) {
    const WindowRecord* rec = FindLive(TopLevelOf(hwnd));
    return rec && FlashingNow(rec);
}

}  // namespace platform
