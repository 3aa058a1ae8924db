// Window and client rectangles, positions, z-order, show states, regions and layering.
#include <QBitmap>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "platform/gdi/GdiInternal.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/X11Selection.h"
#include "platform/windows/X11Stacking.h"
#include "platform/windows/WindowWidgets.h"

using namespace platform::detail;

namespace platform::detail {

QPoint WindowOriginOnScreen(const WindowRecord* rec) {
    QPoint origin(rec->window.left, rec->window.top);
    const WindowRecord* r = rec;
    while (r && (r->style & WS_CHILD)) {
        const WindowRecord* parent = Find(r->parent);
        if (!parent) break;
        origin += QPoint(parent->window.left + parent->client.left, parent->window.top + parent->client.top);
        r = parent;
    }
    return origin;
}

QPoint ClientOriginOnScreen(const WindowRecord* rec) {
    return WindowOriginOnScreen(rec) + QPoint(rec->client.left, rec->client.top);
}

namespace {

// The pixels of the picture that are not the key colour, as bands of rows with the same runs.
QRegion ShapeWithoutKey(const QImage& surface, COLORREF colorKey) {
    const QImage image = surface.format() == QImage::Format_RGB32 || surface.format() == QImage::Format_ARGB32 ||
                                 surface.format() == QImage::Format_ARGB32_Premultiplied
                             ? surface
                             : surface.convertToFormat(QImage::Format_RGB32);
    const QRgb key = qRgb(colorKey & 0xFF, (colorKey >> 8) & 0xFF, (colorKey >> 16) & 0xFF) & 0xFFFFFF;
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> runs, previous;
    std::size_t bandStart = 0;
    for (int y = 0; y < image.height(); ++y) {
        runs.clear();
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            if ((line[x] & 0xFFFFFF) == key) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && (line[x] & 0xFFFFFF) != key) ++x;
            runs.emplace_back(start, x);
        }
        if (!runs.empty() && runs == previous && y > 0) {
            // The same runs as the row above: that band grows by a row.
            for (std::size_t i = bandStart; i < rects.size(); ++i) rects[i].setBottom(y);
            continue;
        }
        bandStart = rects.size();
        for (const auto& [from, to] : runs) rects.emplace_back(from, y, to - from, 1);
        previous = runs;
    }
    QRegion shape;
    shape.setRects(rects.data(), static_cast<int>(rects.size()));
    return shape;
}

}  // namespace

void SyncKeyShape(WindowRecord* rec) {
    if (!rec->frame || !IsTopLevel(rec)) return;
    if (!(rec->exStyle & WS_EX_LAYERED) || !rec->colorKeySet) {
        if (!rec->keyShape) return;
        rec->keyShape.reset();
        if (rec->region) {
            rec->frame->setMask(*rec->region);
        } else {
            rec->frame->clearMask();
        }
        return;
    }
    QRegion shape = ShapeWithoutKey(rec->surface, rec->colorKey);
    if (rec->region) shape &= *rec->region;
    if (rec->keyShape && *rec->keyShape == shape) return;
    rec->keyShape = shape;
    // An empty mask means no mask at all to the toolkit: a window all of the key colour gets a shape beside it.
    rec->frame->setMask(shape.isEmpty() ? QRegion(-1, -1, 1, 1) : shape);
    // Parts newly inside the shape are shown from the surface.
    rec->frame->update();
}

void QueueKeyShape(WindowRecord* rec) {
    if (rec->keyShapeQueued || !rec->frame || !IsTopLevel(rec) || (!rec->colorKeySet && !rec->keyShape)) return;
    rec->keyShapeQueued = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [hwnd = rec->handle] {
            WindowRecord* r = FindLive(hwnd);
            if (!r) return;
            r->keyShapeQueued = false;
            // The toolkit paints only inside the current shape: what was invalidated outside it is painted here,
            // so that a picture may grow beyond its last shape.
            if (!r->invalid.isEmpty()) {
                DispatchPaint(r);
                if (!(r = FindLive(hwnd))) return;
            }
            SyncKeyShape(r);
        },
        Qt::QueuedConnection);
}

namespace {

// A borderless pop-up laid exactly over a monitor (a screen capture overlay, say) asks the desktop to keep it
// above the panels there, as the platform's own full-screen windows are.
void ApplyFullScreenHint(WindowRecord* rec, const QRect& windowRect) {
    if (!IsTopLevel(rec) || rec->maximized)
        return;
    bool covers = false;
    if ((rec->style & WS_POPUP) && !(rec->style & (WS_CAPTION | WS_THICKFRAME))) {
        for (QScreen* screen : QGuiApplication::screens())
            covers = covers || screen->geometry() == windowRect;
    }
    // Only a window manager acts on the request; without one there are no panels to stay above, and a window asking
    // for it would keep the size it was first made with instead of its own.
    if (covers && rec->frame->windowState().testFlag(Qt::WindowFullScreen) == false)
        covers = X11WindowManagerRuns().value_or(true);
    Qt::WindowStates state = rec->frame->windowState();
    if (covers != state.testFlag(Qt::WindowFullScreen)) {
        rec->frame->setWindowState(covers ? (state | Qt::WindowFullScreen) : (state & ~Qt::WindowFullScreen));
    }
}

}  // namespace

