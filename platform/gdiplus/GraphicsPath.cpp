/*
 * Implements a vector path on top of a QPainterPath and a figureOpen flag, both kept in PathData.
 * Lines, arcs, Béziers and open curves connect to the open figure or begin a new one, depending on
 * that flag; rectangles, ellipses, pies, polygons, closed curves and text form figures of their
 * own and clear it. Many overloads only convert their coordinates and forward to the
 * floating-point form. Points and types are read back by element index, with buffers sized from
 * the point count. Methods returning a Status report rejected arguments through SetStatus, and
 * GetLastStatus hands out and clears the stored result.
 */
#include <QPainterPathStroker>
#include <cmath>

#include "platform/gdiplus/Internal.h"
#include "platform/gdiplus/TextLayout.h"

namespace Gdiplus {

using detail::PathData;

namespace {

QPointF Q(const PointF& p) {
    return QPointF(p.X, p.Y);
}
QPointF Q(const Point& p) {
    return QPointF(p.X, p.Y);
}

// Starts a figure at p, or connects the open figure's last point to p.
void MoveOrLine(PathData& d, const QPointF& p) {
    // An empty path gets a move even if the flag is set, because there is no last point to connect
    // to.
    if (!d.figureOpen || d.path.elementCount() == 0) {
        d.path.moveTo(p);
        d.figureOpen = true;
    } else if (d.path.currentPosition() != p) {
        // A start equal to the last point adds nothing: with the figure at (10,0), a line from
        // (10,0) to (20,0) appends one segment, while a line from (15,0) is preceded by a joining
        // segment from (10,0) to (15,0).
        d.path.lineTo(p);
    }
}

// Appends a piece whose first element is a move, connecting it to the open figure.
void AppendConnected(PathData& d, const QPainterPath& piece) {
    for (int i = 0; i < piece.elementCount(); ++i) {
        const QPainterPath::Element e = piece.elementAt(i);
        if (e.isMoveTo()) {
            // Only the piece's first move is turned into a connection; later moves begin further
            // figures of the piece and stay moves.
            if (i == 0) {
                MoveOrLine(d, e);
            } else {
                d.path.moveTo(e);
            }
        } else if (e.isLineTo()) {
            d.path.lineTo(e);
        } else if (e.isCurveTo() && i + 2 < piece.elementCount()) {
            // QPainterPath stores a cubic as three consecutive elements: the first control point
            // marked as a curve, then the second control point and the end point as plain data.
            // All three are consumed here, so the index skips the two data elements.
            d.path.cubicTo(e, piece.elementAt(i + 1), piece.elementAt(i + 2));
            i += 2;
        }
    }
}

// Builds the arc as a separate piece, so that AppendConnected can join its start to an open
// figure. The sweep is limited to one full turn either way, so 450 becomes 360. A start of 0 with
// a sweep of 90 runs clockwise on screen from the middle of the right edge to the middle of the
// bottom edge.
QPainterPath ArcPiece(const QRectF& rect, REAL startAngle, REAL sweepAngle) {
    // Qt measures angles counter-clockwise, the platform clockwise.
    const qreal sweep = std::clamp<qreal>(sweepAngle, -360, 360);
    QPainterPath piece;
    // Moving to the arc's start first keeps arcTo from drawing a line to it from the origin, where
    // an empty path begins.
    piece.arcMoveTo(rect, -startAngle);
    piece.arcTo(rect, -startAngle, -sweep);
    return piece;
}

// Bézier control points of a cardinal spline through the points.
std::vector<QPointF> CurveControls(const std::vector<QPointF>& p, qreal tension, bool closed) {
    // The first point is read unconditionally, so p must not be empty; the callers insist on two
    // points for an open curve and three for a closed one.
    const int n = int(p.size());
    // Neighbours past the ends wrap around on a closed curve, so index -1 is the last point. On an
    // open curve they repeat the end point, so index -1 is the first point again.
    auto at = [&](int i) {
        if (closed)
            return p[(i % n + n) % n];
        return p[std::clamp(i, 0, n - 1)];
    };
    // The result is the start point followed by three entries per segment (two controls and an
    // end), 1 + 3 * segments in all. Callers walk it in steps of three from index 1.
    std::vector<QPointF> out;
    const int segments = closed ? n : n - 1;
    out.push_back(p[0]);
    for (int i = 0; i < segments; ++i) {
        // With x values 0, 30, 60, an open curve and tension 0.5, the factor is 1/6. The first
        // segment gets controls 0 + 30/6 = 5 and 30 - 60/6 = 20 and ends at 30; the second gets 40
        // and 55 and ends at 60. Zero tension puts the controls on the end points, which gives
        // straight segments.
        out.push_back(at(i) + (at(i + 1) - at(i - 1)) * (tension / 3));
        out.push_back(at(i + 1) - (at(i + 2) - at(i)) * (tension / 3));
        out.push_back(at(i + 1));
    }
    return out;
}

// Copies the path element by element, because QPainterPath can only close its current subpath and
// earlier figures cannot be closed in place.
QPainterPath Rebuilt(const QPainterPath& path, bool closeAll) {
    QPainterPath out;
    out.setFillRule(path.fillRule());
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            // A move after the first element marks the end of the figure before it, which is
            // closed before the next one starts. The last figure has no move after it and is
            // closed behind the loop.
            if (closeAll && i > 0)
                out.closeSubpath();
            out.moveTo(e);
        } else if (e.isLineTo()) {
            out.lineTo(e);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            out.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
            i += 2;
        }
    }
    if (closeAll && out.elementCount() > 0)
        out.closeSubpath();
    return out;
}

