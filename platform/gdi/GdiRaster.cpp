// Raster operations, pens and brushes for the painter, region fills, and the platform's 1-pixel lines.
#include <algorithm>
#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"

namespace platform::detail {

namespace {

// Turns pens, brushes and raster operations into pixels of the DC's target image. Plain copying
// mostly goes through the DC's QPainter, while other operations are computed pixel by pixel on the
// scan lines with Rop2Pixel. Three coordinate spaces meet here: logical, device (after
// LogicalToDevice) and image (device plus deviceOrigin). ClipInImage works in image space and
// bounds the direct writes, whereas MarkDrawn is given device rectangles without the origin.
constexpr QRgb kColourBits = 0x00FFFFFFu;
constexpr QRgb kOpaque = 0xFF000000u;

// On/off run lengths of the styled 1-pixel pens.
std::vector<int> StylePattern(int style) {
    // Entries alternate on and off, starting with on. PlotPolyline tells them apart by index
    // parity, so a list needs an even length and positive runs; an empty list means an unbroken
    // line.
    switch (style) {
        case PS_DASH:
            return {18, 6};
        case PS_DOT:
            return {3, 3};
        case PS_DASHDOT:
            return {9, 6, 3, 6};
        case PS_DASHDOTDOT:
            return {9, 3, 3, 3, 3, 3};
        case PS_ALTERNATE:
            return {1, 1};
        default:
            return {};
    }
}

// The pixels of a line from a to b without b itself.
void LinePixels(QPoint a, QPoint b, std::vector<QPoint>& out) {
    // Bresenham with one error term for all directions, dy being kept negative. From (0,0) to
    // (3,1) err starts at 3 - 1 = 2 and the pixels are (0,0), (1,0) and (2,1).
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), sx = x < b.x() ? 1 : -1;
    const int dy = -std::abs(b.y() - y), sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (x != b.x() || y != b.y()) {
        out.emplace_back(x, y);
        // Both tests must see the error from before this step; when both pass, the step is
        // diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace

QRgb Rop2Pixel(int rop2, QRgb pen, QRgb dst) {
    // The operation code less one is a four-bit truth table, one bit per combination of pen and
    // destination. R2_COPYPEN is 13, so the table is 1100 in binary and the two terms with p set
    // add up to the pen itself.
    const unsigned table = static_cast<unsigned>(rop2 - 1) & 0xF;
    const QRgb p = pen, d = dst;
    QRgb r = 0;
    if (table & 1)
        r |= ~p & ~d;
    if (table & 2)
        r |= ~p & d;
    if (table & 4)
        r |= p & ~d;
    if (table & 8)
        r |= p & d;
    return (r & kColourBits) | kOpaque;
}

QRgb Rop3Pixel(DWORD rop, QRgb pattern, QRgb source, QRgb dst) {
    // Bits 16 to 23 hold the truth table, indexed by pattern * 4 + source * 2 + destination.
    // SRCCOPY has 0xCC there, bits 2, 3, 6 and 7, which are the entries with the source bit set.
    const unsigned table = (rop >> 16) & 0xFF;
    QRgb r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(table & (1u << i)))
            continue;
        const QRgb p = (i & 4) ? pattern : ~pattern;
        const QRgb s = (i & 2) ? source : ~source;
        const QRgb d = (i & 1) ? dst : ~dst;
        r |= p & s & d;
    }
    return (r & kColourBits) | kOpaque;
}

QRegion ClipInImage(HDC dc) {
    if (!dc->target)
        return QRegion();
    // Starting from the image's own rectangle keeps callers that index scan lines by this region
    // inside the buffer, even when the DC has no clip.
    QRegion r(dc->target->rect());
    if (HasClip(dc))
        r &= EffectiveClip(dc).translated(dc->deviceOrigin);
    return r;
}

QPen QtPen(HDC dc, const GdiPen* pen) {
    if (!pen || pen->style == PS_NULL)
        return QPen(Qt::NoPen);
    const QColor colour = ToQColor(pen->color);
    if (pen->width <= 1) {
        QPen q(colour, 0);
        const std::vector<int> pattern = StylePattern(pen->style);
        if (!pattern.empty()) {
            QList<qreal> dashes(pattern.begin(), pattern.end());
            q.setDashPattern(dashes);
        }
        return q;
    }
    Qt::PenCapStyle cap = Qt::RoundCap;
    if ((pen->flags & PS_ENDCAP_MASK) == PS_ENDCAP_SQUARE)
        cap = Qt::SquareCap;
    if ((pen->flags & PS_ENDCAP_MASK) == PS_ENDCAP_FLAT)
        cap = Qt::FlatCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    if ((pen->flags & PS_JOIN_MASK) == PS_JOIN_BEVEL)
        join = Qt::BevelJoin;
    if ((pen->flags & PS_JOIN_MASK) == PS_JOIN_MITER)
        join = Qt::MiterJoin;
    // Wide pens come out solid whatever their style; the dash patterns apply to widths up to 1.
    return QPen(colour, pen->width, Qt::SolidLine, cap, join);
}

QBrush QtBrush(HDC dc, const GdiBrush* brush) {
    if (!brush || brush->style == BS_NULL)
        return QBrush(Qt::NoBrush);
    if (brush->style == BS_SOLID)
        return QBrush(ToQColor(brush->color));
    if (brush->pattern.isNull())
        return QBrush(Qt::NoBrush);
    // In OPAQUE mode the gaps of a hatch take the background colour, so the pattern is laid over a
    // filled tile. The brush then holds the bkColor of this moment and must be built anew after a
    // change.
    if (brush->style == BS_HATCHED && dc->state.bkMode == OPAQUE) {
        QImage filled(brush->pattern.size(), QImage::Format_RGB32);
        filled.fill(ToQColor(dc->state.bkColor));
        QPainter p(&filled);
        p.drawImage(0, 0, brush->pattern);
        p.end();
        return QBrush(filled);
    }
    return QBrush(brush->pattern);
}

// The result may point into scratch, so scratch has to outlive its use. Values 1 to 31 that
// BrushOf does not know stand for a system colour index plus one: handle 6 gives SystemColor(5).
const GdiBrush* ResolveBrush(HBRUSH handle, GdiBrush& scratch) {
    if (GdiBrush* brush = BrushOf(handle))
        return brush;
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (value >= 1 && value <= 31) {
        scratch.style = BS_SOLID;
        scratch.color = SystemColor(static_cast<int>(value) - 1);
        return &scratch;
    }
    return nullptr;
}

void FillDeviceRegion(HDC dc, const QRegion& region, const GdiBrush* brush) {
    if (!brush || brush->style == BS_NULL || region.isEmpty())
        return;
    QPainter* p = PainterFor(dc);
    if (!p)
        return;
    // The region is already in device coordinates, so only the origin is added. The rectangles
    // share one brush origin, which lets a pattern run on across their seams.
    p->setTransform(QTransform::fromTranslate(dc->deviceOrigin.x(), dc->deviceOrigin.y()));
    p->setBrushOrigin(QPoint(dc->state.brushOrg.x, dc->state.brushOrg.y));
    const QBrush qbrush = QtBrush(dc, brush);
    for (const QRect& r : region)
        p->fillRect(r, qbrush);
    MarkDrawn(dc, region.boundingRect());
}

void RopDeviceRegion(HDC dc, const QRegion& region, int rop2, COLORREF pen) {
    QImage* image = TargetOf(dc);
    if (!image || region.isEmpty() || rop2 == R2_NOP)
        return;
    const QRgb colour = ToRgb(pen);
    const QRegion area = region.translated(dc->deviceOrigin) & ClipInImage(dc);
    for (const QRect& r : area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image->scanLine(y));
            for (int x = r.left(); x <= r.right(); ++x)
                row[x] = Rop2Pixel(rop2, colour, row[x]);
        }
    }
    MarkDrawn(dc, region.boundingRect());
}

