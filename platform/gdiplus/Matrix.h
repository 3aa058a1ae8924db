// A 3x2 affine matrix applied to row vectors: x' = m11*x + m21*y + dx, y' = m12*x + m22*y + dy. Angles are in
// degrees, clockwise on screen. Prepend applies the new operation before the existing ones, Append after.
#pragma once

#include "platform/gdiplus/Types.h"

namespace Gdiplus {

class Matrix {
public:
    Matrix();
    Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
    // Maps the rectangle onto the parallelogram of three points: top-left, top-right, bottom-left.
    Matrix(const RectF& rect, const PointF* dstplg);
    Matrix(const Rect& rect, const Point* dstplg);
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;

    Matrix* Clone() const;
    Status GetElements(REAL* m) const;
    Status SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
    REAL OffsetX() const { return m_[4]; }
    REAL OffsetY() const { return m_[5]; }
    Status Reset();
    Status Multiply(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status Translate(REAL offsetX, REAL offsetY, MatrixOrder order = MatrixOrderPrepend);
    Status Scale(REAL scaleX, REAL scaleY, MatrixOrder order = MatrixOrderPrepend);
    Status Rotate(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    Status RotateAt(REAL angle, const PointF& center, MatrixOrder order = MatrixOrderPrepend);
    Status Shear(REAL shearX, REAL shearY, MatrixOrder order = MatrixOrderPrepend);
    Status Invert();
    Status TransformPoints(PointF* pts, INT count = 1) const;
    Status TransformPoints(Point* pts, INT count = 1) const;
    Status TransformVectors(PointF* pts, INT count = 1) const;
    Status TransformVectors(Point* pts, INT count = 1) const;
    BOOL IsInvertible() const;
    BOOL IsIdentity() const;
    BOOL Equals(const Matrix* matrix) const;
    Status GetLastStatus() const;

private:
    Status SetStatus(Status s) const {
        if (s != Ok)
            lastResult_ = s;
        return s;
    }
    void Combine(const REAL* op, MatrixOrder order);

    REAL m_[6];
    mutable Status lastResult_ = Ok;
};

}  // namespace Gdiplus
