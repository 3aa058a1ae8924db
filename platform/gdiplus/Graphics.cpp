/*
 * Implements the GDI+ drawing surface on QPainter, for a device context, a window or a picture.
 * Settings, transforms and the clip live in one state record that Save copies and Restore puts
 * back. A drawing call checks its arguments, builds a path, text layout or picture mapping in
 * world coordinates, and opens a PaintSession, which prepares the painter from that state and
 * undoes the changes when it ends. Coordinates pass from world to page to device and then through
 * the painter's own base transform, while the clip is already stored in device pixels.
 * GetLastStatus returns the last recorded failure and resets it.
 */
#include <QPainter>
#include <cmath>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdiplus/Internal.h"
#include "platform/gdiplus/TextLayout.h"

namespace Gdiplus {

using detail::Access;
using detail::GraphicsData;
using detail::GraphicsStateData;
using detail::ImageData;
using detail::RegionData;

namespace detail {

QTransform ToQTransform(const Matrix& matrix) {
    REAL m[6];
    matrix.GetElements(m);
    return ToQTransform(m);
}

// Copies the six affine elements and narrows them to REAL; GDI+ matrices have no projective part.
void SetMatrix(Matrix* matrix, const QTransform& t) {
    matrix->SetElements(REAL(t.m11()), REAL(t.m12()), REAL(t.m21()), REAL(t.m22()), REAL(t.dx()), REAL(t.dy()));
}

}  // namespace detail

namespace {

bool Antialiased(SmoothingMode m) {
    return m == SmoothingModeAntiAlias || m == SmoothingModeAntiAlias8x8 || m == SmoothingModeHighQuality;
}

// The remaining offset modes, including the default, place pixel centres on whole coordinates;
// ForShapes and BrushFor correct for that difference.
bool HalfPixel(PixelOffsetMode m) {
    return m == PixelOffsetModeHalf || m == PixelOffsetModeHighQuality;
}

bool TextAntialiased(TextRenderingHint h) {
    return h != TextRenderingHintSingleBitPerPixel && h != TextRenderingHintSingleBitPerPixelGridFit;
}

// Scales page units to pixels, with the same factor on both axes. With inches at 96 dpi and a page
// scale of 0.5, one page unit covers 48 pixels.
QTransform PageTransform(const GraphicsStateData& s, REAL dpi) {
    const qreal f = detail::PixelsPerUnit(s.pageUnit, dpi) * s.pageScale;
    return QTransform::fromScale(f, f);
}

// Transform products carry rounding noise, so a value within a thousandth of a whole number counts
// as whole: 5.0004 does, 5.01 does not.
bool IsIntegral(qreal v) {
    return std::fabs(v - std::round(v)) < 1e-3;
}

// The image that drawing ends up in. DrawPicture compares it with its source to notice a picture
// being drawn into itself.
QImage* TargetImage(const GraphicsData& g) {
    if (g.hdc)
        return platform::detail::TargetOf(g.hdc);
    ImageData* d = Access::Data(g.image);
    return d ? &d->image : nullptr;
}

// One drawing call on the graphics' painter: sets it up, restores it afterwards and reports what was drawn to the
// device context.
class PaintSession {
public:
    // On failure painter_ stays null and status_ holds the reason, so a caller must test the
    // session before using painter(). A picture whose bits are locked is refused with WrongState,
    // as those pixels are on loan to the caller.
    explicit PaintSession(const GraphicsData& g) : g_(g) {
        if (g.hdc) {
            painter_ = platform::detail::PainterFor(g.hdc);
        } else if (ImageData* d = Access::Data(g.image)) {
            if (!d->valid) {
                status_ = InvalidParameter;
                return;
            }
            if (d->locked) {
                status_ = WrongState;
                return;
            }
            painter_ = platform::detail::AcquirePainter(&d->image);
        }
        // Clearing the pointer also tells the destructor that nothing was saved and there is
        // nothing to restore.
        if (!painter_ || !painter_->isActive()) {
            painter_ = nullptr;
            status_ = InvalidParameter;
            return;
        }
        // Paired with the restore in the destructor. The painter may be shared between calls, so
        // each setting below has to come after this line.
        painter_->save();
        // A picture starts from identity with no clip. A device context's painter keeps its
        // transform and clip: the transform becomes base_, and the state's clip is intersected
        // with what is already there.
        if (!g.hdc) {
            painter_->resetTransform();
            painter_->setClipping(false);
        }
        base_ = painter_->transform();
        painter_->setOpacity(1.0);
        painter_->setBackgroundMode(Qt::TransparentMode);
        painter_->setPen(Qt::NoPen);
        painter_->setBrush(Qt::NoBrush);
        // Brushes of this interface are anchored to the world origin, not to a device context's brush origin.
        painter_->setBrushOrigin(0, 0);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform,
                                g.state.interpolation != InterpolationModeNearestNeighbor);
        painter_->setCompositionMode(g.state.compositing == CompositingModeSourceCopy
                                         ? QPainter::CompositionMode_Source
                                         : QPainter::CompositionMode_SourceOver);
        painter_->setRenderHint(QPainter::TextAntialiasing, TextAntialiased(g.state.textHint));
        if (!g.state.clip.infinite) {
            // Clips are pixel-exact on the platform: set without antialiasing.
            painter_->setRenderHint(QPainter::Antialiasing, false);
            painter_->setTransform(base_);
            QRectF rect;
            const QPainterPath& clip = g.state.clip.path;
            // A rectangle on whole pixels takes the simpler rectangular clip. One with an edge at
            // 10.5 changes when rounded, fails the comparison and is clipped as a path.
            if (detail::AsRectangle(clip, &rect) && rect.toRect() == rect) {
                painter_->setClipRect(rect.toRect(), Qt::IntersectClip);
            } else {
                painter_->setClipPath(clip, Qt::IntersectClip);
            }
        }
        // Qt applies the left operand first, so points go through the world transform and then the
        // page. base_ is kept apart because the half-pixel shift has to be inserted between the
        // two.
        worldToDevice_ = g.state.world * PageTransform(g.state, Dpi());
    }

    ~PaintSession() {
        if (!painter_)
            return;
        // The painter is put back before the drawn area is reported. That area is in pixels of the
        // target, so the context's origin is subtracted to express it in the context's own
        // coordinates.
        painter_->restore();
        if (g_.hdc && !dirty_.isEmpty())
            platform::detail::MarkDrawn(g_.hdc, dirty_.translated(-g_.hdc->deviceOrigin));
    }

    explicit operator bool() const { return painter_ != nullptr; }
    Status status() const { return status_; }
    QPainter& painter() { return *painter_; }
    const QTransform& worldToDevice() const { return worldToDevice_; }
    const QTransform& base() const { return base_; }

    // Vertical resolution of the picture, or 96 when there is none. Graphics::GetDpiY follows the
    // same rule, so measured and drawn text agree.
    REAL Dpi() const {
        ImageData* d = Access::Data(g_.image);
        return d ? d->dpiY : 96.0f;
    }

    // Vector drawing: antialiasing as the smoothing mode says, and the platform's pixel centres. Without
    // antialiasing Qt already fills the pixels the platform fills, so only antialiased drawing is shifted.
    void ForShapes() {
        const bool aa = Antialiased(g_.state.smoothing);
        painter_->setRenderHint(QPainter::Antialiasing, aa);
        // BrushFor reads this flag, so ForShapes or ForText has to run before a brush is fetched.
        shifted_ = aa && !HalfPixel(g_.state.pixelOffset);
        const qreal shift = shifted_ ? 0.5 : 0.0;
        // The shift sits after the world and page transforms, so it stays half a device pixel at
        // any zoom.
        painter_->setTransform(worldToDevice_ * QTransform::fromTranslate(shift, shift) * base_);
    }

    // Text takes no half-pixel shift. Like ForShapes, it replaces the painter's transform, so a
    // clip given in world coordinates must be set after it.
    void ForText() {
        shifted_ = false;
        painter_->setTransform(worldToDevice_ * base_);
    }

    // A brush in Qt terms. Gradients are sampled where the platform puts pixel centres: on whole coordinates
    // unless the pixel offset is half.
    QBrush BrushFor(const Brush& brush) const {
        QBrush result = Access::ToQBrush(brush, worldToDevice_);
        const bool gradient = brush.GetType() == BrushTypeLinearGradient || brush.GetType() == BrushTypePathGradient;
        if (gradient && !shifted_ && !HalfPixel(g_.state.pixelOffset) && worldToDevice_.isInvertible()) {
            // Moves the gradient by half a device pixel, expressed in world units: go to device
            // space, shift, come back. With a world scale of 2 the gradient moves by 0.25 units.
            // Coming back needs an inverse, hence the test above.
            result.setTransform(result.transform() * worldToDevice_ * QTransform::fromTranslate(0.5, 0.5) *
                                worldToDevice_.inverted());
        }
        return result;
    }

