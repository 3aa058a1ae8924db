/*
 * Builds, combines, inverts and applies affine transforms held as six numbers in m_: the 2x2
 * linear part in elements 0 to 3 and the offset in 4 and 5. Multiply, Translate, Scale, Rotate,
 * RotateAt and Shear each build a six-number operand and pass it to Combine, which picks the
 * multiplication order and lets MultiplyInto do the arithmetic. Reset and Invert write through
 * SetElements. Failures leave the elements alone and are recorded in lastResult_, which stays set
 * through later successes until GetLastStatus reads it.
 */
#include "platform/gdiplus/Matrix.h"

#include <cmath>
#include <cstring>

namespace Gdiplus {

namespace {

// (a then b) for row vectors.
void MultiplyInto(const REAL* a, const REAL* b, REAL* out) {
    // The product is built in a local array because Combine passes m_ both as an input and as the
    // output; writing straight to out would spoil elements still to be read.
    REAL r[6];
    r[0] = a[0] * b[0] + a[1] * b[2];
    r[1] = a[0] * b[1] + a[1] * b[3];
    r[2] = a[2] * b[0] + a[3] * b[2];
    r[3] = a[2] * b[1] + a[3] * b[3];
    // The offset of a goes through the linear part of b before b's own offset is added.
    r[4] = a[4] * b[0] + a[5] * b[2] + b[4];
    r[5] = a[4] * b[1] + a[5] * b[3] + b[5];
    std::memcpy(out, r, sizeof(r));
}

}  // namespace

Matrix::Matrix() : m_{1, 0, 0, 1, 0, 0} {}

Matrix::Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) : m_{m11, m12, m21, m22, dx, dy} {}

Matrix::Matrix(const RectF& rect, const PointF* dstplg) : m_{1, 0, 0, 1, 0, 0} {
    // The width and height are divisors below, so an empty rectangle is refused and the matrix
    // stays the identity.
    if (!dstplg || rect.Width == 0 || rect.Height == 0) {
        lastResult_ = InvalidParameter;
        return;
    }
    // Each edge of the parallelogram is divided by the matching rectangle side. Rectangle (10, 20,
    // 100, 50) onto (0,0), (200,0), (0,100) gives scales of 2 and 2.
    m_[0] = (dstplg[1].X - dstplg[0].X) / rect.Width;
    m_[1] = (dstplg[1].Y - dstplg[0].Y) / rect.Width;
    m_[2] = (dstplg[2].X - dstplg[0].X) / rect.Height;
    m_[3] = (dstplg[2].Y - dstplg[0].Y) / rect.Height;
    // The offset makes the rectangle's corner land on the first point, so it needs the four
    // elements above. In the same example it is 0 - 2 * 10 = -20 and 0 - 2 * 20 = -40.
    m_[4] = dstplg[0].X - m_[0] * rect.X - m_[2] * rect.Y;
    m_[5] = dstplg[0].Y - m_[1] * rect.X - m_[3] * rect.Y;
}

Matrix::Matrix(const Rect& rect, const Point* dstplg) : m_{1, 0, 0, 1, 0, 0} {
    if (!dstplg) {
        lastResult_ = InvalidParameter;
        return;
    }
    PointF pts[3] = {PointF(REAL(dstplg[0].X), REAL(dstplg[0].Y)), PointF(REAL(dstplg[1].X), REAL(dstplg[1].Y)),
                     PointF(REAL(dstplg[2].X), REAL(dstplg[2].Y))};
    // The floating-point constructor also does the check for a zero width or height, so its status
    // has to be copied along with the elements.
    Matrix m(RectF(REAL(rect.X), REAL(rect.Y), REAL(rect.Width), REAL(rect.Height)), pts);
    std::memcpy(m_, m.m_, sizeof(m_));
    lastResult_ = m.lastResult_;
}

Matrix* Matrix::Clone() const {
    // The caller owns the result. Only the elements are carried over; the copy starts with a
    // status of Ok.
    return new Matrix(m_[0], m_[1], m_[2], m_[3], m_[4], m_[5]);
}

Status Matrix::GetElements(REAL* m) const {
    if (!m)
        return SetStatus(InvalidParameter);
    std::memcpy(m, m_, sizeof(m_));
    return Ok;
}

Status Matrix::SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) {
    m_[0] = m11;
    m_[1] = m12;
    m_[2] = m21;
    m_[3] = m22;
    m_[4] = dx;
    m_[5] = dy;
    return Ok;
}

Status Matrix::Reset() {
    return SetElements(1, 0, 0, 1, 0, 0);
}

void Matrix::Combine(const REAL* op, MatrixOrder order) {
    // With a scale of 2 in place, Translate(10, 0) appended gives an offset of 10, while prepended
    // it is scaled too and gives 20. Any value other than MatrixOrderAppend counts as prepend.
    if (order == MatrixOrderAppend) {
        MultiplyInto(m_, op, m_);
    } else {
        MultiplyInto(op, m_, m_);
    }
}

Status Matrix::Multiply(const Matrix* matrix, MatrixOrder order) {
    if (!matrix)
        return SetStatus(InvalidParameter);
    // Working from a copy keeps the operand fixed even when a matrix is multiplied by itself.
    REAL op[6];
    std::memcpy(op, matrix->m_, sizeof(op));
    Combine(op, order);
    return Ok;
}

Status Matrix::Translate(REAL offsetX, REAL offsetY, MatrixOrder order) {
    const REAL op[6] = {1, 0, 0, 1, offsetX, offsetY};
    Combine(op, order);
    return Ok;
}