// The outline of the path stroked with the pen (at least one unit wide).
QPainterPath StrokeOf(const QPainterPath& path, const Pen* pen) {
    // The pen is dereferenced, so callers check it for null first. The identity transform means
    // the stroke is made in the path's own coordinates.
    const QPen qpen = detail::Access::ToQPen(*pen, QTransform());
    QPainterPathStroker stroker(qpen);
    // The lower limit gives a zero-width pen an outline with some area, so hit tests and widening
    // still have something to work on.
    stroker.setWidth(std::max<qreal>(qpen.widthF(), 1.0));
    return stroker.createStroke(path);
}

// Text laid out into a box, or from a point when fromPoint is set (the box then only gives the origin); a family
// that is not installed falls back to the generic sans serif.
detail::TextLayoutRequest StringRequest(const WCHAR* string, INT length, const FontFamily* family, INT style,
                                        REAL emSize, const QRectF& layout, bool fromPoint, const StringFormat* format) {
    // Both string and family have to be non-null here; the AddString overloads that build a
    // request check them beforehand.
    detail::TextLayoutRequest request;
    request.text = detail::ToQString(string, length);
    request.family = family->IsAvailable() ? family : FontFamily::GenericSansSerif();
    request.style = style;
    request.emSize = emSize;
    request.layout = layout;
    request.fromPoint = fromPoint;
    request.format = format;
    return request;
}

// The outlines of the laid-out text, as closed figures of their own.
void AddLaidOutText(PathData& d, const detail::TextLayoutRequest& request) {
    // addPath appends the glyph figures without a joining line, even if a figure was open before
    // the text.
    d.path.addPath(detail::LaidOutTextPath(detail::LayOutText(request)));
    d.figureOpen = false;
}

}  // namespace

