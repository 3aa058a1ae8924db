// A drawing surface of the GDI+ interface, on a device context (drawing through the context's painter, origin and
// clip) or on a picture. Coordinates are world units: the world transform, then the page unit and scale, lead to
// device pixels. With PixelOffsetModeNone or Default, antialiased drawing puts pixel centres on integer coordinates
// as the platform does; PixelOffsetModeHalf (or HighQuality) puts them on half coordinates.
#pragma once

#include <memory>

#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/Font.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/ImageAttributes.h"
#include "platform/gdiplus/Matrix.h"
#include "platform/gdiplus/Pen.h"
#include "platform/gdiplus/Region.h"
#include "platform/gdiplus/StringFormat.h"

namespace Gdiplus {

namespace detail {
// Declared but not defined here, so code including this header doesn't depend on the layout of the
// drawing state behind data_.
struct GraphicsData;
// Must be declared before the class: the qualified friend declaration at its end can only name a
// type already known in detail.
struct Access;
}  // namespace detail

// Holds the drawing state behind one pointer, so settings such as transform, clip and smoothing
// last from call to call. Drawing and setting calls report by Status instead of throwing.
class Graphics {
public:
    // The From functions hand back a raw pointer that the caller owns and must delete.
    static Graphics* FromHDC(HDC hdc);
    static Graphics* FromHDC(HDC hdc, HANDLE hdevice);
    static Graphics* FromHWND(HWND hwnd, BOOL icm = FALSE);
    static Graphics* FromImage(Image* image);

    // The one-argument constructors are explicit, so a handle or picture pointer doesn't silently
    // become a temporary Graphics. A bare nullptr fits the HDC, HWND and Image forms equally well
    // and won't compile without a cast.
    explicit Graphics(HDC hdc);
    Graphics(HDC hdc, HANDLE hdevice);
    // Draws into the window's client area through a client device context released with the graphics.
    explicit Graphics(HWND hwnd, BOOL icm = FALSE);
    explicit Graphics(Image* image);
    // Has to be defined where GraphicsData is complete, because destroying the unique_ptr deletes
    // it. Defaulting it in this header would break callers that see just the forward declaration.
    ~Graphics();
    // Two copies would contend for one surface and its state. Declaring the copy operations also
    // keeps the compiler from supplying moves, so pass a Graphics by pointer or reference.
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    VOID Flush(FlushIntention intention = FlushIntentionFlush);
    // The device context drawn on, or for a picture a memory context on it until ReleaseHDC.
    HDC GetHDC();
    // Pairs with GetHDC and takes the handle that call returned. Don't draw through this object
    // between the two calls; finish the GDI work and release first.
    VOID ReleaseHDC(HDC hdc);

    // The origin shifts the pattern of hatch brushes, not the coordinates of shapes.
    Status SetRenderingOrigin(INT x, INT y);
    Status GetRenderingOrigin(INT* x, INT* y) const;
    // SourceOver blends with what is there, SourceCopy replaces it, alpha included. Red at alpha
    // 128 over opaque white gives about (255, 127, 127) with SourceOver, but leaves
    // half-transparent red with SourceCopy.
    Status SetCompositingMode(CompositingMode compositingMode);
    CompositingMode GetCompositingMode() const;
    Status SetCompositingQuality(CompositingQuality compositingQuality);
    CompositingQuality GetCompositingQuality() const;
    Status SetTextRenderingHint(TextRenderingHint newMode);
    TextRenderingHint GetTextRenderingHint() const;
    Status SetTextContrast(UINT contrast);
    UINT GetTextContrast() const;
    InterpolationMode GetInterpolationMode() const;
    Status SetInterpolationMode(InterpolationMode interpolationMode);
    SmoothingMode GetSmoothingMode() const;
    // Governs the edges of lines and shapes; text follows the text rendering hint instead.
    Status SetSmoothingMode(SmoothingMode smoothingMode);
    PixelOffsetMode GetPixelOffsetMode() const;
    // Example with antialiasing, filling x from 0 to 10: with centres on integers, pixel 0 spans
    // -0.5 to 0.5, so pixels 0 and 10 are each half covered. With centres on halves, pixel 0 spans
    // 0 to 1 and pixels 0 to 9 are fully covered.
    Status SetPixelOffsetMode(PixelOffsetMode pixelOffsetMode);