    // Records a world rectangle (grown by margin world units) as drawn.
    void Mark(const QRectF& world, qreal margin = 0) {
        // The rectangle is mapped to target pixels, rounded outward and widened by one more pixel,
        // so that soft edges fall inside the reported area. Reporting too little would leave stale
        // pixels on screen.
        const QRectF grown = world.adjusted(-margin, -margin, margin, margin);
        dirty_ |= (worldToDevice_ * base_).mapRect(grown).toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    // For callers whose rectangle is already in target pixels, such as Clear, which ignores the
    // world transform.
    void MarkDevice(const QRect& targetRect) { dirty_ |= targetRect; }

private:
    // Held by reference and read again in the destructor, so the graphics data must outlive the
    // session.
    const GraphicsData& g_;
    QPainter* painter_ = nullptr;
    Status status_ = Ok;
    QTransform base_;
    // World to device without base_. Pens and brushes are built against this one, while painting
    // uses it combined with base_.
    QTransform worldToDevice_;
    // One bounding rectangle of all that was marked; two distant marks also cover the space
    // between them.
    QRect dirty_;
    bool shifted_ = false;
};

QPainterPath RectPath(const QRectF& r) {
    QPainterPath p;
    p.addRect(r);
    return p;
}

// Null points give an empty vector. The integer overloads then pass null on to the floating-point
// ones, whose argument check reports it.
template <typename P>
std::vector<PointF> ToPointsF(const P* points, INT count) {
    std::vector<PointF> out;
    for (INT i = 0; points && i < count; ++i)
        out.emplace_back(REAL(points[i].X), REAL(points[i].Y));
    return out;
}

// Recognises a colour matrix that does nothing but scale alpha, so DrawPicture can use the
// painter's opacity and leave the pixels alone. Any other adjustment, or a matrix entry off the
// identity, returns false and leaves opacity unset.
bool AlphaOnly(const ImageAttributes::Adjustment& a, qreal* opacity) {
    if (a.noOp || a.hasGamma || a.hasThreshold || a.hasKey || !a.remap.empty() || !a.hasMatrix)
        return false;
    if (a.matrixFlags != ColorMatrixFlagsDefault)
        return false;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            if (i == 3 && j == 3)
                continue;
            const REAL expected = (i == j) ? 1.0f : 0.0f;
            if (j == 4)
                continue;  // the fifth column does not take part
            if (a.matrix.m[i][j] != expected)
                return false;
        }
    }
    // A factor of 0.5 becomes an opacity of 0.5. One outside 0 to 1 has no equivalent as opacity
    // and is left to the pixel-by-pixel route.
    const REAL alpha = a.matrix.m[3][3];
    if (alpha < 0 || alpha > 1)
        return false;
    *opacity = alpha;
    return true;
}

// World units report a factor of 0, which would collapse a source rectangle to nothing, so they
// are counted as pixels here.
REAL SourceUnitPixels(Unit unit, REAL dpi) {
    const REAL f = detail::PixelsPerUnit(unit, dpi);
    return f > 0 ? f : 1.0f;
}

}  // namespace

// ---- Construction ----

Graphics::Graphics() : data_(std::make_unique<GraphicsData>()) {}

// The context is borrowed and must outlive this object. A null one still yields an object, with
// InvalidParameter waiting in its status.
Graphics::Graphics(HDC hdc) : Graphics() {
    data_->hdc = hdc;
    if (!hdc)
        lastResult_ = InvalidParameter;
}

Graphics::Graphics(HDC hdc, HANDLE) : Graphics(hdc) {}

Graphics::Graphics(HWND hwnd, BOOL) : Graphics() {
    // The context is created here for the window's client area, so ownsDc is set and the
    // destructor gives it back. The other constructors leave that flag alone.
    data_->hdc = hwnd ? platform::detail::CreateWindowDc(hwnd, platform::detail::DcKind::Client) : nullptr;
    data_->ownsDc = data_->hdc != nullptr;
    if (!data_->hdc)
        lastResult_ = InvalidParameter;
}

// Keeps a pointer to the caller's image, not a copy, so the image must live as long as this
// object. A null or invalid image is recorded as an error and not stored.
Graphics::Graphics(Image* image) : Graphics() {
    ImageData* d = Access::Data(image);
    if (!d || !d->valid) {
        lastResult_ = InvalidParameter;
        return;
    }
    data_->image = image;
}

// Deletes a picture context the caller obtained from GetHDC but did not return, and releases a
// window context this object created.
Graphics::~Graphics() {
    if (data_->pictureDc)
        ReleaseHDC(data_->pictureDc);
    if (data_->ownsDc)
        platform::detail::ReleaseWindowDc(data_->hdc);
}

// The caller owns the result. Failure does not show as a null pointer; it has to be read from
// GetLastStatus.
Graphics* Graphics::FromHDC(HDC hdc) {
    return new Graphics(hdc);
}
Graphics* Graphics::FromHDC(HDC hdc, HANDLE hdevice) {
    return new Graphics(hdc, hdevice);
}
Graphics* Graphics::FromHWND(HWND hwnd, BOOL icm) {
    return new Graphics(hwnd, icm);
}
Graphics* Graphics::FromImage(Image* image) {
    return new Graphics(image);
}

// Nothing is queued in this class: each drawing call finishes its painting before it returns.
VOID Graphics::Flush(FlushIntention) {}

// A graphics made from a context hands back that same context. For a picture, a memory context
// aimed at the picture's own pixels is made on first use, and later calls return the same one
// until it is released.
HDC Graphics::GetHDC() {
    if (data_->hdc)
        return data_->hdc;
    ImageData* d = Access::Data(data_->image);
    if (!d || !d->valid)
        return nullptr;
    if (!data_->pictureDc) {
        auto* dc = new HDC__();
        dc->kind = platform::detail::DcKind::Memory;
        dc->target = &d->image;
        data_->pictureDc = dc;
    }
    return data_->pictureDc;
}

// Acts on the context made by GetHDC for a picture and on nothing else, so handing back a borrowed
// context is harmless. Clearing the pointer lets the next GetHDC make a new one.
VOID Graphics::ReleaseHDC(HDC hdc) {
    if (hdc && hdc == data_->pictureDc) {
        delete data_->pictureDc;
        data_->pictureDc = nullptr;
    }
}

// ---- Settings ----

Status Graphics::SetRenderingOrigin(INT x, INT y) {
    data_->state.renderingOrigin = QPoint(x, y);
    return Ok;
}

Status Graphics::GetRenderingOrigin(INT* x, INT* y) const {
    if (!x || !y)
        return SetStatus(InvalidParameter);
    *x = data_->state.renderingOrigin.x();
    *y = data_->state.renderingOrigin.y();
    return Ok;
}

Status Graphics::SetCompositingMode(CompositingMode mode) {
    data_->state.compositing = mode;
    return Ok;
}
CompositingMode Graphics::GetCompositingMode() const {
    return data_->state.compositing;
}

Status Graphics::SetCompositingQuality(CompositingQuality quality) {
    if (quality == CompositingQualityInvalid)
        return SetStatus(InvalidParameter);
    data_->state.compositingQuality = quality;
    return Ok;
}
CompositingQuality Graphics::GetCompositingQuality() const {
    return data_->state.compositingQuality;
}

Status Graphics::SetTextRenderingHint(TextRenderingHint mode) {
    data_->state.textHint = mode;
    return Ok;
}
TextRenderingHint Graphics::GetTextRenderingHint() const {
    return data_->state.textHint;
}

Status Graphics::SetTextContrast(UINT contrast) {
    if (contrast > 12)
        return SetStatus(InvalidParameter);
    data_->state.textContrast = contrast;
    return Ok;
}
UINT Graphics::GetTextContrast() const {
    return data_->state.textContrast;
}

// Reports the mode after the setter has folded it: a caller that set the default mode reads back
// bilinear.
InterpolationMode Graphics::GetInterpolationMode() const {
    return data_->state.interpolation;
}
Status Graphics::SetInterpolationMode(InterpolationMode mode) {
    if (mode == InterpolationModeInvalid)
        return SetStatus(InvalidParameter);
    // The default and low quality modes draw bilinear, high quality bicubic (smooth here).
    data_->state.interpolation = mode == InterpolationModeDefault || mode == InterpolationModeLowQuality
                                     ? InterpolationModeBilinear
                                 : mode == InterpolationModeHighQuality ? InterpolationModeHighQualityBicubic
                                                                        : mode;
    return Ok;
}

// Folded by the setter as well: high quality reads back as antialiased, and default or high speed
// as none.
SmoothingMode Graphics::GetSmoothingMode() const {
    return data_->state.smoothing;
}
Status Graphics::SetSmoothingMode(SmoothingMode mode) {
    if (mode == SmoothingModeInvalid)
        return SetStatus(InvalidParameter);
    data_->state.smoothing = mode == SmoothingModeDefault || mode == SmoothingModeHighSpeed ? SmoothingModeNone
                             : mode == SmoothingModeHighQuality                             ? SmoothingModeAntiAlias
                                                                                            : mode;
    return Ok;
}

PixelOffsetMode Graphics::GetPixelOffsetMode() const {
    return data_->state.pixelOffset;
}
Status Graphics::SetPixelOffsetMode(PixelOffsetMode mode) {
    if (mode == PixelOffsetModeInvalid)
        return SetStatus(InvalidParameter);
    data_->state.pixelOffset = mode;
    return Ok;
}

// ---- Transforms ----

Status Graphics::SetTransform(const Matrix* matrix) {
    if (!matrix)
        return SetStatus(InvalidParameter);
    // Replaces the world transform alone; the page unit and scale are kept separately. The clip
    // does not move either, since it is stored in device pixels.
    data_->state.world = detail::ToQTransform(*matrix);
    return Ok;
}

