// Brushes of the GDI+ interface: solid, hatch, texture (an image tiled, flipped or clamped), linear gradient (two
// colours with optional blend or preset colours, tiled beyond its ends) and path gradient (centre colour to
// surround colour, nothing outside the path). A brush transform maps brush space to world space.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdiplus/Image.h"
#include "platform/gdiplus/Matrix.h"

namespace Gdiplus {

// Forward declarations are enough here because this header uses both types only through pointers;
// code that dereferences them needs the full definitions.
class GraphicsPath;
class ImageAttributes;

// Base of the brushes: a type tag plus the last recorded failure. Copying is deleted, so a brush
// held through a base pointer cannot be sliced, and duplicating one goes through the virtual
// Clone.
class Brush {
public:
    virtual ~Brush() = default;
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;
    // The inline overrides return a raw pointer from new, so the caller owns the result and must
    // delete it.
    virtual Brush* Clone() const = 0;
    BrushType GetType() const { return type_; }
    Status GetLastStatus() const;

protected:
    explicit Brush(BrushType type) : type_(type) {}
    // Records failures only, so a later success does not wipe out an earlier error: after
    // SetStatus(InvalidParameter), SetStatus(Ok) returns Ok but lastResult_ stays
    // InvalidParameter. Returning the argument lets a method finish with a single return
    // statement.
    Status SetStatus(Status s) const {
        if (s != Ok)
            lastResult_ = s;
        return s;
    }

    // Fixed by the constructor of the derived class, so it can be checked before casting down to
    // the concrete brush.
    BrushType type_;
    // Mutable because SetStatus is const, which lets const getters record a failure too.
    mutable Status lastResult_ = Ok;
    friend struct detail::Access;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color) : Brush(BrushTypeSolidColor), color_(color) {}
    // Builds the copy from the colour alone, so the clone starts with lastResult_ at Ok whatever
    // the source had recorded.
    Brush* Clone() const override { return new SolidBrush(color_); }
    Status GetColor(Color* color) const;
    Status SetColor(const Color& color);

private:
    Color color_;
    friend struct detail::Access;
};

// An 8x8 pattern in the foreground colour over the background colour, fixed to device pixels.
class HatchBrush : public Brush {
public:
    HatchBrush(HatchStyle hatchStyle, const Color& foreColor, const Color& backColor = Color());
    // Every field goes back through the public constructor; a field added to this class has to be
    // passed on here as well or clones lose it.
    Brush* Clone() const override { return new HatchBrush(style_, fore_, back_); }
    HatchStyle GetHatchStyle() const { return style_; }
    Status GetForegroundColor(Color* color) const;
    Status GetBackgroundColor(Color* color) const;

private:
    HatchStyle style_;
    Color fore_;
    Color back_;
    friend struct detail::Access;
};

// Shared transform handling of the brushes that have one.
class TransformableBrush : public Brush {
public:
    Status SetTransform(const Matrix* matrix);
    Status GetTransform(Matrix* matrix) const;
    Status ResetTransform();
    Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    Status SetWrapMode(WrapMode wrapMode);
    WrapMode GetWrapMode() const { return wrap_; }

protected:
    TransformableBrush(BrushType type, WrapMode wrap) : Brush(type), wrap_(wrap) {}
    void CopyTransformTo(TransformableBrush& other) const;

    // Elements in the GDI+ order m11, m12, m21, m22, dx, dy, so x' = x*m11 + y*m21 + dx. The
    // initial value is the identity.
    REAL transform_[6] = {1, 0, 0, 1, 0, 0};
    // Has no default of its own, so the constructor must supply it: tiling for texture and linear
    // gradient brushes, clamping by default for path gradients.
    WrapMode wrap_;
    friend struct detail::Access;
};

class TextureBrush : public TransformableBrush {
public:
    explicit TextureBrush(Image* image, WrapMode wrapMode = WrapModeTile);
    TextureBrush(Image* image, WrapMode wrapMode, const RectF& dstRect);
    TextureBrush(Image* image, WrapMode wrapMode, const Rect& dstRect);
    TextureBrush(Image* image, WrapMode wrapMode, REAL dstX, REAL dstY, REAL dstWidth, REAL dstHeight);
    TextureBrush(Image* image, WrapMode wrapMode, INT dstX, INT dstY, INT dstWidth, INT dstHeight);
    TextureBrush(Image* image, const RectF& dstRect, const ImageAttributes* imageAttributes = nullptr);
    TextureBrush(Image* image, const Rect& dstRect, const ImageAttributes* imageAttributes = nullptr);
    ~TextureBrush() override;
    Brush* Clone() const override;
    // The brush's own copy of its picture.
    Image* GetImage() const;

private:
    // Leaves image_ null, so whoever uses this private constructor must fill the brush in before
    // handing it out.
    TextureBrush() : TransformableBrush(BrushTypeTextureFill, WrapModeTile) {}
    void Init(Image* image, const RectF* source, const ImageAttributes* attributes);

    // Sole owner of the picture, freed with the brush. Two brushes can't share it through this
    // pointer, so a clone needs an Image of its own.
    std::unique_ptr<Image> image_;
    friend struct detail::Access;
};

