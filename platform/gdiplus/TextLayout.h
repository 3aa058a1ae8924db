// Inside the platform layer only: how GDI+ lays text out in a rectangle or from a point, shared by DrawString,
// MeasureString, MeasureCharacterRanges and GraphicsPath::AddString.
#pragma once

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

#include "platform/gdi/TextShaper.h"
#include "platform/gdiplus/Internal.h"

class QPainter;

namespace Gdiplus::detail {

struct TextLine {
    QString text;     // what the line shows, trimmed and with an ellipsis where one is due
    QPointF topLeft;  // world position of the line's text, after padding and alignment
    qreal width = 0;  // advance of the text, world units
    int start = 0;    // where the line's text starts in the laid-out text
    int length = 0;
};

struct TextLayoutResult {
    QString text;  // the text laid out (hotkey prefixes removed)
    std::vector<TextLine> lines;
    QRectF bounds;  // the box the platform reports, padding included
    bool clip = false;
    QRectF clipRect;
    int codepointsFitted = 0;
    int linesFilled = 0;
    QFont font;  // drawn scaled by scale
    // Measures and draws in font; made once for the layout and its drawing.
    std::shared_ptr<const platform::detail::TextShaper> shaper;
    qreal scale = 1;
    qreal lineSpacing = 0;
    qreal ascent = 0;
    bool rightToLeft = false;
};

struct TextLayoutRequest {
    QString text;
    const FontFamily* family = nullptr;
    INT style = 0;
    qreal emSize = 0;  // world units
    QRectF layout;     // from a point: the point and no size
    bool fromPoint = false;
    const StringFormat* format = nullptr;  // null: the default format
    bool antialias = true;
};

TextLayoutResult LayOutText(const TextLayoutRequest& request);
void DrawLaidOutText(QPainter& painter, const TextLayoutResult& layout);
QPainterPath LaidOutTextPath(const TextLayoutResult& layout);
// The boxes of the characters from first, count long, in world units.
std::vector<QRectF> CharacterBoxes(const TextLayoutResult& layout, int first, int count);

}  // namespace Gdiplus::detail