Status Graphics::ResetTransform() {
    data_->state.world = QTransform();
    return Ok;
}

Status Graphics::MultiplyTransform(const Matrix* matrix, MatrixOrder order) {
    if (!matrix)
        return SetStatus(InvalidParameter);
    const QTransform op = detail::ToQTransform(*matrix);
    // Prepending makes the new operation act on points first. With a world scale of 2, prepending
    // a move by 10 sends 0 to 20, while appending it sends 0 to 10. The translate, scale and
    // rotate methods come through here.
    data_->state.world = order == MatrixOrderAppend ? data_->state.world * op : op * data_->state.world;
    return Ok;
}

Status Graphics::TranslateTransform(REAL dx, REAL dy, MatrixOrder order) {
    Matrix op(1, 0, 0, 1, dx, dy);
    return MultiplyTransform(&op, order);
}

Status Graphics::ScaleTransform(REAL sx, REAL sy, MatrixOrder order) {
    Matrix op(sx, 0, 0, sy, 0, 0);
    return MultiplyTransform(&op, order);
}

Status Graphics::RotateTransform(REAL angle, MatrixOrder order) {
    Matrix op;
    op.Rotate(angle);
    return MultiplyTransform(&op, order);
}

Status Graphics::GetTransform(Matrix* matrix) const {
    if (!matrix)
        return SetStatus(InvalidParameter);
    detail::SetMatrix(matrix, data_->state.world);
    return Ok;
}

Status Graphics::SetPageUnit(Unit unit) {
    // World units are refused because their pixel factor is 0, which would flatten the page
    // transform and make divisions by it meaningless.
    if (unit == UnitWorld || unit < UnitWorld || unit > UnitMillimeter)
        return SetStatus(InvalidParameter);
    data_->state.pageUnit = unit;
    return Ok;
}

Status Graphics::SetPageScale(REAL scale) {
    // Written as a negated comparison so that a NaN scale is refused along with zero and negative
    // ones.
    if (!(scale > 0))
        return SetStatus(InvalidParameter);
    data_->state.pageScale = scale;
    return Ok;
}

Unit Graphics::GetPageUnit() const {
    return data_->state.pageUnit;
}
REAL Graphics::GetPageScale() const {
    return data_->state.pageScale;
}

REAL Graphics::GetDpiX() const {
    ImageData* d = Access::Data(data_->image);
    return d ? d->dpiX : 96.0f;
}

// Used for the page transform on both axes and for text. Without a picture the resolution is 96.
REAL Graphics::GetDpiY() const {
    ImageData* d = Access::Data(data_->image);
    return d ? d->dpiY : 96.0f;
}

// Converts points between world, page and device space in place.
Status Graphics::TransformPoints(CoordinateSpace destSpace, CoordinateSpace srcSpace, PointF* pts, INT count) const {
    if (!pts || count < 0)
        return SetStatus(InvalidParameter);
    auto toDevice = [&](CoordinateSpace space) {
        switch (space) {
            case CoordinateSpaceWorld:
                return data_->state.world * PageTransform(data_->state, GetDpiY());
            case CoordinateSpacePage:
                return PageTransform(data_->state, GetDpiY());
            default:
                return QTransform();
        }
    };
    // Goes through device space: source to device, then the inverse of destination to device. With
    // inches at 96 dpi and no world transform, the world point (1, 1) becomes (96, 96) in device
    // space. Any space other than world or page is taken as device.
    const QTransform t = toDevice(srcSpace) * toDevice(destSpace).inverted();
    for (INT i = 0; i < count; ++i) {
        const QPointF p = t.map(QPointF(pts[i].X, pts[i].Y));
        pts[i] = PointF(REAL(p.x()), REAL(p.y()));
    }
    return Ok;
}

Status Graphics::TransformPoints(CoordinateSpace destSpace, CoordinateSpace srcSpace, Point* pts, INT count) const {
    if (!pts || count < 0)
        return SetStatus(InvalidParameter);
    // The work is done on a floating-point copy and rounded once at the end, so the accuracy lost
    // is that of the final rounding.
    std::vector<PointF> f = ToPointsF(pts, count);
    TransformPoints(destSpace, srcSpace, f.data(), count);
    for (INT i = 0; i < count; ++i)
        pts[i] = detail::Rounded(f[i]);
    return Ok;
}

// The colour passed in is left unchanged and counts as its own nearest match.
Status Graphics::GetNearestColor(Color* color) const {
    return color ? Ok : SetStatus(InvalidParameter);
}

// ---- Shapes ----

namespace {

// Strokes a path given in world coordinates; the common end of the outline methods. closed tells
// whether the figure has an inside for an inset pen to lie in.
Status StrokeOn(PaintSession& s, const Pen* pen, const QPainterPath& path, bool closed) {
    s.ForShapes();
    QPen qpen = Access::ToQPen(*pen, s.worldToDevice());
    if (const Brush* brush = Access::PenBrush(*pen))
        qpen.setBrush(s.BrushFor(*brush));
    QPainter& p = s.painter();
    if (closed && Access::Alignment(*pen) == PenAlignmentInset && qpen.widthF() > 1) {
        // An inset pen lies inside the figure: a pen twice as wide, clipped to the figure.
        p.setClipPath(path, Qt::IntersectClip);
        // Half of a centred stroke falls outside the figure and is clipped away. A 4-unit inset
        // pen is therefore drawn 8 wide, leaving 4 inside. Pens of width 1 or less skip this and
        // stay centred.
        qpen.setWidthF(qpen.widthF() * 2);
    }
    p.strokePath(path, qpen);
    // Mitred corners can reach well beyond the path, so the margin grows with the miter limit:
    // width 2 and limit 10 give 21 world units. Control points enclose any curve of the path.
    s.Mark(path.controlPointRect(), qpen.widthF() * std::max<qreal>(1, qpen.miterLimit()) + 1);
    return Ok;
}

// Fills a path given in world coordinates; the common end of the fill methods. ForShapes comes
// first, because the clips below are read in the transform it sets and BrushFor needs its shift
// flag.
void FillOn(PaintSession& s, const Brush* brush, const QPainterPath& path) {
    s.ForShapes();
    QPainter& p = s.painter();
    if (brush->GetType() == BrushTypePathGradient) {
        // Nothing outside a path gradient's outline is painted.
        QPolygonF outline;
        for (const PointF& pt : Access::Outline(Access::AsPathGradient(*brush)))
            outline << QPointF(pt.X, pt.Y);
        QPainterPath clip;
        clip.addPolygon(outline);
        p.setClipPath(clip, Qt::IntersectClip);
    }
    if (brush->GetType() == BrushTypeTextureFill && Access::AsTexture(*brush).GetWrapMode() == WrapModeClamp) {
        // A clamped texture paints its picture once.
        const TextureBrush& t = Access::AsTexture(*brush);
        if (const ImageData* pd = Access::Data(Access::TextureImage(t)); pd && pd->valid) {
            // The clip has to be set before the brush transform is added, or the figure itself
            // would be moved and scaled along with the texture.
            p.setClipPath(path, Qt::IntersectClip);
            // The picture goes through the brush's own transform first, then from world to target.
            // Parts of the figure beyond the picture stay unpainted.
            p.setTransform(Access::BrushTransform(t) * p.transform());
            p.drawImage(QPointF(0, 0), pd->image);
        }
    } else {
        p.fillPath(path, s.BrushFor(*brush));
    }
    s.Mark(path.controlPointRect(), 1);
}

}  // namespace

// Opens the session for the rest of the method, or leaves with its status when there is no
// painter. It expands to several statements, so it needs a place of its own and cannot be the body
// of an if.
#define VORBEL_SESSION(session)   \
    PaintSession session(*data_); \
    if (!session)                 \
    return SetStatus(session.status())

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path) {
    if (!pen || !path)
        return SetStatus(InvalidParameter);
    VORBEL_SESSION(s);
    return StrokeOn(s, pen, Access::Data(path)->path, true);
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
    if (!pen)
        return SetStatus(InvalidParameter);
    VORBEL_SESSION(s);
    QPainterPath path;
    path.moveTo(x1, y1);
    path.lineTo(x2, y2);
    return StrokeOn(s, pen, path, false);
}
Status Graphics::DrawLine(const Pen* pen, const PointF& a, const PointF& b) {
    return DrawLine(pen, a.X, a.Y, b.X, b.Y);
}
Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) {
    return DrawLine(pen, REAL(x1), REAL(y1), REAL(x2), REAL(y2));
}
Status Graphics::DrawLine(const Pen* pen, const Point& a, const Point& b) {
    return DrawLine(pen, a.X, a.Y, b.X, b.Y);
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, INT count) {
    if (!pen || !points || count < 2)
        return SetStatus(InvalidParameter);
    VORBEL_SESSION(s);
    QPainterPath path;
    path.moveTo(points[0].X, points[0].Y);
    for (INT i = 1; i < count; ++i)
        path.lineTo(points[i].X, points[i].Y);
    return StrokeOn(s, pen, path, false);
}
Status Graphics::DrawLines(const Pen* pen, const Point* points, INT count) {
    const std::vector<PointF> f = ToPointsF(points, count);
    // An empty vector's data pointer is not a reliable sign of null input, so the original pointer
    // is tested and null passed on for the other overload to refuse.
    return DrawLines(pen, points ? f.data() : nullptr, count);
}