class LinearGradientBrush : public TransformableBrush {
public:
    LinearGradientBrush(const PointF& point1, const PointF& point2, const Color& color1, const Color& color2);
    LinearGradientBrush(const Point& point1, const Point& point2, const Color& color1, const Color& color2);
    LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2, LinearGradientMode mode);
    LinearGradientBrush(const Rect& rect, const Color& color1, const Color& color2, LinearGradientMode mode);
    LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2, REAL angle,
                        BOOL isAngleScalable = FALSE);
    LinearGradientBrush(const Rect& rect, const Color& color1, const Color& color2, REAL angle,
                        BOOL isAngleScalable = FALSE);
    Brush* Clone() const override;

    Status SetLinearColors(const Color& color1, const Color& color2);
    Status GetLinearColors(Color* colors) const;
    Status GetRectangle(RectF* rect) const;
    Status GetRectangle(Rect* rect) const;
    Status SetGammaCorrection(BOOL useGammaCorrection);
    BOOL GetGammaCorrection() const { return gamma_ ? TRUE : FALSE; }
    INT GetBlendCount() const;
    // Factors (0 = first colour, 1 = second) at positions from 0 to 1; the first position 0, the last 1.
    Status SetBlend(const REAL* blendFactors, const REAL* blendPositions, INT count);
    // Both arrays need room for count elements; GetBlendCount tells the caller how many to
    // allocate.
    Status GetBlend(REAL* blendFactors, REAL* blendPositions, INT count) const;
    INT GetInterpolationColorCount() const;
    // Colours and positions pair up by index. With positions 0, 0.25 and 1, the second colour is
    // reached at 0.25, and 0.625 lies halfway between the second and third.
    Status SetInterpolationColors(const Color* presetColors, const REAL* blendPositions, INT count);
    Status GetInterpolationColors(Color* presetColors, REAL* blendPositions, INT count) const;
    Status SetBlendBellShape(REAL focus, REAL scale = 1.0f);
    // The focus is the position where the second colour peaks. With focus 0.5 and scale 1 the
    // factors run 0, 1, 0 at positions 0, 0.5, 1; a smaller scale lowers the peak.
    Status SetBlendTriangularShape(REAL focus, REAL scale = 1.0f);

private:
    LinearGradientBrush() : TransformableBrush(BrushTypeLinearGradient, WrapModeTile) {}
    void InitRect(const RectF& rect, const Color& color1, const Color& color2, LinearGradientMode mode);
    void InitAngle(const RectF& rect, const Color& color1, const Color& color2, REAL angle, bool scalable);

    // The gradient runs from start_ to end_ in gradient space, which base_ maps to brush space.
    PointF start_;
    PointF end_;
    // Kept apart from transform_, which holds the caller's transform. A gradient point goes
    // through base_ first and through transform_ after that, to reach world space.
    REAL base_[6] = {1, 0, 0, 1, 0, 0};
    RectF rect_;
    // Index 0 is the colour at blend factor 0, index 1 the colour at factor 1.
    ARGB colors_[2] = {0, 0};
    // Parallel to blendPositions_: entry i of one belongs to entry i of the other, so both must
    // change together.
    std::vector<REAL> blendFactors_;
    std::vector<REAL> blendPositions_;
    // Parallel to presetPositions_ in the same way. Preset colours are complete colours rather
    // than mixing factors between the two in colors_.
    std::vector<ARGB> presetColors_;
    std::vector<REAL> presetPositions_;
    bool gamma_ = false;
    friend struct detail::Access;
};

class PathGradientBrush : public TransformableBrush {
public:
    PathGradientBrush(const PointF* points, INT count, WrapMode wrapMode = WrapModeClamp);
    PathGradientBrush(const Point* points, INT count, WrapMode wrapMode = WrapModeClamp);
    explicit PathGradientBrush(const GraphicsPath* path);
    Brush* Clone() const override;

    Status GetCenterColor(Color* color) const;
    Status SetCenterColor(const Color& color);
    // Counts the flattened outline, so a path with curves can report more points than it was built
    // from.
    INT GetPointCount() const { return INT(points_.size()); }
    INT GetSurroundColorCount() const { return INT(surround_.size()); }
    Status GetSurroundColors(Color* colors, INT* count) const;
    Status SetSurroundColors(const Color* colors, INT* count);
    Status GetCenterPoint(PointF* point) const;
    Status GetCenterPoint(Point* point) const;
    Status SetCenterPoint(const PointF& point);
    Status SetCenterPoint(const Point& point);
    Status GetRectangle(RectF* rect) const;
    Status GetRectangle(Rect* rect) const;
    Status SetFocusScales(REAL xScale, REAL yScale);
    Status GetFocusScales(REAL* xScale, REAL* yScale) const;

private:
    PathGradientBrush() : TransformableBrush(BrushTypePathGradient, WrapModeClamp) {}
    void InitPoints(const PointF* points, INT count);

    std::vector<PointF> points_;  // the outline, flattened
    // Opaque black: alpha is 0xFF and the three colour bytes are zero.
    ARGB center_ = 0xFF000000u;
    // Starts with one opaque white entry, so the surround count of a default-constructed brush is
    // 1, not 0.
    std::vector<ARGB> surround_{0xFFFFFFFFu};
    PointF centerPoint_;
    RectF bounds_;
    // With both scales at 0 the full centre colour is confined to the centre point instead of
    // filling a scaled-down copy of the outline.
    REAL focusX_ = 0;
    REAL focusY_ = 0;
    friend struct detail::Access;
};

}  // namespace Gdiplus
