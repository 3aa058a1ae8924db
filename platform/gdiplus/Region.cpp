/*
 * Keeps an area as a floating-point painter path plus an infinite flag and turns it into
 * whole-pixel rectangles when a caller needs them. Rectangles, paths and GDI regions are first
 * made into RegionData; Combine then merges that into the region's own data, so each set operation
 * has one implementation for its four argument types. Scan lists, GDI handles and equality go
 * through ToQRegion, while bounds and visibility tests read the path itself. While the flag is set
 * the path is not consulted; PathOf supplies a very large square where an operation needs real
 * geometry.
 */
#include <QPainter>
#include <cmath>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdiplus/Internal.h"

namespace Gdiplus {

using detail::RegionData;

namespace detail {

// The platform's "infinite" area, which has these bounds.
QPainterPath InfinitePath() {
    QPainterPath path;
    path.addRect(QRectF(-4194304.0, -4194304.0, 8388608.0, 8388608.0));
    return path;
}

namespace {

QPainterPath PathOf(const RegionData& r) {
    return r.infinite ? InfinitePath() : r.path;
}

}  // namespace

// Recognises a path that is one upright rectangle: a start point followed by straight lines, with
// each point on a corner of the bounding box. The comparisons are exact, so even a slight tilt
// fails. rect is written only on success.
bool AsRectangle(const QPainterPath& path, QRectF* rect) {
    const int n = path.elementCount();
    // addRect produces five elements, a move and four lines, the last returning to the start; a
    // rectangle left open has four.
    if (n < 4 || n > 5)
        return false;
    const QRectF bounds = path.boundingRect();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (i > 0 && !e.isLineTo())
            return false;
        if ((e.x != bounds.left() && e.x != bounds.right()) || (e.y != bounds.top() && e.y != bounds.bottom())) {
            return false;
        }
    }
    if (n == 5 && QPointF(path.elementAt(4)) != QPointF(path.elementAt(0)))
        return false;
    *rect = bounds;
    return true;
}

// Converts a path to whole pixels by one of three routes: rounded edges for a plain rectangle,
// integer polygon vertices for a very large shape, and a scanned mask for the rest.
QRegion ToQRegion(const QPainterPath& path) {
    if (path.isEmpty())
        return QRegion();
    QRectF rect;
    // Taking rectangles first keeps them exact and cheap, and spares them the clip to 16-bit
    // coordinates below, so the square standing for the infinite area comes through whole as one
    // rectangle.
    if (AsRectangle(path, &rect)) {
        // Each edge is rounded by itself rather than the size: 0.4 to 2.6 becomes 0 to 3, three
        // pixels wide. A rectangle whose opposite edges round to the same number, such as 0.6 to
        // 1.4, covers nothing.
        const int l = int(std::lround(rect.left())), t = int(std::lround(rect.top()));
        const int r = int(std::lround(rect.right())), b = int(std::lround(rect.bottom()));
        return r > l && b > t ? QRegion(l, t, r - l, b - t) : QRegion();
    }
    // Pixels whose centres lie inside, found by filling the path without antialiasing.
    const QRect area = path.boundingRect().toAlignedRect() & QRect(-32768, -32768, 65536, 65536);
    if (area.isEmpty())
        return QRegion();
    // The mask takes about a byte per pixel, so this caps it near 64 MB; an 8192 x 8192 area is
    // exactly at the limit and still uses the mask. The product is taken in 64 bits because 65536
    // x 65536 does not fit an int.
    if (qint64(area.width()) * area.height() > qint64(64) * 1024 * 1024) {
        return QRegion(path.toFillPolygon().toPolygon(), path.fillRule());
    }
    QImage mask(area.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The painter lives in its own block so that it has finished with the mask before the rows
        // are read. The shift puts the area's top-left pixel at (0, 0) of the mask; the rectangles
        // below add it back.
        QPainter p(&mask);
        p.translate(-area.topLeft());
        p.fillPath(path, Qt::black);
    }
    QList<QRect> rects;
    // Each row is cut into runs of covered pixels. With the area starting at x = 10, covered mask
    // pixels 3, 4 and 5 give a rectangle at x = 13, 3 wide and 1 high.
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < mask.width();) {
            if (row[x] < 128) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < mask.width() && row[x] >= 128)
                ++x;
            rects.append(QRect(area.x() + start, area.y() + y, x - start, 1));
        }
    }
    QRegion region;
    // setRects takes the list as it is and needs it sorted by row, then by column, without
    // overlaps. The scan order above provides that, so keep it if the loop changes.
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}