GraphicsPath::GraphicsPath(FillMode fillMode) : data_(std::make_unique<PathData>()) {
    // Any value other than FillModeWinding selects the alternate rule, here and in SetFillMode.
    data_->path.setFillRule(fillMode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
}

GraphicsPath::~GraphicsPath() = default;

GraphicsPath* GraphicsPath::Clone() const {
    // The caller owns the copy. Assigning the whole PathData also carries over the figureOpen
    // flag, so the copy continues an open figure just as this path would. The stored status is not
    // copied.
    auto* copy = new GraphicsPath(GetFillMode());
    *copy->data_ = *data_;
    return copy;
}

Status GraphicsPath::Reset() {
    // A fresh QPainterPath starts with the odd-even rule, so the current rule is saved and put
    // back; only the figures are dropped.
    const Qt::FillRule rule = data_->path.fillRule();
    data_->path = QPainterPath();
    data_->path.setFillRule(rule);
    data_->figureOpen = false;
    return Ok;
}

FillMode GraphicsPath::GetFillMode() const {
    return data_->path.fillRule() == Qt::WindingFill ? FillModeWinding : FillModeAlternate;
}

Status GraphicsPath::SetFillMode(FillMode fillmode) {
    data_->path.setFillRule(fillmode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    return Ok;
}

Status GraphicsPath::StartFigure() {
    // Adds no element; the flag makes the next connecting piece begin with a move. The previous
    // figure stays open in the sense that no closing line is drawn.
    data_->figureOpen = false;
    return Ok;
}

Status GraphicsPath::CloseFigure() {
    // Closes only the last figure, by a line back to its start. Clearing the flag afterwards makes
    // the next line begin a new figure instead of continuing from the closing point.
    if (data_->path.elementCount() > 0)
        data_->path.closeSubpath();
    data_->figureOpen = false;
    return Ok;
}

Status GraphicsPath::CloseAllFigures() {
    // The whole path is replaced by a copy with its figures closed, so element indexes can shift
    // where closing lines are added.
    data_->path = Rebuilt(data_->path, true);
    data_->figureOpen = false;
    return Ok;
}

Status GraphicsPath::GetLastPoint(PointF* lastPoint) const {
    // Qt reports (0,0) as the position of an empty path, which could not be told from a real
    // point, so emptiness is rejected up front.
    if (!lastPoint || data_->path.elementCount() == 0)
        return SetStatus(InvalidParameter);
    const QPointF p = data_->path.currentPosition();
    *lastPoint = PointF(REAL(p.x()), REAL(p.y()));
    return Ok;
}

Status GraphicsPath::AddLine(const PointF& pt1, const PointF& pt2) {
    // The first point may produce a move, a joining line or nothing, depending on the open figure;
    // the second is the actual segment.
    MoveOrLine(*data_, Q(pt1));
    data_->path.lineTo(Q(pt2));
    return Ok;
}
Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2) {
    return AddLine(PointF(x1, y1), PointF(x2, y2));
}
Status GraphicsPath::AddLine(const Point& pt1, const Point& pt2) {
    return AddLine(PointF(REAL(pt1.X), REAL(pt1.Y)), PointF(REAL(pt2.X), REAL(pt2.Y)));
}
Status GraphicsPath::AddLine(INT x1, INT y1, INT x2, INT y2) {
    return AddLine(PointF(REAL(x1), REAL(y1)), PointF(REAL(x2), REAL(y2)));
}

Status GraphicsPath::AddLines(const PointF* points, INT count) {
    // A single point is accepted: it starts a figure there, or draws one joining line from the
    // open figure.
    if (!points || count < 1)
        return SetStatus(InvalidParameter);
    MoveOrLine(*data_, Q(points[0]));
    for (INT i = 1; i < count; ++i)
        data_->path.lineTo(Q(points[i]));
    return Ok;
}
Status GraphicsPath::AddLines(const Point* points, INT count) {
    if (!points || count < 1)
        return SetStatus(InvalidParameter);
    MoveOrLine(*data_, Q(points[0]));
    for (INT i = 1; i < count; ++i)
        data_->path.lineTo(Q(points[i]));
    return Ok;
}

Status GraphicsPath::AddArc(const RectF& rect, REAL startAngle, REAL sweepAngle) {
    // A rectangle without area is refused before anything is appended, so a failed call leaves the
    // path and the open figure unchanged.
    if (rect.Width <= 0 || rect.Height <= 0)
        return SetStatus(InvalidParameter);
    AppendConnected(*data_, ArcPiece(detail::ToQRectF(rect), startAngle, sweepAngle));
    return Ok;
}
Status GraphicsPath::AddArc(REAL x, REAL y, REAL w, REAL h, REAL startAngle, REAL sweepAngle) {
    return AddArc(RectF(x, y, w, h), startAngle, sweepAngle);
}
Status GraphicsPath::AddArc(const Rect& rect, REAL startAngle, REAL sweepAngle) {
    return AddArc(RectF(REAL(rect.X), REAL(rect.Y), REAL(rect.Width), REAL(rect.Height)), startAngle, sweepAngle);
}
Status GraphicsPath::AddArc(INT x, INT y, INT w, INT h, REAL startAngle, REAL sweepAngle) {
    return AddArc(RectF(REAL(x), REAL(y), REAL(w), REAL(h)), startAngle, sweepAngle);
}

Status GraphicsPath::AddBezier(const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4) {
    MoveOrLine(*data_, Q(p1));
    data_->path.cubicTo(Q(p2), Q(p3), Q(p4));
    return Ok;
}
Status GraphicsPath::AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4) {
    return AddBezier(PointF(x1, y1), PointF(x2, y2), PointF(x3, y3), PointF(x4, y4));
}
Status GraphicsPath::AddBezier(const Point& p1, const Point& p2, const Point& p3, const Point& p4) {
    return AddBezier(PointF(REAL(p1.X), REAL(p1.Y)), PointF(REAL(p2.X), REAL(p2.Y)), PointF(REAL(p3.X), REAL(p3.Y)),
                     PointF(REAL(p4.X), REAL(p4.Y)));
}
Status GraphicsPath::AddBezier(INT x1, INT y1, INT x2, INT y2, INT x3, INT y3, INT x4, INT y4) {
    return AddBezier(Point(x1, y1), Point(x2, y2), Point(x3, y3), Point(x4, y4));
}

