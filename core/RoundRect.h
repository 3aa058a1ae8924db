// Rounded rectangles that menus, scroll bars, pop-ups and buttons draw with GDI+.
#pragma once

#include "platform/gdiplus/Gdiplus.h"

// Outlines the rounded rectangle (x, y, width, height) whose corner arcs sit in boxes of cornerSize.
void DrawRoundRect(Gdiplus::Graphics* graphics, const Gdiplus::Pen* pen, Gdiplus::REAL x, Gdiplus::REAL y,
                   Gdiplus::REAL width, Gdiplus::REAL height, Gdiplus::REAL cornerSize);
// Fills the same rounded rectangle.
void FillRoundRect(Gdiplus::Graphics* graphics, const Gdiplus::Brush* brush, Gdiplus::REAL x, Gdiplus::REAL y,
                   Gdiplus::REAL width, Gdiplus::REAL height, Gdiplus::REAL cornerSize);
// Fills (brush may be null) and outlines, with a 1-pixel pen of the colour, a rounded rectangle in pixel units whose
// outline runs through the rectangle's first and last pixel columns and rows. The corner arcs are twice the radius
// (at most the width and height); an arc size of exactly 20 makes the three right and bottom arcs 21 pixels. The
// graphics' page unit is restored afterwards.
void PaintRoundRect(Gdiplus::Graphics* graphics, const Gdiplus::Color& penColor, const Gdiplus::Rect& rect,
                    int cornerRadius, const Gdiplus::Brush* brush);