    Status SetTransform(const Matrix* matrix);
    Status ResetTransform();
    // Prepend applies the new matrix to points before the existing transform, Append after it.
    // After TranslateTransform(10, 0), a prepended ScaleTransform(2, 2) takes x = 5 to 5 * 2 + 10
    // = 20; appended, it gives (5 + 10) * 2 = 30.
    Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    // The angle is in degrees, and positive turns look clockwise because y grows downwards.
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    Status GetTransform(Matrix* matrix) const;
    Status SetPageUnit(Unit unit);
    // Multiplies the page unit. With UnitInch at 96 dpi and a scale of 0.5, a length of 2 becomes
    // 2 * 0.5 * 96 = 96 pixels.
    Status SetPageScale(REAL scale);
    Unit GetPageUnit() const;
    REAL GetPageScale() const;
    REAL GetDpiX() const;
    REAL GetDpiY() const;
    // Converts the array in place, so keep a copy if the old values are still needed. The
    // destination space comes before the source space, which is easy to swap by mistake.
    Status TransformPoints(CoordinateSpace destSpace, CoordinateSpace srcSpace, PointF* pts, INT count) const;
    Status TransformPoints(CoordinateSpace destSpace, CoordinateSpace srcSpace, Point* pts, INT count) const;
    // The colour is both input and output: the call replaces it with the nearest one.
    Status GetNearestColor(Color* color) const;