void ApplyWidgetGeometry(WindowRecord* rec) {
    if (!rec || !rec->frame) return;
    QRect windowRect(rec->window.left, rec->window.top, rec->window.right - rec->window.left,
                     rec->window.bottom - rec->window.top);
    if (rec->minimized && IsTopLevel(rec)) return;
    if (IsTopLevel(rec) && (rec->style & WS_THICKFRAME) && !rec->maximized) {
        // The desktop's window manager sizes a window too (by its own keys and handles): it is told the smallest
        // size the window takes, never more than the size it has now, so that it does not cut the window's frame
        // and controls off below the size its own sizing stops at.
        const HWND hwnd = rec->handle;
        const MINMAXINFO mmi = QueryMinMaxInfo(hwnd, rec->window);
        if (!(rec = FindLive(hwnd)) || !rec->frame)
            return;
        const QSize least = QSize(mmi.ptMinTrackSize.x, mmi.ptMinTrackSize.y)
                                .boundedTo(windowRect.size())
                                .expandedTo(QSize(0, 0));
        if (rec->frame->minimumSize() != least)
            rec->frame->setMinimumSize(least);
    }
    if (rec->frame->geometry() != windowRect) rec->frame->setGeometry(windowRect);
    ApplyFullScreenHint(rec, windowRect);
    QRect clientRect(rec->client.left, rec->client.top, std::max(0, int(rec->client.right - rec->client.left)),
                     std::max(0, int(rec->client.bottom - rec->client.top)));
    if (rec->clientWidget->geometry() != clientRect) rec->clientWidget->setGeometry(clientRect);
    if (rec->control && rec->control->geometry() != QRect(QPoint(0, 0), clientRect.size())) {
        rec->control->setGeometry(QRect(QPoint(0, 0), clientRect.size()));
    }
}

std::uintptr_t StayingNativeWindow(HWND hwnd) {
    const WindowRecord* rec = FindLive(hwnd);
    if (!rec || !rec->visible || rec->going || !rec->frame || !IsTopLevel(rec))
        return 0;
    const WindowRecord* owner = FindLive(rec->owner);
    for (int depth = 0; owner && depth < 16; ++depth, owner = FindLive(owner->owner)) {
        if (owner->going)
            return 0;
    }
    return rec->frame->internalWinId();
}

namespace {

// Whether the window owns the other one, directly or through windows it owns.
bool Owns(HWND owner, const WindowRecord* rec) {
    for (int depth = 0; rec && rec->owner && depth < 16; ++depth) {
        if (rec->owner == owner)
            return true;
        rec = FindLive(rec->owner);
    }
    return false;
}

// The window manager mapped one of the program's windows. When it is a top-level window shown again, the windows it
// owns that stayed on the screen are told their owner again and stacked above it, lowest first, as the program
// stacks them; when a modal dialog disabled it, the window its chain gives the keyboard to asks for the activation
// again if the record calls it active, as the window manager may have given the focus to the window it mapped. A
// window whose activation waited for the mapping asks for it, once the toolkit has heard of the mapping too.
// Nothing is asked about a window, or an owner, that is hidden or going by now.
void RestackOwnedWindows(std::uintptr_t native) {
    const std::vector<HWND> tops = TopLevelWindows();
    HWND owner = nullptr;
    for (HWND h : tops) {
        const WindowRecord* rec = FindLive(h);
        if (rec && rec->frame && rec->frame->internalWinId() == native)
            owner = h;
    }
    if (!owner || !StayingNativeWindow(owner))
        return;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        const WindowRecord* rec = FindLive(*it);
        if (!rec || rec->minimized || !Owns(owner, rec))
            continue;
        const std::uintptr_t window = StayingNativeWindow(*it);
        const std::uintptr_t direct = StayingNativeWindow(rec->owner);
        if (window && direct)
            X11StackAboveOwner(window, direct);
    }
    if (WindowRecord* rec = FindLive(owner); rec && rec->activationAwaitsMap) {
        // The toolkit learns of the mapping after this: asked once it has.
        rec->activationAwaitsMap = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [owner] {
                if (WindowRecord* r = FindLive(owner); r && StayingNativeWindow(owner) && GetActiveWindow() == owner)
                    RequestDesktopActivation(r);
            },
            Qt::QueuedConnection);
    }
    if (IsWindowEnabled(owner))
        return;
    const HWND target = ActivationTargetOf(owner);
    if (const std::uintptr_t window = StayingNativeWindow(target); window && GetActiveWindow() == target) {
        AllowDesktopFocus(FindLive(target));
        X11RequestActivation(window);
    }
}

}  // namespace