// Builds the figure through GraphicsPath, so what its Add method refuses becomes the status of the
// draw, before any painter is touched. It ends in a return and must be the last thing in a method.
#define VORBEL_PATH_SHAPE(call, closed)     \
    if (!pen)                               \
        return SetStatus(InvalidParameter); \
    GraphicsPath shape;                     \
    if (Status st = shape.call; st != Ok)   \
        return SetStatus(st);               \
    VORBEL_SESSION(s);                      \
    return StrokeOn(s, pen, Access::Data(&shape)->path, closed)

Status Graphics::DrawArc(const Pen* pen, REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
    VORBEL_PATH_SHAPE(AddArc(x, y, w, h, start, sweep), false);
}
Status Graphics::DrawArc(const Pen* pen, const RectF& r, REAL start, REAL sweep) {
    return DrawArc(pen, r.X, r.Y, r.Width, r.Height, start, sweep);
}
Status Graphics::DrawArc(const Pen* pen, INT x, INT y, INT w, INT h, REAL start, REAL sweep) {
    return DrawArc(pen, REAL(x), REAL(y), REAL(w), REAL(h), start, sweep);
}
Status Graphics::DrawArc(const Pen* pen, const Rect& r, REAL start, REAL sweep) {
    return DrawArc(pen, REAL(r.X), REAL(r.Y), REAL(r.Width), REAL(r.Height), start, sweep);
}

Status Graphics::DrawBezier(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4) {
    VORBEL_PATH_SHAPE(AddBezier(x1, y1, x2, y2, x3, y3, x4, y4), false);
}
Status Graphics::DrawBezier(const Pen* pen, const PointF& a, const PointF& b, const PointF& c, const PointF& d) {
    return DrawBezier(pen, a.X, a.Y, b.X, b.Y, c.X, c.Y, d.X, d.Y);
}
Status Graphics::DrawBezier(const Pen* pen, INT x1, INT y1, INT x2, INT y2, INT x3, INT y3, INT x4, INT y4) {
    return DrawBezier(pen, REAL(x1), REAL(y1), REAL(x2), REAL(y2), REAL(x3), REAL(y3), REAL(x4), REAL(y4));
}
Status Graphics::DrawBezier(const Pen* pen, const Point& a, const Point& b, const Point& c, const Point& d) {
    return DrawBezier(pen, a.X, a.Y, b.X, b.Y, c.X, c.Y, d.X, d.Y);
}
Status Graphics::DrawBeziers(const Pen* pen, const PointF* points, INT count) {
    VORBEL_PATH_SHAPE(AddBeziers(points, count), false);
}
Status Graphics::DrawBeziers(const Pen* pen, const Point* points, INT count) {
    VORBEL_PATH_SHAPE(AddBeziers(points, count), false);
}

Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL w, REAL h) {
    if (!pen)
        return SetStatus(InvalidParameter);
    VORBEL_SESSION(s);
    // Sizes are not checked as in FillRectangle, so a rectangle without width or height is still
    // passed on to be stroked.
    return StrokeOn(s, pen, RectPath(QRectF(x, y, w, h)), true);
}
Status Graphics::DrawRectangle(const Pen* pen, const RectF& r) {
    return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height);
}
Status Graphics::DrawRectangle(const Pen* pen, const Rect& r) {
    return DrawRectangle(pen, REAL(r.X), REAL(r.Y), REAL(r.Width), REAL(r.Height));
}
Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT w, INT h) {
    return DrawRectangle(pen, REAL(x), REAL(y), REAL(w), REAL(h));
}
Status Graphics::DrawRectangles(const Pen* pen, const RectF* rects, INT count) {
    if (!pen || !rects || count < 0)
        return SetStatus(InvalidParameter);
    // Each outline is drawn in a session of its own, so where rectangles overlap a translucent pen
    // paints twice.
    for (INT i = 0; i < count; ++i)
        DrawRectangle(pen, rects[i]);
    return Ok;
}
Status Graphics::DrawRectangles(const Pen* pen, const Rect* rects, INT count) {
    if (!pen || !rects || count < 0)
        return SetStatus(InvalidParameter);
    for (INT i = 0; i < count; ++i)
        DrawRectangle(pen, rects[i]);
    return Ok;
}

Status Graphics::DrawEllipse(const Pen* pen, REAL x, REAL y, REAL w, REAL h) {
    VORBEL_PATH_SHAPE(AddEllipse(x, y, w, h), true);
}
Status Graphics::DrawEllipse(const Pen* pen, const RectF& r) {
    return DrawEllipse(pen, r.X, r.Y, r.Width, r.Height);
}
Status Graphics::DrawEllipse(const Pen* pen, const Rect& r) {
    return DrawEllipse(pen, REAL(r.X), REAL(r.Y), REAL(r.Width), REAL(r.Height));
}
Status Graphics::DrawEllipse(const Pen* pen, INT x, INT y, INT w, INT h) {
    return DrawEllipse(pen, REAL(x), REAL(y), REAL(w), REAL(h));
}

Status Graphics::DrawPie(const Pen* pen, REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
    VORBEL_PATH_SHAPE(AddPie(x, y, w, h, start, sweep), true);
}
Status Graphics::DrawPie(const Pen* pen, const RectF& r, REAL start, REAL sweep) {
    return DrawPie(pen, r.X, r.Y, r.Width, r.Height, start, sweep);
}
Status Graphics::DrawPie(const Pen* pen, const Rect& r, REAL start, REAL sweep) {
    return DrawPie(pen, REAL(r.X), REAL(r.Y), REAL(r.Width), REAL(r.Height), start, sweep);
}
Status Graphics::DrawPie(const Pen* pen, INT x, INT y, INT w, INT h, REAL start, REAL sweep) {
    return DrawPie(pen, REAL(x), REAL(y), REAL(w), REAL(h), start, sweep);
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* points, INT count) {
    VORBEL_PATH_SHAPE(AddPolygon(points, count), true);
}
Status Graphics::DrawPolygon(const Pen* pen, const Point* points, INT count) {
    VORBEL_PATH_SHAPE(AddPolygon(points, count), true);
}

Status Graphics::DrawCurve(const Pen* pen, const PointF* points, INT count, REAL tension) {
    VORBEL_PATH_SHAPE(AddCurve(points, count, tension), false);
}
Status Graphics::DrawCurve(const Pen* pen, const Point* points, INT count, REAL tension) {
    VORBEL_PATH_SHAPE(AddCurve(points, count, tension), false);
}
Status Graphics::DrawClosedCurve(const Pen* pen, const PointF* points, INT count, REAL tension) {
    VORBEL_PATH_SHAPE(AddClosedCurve(points, count, tension), true);
}
Status Graphics::DrawClosedCurve(const Pen* pen, const Point* points, INT count, REAL tension) {
    VORBEL_PATH_SHAPE(AddClosedCurve(points, count, tension), true);
}
#undef VORBEL_PATH_SHAPE

// Paints the whole target regardless of world and page transforms. The session's clip still holds,
// so with a clip set, pixels outside it keep their content.
Status Graphics::Clear(const Color& color) {
    VORBEL_SESSION(s);
    QPainter& p = s.painter();
    QImage* target = TargetImage(*data_);
    if (!target)
        return SetStatus(InvalidParameter);
    ARGB argb = color.GetValue();
    // Surfaces without alpha (and windows on screen) take the colour as opaque, as the platform ignores alpha there.
    const bool windowSurface = data_->hdc && data_->hdc->kind != platform::detail::DcKind::Memory;
    if (!target->hasAlphaChannel() || windowSurface)
        argb |= 0xFF000000u;
    p.setRenderHint(QPainter::Antialiasing, false);
    // Source mode replaces the pixels along with their alpha. Blending instead would let old
    // content show through a translucent or transparent clear colour.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setTransform(s.base());
    // The target's rectangle is taken back through base_, so that painting it under base_ covers
    // exactly the target again.
    const QRectF all = s.base().inverted().mapRect(QRectF(target->rect()));
    p.fillRect(all, QColor::fromRgba(argb));
    s.MarkDevice(target->rect());
    return Ok;
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path) {
    if (!brush || !path)
        return SetStatus(InvalidParameter);
    VORBEL_SESSION(s);
    FillOn(s, brush, Access::Data(path)->path);
    return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL w, REAL h) {
    if (!brush)
        return SetStatus(InvalidParameter);
    // Empty and negative sizes count as success and draw nothing; no session is opened for them.
    if (w <= 0 || h <= 0)
        return Ok;
    VORBEL_SESSION(s);
    FillOn(s, brush, RectPath(QRectF(x, y, w, h)));
    return Ok;
}
Status Graphics::FillRectangle(const Brush* brush, const RectF& r) {
    return FillRectangle(brush, r.X, r.Y, r.Width, r.Height);
}
Status Graphics::FillRectangle(const Brush* brush, const Rect& r) {
    return FillRectangle(brush, REAL(r.X), REAL(r.Y), REAL(r.Width), REAL(r.Height));
}
Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT w, INT h) {
    return FillRectangle(brush, REAL(x), REAL(y), REAL(w), REAL(h));
}
Status Graphics::FillRectangles(const Brush* brush, const RectF* rects, INT count) {
    if (!brush || !rects || count < 0)
        return SetStatus(InvalidParameter);
    QPainterPath path;
    // All rectangles are filled as one path, and the winding rule keeps overlaps solid; the
    // odd-even rule would punch holes there. A translucent brush thus covers an overlap once, not
    // twice.
    path.setFillRule(Qt::WindingFill);
    for (INT i = 0; i < count; ++i) {
        if (rects[i].Width > 0 && rects[i].Height > 0)
            path.addRect(detail::ToQRectF(rects[i]));
    }
    if (path.isEmpty())
        return Ok;
    VORBEL_SESSION(s);
    FillOn(s, brush, path);
    return Ok;
}
Status Graphics::FillRectangles(const Brush* brush, const Rect* rects, INT count) {
    if (!brush || !rects || count < 0)
        return SetStatus(InvalidParameter);
    std::vector<RectF> f;
    for (INT i = 0; i < count; ++i)
        f.emplace_back(REAL(rects[i].X), REAL(rects[i].Y), REAL(rects[i].Width), REAL(rects[i].Height));
    return FillRectangles(brush, f.data(), count);
}