// Applies one set operation to target in place. Only Replace, Intersect and Union can leave target
// infinite; the other modes work on the large square and always yield a finite path.
void Combine(RegionData& target, const RegionData& other, CombineMode mode) {
    switch (mode) {
        case CombineModeReplace:
            target = other;
            break;
        case CombineModeIntersect:
            // Intersecting with everything changes nothing, and an infinite target simply becomes
            // the other area, so neither case needs path arithmetic.
            if (other.infinite)
                break;
            if (target.infinite) {
                target = other;
            } else {
                target.path = target.path.intersected(other.path);
            }
            break;
        case CombineModeUnion:
            if (target.infinite || other.infinite) {
                target.infinite = true;
                // The path is dropped because it has no meaning beside the infinite flag.
                target.path = QPainterPath();
            } else {
                target.path = target.path.united(other.path);
            }
            break;
        case CombineModeXor: {
            const QPainterPath a = PathOf(target), b = PathOf(other);
            // Exclusive-or is the union less the overlap. Both paths are taken before target.path
            // is overwritten, since each is used twice.
            target.path = a.united(b).subtracted(a.intersected(b));
            target.infinite = false;
            break;
        }
        case CombineModeExclude:
            // Excluding a rectangle from an infinite region leaves the large square with a hole in
            // it, and IsInfinite then answers FALSE.
            target.path = PathOf(target).subtracted(PathOf(other));
            target.infinite = false;
            break;
        case CombineModeComplement:
            target.path = PathOf(other).subtracted(PathOf(target));
            target.infinite = false;
            break;
    }
}

}  // namespace detail

namespace {

// A rectangle with zero or negative width or height gives an empty area, not a mirrored one.
RegionData FromRect(const QRectF& r) {
    RegionData d;
    d.infinite = false;
    if (r.width() > 0 && r.height() > 0)
        d.path.addRect(r);
    return d;
}

RegionData FromPath(const GraphicsPath* path) {
    RegionData d;
    d.infinite = false;
    if (const detail::PathData* p = detail::Access::Data(path))
        d.path = p->path;
    return d;
}

// The region's rectangles, after the matrix when there is one.
QRegion Scans(const RegionData& data, const Matrix* matrix) {
    // The matrix is applied to the exact path before rounding to pixels, so scaling does not
    // enlarge rounding errors.
    QPainterPath path = detail::PathOf(data);
    if (matrix)
        path = detail::ToQTransform(*matrix).map(path);
    return detail::ToQRegion(path);
}

// Writes the rectangles into rects when it is given; returns how many there are.
template <class Out, class Convert>
INT CopyScans(const QRegion& region, Out* rects, Convert convert) {
    INT i = 0;
    for (const QRect& r : region) {
        if (rects)
            rects[i] = convert(r);
        ++i;
    }
    return i;
}

}  // namespace

Region::Region() : data_(std::make_unique<RegionData>()) {}

Region::Region(const RectF& rect) : data_(std::make_unique<RegionData>(FromRect(detail::ToQRectF(rect)))) {}

Region::Region(const Rect& rect) : data_(std::make_unique<RegionData>(FromRect(detail::ToQRectF(rect)))) {}

Region::Region(const GraphicsPath* path) : data_(std::make_unique<RegionData>(FromPath(path))) {
    if (!path)
        lastResult_ = InvalidParameter;
}

Region::Region(HRGN hRgn) : data_(std::make_unique<RegionData>()) {
    // Cleared before the handle is looked up, so an unusable handle leaves an empty region and not
    // the infinite default.
    data_->infinite = false;
    GdiRegion* gdi = platform::detail::RegionOf(hRgn);
    if (!gdi) {
        lastResult_ = InvalidParameter;
        return;
    }
    // The rectangles are copied into the path; the handle is not kept or deleted here.
    data_->path.addRegion(gdi->region);
}

