// The clip region of a DC, saved DC states, and the window and viewport origins of MM_TEXT.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"

using namespace platform::detail;

namespace {

// Everything the DC can reach, in device coordinates.
QRegion Whole(HDC dc) {
    // The inverse of DeviceToImage: with a deviceOrigin of (10, 20), a 100 by 50 image spans
    // device x from -10 to 89 and y from -20 to 29.
    if (dc->target)
        return QRegion(QRect(-dc->deviceOrigin, dc->target->size()));
    // Without a target there is no size to take, so a square of 2^29 a side stands for everywhere;
    // its edges still fit in an int.
    constexpr int kHuge = 1 << 28;
    return QRegion(-kHuge, -kHuge, 2 * kHuge, 2 * kHuge);
}

QRegion Visible(HDC dc) {
    return HasClip(dc) ? (EffectiveClip(dc) & Whole(dc)) : Whole(dc);
}

// Emptiness is tested first, because an empty region has no rectangles and would otherwise come
// out as COMPLEXREGION.
int TypeOf(const QRegion& region) {
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Without a user clip the combining calls start from everything the DC can reach, so
// ExcludeClipRect on a fresh DC leaves all but the rectangle. The system clip stays out of the
// stored region; EffectiveClip adds it on each use.
QRegion UserBase(HDC dc) {
    return dc->state.hasUserClip ? dc->state.userClip : Whole(dc);
}

// The stored region is in device coordinates, but the result describes what remains visible: a
// plain rectangle lying wholly off the target is stored and still answers NULLREGION.
int SetUserClip(HDC dc, const QRegion& region) {
    dc->state.hasUserClip = true;
    dc->state.userClip = region;
    return TypeOf(Visible(dc));
}

QRect DeviceRectOf(HDC dc, int left, int top, int right, int bottom) {
    return LogicalToDevice(dc, RECT{left, top, right, bottom});
}

}  // namespace

int SelectClipRgn(HDC dc, HRGN region) {
    if (!IsLiveDc(dc))
        return ERROR;
    // A null region removes the user clip, which is not the same as an empty one: that would clip
    // everything away.
    if (!region) {
        dc->state.hasUserClip = false;
        dc->state.userClip = QRegion();
        return SIMPLEREGION;
    }
    GdiRegion* r = RegionOf(region);
    if (!r)
        return ERROR;
    // The region is stored by value and taken as device coordinates, so the origins do not shift
    // it and the caller may change or delete the HRGN afterwards.
    return SetUserClip(dc, r->region);
}

int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
    if (!IsLiveDc(dc))
        return ERROR;
    // Copying is the one mode that accepts a null region, so it is handed on before the region is
    // checked.
    if (mode == RGN_COPY)
        return SelectClipRgn(dc, region);
    GdiRegion* r = RegionOf(region);
    if (!r)
        return ERROR;
    const QRegion base = UserBase(dc);
    switch (mode) {
        case RGN_AND:
            return SetUserClip(dc, base & r->region);
        case RGN_OR:
            return SetUserClip(dc, base | r->region);
        case RGN_XOR:
            return SetUserClip(dc, base ^ r->region);
        case RGN_DIFF:
            return SetUserClip(dc, base - r->region);
        // An unknown mode leaves the clip as it was.
        default:
            return ERROR;
    }
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (!IsLiveDc(dc))
        return ERROR;
    // The rectangle is converted with the origins of this moment; moving an origin later does not
    // move the clip.
    return SetUserClip(dc, UserBase(dc) - QRegion(DeviceRectOf(dc, left, top, right, bottom)));
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (!IsLiveDc(dc))
        return ERROR;
    return SetUserClip(dc, UserBase(dc) & QRegion(DeviceRectOf(dc, left, top, right, bottom)));
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
    if (!IsLiveDc(dc))
        return ERROR;
    // The shift is applied to the stored device coordinates as it is. Without a user clip there is
    // nothing to move, and only the type is reported.
    if (dc->state.hasUserClip)
        dc->state.userClip.translate(dx, dy);
    return TypeOf(Visible(dc));
}

int GetClipBox(HDC dc, LPRECT rect) {
    if (!IsLiveDc(dc) || !rect)
        return ERROR;
    const QRegion visible = Visible(dc);
    if (visible.isEmpty()) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    // The mapping is a pure shift, so only the corner is converted and the size carries over. A
    // box over device x 0 to 99 with a viewport origin of 10 gives left -10 and right 90, the
    // right edge being exclusive.
    const QRect box = visible.boundingRect();
    const QPoint topLeft = DeviceToLogical(dc, box.topLeft());
    *rect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + box.width(), topLeft.y() + box.height()};
    return TypeOf(visible);
}

