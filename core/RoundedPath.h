// The outline of a rounded rectangle shared by the rounded shapes and the rounded pictures: top edge, then the
// corners clockwise from the top right, each arc in a box of the given size.
#pragma once

#include "platform/gdiplus/Gdiplus.h"

// Adds the closed outline as a figure of its own; arcs of no size leave square corners.
void AddRoundedRectangle(Gdiplus::GraphicsPath& path, Gdiplus::REAL x, Gdiplus::REAL y, Gdiplus::REAL width,
                         Gdiplus::REAL height, Gdiplus::REAL arcWidth, Gdiplus::REAL arcHeight);