Region::~Region() = default;

Region* Region::FromHRGN(HRGN hRgn) {
    return new Region(hRgn);
}

Region* Region::Clone() const {
    // Copies the area only; the new object starts with a status of Ok.
    auto* copy = new Region();
    *copy->data_ = *data_;
    return copy;
}

Status Region::MakeInfinite() {
    *data_ = RegionData();
    return Ok;
}

Status Region::MakeEmpty() {
    data_->infinite = false;
    data_->path = QPainterPath();
    return Ok;
}

// Writes the four overloads of one set operation. A null path or region records InvalidParameter
// and leaves the area as it was. The Region overload copies the other data first because the
// argument may be this same region, which Combine would otherwise change while reading it.
#define VORBEL_REGION_OPS(Name, Mode)                                    \
    Status Region::Name(const Rect& rect) {                              \
        detail::Combine(*data_, FromRect(detail::ToQRectF(rect)), Mode); \
        return Ok;                                                       \
    }                                                                    \
    Status Region::Name(const RectF& rect) {                             \
        detail::Combine(*data_, FromRect(detail::ToQRectF(rect)), Mode); \
        return Ok;                                                       \
    }                                                                    \
    Status Region::Name(const GraphicsPath* path) {                      \
        if (!path)                                                       \
            return SetStatus(InvalidParameter);                          \
        detail::Combine(*data_, FromPath(path), Mode);                   \
        return Ok;                                                       \
    }                                                                    \
    Status Region::Name(const Region* region) {                          \
        if (!region)                                                     \
            return SetStatus(InvalidParameter);                          \
        const RegionData other = *region->data_;                         \
        detail::Combine(*data_, other, Mode);                            \
        return Ok;                                                       \
    }

VORBEL_REGION_OPS(Intersect, CombineModeIntersect)
VORBEL_REGION_OPS(Union, CombineModeUnion)
VORBEL_REGION_OPS(Xor, CombineModeXor)
VORBEL_REGION_OPS(Exclude, CombineModeExclude)
VORBEL_REGION_OPS(Complement, CombineModeComplement)
#undef VORBEL_REGION_OPS

Status Region::Translate(REAL dx, REAL dy) {
    // An infinite area looks the same wherever it is moved, so it stays infinite; Transform treats
    // it likewise.
    if (!data_->infinite)
        data_->path.translate(dx, dy);
    return Ok;
}

Status Region::Translate(INT dx, INT dy) {
    return Translate(REAL(dx), REAL(dy));
}

Status Region::Transform(const Matrix* matrix) {
    if (!matrix)
        return SetStatus(InvalidParameter);
    // After a rotation a rectangle is usually no longer upright, so later pixel conversions leave
    // the rounding route of ToQRegion for the mask or polygon one.
    if (!data_->infinite)
        data_->path = detail::ToQTransform(*matrix).map(data_->path);
    return Ok;
}

Status Region::GetBounds(RectF* rect, const Graphics*) const {
    if (!rect)
        return SetStatus(InvalidParameter);
    *rect = detail::FromQRectF(detail::PathOf(*data_).boundingRect());
    // An empty area reports a default rectangle, whatever position its path may still hold.
    if (!data_->infinite && data_->path.isEmpty())
        *rect = RectF();
    return Ok;
}

Status Region::GetBounds(Rect* rect, const Graphics* g) const {
    if (!rect)
        return SetStatus(InvalidParameter);
    RectF r;
    GetBounds(&r, g);
    // Rounds outwards so that the whole area is enclosed: 0.4 to 2.6 gives x = 0 and width 3.
    // ToQRegion rounds to the nearest pixel instead, so the two can differ.
    const QRect aligned = detail::ToQRectF(r).toAlignedRect();
    *rect = Rect(aligned.x(), aligned.y(), aligned.width(), aligned.height());
    return Ok;
}

HRGN Region::GetHRGN(const Graphics*) const {
    if (data_->infinite)
        return nullptr;
    auto* gdi = new GdiRegion();
    // An empty area still gets a handle, to an empty region, so null means infinite and nothing
    // else.
    gdi->region = detail::ToQRegion(data_->path);
    return gdi;
}

