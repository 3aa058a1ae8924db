// Points, sizes, rectangles (integer and real) and ARGB colours of the GDI+ interface. Rectangles are position plus
// size; Contains excludes the right and bottom edges; an area is empty when its width or height is not positive.
#pragma once

#include <algorithm>
#include <cfloat>

#include "platform/base/Win32Types.h"
#include "platform/gdiplus/Enums.h"

// REAL_MAX is the largest finite float, so -REAL_MAX is the matching lower limit.
#define REAL_MAX FLT_MAX
// The smallest positive normal float, not the most negative value: a search for a maximum can't
// start from it.
#define REAL_MIN FLT_MIN
// About 1.2e-36, so it absorbs only values that are practically zero. Rounding error between
// ordinary coordinates is far larger.
#define REAL_TOLERANCE (FLT_MIN * 100)
// The gap between 1.0f and the next float. RectF::IsEmptyArea uses it as an absolute limit that
// doesn't grow with the coordinates.
#define REAL_EPSILON 1.192092896e-07F

namespace Gdiplus {

// Arithmetic works per component without clamping, so subtracting a larger size leaves negative
// extents. Equals compares floats exactly, and sizes computed by different routes may differ in
// the last bit.
class SizeF {
public:
    SizeF() : Width(0), Height(0) {}
    SizeF(REAL width, REAL height) : Width(width), Height(height) {}
    SizeF operator+(const SizeF& s) const { return SizeF(Width + s.Width, Height + s.Height); }
    SizeF operator-(const SizeF& s) const { return SizeF(Width - s.Width, Height - s.Height); }
    BOOL Equals(const SizeF& s) const { return Width == s.Width && Height == s.Height; }
    // Both extents must be zero: a size of 0 by 5 is not Empty, although a rectangle of that size
    // has an empty area.
    BOOL Empty() const { return Width == 0.0f && Height == 0.0f; }
    REAL Width;
    REAL Height;
};

// Integer counterpart of SizeF. Sums and differences are plain INT arithmetic, so callers keep
// them within range.
class Size {
public:
    Size() : Width(0), Height(0) {}
    Size(INT width, INT height) : Width(width), Height(height) {}
    Size operator+(const Size& s) const { return Size(Width + s.Width, Height + s.Height); }
    Size operator-(const Size& s) const { return Size(Width - s.Width, Height - s.Height); }
    BOOL Equals(const Size& s) const { return Width == s.Width && Height == s.Height; }
    BOOL Empty() const { return Width == 0 && Height == 0; }
    INT Width;
    INT Height;
};

class PointF {
public:
    PointF() : X(0), Y(0) {}
    // Deliberately implicit, so a size can be added to a point directly: PointF(1, 2) + SizeF(3,
    // 4) gives (4, 6).
    PointF(const SizeF& s) : X(s.Width), Y(s.Height) {}  // NOLINT
    PointF(REAL x, REAL y) : X(x), Y(y) {}
    PointF operator+(const PointF& p) const { return PointF(X + p.X, Y + p.Y); }
    PointF operator-(const PointF& p) const { return PointF(X - p.X, Y - p.Y); }
    BOOL Equals(const PointF& p) const { return X == p.X && Y == p.Y; }
    REAL X;
    REAL Y;
};

class Point {
public:
    Point() : X(0), Y(0) {}
    // Implicit for the same reason as in PointF; width becomes X and height becomes Y.
    Point(const Size& s) : X(s.Width), Y(s.Height) {}  // NOLINT
    Point(INT x, INT y) : X(x), Y(y) {}
    Point operator+(const Point& p) const { return Point(X + p.X, Y + p.Y); }
    Point operator-(const Point& p) const { return Point(X - p.X, Y - p.Y); }
    BOOL Equals(const Point& p) const { return X == p.X && Y == p.Y; }
    INT X;
    INT Y;
};

// Right and bottom are computed from position and size on each call, never stored. Negative
// extents are kept as given, which puts the right edge left of X or the bottom edge above Y.
class RectF {
public:
    RectF() : X(0), Y(0), Width(0), Height(0) {}
    RectF(REAL x, REAL y, REAL width, REAL height) : X(x), Y(y), Width(width), Height(height) {}
    RectF(const PointF& location, const SizeF& size)
        : X(location.X), Y(location.Y), Width(size.Width), Height(size.Height) {}