// draw paints in logical coordinates and must stay inside logicalBounds, since the mask is no
// larger than that and MarkDrawn reports only that area.
void DrawLogicalShape(HDC dc, const QRect& logicalBounds, const std::function<void(QPainter&)>& draw) {
    const int rop2 = dc->state.rop2;
    if (rop2 == R2_NOP)
        return;
    const QRect device = logicalBounds.translated(LogicalToDevice(dc, QPoint(0, 0)));
    if (rop2 == R2_COPYPEN) {
        QPainter* p = PainterFor(dc);
        if (!p)
            return;
        draw(*p);
        MarkDrawn(dc, device);
        return;
    }
    // Other operations: draw the shape in its own colours into a mask, then combine pixel by pixel.
    QImage* image = TargetOf(dc);
    if (!image || device.isEmpty())
        return;
    const QRect visible = (ClipInImage(dc) & device.translated(dc->deviceOrigin)).boundingRect();
    if (visible.isEmpty())
        return;
    QImage mask(device.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(0u);
    {
        QPainter mp(&mask);
        // Places the corner of the bounds at mask pixel (0,0). With the logical origin at device
        // (10,10) and bounds starting at logical (5,5), device.topLeft() is (15,15) and the shift
        // is (-5,-5).
        const QPoint shift = LogicalToDevice(dc, QPoint(0, 0)) - device.topLeft();
        mp.setTransform(QTransform::fromTranslate(shift.x(), shift.y()));
        mp.setPen(Qt::NoPen);
        mp.setBrush(Qt::NoBrush);
        draw(mp);
    }
    const QRegion area = ClipInImage(dc) & device.translated(dc->deviceOrigin);
    const QPoint maskOrigin = device.topLeft() + dc->deviceOrigin;
    for (const QRect& r : area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image->scanLine(y));
            const auto* mrow = reinterpret_cast<const QRgb*>(mask.constScanLine(y - maskOrigin.y()));
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb m = mrow[x - maskOrigin.x()];
                // A raster operation cannot be applied in part, so pixels less than half covered
                // are left alone and the others are combined in full.
                if (qAlpha(m) >= 128)
                    row[x] = Rop2Pixel(rop2, m, row[x]);
            }
        }
    }
    MarkDrawn(dc, device);
}

