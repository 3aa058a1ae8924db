// Screens and monitors, system metrics, system colours, and the scroll-bar state of windows.
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>
#include <atomic>

#include "platform/gdi/GdiInternal.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"

using namespace platform::detail;

namespace platform::detail {
namespace {

// Answers Win32 queries about monitors, metrics, colours and scroll bars from Qt's screen list and
// from the window records. Monitor queries turn a RECT into a QRect, pick a QScreen and turn its
// geometry back into a RECT; a monitor handle is merely a position in the current screen list.
// Functions that return a rectangle or a size fall back to one fixed screen when Qt has none. The
// scroll functions work on the state inside the window's record, except for SB_CTL, where they
// forward a message to the control itself.
RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// The cast gives null when there is no application object or only a non-GUI one, and the list is
// then empty. Callers treat the empty list as "no display".
QList<QScreen*> Screens() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    return QGuiApplication::screens();
}

// Picks the screen with the largest overlap. With screens at x 0..1920 and 1920..3840, a rectangle
// from 1800 to 2100 overlaps them by 120 and 180 columns, so the second wins. Null only when there
// are no screens.
QScreen* ScreenNear(const QRect& r) {
    QList<QScreen*> screens = Screens();
    if (screens.isEmpty()) return nullptr;
    QScreen* best = nullptr;
    long long bestArea = -1;
    for (QScreen* s : screens) {
        QRect inter = s->geometry().intersected(r);
        long long area = inter.isEmpty() ? 0 : static_cast<long long>(inter.width()) * inter.height();
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    if (bestArea <= 0) {
        // Nothing overlaps: take the screen whose centre is nearest.
        QPoint c = r.center();
        // -1 means no distance measured yet, so the first screen is always taken; on a tie the
        // earlier screen stays.
        long long bestDist = -1;
        for (QScreen* s : screens) {
            QPoint d = s->geometry().center() - c;
            // Squared distances are compared, so no root is needed. They are widened first because
            // an offset of 50000 squared no longer fits in an int.
            long long dist = static_cast<long long>(d.x()) * d.x() + static_cast<long long>(d.y()) * d.y();
            if (bestDist < 0 || dist < bestDist) {
                bestDist = dist;
                best = s;
            }
        }
    }
    return best;
}

// The handle is the list position plus one, so the first screen is 1 and 0 stays free for null. It
// holds only while the screen list keeps its order: after a monitor comes or goes, the same value
// may name another screen.
HMONITOR MonitorHandle(QScreen* screen) {
    int index = Screens().indexOf(screen);
    return index < 0 ? nullptr : reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(index + 1));
}

// Reverses MonitorHandle against the list as it is now; null and positions past the end give no
// screen.
QScreen* ScreenOf(HMONITOR monitor) {
    auto index = reinterpret_cast<std::uintptr_t>(monitor);
    QList<QScreen*> screens = Screens();
    if (index == 0 || index > static_cast<std::uintptr_t>(screens.size())) return nullptr;
    return screens[static_cast<int>(index - 1)];
}

const RECT kFallbackScreen{0, 0, 1280, 800};

}  // namespace

// The bounding box of all screens. Uniting with a null QRect yields the other rectangle, so the
// origin is not pulled in by the start value. Left and top can be negative, and the box may
// contain areas that no monitor covers.
RECT VirtualScreenRect() {
    QList<QScreen*> screens = Screens();
    if (screens.isEmpty()) return kFallbackScreen;
    QRect all;
    for (QScreen* s : screens) all = all.united(s->geometry());
    return ToRect(all);
}

// The primary screen without the space the desktop reserves for panels. The primary screen can be
// null even with a GUI application, hence the second test.
RECT PrimaryWorkArea() {
    QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                              : nullptr;
    return s ? ToRect(s->availableGeometry()) : kFallbackScreen;
}

