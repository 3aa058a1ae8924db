// CRgn: a region as the framework wraps it. Combining into a wrapper that has no region yet creates one first.
#pragma once

#include "platform/gdi/GdiObject.h"

// Keeps a region handle in the base class and forwards to the global region functions of the same
// names. The Create methods hand a new region to Attach and return its result. Methods that write
// a result into a region call EnsureRegion first, while the queries and OffsetRgn pass the handle
// on as it is, even when it is null.
class CRgn : public CGdiObject {
public:
    CRgn() = default;

    BOOL CreateRectRgn(int left, int top, int right, int bottom) {
        return Attach(::CreateRectRgn(left, top, right, bottom));
    }
    BOOL CreateRectRgnIndirect(const RECT* rect) { return Attach(::CreateRectRgnIndirect(rect)); }
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
        return Attach(::CreateRoundRectRgn(left, top, right, bottom, ellipseWidth, ellipseHeight));
    }
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom) {
        return Attach(::CreateEllipticRgn(left, top, right, bottom));
    }
    BOOL CreateEllipticRgnIndirect(const RECT* rect) { return Attach(::CreateEllipticRgnIndirect(rect)); }
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode) {
        return Attach(::CreatePolygonRgn(points, count, fillMode));
    }
    BOOL CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode) {
        return Attach(::CreatePolyPolygonRgn(points, counts, polygons, fillMode));
    }

    // Either operand may be this wrapper: the handles are read after EnsureRegion, so a wrapper
    // that had no region takes part as an empty one.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode) {
        EnsureRegion();
        return ::CombineRgn(m_hObject, a ? a->m_hObject : nullptr, b ? b->m_hObject : nullptr, mode);
    }
    // RGN_COPY reads the first source alone, so the second is null.
    int CopyRgn(const CRgn* source) {
        EnsureRegion();
        return ::CombineRgn(m_hObject, source ? source->m_hObject : nullptr, nullptr, RGN_COPY);
    }
    BOOL EqualRgn(const CRgn* other) const { return other && ::EqualRgn(m_hObject, other->m_hObject); }
    int OffsetRgn(int dx, int dy) { return ::OffsetRgn(m_hObject, dx, dy); }
    int OffsetRgn(POINT p) { return ::OffsetRgn(m_hObject, p.x, p.y); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(m_hObject, x, y); }
    BOOL PtInRegion(POINT p) const { return ::PtInRegion(m_hObject, p.x, p.y); }
    BOOL RectInRegion(const RECT* rect) const { return ::RectInRegion(m_hObject, rect); }
    int GetRgnBox(LPRECT rect) const { return ::GetRgnBox(m_hObject, rect); }
    void SetRectRgn(int left, int top, int right, int bottom) {
        EnsureRegion();
        ::SetRectRgn(m_hObject, left, top, right, bottom);
    }
    void SetRectRgn(const RECT* rect) {
        // A null rectangle leaves the wrapper as it was, without creating a region.
        if (rect)
            SetRectRgn(rect->left, rect->top, rect->right, rect->bottom);
    }

    operator HRGN() const { return m_hObject; }  // NOLINT
    static CRgn* FromHandle(HRGN region) { return dynamic_cast<CRgn*>(CGdiObject::FromHandle(region)); }

private:
    void EnsureRegion() {
        // The global functions need an existing destination to write to; its empty area is then
        // replaced by their result. A region already held keeps its handle.
        if (!m_hObject)
            CreateRectRgn(0, 0, 0, 0);
    }
};