void SyncWidgetVisibility(WindowRecord* rec, bool activating) {
    if (!rec || !rec->frame) return;
    if (rec->visible) {
        if (IsTopLevel(rec)) {
            X11WatchDesktop(RestackOwnedWindows, FollowDesktopTakenIn);
            // The native window is made before it is mapped, so that its owner and stacking state go with the mapping.
            rec->frame->winId();
            if (rec->owner && rec->frame->windowHandle()) {
                // Owned windows stay above their owner, as on the platform. An owner that is hidden or going is not
                // named (the toolkit then names the program's group): it is told again when it is mapped again.
                WindowRecord* owner = FindLive(rec->owner);
                const bool staying = owner && owner->frame && StayingNativeWindow(rec->owner);
                rec->frame->windowHandle()->setTransientParent(staying ? owner->frame->windowHandle() : nullptr);
            }
            SyncDesktopStates(rec);
            TellDesktopRole(rec, activating);
            // A window shown to be activated tells the window manager, as it is mapped, that input asked for it (a
            // user time other than 0), so that it may take the focus at once; the activation itself is asked apart.
            // Other shows leave the focus where it is.
            // The toolkit reads the switch from its native window (it copied the widget's attribute there once).
            QWindow* native = activating && QGuiApplication::platformName() == QLatin1String("xcb")
                                  ? rec->frame->windowHandle()
                                  : nullptr;
            if (native)
                native->setProperty("_q_showWithoutActivating", false);
            if (rec->minimized) {
                rec->frame->showMinimized();
            } else {
                rec->frame->show();
            }
            if (native)
                native->setProperty("_q_showWithoutActivating", true);
            // A window manager drops the states of a window it lets go, maybe after the property was set: asked
            // again once the window is mapped.
            if ((rec->exStyle & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW)) || rec->owner)
                SyncDesktopStates(rec);
        } else {
            rec->frame->show();
        }
    } else {
        if (IsTopLevel(rec) && rec->frame->internalWinId())
            X11CancelActivation(rec->frame->internalWinId());
        rec->activationAwaitsMap = false;
        rec->frame->hide();
    }
}

namespace {
// A top-level window is stacked only while it is on the screen: the window manager is asked nothing about a window
// that is hidden (it takes its place in the stacking when it is mapped again).
bool StackingSupported(QWidget* widget) {
    return !widget->isWindow() ||
           (QGuiApplication::platformName() != QLatin1String("offscreen") && widget->isVisible());
}
}  // namespace

void RaiseWidget(QWidget* widget) {
    if (widget && StackingSupported(widget)) widget->raise();
}

void LowerWidget(QWidget* widget) {
    if (widget && StackingSupported(widget)) widget->lower();
}

void ResizeSurface(WindowRecord* rec, const RECT* oldClient) {
    if (!rec || rec->messageOnly) return;
    int w = std::max(1, int(rec->window.right - rec->window.left));
    int h = std::max(1, int(rec->window.bottom - rec->window.top));
    if (rec->surface.width() == w && rec->surface.height() == h) return;
    EndPainter(&rec->surface);
    QImage fresh(w, h, QImage::Format_ARGB32_Premultiplied);
    bool layered = (rec->exStyle & WS_EX_LAYERED) != 0;
    fresh.fill(layered ? Qt::transparent : Qt::white);
    if (!rec->surface.isNull()) {
        // Only the client's old pixels move along, to the new client origin: the old frame (its right and bottom
        // borders above all) would otherwise stay inside a larger client that its window does not paint whole.
        QRect source = rec->surface.rect();
        QPoint target(0, 0);
        QRect clip(0, 0, w, h);
        if (oldClient) {
            source = QRect(oldClient->left, oldClient->top, oldClient->right - oldClient->left,
                           oldClient->bottom - oldClient->top);
            target = QPoint(rec->client.left, rec->client.top);
            clip = QRect(rec->client.left, rec->client.top, rec->client.right - rec->client.left,
                         rec->client.bottom - rec->client.top);
        }
        QPainter p(&fresh);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setClipRect(clip);
        p.drawImage(target, rec->surface, source);
    }
    rec->surface = std::move(fresh);
}

}  // namespace platform::detail

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    if (hwnd == GetDesktopWindow() && rect) {
        // The desktop window covers the primary monitor.
        *rect = MonitorRectNear(RECT{0, 0, 1, 1});
        return TRUE;
    }
    WindowRecord* rec = Find(hwnd);
    if (!rec || !rect) return FALSE;
    QPoint origin = WindowOriginOnScreen(rec);
    *rect = RECT{origin.x(), origin.y(), origin.x() + (rec->window.right - rec->window.left),
                 origin.y() + (rec->window.bottom - rec->window.top)};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    WindowRecord* rec = Find(hwnd);
    if (!rec || !rect) return FALSE;
    *rect = RECT{0, 0, std::max(0, int(rec->client.right - rec->client.left)),
                 std::max(0, int(rec->client.bottom - rec->client.top))};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    WindowRecord* rec = Find(hwnd);
    if (!rec || !point) return FALSE;
    QPoint origin = ClientOriginOnScreen(rec);
    point->x += origin.x();
    point->y += origin.y();
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    WindowRecord* rec = Find(hwnd);
    if (!rec || !point) return FALSE;
    QPoint origin = ClientOriginOnScreen(rec);
    point->x -= origin.x();
    point->y -= origin.y();
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    QPoint fromOrigin(0, 0), toOrigin(0, 0);
    if (WindowRecord* rec = Find(from)) fromOrigin = ClientOriginOnScreen(rec);
    if (WindowRecord* rec = Find(to)) toOrigin = ClientOriginOnScreen(rec);
    int dx = fromOrigin.x() - toOrigin.x();
    int dy = fromOrigin.y() - toOrigin.y();
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

