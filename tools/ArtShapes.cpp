/*
 * Builds the shared outlines and paints them on a canvas through GDI+. The path functions add a
 * closed figure to the caller's path, which the fill and outline functions then paint. Arcs and
 * lines go another way: they become points for the canvas's polyline.
 */
#include "tools/ArtShapes.h"

#include <cmath>
#include <numbers>

using namespace Gdiplus;

namespace art {

void Radial(CCanvas& c, const GraphicsPath& path, PointF centre, ARGB inner, ARGB outer) {
    PathGradientBrush brush(&path);
    brush.SetCenterPoint(centre);
    brush.SetCenterColor(Color(inner));
    Color edge(outer);
    // GDI+ takes the count by pointer and writes back to it, so it needs a variable. One colour
    // serves the whole edge.
    INT one = 1;
    brush.SetSurroundColors(&edge, &one);
    c.FillPath(path, brush);
}

void Linear(CCanvas& c, const GraphicsPath& path, RectF box, ARGB top, ARGB bottom) {
    // At 90 degrees the colours run down the box, which need not match the path's own bounds.
    LinearGradientBrush brush(box, Color(top), Color(bottom), 90.0f);
    c.FillPath(path, brush);
}

void Outline(CCanvas& c, const GraphicsPath& path, ARGB color, float width) {
    Pen pen{Color(color), width};
    pen.SetLineJoin(LineJoinRound);
    c.Graphics().DrawPath(&pen, &path);
}

std::vector<PointF> ArcPoints(float cx, float cy, float rx, float ry, float from, float sweep, int steps) {
    std::vector<PointF> points;
    // Both ends are included, so 24 steps give 25 points. Steps must be above zero, as it is the
    // divisor.
    for (int i = 0; i <= steps; ++i) {
        const float a = (from + sweep * float(i) / float(steps)) * std::numbers::pi_v<float> / 180.0f;
        points.emplace_back(cx + rx * std::cos(a), cy + ry * std::sin(a));
    }
    return points;
}

void Arc(CCanvas& c, float cx, float cy, float rx, float ry, float from, float sweep, ARGB color, float width) {
    c.Polyline(ArcPoints(cx, cy, rx, ry, from, sweep), color, width);
}

void Line(CCanvas& c, float x1, float y1, float x2, float y2, ARGB color, float width) {
    c.Polyline({PointF(x1, y1), PointF(x2, y2)}, color, width);
}

void DropPath(GraphicsPath& path, float cx, float top, float width, float height) {
    // The lower end is a half circle of radius r centred at the shoulder. With top 0, width 20 and
    // height 50, r is 10 and the shoulder lies at 40.
    const float r = width / 2, shoulder = top + height - r;
    path.AddBezier(cx, top, cx + r * 0.3f, top + (shoulder - top) * 0.45f, cx + r, shoulder - r * 0.6f, cx + r,
                   shoulder);
    // Runs from right to left through the bottom, joining the two side curves.
    path.AddArc(cx - r, shoulder - r, width, width, 0, 180);
    path.AddBezier(cx - r, shoulder, cx - r, shoulder - r * 0.6f, cx - r * 0.3f, top + (shoulder - top) * 0.45f, cx,
                   top);
    path.CloseFigure();
}

void HeartPath(GraphicsPath& path, float cx, float cy, float size) {
    const float s = size;
    // Four curves, mirrored about cx, from the bottom tip round to the notch and back.
    path.AddBezier(cx, cy + 0.42f * s, cx - 0.18f * s, cy + 0.25f * s, cx - 0.52f * s, cy + 0.05f * s, cx - 0.5f * s,
                   cy - 0.18f * s);
    path.AddBezier(cx - 0.5f * s, cy - 0.18f * s, cx - 0.48f * s, cy - 0.48f * s, cx - 0.08f * s, cy - 0.5f * s, cx,
                   cy - 0.24f * s);
    path.AddBezier(cx, cy - 0.24f * s, cx + 0.08f * s, cy - 0.5f * s, cx + 0.48f * s, cy - 0.48f * s, cx + 0.5f * s,
                   cy - 0.18f * s);
    path.AddBezier(cx + 0.5f * s, cy - 0.18f * s, cx + 0.52f * s, cy + 0.05f * s, cx + 0.18f * s, cy + 0.25f * s, cx,
                   cy + 0.42f * s);
    path.CloseFigure();
}

void StarPath(GraphicsPath& path, float cx, float cy, float outer, float inner) {
    std::vector<PointF> points;
    for (int i = 0; i < 10; ++i) {
        // Starts straight up and turns 36 degrees a corner, alternating outer and inner radius.
        const float a = (-90.0f + 36.0f * float(i)) * std::numbers::pi_v<float> / 180.0f;
        const float r = i % 2 ? inner : outer;
        points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    path.AddPolygon(points.data(), INT(points.size()));
}

}  // namespace art