void PlotPolyline(HDC dc, const std::vector<QPoint>& logical) {
    const GdiPen* pen = CurrentPen(dc);
    if (!pen || pen->style == PS_NULL || logical.size() < 2 || dc->state.rop2 == R2_NOP)
        return;
    if (pen->width > 1) {
        QRect bounds = QPolygon(QList<QPoint>(logical.begin(), logical.end())).boundingRect();
        bounds.adjust(-pen->width, -pen->width, pen->width, pen->width);
        const QPen qpen = QtPen(dc, pen);
        DrawLogicalShape(dc, bounds, [&](QPainter& p) {
            p.setPen(qpen);
            p.drawPolyline(logical.data(), static_cast<int>(logical.size()));
        });
        return;
    }
    QImage* image = TargetOf(dc);
    if (!image)
        return;
    std::vector<QPoint> pixels;
    // The segments go into one list, so a dash pattern runs on around corners. Each segment omits
    // its end, which the next one starts with, so a joint is not combined twice under operations
    // such as XOR.
    for (std::size_t i = 1; i < logical.size(); ++i) {
        LinePixels(LogicalToDevice(dc, logical[i - 1]), LogicalToDevice(dc, logical[i]), pixels);
    }
    if (pixels.empty())
        return;
    const std::vector<int> pattern = StylePattern(pen->style);
    const QRgb on = ToRgb(pen->color);
    const QRgb gap = ToRgb(dc->state.bkColor);
    const bool fillGaps = dc->state.bkMode == OPAQUE;
    const int rop2 = dc->state.rop2;
    const QRegion clip = ClipInImage(dc);
    std::size_t run = 0;
    int left = pattern.empty() ? 0 : pattern[0];
    QRect bounds;
    for (const QPoint& device : pixels) {
        bool drawOn = true;
        if (!pattern.empty()) {
            // With PS_DOT's {3, 3}, pixels 0 to 2 are on, 3 to 5 are gap, and pixel 6 wraps to run
            // 0. Runs are used up before the clip test, so clipping does not shift the dashes.
            while (left == 0) {
                run = (run + 1) % pattern.size();
                left = pattern[run];
            }
            drawOn = (run % 2) == 0;
            --left;
        }
        if (!drawOn && !fillGaps)
            continue;
        const QPoint at = device + dc->deviceOrigin;
        if (!clip.contains(at))
            continue;
        QRgb& px = reinterpret_cast<QRgb*>(image->scanLine(at.y()))[at.x()];
        const QRgb colour = drawOn ? on : gap;
        px = rop2 == R2_COPYPEN ? colour : Rop2Pixel(rop2, colour, px);
        bounds |= QRect(device, QSize(1, 1));
    }
    if (!bounds.isEmpty())
        MarkDrawn(dc, bounds);
}

}  // namespace platform::detail