    // The copy is allocated with new and belongs to the caller, who must delete it.
    RectF* Clone() const { return new RectF(X, Y, Width, Height); }
    // The target is written without a null check, here and in GetSize and GetBounds.
    VOID GetLocation(PointF* point) const {
        point->X = X;
        point->Y = Y;
    }
    VOID GetSize(SizeF* size) const {
        size->Width = Width;
        size->Height = Height;
    }
    VOID GetBounds(RectF* rect) const { *rect = *this; }
    REAL GetLeft() const { return X; }
    REAL GetTop() const { return Y; }
    REAL GetRight() const { return X + Width; }
    REAL GetBottom() const { return Y + Height; }
    // Extents up to REAL_EPSILON count as empty, so a sliver left by float rounding around zero is
    // not reported as an area.
    BOOL IsEmptyArea() const { return Width <= REAL_EPSILON || Height <= REAL_EPSILON; }
    BOOL Equals(const RectF& r) const { return X == r.X && Y == r.Y && Width == r.Width && Height == r.Height; }
    // Half-open edges let neighbouring rectangles share a border without both claiming a point:
    // (0, 0, 10, 10) contains (0, 0) but not (10, 5).
    BOOL Contains(REAL x, REAL y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }
    BOOL Contains(const PointF& p) const { return Contains(p.X, p.Y); }
    // Edges are inclusive here, so a rectangle contains itself. A zero-sized rectangle at (10, 10)
    // is inside (0, 0, 10, 10), although the point (10, 10) is not.
    BOOL Contains(const RectF& r) const {
        return X <= r.X && r.GetRight() <= GetRight() && Y <= r.Y && r.GetBottom() <= GetBottom();
    }
    // The extent changes by twice the delta because both sides move: (10, 10, 20, 20) inflated by
    // 5 becomes (5, 5, 30, 30). Negative deltas shrink without a stop at zero, so width 4 with dx
    // -3 ends at -2.
    VOID Inflate(REAL dx, REAL dy) {
        X -= dx;
        Y -= dy;
        Width += 2 * dx;
        Height += 2 * dy;
    }
    VOID Inflate(const PointF& p) { Inflate(p.X, p.Y); }
    // Passes this rectangle as both target and operand, which the static overload permits.
    BOOL Intersect(const RectF& r) { return Intersect(*this, *this, r); }
    // Writes c even when it returns false. For (0, 0, 10, 10) and (20, 0, 5, 10), left is 20 and
    // right is 10, so c gets width -10; check the result before using c.
    static BOOL Intersect(RectF& c, const RectF& a, const RectF& b) {
        REAL right = std::min(a.GetRight(), b.GetRight());
        REAL bottom = std::min(a.GetBottom(), b.GetBottom());
        REAL left = std::max(a.GetLeft(), b.GetLeft());
        REAL top = std::max(a.GetTop(), b.GetTop());
        // All four edges are already in locals, so c may be the same object as a or b. Writing c
        // earlier would corrupt the remaining reads.
        c.X = left;
        c.Y = top;
        c.Width = right - left;
        c.Height = bottom - top;
        return !c.IsEmptyArea();
    }
    // Strict comparisons mean rectangles that only touch don't intersect. A zero-sized rectangle
    // strictly inside another does pass this test, whereas Intersect returns false for that pair.
    BOOL IntersectsWith(const RectF& r) const {
        return GetLeft() < r.GetRight() && GetTop() < r.GetBottom() && GetRight() > r.GetLeft() &&
               GetBottom() > r.GetTop();
    }
    // Gives the bounding box, including any gap between the two. Empty operands still count: a
    // default rectangle joined with (10, 10, 5, 5) gives (0, 0, 15, 15), because its origin pulls
    // the corner to zero.
    static BOOL Union(RectF& c, const RectF& a, const RectF& b) {
        REAL right = std::max(a.GetRight(), b.GetRight());
        REAL bottom = std::max(a.GetBottom(), b.GetBottom());
        REAL left = std::min(a.GetLeft(), b.GetLeft());
        REAL top = std::min(a.GetTop(), b.GetTop());
        c.X = left;
        c.Y = top;
        c.Width = right - left;
        c.Height = bottom - top;
        return !c.IsEmptyArea();
    }
    VOID Offset(const PointF& p) { Offset(p.X, p.Y); }
    VOID Offset(REAL dx, REAL dy) {
        X += dx;
        Y += dy;
    }