// The filling counterpart of VORBEL_PATH_SHAPE, with the same order: check the brush, build and
// validate the figure, then open the session. It also returns, so it must end the method.
#define VORBEL_FILL_SHAPE(call)                   \
    if (!brush)                                   \
        return SetStatus(InvalidParameter);       \
    GraphicsPath shape;                           \
    if (Status st = shape.call; st != Ok)         \
        return SetStatus(st);                     \
    VORBEL_SESSION(s);                            \
    FillOn(s, brush, Access::Data(&shape)->path); \
    return Ok

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode fillMode) {
    if (!brush)
        return SetStatus(InvalidParameter);
    // Spelled out because the macro builds its figure with the default fill mode. Here the mode
    // decides whether the crossed parts of a polygon, such as a star's centre, are filled.
    GraphicsPath shape(fillMode);
    if (Status st = shape.AddPolygon(points, count); st != Ok)
        return SetStatus(st);
    VORBEL_SESSION(s);
    FillOn(s, brush, Access::Data(&shape)->path);
    return Ok;
}
Status Graphics::FillPolygon(const Brush* brush, const Point* points, INT count, FillMode fillMode) {
    const std::vector<PointF> f = ToPointsF(points, count);
    return FillPolygon(brush, points ? f.data() : nullptr, count, fillMode);
}
Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL w, REAL h) {
    VORBEL_FILL_SHAPE(AddEllipse(x, y, w, h));
}
Status Graphics::FillEllipse(const Brush* brush, const RectF& r) {
    return FillEllipse(brush, r.X, r.Y, r.Width, r.Height);
}
Status Graphics::FillEllipse(const Brush* brush, const Rect& r) {
    return FillEllipse(brush, REAL(r.X), REAL(r.Y), REAL(r.Width), REAL(r.Height));
}
Status Graphics::FillEllipse(const Brush* brush, INT x, INT y, INT w, INT h) {
    return FillEllipse(brush, REAL(x), REAL(y), REAL(w), REAL(h));
}
Status Graphics::FillPie(const Brush* brush, REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
    VORBEL_FILL_SHAPE(AddPie(x, y, w, h, start, sweep));
}
Status Graphics::FillPie(const Brush* brush, const RectF& r, REAL start, REAL sweep) {
    return FillPie(brush, r.X, r.Y, r.Width, r.Height, start, sweep);
}
Status Graphics::FillPie(const Brush* brush, const Rect& r, REAL start, REAL sweep) {
    return FillPie(brush, REAL(r.X), REAL(r.Y), REAL(r.Width), REAL(r.Height), start, sweep);
}
Status Graphics::FillPie(const Brush* brush, INT x, INT y, INT w, INT h, REAL start, REAL sweep) {
    return FillPie(brush, REAL(x), REAL(y), REAL(w), REAL(h), start, sweep);
}
Status Graphics::FillClosedCurve(const Brush* brush, const PointF* points, INT count, FillMode fillMode, REAL tension) {
    if (!brush)
        return SetStatus(InvalidParameter);
    // The fill mode must be handed to the path on construction, as in FillPolygon, before the
    // curve is added.
    GraphicsPath shape(fillMode);
    if (Status st = shape.AddClosedCurve(points, count, tension); st != Ok)
        return SetStatus(st);
    VORBEL_SESSION(s);
    FillOn(s, brush, Access::Data(&shape)->path);
    return Ok;
}
Status Graphics::FillClosedCurve(const Brush* brush, const Point* points, INT count, FillMode fillMode, REAL tension) {
    const std::vector<PointF> f = ToPointsF(points, count);
    return FillClosedCurve(brush, points ? f.data() : nullptr, count, fillMode, tension);
}
#undef VORBEL_FILL_SHAPE

Status Graphics::FillRegion(const Brush* brush, const Region* region) {
    if (!brush || !region)
        return SetStatus(InvalidParameter);
    const RegionData& r = *Access::Data(region);
    // An empty region is a success with nothing to draw. Emptiness of the path alone is not enough
    // to tell: an infinite region is marked by its flag and not by its path.
    if (!r.infinite && r.path.isEmpty())
        return Ok;
    VORBEL_SESSION(s);
    FillOn(s, brush, r.infinite ? detail::InfinitePath() : r.path);
    return Ok;
}

// ---- Text ----

namespace {

// Gathers what the layout needs, in the units of the layout rectangle. Drawing and measuring both
// build their requests here, which keeps their results the same. The request points into font and
// format, so both must stay alive until the layout is done; format may be null.
detail::TextLayoutRequest TextRequest(const GraphicsData& g, REAL dpi, const WCHAR* string, INT length,
                                      const Font* font, const QRectF& layout, bool fromPoint,
                                      const StringFormat* format) {
    detail::TextLayoutRequest request;
    request.text = detail::ToQString(string, length);
    request.family = &font->Family();
    request.style = font->GetStyle();
    // Font sizes are device sizes except in world units; the page transform must not scale them again.
    const REAL perUnit = detail::PixelsPerUnit(g.state.pageUnit, dpi) * g.state.pageScale;
    // Divides out the page transform that painting will apply again. 12 points at 96 dpi are 16
    // pixels; with a page scale of 2 in pixels the request asks for 8, which is drawn as 16.
    request.emSize = font->GetUnit() == UnitWorld ? font->GetSize() : font->EmPixels(dpi) / perUnit;
    request.layout = layout;
    // With fromPoint set, the layout rectangle carries just an origin; its width and height are
    // zero and set no limits.
    request.fromPoint = fromPoint;
    request.format = format;
    request.antialias = TextAntialiased(g.state.textHint);
    return request;
}

}  // namespace

// Lays the text out in world units inside the rectangle, then draws it through the session.
Status Graphics::DrawString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                            const StringFormat* format, const Brush* brush) {
    if (!string || !font || !brush)
        return SetStatus(InvalidParameter);
    VORBEL_SESSION(s);
    const detail::TextLayoutResult layout = detail::LayOutText(
        TextRequest(*data_, s.Dpi(), string, length, font, detail::ToQRectF(layoutRect), false, format));
    s.ForText();
    QPainter& p = s.painter();
    // Set after ForText, so the rectangle is read in world coordinates like the layout that
    // produced it.
    if (layout.clip)
        p.setClipRect(layout.clipRect, Qt::IntersectClip);
    // The painter draws text with its pen, so the brush is wrapped in one; gradients and textures
    // thus work for text too.
    p.setPen(QPen(s.BrushFor(*brush), 0));
    detail::DrawLaidOutText(p, layout);
    // Glyphs may reach beyond their measured box, so the marked area is grown by a full line on
    // each side.
    s.Mark(layout.bounds, layout.lineSpacing);
    return Ok;
}

Status Graphics::DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                            const Brush* brush) {
    return DrawString(string, length, font, origin, nullptr, brush);
}

Status Graphics::DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                            const StringFormat* format, const Brush* brush) {
    if (!string || !font || !brush)
        return SetStatus(InvalidParameter);
    VORBEL_SESSION(s);
    const detail::TextLayoutResult layout = detail::LayOutText(
        TextRequest(*data_, s.Dpi(), string, length, font, QRectF(origin.X, origin.Y, 0, 0), true, format));
    s.ForText();
    QPainter& p = s.painter();
    // Unlike the rectangle overload, no clip is set: text placed at a point has no rectangle to be
    // cut to.
    p.setPen(QPen(s.BrushFor(*brush), 0));
    detail::DrawLaidOutText(p, layout);
    s.Mark(layout.bounds, layout.lineSpacing);
    return Ok;
}

// Runs the same layout as DrawString but opens no session, so it needs no working painter and
// leaves the target alone. The counts of characters and lines are optional and may be null.
Status Graphics::MeasureString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                               const StringFormat* format, RectF* boundingBox, INT* codepointsFitted,
                               INT* linesFilled) const {
    if (!string || !font || !boundingBox)
        return SetStatus(InvalidParameter);
    const detail::TextLayoutResult layout = detail::LayOutText(
        TextRequest(*data_, GetDpiY(), string, length, font, detail::ToQRectF(layoutRect), false, format));
    *boundingBox = detail::FromQRectF(layout.bounds);
    if (codepointsFitted)
        *codepointsFitted = layout.codepointsFitted;
    if (linesFilled)
        *linesFilled = layout.linesFilled;
    return Ok;
}

