// Invalidation, the WM_NCPAINT / WM_ERASEBKGND / WM_PAINT cycle, window DCs and presenting a window's surface.
#include <QPainter>
#include <QWidget>

#include <algorithm>

#include "platform/gdi/GdiInternal.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"

using namespace platform::detail;

namespace platform::detail {
namespace {

// Gives the client area in window coordinates, the space in which the surface and the invalid
// region are kept. Its top-left is the offset that the functions below add or subtract to move
// between client and window coordinates. An inverted client rectangle is clamped to zero size, so
// it comes out empty.
QRect ClientRectInWindow(const WindowRecord* rec) {
    return QRect(rec->client.left, rec->client.top, std::max(0, int(rec->client.right - rec->client.left)),
                 std::max(0, int(rec->client.bottom - rec->client.top)));
}

// Created on first use by CreateWindowDc and then shared by every DC that has no window surface to
// draw on.
QImage g_screenImage;  // the scratch target of screen and information DCs (measuring only)

}  // namespace

// Takes window coordinates and schedules a repaint of the frame widget, then of the client widget
// for the part that overlaps it. With a 200x100 client area at (8,30), the rectangle (0,0,100,50)
// overlaps it in (8,30,92,20), which reaches the client widget as (0,0,92,20).
void PresentWindow(WindowRecord* rec, const QRect& windowRect) {
    if (!rec || !rec->frame) return;
    QueueKeyShape(rec);
    rec->frame->update(windowRect);
    QRect client = ClientRectInWindow(rec);
    QRect inClient = windowRect.intersected(client);
    if (!inClient.isEmpty()) rec->clientWidget->update(inClient.translated(-client.topLeft()));
}

// Collects damage in window coordinates, clipped to the client area. If nothing is left after
// clipping, the erase flag stays untouched as well. While redrawLocks is nonzero the damage is
// still recorded, but nothing is presented.
void InvalidateWindowRegion(WindowRecord* rec, const QRegion& windowRegion, bool erase) {
    if (!rec || rec->messageOnly) return;
    QRegion add = windowRegion.intersected(ClientRectInWindow(rec));
    if (add.isEmpty()) return;
    rec->invalid += add;
    if (erase) rec->eraseNeeded = true;
    if (rec->redrawLocks == 0) PresentWindow(rec, add.boundingRect());
}

void InvalidateNonClient(WindowRecord* rec) {
    if (!rec || rec->messageOnly) return;
    rec->ncInvalid = true;
    if (rec->frame && rec->redrawLocks == 0) rec->frame->update();
}

// Runs one paint cycle, non-client part first. The window procedure may destroy the window during
// either message, so the record is looked up again by handle after each send and the old pointer
// must not be used. inPaint blocks a nested cycle for the same window and also tells
// ReleaseWindowDc to leave presenting to this cycle.
void DispatchPaint(WindowRecord* rec) {
    if (!rec || rec->messageOnly || rec->destroying || rec->inPaint) return;
    HWND hwnd = rec->handle;
    if (rec->layeredContent && (rec->exStyle & WS_EX_LAYERED)) {
        // The desktop shows the picture the window gave it; such a window is never asked to paint.
        rec->ncInvalid = false;
        rec->invalid = QRegion();
        rec->eraseNeeded = false;
        return;
    }
    if (rec->ncInvalid) {
        // Cleared before the send, so that a frame invalidation made by the handler stays set for
        // the next cycle.
        rec->ncInvalid = false;
        SendDirect(hwnd, WM_NCPAINT, 1, 0);
        if (!(rec = FindLive(hwnd))) return;
    }
    if (!rec->invalid.isEmpty()) {
        rec->inPaint = true;
        SendDirect(hwnd, WM_PAINT, 0, 0);
        if (!(rec = FindLive(hwnd))) return;
        rec->inPaint = false;
        // A window procedure that never validates would otherwise be asked to paint forever.
        rec->invalid = QRegion();
        rec->eraseNeeded = false;
    }
}

// The caller owns the returned DC and must hand it to ReleaseWindowDc. The DC only borrows its
// target image. A handle with no live record yields a screen DC on the scratch image, while a
// message-only window keeps the requested kind but draws on that same image.
HDC CreateWindowDc(HWND hwnd, DcKind kind) {
    WindowRecord* rec = FindLive(hwnd);
    auto* dc = new HDC__();
    dc->kind = kind;
    dc->hwnd = hwnd;
    if (!rec || rec->messageOnly) {
        if (g_screenImage.isNull()) {
            g_screenImage = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
            g_screenImage.fill(Qt::white);
        }
        dc->kind = rec ? kind : DcKind::Screen;
        dc->target = &g_screenImage;
        dc->noSystemClip = false;
        dc->systemClip = QRegion();
        return dc;
    }
    dc->target = &rec->surface;
    if (kind == DcKind::Window) {
        dc->deviceOrigin = QPoint(0, 0);
        dc->noSystemClip = false;
        dc->systemClip = QRegion(rec->surface.rect());
    } else {
        QRect client = ClientRectInWindow(rec);
        // The clip below starts at (0,0) because it is relative to this origin, not to the
        // window's corner.
        dc->deviceOrigin = client.topLeft();
        dc->noSystemClip = false;
        dc->systemClip = QRegion(0, 0, client.width(), client.height());
    }
    return dc;
}

// The liveness check makes a second release of the same handle do nothing. Drawing is presented
// only if the DC was marked dirty and its window still exists.
void ReleaseWindowDc(HDC dc) {
    if (!dc || !IsLiveDc(dc)) return;
    if (dc->dirty && dc->hwnd) {
        if (WindowRecord* rec = FindLive(dc->hwnd)) {
            // What a paint DC drew is presented by the paint cycle itself.
            if (dc->kind != DcKind::Paint || !rec->inPaint) PresentWindow(rec, dc->dirtyRect);
        }
    }
    delete dc;
}

}  // namespace platform::detail

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return FALSE;
    QRect client = ClientRectInWindow(rec);
    // RECT excludes its right and bottom edges, but a QRect built from two points includes both.
    // {0,0,10,10} therefore becomes the corners (0,0) and (9,9), ten pixels each way, and
    // {5,5,5,5} becomes an empty area that invalidates nothing.
    QRect area = rect ? QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))
                            .translated(client.topLeft())
                      : client;
    InvalidateWindowRegion(rec, QRegion(area), erase != FALSE);
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return FALSE;
    QRect client = ClientRectInWindow(rec);
    GdiRegion* rgn = RegionOf(region);
    QRegion area = rgn ? rgn->region.translated(client.topLeft()) : QRegion(client);
    InvalidateWindowRegion(rec, area, erase != FALSE);
    return TRUE;
}