namespace {

// A window that comes on screen (shown, or restored from the task list) paints afresh, and so do the windows inside
// it, as on the platform: a child keeps no picture of its own while its window is away, and learns this way that it
// is seen again.
void RepaintWhole(WindowRecord* rec) {
    InvalidateWindowRegion(rec, QRegion(rec->surface.rect()), true);
    InvalidateNonClient(rec);
    for (HWND child : std::vector<HWND>(rec->children))
        RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void ApplyZOrder(WindowRecord* rec, HWND insertAfter) {
    std::vector<HWND>* siblings = nullptr;
    std::vector<HWND> topLevels;
    if (rec->style & WS_CHILD) {
        WindowRecord* parent = Find(rec->parent);
        if (!parent) return;
        siblings = &parent->children;
    }
    auto reorder = [&](std::vector<HWND>& list) {
        list.erase(std::remove(list.begin(), list.end(), rec->handle), list.end());
        if (insertAfter == HWND_BOTTOM) {
            list.push_back(rec->handle);
        } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            list.insert(list.begin(), rec->handle);
        } else {
            auto it = std::find(list.begin(), list.end(), insertAfter);
            list.insert(it == list.end() ? list.end() : it + 1, rec->handle);
        }
    };
    if (siblings) {
        reorder(*siblings);
        if (rec->frame) {
            if (insertAfter == HWND_BOTTOM) {
                LowerWidget(rec->frame);
            } else if (WindowRecord* after = Find(insertAfter); after && after->frame) {
                rec->frame->stackUnder(after->frame);
            } else {
                RaiseWidget(rec->frame);
            }
        }
        return;
    }
    ReorderTopLevel(rec->handle, insertAfter);
    if (!rec->frame) return;
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        const DWORD before = rec->exStyle;
        if (insertAfter == HWND_TOPMOST) {
            rec->exStyle |= WS_EX_TOPMOST;
        } else {
            rec->exStyle &= ~WS_EX_TOPMOST;
        }
        if (before != rec->exStyle)
            SyncDesktopStates(rec);
    }
    if (insertAfter == HWND_BOTTOM) {
        LowerWidget(rec->frame);
    } else {
        RaiseWidget(rec->frame);
    }
}

// The window ShowWindow is showing in order to activate it (it shows first, then activates).
HWND g_showingToActivate = nullptr;

// No window is larger than the screens together: nothing of it could show, and its surface would hold the pixels.
void LimitToScreens(const WindowRecord* rec, WINDOWPOS& wp) {
    if (!IsTopLevel(rec))
        return;
    const RECT screens = VirtualScreenRect();
    wp.cx = std::min(wp.cx, int(screens.right - screens.left));
    wp.cy = std::min(wp.cy, int(screens.bottom - screens.top));
}

// A hidden window holds no surface: it is made again, and painted whole, when the window shows. What a layered
// window was given to show stays, as nothing would paint it again.
void ReleaseSurface(WindowRecord* rec) {
    if (rec->visible || rec->layeredContent || rec->surface.isNull())
        return;
    EndPainter(&rec->surface);
    rec->surface = QImage();
}

}  // namespace


BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return FALSE;
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    // SWP_NOMOVE and SWP_NOSIZE keep the window's place and size: the handler is shown them, and the flags it leaves
    // decide, as on the desktop. A place or size it wrote beside them is not taken (a snapping handler corrects every
    // proposal, also that of a call that only restacks); one that clears the flag moves or sizes the window as it
    // wrote.
    const auto keepWhatFlagsKeep = [&] {
        if (wp.flags & SWP_NOMOVE) {
            wp.x = rec->window.left;
            wp.y = rec->window.top;
        }
        if (wp.flags & SWP_NOSIZE) {
            wp.cx = rec->window.right - rec->window.left;
            wp.cy = rec->window.bottom - rec->window.top;
        }
        if (wp.cx < 0) wp.cx = 0;
        if (wp.cy < 0) wp.cy = 0;
    };
    keepWhatFlagsKeep();
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendDirect(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!(rec = FindLive(hwnd))) return FALSE;
        keepWhatFlagsKeep();
    }
    LimitToScreens(rec, wp);
    RECT oldWindow = rec->window;
    RECT oldClient = rec->client;
    const QPoint oldClientOrigin = ClientOriginOnScreen(rec);
    RECT newWindow{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    bool moved = newWindow.left != oldWindow.left || newWindow.top != oldWindow.top;
    bool sized = (newWindow.right - newWindow.left) != (oldWindow.right - oldWindow.left) ||
                 (newWindow.bottom - newWindow.top) != (oldWindow.bottom - oldWindow.top);
    if (moved || sized || (wp.flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS params{};
        params.rgrc[0] = newWindow;
        params.rgrc[1] = oldWindow;
        params.rgrc[2] = RECT{oldWindow.left + oldClient.left, oldWindow.top + oldClient.top,
                              oldWindow.left + oldClient.right, oldWindow.top + oldClient.bottom};
        params.lppos = &wp;
        SendDirect(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        if (!(rec = FindLive(hwnd))) return FALSE;
        rec->window = newWindow;
        RECT c = params.rgrc[0];
        rec->client = RECT{c.left - newWindow.left, c.top - newWindow.top, c.right - newWindow.left,
                           c.bottom - newWindow.top};
        if (rec->client.right < rec->client.left) rec->client.right = rec->client.left;
        if (rec->client.bottom < rec->client.top) rec->client.bottom = rec->client.top;
        ResizeSurface(rec, &oldClient);
        ApplyWidgetGeometry(rec);
        bool clientChanged = rec->client.left != oldClient.left || rec->client.top != oldClient.top ||
                             rec->client.right != oldClient.right || rec->client.bottom != oldClient.bottom;
        if (sized || clientChanged || (wp.flags & SWP_FRAMECHANGED)) {
            if (!(wp.flags & SWP_NOREDRAW)) {
                // The classes of this program repaint wholly on a size change, and so do the windows inside: a
                // child that its parent resizes without a redraw of its own (a wrapped list, say) would otherwise
                // keep the picture of its old layout.
                InvalidateWindowRegion(rec, QRegion(0, 0, wp.cx, wp.cy), true);
                for (HWND child : std::vector<HWND>(rec->children))
                    RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
                if (!(rec = FindLive(hwnd))) return TRUE;
            }
            InvalidateNonClient(rec);
        }
    }
    if (!(wp.flags & SWP_NOZORDER)) ApplyZOrder(rec, wp.hwndInsertAfter);
    bool show = (wp.flags & SWP_SHOWWINDOW) && !rec->visible;
    bool hide = (wp.flags & SWP_HIDEWINDOW) && rec->visible;
    if (show || hide) {
        rec->visible = show;
        if (show) {
            ResizeSurface(rec);
            RepaintWhole(rec);
            if (!(rec = FindLive(hwnd))) return TRUE;
        }
        // A window that a modal dialog disabled is shown without taking the focus: its chain asks for it.
        const bool activating =
            show && IsTopLevel(rec) && rec->enabled && !(rec->exStyle & WS_EX_NOACTIVATE) &&
            (!(wp.flags & SWP_NOACTIVATE) || g_showingToActivate == hwnd || GetActiveWindow() == hwnd);
        if (show && IsTopLevel(rec))
            rec->shownUnactivated = !activating;
        SyncWidgetVisibility(rec, activating);
        if (!(rec = FindLive(hwnd)))
            return TRUE;
        if (hide)
            ReleaseSurface(rec);
        // Made active while it was hidden (brought to the front before it was shown again), the window asks the
        // desktop for the activation now that the desktop can give it; a window that a modal dialog disabled asks for
        // the window of its chain that the record calls active.
        if (show && IsTopLevel(rec) && GetActiveWindow() && GetActiveWindow() == ActivationTargetOf(hwnd))
            RequestDesktopActivation(rec);
    }
    if (!(wp.flags & SWP_NOACTIVATE) && IsTopLevel(rec) && rec->visible && !(wp.flags & SWP_HIDEWINDOW) &&
        !(rec->exStyle & WS_EX_NOACTIVATE)) {
        SetActiveWindow(hwnd);
        if (!(rec = FindLive(hwnd))) return TRUE;
    }
    // A hidden window hands the activation to its owner; an owner that is disabled (a modal dialog going away) is
    // activated by whoever enables it again, and then gives the focus back to the child that had it.
    const bool ownerDisabled = rec->owner && IsWindowVisible(rec->owner) && !IsWindowEnabled(rec->owner);
    if (hide && GetActiveWindow() == hwnd && !ownerDisabled) {
        SetActiveWindow(rec->owner && IsWindowVisible(rec->owner) && StayingNativeWindow(rec->owner) ? rec->owner
                                                                                                     : nullptr);
        if (!(rec = FindLive(hwnd))) return TRUE;
    }
    wp.x = rec->window.left;
    wp.y = rec->window.top;
    wp.cx = rec->window.right - rec->window.left;
    wp.cy = rec->window.bottom - rec->window.top;
    if (!moved) wp.flags |= SWP_NOMOVE;
    if (!sized) wp.flags |= SWP_NOSIZE;
    if (rec->client.right - rec->client.left == oldClient.right - oldClient.left &&
        rec->client.bottom - rec->client.top == oldClient.bottom - oldClient.top) {
        wp.flags |= SWP_NOCLIENTSIZE;
    }
    if (ClientOriginOnScreen(rec) == oldClientOrigin)
        wp.flags |= SWP_NOCLIENTMOVE;
    SendDirect(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

struct HDWP__ {
    std::vector<WINDOWPOS> moves;
};

HDWP BeginDeferWindowPos(int count) {
    auto* info = new HDWP__();
    info->moves.reserve(static_cast<std::size_t>(std::max(count, 0)));
    return info;
}

HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!info) return nullptr;
    if (!FindLive(hwnd)) {
        delete info;
        return nullptr;
    }
    // A later entry for the same window replaces the earlier one.
    for (auto& m : info->moves) {
        if (m.hwnd == hwnd) {
            m = WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags};
            return info;
        }
    }
    info->moves.push_back(WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags});
    return info;
}

BOOL EndDeferWindowPos(HDWP info) {
    if (!info) return FALSE;
    std::vector<WINDOWPOS> moves = std::move(info->moves);
    delete info;
    for (const auto& m : moves) SetWindowPos(m.hwnd, m.hwndInsertAfter, m.x, m.y, m.cx, m.cy, m.flags);
    return TRUE;
}

