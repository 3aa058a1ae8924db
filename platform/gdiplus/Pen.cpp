/*
 * Keeps the settings of a pen and turns them into a QPen for drawing. The paint source is either
 * color_, when brush_ is null, or a brush copy the pen owns; solid brushes are reduced to their
 * colour, so brush_ holds only other kinds. The dash pattern comes from dashPattern_ for the
 * custom style and from PatternOf for the rest, and the getters and ToQPen follow the same rule.
 * Setters that refuse a value keep the old one and record the error in lastResult_ until
 * GetLastStatus reads it.
 */
#include "platform/gdiplus/Internal.h"

namespace Gdiplus {

namespace {

// Dash patterns in pen widths.
std::vector<REAL> PatternOf(DashStyle style) {
    switch (style) {
        case DashStyleDash:
            return {3, 1};
        case DashStyleDot:
            return {1, 1};
        case DashStyleDashDot:
            return {3, 1, 1, 1};
        case DashStyleDashDotDot:
            return {3, 1, 1, 1, 1, 1};
        default:
            // Solid and custom both end here; an empty pattern means no dashes, and callers take
            // the custom pattern from the pen instead.
            return {};
    }
}

// Qt has one cap for both ends: the rounder of the two the pen asks for.
Qt::PenCapStyle CapOf(LineCap start, LineCap end) {
    auto rank = [](LineCap c) {
        switch (c) {
            case LineCapRound:
            case LineCapRoundAnchor:
                return 2;
            case LineCapSquare:
            case LineCapSquareAnchor:
            case LineCapDiamondAnchor:
            case LineCapArrowAnchor:
            case LineCapTriangle:
                return 1;
            default:
                return 0;
        }
    };
    // The higher rank wins for both ends: a flat start with a triangle end ranks 0 and 1, so both
    // ends become square.
    switch (std::max(rank(start), rank(end))) {
        case 2:
            return Qt::RoundCap;
        case 1:
            return Qt::SquareCap;
        default:
            return Qt::FlatCap;
    }
}

}  // namespace

Pen::Pen(const Color& color, REAL width) : color_(color), width_(width) {}

Pen::Pen(const Brush* brush, REAL width) : width_(width) {
    if (!brush) {
        lastResult_ = InvalidParameter;
        return;
    }
    // A solid brush is stored as its colour alone, which keeps GetColor working for such a pen.
    // Other brushes are cloned, so the caller's brush may be deleted afterwards.
    if (brush->GetType() == BrushTypeSolidColor) {
        static_cast<const SolidBrush*>(brush)->GetColor(&color_);
    } else {
        brush_.reset(brush->Clone());
    }
}

Pen::~Pen() = default;

Pen* Pen::Clone() const {
    // The constructor carries over colour and width; the remaining settings are copied one by one,
    // so a new field has to be added here as well. The status is not copied, and the caller owns
    // the result.
    auto* copy = new Pen(color_, width_);
    if (brush_)
        copy->brush_.reset(brush_->Clone());
    copy->startCap_ = startCap_;
    copy->endCap_ = endCap_;
    copy->dashCap_ = dashCap_;
    copy->join_ = join_;
    copy->miterLimit_ = miterLimit_;
    copy->alignment_ = alignment_;
    copy->dashStyle_ = dashStyle_;
    copy->dashOffset_ = dashOffset_;
    copy->dashPattern_ = dashPattern_;
    return copy;
}

Status Pen::SetWidth(REAL width) {
    // Zero is accepted as a width; only negative values are refused.
    if (width < 0)
        return SetStatus(InvalidParameter);
    width_ = width;
    return Ok;
}

Status Pen::SetLineCap(LineCap startCap, LineCap endCap, DashCap dashCap) {
    startCap_ = startCap;
    endCap_ = endCap;
    dashCap_ = dashCap;
    return Ok;
}

Status Pen::SetStartCap(LineCap startCap) {
    startCap_ = startCap;
    return Ok;
}

Status Pen::SetEndCap(LineCap endCap) {
    endCap_ = endCap;
    return Ok;
}

Status Pen::SetDashCap(DashCap dashCap) {
    dashCap_ = dashCap;
    return Ok;
}

Status Pen::SetLineJoin(LineJoin lineJoin) {
    join_ = lineJoin;
    return Ok;
}

Status Pen::SetMiterLimit(REAL miterLimit) {
    // Limits below 1 are raised rather than refused: 0.5 is stored as 1 and the call still returns
    // Ok.
    miterLimit_ = std::max(1.0f, miterLimit);
    return Ok;
}

Status Pen::SetAlignment(PenAlignment penAlignment) {
    alignment_ = penAlignment;
    return Ok;
}

PenType Pen::GetPenType() const {
    // The cast relies on the brush types and pen types sharing the same numbering.
    return brush_ ? PenType(brush_->GetType()) : PenTypeSolidColor;
}

Status Pen::SetColor(const Color& color) {
    // While a brush is present it takes precedence over color_, so it must go for the new colour
    // to show.
    brush_.reset();
    color_ = color;
    return Ok;
}

Status Pen::GetColor(Color* color) const {
    if (!color)
        return SetStatus(InvalidParameter);
    // With a brush in place color_ may still hold an earlier colour, so it is not handed out.
    if (brush_)
        return SetStatus(WrongState);
    *color = color_;
    return Ok;
}

Status Pen::SetBrush(const Brush* brush) {
    if (!brush)
        return SetStatus(InvalidParameter);
    if (brush->GetType() == BrushTypeSolidColor) {
        // Dropping the old brush makes the pen a plain colour pen again; otherwise the old brush
        // would still be the one drawn.
        brush_.reset();
        return static_cast<const SolidBrush*>(brush)->GetColor(&color_);
    }
    brush_.reset(brush->Clone());
    return Ok;
}

Brush* Pen::GetBrush() const {
    // Each call creates a new object for the caller to delete; a colour pen gets a SolidBrush made
    // from color_.
    return brush_ ? brush_->Clone() : new SolidBrush(color_);
}

Status Pen::SetDashStyle(DashStyle dashStyle) {
    if (dashStyle < DashStyleSolid || dashStyle > DashStyleCustom)
        return SetStatus(InvalidParameter);
    dashStyle_ = dashStyle;
    // A built-in style discards the stored pattern. Choosing the custom style keeps whatever is
    // stored, and if that is empty ToQPen draws a solid line.
    if (dashStyle != DashStyleCustom)
        dashPattern_.clear();
    return Ok;
}

Status Pen::SetDashOffset(REAL dashOffset) {
    dashOffset_ = dashOffset;
    return Ok;
}

Status Pen::SetDashPattern(const REAL* dashArray, INT count) {
    if (!dashArray || count <= 0)
        return SetStatus(InvalidParameter);
    // All entries are checked before anything is stored, so a bad one leaves the previous pattern
    // and style untouched.
    for (INT i = 0; i < count; ++i) {
        if (dashArray[i] <= 0)
            return SetStatus(InvalidParameter);
    }
    dashPattern_.assign(dashArray, dashArray + count);
    // The stored pattern is only consulted under the custom style, so the two are set together.
    dashStyle_ = DashStyleCustom;
    return Ok;
}

INT Pen::GetDashPatternCount() const {
    return dashStyle_ == DashStyleCustom ? INT(dashPattern_.size()) : INT(PatternOf(dashStyle_).size());
}

Status Pen::GetDashPattern(REAL* dashArray, INT count) const {
    const std::vector<REAL> pattern = dashStyle_ == DashStyleCustom ? dashPattern_ : PatternOf(dashStyle_);
    // The array may be longer than the pattern, and the extra entries are left untouched. A short
    // one is refused rather than partly filled; GetDashPatternCount gives the size needed.
    if (!dashArray || count < INT(pattern.size()))
        return SetStatus(InvalidParameter);
    std::copy(pattern.begin(), pattern.end(), dashArray);
    return Ok;
}

Status Pen::GetLastStatus() const {
    Status s = lastResult_;
    lastResult_ = Ok;
    return s;
}

namespace detail {

QPen Access::ToQPen(const Pen& pen, const QTransform& worldToDevice) {
    // The transform matters only for a real brush; a plain colour needs none.
    const QBrush brush = pen.brush_ ? ToQBrush(*pen.brush_, worldToDevice) : QBrush(ToQColor(pen.color_.GetValue()));
    QPen result(brush, pen.width_);
    result.setCapStyle(CapOf(pen.startCap_, pen.endCap_));
    switch (pen.join_) {
        case LineJoinBevel:
            result.setJoinStyle(Qt::BevelJoin);
            break;
        case LineJoinRound:
            result.setJoinStyle(Qt::RoundJoin);
            break;
        case LineJoinMiterClipped:
            result.setJoinStyle(Qt::MiterJoin);
            break;
        default:
            result.setJoinStyle(Qt::SvgMiterJoin);
            break;  // beyond the limit a miter becomes a bevel
    }
    result.setMiterLimit(pen.miterLimit_);
    const std::vector<REAL> pattern = pen.dashStyle_ == DashStyleCustom ? pen.dashPattern_ : PatternOf(pen.dashStyle_);
    // Without a pattern the QPen keeps its default solid line, and the dash offset and dash cap
    // are not applied.
    if (!pattern.empty()) {
        QList<qreal> dashes(pattern.begin(), pattern.end());
        // Repeating the last entry evens out an odd pattern: {2, 1, 3} becomes {2, 1, 3, 3}.
        if (dashes.size() % 2)
            dashes.append(dashes.last());  // Qt wants dash and gap pairs
        result.setDashPattern(dashes);
        result.setDashOffset(pen.dashOffset_);
        // QPen has a single cap style for line ends and dashes, so a round dash cap replaces the
        // one chosen by CapOf. This must come after the first setCapStyle call.
        if (pen.dashCap_ == DashCapRound)
            result.setCapStyle(Qt::RoundCap);
    }
    return result;
}

}  // namespace detail

}  // namespace Gdiplus
