// Fills, frames, rectangles, ellipses, polygons, lines and single pixels, with the platform's pixel rules: right and
// bottom edges are exclusive, a null pen makes a filled shape one pixel smaller, a line leaves out its last pixel.
#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"

using namespace platform::detail;

namespace {

// Draws shapes, lines and pixels given in logical coordinates, sorting the corners of box shapes
// into a QRect whose right and bottom are the last pixels inside. Shapes fill with the current
// brush and outline with the current pen through DrawLogicalShape and PlotPolyline, which apply
// the DC's rop2. FillRect and FrameRect instead fill device regions with the brush passed in, and
// InvertRect flips the destination. Raster mode, polygon fill mode and current position persist in
// dc->state, so the setters and MoveToEx affect the drawing calls that follow.
QRect Normalised(int left, int top, int right, int bottom) {
    return QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                 QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
}

// Fills the interior of a shape with the current brush, honouring the raster operation.
void FillInterior(HDC dc, const QRect& logicalRect) {
    // Callers shrink the rectangle first, so it may be empty here: a 2 by 2 Rectangle loses one
    // pixel on each side and has no interior.
    if (logicalRect.isEmpty())
        return;
    const GdiBrush* brush = CurrentBrush(dc);
    if (!brush || brush->style == BS_NULL)
        return;
    const QBrush qbrush = QtBrush(dc, brush);
    DrawLogicalShape(dc, logicalRect, [&](QPainter& p) { p.fillRect(logicalRect, qbrush); });
}

// The outline of a rectangle drawn with a wide pen: a frame of the pen's width, centred on the rectangle's path or
// inside it for PS_INSIDEFRAME.
void WideFrame(HDC dc, const GdiPen* pen, const QRect& rect) {
    const int w = pen->width;
    QRect outer;
    if (pen->style == PS_INSIDEFRAME) {
        outer = rect;
    } else {
        // An even width cannot be centred on a pixel, so the extra one goes right and down: width
        // 4 adds 1 before and 2 after, width 3 adds 1 on both sides.
        const int before = (w - 1) / 2;
        outer = QRect(QPoint(rect.left() - before, rect.top() - before),
                      QPoint(rect.right() - before + w - 1, rect.bottom() - before + w - 1));
    }
    // If the rectangle is too small for a hole, the inner one is empty and the frame is a solid
    // block.
    const QRegion frame = QRegion(outer) - QRegion(outer.adjusted(w, w, -w, -w));
    const QColor colour = ToQColor(pen->color);
    DrawLogicalShape(dc, outer, [&](QPainter& p) {
        for (const QRect& r : frame)
            p.fillRect(r, colour);
    });
}

// Fills the rectangle with the brush, or only its one-pixel border; 0 for a dead DC, no rectangle or no brush.
int PaintRectWithBrush(HDC dc, const RECT* rect, HBRUSH handle, bool borderOnly) {
    if (!IsLiveDc(dc) || !rect)
        return 0;
    GdiBrush scratch;
    const GdiBrush* brush = ResolveBrush(handle, scratch);
    if (!brush)
        return 0;
    // An empty or reversed rectangle succeeds without drawing; unlike in Rectangle, the edges are
    // not sorted.
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return 1;
    const QRect device = LogicalToDevice(dc, *rect);
    QRegion area(device);
    if (borderOnly)
        area -= QRegion(device.adjusted(1, 1, -1, -1));
    FillDeviceRegion(dc, area, brush);
    return 1;
}

}  // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH handle) {
    return PaintRectWithBrush(dc, rect, handle, false);
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH handle) {
    return PaintRectWithBrush(dc, rect, handle, true);
}