namespace {

void SendSizeMessage(HWND hwnd, WPARAM kind) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return;
    SendDirect(hwnd, WM_SIZE, kind,
               MAKELPARAM(rec->client.right - rec->client.left, rec->client.bottom - rec->client.top));
}

void Restore(HWND hwnd);

void Maximize(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return;
    if (rec->maximized) {
        // Minimised from the maximised state: maximising shows it maximised again.
        if (rec->minimized) Restore(hwnd);
        return;
    }
    if (!rec->minimized) rec->restore = rec->window;
    bool wasMinimized = rec->minimized;
    rec->minimized = false;
    if (wasMinimized && rec->frame) rec->frame->showNormal();
    const MINMAXINFO mmi = QueryMinMaxInfo(hwnd, rec->restore);
    if (!(rec = FindLive(hwnd))) return;
    rec->maximized = true;
    rec->style |= WS_MAXIMIZE;
    rec->style &= ~WS_MINIMIZE;
    SetWindowPos(hwnd, nullptr, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Restore(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return;
    if (rec->minimized) {
        rec->minimized = false;
        rec->style &= ~WS_MINIMIZE;
        if (rec->frame && IsTopLevel(rec)) rec->frame->showNormal();
        ApplyWidgetGeometry(rec);
        if (rec->visible) RepaintWhole(rec);
        if (rec->maximized) {
            SendSizeMessage(hwnd, SIZE_MAXIMIZED);
            return;
        }
        SendSizeMessage(hwnd, SIZE_RESTORED);
        return;
    }
    if (rec->maximized) {
        rec->maximized = false;
        rec->style &= ~WS_MAXIMIZE;
        RECT r = rec->restore;
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}

void Minimize(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec || rec->minimized) return;
    if (!rec->maximized) rec->restore = rec->window;
    rec->minimized = true;
    rec->style |= WS_MINIMIZE;
    if (rec->frame && IsTopLevel(rec) && rec->visible) rec->frame->showMinimized();
    SendDirect(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    if (GetActiveWindow() == hwnd) {
        if ((rec = FindLive(hwnd))) SetActiveWindow(rec->owner && IsWindowVisible(rec->owner) ? rec->owner : nullptr);
    }
}

}  // namespace

BOOL ShowWindow(HWND hwnd, int command) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return FALSE;
    BOOL wasVisible = rec->visible ? TRUE : FALSE;
    if (command == SW_HIDE) {
        if (!rec->visible) return FALSE;
        SendDirect(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if (!(rec = FindLive(hwnd))) return wasVisible;
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return wasVisible;
    }
    if (!rec->visible) {
        SendDirect(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(rec = FindLive(hwnd))) return wasVisible;
    }
    bool activate = IsTopLevel(rec) && !(rec->exStyle & WS_EX_NOACTIVATE) &&
                    (command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE ||
                     command == SW_SHOWMAXIMIZED || command == SW_SHOWDEFAULT);
    switch (command) {
        case SW_MAXIMIZE:
            Maximize(hwnd);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE:
            Minimize(hwnd);
            activate = false;
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
        case SW_SHOWDEFAULT:
            if (rec->minimized || (command != SW_SHOWDEFAULT && rec->maximized)) Restore(hwnd);
            break;
        default:
            break;
    }
    if (!(rec = FindLive(hwnd))) return wasVisible;
    if (!rec->visible) {
        const HWND before = g_showingToActivate;
        g_showingToActivate = activate ? hwnd : nullptr;
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        g_showingToActivate = before;
    }
    if (activate && (rec = FindLive(hwnd))) {
        SetActiveWindow(hwnd);
        if ((rec = FindLive(hwnd)) && rec->frame) RaiseWidget(rec->frame);
    }
    return wasVisible;
}

BOOL ShowWindowAsync(HWND hwnd, int command) { return ShowWindow(hwnd, command); }

namespace platform::detail {

void FollowDesktopMinimized(WindowRecord* rec, bool minimized) {
    if (!rec || !IsTopLevel(rec) || !rec->visible || rec->minimized == minimized)
        return;
    const HWND hwnd = rec->handle;
    // The desktop has already minimised or restored the window on the screen: only the record and the window's own
    // view of its size follow, without asking the desktop for the same again.
    if (minimized) {
        if (!rec->maximized)
            rec->restore = rec->window;
        rec->minimized = true;
        rec->style |= WS_MINIMIZE;
        SendDirect(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        return;
    }
    rec->minimized = false;
    rec->style &= ~WS_MINIMIZE;
    ApplyWidgetGeometry(rec);
    RepaintWhole(rec);
    SendSizeMessage(hwnd, rec->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
}

void FollowDesktopGeometry(WindowRecord* rec, const QRect& shown) {
    if (!rec || !IsTopLevel(rec) || !rec->visible || shown.isEmpty())
        return;
    const HWND hwnd = rec->handle;
    const bool moved = shown.left() != rec->window.left || shown.top() != rec->window.top;
    const bool sized =
        shown.width() != rec->window.right - rec->window.left || shown.height() != rec->window.bottom - rec->window.top;
    if (!moved && !sized)
        return;
    // A window the desktop places or sizes on the screen is shown there, whatever the program asked: with no window
    // manager (or one that does not minimise) a window shown minimised stays on the screen, and a person sizing it
    // expects it laid out at that size. Its geometry is not applied again here, as the desktop already did.
    const bool restored = rec->minimized;
    if (restored) {
        rec->minimized = false;
        rec->style &= ~WS_MINIMIZE;
        // The toolkit is told too, so that a window manager that minimises the window later is heard of.
        if (rec->frame && rec->frame->windowState().testFlag(Qt::WindowMinimized))
            rec->frame->setWindowState(rec->frame->windowState() & ~Qt::WindowMinimized);
        if (!(rec = FindLive(hwnd)))
            return;
    }
    SetWindowPos(hwnd, nullptr, shown.left(), shown.top(), shown.width(), shown.height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE));
    if (!restored || !(rec = FindLive(hwnd)))
        return;
    RepaintWhole(rec);
    if (!sized)
        SendSizeMessage(hwnd, rec->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
}

}  // namespace platform::detail

BOOL IsWindowVisible(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    while (rec) {
        if (!rec->visible) return FALSE;
        if (!(rec->style & WS_CHILD)) return TRUE;
        rec = FindLive(rec->parent);
    }
    return FALSE;
}

BOOL IsIconic(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    return rec && rec->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    return rec && rec->maximized && !rec->minimized ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    // A window being destroyed still has its placement: frames save it from their WM_DESTROY.
    WindowRecord* rec = Find(hwnd);
    if (!rec || !placement) return FALSE;
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = (rec->minimized && rec->maximized) ? WPF_RESTORETOMAXIMIZED : 0;
    placement->showCmd = !rec->visible        ? SW_HIDE
                         : rec->minimized     ? SW_SHOWMINIMIZED
                         : rec->maximized     ? SW_SHOWMAXIMIZED
                                              : SW_SHOWNORMAL;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = (rec->minimized || rec->maximized) ? rec->restore : rec->window;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec || !placement) return FALSE;
    const RECT& r = placement->rcNormalPosition;
    if (rec->minimized || rec->maximized) {
        rec->restore = r;
    } else {
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return FALSE;
    BOOL wasDisabled = rec->enabled ? FALSE : TRUE;
    bool want = enable != FALSE;
    if (rec->enabled == want) return wasDisabled;
    if (!want) {
        // A disabled window loses the focus and the capture it had.
        if (GetFocus() == hwnd || IsChild(hwnd, GetFocus())) SetFocus(nullptr);
        if (GetCapture() == hwnd) ReleaseCapture();
        SendDirect(hwnd, WM_CANCELMODE, 0, 0);
    }
    if (!(rec = FindLive(hwnd))) return wasDisabled;
    rec->enabled = want;
    if (want) {
        rec->style &= ~WS_DISABLED;
    } else {
        rec->style |= WS_DISABLED;
    }
    if (rec->control) rec->control->setEnabled(want);
    SendDirect(hwnd, WM_ENABLE, want ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    return rec && rec->enabled ? TRUE : FALSE;
}

BOOL SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return FALSE;
    GdiRegion* rgn = RegionOf(region);
    if (rgn) {
        rec->region = rgn->region;
        // The window owns the region from now on.
        delete rgn;
    } else {
        rec->region.reset();
    }
    if (rec->frame) {
        if (rec->region) {
            rec->frame->setMask(*rec->region);
        } else {
            rec->frame->clearMask();
        }
    }
    // A colour key cuts the new region further.
    rec->keyShape.reset();
    SyncKeyShape(rec);
    if (redraw) {
        InvalidateNonClient(rec);
        InvalidateWindowRegion(rec, QRegion(rec->surface.rect()), true);
    }
    return TRUE;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
    WindowRecord* rec = FindLive(hwnd);
    GdiRegion* rgn = RegionOf(region);
    if (!rec || !rgn || !rec->region) return ERROR;
    rgn->region = *rec->region;
    return rgn->region.rectCount() <= 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec || !(rec->exStyle & WS_EX_LAYERED)) return FALSE;
    // From now on the window paints itself again.
    rec->layeredContent = false;
    rec->perPixelAlpha = false;
    rec->layeredAlphaSet = (flags & LWA_ALPHA) != 0;
    rec->layeredAlpha = rec->layeredAlphaSet ? alpha : 255;
    rec->colorKeySet = (flags & LWA_COLORKEY) != 0;
    rec->colorKey = key;
    if (rec->frame && IsTopLevel(rec)) {
        rec->frame->setWindowOpacity(rec->layeredAlpha / 255.0);
        if (rec->colorKeySet) rec->frame->setAttribute(Qt::WA_TranslucentBackground, true);
        SyncKeyShape(rec);
        rec->frame->update();
    }
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec || !(rec->exStyle & WS_EX_LAYERED) || rec->perPixelAlpha) return FALSE;
    if (key) *key = rec->colorKey;
    if (alpha) *alpha = rec->layeredAlpha;
    if (flags) *flags = (rec->layeredAlphaSet ? LWA_ALPHA : 0) | (rec->colorKeySet ? LWA_COLORKEY : 0);
    return TRUE;
}

BOOL UpdateLayeredWindow(HWND hwnd, HDC, POINT* dstPoint, SIZE* size, HDC src, POINT* srcPoint, COLORREF key,
                         BLENDFUNCTION* blend, DWORD flags) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec || !(rec->exStyle & WS_EX_LAYERED)) return FALSE;
    if (dstPoint || size) {
        int x = dstPoint ? dstPoint->x : rec->window.left;
        int y = dstPoint ? dstPoint->y : rec->window.top;
        int w = size ? size->cx : rec->window.right - rec->window.left;
        int h = size ? size->cy : rec->window.bottom - rec->window.top;
        SetWindowPos(hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        if (!(rec = FindLive(hwnd))) return FALSE;
    }
    if (src && src->target) {
        QPoint from = src->deviceOrigin + (srcPoint ? QPoint(srcPoint->x, srcPoint->y) : QPoint(0, 0));
        EndPainter(&rec->surface);
        QPainter p(&rec->surface);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), *src->target, QRect(from, rec->surface.size()));
    }
    if (src && src->target)
        rec->layeredContent = true;
    rec->perPixelAlpha = (flags & ULW_ALPHA) != 0;
    rec->colorKeySet = (flags & ULW_COLORKEY) != 0;
    rec->colorKey = key;
    BYTE alpha = blend ? blend->SourceConstantAlpha : 255;
    rec->layeredAlpha = alpha;
    if (rec->frame && IsTopLevel(rec)) {
        rec->frame->setAttribute(Qt::WA_TranslucentBackground, true);
        rec->frame->setWindowOpacity(alpha / 255.0);
        SyncKeyShape(rec);
        rec->frame->update();
    }
    return TRUE;
}