Status GraphicsPath::AddBeziers(const PointF* points, INT count) {
    // The first point starts the chain and each further cubic takes three more, with its start
    // being the end of the one before. Valid counts are therefore 4, 7, 10 and so on; 5 or 6 is
    // rejected before the path is touched.
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return SetStatus(InvalidParameter);
    MoveOrLine(*data_, Q(points[0]));
    for (INT i = 1; i + 2 < count; i += 3)
        data_->path.cubicTo(Q(points[i]), Q(points[i + 1]), Q(points[i + 2]));
    return Ok;
}
Status GraphicsPath::AddBeziers(const Point* points, INT count) {
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return SetStatus(InvalidParameter);
    std::vector<PointF> converted;
    for (INT i = 0; i < count; ++i)
        converted.emplace_back(REAL(points[i].X), REAL(points[i].Y));
    return AddBeziers(converted.data(), count);
}

Status GraphicsPath::AddCurve(const PointF* points, INT count, REAL tension) {
    if (!points || count < 2)
        return SetStatus(InvalidParameter);
    std::vector<QPointF> p;
    for (INT i = 0; i < count; ++i)
        p.push_back(Q(points[i]));
    // Three points yield seven entries, which become two cubics. The curve passes through the
    // given points and, since its figure stays open, later pieces continue from its end.
    const std::vector<QPointF> c = CurveControls(p, tension, false);
    MoveOrLine(*data_, c[0]);
    for (size_t i = 1; i + 2 < c.size(); i += 3)
        data_->path.cubicTo(c[i], c[i + 1], c[i + 2]);
    return Ok;
}
Status GraphicsPath::AddCurve(const Point* points, INT count, REAL tension) {
    if (!points || count < 2)
        return SetStatus(InvalidParameter);
    std::vector<PointF> converted;
    for (INT i = 0; i < count; ++i)
        converted.emplace_back(REAL(points[i].X), REAL(points[i].Y));
    return AddCurve(converted.data(), count, tension);
}