Status Graphics::MeasureString(const WCHAR* string, INT length, const Font* font, const SizeF& layoutRectSize,
                               const StringFormat* format, SizeF* size, INT* codepointsFitted, INT* linesFilled) const {
    if (!size)
        return SetStatus(InvalidParameter);
    RectF box;
    const Status st = MeasureString(string, length, font, RectF(0, 0, layoutRectSize.Width, layoutRectSize.Height),
                                    format, &box, codepointsFitted, linesFilled);
    // The size is written on success alone; after an error the caller's value is as it was.
    if (st == Ok)
        *size = SizeF(box.Width, box.Height);
    return st;
}

Status Graphics::MeasureString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                               const StringFormat* format, RectF* boundingBox) const {
    if (!string || !font || !boundingBox)
        return SetStatus(InvalidParameter);
    const detail::TextLayoutResult layout = detail::LayOutText(
        TextRequest(*data_, GetDpiY(), string, length, font, QRectF(origin.X, origin.Y, 0, 0), true, format));
    *boundingBox = detail::FromQRectF(layout.bounds);
    return Ok;
}

Status Graphics::MeasureString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                               RectF* boundingBox) const {
    return MeasureString(string, length, font, layoutRect, nullptr, boundingBox);
}

Status Graphics::MeasureString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                               RectF* boundingBox) const {
    return MeasureString(string, length, font, origin, nullptr, boundingBox);
}

// Fills one region for each range set on the format, in the coordinates of the layout rectangle.
// Surplus regions are left untouched, and too few is an error reported before any is changed.
Status Graphics::MeasureCharacterRanges(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                                        const StringFormat* format, INT regionCount, Region* regions) const {
    if (!string || !font || !format || !regions)
        return SetStatus(InvalidParameter);
    const std::vector<CharacterRange>& ranges = format->Ranges();
    if (regionCount < INT(ranges.size()))
        return SetStatus(InvalidParameter);
    const detail::TextLayoutResult layout = detail::LayOutText(
        TextRequest(*data_, GetDpiY(), string, length, font, detail::ToQRectF(layoutRect), false, format));
    for (size_t i = 0; i < ranges.size(); ++i) {
        RegionData& r = *Access::Data(&regions[i]);
        r.infinite = false;
        r.path = QPainterPath();
        // A range can span several lines, and then it yields several boxes. Simplifying afterwards
        // joins them into one outline.
        for (const QRectF& box : detail::CharacterBoxes(layout, ranges[i].First, ranges[i].Length)) {
            r.path.addRect(box);
        }
        r.path = r.path.simplified();
    }
    return Ok;
}

// ---- Pictures ----

namespace {

// Common end of the DrawImage overloads. dest holds the top-left, top-right and bottom-left
// corners in world coordinates, and src is in pixels of the image. The status is returned and not
// recorded; the callers pass it to SetStatus.
Status DrawPicture(const GraphicsData& g, Image* image, const QPointF dest[3], QRectF src,
                   const ImageAttributes* attributes) {
    ImageData* d = Access::Data(image);
    if (!d || !d->valid)
        return InvalidParameter;
    if (d->locked)
        return WrongState;
    // The mapping below divides by the source size, so an empty source has to leave first.
    if (src.width() == 0 || src.height() == 0)
        return Ok;
    PaintSession s(g);
    if (!s)
        return s.status();
    QPainter& p = s.painter();
    const GraphicsStateData& state = g.state;

    QImage picture = d->image;
    // Reading and writing the same pixels would pick up parts already drawn, so the source is
    // detached beforehand.
    if (&d->image == TargetImage(g))
        picture = d->image.copy();  // drawing a picture into itself
    if (attributes) {
        const ImageAttributes::Adjustment& adjust = attributes->ForBitmaps();
        qreal opacity = 1;
        if (AlphaOnly(adjust, &opacity)) {
            p.setOpacity(opacity);
        } else if (adjust.IsSet()) {
            // Only the part in use is adjusted, which saves work on large pictures. It is cut out
            // on whole pixels and src is moved to match: a source starting at x 30.5 is cut at 30
            // and starts at 0.5 in the new picture.
            const QRect area = src.toAlignedRect() & picture.rect();
            if (area.isEmpty())
                return Ok;
            picture = detail::ApplyAdjustment(picture.copy(area), adjust);
            src.translate(-area.topLeft());
        }
    }

    // Source rectangle to the parallelogram of the three destination points, then world to device.
    const QPointF ex = dest[1] - dest[0], ey = dest[2] - dest[0];
    // Each destination edge is divided by the source size to give the step per source pixel: a
    // 10-pixel source on a 20-unit edge steps by 2. An edge running backwards gives a negative
    // step and mirrors the picture.
    QTransform toDest(ex.x() / src.width(), ex.y() / src.width(), ey.x() / src.height(), ey.y() / src.height(), 0, 0);
    // The offset is chosen so that the source's top-left corner lands on dest[0]. With a step of 2
    // and a source starting at x 5, it is dest[0].x minus 10.
    toDest.setMatrix(toDest.m11(), toDest.m12(), 0, toDest.m21(), toDest.m22(), 0,
                     dest[0].x() - toDest.m11() * src.x() - toDest.m21() * src.y(),
                     dest[0].y() - toDest.m12() * src.x() - toDest.m22() * src.y(), 1);
    const QTransform toDevice = toDest * s.worldToDevice() * s.base();
    // The fourth corner follows from the other three. Marking happens before the routes split, so
    // both of them are covered.
    s.Mark(QPolygonF({dest[0], dest[1], dest[2], dest[1] + ey}).boundingRect(), 1);

    // Unscaled at whole pixels: a straight copy, whatever the modes.
    const bool integralSource =
        IsIntegral(src.x()) && IsIntegral(src.y()) && IsIntegral(src.width()) && IsIntegral(src.height());
    if (toDevice.type() <= QTransform::TxTranslate && integralSource && IsIntegral(toDevice.dx()) &&
        IsIntegral(toDevice.dy())) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.setRenderHint(QPainter::Antialiasing, false);
        // The position already includes base_, so the painter must be at identity or base_ would
        // be applied twice.
        p.setTransform(QTransform());
        const QRect source = src.toRect();
        // The transform's offset says where the source's (0, 0) lands. The part drawn starts at
        // source, so its corner is added.
        p.drawImage(QPoint(int(std::lround(toDevice.dx())) + source.x(), int(std::lround(toDevice.dy())) + source.y()),
                    picture, source);
        return Ok;
    }

    const bool smooth = state.interpolation != InterpolationModeNearestNeighbor;
    // A picture covers the pixels of its destination whatever the pixel-offset mode. Placed half a pixel on, as
    // shapes are, a stretched picture would leave its first row and column uncovered: the pixels under it would
    // show through as a line along its top and left edges.
    QTransform placed = toDest * s.worldToDevice() * s.base();
    const bool axisAligned = placed.type() <= QTransform::TxScale;
    // Big reductions are averaged first: the painter's bilinear filter alone would skip pixels.
    if (smooth && axisAligned && integralSource && (std::fabs(placed.m11()) < 1 || std::fabs(placed.m22()) < 1)) {
        // Absolute values keep the size positive for mirrored pictures, whose sign stays in
        // placed. The minimum of 1 avoids an empty picture: 3 pixels at a scale of 0.1 still leave
        // one.
        const int tw = std::max(1, int(std::lround(std::fabs(src.width() * placed.m11()))));
        const int th = std::max(1, int(std::lround(std::fabs(src.height() * placed.m22()))));
        const QRect area = src.toRect();
        const QImage reduced = picture.copy(area).scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Makes up for the smaller picture. A 400-pixel source at scale 0.25 is reduced to 100, so
        // one reduced pixel stands for 4 source pixels and the total scale becomes 1. It reads the
        // old src and has to run before src is replaced.
        placed = QTransform(src.width() / tw, 0, 0, src.height() / th, src.x(), src.y()) * placed;
        picture = reduced;
        src = QRectF(0, 0, tw, th);
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    // Edges are smoothed for rotated or sheared pictures alone. On upright ones smoothing would
    // blend the border pixels with the background.
    p.setRenderHint(QPainter::Antialiasing, !axisAligned && Antialiased(state.smoothing));
    p.setTransform(placed);
    p.drawImage(src, picture, src);
    return Ok;
}

}  // namespace

Status Graphics::DrawImage(Image* image, const RectF& destRect, const RectF& sourceRect, Unit srcUnit,
                           const ImageAttributes* attributes) {
    if (!image)
        return SetStatus(InvalidParameter);
    // The source rectangle may be in units other than pixels. The horizontal resolution converts
    // both axes: 1 inch of a 96-dpi picture is 96 pixels.
    const REAL f = SourceUnitPixels(srcUnit, image->GetHorizontalResolution());
    const QPointF dest[3] = {QPointF(destRect.X, destRect.Y), QPointF(destRect.X + destRect.Width, destRect.Y),
                             QPointF(destRect.X, destRect.Y + destRect.Height)};
    const QRectF src(sourceRect.X * f, sourceRect.Y * f, sourceRect.Width * f, sourceRect.Height * f);
    return SetStatus(DrawPicture(*data_, image, dest, src, attributes));
}

