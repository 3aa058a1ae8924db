// CDC: the framework's device context. It owns its HDC (the destructor deletes it) unless it was made by FromHandle
// or by one of the window DCs. SelectObject hands back the previous object as a wrapper: the one attached to the
// handle, else a temporary wrapper that lives as long as this CDC.
#pragma once

#include <memory>
#include <unordered_map>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObject.h"
#include "platform/base/Geometry.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/Rgn.h"
#include "platform/base/String.h"

// Most methods pass m_hDC straight to the API function of the same name. The added work lies in
// ownership and in wrapping: Attach and Detach keep the handle map in step, while Select and Wrap
// turn wrappers into handles and back. Pointers returned by SelectObject and the GetCurrent
// methods may be temporaries, so do not delete them or keep them beyond Detach or the end of this
// CDC.
class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    // Copying is barred because two wrappers holding one HDC would both delete it.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    operator HDC() const { return m_hDC; }  // NOLINT: implicit like the framework's
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC dc);
    // Hands the HDC to the caller, who must then delete or release it. It also destroys the
    // temporary object wrappers, so select the old objects back before calling it.
    HDC Detach();
    // Returns null for a null handle, the attached wrapper if there is one, else a temporary for
    // the calling thread that lasts until DeleteTempMap. The result is not the caller's to delete.
    static CDC* FromHandle(HDC dc);
    static void DeleteTempMap();

    // A null dc is passed on as a null handle. If creation fails, Attach gets null and returns
    // FALSE, so the result tells whether there is a DC to draw on.
    BOOL CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }
    BOOL DeleteDC();
    // Reports the public flag as it was last set; attaching or creating a DC does not change it.
    BOOL IsPrinting() const { return m_bPrinting; }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    int SaveDC() { return ::SaveDC(m_hDC); }
    // Takes the number that SaveDC returned. Pairing the two undoes a run of attribute, clip and
    // selection changes without tracking each one.
    BOOL RestoreDC(int savedDc) { return ::RestoreDC(m_hDC, savedDc); }

    // ---- Objects ----
    CFont* SelectObject(CFont* font) { return Wrap<CFont>(Select(font)); }
    // Keep the returned pen and select it back before the new one is destroyed, since a DC must
    // not be left with a deleted object selected. Passing null changes nothing and returns null.
    CPen* SelectObject(CPen* pen) { return Wrap<CPen>(Select(pen)); }
    CBrush* SelectObject(CBrush* brush) { return Wrap<CBrush>(Select(brush)); }
    CBitmap* SelectObject(CBitmap* bitmap) { return Wrap<CBitmap>(Select(bitmap)); }
    // The overload follows the static type of the pointer. A region held as a CGdiObject*
    // therefore comes here and not to the clip version below.
    CGdiObject* SelectObject(CGdiObject* object) { return Wrap<CGdiObject>(Select(object)); }
    // Selecting a region sets the clip, so this returns the kind of the resulting region and not
    // the previous object. A null region removes the clip, unlike the null pen or brush, which is
    // ignored.
    int SelectObject(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? region->m_hObject : nullptr); }
    // Works on raw handles and makes no wrapper, so the previous handle stays usable after this
    // CDC is gone.
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    // The previous object can be of any kind, depending on the index, so it comes back as the base
    // class. Cast it or hand it to the CGdiObject overload to restore it.
    CGdiObject* SelectStockObject(int index) {
        return Wrap<CGdiObject>(::SelectObject(m_hDC, ::GetStockObject(index)));
    }
    // Yields null if the current font's handle is wrapped by an object that is not a CFont; the
    // other GetCurrent methods behave likewise for their classes.
    CFont* GetCurrentFont() { return Wrap<CFont>(::GetCurrentObject(m_hDC, OBJ_FONT)); }
    CPen* GetCurrentPen() { return Wrap<CPen>(::GetCurrentObject(m_hDC, OBJ_PEN)); }
    CBrush* GetCurrentBrush() { return Wrap<CBrush>(::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
    CBitmap* GetCurrentBitmap() { return Wrap<CBitmap>(::GetCurrentObject(m_hDC, OBJ_BITMAP)); }

    // ---- Attributes ----
    COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
    UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
    int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
    int GetROP2() const { return ::GetROP2(m_hDC); }
    int SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
    int GetPolyFillMode() const { return ::GetPolyFillMode(m_hDC); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    CPoint SetBrushOrg(int x, int y) {
        // Starts at zero so that a failed call returns (0, 0) and not stray values. The other
        // origin and position methods do the same, so (0, 0) alone does not prove success.
        POINT old{0, 0};
        ::SetBrushOrgEx(m_hDC, x, y, &old);
        return old;
    }
    CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }

    // ---- Coordinates ----
    CPoint SetWindowOrg(int x, int y) {
        POINT old{0, 0};
        ::SetWindowOrgEx(m_hDC, x, y, &old);
        return old;
    }
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    // Returns the origin from before the move: from (10, 0), an offset of (5, 0) returns (10, 0)
    // and leaves the origin at (15, 0).
    CPoint OffsetWindowOrg(int dx, int dy) {
        POINT old{0, 0};
        ::OffsetWindowOrgEx(m_hDC, dx, dy, &old);
        return old;
    }
    CPoint GetWindowOrg() const {
        POINT p{0, 0};
        ::GetWindowOrgEx(m_hDC, &p);
        return p;
    }
    CPoint SetViewportOrg(int x, int y) {
        POINT old{0, 0};
        ::SetViewportOrgEx(m_hDC, x, y, &old);
        return old;
    }
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy) {
        POINT old{0, 0};
        ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
        return old;
    }
    CPoint GetViewportOrg() const {
        POINT p{0, 0};
        ::GetViewportOrgEx(m_hDC, &p);
        return p;
    }
    void LPtoDP(LPPOINT points, int count = 1) const { ::LPtoDP(m_hDC, points, count); }
    // Treats the rect as two points, so {1, 2, 3, 4} is converted as (1, 2) and (3, 4). If the
    // mapping flips an axis, left can end up greater than right; normalise before relying on the
    // order.
    void LPtoDP(LPRECT rect) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(rect), 2); }
    void DPtoLP(LPPOINT points, int count = 1) const { ::DPtoLP(m_hDC, points, count); }
    void DPtoLP(LPRECT rect) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(rect), 2); }

    // ---- Clipping ----
    int GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }
    int SelectClipRgn(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? region->m_hObject : nullptr); }
    // The mode says how the region is combined with the present clip, whereas the overload above
    // replaces it.
    int SelectClipRgn(CRgn* region, int mode) {
        return ::ExtSelectClipRgn(m_hDC, region ? region->m_hObject : nullptr, mode);
    }
    int ExcludeClipRect(int left, int top, int right, int bottom) {
        return ::ExcludeClipRect(m_hDC, left, top, right, bottom);
    }
    // The rect's fields are read here, so it must not be null. The same holds for the other
    // overloads that split a rect into four numbers.
    int ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    // The clip can shrink but not grow through this call, so wrap it in SaveDC and RestoreDC if
    // later drawing needs the wider area.
    int IntersectClipRect(int left, int top, int right, int bottom) {
        return ::IntersectClipRect(m_hDC, left, top, right, bottom);
    }
    int IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    int OffsetClipRgn(int dx, int dy) { return ::OffsetClipRgn(m_hDC, dx, dy); }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    BOOL PtVisible(POINT p) const { return ::PtVisible(m_hDC, p.x, p.y); }
    BOOL RectVisible(LPCRECT rect) const { return ::RectVisible(m_hDC, rect); }

    // ---- Blits ----
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop) {
        // A null src becomes a null source handle, which suits raster operations that read no
        // source, such as a plain fill with the brush.
        return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xSrc, ySrc, rop);
    }
    // Source and destination sizes are separate, and where they differ the mode set by
    // SetStretchBltMode governs how pixels are combined.
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                    DWORD rop) {
        return ::StretchBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xSrc, ySrc, srcWidth, srcHeight,
                            rop);
    }
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop) { return ::PatBlt(m_hDC, x, y, width, height, rop); }
    BOOL AlphaBlend(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                    BLENDFUNCTION blend) {
        return ::AlphaBlend(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xSrc, ySrc, srcWidth, srcHeight,
                            blend);
    }
    BOOL TransparentBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                        UINT transparentColor) {
        return ::TransparentBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xSrc, ySrc, srcWidth, srcHeight,
                                transparentColor);
    }

    // ---- Shapes ----
    void FillRect(LPCRECT rect, CBrush* brush) { ::FillRect(m_hDC, rect, brush ? brush->m_hObject : nullptr); }
    void FrameRect(LPCRECT rect, CBrush* brush) { ::FrameRect(m_hDC, rect, brush ? brush->m_hObject : nullptr); }
    void InvertRect(LPCRECT rect) { ::InvertRect(m_hDC, rect); }
    // Fills with a colour through the background colour, which keeps that colour afterwards.
    void FillSolidRect(LPCRECT rect, COLORREF color);
    // Takes a width and height, not a right and bottom edge. Draw3dRect passes -1 for one of them
    // to fill a line on the inner side of the given edge.
    void FillSolidRect(int x, int y, int width, int height, COLORREF color);
    // The two colours swap the look: a light top left with a dark bottom right appears raised, the
    // reverse sunken. The background colour is left at bottomRight, the last one filled.
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight);
    // Takes edges, unlike FillSolidRect: the span from 10 to 30 is given as left 10 and right 30,
    // not as 10 and a width of 20.
    BOOL Rectangle(int left, int top, int right, int bottom) { return ::Rectangle(m_hDC, left, top, right, bottom); }
    BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
        return ::RoundRect(m_hDC, left, top, right, bottom, ellipseWidth, ellipseHeight);
    }
    // The point carries the corner ellipse's size, with x as its width and y as its height.
    BOOL RoundRect(LPCRECT r, POINT ellipse) {
        return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, ellipse.x, ellipse.y);
    }
    BOOL Ellipse(int left, int top, int right, int bottom) { return ::Ellipse(m_hDC, left, top, right, bottom); }
    BOOL Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
    BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
    BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
    // Returns the position from before the move, so a caller can put it back after drawing.
    CPoint MoveTo(int x, int y) {
        POINT old{0, 0};
        ::MoveToEx(m_hDC, x, y, &old);
        return old;
    }
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    // Starts from the current position and moves it to the end point, so successive calls draw a
    // connected path after one MoveTo.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return ::LineTo(m_hDC, p.x, p.y); }
    CPoint GetCurrentPosition() const {
        POINT p{0, 0};
        ::GetCurrentPositionEx(m_hDC, &p);
        return p;
    }
    COLORREF SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }
    COLORREF SetPixel(POINT p, COLORREF color) { return ::SetPixel(m_hDC, p.x, p.y, color); }
    BOOL SetPixelV(int x, int y, COLORREF color) { return ::SetPixelV(m_hDC, x, y, color); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT p) const { return ::GetPixel(m_hDC, p.x, p.y); }

    // ---- Regions ----
    BOOL FillRgn(CRgn* region, CBrush* brush) {
        return ::FillRgn(m_hDC, region ? region->m_hObject : nullptr, brush ? brush->m_hObject : nullptr);
    }
    BOOL FrameRgn(CRgn* region, CBrush* brush, int width, int height) {
        return ::FrameRgn(m_hDC, region ? region->m_hObject : nullptr, brush ? brush->m_hObject : nullptr, width,
                          height);
    }
    BOOL InvertRgn(CRgn* region) { return ::InvertRgn(m_hDC, region ? region->m_hObject : nullptr); }
    BOOL PaintRgn(CRgn* region) { return ::PaintRgn(m_hDC, region ? region->m_hObject : nullptr); }

    // ---- Text ----
    BOOL TextOut(int x, int y, LPCWSTR text, int count) { return ::TextOutW(m_hDC, x, y, text, count); }
    // The length comes from the string object, so the text is not cut at an embedded null
    // character.
    BOOL TextOut(int x, int y, const CString& text) { return ::TextOutW(m_hDC, x, y, text, text.GetLength()); }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCWSTR text, UINT count, const INT* dx) {
        return ::ExtTextOutW(m_hDC, x, y, options, rect, text, count, dx);
    }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, const INT* dx) {
        return ::ExtTextOutW(m_hDC, x, y, options, rect, text, static_cast<UINT>(text.GetLength()), dx);
    }
    int DrawText(LPCWSTR text, int count, LPRECT rect, UINT format) {
        return ::DrawTextW(m_hDC, text, count, rect, format);
    }
    int DrawText(const CString& text, LPRECT rect, UINT format) {
        return ::DrawTextW(m_hDC, text, text.GetLength(), rect, format);
    }
    // The text is passed on without a copy, so with DT_MODIFYSTRING the buffer must be writable
    // and have room for an added ellipsis. The CString overload works on a padded copy instead.
    int DrawTextEx(LPWSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params) {
        return ::DrawTextExW(m_hDC, text, count, rect, format, params);
    }
    int DrawTextEx(const CString& text, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params);
    CSize GetTextExtent(LPCWSTR text, int count) const {
        // A failed measurement returns a size of zero, which looks the same as that of an empty
        // text.
        SIZE size{0, 0};
        ::GetTextExtentPoint32W(m_hDC, text, count, &size);
        return size;
    }
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    // Measures on the same handle as GetTextExtent, so the two give equal results here.
    CSize GetOutputTextExtent(LPCWSTR text, int count) const { return GetTextExtent(text, count); }
    CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
    BOOL GetTextExtentExPoint(LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) const {
        return ::GetTextExtentExPointW(m_hDC, text, count, maxExtent, fit, dx, size);
    }
    BOOL GetTextMetrics(LPTEXTMETRIC metrics) const { return ::GetTextMetricsW(m_hDC, metrics); }
    BOOL GetOutputTextMetrics(LPTEXTMETRIC metrics) const { return ::GetTextMetricsW(m_hDC, metrics); }
    // count is the buffer's size in characters, not bytes; the CString overload supplies its own
    // buffer of LF_FACESIZE.
    int GetTextFace(int count, LPWSTR face) const { return ::GetTextFaceW(m_hDC, count, face); }
    int GetTextFace(CString& face) const;

    // ---- Decorations ----
    BOOL DrawFrameControl(LPRECT rect, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, rect, type, state); }
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }
    void DrawFocusRect(LPCRECT rect) { ::DrawFocusRect(m_hDC, rect); }
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
    BOOL DrawIcon(POINT p, HICON icon) { return ::DrawIcon(m_hDC, p.x, p.y, icon); }

    // Null means that nothing is held. Assigning it directly bypasses the handle map, so use
    // Attach and Detach for a DC that this object is to own.
    HDC m_hDC = nullptr;
    // Set together with m_hDC by Attach, Detach and FromHandle. The methods of this class, queries
    // included, work on m_hDC, so changing this one alone does not redirect them.
    HDC m_hAttribDC = nullptr;
    BOOL m_bPrinting = FALSE;

