// Drawing helpers that the emoticon and sticker art share: scoped transforms and clips, gradient fills, outlines,
// arcs and lines with round caps, and the outlines of a drop, a heart and a star.
#pragma once

#include <vector>

#include "platform/gdiplus/Gdiplus.h"
#include "tools/Canvas.h"

namespace art {

// Drawing inside a moved and scaled frame, undone when the scope ends.
class Frame {
public:
    Frame(CCanvas& c, float dx, float dy, float scale = 1.0f) : m_graphics(c.Graphics()), m_state(m_graphics.Save()) {
        m_graphics.TranslateTransform(dx, dy);
        m_graphics.ScaleTransform(scale, scale);
    }
    ~Frame() { m_graphics.Restore(m_state); }

private:
    Gdiplus::Graphics& m_graphics;
    Gdiplus::GraphicsState m_state;
};

// Drawing clipped to a path, undone when the scope ends.
class Clip {
public:
    Clip(CCanvas& c, const Gdiplus::GraphicsPath& path, Gdiplus::CombineMode mode = Gdiplus::CombineModeReplace)
        : m_graphics(c.Graphics()), m_state(m_graphics.Save()) {
        m_graphics.SetClip(&path, mode);
    }
    ~Clip() { m_graphics.Restore(m_state); }

private:
    Gdiplus::Graphics& m_graphics;
    Gdiplus::GraphicsState m_state;
};

void Radial(CCanvas& c, const Gdiplus::GraphicsPath& path, Gdiplus::PointF centre, Gdiplus::ARGB inner,
            Gdiplus::ARGB outer);
void Linear(CCanvas& c, const Gdiplus::GraphicsPath& path, Gdiplus::RectF box, Gdiplus::ARGB top, Gdiplus::ARGB bottom);
void Outline(CCanvas& c, const Gdiplus::GraphicsPath& path, Gdiplus::ARGB color, float width);
std::vector<Gdiplus::PointF> ArcPoints(float cx, float cy, float rx, float ry, float from, float sweep, int steps = 24);
// An arc of the ellipse around (cx, cy); angles in degrees, 0 to the right, growing clockwise (downwards).
void Arc(CCanvas& c, float cx, float cy, float rx, float ry, float from, float sweep, Gdiplus::ARGB color, float width);
void Line(CCanvas& c, float x1, float y1, float x2, float y2, Gdiplus::ARGB color, float width);

// A drop hanging from its tip at (cx, top).
void DropPath(Gdiplus::GraphicsPath& path, float cx, float top, float width, float height);
void HeartPath(Gdiplus::GraphicsPath& path, float cx, float cy, float size);
// A five-pointed star, one point up.
void StarPath(Gdiplus::GraphicsPath& path, float cx, float cy, float outer, float inner);

}  // namespace art