Status Matrix::Scale(REAL scaleX, REAL scaleY, MatrixOrder order) {
    const REAL op[6] = {scaleX, 0, 0, scaleY, 0, 0};
    Combine(op, order);
    return Ok;
}

Status Matrix::Rotate(REAL angle, MatrixOrder order) {
    const double radians = angle * M_PI / 180.0;
    const REAL c = REAL(std::cos(radians));
    const REAL s = REAL(std::sin(radians));
    // By 90 degrees, (1, 0) goes to about (0, 1), which is clockwise where y grows downwards.
    const REAL op[6] = {c, s, -s, c, 0, 0};
    Combine(op, order);
    return Ok;
}

Status Matrix::RotateAt(REAL angle, const PointF& center, MatrixOrder order) {
    // The whole turn is composed in op first, so that order applies to it as one unit. Around (10,
    // 0) by 90 degrees, (20, 0) moves to (10, 0), turns to (0, 10) and moves back to (10, 10).
    Matrix op;
    op.Translate(-center.X, -center.Y, MatrixOrderAppend);
    op.Rotate(angle, MatrixOrderAppend);
    op.Translate(center.X, center.Y, MatrixOrderAppend);
    Combine(op.m_, order);
    return Ok;
}

Status Matrix::Shear(REAL shearX, REAL shearY, MatrixOrder order) {
    // shearX sits in element 2, so x gains shearX * y, and shearY in element 1, so y gains shearY
    // * x.
    const REAL op[6] = {1, shearY, shearX, 1, 0, 0};
    Combine(op, order);
    return Ok;
}

Status Matrix::Invert() {
    // The determinant and the inverse are worked out in double and narrowed to REAL only at the
    // end, to limit rounding loss.
    const double det = double(m_[0]) * m_[3] - double(m_[1]) * m_[2];
    if (std::fabs(det) < 1e-12)
        return SetStatus(InvalidParameter);
    const double a = m_[3] / det, b = -m_[1] / det, c = -m_[2] / det, d = m_[0] / det;
    // The inverse offset is the old one sent through the inverted linear part and negated: scale 2
    // with offset 10 becomes scale 0.5 with offset -5.
    const double e = -(m_[4] * a + m_[5] * c), f = -(m_[4] * b + m_[5] * d);
    return SetElements(REAL(a), REAL(b), REAL(c), REAL(d), REAL(e), REAL(f));
}

Status Matrix::TransformPoints(PointF* pts, INT count) const {
    if (!pts || count < 0)
        return SetStatus(InvalidParameter);
    for (INT i = 0; i < count; ++i) {
        // Both coordinates are saved first, since the new Y still needs the old X.
        const REAL x = pts[i].X, y = pts[i].Y;
        pts[i].X = m_[0] * x + m_[2] * y + m_[4];
        pts[i].Y = m_[1] * x + m_[3] * y + m_[5];
    }
    return Ok;
}

Status Matrix::TransformPoints(Point* pts, INT count) const {
    if (!pts || count < 0)
        return SetStatus(InvalidParameter);
    for (INT i = 0; i < count; ++i) {
        const REAL x = REAL(pts[i].X), y = REAL(pts[i].Y);
        // Rounds to the nearest integer, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        pts[i].X = INT(std::lround(m_[0] * x + m_[2] * y + m_[4]));
        pts[i].Y = INT(std::lround(m_[1] * x + m_[3] * y + m_[5]));
    }
    return Ok;
}

Status Matrix::TransformVectors(PointF* pts, INT count) const {
    if (!pts || count < 0)
        return SetStatus(InvalidParameter);
    for (INT i = 0; i < count; ++i) {
        const REAL x = pts[i].X, y = pts[i].Y;
        // Vectors are directions, so the offset in elements 4 and 5 is left out.
        pts[i].X = m_[0] * x + m_[2] * y;
        pts[i].Y = m_[1] * x + m_[3] * y;
    }
    return Ok;
}

Status Matrix::TransformVectors(Point* pts, INT count) const {
    if (!pts || count < 0)
        return SetStatus(InvalidParameter);
    for (INT i = 0; i < count; ++i) {
        const REAL x = REAL(pts[i].X), y = REAL(pts[i].Y);
        pts[i].X = INT(std::lround(m_[0] * x + m_[2] * y));
        pts[i].Y = INT(std::lround(m_[1] * x + m_[3] * y));
    }
    return Ok;
}

BOOL Matrix::IsInvertible() const {
    // Uses the same determinant and limit as Invert, so a true result means Invert will succeed.
    return std::fabs(double(m_[0]) * m_[3] - double(m_[1]) * m_[2]) >= 1e-12;
}

BOOL Matrix::IsIdentity() const {
    return m_[0] == 1 && m_[1] == 0 && m_[2] == 0 && m_[3] == 1 && m_[4] == 0 && m_[5] == 0;
}

BOOL Matrix::Equals(const Matrix* matrix) const {
    // Compares the bytes with no tolerance, so elements that differ by a rounding step make the
    // matrices unequal. A null argument gives false.
    return matrix && std::memcmp(m_, matrix->m_, sizeof(m_)) == 0;
}

Status Matrix::GetLastStatus() const {
    // Reading clears the status, so a second call returns Ok unless something failed in between.
    Status s = lastResult_;
    lastResult_ = Ok;
    return s;
}

}  // namespace Gdiplus
