// Pens of the GDI+ interface: a colour or brush, a width in world units (0 is one device pixel), caps, joins (miter by
// default, limit 10), dashes measured in pen widths, and centre or inset alignment for closed figures.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdiplus/Brush.h"

namespace Gdiplus {

class Pen {
public:
    explicit Pen(const Color& color, REAL width = 1.0f);
    explicit Pen(const Brush* brush, REAL width = 1.0f);
    ~Pen();
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

    Pen* Clone() const;
    Status SetWidth(REAL width);
    REAL GetWidth() const { return width_; }
    Status SetLineCap(LineCap startCap, LineCap endCap, DashCap dashCap);
    Status SetStartCap(LineCap startCap);
    Status SetEndCap(LineCap endCap);
    Status SetDashCap(DashCap dashCap);
    LineCap GetStartCap() const { return startCap_; }
    LineCap GetEndCap() const { return endCap_; }
    DashCap GetDashCap() const { return dashCap_; }
    Status SetLineJoin(LineJoin lineJoin);
    LineJoin GetLineJoin() const { return join_; }
    Status SetMiterLimit(REAL miterLimit);
    REAL GetMiterLimit() const { return miterLimit_; }
    Status SetAlignment(PenAlignment penAlignment);
    PenAlignment GetAlignment() const { return alignment_; }
    PenType GetPenType() const;
    Status SetColor(const Color& color);
    Status GetColor(Color* color) const;
    Status SetBrush(const Brush* brush);
    // A copy the caller deletes; null for a plain colour pen.
    Brush* GetBrush() const;
    Status SetDashStyle(DashStyle dashStyle);
    DashStyle GetDashStyle() const { return dashStyle_; }
    Status SetDashOffset(REAL dashOffset);
    REAL GetDashOffset() const { return dashOffset_; }
    Status SetDashPattern(const REAL* dashArray, INT count);
    INT GetDashPatternCount() const;
    Status GetDashPattern(REAL* dashArray, INT count) const;
    Status GetLastStatus() const;

private:
    Status SetStatus(Status s) const {
        if (s != Ok)
            lastResult_ = s;
        return s;
    }

    Color color_;
    std::unique_ptr<Brush> brush_;
    REAL width_;
    LineCap startCap_ = LineCapFlat;
    LineCap endCap_ = LineCapFlat;
    DashCap dashCap_ = DashCapFlat;
    LineJoin join_ = LineJoinMiter;
    REAL miterLimit_ = 10.0f;
    PenAlignment alignment_ = PenAlignmentCenter;
    DashStyle dashStyle_ = DashStyleSolid;
    REAL dashOffset_ = 0;
    std::vector<REAL> dashPattern_;
    mutable Status lastResult_ = Ok;
    friend struct detail::Access;
};

}  // namespace Gdiplus