    REAL X;
    REAL Y;
    REAL Width;
    REAL Height;
};

// Integer counterpart of RectF with the same edge rules. X + Width and Y + Height must fit an INT,
// since nearly every test derives the edges that way.
class Rect {
public:
    Rect() : X(0), Y(0), Width(0), Height(0) {}
    Rect(INT x, INT y, INT width, INT height) : X(x), Y(y), Width(width), Height(height) {}
    Rect(const Point& location, const Size& size)
        : X(location.X), Y(location.Y), Width(size.Width), Height(size.Height) {}

    Rect* Clone() const { return new Rect(X, Y, Width, Height); }
    VOID GetLocation(Point* point) const {
        point->X = X;
        point->Y = Y;
    }
    VOID GetSize(Size* size) const {
        size->Width = Width;
        size->Height = Height;
    }
    VOID GetBounds(Rect* rect) const { *rect = *this; }
    INT GetLeft() const { return X; }
    INT GetTop() const { return Y; }
    INT GetRight() const { return X + Width; }
    INT GetBottom() const { return Y + Height; }
    // Compares with exact zero, unlike RectF, so a one-unit extent is already an area.
    BOOL IsEmptyArea() const { return Width <= 0 || Height <= 0; }
    BOOL Equals(const Rect& r) const { return X == r.X && Y == r.Y && Width == r.Width && Height == r.Height; }
    // With half-open edges a Rect at X 0 with Width 3 covers columns 0, 1 and 2, exactly Width of
    // them.
    BOOL Contains(INT x, INT y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }
    BOOL Contains(const Point& p) const { return Contains(p.X, p.Y); }
    BOOL Contains(const Rect& r) const {
        return X <= r.X && r.GetRight() <= GetRight() && Y <= r.Y && r.GetBottom() <= GetBottom();
    }
    VOID Inflate(INT dx, INT dy) {
        X -= dx;
        Y -= dy;
        Width += 2 * dx;
        Height += 2 * dy;
    }
    VOID Inflate(const Point& p) { Inflate(p.X, p.Y); }
    BOOL Intersect(const Rect& r) { return Intersect(*this, *this, r); }
    // Disjoint inputs leave a zero or negative extent in c and return false. As in RectF, the
    // edges are read before c is written, so c may alias an operand.
    static BOOL Intersect(Rect& c, const Rect& a, const Rect& b) {
        INT right = std::min(a.GetRight(), b.GetRight());
        INT bottom = std::min(a.GetBottom(), b.GetBottom());
        INT left = std::max(a.GetLeft(), b.GetLeft());
        INT top = std::max(a.GetTop(), b.GetTop());
        c.X = left;
        c.Y = top;
        c.Width = right - left;
        c.Height = bottom - top;
        return !c.IsEmptyArea();
    }
    BOOL IntersectsWith(const Rect& r) const {
        return GetLeft() < r.GetRight() && GetTop() < r.GetBottom() && GetRight() > r.GetLeft() &&
               GetBottom() > r.GetTop();
    }
    // An empty operand still stretches the box to its position, so a loop accumulating bounds
    // should start from the first real rectangle, not a default one.
    static BOOL Union(Rect& c, const Rect& a, const Rect& b) {
        INT right = std::max(a.GetRight(), b.GetRight());
        INT bottom = std::max(a.GetBottom(), b.GetBottom());
        INT left = std::min(a.GetLeft(), b.GetLeft());
        INT top = std::min(a.GetTop(), b.GetTop());
        c.X = left;
        c.Y = top;
        c.Width = right - left;
        c.Height = bottom - top;
        return !c.IsEmptyArea();
    }
    VOID Offset(const Point& p) { Offset(p.X, p.Y); }
    VOID Offset(INT dx, INT dy) {
        X += dx;
        Y += dy;
    }