BOOL Region::IsEmpty(const Graphics*) const {
    if (data_->infinite)
        return FALSE;
    // A path with elements but no width or height, such as a single straight line along an axis,
    // counts as empty too.
    const QRectF b = data_->path.boundingRect();
    return data_->path.isEmpty() || b.width() <= 0 || b.height() <= 0 ? TRUE : FALSE;
}

BOOL Region::IsInfinite(const Graphics*) const {
    return data_->infinite ? TRUE : FALSE;
}

BOOL Region::IsVisible(INT x, INT y, const Graphics*) const {
    // The pixel at (x, y) is inside when its centre is.
    return data_->infinite || data_->path.contains(QPointF(x + 0.5, y + 0.5)) ? TRUE : FALSE;
}
BOOL Region::IsVisible(const Point& point, const Graphics* g) const {
    return IsVisible(point.X, point.Y, g);
}
BOOL Region::IsVisible(REAL x, REAL y, const Graphics*) const {
    // A tiny nudge inwards makes the right and bottom edges fall outside and the left and top ones inside.
    return data_->infinite || data_->path.contains(QPointF(x + 1e-4, y + 1e-4)) ? TRUE : FALSE;
}
BOOL Region::IsVisible(const PointF& point, const Graphics* g) const {
    return IsVisible(point.X, point.Y, g);
}
// A rectangle without size is never visible, not even in an infinite region; otherwise any overlap
// is enough.
BOOL Region::IsVisible(const RectF& rect, const Graphics*) const {
    if (rect.Width <= 0 || rect.Height <= 0)
        return FALSE;
    return data_->infinite || data_->path.intersects(detail::ToQRectF(rect)) ? TRUE : FALSE;
}
BOOL Region::IsVisible(REAL x, REAL y, REAL w, REAL h, const Graphics* g) const {
    return IsVisible(RectF(x, y, w, h), g);
}
BOOL Region::IsVisible(const Rect& rect, const Graphics* g) const {
    return IsVisible(RectF(REAL(rect.X), REAL(rect.Y), REAL(rect.Width), REAL(rect.Height)), g);
}
BOOL Region::IsVisible(INT x, INT y, INT w, INT h, const Graphics* g) const {
    return IsVisible(Rect(x, y, w, h), g);
}

BOOL Region::Equals(const Region* region, const Graphics*) const {
    if (!region)
        return FALSE;
    // When either side is infinite, the two are equal only if both are.
    if (data_->infinite || region->data_->infinite)
        return data_->infinite == region->data_->infinite;
    // Finite areas are compared as pixels, so rectangles from 0 to 10 and from 0.2 to 10.3 are
    // equal: both round to the same edges.
    return detail::ToQRegion(data_->path) == detail::ToQRegion(region->data_->path) ? TRUE : FALSE;
}

UINT Region::GetRegionScansCount(const Matrix* matrix) const {
    return UINT(Scans(*data_, matrix).rectCount());
}

// count is only written, never read as a capacity. The array must therefore hold as many entries
// as GetRegionScansCount returns for the same matrix; a null rects just obtains the count.
Status Region::GetRegionScans(const Matrix* matrix, RectF* rects, INT* count) const {
    if (!count)
        return SetStatus(InvalidParameter);
    *count = CopyScans(Scans(*data_, matrix), rects, [](const QRect& r) {
        return RectF(REAL(r.x()), REAL(r.y()), REAL(r.width()), REAL(r.height()));
    });
    return Ok;
}

Status Region::GetRegionScans(const Matrix* matrix, Rect* rects, INT* count) const {
    if (!count)
        return SetStatus(InvalidParameter);
    *count = CopyScans(Scans(*data_, matrix), rects,
                       [](const QRect& r) { return Rect(r.x(), r.y(), r.width(), r.height()); });
    return Ok;
}

// Reading the status resets it to Ok, so each failure is reported once.
Status Region::GetLastStatus() const {
    Status s = lastResult_;
    lastResult_ = Ok;
    return s;
}

}  // namespace Gdiplus
