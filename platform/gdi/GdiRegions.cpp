// Regions over QRegion: rectangles, the platform's rounded and elliptic regions, polygons, combining, queries, and
// painting regions into a DC.
#include <algorithm>
#include <QPainterPath>
#include <cmath>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"

using namespace platform::detail;

namespace {

// Region handles here wrap a heap-allocated GdiRegion holding a QRegion, whose coordinates stay
// logical until something is painted. The creation functions put ordered, half-open rectangles or
// computed spans into a new object that the caller owns. The others look a handle up with
// RegionOf, fail if there is no region, and read or replace the QRegion in place. For painting,
// DeviceRegion shifts a copy into device space and the raster helpers fill or combine it there.
GdiRegion* NewRegion(QRegion region) {
    auto* r = new GdiRegion;
    r->region = std::move(region);
    return r;
}

int RegionType(const QRegion& region) {
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Edges may come in either order. The width and height constructor is used because QRect's corner
// form includes right and bottom: RectOf(10, 0, 4, 5) covers columns 4 to 9 and rows 0 to 4.
QRect RectOf(int left, int top, int right, int bottom) {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    return QRect(left, top, right - left, bottom - top);
}

// A rectangle with corners cut by an ellipse of the given diameters, one row of spans per pixel row. Right and bottom
// are exclusive, and the platform's rounded regions end one pixel before them.
QRegion RoundedRegion(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    --right;
    --bottom;
    const int width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0)
        return QRegion();
    // Limiting the diameters to the size keeps opposite corners from overlapping; at the full size
    // the shape is an ellipse.
    const int ew = std::min(std::abs(ellipseWidth), width);
    const int eh = std::min(std::abs(ellipseHeight), height);
    if (ew < 2 || eh < 2)
        return QRegion(left, top, width, height);
    const double rx = ew / 2.0, ry = eh / 2.0;
    QRegion region;
    for (int row = 0; row < height; ++row) {
        // Distance of the row's centre from the corner ellipses' centre line, when the row lies in a corner band.
        const double yc = row + 0.5;
        double dy = 0;
        if (yc < ry) {
            dy = ry - yc;
        } else if (yc > height - ry) {
            dy = yc - (height - ry);
        }
        int inset = 0;
        if (dy > 0) {
            // With both diameters 10, row 0 has dy 4.5, t 0.19 and an inset of 2.82, rounded to 3;
            // row 1 gets 1. The max keeps rounding errors from giving sqrt a negative number.
            const double t = std::max(0.0, 1.0 - (dy * dy) / (ry * ry));
            inset = static_cast<int>(std::lround(rx - rx * std::sqrt(t)));
        }
        if (width - 2 * inset > 0)
            region += QRect(left + inset, top + row, width - 2 * inset, 1);
    }
    return region;
}

QRegion PolygonRegion(const POINT* points, const INT* counts, int polygons, int fillMode) {
    QRegion region;
    const Qt::FillRule rule = fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    if (polygons == 1) {
        QPolygon polygon;
        for (int i = 0; i < counts[0]; ++i)
            polygon << QPoint(points[i].x, points[i].y);
        return QRegion(polygon, rule);
    }
    // Several polygons fill together: an area is inside by the fill rule over all their edges.
    QPainterPath path;
    path.setFillRule(rule);
    int offset = 0;
    for (int p = 0; p < polygons; ++p) {
        QPolygonF polygon;
        for (int i = 0; i < counts[p]; ++i)
            polygon << QPointF(points[offset + i].x, points[offset + i].y);
        // Closes the outline explicitly, as addPolygon leaves it open. front() needs at least one
        // point, which CreatePolyPolygonRgn ensures by refusing counts below 2.
        polygon << polygon.front();
        path.addPolygon(polygon);
        offset += counts[p];
    }
    // toFillPolygons puts subpaths with overlapping bounds into one polygon, so the fill rule
    // still cuts holes; the union then joins the separate groups.
    for (const QPolygonF& piece : path.toFillPolygons())
        region |= QRegion(piece.toPolygon(), rule);
    return region;
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return NewRegion(QRegion(RectOf(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (!rect)
        return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    return NewRegion(RoundedRegion(left, top, right, bottom, ellipseWidth, ellipseHeight));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    // The corner ellipse spans the whole rectangle, and RoundedRegion trims it by the excluded
    // pixel. For 0, 0, 11, 11 both diameters become 10 and row 0 covers columns 3 to 6.
    return NewRegion(RoundedRegion(left, top, right, bottom, std::abs(right - left), std::abs(bottom - top)));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect) {
    if (!rect)
        return nullptr;
    return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    if (!points || count < 2)
        return nullptr;
    return NewRegion(PolygonRegion(points, &count, 1, fillMode));
}

HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode) {
    if (!points || !counts || polygons <= 0)
        return nullptr;
    for (int p = 0; p < polygons; ++p) {
        if (counts[p] < 2)
            return nullptr;
    }
    return NewRegion(PolygonRegion(points, counts, polygons, fillMode));
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
    GdiRegion* d = RegionOf(dst);
    GdiRegion* a = RegionOf(src1);
    if (!d || !a)
        return ERROR;
    // Copying needs no second source, so src2 is looked up only afterwards. A failed call leaves
    // the destination as it was, and the destination may also be a source because the result is
    // computed before it is assigned.
    if (mode == RGN_COPY) {
        d->region = a->region;
        return RegionType(d->region);
    }
    GdiRegion* b = RegionOf(src2);
    if (!b)
        return ERROR;
    switch (mode) {
        case RGN_AND:
            d->region = a->region & b->region;
            break;
        case RGN_OR:
            d->region = a->region | b->region;
            break;
        case RGN_XOR:
            d->region = a->region ^ b->region;
            break;
        case RGN_DIFF:
            d->region = a->region - b->region;
            break;
        default:
            return ERROR;
    }
    return RegionType(d->region);
}

BOOL EqualRgn(HRGN a, HRGN b) {
    GdiRegion* ra = RegionOf(a);
    GdiRegion* rb = RegionOf(b);
    // ERROR is 0 and so equals FALSE: an unknown handle compares as not equal.
    if (!ra || !rb)
        return ERROR;
    return ra->region == rb->region ? TRUE : FALSE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
    GdiRegion* r = RegionOf(region);
    if (!r)
        return ERROR;
    r->region.translate(dx, dy);
    return RegionType(r->region);
}

BOOL PtInRegion(HRGN region, int x, int y) {
    GdiRegion* r = RegionOf(region);
    return r && r->region.contains(QPoint(x, y));
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
    GdiRegion* r = RegionOf(region);
    if (!r || !rect)
        return FALSE;
    return r->region.intersects(RectOf(rect->left, rect->top, rect->right, rect->bottom));
}

int GetRgnBox(HRGN region, LPRECT rect) {
    GdiRegion* r = RegionOf(region);
    if (!r || !rect)
        return ERROR;
    // QRect's right and bottom name the last pixel inside, so one is added to return exclusive
    // edges: a region made from 2, 3, 10, 8 reports these numbers again. An empty region gives
    // zeros.
    const QRect box = r->region.boundingRect();
    if (r->region.isEmpty()) {
        *rect = RECT{0, 0, 0, 0};
    } else {
        *rect = RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    }
    return RegionType(r->region);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    GdiRegion* r = RegionOf(region);
    if (!r)
        return FALSE;
    r->region = QRegion(RectOf(left, top, right, bottom));
    return TRUE;
}

namespace {
QRegion DeviceRegion(HDC dc, const QRegion& logical) {
    // Logical and device space differ by a shift alone here, so mapping the point (0,0) is enough.
    // deviceOrigin is left out because the raster helpers add it.
    return logical.translated(LogicalToDevice(dc, QPoint(0, 0)));
}
}  // namespace

BOOL FillRgn(HDC dc, HRGN region, HBRUSH handle) {
    GdiRegion* r = RegionOf(region);
    GdiBrush scratch;
    const GdiBrush* brush = ResolveBrush(handle, scratch);
    if (!IsLiveDc(dc) || !r || !brush)
        return FALSE;
    FillDeviceRegion(dc, DeviceRegion(dc, r->region), brush);
    return TRUE;
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH handle, int width, int height) {
    GdiRegion* r = RegionOf(region);
    GdiBrush scratch;
    const GdiBrush* brush = ResolveBrush(handle, scratch);
    if (!IsLiveDc(dc) || !r || !brush || width < 0 || height < 0)
        return FALSE;
    // The frame is what is left of the region when it is eroded by the frame's width and height.
    QRegion inner = r->region;
    // Each step up to the width is tested, not just the last, so that narrow gaps count as edges:
    // with columns 0 to 9 and 12 to 21 and width 5, column 9 would find 4 and 14 inside and miss
    // the gap at 10.
    for (int dx = 1; dx <= width; ++dx)
        inner &= r->region.translated(dx, 0) & r->region.translated(-dx, 0);
    for (int dy = 1; dy <= height; ++dy)
        inner &= r->region.translated(0, dy) & r->region.translated(0, -dy);
    FillDeviceRegion(dc, DeviceRegion(dc, r->region - inner), brush);
    return TRUE;
}

BOOL PaintRgn(HDC dc, HRGN region) {
    GdiRegion* r = RegionOf(region);
    if (!IsLiveDc(dc) || !r)
        return FALSE;
    const GdiBrush* brush = CurrentBrush(dc);
    // RopDeviceRegion combines a single colour, which only a solid brush supplies. Other styles
    // are painted over even when rop2 is not R2_COPYPEN, and a null brush draws nothing.
    if (dc->state.rop2 == R2_COPYPEN || brush->style != BS_SOLID) {
        FillDeviceRegion(dc, DeviceRegion(dc, r->region), brush);
    } else {
        RopDeviceRegion(dc, DeviceRegion(dc, r->region), dc->state.rop2, brush->color);
    }
    return TRUE;
}

BOOL InvertRgn(HDC dc, HRGN region) {
    GdiRegion* r = RegionOf(region);
    if (!IsLiveDc(dc) || !r)
        return FALSE;
    // R2_NOT flips the destination and ignores the pen, so the colour 0 has no effect. A second
    // call with the same region and clip restores the colours.
    RopDeviceRegion(dc, DeviceRegion(dc, r->region), R2_NOT, 0);
    return TRUE;
}
