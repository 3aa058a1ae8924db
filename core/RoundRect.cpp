/*
 * Builds rounded-rectangle paths and strokes or fills them on a GDI+ graphics. DrawRoundRect and
 * FillRoundRect share the outline from AddRoundedRectangle and keep the graphics' page unit.
 * PaintRoundRect works in whole pixels and builds its own path, because its corners may differ in
 * size.
 */
#include "core/RoundRect.h"

#include <algorithm>

#include "core/RoundedPath.h"

using namespace Gdiplus;

void DrawRoundRect(Graphics* graphics, const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL cornerSize) {
    if (!graphics || !pen)
        return;
    GraphicsPath path;
    AddRoundedRectangle(path, x, y, width, height, cornerSize, cornerSize);
    graphics->DrawPath(pen, &path);
}

void FillRoundRect(Graphics* graphics, const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL cornerSize) {
    if (!graphics || !brush)
        return;
    GraphicsPath path;
    AddRoundedRectangle(path, x, y, width, height, cornerSize, cornerSize);
    graphics->FillPath(brush, &path);
}

namespace {

// A corner arc, or the corner point itself when the arc has no size.
void AddCorner(GraphicsPath& path, int x, int y, int size, REAL startAngle) {
    if (size > 0)
        path.AddArc(x, y, size, size, startAngle, 90);
    else
        path.AddLine(x, y, x, y);
}

}  // namespace

void PaintRoundRect(Graphics* graphics, const Color& penColor, const Rect& rect, int cornerRadius, const Brush* brush) {
    if (!graphics)
        return;
    const Unit oldUnit = graphics->GetPageUnit();
    graphics->SetPageUnit(UnitPixel);
    Pen pen(penColor, 1);
    pen.SetAlignment(PenAlignmentCenter);

    // Radius 10 in a 15 x 40 rectangle gives 15, not 20; a negative result becomes 0, which
    // AddCorner turns into a plain corner point.
    const int size = std::max(0, std::min({cornerRadius * 2, rect.Width, rect.Height}));
    // The 20-pixel corners of the program's look are one pixel larger on the right and bottom.
    const int farSize = size == 20 ? 21 : size;
    // The extra 1 puts the arc's far edge on the last pixel column: X 0, width 100 and arc 21 give
    // 78, and 78 + 21 = 99.
    const int farX = rect.X + rect.Width - farSize - 1;
    const int farY = rect.Y + rect.Height - farSize - 1;

    GraphicsPath path;
    // GDI+ joins each arc to the one before with a straight line, so this clockwise order also
    // makes the edges.
    AddCorner(path, rect.X, rect.Y, size, 180);
    AddCorner(path, farX, rect.Y, farSize, 270);
    AddCorner(path, farX, farY, farSize, 0);
    AddCorner(path, rect.X, farY, farSize, 90);
    path.CloseFigure();
    if (brush)
        graphics->FillPath(brush, &path);
    graphics->DrawPath(&pen, &path);
    graphics->SetPageUnit(oldUnit);
}