RECT WorkAreaNear(const RECT& r) {
    // A RECT excludes its right and bottom edges, while this QRect constructor takes the last
    // pixel inside. A RECT from 0 to 100 becomes corners 0 and 99, which is again 100 wide.
    QScreen* s = ScreenNear(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    return s ? ToRect(s->availableGeometry()) : kFallbackScreen;
}

RECT MonitorRectNear(const RECT& r) {
    QScreen* s = ScreenNear(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    return s ? ToRect(s->geometry()) : kFallbackScreen;
}

// Fills in the defaults for the monitor nearest to the given rectangle, then lets the window
// change them through the pointer in WM_GETMINMAXINFO. The message must therefore come last, after
// all the fields are set.
MINMAXINFO QueryMinMaxInfo(HWND hwnd, const RECT& near) {
    MINMAXINFO mmi{};
    RECT work = WorkAreaNear(near);
    mmi.ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
    // In virtual-screen coordinates: a work area that starts at x 1920 gives 1920 here, not 0.
    mmi.ptMaxPosition = POINT{work.left, work.top};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendDirect(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return mmi;
}

}  // namespace platform::detail

int GetSystemMetrics(int index) {
    RECT primary = kFallbackScreen;
    if (QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                                  : nullptr) {
        primary = ToRect(s->geometry());
    }
    // The rectangles are read anew on each call, so a changed screen layout shows up in the next
    // answer.
    RECT virt = VirtualScreenRect();
    RECT work = PrimaryWorkArea();
    switch (index) {
        case SM_CXSCREEN: return primary.right - primary.left;
        case SM_CYSCREEN: return primary.bottom - primary.top;
        case SM_CXFULLSCREEN: return work.right - work.left;
        // The work area less one caption, the same 22 as SM_CYCAPTION; on the fallback screen that
        // is 800 - 22 = 778.
        case SM_CYFULLSCREEN: return work.bottom - work.top - 22;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB: return 17;
        case SM_CYCAPTION: return 22;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        // The fixed frame is as wide as the sizing frame, so a window's caption band ends at the same place
        // whether or not it can be resized.
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
        case SM_CXFRAME:
        case SM_CYFRAME: return 4;
        case SM_CXEDGE:
        case SM_CYEDGE: return 2;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR: return 32;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        case SM_CYMENU: return 20;
        case SM_CXSIZE:
        case SM_CYSIZE: return 22;
        case SM_CXMIN: return 112;
        case SM_CYMIN: return 27;
        case SM_CXMINTRACK: return 112;
        case SM_CYMINTRACK: return 27;
        // A window may be dragged slightly larger than the whole virtual screen: 1280 + 12 = 1292
        // on the fallback screen.
        case SM_CXMAXTRACK: return (virt.right - virt.left) + 12;
        case SM_CYMAXTRACK: return (virt.bottom - virt.top) + 12;
        case SM_CXMAXIMIZED: return work.right - work.left;
        case SM_CYMAXIMIZED: return work.bottom - work.top;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return 4;
        case SM_SWAPBUTTON: return 0;
        case SM_XVIRTUALSCREEN: return virt.left;
        case SM_YVIRTUALSCREEN: return virt.top;
        case SM_CXVIRTUALSCREEN: return virt.right - virt.left;
        case SM_CYVIRTUALSCREEN: return virt.bottom - virt.top;
        // At least one, to agree with the fallback screen that the other metrics describe when Qt
        // lists none.
        case SM_CMONITORS: return std::max<int>(1, Screens().size());
        case SM_CXPADDEDBORDER: return 0;
        // An unknown index gives 0, which a caller can't tell from a metric whose value is 0.
        default: return 0;
    }
}

BOOL SystemParametersInfoW(UINT action, UINT, PVOID value, UINT) {
    // Shared by the whole process and held only in memory; it starts as off. Atomic, so one thread
    // may set it while another reads it.
    static std::atomic<bool> minimiseAnimation{false};
    if (action == SPI_GETWORKAREA && value) {
        *static_cast<RECT*>(value) = PrimaryWorkArea();
        return TRUE;
    }
    if ((action == SPI_GETANIMATION || action == SPI_SETANIMATION) && value) {
        auto* info = static_cast<ANIMATIONINFO*>(value);
        // The size must match exactly, so the caller has to fill in cbSize before reading the
        // setting as well as before writing it.
        if (info->cbSize != sizeof(ANIMATIONINFO)) return FALSE;
        if (action == SPI_GETANIMATION)
            info->iMinAnimate = minimiseAnimation ? 1 : 0;
        else
            minimiseAnimation = info->iMinAnimate != 0;
        return TRUE;
    }
    return FALSE;
}

BOOL DrawAnimatedRects(HWND, int animation, const RECT* from, const RECT* to) {
    return from && to && (animation == IDANI_OPEN || animation == IDANI_CAPTION) ? TRUE : FALSE;
}

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
    if (!rect) return nullptr;
    QRect r(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    // For this flag and the next, the first screen in list order that the rectangle touches is
    // returned; overlap sizes are not compared. They differ only when nothing is touched: null
    // here, the primary screen there.
    if (flags == MONITOR_DEFAULTTONULL) {
        for (QScreen* s : Screens()) {
            if (s->geometry().intersects(r)) return MonitorHandle(s);
        }
        return nullptr;
    }
    if (flags == MONITOR_DEFAULTTOPRIMARY) {
        for (QScreen* s : Screens()) {
            if (s->geometry().intersects(r)) return MonitorHandle(s);
        }
        return Screens().isEmpty() ? nullptr : MonitorHandle(QGuiApplication::primaryScreen());
    }
    // Any other flag means the nearest monitor. Without screens ScreenNear returns null, which
    // MonitorHandle turns into a null handle.
    return MonitorHandle(ScreenNear(r));
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    // A point becomes a rectangle of one pixel, because an empty rectangle would intersect no
    // screen: (5, 5) gives 5, 5, 6, 6.
    RECT r{point.x, point.y, point.x + 1, point.y + 1};
    return MonitorFromRect(&r, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    RECT r;
    if (!GetWindowRect(hwnd, &r)) {
        // Without a window rectangle there is nothing to be near to, so every flag but
        // MONITOR_DEFAULTTONULL gets the monitor at the origin, or else the primary one.
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    }
    // A window without width or height is widened to one pixel, so that it still counts as lying
    // on the monitor at its corner.
    if (r.right <= r.left) r.right = r.left + 1;
    if (r.bottom <= r.top) r.bottom = r.top + 1;
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
    if (!info) return FALSE;
    QScreen* s = ScreenOf(monitor);
    if (!s) {
        // Three cases end up here. A null handle without screens fails, and so does a handle that
        // matches none of the existing screens. What remains is a non-null handle while there are
        // no screens at all, and that is described as the fallback screen.
        if (Screens().isEmpty() && monitor == nullptr) return FALSE;
        if (!Screens().isEmpty()) return FALSE;
        info->rcMonitor = kFallbackScreen;
        info->rcWork = kFallbackScreen;
        info->dwFlags = MONITORINFOF_PRIMARY;
        return TRUE;
    }
    info->rcMonitor = ToRect(s->geometry());
    info->rcWork = ToRect(s->availableGeometry());
    info->dwFlags = s == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

// The index is the position in the table, so the entries must stay in the order of the COLOR_
// constants, and the unused one must keep its place.
DWORD GetSysColor(int index) {
    // A light theme: white windows, light grey faces, blue selection.
    static const std::array<COLORREF, 31> colors = {
        RGB(200, 200, 200),  // COLOR_SCROLLBAR
        RGB(0, 0, 0),        // COLOR_BACKGROUND
        RGB(153, 180, 209),  // COLOR_ACTIVECAPTION
        RGB(191, 205, 219),  // COLOR_INACTIVECAPTION
        RGB(240, 240, 240),  // COLOR_MENU
        RGB(255, 255, 255),  // COLOR_WINDOW
        RGB(100, 100, 100),  // COLOR_WINDOWFRAME
        RGB(0, 0, 0),        // COLOR_MENUTEXT
        RGB(0, 0, 0),        // COLOR_WINDOWTEXT
        RGB(0, 0, 0),        // COLOR_CAPTIONTEXT
        RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
        RGB(244, 247, 252),  // COLOR_INACTIVEBORDER
        RGB(171, 171, 171),  // COLOR_APPWORKSPACE
        RGB(51, 153, 255),   // COLOR_HIGHLIGHT
        RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
        RGB(240, 240, 240),  // COLOR_BTNFACE
        RGB(160, 160, 160),  // COLOR_BTNSHADOW
        RGB(109, 109, 109),  // COLOR_GRAYTEXT
        RGB(0, 0, 0),        // COLOR_BTNTEXT
        RGB(67, 78, 84),     // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
        RGB(105, 105, 105),  // COLOR_3DDKSHADOW
        RGB(227, 227, 227),  // COLOR_3DLIGHT
        RGB(0, 0, 0),        // COLOR_INFOTEXT
        RGB(255, 255, 225),  // COLOR_INFOBK
        RGB(0, 0, 0),        // unused
        RGB(0, 102, 204),    // COLOR_HOTLIGHT
        RGB(185, 209, 234),  // COLOR_GRADIENTACTIVECAPTION
        RGB(215, 228, 242),  // COLOR_GRADIENTINACTIVECAPTION
        RGB(51, 153, 255),   // COLOR_MENUHILIGHT
        RGB(240, 240, 240),  // COLOR_MENUBAR
    };
    // Out of range gives 0, the same value as black.
    if (index < 0 || index >= static_cast<int>(colors.size())) return 0;
    return colors[static_cast<std::size_t>(index)];
}

// Each brush is made on first request and then kept, so repeated calls for one index return the
// same shared object. The array needs as many slots as the colour table has entries.
HBRUSH GetSysColorBrush(int index) {
    static std::array<GdiBrush*, 31> brushes{};
    if (index < 0 || index >= static_cast<int>(brushes.size())) return nullptr;
    // A reference to the slot, so that assigning the new brush below also stores it for later
    // calls.
    GdiBrush*& b = brushes[static_cast<std::size_t>(index)];
    if (!b) {
        b = new GdiBrush();
        b->stock = true;
        b->style = 0;
        b->color = GetSysColor(index);
    }
    return b;
}

// ---- Scroll bars of a window ----

namespace {

// Points into the window's record, so callers change the stored state directly and must not keep
// the pointer beyond the window's life. Null for a dead window and for any bar other than SB_HORZ
// or SB_VERT.
ScrollBarState* BarOf(HWND hwnd, int bar) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return nullptr;
    if (bar == SB_HORZ) return &rec->hscroll;
    if (bar == SB_VERT) return &rec->vscroll;
    return nullptr;
}

// The last position is the one where the final page still fits: range 0..99 with page 10 ends at
// 90, and with page 0 at 99.
void ClampPos(SCROLLINFO& si) {
    int maxPos = si.nMax - std::max<int>(static_cast<int>(si.nPage) - 1, 0);
    // A page larger than the range would put the end before the start: 0..5 with page 10 gives -4.
    // std::clamp requires its limits in order, so the end is raised to nMin.
    if (maxPos < si.nMin) maxPos = si.nMin;
    si.nPos = std::clamp(si.nPos, si.nMin, maxPos);
}

}  // namespace

// Changes only the fields named in fMask and returns the position after clamping, which may differ
// from the one asked for.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
    if (bar == SB_CTL) return static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    ScrollBarState* s = BarOf(hwnd, bar);
    if (!s || !info) return 0;
    if (info->fMask & SIF_RANGE) {
        s->info.nMin = info->nMin;
        s->info.nMax = info->nMax;
    }
    if (info->fMask & SIF_PAGE) s->info.nPage = info->nPage;
    if (info->fMask & SIF_POS) s->info.nPos = info->nPos;
    if (info->fMask & SIF_TRACKPOS) s->info.nTrackPos = info->nTrackPos;
    // Runs after all the fields are stored and even without SIF_POS, since a new range or page can
    // push the old position out. At 90 in 0..99, a page growing from 10 to 20 moves it to 80. The
    // track position is not clamped.
    ClampPos(s->info);
    if (redraw) {
        // The bars are part of the window's frame, so it is the non-client area that needs
        // repainting.
        if (WindowRecord* rec = FindLive(hwnd)) InvalidateNonClient(rec);
    }
    return s->info.nPos;
}

// Fills only the fields that the caller's fMask asks for; the others keep what they held.
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    if (bar == SB_CTL) return static_cast<BOOL>(SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
    ScrollBarState* s = BarOf(hwnd, bar);
    if (!s || !info) return FALSE;
    UINT mask = info->fMask;
    if (mask & SIF_RANGE) {
        info->nMin = s->info.nMin;
        info->nMax = s->info.nMax;
    }
    if (mask & SIF_PAGE) info->nPage = s->info.nPage;
    if (mask & SIF_POS) info->nPos = s->info.nPos;
    if (mask & SIF_TRACKPOS) info->nTrackPos = s->info.nTrackPos;
    return TRUE;
}

// Returns the previous position, unlike SetScrollInfo. Moving from 10 to 500 in 0..99 with page 10
// stores 90 and returns 10.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    if (bar == SB_CTL) return static_cast<int>(SendMessageW(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
    ScrollBarState* s = BarOf(hwnd, bar);
    if (!s) return 0;
    int old = s->info.nPos;
    s->info.nPos = pos;
    ClampPos(s->info);
    if (redraw) {
        if (WindowRecord* rec = FindLive(hwnd)) InvalidateNonClient(rec);
    }
    return old;
}

// 0 also stands for a missing window or bar, so it doesn't prove that the bar is at position 0.
int GetScrollPos(HWND hwnd, int bar) {
    if (bar == SB_CTL) return static_cast<int>(SendMessageW(hwnd, SBM_GETPOS, 0, 0));
    ScrollBarState* s = BarOf(hwnd, bar);
    return s ? s->info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    // With only SIF_RANGE set, the zero page and position are ignored: the page stays and the
    // position is clamped to the new range.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
    // Reads into a local structure, so either output pointer may be null and neither is written on
    // failure.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &si)) return FALSE;
    if (minPos) *minPos = si.nMin;
    if (maxPos) *maxPos = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return FALSE;
    DWORD style = rec->style;
    // Any other bar value, SB_CTL among them, gives no bits and the call fails.
    DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : 0;
    if (!bits) return FALSE;
    DWORD newStyle = show ? (style | bits) : (style & ~bits);
    // The frame is recalculated only when a bar really appears or goes. The new style must be in
    // the record first, because SWP_FRAMECHANGED makes the window work out its client area again.
    if (newStyle != style) {
        rec->style = newStyle;
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    ScrollBarState* s = BarOf(hwnd, static_cast<int>(bar));
    if (!s) return FALSE;
    // The state is a single flag for the whole bar: disabling just one arrow leaves it enabled.
    s->enabled = arrows != ESB_DISABLE_BOTH;
    return TRUE;
}