Status GraphicsPath::AddClosedCurve(const PointF* points, INT count, REAL tension) {
    if (!points || count < 3)
        return SetStatus(InvalidParameter);
    std::vector<QPointF> p;
    for (INT i = 0; i < count; ++i)
        p.push_back(Q(points[i]));
    const std::vector<QPointF> c = CurveControls(p, tension, true);
    // Uses a plain move instead of MoveOrLine, since a closed curve is a figure of its own and
    // must not be joined to an open one. The last cubic already returns to the first point.
    data_->path.moveTo(c[0]);
    for (size_t i = 1; i + 2 < c.size(); i += 3)
        data_->path.cubicTo(c[i], c[i + 1], c[i + 2]);
    data_->path.closeSubpath();
    data_->figureOpen = false;
    return Ok;
}
Status GraphicsPath::AddClosedCurve(const Point* points, INT count, REAL tension) {
    if (!points || count < 3)
        return SetStatus(InvalidParameter);
    std::vector<PointF> converted;
    for (INT i = 0; i < count; ++i)
        converted.emplace_back(REAL(points[i].X), REAL(points[i].Y));
    return AddClosedCurve(converted.data(), count, tension);
}

Status GraphicsPath::AddRectangle(const RectF& rect) {
    data_->path.addRect(detail::ToQRectF(rect));
    data_->figureOpen = false;
    return Ok;
}
Status GraphicsPath::AddRectangle(const Rect& rect) {
    return AddRectangle(RectF(REAL(rect.X), REAL(rect.Y), REAL(rect.Width), REAL(rect.Height)));
}
Status GraphicsPath::AddRectangles(const RectF* rects, INT count) {
    // A count of zero is valid and adds nothing, though the array pointer must still be non-null.
    if (!rects || count < 0)
        return SetStatus(InvalidParameter);
    for (INT i = 0; i < count; ++i)
        AddRectangle(rects[i]);
    return Ok;
}
Status GraphicsPath::AddRectangles(const Rect* rects, INT count) {
    if (!rects || count < 0)
        return SetStatus(InvalidParameter);
    for (INT i = 0; i < count; ++i)
        AddRectangle(rects[i]);
    return Ok;
}

Status GraphicsPath::AddEllipse(const RectF& rect) {
    data_->path.addEllipse(detail::ToQRectF(rect));
    data_->figureOpen = false;
    return Ok;
}
Status GraphicsPath::AddEllipse(REAL x, REAL y, REAL w, REAL h) {
    return AddEllipse(RectF(x, y, w, h));
}
Status GraphicsPath::AddEllipse(const Rect& rect) {
    return AddEllipse(RectF(REAL(rect.X), REAL(rect.Y), REAL(rect.Width), REAL(rect.Height)));
}
Status GraphicsPath::AddEllipse(INT x, INT y, INT w, INT h) {
    return AddEllipse(RectF(REAL(x), REAL(y), REAL(w), REAL(h)));
}

Status GraphicsPath::AddPie(const RectF& rect, REAL startAngle, REAL sweepAngle) {
    if (rect.Width <= 0 || rect.Height <= 0)
        return SetStatus(InvalidParameter);
    const QRectF r = detail::ToQRectF(rect);
    // Starting at the centre makes arcTo draw the first radius to the arc's start; closing the
    // subpath then draws the second radius back. The angles are negated for the same reason as in
    // ArcPiece.
    data_->path.moveTo(r.center());
    data_->path.arcTo(r, -startAngle, -std::clamp<qreal>(sweepAngle, -360, 360));
    data_->path.closeSubpath();
    data_->figureOpen = false;
    return Ok;
}
Status GraphicsPath::AddPie(REAL x, REAL y, REAL w, REAL h, REAL startAngle, REAL sweepAngle) {
    return AddPie(RectF(x, y, w, h), startAngle, sweepAngle);
}
Status GraphicsPath::AddPie(const Rect& rect, REAL startAngle, REAL sweepAngle) {
    return AddPie(RectF(REAL(rect.X), REAL(rect.Y), REAL(rect.Width), REAL(rect.Height)), startAngle, sweepAngle);
}
Status GraphicsPath::AddPie(INT x, INT y, INT w, INT h, REAL startAngle, REAL sweepAngle) {
    return AddPie(RectF(REAL(x), REAL(y), REAL(w), REAL(h)), startAngle, sweepAngle);
}