// A null rectangle validates everything and drops the pending erase. A partial validation keeps
// the erase flag, since the remaining area may still need it.
BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return FALSE;
    if (!rect) {
        rec->invalid = QRegion();
        rec->eraseNeeded = false;
        return TRUE;
    }
    QRect client = ClientRectInWindow(rec);
    rec->invalid -= QRegion(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))
                                .translated(client.topLeft()));
    return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN region) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return FALSE;
    GdiRegion* rgn = RegionOf(region);
    if (!rgn) return ValidateRect(hwnd, nullptr);
    rec->invalid -= rgn->region.translated(ClientRectInWindow(rec).topLeft());
    return TRUE;
}

// Paints at once instead of waiting. A hidden window keeps its damage for later, and a window with
// nothing pending gets no message.
BOOL UpdateWindow(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return FALSE;
    if (rec->messageOnly || !rec->visible) return TRUE;
    if (rec->invalid.isEmpty() && !rec->ncInvalid) return TRUE;
    DispatchPaint(rec);
    // The whole surface is presented because paint DCs released during the cycle did not present
    // their own drawing.
    if ((rec = FindLive(hwnd))) PresentWindow(rec, rec->surface.rect());
    return TRUE;
}

// Works in a fixed order: invalidate, validate, pass on to the children, then paint. RDW_FRAME
// counts only together with RDW_INVALIDATE.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return FALSE;
    if (flags & RDW_INVALIDATE) {
        if (region) {
            InvalidateRgn(hwnd, region, (flags & RDW_ERASE) != 0);
        } else {
            InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
        }
        if (flags & RDW_FRAME) InvalidateNonClient(rec);
    }
    if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
    if (flags & RDW_ALLCHILDREN) {
        std::vector<HWND> children = rec->children;
        // Children get null for the rectangle and region, so their whole client area is affected.
        // The parent's rectangle is in its own coordinates and would not fit them.
        for (HWND c : children) RedrawWindow(c, nullptr, nullptr, flags & ~RDW_UPDATENOW);
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        UpdateWindow(hwnd);
        if (flags & RDW_ALLCHILDREN) {
            // Painting may have destroyed the window, so it is looked up again. The child list is
            // copied because paint handlers can change it during the loop.
            if ((rec = FindLive(hwnd))) {
                std::vector<HWND> children = rec->children;
                for (HWND c : children) UpdateWindow(c);
            }
        }
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return FALSE;
    QRect client = ClientRectInWindow(rec);
    QRect box = rec->invalid.boundingRect().translated(-client.topLeft());
    // QRect::right() is the last pixel inside, hence the + 1: a box ten pixels wide at 0 has
    // right() 9 and gives a RECT right of 10.
    if (rect) *rect = rec->invalid.isEmpty() ? RECT{0, 0, 0, 0} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    return rec->invalid.isEmpty() ? FALSE : TRUE;
}