Status Graphics::DrawImage(Image* image, const RectF& destRect, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                           Unit srcUnit, const ImageAttributes* attributes, DrawImageAbort callback,
                           VOID* callbackData) {
    // The callback is asked once, before anything is painted. A true answer cancels the whole
    // picture; drawing is not interrupted later.
    if (callback && callback(callbackData))
        return SetStatus(Aborted);
    return DrawImage(image, destRect, RectF(srcx, srcy, srcwidth, srcheight), srcUnit, attributes);
}

Status Graphics::DrawImage(Image* image, const Rect& destRect, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                           Unit srcUnit, const ImageAttributes* attributes, DrawImageAbort callback,
                           VOID* callbackData) {
    return DrawImage(image, RectF(REAL(destRect.X), REAL(destRect.Y), REAL(destRect.Width), REAL(destRect.Height)),
                     REAL(srcx), REAL(srcy), REAL(srcwidth), REAL(srcheight), srcUnit, attributes, callback,
                     callbackData);
}

Status Graphics::DrawImage(Image* image, const RectF& rect) {
    if (!image)
        return SetStatus(InvalidParameter);
    return DrawImage(image, rect, RectF(0, 0, REAL(image->GetWidth()), REAL(image->GetHeight())), UnitPixel, nullptr);
}
Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL w, REAL h) {
    return DrawImage(image, RectF(x, y, w, h));
}
Status Graphics::DrawImage(Image* image, const Rect& r) {
    return DrawImage(image, RectF(REAL(r.X), REAL(r.Y), REAL(r.Width), REAL(r.Height)));
}
Status Graphics::DrawImage(Image* image, INT x, INT y, INT w, INT h) {
    return DrawImage(image, RectF(REAL(x), REAL(y), REAL(w), REAL(h)));
}
Status Graphics::DrawImage(Image* image, REAL x, REAL y) {
    if (!image)
        return SetStatus(InvalidParameter);
    // One image pixel becomes one world unit. The picture's resolution does not enter into it,
    // though the page unit and transforms still scale the result.
    return DrawImage(image, RectF(x, y, REAL(image->GetWidth()), REAL(image->GetHeight())));
}
Status Graphics::DrawImage(Image* image, const PointF& point) {
    return DrawImage(image, point.X, point.Y);
}
Status Graphics::DrawImage(Image* image, const Point& point) {
    return DrawImage(image, REAL(point.X), REAL(point.Y));
}
Status Graphics::DrawImage(Image* image, INT x, INT y) {
    return DrawImage(image, REAL(x), REAL(y));
}

Status Graphics::DrawImage(Image* image, const PointF* destPoints, INT count) {
    if (!image)
        return SetStatus(InvalidParameter);
    return DrawImage(image, destPoints, count, 0, 0, REAL(image->GetWidth()), REAL(image->GetHeight()), UnitPixel);
}
Status Graphics::DrawImage(Image* image, const Point* destPoints, INT count) {
    const std::vector<PointF> f = ToPointsF(destPoints, count);
    return DrawImage(image, destPoints ? f.data() : nullptr, count);
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                           Unit srcUnit) {
    if (!image)
        return SetStatus(InvalidParameter);
    const REAL f = SourceUnitPixels(srcUnit, image->GetHorizontalResolution());
    // The destination size is the source size in pixels, so it is multiplied by f here. The source
    // rectangle goes on unconverted because the overload called applies the same factor itself.
    return DrawImage(image, RectF(x, y, srcwidth * f, srcheight * f), RectF(srcx, srcy, srcwidth, srcheight), srcUnit,
                     nullptr);
}
Status Graphics::DrawImage(Image* image, INT x, INT y, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit srcUnit) {
    return DrawImage(image, REAL(x), REAL(y), REAL(srcx), REAL(srcy), REAL(srcwidth), REAL(srcheight), srcUnit);
}

Status Graphics::DrawImage(Image* image, const PointF* destPoints, INT count, REAL srcx, REAL srcy, REAL srcwidth,
                           REAL srcheight, Unit srcUnit, const ImageAttributes* attributes, DrawImageAbort callback,
                           VOID* callbackData) {
    if (!image || !destPoints)
        return SetStatus(InvalidParameter);
    // Three points define a parallelogram, which an affine mapping can reach. Four would need a
    // perspective mapping and are reported as not implemented, apart from other counts, which are
    // invalid.
    if (count == 4)
        return SetStatus(NotImplemented);
    if (count != 3)
        return SetStatus(InvalidParameter);
    if (callback && callback(callbackData))
        return SetStatus(Aborted);
    const REAL f = SourceUnitPixels(srcUnit, image->GetHorizontalResolution());
    const QPointF dest[3] = {QPointF(destPoints[0].X, destPoints[0].Y), QPointF(destPoints[1].X, destPoints[1].Y),
                             QPointF(destPoints[2].X, destPoints[2].Y)};
    return SetStatus(
        DrawPicture(*data_, image, dest, QRectF(srcx * f, srcy * f, srcwidth * f, srcheight * f), attributes));
}

Status Graphics::DrawImage(Image* image, const Point* destPoints, INT count, INT srcx, INT srcy, INT srcwidth,
                           INT srcheight, Unit srcUnit, const ImageAttributes* attributes, DrawImageAbort callback,
                           VOID* callbackData) {
    const std::vector<PointF> f = ToPointsF(destPoints, count);
    return DrawImage(image, destPoints ? f.data() : nullptr, count, REAL(srcx), REAL(srcy), REAL(srcwidth),
                     REAL(srcheight), srcUnit, attributes, callback, callbackData);
}

// Draws the bitmap held by the cache like any other picture, so the current transform, clip and
// interpolation apply.
Status Graphics::DrawCachedBitmap(CachedBitmap* cb, INT x, INT y) {
    Bitmap* copy = Access::Copy(cb);
    if (!copy)
        return SetStatus(InvalidParameter);
    return DrawImage(copy, x, y);
}

// ---- Clipping ----

namespace {

// Fixes an area in device pixels with the transform in force now, so later changes of the world or
// page transform do not move a clip already set. An empty path stays a finite, empty area and does
// not mean unlimited.
RegionData DeviceArea(const GraphicsData& g, REAL dpi, const QPainterPath& world) {
    RegionData r;
    r.infinite = false;
    r.path = (g.state.world * PageTransform(g.state, dpi)).map(world);
    return r;
}

}  // namespace

Status Graphics::SetClip(const Graphics* g, CombineMode mode) {
    if (!g)
        return SetStatus(InvalidParameter);
    // Copied first, so that passing this same graphics is fine while its clip is being changed.
    // The other clip is already in device pixels and is combined without mapping.
    const RegionData other = g->data_->state.clip;
    detail::Combine(data_->state.clip, other, mode);
    return Ok;
}

Status Graphics::SetClip(const RectF& rect, CombineMode mode) {
    QPainterPath path;
    // An empty rectangle adds nothing to the path. Replacing or intersecting with it then leaves
    // an empty clip, where nothing can be drawn.
    if (rect.Width > 0 && rect.Height > 0)
        path.addRect(detail::ToQRectF(rect));
    detail::Combine(data_->state.clip, DeviceArea(*data_, GetDpiY(), path), mode);
    return Ok;
}

Status Graphics::SetClip(const Rect& rect, CombineMode mode) {
    return SetClip(RectF(REAL(rect.X), REAL(rect.Y), REAL(rect.Width), REAL(rect.Height)), mode);
}

Status Graphics::SetClip(const GraphicsPath* path, CombineMode mode) {
    if (!path)
        return SetStatus(InvalidParameter);
    detail::Combine(data_->state.clip, DeviceArea(*data_, GetDpiY(), Access::Data(path)->path), mode);
    return Ok;
}

Status Graphics::SetClip(const Region* region, CombineMode mode) {
    if (!region)
        return SetStatus(InvalidParameter);
    const RegionData& r = *Access::Data(region);
    if (r.infinite) {
        // A default RegionData is unlimited, as ResetClip relies on too. It has no outline, so
        // there is nothing to map to device pixels.
        detail::Combine(data_->state.clip, RegionData(), mode);
    } else {
        detail::Combine(data_->state.clip, DeviceArea(*data_, GetDpiY(), r.path), mode);
    }
    return Ok;
}

Status Graphics::SetClip(HRGN hRgn, CombineMode mode) {
    GdiRegion* gdi = platform::detail::RegionOf(hRgn);
    if (!gdi)
        return SetStatus(InvalidParameter);
    RegionData r;
    r.infinite = false;
    // A GDI region is taken as device pixels, so unlike the rectangle and path overloads the
    // current transform is not applied to it.
    r.path.addRegion(gdi->region);
    detail::Combine(data_->state.clip, r, mode);
    return Ok;
}

Status Graphics::IntersectClip(const RectF& rect) {
    return SetClip(rect, CombineModeIntersect);
}
Status Graphics::IntersectClip(const Rect& rect) {
    return SetClip(rect, CombineModeIntersect);
}
Status Graphics::IntersectClip(const Region* region) {
    return SetClip(region, CombineModeIntersect);
}
Status Graphics::ExcludeClip(const RectF& rect) {
    return SetClip(rect, CombineModeExclude);
}
Status Graphics::ExcludeClip(const Rect& rect) {
    return SetClip(rect, CombineModeExclude);
}
Status Graphics::ExcludeClip(const Region* region) {
    return SetClip(region, CombineModeExclude);
}