Status GraphicsPath::AddPolygon(const PointF* points, INT count) {
    // Fewer than three points enclose no area and are rejected. Three points give four elements: a
    // move, two lines and the closing line, unless the last point already equals the first.
    if (!points || count < 3)
        return SetStatus(InvalidParameter);
    data_->path.moveTo(Q(points[0]));
    for (INT i = 1; i < count; ++i)
        data_->path.lineTo(Q(points[i]));
    data_->path.closeSubpath();
    data_->figureOpen = false;
    return Ok;
}
Status GraphicsPath::AddPolygon(const Point* points, INT count) {
    if (!points || count < 3)
        return SetStatus(InvalidParameter);
    std::vector<PointF> converted;
    for (INT i = 0; i < count; ++i)
        converted.emplace_back(REAL(points[i].X), REAL(points[i].Y));
    return AddPolygon(converted.data(), count);
}

Status GraphicsPath::AddPath(const GraphicsPath* addingPath, BOOL connect) {
    if (!addingPath)
        return SetStatus(InvalidParameter);
    const PathData& other = *addingPath->data_;
    if (connect) {
        // Only the first figure of the added path is joined to the open one here; its further
        // figures stay separate.
        AppendConnected(*data_, other.path);
    } else {
        data_->path.addPath(other.path);
    }
    // With figures appended, the last figure is the added path's last one, so whether later pieces
    // may extend it is decided by that path's flag.
    data_->figureOpen = other.figureOpen;
    return Ok;
}

Status GraphicsPath::AddString(const WCHAR* string, INT length, const FontFamily* family, INT style, REAL emSize,
                               const RectF& layoutRect, const StringFormat* format) {
    if (!string || !family || emSize <= 0)
        return SetStatus(InvalidParameter);
    AddLaidOutText(*data_,
                   StringRequest(string, length, family, style, emSize, detail::ToQRectF(layoutRect), false, format));
    return Ok;
}

Status GraphicsPath::AddString(const WCHAR* string, INT length, const FontFamily* family, INT style, REAL emSize,
                               const PointF& origin, const StringFormat* format) {
    if (!string || !family || emSize <= 0)
        return SetStatus(InvalidParameter);
    // The zero-sized box only carries the origin, and the true argument tells the layout to ignore
    // its extent.
    AddLaidOutText(
        *data_, StringRequest(string, length, family, style, emSize, QRectF(origin.X, origin.Y, 0, 0), true, format));
    return Ok;
}

Status GraphicsPath::AddString(const WCHAR* string, INT length, const FontFamily* family, INT style, REAL emSize,
                               const Point& origin, const StringFormat* format) {
    return AddString(string, length, family, style, emSize, PointF(REAL(origin.X), REAL(origin.Y)), format);
}

Status GraphicsPath::AddString(const WCHAR* string, INT length, const FontFamily* family, INT style, REAL emSize,
                               const Rect& layoutRect, const StringFormat* format) {
    return AddString(string, length, family, style, emSize,
                     RectF(REAL(layoutRect.X), REAL(layoutRect.Y), REAL(layoutRect.Width), REAL(layoutRect.Height)),
                     format);
}

Status GraphicsPath::Transform(const Matrix* matrix) {
    if (!matrix)
        return SetStatus(InvalidParameter);
    // Only the coordinates change; the flag stays, so an open figure can be continued from its
    // transformed end point.
    data_->path = detail::ToQTransform(*matrix).map(data_->path);
    return Ok;
}

