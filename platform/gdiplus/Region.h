// Areas of the GDI+ interface, infinite by default, made from rectangles, paths and GDI regions and combined
// with union, intersection, exclusion, exclusive-or and complement. A point is inside when it lies in the area,
// right and bottom edges excluded.
#pragma once

#include <memory>

#include "platform/gdiplus/Matrix.h"

namespace Gdiplus {

namespace detail {
struct RegionData;
struct Access;
}  // namespace detail

class Graphics;
class GraphicsPath;

class Region {
public:
    Region();
    explicit Region(const RectF& rect);
    explicit Region(const Rect& rect);
    explicit Region(const GraphicsPath* path);
    explicit Region(HRGN hRgn);
    ~Region();
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    static Region* FromHRGN(HRGN hRgn);
    Region* Clone() const;

    Status MakeInfinite();
    Status MakeEmpty();
    Status Intersect(const Rect& rect);
    Status Intersect(const RectF& rect);
    Status Intersect(const GraphicsPath* path);
    Status Intersect(const Region* region);
    Status Union(const Rect& rect);
    Status Union(const RectF& rect);
    Status Union(const GraphicsPath* path);
    Status Union(const Region* region);
    Status Xor(const Rect& rect);
    Status Xor(const RectF& rect);
    Status Xor(const GraphicsPath* path);
    Status Xor(const Region* region);
    Status Exclude(const Rect& rect);
    Status Exclude(const RectF& rect);
    Status Exclude(const GraphicsPath* path);
    Status Exclude(const Region* region);
    // Becomes the given area less this one.
    Status Complement(const Rect& rect);
    Status Complement(const RectF& rect);
    Status Complement(const GraphicsPath* path);
    Status Complement(const Region* region);
    Status Translate(REAL dx, REAL dy);
    Status Translate(INT dx, INT dy);
    Status Transform(const Matrix* matrix);

    Status GetBounds(Rect* rect, const Graphics* g) const;
    Status GetBounds(RectF* rect, const Graphics* g) const;
    // A new GDI region the caller deletes; null for an infinite region.
    HRGN GetHRGN(const Graphics* g) const;
    BOOL IsEmpty(const Graphics* g) const;
    BOOL IsInfinite(const Graphics* g) const;
    BOOL IsVisible(INT x, INT y, const Graphics* g = nullptr) const;
    BOOL IsVisible(const Point& point, const Graphics* g = nullptr) const;
    BOOL IsVisible(REAL x, REAL y, const Graphics* g = nullptr) const;
    BOOL IsVisible(const PointF& point, const Graphics* g = nullptr) const;
    BOOL IsVisible(INT x, INT y, INT width, INT height, const Graphics* g) const;
    BOOL IsVisible(const Rect& rect, const Graphics* g = nullptr) const;
    BOOL IsVisible(REAL x, REAL y, REAL width, REAL height, const Graphics* g = nullptr) const;
    BOOL IsVisible(const RectF& rect, const Graphics* g = nullptr) const;
    BOOL Equals(const Region* region, const Graphics* g) const;
    UINT GetRegionScansCount(const Matrix* matrix) const;
    Status GetRegionScans(const Matrix* matrix, RectF* rects, INT* count) const;
    Status GetRegionScans(const Matrix* matrix, Rect* rects, INT* count) const;
    Status GetLastStatus() const;

private:
    Status SetStatus(Status s) const {
        if (s != Ok)
            lastResult_ = s;
        return s;
    }

    std::unique_ptr<detail::RegionData> data_;
    mutable Status lastResult_ = Ok;
    friend struct detail::Access;
};

}  // namespace Gdiplus
