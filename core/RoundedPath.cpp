/*
 * Appends a rounded rectangle to a path as four edges and four quarter arcs.
 */
#include "core/RoundedPath.h"

using namespace Gdiplus;

void AddRoundedRectangle(GraphicsPath& path, REAL x, REAL y, REAL width, REAL height, REAL arcWidth, REAL arcHeight) {
    // Keeps the outline from being joined by a line to whatever the path already holds.
    path.StartFigure();
    if (arcWidth <= 0 || arcHeight <= 0) {
        path.AddRectangle(RectF(x, y, width, height));
        return;
    }
    const REAL right = x + width, bottom = y + height;
    const REAL halfW = arcWidth / 2, halfH = arcHeight / 2;
    // Edges stop half an arc box short of the corners: x 0, width 100 and arcWidth 20 give a top
    // edge from 10 to 90.
    path.AddLine(x + halfW, y, right - halfW, y);
    path.AddArc(right - arcWidth, y, arcWidth, arcHeight, 270, 90);
    path.AddLine(right, y + halfH, right, bottom - halfH);
    path.AddArc(right - arcWidth, bottom - arcHeight, arcWidth, arcHeight, 0, 90);
    path.AddLine(right - halfW, bottom, x + halfW, bottom);
    path.AddArc(x, bottom - arcHeight, arcWidth, arcHeight, 90, 90);
    path.AddLine(x, bottom - halfH, x, y + halfH);
    path.AddArc(x, y, arcWidth, arcHeight, 180, 90);
    path.CloseFigure();
}