Status GraphicsPath::GetBounds(RectF* bounds, const Matrix* matrix, const Pen* pen) const {
    if (!bounds)
        return SetStatus(InvalidParameter);
    // The matrix is applied before measuring, because transforming a finished box would give a
    // looser one under rotation.
    const QPainterPath path = matrix ? detail::ToQTransform(*matrix).map(data_->path) : data_->path;
    QRectF r = path.boundingRect();
    if (pen && !path.isEmpty()) {
        // Half the stroke lies on either side of the line. A path box from (0,0) to (10,10) with a
        // pen of width 4 grows to (-2,-2) to (12,12). The width is used as it stands, after the
        // matrix, with the same lower limit of 1 as in StrokeOf.
        const qreal half = std::max<qreal>(pen->GetWidth(), 1.0) / 2;
        r.adjust(-half, -half, half, half);
    }
    *bounds = detail::FromQRectF(r);
    return Ok;
}

Status GraphicsPath::GetBounds(Rect* bounds, const Matrix* matrix, const Pen* pen) const {
    if (!bounds)
        return SetStatus(InvalidParameter);
    RectF r;
    GetBounds(&r, matrix, pen);
    // Rounds outwards so the integer box covers the exact one: a span from 0.5 to 2.5 becomes 0 to
    // 3.
    const QRect aligned = detail::ToQRectF(r).toAlignedRect();
    *bounds = Rect(aligned.x(), aligned.y(), aligned.width(), aligned.height());
    return Ok;
}

Status GraphicsPath::Flatten(const Matrix* matrix, REAL) {
    // The matrix is handed to the polygon conversion, so curves are subdivided in the transformed
    // coordinates. The flatness argument is not used; Qt chooses the subdivision.
    const QTransform t = matrix ? detail::ToQTransform(*matrix) : QTransform();
    QPainterPath flat;
    flat.setFillRule(data_->path.fillRule());
    for (const QPolygonF& polygon : data_->path.toSubpathPolygons(t)) {
        if (polygon.isEmpty())
            continue;
        // One polygon comes back per subpath and starts with its own move, which keeps the figures
        // apart. A closed figure keeps its end point on its start, which is what GetPathTypes
        // looks for.
        flat.moveTo(polygon.first());
        for (qsizetype i = 1; i < polygon.size(); ++i)
            flat.lineTo(polygon[i]);
    }
    data_->path = flat;
    return Ok;
}

Status GraphicsPath::Widen(const Pen* pen, const Matrix* matrix, REAL) {
    if (!pen)
        return SetStatus(InvalidParameter);
    // The matrix acts on the path before stroking, so the pen's width is not scaled by it.
    const QPainterPath source = matrix ? detail::ToQTransform(*matrix).map(data_->path) : data_->path;
    const Qt::FillRule rule = data_->path.fillRule();
    // The stroke's outline overlaps itself; its union fills the same under either fill rule.
    data_->path = StrokeOf(source, pen).simplified();
    // The replacement path brings its own fill rule, so the one read before the assignment is
    // restored. The outline consists of finished figures, hence the cleared flag.
    data_->path.setFillRule(rule);
    data_->figureOpen = false;
    return Ok;
}

Status GraphicsPath::Outline(const Matrix* matrix, REAL flatness) {
    return Flatten(matrix, flatness);
}

INT GraphicsPath::GetPointCount() const {
    // A cubic counts as three elements, so a move followed by one cubic gives 4. GetPathPoints and
    // GetPathTypes use the same indexes and need buffers of at least this size.
    return data_->path.elementCount();
}

Status GraphicsPath::GetPathPoints(PointF* points, INT count) const {
    if (!points || count < GetPointCount())
        return SetStatus(InvalidParameter);
    for (int i = 0; i < data_->path.elementCount(); ++i) {
        const QPainterPath::Element e = data_->path.elementAt(i);
        points[i] = PointF(REAL(e.x), REAL(e.y));
    }
    return Ok;
}