namespace {

// The deepest visible window of that top-level window under the point; null when the point lies outside it.
HWND DeepestWindowAt(HWND top, POINT point) {
    WindowRecord* rec = FindLive(top);
    if (!rec)
        return nullptr;
    QPoint origin = WindowOriginOnScreen(rec);
    QPoint local(point.x - origin.x(), point.y - origin.y());
    QRect box(0, 0, rec->window.right - rec->window.left, rec->window.bottom - rec->window.top);
    if (!box.contains(local))
        return nullptr;
    if (rec->region && !rec->region->contains(local))
        return nullptr;
    HWND found = top;
    for (;;) {
        WindowRecord* cur = FindLive(found);
        POINT clientPoint = point;
        ScreenToClient(found, &clientPoint);
        HWND deeper = nullptr;
        for (HWND c : cur->children) {
            WindowRecord* cr = FindLive(c);
            if (!cr || !cr->visible)
                continue;
            QRect r(cr->window.left, cr->window.top, cr->window.right - cr->window.left,
                    cr->window.bottom - cr->window.top);
            if (!r.contains(clientPoint.x, clientPoint.y))
                continue;
            if (cr->region && !cr->region->contains(QPoint(clientPoint.x - r.left(), clientPoint.y - r.top()))) {
                continue;
            }
            deeper = c;
            break;
        }
        if (!deeper)
            break;
        found = deeper;
    }
    return found;
}

}  // namespace