// Overwrites the caller's region with the damage in client coordinates and leaves the window's own
// damage pending.
int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase) {
    WindowRecord* rec = FindLive(hwnd);
    GdiRegion* rgn = RegionOf(region);
    if (!rec || !rgn) return ERROR;
    rgn->region = rec->invalid.translated(-ClientRectInWindow(rec).topLeft());
    if (rgn->region.isEmpty()) return NULLREGION;
    return rgn->region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Takes over the pending damage and marks the window valid straight away, so GetUpdateRect called
// after this finds nothing unless something was invalidated again. The DC must be given back
// through EndPaint.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return nullptr;
    QRect client = ClientRectInWindow(rec);
    QRegion update = rec->invalid.intersected(client).translated(-client.topLeft());
    rec->invalid = QRegion();
    bool erase = rec->eraseNeeded;
    rec->eraseNeeded = false;
    HDC dc = CreateWindowDc(hwnd, DcKind::Paint);
    // The clip is narrowed before WM_ERASEBKGND is sent, so erasing touches only the damaged area.
    // With no damage the DC keeps the full client clip, although rcPaint is empty.
    if (!update.isEmpty()) dc->systemClip = update;
    QRect box = update.isEmpty() ? QRect() : update.boundingRect();
    if (paint) {
        *paint = PAINTSTRUCT{};
        paint->hdc = dc;
        paint->rcPaint = update.isEmpty() ? RECT{0, 0, 0, 0}
                                          : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
        paint->fErase = FALSE;
    }
    if (erase) {
        LRESULT erased = SendDirect(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        // A zero result means the handler did not erase, so fErase tells the painting code to do
        // it.
        if (paint) paint->fErase = erased ? FALSE : TRUE;
    }
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (!paint || !paint->hdc) return FALSE;
    ReleaseWindowDc(paint->hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    // A dead handle fails here; otherwise CreateWindowDc would quietly turn it into a screen DC.
    // Only a null handle asks for the screen.
    if (hwnd && !FindLive(hwnd)) return nullptr;
    return CreateWindowDc(hwnd, hwnd ? DcKind::Client : DcKind::Screen);
}

HDC GetWindowDC(HWND hwnd) {
    if (hwnd && !FindLive(hwnd)) return nullptr;
    return CreateWindowDc(hwnd, hwnd ? DcKind::Window : DcKind::Screen);
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
    constexpr DWORD kDcxWindow = 0x00000001;
    HDC dc = (flags & kDcxWindow) ? GetWindowDC(hwnd) : GetDC(hwnd);
    if (dc && clip) {
        if (GdiRegion* rgn = RegionOf(clip)) dc->systemClip = dc->systemClip.intersected(rgn->region);
    }
    return dc;
}

int ReleaseDC(HWND, HDC dc) {
    if (!dc) return 0;
    ReleaseWindowDc(dc);
    return 1;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

// No pixels are shifted: the area is invalidated with erase, so the window procedure draws it
// again at the new position.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT* clipRect) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return FALSE;
    // Moves the children with the content and repaints the client area.
    std::vector<HWND> children = rec->children;
    for (HWND c : children) {
        // Each child is looked up again because moving an earlier one sends messages that may
        // destroy it.
        WindowRecord* cr = FindLive(c);
        if (!cr) continue;
        SetWindowPos(c, nullptr, cr->window.left + dx, cr->window.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(hwnd, scrollRect, TRUE);
    return TRUE;
}