// Answers -1 for a bad handle, 0 when no user clip is set, leaving the caller's region untouched,
// and 1 after copying the clip in device coordinates. The system clip is not part of the answer.
int GetClipRgn(HDC dc, HRGN region) {
    GdiRegion* r = RegionOf(region);
    if (!IsLiveDc(dc) || !r)
        return -1;
    if (!dc->state.hasUserClip)
        return 0;
    r->region = dc->state.userClip;
    return 1;
}

BOOL PtVisible(HDC dc, int x, int y) {
    if (!IsLiveDc(dc))
        return FALSE;
    return Visible(dc).contains(LogicalToDevice(dc, QPoint(x, y)));
}

BOOL RectVisible(HDC dc, const RECT* rect) {
    if (!IsLiveDc(dc) || !rect)
        return FALSE;
    return Visible(dc).intersects(LogicalToDevice(dc, *rect));
}

int SaveDC(HDC dc) {
    if (!IsLiveDc(dc))
        return 0;
    // Only the state is saved. The selected bitmap, the target and the device origin are kept
    // outside it, so RestoreDC leaves them alone.
    dc->saved.push_back(dc->state);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC dc, int savedDc) {
    if (!IsLiveDc(dc) || savedDc == 0)
        return FALSE;
    const int depth = static_cast<int>(dc->saved.size());
    // A negative number counts back from the latest save; a positive one names the save SaveDC returned.
    const int index = savedDc < 0 ? depth + savedDc : savedDc - 1;
    // With three saves, -1 gives index 2 and 1 gives index 0, while -4 gives -1 and 4 gives 3,
    // which both fail here.
    if (index < 0 || index >= depth)
        return FALSE;
    // The state is copied out before the shrink destroys its entry. The restored save and those
    // made after it are gone, so their numbers are given out again.
    dc->state = dc->saved[static_cast<std::size_t>(index)];
    dc->saved.resize(static_cast<std::size_t>(index));
    return TRUE;
}

int SetMapMode(HDC dc, int mode) {
    if (!IsLiveDc(dc) || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    const int old = dc->state.mapMode;
    // The conversions LogicalToDevice and DeviceToLogical shift by the origins alone and do not
    // read the mode.
    dc->state.mapMode = mode;
    return old;
}

int GetMapMode(HDC dc) {
    return IsLiveDc(dc) ? dc->state.mapMode : 0;
}

namespace {
BOOL SetOrigin(HDC dc, POINT& origin, int x, int y, LPPOINT previous) {
    if (!IsLiveDc(dc))
        return FALSE;
    if (previous)
        *previous = origin;
    origin = POINT{x, y};
    return TRUE;
}
}  // namespace

BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    // The DC is checked before SetOrigin is called, because the reference to its origin is formed
    // through the pointer.
    return IsLiveDc(dc) && SetOrigin(dc, dc->state.windowOrg, x, y, previous);
}

BOOL GetWindowOrgEx(HDC dc, LPPOINT origin) {
    if (!IsLiveDc(dc) || !origin)
        return FALSE;
    *origin = dc->state.windowOrg;
    return TRUE;
}

// The window origin is subtracted in LogicalToDevice and the viewport origin added, so raising
// this one by 10 moves later drawing 10 pixels left, where OffsetViewportOrgEx moves it 10 right.
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT previous) {
    if (!IsLiveDc(dc))
        return FALSE;
    const POINT o = dc->state.windowOrg;
    return SetOrigin(dc, dc->state.windowOrg, o.x + dx, o.y + dy, previous);
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    return IsLiveDc(dc) && SetOrigin(dc, dc->state.viewportOrg, x, y, previous);
}

BOOL GetViewportOrgEx(HDC dc, LPPOINT origin) {
    if (!IsLiveDc(dc) || !origin)
        return FALSE;
    *origin = dc->state.viewportOrg;
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous) {
    if (!IsLiveDc(dc))
        return FALSE;
    const POINT o = dc->state.viewportOrg;
    return SetOrigin(dc, dc->state.viewportOrg, o.x + dx, o.y + dy, previous);
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    return IsLiveDc(dc) && SetOrigin(dc, dc->state.brushOrg, x, y, previous);
}

BOOL LPtoDP(HDC dc, LPPOINT points, int count) {
    // A null array is accepted when the count is zero or less, as the loop then does not run.
    if (!IsLiveDc(dc) || (!points && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        const QPoint d = LogicalToDevice(dc, QPoint(points[i].x, points[i].y));
        points[i] = POINT{d.x(), d.y()};
    }
    return TRUE;
}

BOOL DPtoLP(HDC dc, LPPOINT points, int count) {
    if (!IsLiveDc(dc) || (!points && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        const QPoint l = DeviceToLogical(dc, QPoint(points[i].x, points[i].y));
        points[i] = POINT{l.x(), l.y()};
    }
    return TRUE;
}