HWND WindowFromPoint(POINT point) {
    // Topmost visible top-level window of the program under the point, then its deepest child. Between windows that
    // overlap there the display's stacking decides: the desktop raises windows (at a click, from its taskbar) without
    // the program's own order knowing.
    std::vector<HWND> tops, found;
    for (HWND h : TopLevelWindows()) {
        WindowRecord* rec = FindLive(h);
        if (!rec || !rec->visible || rec->minimized || PassesInputThrough(rec)) continue;
        if (HWND deepest = DeepestWindowAt(h, point)) {
            tops.push_back(h);
            found.push_back(deepest);
        }
    }
    if (found.size() < 2)
        return found.empty() ? nullptr : found.front();
    std::vector<std::uintptr_t> natives;
    for (HWND h : tops) {
        WindowRecord* rec = FindLive(h);
        natives.push_back(rec && rec->frame ? rec->frame->internalWinId() : 0);
    }
    std::size_t top = 0;
    if (const std::optional<std::vector<int>> ranks = X11StackingRanks(natives)) {
        for (std::size_t i = 1; i < ranks->size(); ++i) {
            if ((*ranks)[i] > (*ranks)[top])
                top = i;
        }
    }
    return found[top];
}

namespace platform::detail {

HWND WindowFromPointIn(HWND top, POINT point) {
    WindowRecord* rec = FindLive(top);
    if (!rec || !IsTopLevel(rec) || !rec->visible || PassesInputThrough(rec))
        return nullptr;
    return DeepestWindowAt(top, point);
}

}  // namespace platform::detail

HWND ChildWindowFromPoint(HWND parent, POINT point) {
    WindowRecord* rec = FindLive(parent);
    if (!rec) return nullptr;
    QRect client(0, 0, rec->client.right - rec->client.left, rec->client.bottom - rec->client.top);
    if (!client.contains(point.x, point.y)) return nullptr;
    for (HWND c : rec->children) {
        WindowRecord* cr = FindLive(c);
        if (!cr) continue;
        QRect r(cr->window.left, cr->window.top, cr->window.right - cr->window.left,
                cr->window.bottom - cr->window.top);
        if (r.contains(point.x, point.y)) return c;
    }
    return parent;
}
