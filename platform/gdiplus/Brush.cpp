/*
 * Keeps solid, hatch, texture, linear-gradient and path-gradient brushes as plain state and turns
 * that state into a QBrush on request. Constructors and setters check their arguments and store
 * them; detail::Access::ToQBrush later reads the fields and builds the Qt object from scratch, so
 * a changed setting shows up in the next conversion. Texture and gradient brushes share a
 * six-element transform and a wrap mode through TransformableBrush. A constructor cannot return a
 * Status, so it leaves its failure in lastResult_, where GetLastStatus picks it up.
 */
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

#include "platform/gdiplus/Internal.h"

namespace Gdiplus {

namespace {

// Rows of the 8x8 hatch patterns, most significant bit leftmost; a set bit is foreground.
const uchar* HatchRows(HatchStyle style) {
    // Static storage keeps the returned pointer valid after the call. Each table needs exactly
    // eight bytes, because HatchTile reads rows[0] to rows[7] without a length.
    static const uchar horizontal[8] = {0xFF, 0, 0, 0, 0, 0, 0, 0};
    static const uchar vertical[8] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    static const uchar forward[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
    static const uchar backward[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
    static const uchar cross[8] = {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    static const uchar diagonalCross[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    static const uchar p05[8] = {0x80, 0, 0, 0, 0x08, 0, 0, 0};
    static const uchar p10[8] = {0x80, 0, 0x08, 0, 0x80, 0, 0x08, 0};
    static const uchar p20[8] = {0x88, 0, 0x22, 0, 0x88, 0, 0x22, 0};
    static const uchar p25[8] = {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22};
    static const uchar p50[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    static const uchar p75[8] = {0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB};
    static const uchar p90[8] = {0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF, 0x7F};
    static const uchar smallGrid[8] = {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88};
    static const uchar checker[8] = {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33};
    static const uchar largeChecker[8] = {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F};
    // Related styles share one table, so light, narrow, dark and dashed variants look the same as
    // their base style. To give a style its own look, add a table and move its case label.
    switch (style) {
        case HatchStyleHorizontal:
        case HatchStyleLightHorizontal:
        case HatchStyleNarrowHorizontal:
        case HatchStyleDarkHorizontal:
        case HatchStyleDashedHorizontal:
            return horizontal;
        case HatchStyleVertical:
        case HatchStyleLightVertical:
        case HatchStyleNarrowVertical:
        case HatchStyleDarkVertical:
        case HatchStyleDashedVertical:
            return vertical;
        case HatchStyleForwardDiagonal:
        case HatchStyleLightDownwardDiagonal:
        case HatchStyleDarkDownwardDiagonal:
        case HatchStyleWideDownwardDiagonal:
        case HatchStyleDashedDownwardDiagonal:
            return forward;
        case HatchStyleBackwardDiagonal:
        case HatchStyleLightUpwardDiagonal:
        case HatchStyleDarkUpwardDiagonal:
        case HatchStyleWideUpwardDiagonal:
        case HatchStyleDashedUpwardDiagonal:
            return backward;
        case HatchStyleCross:
            return cross;
        case HatchStyleDiagonalCross:
            return diagonalCross;
        case HatchStyle05Percent:
            return p05;
        case HatchStyle10Percent:
            return p10;
        case HatchStyle20Percent:
            return p20;
        case HatchStyle25Percent:
        case HatchStyle30Percent:
            return p25;
        case HatchStyle40Percent:
        case HatchStyle50Percent:
        case HatchStyle60Percent:
            return p50;
        case HatchStyle70Percent:
        case HatchStyle75Percent:
        case HatchStyle80Percent:
            return p75;
        case HatchStyle90Percent:
            return p90;
        case HatchStyleSmallGrid:
        case HatchStyleDottedGrid:
            return smallGrid;
        case HatchStyleSmallCheckerBoard:
            return checker;
        case HatchStyleLargeCheckerBoard:
            return largeChecker;
        default:
            // Reached by styles without a case of their own and by out-of-range values, which the
            // HatchBrush constructor stores even though it reports them. HatchTile therefore never
            // gets a null pointer.
            return p50;
    }
}

// Builds one 8x8 repeat of the hatch, which Qt then tiles. Both colours keep their alpha, so a
// translucent background stays translucent.
QImage HatchTile(const HatchBrush& brush) {
    Color fore, back;
    brush.GetForegroundColor(&fore);
    brush.GetBackgroundColor(&back);
    const uchar* rows = HatchRows(brush.GetHatchStyle());
    // Format_ARGB32 holds colours that are not premultiplied, which is the form Color::GetValue
    // gives. A premultiplied format would need the colours converted before setPixel.
    QImage tile(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y) {
        // The mask starts at the highest bit: x = 0 tests 0x80 and x = 7 tests 0x01, which puts
        // the top bit at the left edge.
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y, (rows[y] & (0x80 >> x)) ? fore.GetValue() : back.GetValue());
    }
    return tile;
}

// The texture tile for a wrap mode: flipped modes mirror the picture into a tile twice its size.
QImage TextureTile(const QImage& picture, WrapMode wrap) {
    const bool flipX = wrap == WrapModeTileFlipX || wrap == WrapModeTileFlipXY;
    const bool flipY = wrap == WrapModeTileFlipY || wrap == WrapModeTileFlipXY;
    // Without flipping the picture is its own tile, and QImage's implicit sharing makes returning
    // it cheap.
    if (!flipX && !flipY)
        return picture;
    const int w = picture.width(), h = picture.height();
    // Only the flipped axis doubles: a 10x6 picture with WrapModeTileFlipX gives a 20x6 tile, with
    // the mirrored copy starting at x = 10.
    QImage tile(w * (flipX ? 2 : 1), h * (flipY ? 2 : 1), QImage::Format_ARGB32_Premultiplied);
    tile.fill(0);
    QPainter p(&tile);
    // Source mode copies pixels with their alpha instead of blending them, so translucent parts of
    // the picture reach the tile unchanged.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, picture);
    // The mirrored copy meets the original along equal edges. A row of pixels A B becomes A B B A,
    // and repeating that row gives no visible seam.
    if (flipX)
        p.drawImage(w, 0, picture.mirrored(true, false));
    if (flipY)
        p.drawImage(0, h, picture.mirrored(false, true));
    // With both flips the tile has four quadrants. This one fills the last, which would otherwise
    // stay transparent from fill(0).
    if (flipX && flipY)
        p.drawImage(w, h, picture.mirrored(true, true));
    return tile;
}

// Mixes two colours channel by channel, alpha included, without premultiplying. With t = 0.25 a
// channel going from 0 to 200 becomes 50. Keep t within 0 to 1: the results are cast to BYTE,
// which keeps just the low eight bits and does not clamp.
ARGB Lerp(ARGB a, ARGB b, qreal t) {
    auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return Color::MakeARGB(BYTE(mix(qAlpha(a), qAlpha(b))), BYTE(mix(qRed(a), qRed(b))),
                           BYTE(mix(qGreen(a), qGreen(b))), BYTE(mix(qBlue(a), qBlue(b))));
}

// The three flipped modes all become reflection, since a linear gradient varies along a single
// direction and has one way to mirror.
QGradient::Spread SpreadOf(WrapMode wrap) {
    switch (wrap) {
        case WrapModeTile:
            return QGradient::RepeatSpread;
        case WrapModeClamp:
            return QGradient::PadSpread;
        default:
            return QGradient::ReflectSpread;
    }
}

}  // namespace

// ---- Brush ----

Status Brush::GetLastStatus() const {
    // Reading the status also clears it: a second call gives Ok unless something failed in
    // between. Callers that need the value twice must keep it.
    Status s = lastResult_;
    lastResult_ = Ok;
    return s;
}

// A null pointer is reported as InvalidParameter and nothing is written; the other getters here
// follow the same rule.
Status SolidBrush::GetColor(Color* color) const {
    if (!color)
        return SetStatus(InvalidParameter);
    *color = color_;
    return Ok;
}

Status SolidBrush::SetColor(const Color& color) {
    color_ = color;
    return Ok;
}

HatchBrush::HatchBrush(HatchStyle hatchStyle, const Color& foreColor, const Color& backColor)
    : Brush(BrushTypeHatchFill), style_(hatchStyle), fore_(foreColor), back_(backColor) {
    // The style is kept even when it is out of range, so GetHatchStyle and the drawing code still
    // have a value to work with. The error shows through GetLastStatus alone.
    if (hatchStyle < HatchStyleMin || hatchStyle > HatchStyleMax)
        lastResult_ = InvalidParameter;
}

Status HatchBrush::GetForegroundColor(Color* color) const {
    if (!color)
        return SetStatus(InvalidParameter);
    *color = fore_;
    return Ok;
}

Status HatchBrush::GetBackgroundColor(Color* color) const {
    if (!color)
        return SetStatus(InvalidParameter);
    *color = back_;
    return Ok;
}

// ---- Transforms ----

Status TransformableBrush::SetTransform(const Matrix* matrix) {
    if (!matrix)
        return SetStatus(InvalidParameter);
    // The six elements are stored in the order m11, m12, m21, m22, dx, dy, the same order the
    // Matrix constructor and SetElements take below.
    return matrix->GetElements(transform_);
}

Status TransformableBrush::GetTransform(Matrix* matrix) const {
    if (!matrix)
        return SetStatus(InvalidParameter);
    return matrix->SetElements(transform_[0], transform_[1], transform_[2], transform_[3], transform_[4],
                               transform_[5]);
}

Status TransformableBrush::ResetTransform() {
    const REAL identity[6] = {1, 0, 0, 1, 0, 0};
    std::copy(identity, identity + 6, transform_);
    return Ok;
}

// The translate, scale and rotate calls all come through here, so the meaning of order is decided
// in one place. With a stored scale of 2, translating by 10 with MatrixOrderPrepend gives an
// offset of 20, because the shift is scaled too; MatrixOrderAppend gives 10.
Status TransformableBrush::MultiplyTransform(const Matrix* matrix, MatrixOrder order) {
    if (!matrix)
        return SetStatus(InvalidParameter);
    // The work is done on a temporary Matrix, and the result is copied back into transform_ at the
    // end.
    Matrix m(transform_[0], transform_[1], transform_[2], transform_[3], transform_[4], transform_[5]);
    m.Multiply(matrix, order);
    return m.GetElements(transform_);
}

Status TransformableBrush::TranslateTransform(REAL dx, REAL dy, MatrixOrder order) {
    Matrix op(1, 0, 0, 1, dx, dy);
    return MultiplyTransform(&op, order);
}

Status TransformableBrush::ScaleTransform(REAL sx, REAL sy, MatrixOrder order) {
    Matrix op(sx, 0, 0, sy, 0, 0);
    return MultiplyTransform(&op, order);
}

Status TransformableBrush::RotateTransform(REAL angle, MatrixOrder order) {
    Matrix op;
    op.Rotate(angle);
    return MultiplyTransform(&op, order);
}

Status TransformableBrush::SetWrapMode(WrapMode wrapMode) {
    // The range test relies on WrapModeTile being the lowest and WrapModeClamp the highest value
    // of the enumeration.
    if (wrapMode < WrapModeTile || wrapMode > WrapModeClamp)
        return SetStatus(InvalidParameter);
    // A linear gradient has no clamped form on the platform.
    if (type_ == BrushTypeLinearGradient && wrapMode == WrapModeClamp)
        return SetStatus(InvalidParameter);
    wrap_ = wrapMode;
    return Ok;
}

// Copies the state shared by texture and gradient brushes for their Clone methods. It leaves
// lastResult_ alone, so each Clone has to set the status itself. A field added to
// TransformableBrush must be added here or clones lose it.
void TransformableBrush::CopyTransformTo(TransformableBrush& other) const {
    std::copy(transform_, transform_ + 6, other.transform_);
    other.wrap_ = wrap_;
}

// ---- TextureBrush ----

void TextureBrush::Init(Image* image, const RectF* source, const ImageAttributes* attributes) {
    const detail::ImageData* data = detail::Access::Data(image);
    if (!data || !data->valid) {
        lastResult_ = InvalidParameter;
        return;
    }
    QImage picture = data->image;
    if (source) {
        // The area grows outwards to whole pixels and is then clipped to the picture. A source
        // starting at x = 1.5 and 2 wide covers 1.5 to 3.5, so pixel columns 1 to 3 are taken. An
        // area partly outside is trimmed; one wholly outside is an error.
        const QRect area = detail::ToQRectF(*source).toAlignedRect() & picture.rect();
        if (area.isEmpty()) {
            lastResult_ = InvalidParameter;
            return;
        }
        picture = picture.copy(area);
    }
    // Adjusting after the cut means that just the pixels the brush uses are processed.
    if (attributes && attributes->ForBitmaps().IsSet()) {
        picture = detail::ApplyAdjustment(picture, attributes->ForBitmaps());
    }
    Bitmap* copy = detail::Access::NewBitmap();
    detail::AdoptPicture(*detail::Access::Data(copy), picture, PixelFormat32bppARGB);
    // image_ takes ownership of the new bitmap, so the caller's image and the brush have separate
    // lifetimes.
    image_.reset(copy);
}

TextureBrush::TextureBrush(Image* image, WrapMode wrapMode) : TextureBrush() {
    wrap_ = wrapMode;
    Init(image, nullptr, nullptr);
}

// Whatever its name suggests, dstRect selects the part of the image to use: Init takes it as the
// source area. It does not place the texture; the brush transform does that. The same holds for
// the overloads below.
TextureBrush::TextureBrush(Image* image, WrapMode wrapMode, const RectF& dstRect) : TextureBrush() {
    wrap_ = wrapMode;
    Init(image, &dstRect, nullptr);
}

TextureBrush::TextureBrush(Image* image, WrapMode wrapMode, const Rect& dstRect) : TextureBrush() {
    wrap_ = wrapMode;
    const RectF r(REAL(dstRect.X), REAL(dstRect.Y), REAL(dstRect.Width), REAL(dstRect.Height));
    Init(image, &r, nullptr);
}

TextureBrush::TextureBrush(Image* image, WrapMode wrapMode, REAL x, REAL y, REAL w, REAL h) : TextureBrush() {
    wrap_ = wrapMode;
    const RectF r(x, y, w, h);
    Init(image, &r, nullptr);
}

TextureBrush::TextureBrush(Image* image, WrapMode wrapMode, INT x, INT y, INT w, INT h) : TextureBrush() {
    wrap_ = wrapMode;
    // The braces matter. With parentheses this line would declare a function named r taking
    // parameters x, y, w and h, since REAL(x) can be read as a parameter declaration.
    const RectF r{REAL(x), REAL(y), REAL(w), REAL(h)};
    Init(image, &r, nullptr);
}

TextureBrush::TextureBrush(Image* image, const RectF& dstRect, const ImageAttributes* attributes) : TextureBrush() {
    Init(image, &dstRect, attributes);
}

TextureBrush::TextureBrush(Image* image, const Rect& dstRect, const ImageAttributes* attributes) : TextureBrush() {
    const RectF r(REAL(dstRect.X), REAL(dstRect.Y), REAL(dstRect.Width), REAL(dstRect.Height));
    Init(image, &r, attributes);
}

TextureBrush::~TextureBrush() = default;

// The copy gets its own clone of the picture, and the caller owns the returned brush. Its status
// depends on whether there is a picture, not on an error still pending in the source brush.
Brush* TextureBrush::Clone() const {
    auto* copy = new TextureBrush();
    CopyTransformTo(*copy);
    if (image_)
        copy->image_.reset(image_->Clone());
    copy->lastResult_ = image_ ? Ok : InvalidParameter;
    return copy;
}

// Each call makes a new image that the caller must delete, so changing it does not affect the
// brush. Null when the brush has no picture.
Image* TextureBrush::GetImage() const {
    return image_ ? image_->Clone() : nullptr;
}

// ---- LinearGradientBrush ----

LinearGradientBrush::LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2)
    : LinearGradientBrush() {
    start_ = p1;
    end_ = p2;
    colors_[0] = c1.GetValue();
    colors_[1] = c2.GetValue();
    // GetRectangle reports the box around the two points, whichever way they run: (10, 5) and (4,
    // 9) give X 4, Y 5, width 6, height 4. The gradient itself uses start_ and end_, which keep
    // their direction.
    rect_ = RectF(std::min(p1.X, p2.X), std::min(p1.Y, p2.Y), std::fabs(p2.X - p1.X), std::fabs(p2.Y - p1.Y));
    if (p1.Equals(p2))
        lastResult_ = OutOfMemory;  // what the platform reports for a gradient of no length
}

LinearGradientBrush::LinearGradientBrush(const Point& p1, const Point& p2, const Color& c1, const Color& c2)
    : LinearGradientBrush(PointF(REAL(p1.X), REAL(p1.Y)), PointF(REAL(p2.X), REAL(p2.Y)), c1, c2) {}

void LinearGradientBrush::InitRect(const RectF& rect, const Color& c1, const Color& c2, LinearGradientMode mode) {
    // The rectangle and colours are stored before the size check, so the getters return them even
    // for a brush that failed. Sizes are compared with zero exactly; negative sizes pass.
    rect_ = rect;
    colors_[0] = c1.GetValue();
    colors_[1] = c2.GetValue();
    if (rect.Width == 0 || rect.Height == 0) {
        lastResult_ = OutOfMemory;
        return;
    }
    switch (mode) {
        case LinearGradientModeHorizontal:
            // Horizontal and vertical lines are given directly in brush coordinates, so base_ is
            // not touched. Only the diagonal modes work in the unit square and need it.
            start_ = PointF(rect.X, rect.Y);
            end_ = PointF(rect.X + rect.Width, rect.Y);
            break;
        case LinearGradientModeVertical:
            start_ = PointF(rect.X, rect.Y);
            end_ = PointF(rect.X, rect.Y + rect.Height);
            break;
        case LinearGradientModeForwardDiagonal:
        case LinearGradientModeBackwardDiagonal: {
            // In the unit square the colour lines run along the other diagonal; scaling the square onto the
            // rectangle keeps the two other corners on the middle colour line.
            const bool forward = mode == LinearGradientModeForwardDiagonal;
            start_ = forward ? PointF(0, 0) : PointF(1, 0);
            end_ = forward ? PointF(1, 1) : PointF(0, 1);
            // Maps the unit square onto the rectangle. For X 10, Y 20, width 100, height 50, the
            // forward start (0, 0) lands on (10, 20) and the end (1, 1) on (110, 70), while (1, 0)
            // and (0, 1) land on the two other corners.
            const REAL base[6] = {rect.Width, 0, 0, rect.Height, rect.X, rect.Y};
            std::copy(base, base + 6, base_);
            break;
        }
        default:
            lastResult_ = InvalidParameter;
            break;
    }
}

// Finds the gradient line for an angle in degrees by projecting the four corners onto the
// direction. When scalable, this is done in the unit square and base_ stretches the result, so the
// angle on screen follows the rectangle's proportions; otherwise the angle is kept as given.
void LinearGradientBrush::InitAngle(const RectF& rect, const Color& c1, const Color& c2, REAL angle, bool scalable) {
    rect_ = rect;
    colors_[0] = c1.GetValue();
    colors_[1] = c2.GetValue();
    if (rect.Width == 0 || rect.Height == 0) {
        lastResult_ = OutOfMemory;
        return;
    }
    // The first colour lies on the line through the corner that comes first along the direction, the second on
    // the line through the corner that comes last.
    const double radians = angle * M_PI / 180.0;
    const QPointF dir(std::cos(radians), std::sin(radians));
    const QRectF area = scalable ? QRectF(0, 0, 1, 1) : detail::ToQRectF(rect);
    const QPointF corners[4] = {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()};
    // The limits start beyond any usable coordinate so that the first corner replaces both. On a
    // tie the earlier corner wins, because the test is strictly less.
    qreal lo = 1e300, hi = -1e300;
    QPointF first;
    for (const QPointF& c : corners) {
        const qreal p = QPointF::dotProduct(c, dir);
        if (p < lo) {
            lo = p;
            first = c;
        }
        hi = std::max(hi, p);
    }
    // The end point is usually not a corner but lies level with the last one, across the
    // direction. For a 100 by 50 rectangle at the origin and 45 degrees, the last corner (100, 50)
    // projects to about 106.07, which puts the end at (75, 75).
    const QPointF last = first + dir * (hi - lo);
    start_ = PointF(REAL(first.x()), REAL(first.y()));
    end_ = PointF(REAL(last.x()), REAL(last.y()));
    if (scalable) {
        const REAL base[6] = {rect.Width, 0, 0, rect.Height, rect.X, rect.Y};
        std::copy(base, base + 6, base_);
    }
}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, LinearGradientMode mode)
    : LinearGradientBrush() {
    InitRect(rect, c1, c2, mode);
}

LinearGradientBrush::LinearGradientBrush(const Rect& rect, const Color& c1, const Color& c2, LinearGradientMode mode)
    : LinearGradientBrush() {
    InitRect(RectF(REAL(rect.X), REAL(rect.Y), REAL(rect.Width), REAL(rect.Height)), c1, c2, mode);
}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, REAL angle,
                                         BOOL isAngleScalable)
    : LinearGradientBrush() {
    InitAngle(rect, c1, c2, angle, isAngleScalable != FALSE);
}

LinearGradientBrush::LinearGradientBrush(const Rect& rect, const Color& c1, const Color& c2, REAL angle,
                                         BOOL isAngleScalable)
    : LinearGradientBrush() {
    InitAngle(RectF(REAL(rect.X), REAL(rect.Y), REAL(rect.Width), REAL(rect.Height)), c1, c2, angle,
              isAngleScalable != FALSE);
}

// Copies field by field, so a new member must be added here as well. Unlike the texture brush, a
// pending status goes along with the copy.
Brush* LinearGradientBrush::Clone() const {
    auto* copy = new LinearGradientBrush();
    CopyTransformTo(*copy);
    copy->start_ = start_;
    copy->end_ = end_;
    std::copy(base_, base_ + 6, copy->base_);
    copy->rect_ = rect_;
    copy->colors_[0] = colors_[0];
    copy->colors_[1] = colors_[1];
    copy->blendFactors_ = blendFactors_;
    copy->blendPositions_ = blendPositions_;
    copy->presetColors_ = presetColors_;
    copy->presetPositions_ = presetPositions_;
    copy->gamma_ = gamma_;
    copy->lastResult_ = lastResult_;
    return copy;
}

// Replaces the two end colours and keeps any blend factors, which then mix the new colours. While
// interpolation colours are set they take precedence in ToQBrush, and these two do not show.
Status LinearGradientBrush::SetLinearColors(const Color& c1, const Color& c2) {
    colors_[0] = c1.GetValue();
    colors_[1] = c2.GetValue();
    return Ok;
}

Status LinearGradientBrush::GetLinearColors(Color* colors) const {
    if (!colors)
        return SetStatus(InvalidParameter);
    // The caller's array must have room for two colours; no count is passed to check it.
    colors[0] = Color(colors_[0]);
    colors[1] = Color(colors_[1]);
    return Ok;
}

Status LinearGradientBrush::GetRectangle(RectF* rect) const {
    if (!rect)
        return SetStatus(InvalidParameter);
    *rect = rect_;
    return Ok;
}

Status LinearGradientBrush::GetRectangle(Rect* rect) const {
    if (!rect)
        return SetStatus(InvalidParameter);
    *rect = detail::Rounded(rect_);
    return Ok;
}

Status LinearGradientBrush::SetGammaCorrection(BOOL useGammaCorrection) {
    gamma_ = useGammaCorrection != FALSE;
    return Ok;
}

// Without a blend the count is 1, not 0, matching the single default entry that GetBlend writes.
// Callers can size their arrays from it directly.
INT LinearGradientBrush::GetBlendCount() const {
    return blendFactors_.empty() ? 1 : INT(blendFactors_.size());
}

// A factor is the share of the second colour at its position: 0 is the first colour, 1 the second.
// The positions must begin at exactly 0 and end at exactly 1. Those between must be passed in
// ascending order, as QGradient::setStops expects sorted stops.
Status LinearGradientBrush::SetBlend(const REAL* factors, const REAL* positions, INT count) {
    if (!factors || !positions || count < 2 || positions[0] != 0.0f || positions[count - 1] != 1.0f) {
        return SetStatus(InvalidParameter);
    }
    blendFactors_.assign(factors, factors + count);
    blendPositions_.assign(positions, positions + count);
    // A blend and interpolation colours exclude each other: whichever is set last clears the
    // other. ToQBrush looks at the interpolation colours first, so any left here would hide the
    // new blend.
    presetColors_.clear();
    presetPositions_.clear();
    return Ok;
}

Status LinearGradientBrush::GetBlend(REAL* factors, REAL* positions, INT count) const {
    if (!factors || !positions || count < GetBlendCount())
        return SetStatus(InvalidParameter);
    if (blendFactors_.empty()) {
        factors[0] = 1;
        positions[0] = 0;
        return Ok;
    }
    std::copy(blendFactors_.begin(), blendFactors_.end(), factors);
    std::copy(blendPositions_.begin(), blendPositions_.end(), positions);
    return Ok;
}

INT LinearGradientBrush::GetInterpolationColorCount() const {
    return INT(presetColors_.size());
}

Status LinearGradientBrush::SetInterpolationColors(const Color* colors, const REAL* positions, INT count) {
    if (!colors || !positions || count < 2 || positions[0] != 0.0f || positions[count - 1] != 1.0f) {
        return SetStatus(InvalidParameter);
    }
    // Nothing is cleared until the arguments have passed the check, so a rejected call leaves the
    // old colours and blend in place.
    presetColors_.clear();
    for (INT i = 0; i < count; ++i)
        presetColors_.push_back(colors[i].GetValue());
    presetPositions_.assign(positions, positions + count);
    blendFactors_.clear();
    blendPositions_.clear();
    return Ok;
}

Status LinearGradientBrush::GetInterpolationColors(Color* colors, REAL* positions, INT count) const {
    // Unlike GetBlend there is no default entry to return, so asking when no interpolation colours
    // are set is an error.
    if (!colors || !positions || count < INT(presetColors_.size()) || presetColors_.empty()) {
        return SetStatus(InvalidParameter);
    }
    for (size_t i = 0; i < presetColors_.size(); ++i) {
        colors[i] = Color(presetColors_[i]);
        positions[i] = presetPositions_[i];
    }
    return Ok;
}

Status LinearGradientBrush::SetBlendBellShape(REAL focus, REAL scale) {
    if (focus < 0 || focus > 1 || scale < 0 || scale > 1)
        return SetStatus(InvalidParameter);
    // A bell curve (normal distribution) that peaks at focus, sampled finely enough to look smooth.
    constexpr int kSamples = 33;
    std::vector<REAL> factors, positions;
    const double sigma = 0.25;
    // The curve's standard deviation is a quarter of width, so it has almost died out at the far
    // end: one full width from the centre z is 2 and the value is exp(-8), about 0.0003. The ends
    // are therefore near the first colour, not exactly on it.
    auto bell = [&](double x, double center, double width) {
        const double z = (x - center) / (width * sigma * 2);
        return std::exp(-z * z * 2);
    };
    for (int i = 0; i < kSamples; ++i) {
        // Dividing by kSamples - 1 makes the first position exactly 0 and the last exactly 1, as
        // SetBlend demands. The step is 1/32.
        const double x = double(i) / (kSamples - 1);
        double f;
        if (x <= focus) {
            // Each side of the peak has its own width, so an off-centre focus gives a lopsided
            // curve. With focus 0 the left side has no width, and calling bell would divide zero
            // by zero.
            f = focus > 0 ? bell(x, focus, focus) : 1;
        } else {
            f = focus < 1 ? bell(x, focus, 1 - focus) : 1;
        }
        factors.push_back(REAL(f * scale));
        positions.push_back(REAL(x));
    }
    return SetBlend(factors.data(), positions.data(), kSamples);
}

Status LinearGradientBrush::SetBlendTriangularShape(REAL focus, REAL scale) {
    if (focus < 0 || focus > 1 || scale < 0 || scale > 1)
        return SetStatus(InvalidParameter);
    // A focus of 0.25 with scale 0.8 gives factors 0, 0.8, 0 at positions 0, 0.25, 1: up to 80
    // percent of the second colour, then back to the first.
    std::vector<REAL> factors{0, scale, 0}, positions{0, focus, 1};
    // With the peak at an end, two stops would share one position. Dropping the zero-length side
    // leaves a single ramp that starts or finishes at scale.
    if (focus == 0) {
        factors = {scale, 0};
        positions = {0, 1};
    } else if (focus == 1) {
        factors = {0, scale};
        positions = {0, 1};
    }
    return SetBlend(factors.data(), positions.data(), INT(factors.size()));
}

// ---- PathGradientBrush ----

void PathGradientBrush::InitPoints(const PointF* points, INT count) {
    // Fewer than two points make no outline. The brush then keeps its initial points, bounds and
    // centre, and the error waits in lastResult_.
    if (!points || count < 2) {
        lastResult_ = OutOfMemory;
        return;
    }
    points_.assign(points, points + count);
    QPolygonF polygon;
    for (const PointF& p : points_)
        polygon << QPointF(p.X, p.Y);
    const QRectF bounds = polygon.boundingRect();
    bounds_ = detail::FromQRectF(bounds);
    // The centre is the average of the outline's points, as on the platform.
    QPointF sum;
    for (const QPointF& p : polygon)
        sum += p;
    sum /= qreal(polygon.size());
    centerPoint_ = PointF(REAL(sum.x()), REAL(sum.y()));
}

PathGradientBrush::PathGradientBrush(const PointF* points, INT count, WrapMode wrapMode) : PathGradientBrush() {
    wrap_ = wrapMode;
    InitPoints(points, count);
}

PathGradientBrush::PathGradientBrush(const Point* points, INT count, WrapMode wrapMode) : PathGradientBrush() {
    wrap_ = wrapMode;
    std::vector<PointF> converted;
    // With a null pointer the loop does not run, and InitPoints turns the empty list down because
    // its count is 0.
    for (INT i = 0; points && i < count; ++i)
        converted.emplace_back(REAL(points[i].X), REAL(points[i].Y));
    InitPoints(converted.data(), INT(converted.size()));
}

PathGradientBrush::PathGradientBrush(const GraphicsPath* path) : PathGradientBrush() {
    const detail::PathData* data = detail::Access::Data(path);
    if (!data) {
        lastResult_ = InvalidParameter;
        return;
    }
    std::vector<PointF> outline;
    // toSubpathPolygons flattens curves into straight segments; the points of all subpaths are
    // then joined into one outline.
    for (const QPolygonF& polygon : data->path.toSubpathPolygons()) {
        for (const QPointF& p : polygon)
            outline.emplace_back(REAL(p.x()), REAL(p.y()));
    }
    // InitPoints has to run first: it fills bounds_, and it also sets centerPoint_ to the average,
    // which the next statement replaces. For the triangle (0, 0), (10, 0), (10, 10) the average is
    // about (6.67, 3.33), the centre of the bounds (5, 5).
    InitPoints(outline.data(), INT(outline.size()));
    // A path's centre is the centre of its bounds.
    centerPoint_ = PointF(bounds_.X + bounds_.Width / 2, bounds_.Y + bounds_.Height / 2);
}

Brush* PathGradientBrush::Clone() const {
    auto* copy = new PathGradientBrush();
    CopyTransformTo(*copy);
    copy->points_ = points_;
    copy->center_ = center_;
    copy->surround_ = surround_;
    copy->centerPoint_ = centerPoint_;
    copy->bounds_ = bounds_;
    copy->focusX_ = focusX_;
    copy->focusY_ = focusY_;
    copy->lastResult_ = lastResult_;
    return copy;
}

Status PathGradientBrush::GetCenterColor(Color* color) const {
    if (!color)
        return SetStatus(InvalidParameter);
    *color = Color(center_);
    return Ok;
}

Status PathGradientBrush::SetCenterColor(const Color& color) {
    center_ = color.GetValue();
    return Ok;
}

Status PathGradientBrush::GetSurroundColors(Color* colors, INT* count) const {
    // count works both ways: on entry it is the room in colors, on success the number written. If
    // the room is too small, nothing is written and count stays as it was.
    if (!colors || !count || *count < INT(surround_.size()))
        return SetStatus(InvalidParameter);
    for (size_t i = 0; i < surround_.size(); ++i)
        colors[i] = Color(surround_[i]);
    *count = INT(surround_.size());
    return Ok;
}

Status PathGradientBrush::SetSurroundColors(const Color* colors, INT* count) {
    // There may be at most as many colours as outline points, but one is accepted even for a brush
    // without points. ToQBrush uses the first colour for the whole edge.
    if (!colors || !count || *count < 1 || *count > std::max<INT>(1, INT(points_.size()))) {
        return SetStatus(InvalidParameter);
    }
    surround_.clear();
    for (INT i = 0; i < *count; ++i)
        surround_.push_back(colors[i].GetValue());
    return Ok;
}

Status PathGradientBrush::GetCenterPoint(PointF* point) const {
    if (!point)
        return SetStatus(InvalidParameter);
    *point = centerPoint_;
    return Ok;
}

Status PathGradientBrush::GetCenterPoint(Point* point) const {
    if (!point)
        return SetStatus(InvalidParameter);
    *point = detail::Rounded(centerPoint_);
    return Ok;
}

Status PathGradientBrush::SetCenterPoint(const PointF& point) {
    // The point is in brush coordinates and is not checked against the bounds; ToQBrush rescales
    // it to the unit square.
    centerPoint_ = point;
    return Ok;
}

Status PathGradientBrush::SetCenterPoint(const Point& point) {
    centerPoint_ = PointF(REAL(point.X), REAL(point.Y));
    return Ok;
}

Status PathGradientBrush::GetRectangle(RectF* rect) const {
    if (!rect)
        return SetStatus(InvalidParameter);
    *rect = bounds_;
    return Ok;
}

Status PathGradientBrush::GetRectangle(Rect* rect) const {
    if (!rect)
        return SetStatus(InvalidParameter);
    *rect = detail::Rounded(bounds_);
    return Ok;
}

Status PathGradientBrush::SetFocusScales(REAL xScale, REAL yScale) {
    focusX_ = xScale;
    focusY_ = yScale;
    return Ok;
}

Status PathGradientBrush::GetFocusScales(REAL* xScale, REAL* yScale) const {
    if (!xScale || !yScale)
        return SetStatus(InvalidParameter);
    *xScale = focusX_;
    *yScale = focusY_;
    return Ok;
}

// ---- Conversion to Qt ----

namespace detail {

QTransform Access::BrushTransform(const TransformableBrush& b) {
    return ToQTransform(b.transform_);
}

// Translates the stored state into a new QBrush. worldToDevice matters for hatches alone; the
// other kinds are placed by their own transform and follow the painter's.
QBrush Access::ToQBrush(const Brush& brush, const QTransform& worldToDevice) {
    switch (brush.GetType()) {
        case BrushTypeSolidColor:
            return QBrush(ToQColor(AsSolid(brush).color_.GetValue()));
        case BrushTypeHatchFill: {
            // Hatches stay on the device pixel grid, whatever the world transform.
            QBrush result(HatchTile(AsHatch(brush)));
            // The painter applies its world transform to the brush as well, so the inverse here
            // cancels it. Under a world scale of 2 the hatch gets a scale of 0.5 and its lines
            // stay one device pixel wide.
            result.setTransform(worldToDevice.inverted());
            return result;
        }
        case BrushTypeTextureFill: {
            const TextureBrush& t = AsTexture(brush);
            const ImageData* data = Data(t.image_.get());
            // A texture brush whose construction failed has no picture and paints nothing, instead
            // of stopping the drawing.
            if (!data || !data->valid)
                return QBrush(Qt::transparent);
            QBrush result(TextureTile(data->image, t.wrap_));
            result.setTransform(BrushTransform(t));
            return result;
        }
        case BrushTypeLinearGradient: {
            const LinearGradientBrush& g = AsLinear(brush);
            QLinearGradient gradient(QPointF(g.start_.X, g.start_.Y), QPointF(g.end_.X, g.end_.Y));
            QGradientStops stops;
            // Order of precedence: interpolation colours, then blend factors, then the plain
            // two-colour ramp.
            if (!g.presetColors_.empty()) {
                for (size_t i = 0; i < g.presetColors_.size(); ++i) {
                    stops.append({g.presetPositions_[i], ToQColor(g.presetColors_[i])});
                }
            } else if (!g.blendFactors_.empty()) {
                for (size_t i = 0; i < g.blendFactors_.size(); ++i) {
                    stops.append(
                        {g.blendPositions_[i], ToQColor(Lerp(g.colors_[0], g.colors_[1], g.blendFactors_[i]))});
                }
            } else {
                stops.append({0.0, ToQColor(g.colors_[0])});
                stops.append({1.0, ToQColor(g.colors_[1])});
            }
            gradient.setStops(stops);
            gradient.setSpread(SpreadOf(g.wrap_));
            QBrush result(gradient);
            // Qt applies the left factor first: base_ takes the unit square to the rectangle, then
            // the user's transform acts in brush coordinates. Swapped, a user translation of 10
            // would be multiplied by the rectangle's size.
            result.setTransform(ToQTransform(g.base_) * BrushTransform(g));
            return result;
        }
        case BrushTypePathGradient: {
            const PathGradientBrush& g = AsPathGradient(brush);
            const RectF& b = g.bounds_;
            // An outline without area cannot be filled, and the focal point below divides by both
            // sizes.
            if (b.Width <= 0 || b.Height <= 0)
                return QBrush(Qt::transparent);
            // A radial gradient in the unit square, stretched over the outline's bounds.
            const QPointF focal((g.centerPoint_.X - b.X) / b.Width, (g.centerPoint_.Y - b.Y) / b.Height);
            // The circle touches the sides of the unit square and becomes an ellipse inside the
            // bounds. With bounds at X 10, Y 20, width 100, height 50, a centre of (60, 45) gives
            // the focal point (0.5, 0.5), the middle.
            QRadialGradient gradient(QPointF(0.5, 0.5), 0.5, focal);
            gradient.setColorAt(0, ToQColor(g.center_));
            // Opaque white stands in while no surround colours are set. PadSpread carries the edge
            // colour on into the corners outside the ellipse.
            gradient.setColorAt(1, ToQColor(g.surround_.empty() ? 0xFFFFFFFFu : g.surround_.front()));
            gradient.setSpread(QGradient::PadSpread);
            QBrush result(gradient);
            result.setTransform(QTransform(b.Width, 0, 0, b.Height, b.X, b.Y) * BrushTransform(g));
            return result;
        }
    }
    // A type without a case gives a default QBrush, whose style is Qt::NoBrush, so nothing is
    // filled.
    return QBrush();
}

}  // namespace detail

}  // namespace Gdiplus