BOOL InvertRect(HDC dc, const RECT* rect) {
    if (!IsLiveDc(dc) || !rect)
        return FALSE;
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return TRUE;
    RopDeviceRegion(dc, QRegion(LogicalToDevice(dc, *rect)), R2_NOT, 0);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (!IsLiveDc(dc))
        return FALSE;
    const QRect rect = Normalised(left, top, right, bottom);
    if (rect.isEmpty())
        return TRUE;
    const GdiPen* pen = CurrentPen(dc);
    if (pen->style == PS_NULL) {
        // Without an outline the last column and row stay unpainted: 0, 0, 10, 10 fills 0 to 8
        // each way.
        FillInterior(dc, rect.adjusted(0, 0, -1, -1));
        return TRUE;
    }
    // Leaves the border to the pen, so that a one-pixel outline under a combining rop2 meets the
    // old destination and not pixels already filled.
    FillInterior(dc, rect.adjusted(1, 1, -1, -1));
    if (pen->width > 1) {
        WideFrame(dc, pen, rect);
    } else {
        // The first corner is repeated to close the path; PlotPolyline omits the end of each
        // segment, so the closing edge does not plot the start pixel again.
        PlotPolyline(dc, {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft(), rect.topLeft()});
    }
    return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    if (!IsLiveDc(dc))
        return FALSE;
    const QRect rect = Normalised(left, top, right, bottom);
    if (rect.isEmpty())
        return TRUE;
    const GdiPen* pen = CurrentPen(dc);
    const QPen qpen = QtPen(dc, pen);
    const QBrush qbrush = QtBrush(dc, CurrentBrush(dc));
    // The painter's rectangle spans one pixel less: its outline covers the last column and row.
    const QRect shape = rect.adjusted(0, 0, -1, -1);
    // The ellipse sizes are diameters, while drawRoundedRect takes radii: 20 on a rectangle 12
    // pixels wide is cut to 12 and gives 6.
    const qreal rx = std::min(std::abs(ellipseWidth), rect.width()) / 2.0;
    const qreal ry = std::min(std::abs(ellipseHeight), rect.height()) / 2.0;
    const int margin = pen->width;
    // Fill and outline go into one draw call, so in the mask the pen covers the brush and each
    // pixel is combined with the destination once. The margin makes room for the stroke outside
    // the rectangle.
    DrawLogicalShape(dc, rect.adjusted(-margin, -margin, margin, margin), [&](QPainter& p) {
        p.setPen(qpen);
        p.setBrush(qbrush);
        p.drawRoundedRect(shape, rx, ry, Qt::AbsoluteSize);
    });
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    if (!IsLiveDc(dc))
        return FALSE;
    const QRect rect = Normalised(left, top, right, bottom);
    if (rect.isEmpty())
        return TRUE;
    const GdiPen* pen = CurrentPen(dc);
    const QPen qpen = QtPen(dc, pen);
    const QBrush qbrush = QtBrush(dc, CurrentBrush(dc));
    const QRect shape = rect.adjusted(0, 0, -1, -1);
    const int margin = pen->width;
    DrawLogicalShape(dc, rect.adjusted(-margin, -margin, margin, margin), [&](QPainter& p) {
        p.setPen(qpen);
        p.setBrush(qbrush);
        p.drawEllipse(shape);
    });
    return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
    if (!IsLiveDc(dc) || !points || count < 2)
        return FALSE;
    QPolygon polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPoint(points[i].x, points[i].y);
    const GdiPen* pen = CurrentPen(dc);
    const QBrush qbrush = QtBrush(dc, CurrentBrush(dc));
    const Qt::FillRule rule = dc->state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    const int margin = pen->width;
    // The painter only fills here; the outline follows through PlotPolyline, whose own line
    // stepping places the pixels and dashes of thin pens. It has to come second, or the fill would
    // cover it.
    DrawLogicalShape(dc, polygon.boundingRect().adjusted(-margin, -margin, margin, margin), [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(qbrush);
        p.drawPolygon(polygon, rule);
    });
    std::vector<QPoint> outline(polygon.begin(), polygon.end());
    outline.push_back(polygon.front());
    PlotPolyline(dc, outline);
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    if (!IsLiveDc(dc) || !points || count < 2)
        return FALSE;
    std::vector<QPoint> line;
    line.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        line.emplace_back(points[i].x, points[i].y);
    // The path is left open, so a thin pen omits the end pixel of the last segment. The current
    // position is neither read nor moved.
    PlotPolyline(dc, line);
    return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    if (!IsLiveDc(dc))
        return FALSE;
    if (previous)
        *previous = dc->state.currentPos;
    dc->state.currentPos = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    if (!IsLiveDc(dc))
        return FALSE;
    const POINT from = dc->state.currentPos;
    PlotPolyline(dc, {QPoint(from.x, from.y), QPoint(x, y)});
    // Moves even if the pen drew nothing. The end pixel that a thin pen left out becomes the first
    // pixel of the next LineTo.
    dc->state.currentPos = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, LPPOINT point) {
    if (!IsLiveDc(dc) || !point)
        return FALSE;
    *point = dc->state.currentPos;
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    QImage* image = TargetOf(dc);
    if (!image)
        return CLR_INVALID;
    const QPoint device = LogicalToDevice(dc, QPoint(x, y));
    const QPoint at = device + dc->deviceOrigin;
    if (!ClipInImage(dc).contains(at))
        return CLR_INVALID;
    reinterpret_cast<QRgb*>(image->scanLine(at.y()))[at.x()] = ToRgb(color);
    MarkDrawn(dc, QRect(device, QSize(1, 1)));
    // With the top byte cleared the result cannot equal CLR_INVALID, which SetPixelV relies on to
    // detect failure.
    return color & 0x00FFFFFF;
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) {
    return SetPixel(dc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    QImage* image = TargetOf(dc);
    if (!image)
        return CLR_INVALID;
    const QPoint at = LogicalToDevice(dc, QPoint(x, y)) + dc->deviceOrigin;
    // Reading is clipped too, so a pixel hidden by the clip gives CLR_INVALID even if it exists in
    // the image.
    if (!ClipInImage(dc).contains(at))
        return CLR_INVALID;
    const QRgb px = reinterpret_cast<const QRgb*>(image->constScanLine(at.y()))[at.x()];
    // Premultiplied pixels read back as their colour over black, as the platform's bits are stored.
    return FromRgb(px);
}

int SetPolyFillMode(HDC dc, int mode) {
    if (!IsLiveDc(dc) || (mode != ALTERNATE && mode != WINDING))
        return 0;
    const int old = dc->state.polyFillMode;
    dc->state.polyFillMode = mode;
    return old;
}

int GetPolyFillMode(HDC dc) {
    return IsLiveDc(dc) ? dc->state.polyFillMode : 0;
}

int SetROP2(HDC dc, int mode) {
    // Rop2Pixel takes the mode less one as a four-bit table, so modes outside R2_BLACK to R2_WHITE
    // (1 to 16) are refused. 0 is no mode and marks failure.
    if (!IsLiveDc(dc) || mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    const int old = dc->state.rop2;
    dc->state.rop2 = mode;
    return old;
}

int GetROP2(HDC dc) {
    return IsLiveDc(dc) ? dc->state.rop2 : 0;
}