Status Graphics::ResetClip() {
    data_->state.clip = RegionData();
    return Ok;
}

Status Graphics::TranslateClip(REAL dx, REAL dy) {
    if (data_->state.clip.infinite)
        return Ok;
    const QTransform t = data_->state.world * PageTransform(data_->state, GetDpiY());
    // A distance and not a position is wanted, so the image of the origin is subtracted, which
    // cancels any translation. With a world scale of 2, a dx of 10 moves the clip by 20 device
    // pixels.
    const QPointF delta = t.map(QPointF(dx, dy)) - t.map(QPointF(0, 0));
    data_->state.clip.path.translate(delta);
    return Ok;
}

Status Graphics::TranslateClip(INT dx, INT dy) {
    return TranslateClip(REAL(dx), REAL(dy));
}

Status Graphics::GetClip(Region* region) const {
    if (!region)
        return SetStatus(InvalidParameter);
    RegionData& r = *Access::Data(region);
    r = data_->state.clip;
    // The stored clip is in device pixels, so it is mapped back to the world coordinates in force
    // now. These may differ from those in which it was set.
    if (!r.infinite)
        r.path = (data_->state.world * PageTransform(data_->state, GetDpiY())).inverted().map(r.path);
    return Ok;
}

Status Graphics::GetClipBounds(RectF* rect) const {
    if (!rect)
        return SetStatus(InvalidParameter);
    const RegionData& clip = data_->state.clip;
    const QPainterPath device = clip.infinite ? detail::InfinitePath() : clip.path;
    const QTransform back = (data_->state.world * PageTransform(data_->state, GetDpiY())).inverted();
    *rect = device.isEmpty() ? RectF() : detail::FromQRectF(back.mapRect(device.boundingRect()));
    return Ok;
}

Status Graphics::GetClipBounds(Rect* rect) const {
    if (!rect)
        return SetStatus(InvalidParameter);
    RectF r;
    GetClipBounds(&r);
    // Rounded outward so no part of the clip is lost: an extent from 1.2 to 3.5 becomes 1 to 4.
    const QRect aligned = detail::ToQRectF(r).toAlignedRect();
    *rect = Rect(aligned.x(), aligned.y(), aligned.width(), aligned.height());
    return Ok;
}

BOOL Graphics::IsClipEmpty() const {
    const RegionData& clip = data_->state.clip;
    // A path with elements but without area, such as a rectangle of zero width, also counts as
    // empty.
    return !clip.infinite && (clip.path.isEmpty() || clip.path.boundingRect().isEmpty()) ? TRUE : FALSE;
}

namespace {

// What can be drawn on, in device pixels of the graphics.
QPainterPath VisibleDeviceArea(const GraphicsData& g) {
    // Stays empty when there is neither a target nor a picture, and the visibility queries then
    // report that nothing is visible. The target is placed at minus the context's origin: with an
    // origin of (10, 20) it starts at (-10, -20).
    QRectF bounds;
    if (g.hdc) {
        if (const QImage* target = platform::detail::TargetOf(g.hdc))
            bounds = QRectF(QRect(-g.hdc->deviceOrigin, target->size()));
    } else if (ImageData* d = Access::Data(g.image)) {
        bounds = QRectF(d->image.rect());
    }
    QPainterPath area;
    if (!bounds.isEmpty())
        area.addRect(bounds);
    if (!g.state.clip.infinite)
        area = area.intersected(g.state.clip.path);
    return area;
}

}  // namespace

Status Graphics::GetVisibleClipBounds(RectF* rect) const {
    if (!rect)
        return SetStatus(InvalidParameter);
    // Combines the clip with the extent of the target, so unlike GetClipBounds the result stays
    // finite for an unlimited clip.
    const QPainterPath area = VisibleDeviceArea(*data_);
    const QTransform back = (data_->state.world * PageTransform(data_->state, GetDpiY())).inverted();
    *rect = area.isEmpty() ? RectF() : detail::FromQRectF(back.mapRect(area.boundingRect()));
    return Ok;
}

Status Graphics::GetVisibleClipBounds(Rect* rect) const {
    if (!rect)
        return SetStatus(InvalidParameter);
    RectF r;
    GetVisibleClipBounds(&r);
    const QRect aligned = detail::ToQRectF(r).toAlignedRect();
    *rect = Rect(aligned.x(), aligned.y(), aligned.width(), aligned.height());
    return Ok;
}

BOOL Graphics::IsVisibleClipEmpty() const {
    const QPainterPath area = VisibleDeviceArea(*data_);
    return area.isEmpty() || area.boundingRect().isEmpty() ? TRUE : FALSE;
}

BOOL Graphics::IsVisible(REAL x, REAL y) const {
    const QTransform t = data_->state.world * PageTransform(data_->state, GetDpiY());
    // The tiny nudge settles points lying exactly on an edge. For an area from 0 to 10, the point
    // 0 counts as inside and 10 as outside, matching the pixels covered.
    return VisibleDeviceArea(*data_).contains(t.map(QPointF(x, y)) + QPointF(1e-4, 1e-4)) ? TRUE : FALSE;
}
BOOL Graphics::IsVisible(const PointF& point) const {
    return IsVisible(point.X, point.Y);
}
BOOL Graphics::IsVisible(INT x, INT y) const {
    return IsVisible(REAL(x), REAL(y));
}
BOOL Graphics::IsVisible(const Point& point) const {
    return IsVisible(REAL(point.X), REAL(point.Y));
}
BOOL Graphics::IsVisible(REAL x, REAL y, REAL w, REAL h) const {
    const QTransform t = data_->state.world * PageTransform(data_->state, GetDpiY());
    QPainterPath rect;
    rect.addRect(QRectF(x, y, w, h));
    // The rectangle is mapped as a path, so under a rotation the test uses its turned shape and
    // not a bounding box.
    return VisibleDeviceArea(*data_).intersects(t.map(rect)) ? TRUE : FALSE;
}
BOOL Graphics::IsVisible(const RectF& r) const {
    return IsVisible(r.X, r.Y, r.Width, r.Height);
}
BOOL Graphics::IsVisible(INT x, INT y, INT w, INT h) const {
    return IsVisible(REAL(x), REAL(y), REAL(w), REAL(h));
}
BOOL Graphics::IsVisible(const Rect& r) const {
    return IsVisible(r.X, r.Y, r.Width, r.Height);
}

// ---- State ----

GraphicsState Graphics::Save() const {
    // Each save gets a new id and a full copy of the state, with transforms, clip and drawing
    // modes. The method can be const because the data sits behind a pointer.
    const UINT id = data_->nextSaveId++;
    data_->saved.emplace_back(id, data_->state);
    return id;
}

Status Graphics::Restore(GraphicsState gstate) {
    auto& saved = data_->saved;
    for (size_t i = 0; i < saved.size(); ++i) {
        if (saved[i].first == gstate) {
            data_->state = saved[i].second;
            // Drops the entry restored and those saved after it. After saves A, B and C, restoring
            // B leaves A; a later restore of C finds nothing, changes nothing and returns Ok.
            saved.erase(saved.begin() + qsizetype(i), saved.end());
            return Ok;
        }
    }
    return Ok;
}

// A container is a plain save here, so the current settings carry on inside it instead of
// returning to defaults.
GraphicsContainer Graphics::BeginContainer() {
    return Save();
}

GraphicsContainer Graphics::BeginContainer(const RectF& dstrect, const RectF& srcrect, Unit unit) {
    const GraphicsContainer id = Save();
    // An empty source cannot be scaled, so the mapping is left out, while the id returned can
    // still be used with EndContainer.
    if (srcrect.Width != 0 && srcrect.Height != 0) {
        const REAL f = SourceUnitPixels(unit, GetDpiX());
        // Moves the source's corner to the origin, scales it to the destination size and moves it
        // into place. From (0, 0, 100, 100) to (50, 50, 200, 200), the point (10, 10) becomes (70,
        // 70). Put in front of the world transform, it acts first.
        const QTransform map =
            QTransform::fromTranslate(-srcrect.X * f, -srcrect.Y * f) *
            QTransform::fromScale(dstrect.Width / (srcrect.Width * f), dstrect.Height / (srcrect.Height * f)) *
            QTransform::fromTranslate(dstrect.X, dstrect.Y);
        data_->state.world = map * data_->state.world;
    }
    return id;
}

GraphicsContainer Graphics::BeginContainer(const Rect& dstrect, const Rect& srcrect, Unit unit) {
    return BeginContainer(RectF(REAL(dstrect.X), REAL(dstrect.Y), REAL(dstrect.Width), REAL(dstrect.Height)),
                          RectF(REAL(srcrect.X), REAL(srcrect.Y), REAL(srcrect.Width), REAL(srcrect.Height)), unit);
}

Status Graphics::EndContainer(GraphicsContainer state) {
    return Restore(state);
}

// Reading resets the status, so an error is reported once. Successful calls that return a plain Ok
// leave an earlier error in place.
Status Graphics::GetLastStatus() const {
    Status s = lastResult_;
    lastResult_ = Ok;
    return s;
}

#undef VORBEL_SESSION

}  // namespace Gdiplus