Status GraphicsPath::GetPathPoints(Point* points, INT count) const {
    if (!points || count < GetPointCount())
        return SetStatus(InvalidParameter);
    for (int i = 0; i < data_->path.elementCount(); ++i) {
        const QPainterPath::Element e = data_->path.elementAt(i);
        // Rounds to the nearest integer with halves away from zero: 2.5 becomes 3 and -2.5 becomes
        // -3. A plain cast would pull values towards zero.
        points[i] = Point(INT(std::lround(e.x)), INT(std::lround(e.y)));
    }
    return Ok;
}

Status GraphicsPath::GetPathTypes(BYTE* types, INT count) const {
    const QPainterPath& path = data_->path;
    if (!types || count < path.elementCount())
        return SetStatus(InvalidParameter);
    int figureStart = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            figureStart = i;
            types[i] = PathPointTypeStart;
        } else {
            // Elements that are neither moves nor lines belong to a cubic, so its two control
            // points and its end point are all marked as Bézier points.
            types[i] = e.isLineTo() ? PathPointTypeLine : PathPointTypeBezier;
        }
        const bool lastOfFigure = i + 1 == path.elementCount() || path.elementAt(i + 1).isMoveTo();
        // QPainterPath keeps no closed marker, so closure is read from the geometry: the figure's
        // last point coincides with its first. A triangle made by AddPolygon yields start, line,
        // line, and line with the close flag. Requiring an index past the start keeps a lone move
        // from counting as closed.
        if (lastOfFigure && i > figureStart && QPointF(e) == QPointF(path.elementAt(figureStart))) {
            types[i] |= PathPointTypeCloseSubpath;
        }
    }
    return Ok;
}

BOOL GraphicsPath::IsVisible(const PointF& point, const Graphics*) const {
    // The path's fill rule decides whether points in overlapping areas count as inside. The
    // Graphics argument plays no part, so the point is taken in path coordinates.
    return data_->path.contains(Q(point)) ? TRUE : FALSE;
}
BOOL GraphicsPath::IsVisible(REAL x, REAL y, const Graphics* g) const {
    return IsVisible(PointF(x, y), g);
}
BOOL GraphicsPath::IsVisible(const Point& point, const Graphics* g) const {
    return IsVisible(PointF(REAL(point.X), REAL(point.Y)), g);
}
BOOL GraphicsPath::IsVisible(INT x, INT y, const Graphics* g) const {
    return IsVisible(PointF(REAL(x), REAL(y)), g);
}

BOOL GraphicsPath::IsOutlineVisible(const PointF& point, const Pen* pen, const Graphics*) const {
    // A missing pen simply answers FALSE and leaves the stored status alone.
    if (!pen)
        return FALSE;
    QPainterPath stroke = StrokeOf(data_->path, pen);
    // The stroke outline can overlap itself at joins and crossings; under the odd-even rule such
    // spots would count as holes.
    stroke.setFillRule(Qt::WindingFill);
    return stroke.contains(Q(point)) ? TRUE : FALSE;
}
BOOL GraphicsPath::IsOutlineVisible(REAL x, REAL y, const Pen* pen, const Graphics* g) const {
    return IsOutlineVisible(PointF(x, y), pen, g);
}
BOOL GraphicsPath::IsOutlineVisible(const Point& point, const Pen* pen, const Graphics* g) const {
    return IsOutlineVisible(PointF(REAL(point.X), REAL(point.Y)), pen, g);
}
BOOL GraphicsPath::IsOutlineVisible(INT x, INT y, const Pen* pen, const Graphics* g) const {
    return IsOutlineVisible(PointF(REAL(x), REAL(y)), pen, g);
}

Status GraphicsPath::GetLastStatus() const {
    // Reading the status resets it, even through a const object, so a second call in a row returns
    // Ok.
    Status s = lastResult_;
    lastResult_ = Ok;
    return s;
}

}  // namespace Gdiplus