    // Coordinates must be all REAL or all INT. Mixing int and float arguments, or passing double
    // literals, leaves the compiler no better overload and the call is ambiguous.
    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawLine(const Pen* pen, const PointF& pt1, const PointF& pt2);
    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
    Status DrawLine(const Pen* pen, const Point& pt1, const Point& pt2);
    // Joins consecutive points without closing the figure: 4 points give 3 segments.
    Status DrawLines(const Pen* pen, const PointF* points, INT count);
    Status DrawLines(const Pen* pen, const Point* points, INT count);
    // The rectangle bounds the whole ellipse, not just the arc. Angles are in degrees, clockwise
    // from the positive x axis: start 0 and sweep 90 run from the rightmost point to the bottom.
    Status DrawArc(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status DrawArc(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle);
    Status DrawArc(const Pen* pen, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
    Status DrawArc(const Pen* pen, const Rect& rect, REAL startAngle, REAL sweepAngle);
    Status DrawBezier(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4);
    Status DrawBezier(const Pen* pen, const PointF& pt1, const PointF& pt2, const PointF& pt3, const PointF& pt4);
    Status DrawBezier(const Pen* pen, INT x1, INT y1, INT x2, INT y2, INT x3, INT y3, INT x4, INT y4);
    Status DrawBezier(const Pen* pen, const Point& pt1, const Point& pt2, const Point& pt3, const Point& pt4);
    // Curves share end points, so the count must be 3n + 1: 4 points make one curve, 7 make two,
    // with the fourth point ending the first and starting the second.
    Status DrawBeziers(const Pen* pen, const PointF* points, INT count);
    Status DrawBeziers(const Pen* pen, const Point* points, INT count);
    // The pen is centred on the outline, so the right and bottom edges lie at x + width and y +
    // height. A one-pixel outline of width 10 touches 11 columns, where a plain fill covers 10.
    Status DrawRectangle(const Pen* pen, const RectF& rect);
    Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawRectangle(const Pen* pen, const Rect& rect);
    Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);
    Status DrawRectangles(const Pen* pen, const RectF* rects, INT count);
    Status DrawRectangles(const Pen* pen, const Rect* rects, INT count);
    Status DrawEllipse(const Pen* pen, const RectF& rect);
    Status DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawEllipse(const Pen* pen, const Rect& rect);
    Status DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height);
    // Adds to the arc the two straight lines joining its ends to the ellipse's centre.
    Status DrawPie(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle);
    Status DrawPie(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status DrawPie(const Pen* pen, const Rect& rect, REAL startAngle, REAL sweepAngle);
    Status DrawPie(const Pen* pen, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
    // Joins the last point back to the first, so the first needn't be repeated.
    Status DrawPolygon(const Pen* pen, const PointF* points, INT count);
    Status DrawPolygon(const Pen* pen, const Point* points, INT count);
    Status DrawPath(const Pen* pen, const GraphicsPath* path);
    // The spline passes through the points given. Tension 0 gives straight segments, and larger
    // values bend the curve more.
    Status DrawCurve(const Pen* pen, const PointF* points, INT count, REAL tension = 0.5f);
    Status DrawCurve(const Pen* pen, const Point* points, INT count, REAL tension = 0.5f);
    Status DrawClosedCurve(const Pen* pen, const PointF* points, INT count, REAL tension = 0.5f);
    Status DrawClosedCurve(const Pen* pen, const Point* points, INT count, REAL tension = 0.5f);

    // Sets every pixel inside the clip to the colour, alpha included.
    Status Clear(const Color& color);
    Status FillRectangle(const Brush* brush, const RectF& rect);
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangle(const Brush* brush, const Rect& rect);
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillRectangles(const Brush* brush, const RectF* rects, INT count);
    Status FillRectangles(const Brush* brush, const Rect* rects, INT count);
    // The fill mode matters where the outline crosses itself. In a five-pointed star drawn in one
    // stroke, the middle is enclosed twice: Alternate leaves it empty, Winding fills it.
    Status FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode fillMode = FillModeAlternate);
    Status FillPolygon(const Brush* brush, const Point* points, INT count, FillMode fillMode = FillModeAlternate);
    Status FillEllipse(const Brush* brush, const RectF& rect);
    Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillEllipse(const Brush* brush, const Rect& rect);
    Status FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillPie(const Brush* brush, const RectF& rect, REAL startAngle, REAL sweepAngle);
    Status FillPie(const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status FillPie(const Brush* brush, const Rect& rect, REAL startAngle, REAL sweepAngle);
    Status FillPie(const Brush* brush, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
    // Takes no fill mode because the path carries its own.
    Status FillPath(const Brush* brush, const GraphicsPath* path);
    Status FillClosedCurve(const Brush* brush, const PointF* points, INT count, FillMode fillMode = FillModeAlternate,
                           REAL tension = 0.5f);
    Status FillClosedCurve(const Brush* brush, const Point* points, INT count, FillMode fillMode = FillModeAlternate,
                           REAL tension = 0.5f);
    Status FillRegion(const Brush* brush, const Region* region);

    // A length of -1 means the string ends at its null character; otherwise it counts WCHAR units,
    // not bytes.
    Status DrawString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                      const StringFormat* stringFormat, const Brush* brush);
    Status DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin, const Brush* brush);
    Status DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                      const StringFormat* stringFormat, const Brush* brush);
    // A layout rectangle of zero width or height does not limit that direction.
    Status MeasureString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                         const StringFormat* stringFormat, RectF* boundingBox, INT* codepointsFitted = nullptr,
                         INT* linesFilled = nullptr) const;
    Status MeasureString(const WCHAR* string, INT length, const Font* font, const SizeF& layoutRectSize,
                         const StringFormat* stringFormat, SizeF* size, INT* codepointsFitted = nullptr,
                         INT* linesFilled = nullptr) const;
    Status MeasureString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                         const StringFormat* stringFormat, RectF* boundingBox) const;
    Status MeasureString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                         RectF* boundingBox) const;
    Status MeasureString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                         RectF* boundingBox) const;
    // One region per measurable character range of the format: the boxes of the range's characters.
    Status MeasureCharacterRanges(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                                  const StringFormat* stringFormat, INT regionCount, Region* regions) const;

    Status DrawCachedBitmap(CachedBitmap* cb, INT x, INT y);
    // Pictures draw at their pixel size, whatever resolution they carry.
    Status DrawImage(Image* image, const PointF& point);
    Status DrawImage(Image* image, REAL x, REAL y);
    Status DrawImage(Image* image, const RectF& rect);
    Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
    Status DrawImage(Image* image, const Point& point);
    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, const Rect& rect);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    // Three points: where the picture's top-left, top-right and bottom-left corners go.
    Status DrawImage(Image* image, const PointF* destPoints, INT count);
    // The fourth corner follows from the other three as top-right + bottom-left - top-left.
    // Corners (0, 0), (10, 0) and (5, 10) put it at (15, 10), so the picture can be sheared or
    // rotated.
    Status DrawImage(Image* image, const Point* destPoints, INT count);
    Status DrawImage(Image* image, REAL x, REAL y, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight, Unit srcUnit);
    Status DrawImage(Image* image, INT x, INT y, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit srcUnit);
    // Stretches the source part to the destination: a 10 by 10 source in a 20 by 20 rectangle is
    // doubled. The callback can stop the drawing by returning TRUE, and callbackData is handed to
    // it unchanged.
    Status DrawImage(Image* image, const RectF& destRect, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                     Unit srcUnit, const ImageAttributes* imageAttributes = nullptr, DrawImageAbort callback = nullptr,
                     VOID* callbackData = nullptr);
    Status DrawImage(Image* image, const Rect& destRect, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit srcUnit,
                     const ImageAttributes* imageAttributes = nullptr, DrawImageAbort callback = nullptr,
                     VOID* callbackData = nullptr);
    Status DrawImage(Image* image, const PointF* destPoints, INT count, REAL srcx, REAL srcy, REAL srcwidth,
                     REAL srcheight, Unit srcUnit, const ImageAttributes* imageAttributes = nullptr,
                     DrawImageAbort callback = nullptr, VOID* callbackData = nullptr);
    Status DrawImage(Image* image, const Point* destPoints, INT count, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                     Unit srcUnit, const ImageAttributes* imageAttributes = nullptr, DrawImageAbort callback = nullptr,
                     VOID* callbackData = nullptr);
    Status DrawImage(Image* image, const RectF& destRect, const RectF& sourceRect, Unit srcUnit,
                     const ImageAttributes* imageAttributes = nullptr);

    // The mode says how the new area joins the current clip. With a clip over x 0 to 10 and a new
    // area over 5 to 15, Intersect leaves 5 to 10, Union 0 to 15, Exclude 0 to 5 and Replace 5 to
    // 15.
    Status SetClip(const Graphics* g, CombineMode combineMode = CombineModeReplace);
    Status SetClip(const RectF& rect, CombineMode combineMode = CombineModeReplace);
    Status SetClip(const Rect& rect, CombineMode combineMode = CombineModeReplace);
    Status SetClip(const GraphicsPath* path, CombineMode combineMode = CombineModeReplace);
    Status SetClip(const Region* region, CombineMode combineMode = CombineModeReplace);
    // The GDI region is in device pixels.
    Status SetClip(HRGN hRgn, CombineMode combineMode = CombineModeReplace);
    Status IntersectClip(const RectF& rect);
    Status IntersectClip(const Rect& rect);
    Status IntersectClip(const Region* region);
    Status ExcludeClip(const RectF& rect);
    Status ExcludeClip(const Rect& rect);
    Status ExcludeClip(const Region* region);
    // Makes the clip infinite again instead of empty, so drawing is limited by the surface alone.
    Status ResetClip();
    Status TranslateClip(REAL dx, REAL dy);
    Status TranslateClip(INT dx, INT dy);
    Status GetClip(Region* region) const;
    Status GetClipBounds(RectF* rect) const;
    Status GetClipBounds(Rect* rect) const;
    BOOL IsClipEmpty() const;
    // Unlike GetClipBounds, this also takes in the limits of the surface, so the result stays
    // finite when no clip is set.
    Status GetVisibleClipBounds(RectF* rect) const;
    Status GetVisibleClipBounds(Rect* rect) const;
    BOOL IsVisibleClipEmpty() const;
    BOOL IsVisible(INT x, INT y) const;
    BOOL IsVisible(const Point& point) const;
    BOOL IsVisible(INT x, INT y, INT width, INT height) const;
    BOOL IsVisible(const Rect& rect) const;
    BOOL IsVisible(REAL x, REAL y) const;
    BOOL IsVisible(const PointF& point) const;
    BOOL IsVisible(REAL x, REAL y, REAL width, REAL height) const;
    BOOL IsVisible(const RectF& rect) const;

    // Returns a token for Restore. States nest: after a = Save() and b = Save(), Restore(a) also
    // discards b, so restore in reverse order or go straight to the outer token.
    GraphicsState Save() const;
    Status Restore(GraphicsState gstate);
    GraphicsContainer BeginContainer();
    // Starts a container whose transform maps srcrect onto dstrect: a source 100 wide and a
    // destination 200 wide double x lengths inside it. Close it by passing the returned token to
    // EndContainer.
    GraphicsContainer BeginContainer(const RectF& dstrect, const RectF& srcrect, Unit unit);
    GraphicsContainer BeginContainer(const Rect& dstrect, const Rect& srcrect, Unit unit);
    Status EndContainer(GraphicsContainer state);

    Status GetLastStatus() const;

private:
    // Private, so an object not yet bound to a surface can be made just by members and by
    // detail::Access.
    Graphics();
    // Passes the status through, so a method can end with return SetStatus(...). Only failures are
    // stored: after InvalidParameter, a later Ok is returned to its caller but leaves
    // InvalidParameter in lastResult_.
    Status SetStatus(Status s) const {
        if (s != Ok)
            lastResult_ = s;
        return s;
    }

    // Sole owner of the drawing state. Constness stops at the pointer, so const methods such as
    // Save can still change what it points to.
    std::unique_ptr<detail::GraphicsData> data_;
    // Mutable so that const methods, such as the measuring and query calls, can record a failure
    // through SetStatus.
    mutable Status lastResult_ = Ok;
    // Gives detail::Access the private constructor, data_ and SetStatus without making them
    // public.
    friend struct detail::Access;
};

}  // namespace Gdiplus