    INT X;
    INT Y;
    INT Width;
    INT Height;
};

// A 32-bit colour, alpha in the high byte, not premultiplied. The default colour is opaque black.
class Color {
public:
    Color() : Argb(0xFF000000u) {}
    // Without an alpha argument the colour is opaque.
    Color(BYTE r, BYTE g, BYTE b) : Argb(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : Argb(MakeARGB(a, r, g, b)) {}
    // Implicit, so the named constants below can be passed as a Color. The value must carry its
    // alpha: 0x00FF0000 is fully transparent red.
    Color(ARGB argb) : Argb(argb) {}  // NOLINT

    // The cast to BYTE discards the channels above the wanted one: for 0xFF008000, the green shift
    // gives 0xFF0080 and the cast keeps 0x80.
    BYTE GetAlpha() const { return static_cast<BYTE>(Argb >> AlphaShift); }
    BYTE GetA() const { return GetAlpha(); }
    BYTE GetRed() const { return static_cast<BYTE>(Argb >> RedShift); }
    BYTE GetR() const { return GetRed(); }
    BYTE GetGreen() const { return static_cast<BYTE>(Argb >> GreenShift); }
    BYTE GetG() const { return GetGreen(); }
    BYTE GetBlue() const { return static_cast<BYTE>(Argb >> BlueShift); }
    BYTE GetB() const { return GetBlue(); }
    ARGB GetValue() const { return Argb; }
    VOID SetValue(ARGB argb) { Argb = argb; }
    // COLORREF keeps red in its low byte and has no alpha, so channels are repacked one by one and
    // alpha is set to 255.
    VOID SetFromCOLORREF(COLORREF rgb) { Argb = MakeARGB(255, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)); }
    // Alpha is lost, so a translucent colour sent through COLORREF and back returns opaque.
    COLORREF ToCOLORREF() const { return RGB(GetRed(), GetGreen(), GetBlue()); }

    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
        // Each byte is widened to ARGB before shifting; as a promoted int, 255 shifted by 24 would
        // not fit.
        return (ARGB(b) << BlueShift) | (ARGB(g) << GreenShift) | (ARGB(r) << RedShift) | (ARGB(a) << AlphaShift);
    }

    enum : ARGB {
        Black = 0xFF000000u,
        White = 0xFFFFFFFFu,
        // White channels with zero alpha, so test GetAlpha rather than comparing the value with 0.
        Transparent = 0x00FFFFFFu,
        Red = 0xFFFF0000u,
        // Half-strength green; the full channel is Lime.
        Green = 0xFF008000u,
        Lime = 0xFF00FF00u,
        Blue = 0xFF0000FFu,
        Yellow = 0xFFFFFF00u,
        Cyan = 0xFF00FFFFu,
        Aqua = 0xFF00FFFFu,
        Magenta = 0xFFFF00FFu,
        Fuchsia = 0xFFFF00FFu,
        Gray = 0xFF808080u,
        DarkGray = 0xFFA9A9A9u,
        DimGray = 0xFF696969u,
        LightGray = 0xFFD3D3D3u,
        Silver = 0xFFC0C0C0u,
        WhiteSmoke = 0xFFF5F5F5u,
        Gainsboro = 0xFFDCDCDCu,
        Navy = 0xFF000080u,
        Maroon = 0xFF800000u,
        Olive = 0xFF808000u,
        Purple = 0xFF800080u,
        Teal = 0xFF008080u,
        Orange = 0xFFFFA500u,
        DarkBlue = 0xFF00008Bu,
        DarkRed = 0xFF8B0000u,
        DarkGreen = 0xFF006400u,
        SkyBlue = 0xFF87CEEBu,
        LightBlue = 0xFFADD8E6u,
        SteelBlue = 0xFF4682B4u,
        CornflowerBlue = 0xFF6495EDu,
        Pink = 0xFFFFC0CBu,
        Brown = 0xFFA52A2Au,
        Gold = 0xFFFFD700u,
        Ivory = 0xFFFFFFF0u,
        Beige = 0xFFF5F5DCu,
    };
    enum { AlphaShift = 24, RedShift = 16, GreenShift = 8, BlueShift = 0 };
    enum : ARGB { AlphaMask = 0xff000000u, RedMask = 0x00ff0000u, GreenMask = 0x0000ff00u, BlueMask = 0x000000ffu };

protected:
    ARGB Argb;
};

// A start and a count, not a start and an end: (3, 4) covers positions 3 to 6. Nothing is
// validated here.
class CharacterRange {
public:
    CharacterRange() : First(0), Length(0) {}
    CharacterRange(INT first, INT length) : First(first), Length(length) {}
    INT First;
    INT Length;
};

}  // namespace Gdiplus