private:
    // A null object leaves the DC as it is and returns null, which Wrap then passes through as a
    // null pointer.
    template <typename T>
    HGDIOBJ Select(T* object) {
        return object ? ::SelectObject(m_hDC, object->m_hObject) : nullptr;
    }
    // Looks for an attached wrapper first, then for one of this CDC's temporaries of the same
    // object type, and otherwise makes a new temporary. Repeated calls for one live object thus
    // give the same pointer.
    CGdiObject* WrapObject(HGDIOBJ object);
    // Returns null when the wrapper is not a T. The selection has already happened by then, so
    // null does not prove that SelectObject failed.
    template <typename T>
    T* Wrap(HGDIOBJ object) {
        return dynamic_cast<T*>(WrapObject(object));
    }

    // Temporaries come from CGdiObject::MakeTemporary and go back through its ReleaseTemporary,
    // not through a plain delete.
    struct TemporaryDeleter {
        void operator()(CGdiObject* object) const;
    };
    struct Temporary {
        DWORD type;  // the kind of object the wrapper was made for
        std::unique_ptr<CGdiObject, TemporaryDeleter> wrapper;
    };
    // Keyed by handle. The wrappers live on the heap, so pointers already handed out survive a
    // rehash; an entry goes when its handle returns with another type, on Detach, or with this
    // CDC.
    std::unordered_map<HGDIOBJ, Temporary> m_temporaries;
};
