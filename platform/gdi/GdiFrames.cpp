// The platform's drawn decorations: 3D edges, frame controls (buttons, scroll arrows, the size grip, caption
// buttons, menu marks), the focus rectangle, and icons.
#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/windows/WinUser.h"

using namespace platform::detail;

COLORREF platform::detail::SystemColor(int index) {
    // The high byte is cleared, leaving only the three colour channels.
    return GetSysColor(index) & 0x00FFFFFF;
}

namespace {

// These are indices of system colours, not colours, and must go through SystemColor before they
// are drawn with. Looking them up at each use lets a changed colour take effect.
constexpr int kHilight = COLOR_BTNHIGHLIGHT;
constexpr int kLight = COLOR_3DLIGHT;
constexpr int kShadow = COLOR_BTNSHADOW;
constexpr int kDarkShadow = COLOR_3DDKSHADOW;
constexpr int kFace = COLOR_BTNFACE;

void FillSolid(HDC dc, const QRect& logical, COLORREF colour) {
    if (logical.isEmpty())
        return;
    // The brush is passed along directly and not selected, so the DC's own brush stays in place.
    GdiBrush brush;
    brush.style = BS_SOLID;
    brush.color = colour;
    // The rectangle is shifted by hand because this call takes device coordinates, not logical
    // ones.
    FillDeviceRegion(dc, QRegion(logical.translated(LogicalToDevice(dc, QPoint(0, 0)))), &brush);
}

// One 1-pixel ring: top and left in one colour, bottom and right in the other, on the sides asked for.
void Ring(HDC dc, const QRect& r, COLORREF topLeft, COLORREF bottomRight, UINT sides) {
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // Top and left stop one pixel short, so the two shared corners take the bottom and right
    // colour. In a 10 by 10 ring the top covers x 0 to 8, and the right side covers column 9 from
    // y 0 to 9.
    if (sides & BF_TOP)
        FillSolid(dc, QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    if (sides & BF_LEFT)
        FillSolid(dc, QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    if (sides & BF_BOTTOM)
        FillSolid(dc, QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    if (sides & BF_RIGHT)
        FillSolid(dc, QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

// A RECT excludes its right and bottom edge and a QRect includes them, so 0 to 10 becomes 0 to 9
// with width 10. The corners are not sorted: a reversed RECT gives an empty rectangle. Going back
// needs the + 1 seen throughout this code.
QRect ToQRect(const RECT& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

void DrawGlyphLines(HDC dc, const std::vector<std::pair<QPoint, QPoint>>& lines, COLORREF colour) {
    GdiPen pen;
    pen.color = colour;
    HGDIOBJ old = SelectObject(dc, &pen);
    // The glyph must come out in the plain pen colour, whatever raster operation the caller has
    // set; that one is put back below.
    const int oldRop = SetROP2(dc, R2_COPYPEN);
    for (const auto& [a, b] : lines)
        PlotPolyline(dc, {a, b});
    SetROP2(dc, oldRop);
    // The pen is a local, so the old one has to be selected again before this function returns.
    SelectObject(dc, old);
}

void Arrow(HDC dc, const QRect& r, UINT which, COLORREF colour) {
    // A third of the shorter side, but at least 2 so that tiny controls still show a shape. A 12
    // by 12 area gives 4 lines, 1, 3, 5 and 7 pixels long.
    const int size = std::max(2, std::min(r.width(), r.height()) / 3);
    const QPoint c = r.center();
    std::vector<std::pair<QPoint, QPoint>> lines;
    for (int i = 0; i < size; ++i) {
        switch (which) {
            case DFCS_SCROLLUP:
                // Line i reaches i pixels to either side of the centre, its end given one past the
                // last. With size 4 the tip is 2 above the centre and the base 1 below it.
                lines.push_back({QPoint(c.x() - i, c.y() - size / 2 + i), QPoint(c.x() + i + 1, c.y() - size / 2 + i)});
                break;
            case DFCS_SCROLLDOWN:
            case DFCS_SCROLLCOMBOBOX:
                // Built from the tip upwards, so the widest line ends up on top.
                lines.push_back({QPoint(c.x() - i, c.y() + size / 2 - i), QPoint(c.x() + i + 1, c.y() + size / 2 - i)});
                break;
            case DFCS_SCROLLLEFT:
                lines.push_back({QPoint(c.x() - size / 2 + i, c.y() - i), QPoint(c.x() - size / 2 + i, c.y() + i + 1)});
                break;
            case DFCS_SCROLLRIGHT:
                lines.push_back({QPoint(c.x() + size / 2 - i, c.y() - i), QPoint(c.x() + size / 2 - i, c.y() + i + 1)});
                break;
            // An unknown direction adds no lines, and nothing is drawn.
            default:
                break;
        }
    }
    DrawGlyphLines(dc, lines, colour);
}

BOOL DrawButtonControl(HDC dc, LPRECT rect, UINT state) {
    const QRect r = ToQRect(*rect);
    const UINT kind = state & 0xFF;
    // The kinds are tested as bits, push button first and radio button next; whatever is left is
    // drawn as a check box.
    if (kind & DFCS_BUTTONPUSH) {
        RECT edge = *rect;
        // A checked push button looks the same as a pressed one. The edge is drawn on a copy, so
        // the caller's rectangle changes only when DFCS_ADJUSTRECT asks for it.
        DrawEdge(
            dc, &edge, (state & (DFCS_PUSHED | DFCS_CHECKED)) ? EDGE_SUNKEN : EDGE_RAISED,
            BF_RECT | BF_MIDDLE | ((state & DFCS_FLAT) ? BF_FLAT : 0) | ((state & DFCS_ADJUSTRECT) ? BF_ADJUST : 0));
        if (state & DFCS_ADJUSTRECT)
            *rect = edge;
        return TRUE;
    }
    // Check boxes and radio buttons: a 13-pixel box at the left, vertically centred.
    const int side = std::min(13, std::min(r.width(), r.height()));
    // In a rectangle 20 high the 13-pixel box starts 3 down. A smaller rectangle shrinks the box
    // to its shorter side.
    const QRect box(r.left(), r.top() + (r.height() - side) / 2, side, side);
    // A pressed box is filled like an inactive one, but only the inactive state greys the mark.
    const COLORREF inside = SystemColor((state & (DFCS_PUSHED | DFCS_INACTIVE)) ? kFace : COLOR_WINDOW);
    const COLORREF mark = SystemColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
    if (kind & DFCS_BUTTONRADIO) {
        GdiPen pen;
        pen.color = SystemColor(kShadow);
        GdiBrush brush;
        brush.color = inside;
        HGDIOBJ oldPen = SelectObject(dc, &pen);
        HGDIOBJ oldBrush = SelectObject(dc, &brush);
        // The + 1 turns the inclusive edges of the QRect into the exclusive ones Ellipse takes.
        Ellipse(dc, box.left(), box.top(), box.right() + 1, box.bottom() + 1);
        if (state & DFCS_CHECKED) {
            GdiBrush dot;
            dot.color = mark;
            GdiPen dotPen;
            dotPen.color = mark;
            SelectObject(dc, &dot);
            SelectObject(dc, &dotPen);
            // An inset of a third on each side: 4 of 13 pixels, which leaves a dot 5 across.
            const QRect inner = box.adjusted(side / 3, side / 3, -side / 3, -side / 3);
            Ellipse(dc, inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1);
        }
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        return TRUE;
    }
    RECT edge{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | ((state & DFCS_FLAT) ? BF_FLAT : 0));
    // EDGE_SUNKEN draws two rings of one pixel each, so the inside starts 2 in: 9 by 9 in a
    // 13-pixel box.
    FillSolid(dc, box.adjusted(2, 2, -2, -2), inside);
    if (state & DFCS_CHECKED) {
        const QRect in = box.adjusted(3, 3, -3, -3);
        std::vector<std::pair<QPoint, QPoint>> tick;
        // Three strokes, each one pixel lower, make the tick thick. In a 13-pixel box the area is
        // 7 by 7: the strokes start 2, 3 and 4 rows down, and the corner of the last falls on the
        // bottom row. A box under 11 pixels leaves 4 rows or fewer and gets no tick.
        for (int t = 0; t < 3 && in.height() > 4; ++t) {
            const QPoint start(in.left(), in.top() + in.height() / 2 - 1 + t);
            const QPoint corner(in.left() + in.width() / 3, start.y() + in.width() / 3);
            tick.push_back({start, corner});
            tick.push_back({corner, QPoint(in.right() + 1, corner.y() - (in.right() + 1 - corner.x()))});
        }
        DrawGlyphLines(dc, tick, mark);
    }
    return TRUE;
}

BOOL DrawScrollControl(HDC dc, LPRECT rect, UINT state) {
    const QRect r = ToQRect(*rect);
    const UINT kind = state & 0xFF;
    if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
        // With DFCS_TRANSPARENT the background stays and only the ridges are drawn over it.
        if (!(state & DFCS_TRANSPARENT))
            FillSolid(dc, r, SystemColor(kFace));
        // Three diagonal ridges in the bottom-right corner, each a light line above two shadow lines.
        const int size = std::min(r.width(), r.height());
        const QPoint corner = r.bottomRight();
        std::vector<std::pair<QPoint, QPoint>> light, dark;
        for (int ridge = 0; ridge < 3; ++ridge) {
            // The ridges are 4 pixels apart and start from the outermost. For size 16, k is 15, 11
            // and 7; the light line lies at k, the shadow lines at k - 1 and k - 2, and one
            // diagonal between ridges stays bare. A small grip stops early and has fewer ridges.
            const int k = size - 1 - ridge * 4;
            if (k <= 1)
                break;
            // Both ends move away from the corner by the same d, which keeps each line at 45
            // degrees.
            auto diag = [&](int d) {
                return std::make_pair(QPoint(corner.x() - d + 1, corner.y() + 1),
                                      QPoint(corner.x() + 1, corner.y() - d + 1));
            };
            light.push_back(diag(k));
            dark.push_back(diag(k - 1));
            dark.push_back(diag(k - 2));
        }
        DrawGlyphLines(dc, light, SystemColor(kHilight));
        DrawGlyphLines(dc, dark, SystemColor(kShadow));
        return TRUE;
    }
    // Drawn on a copy and without BF_ADJUST, so the caller's rectangle stays as it was.
    RECT edge = *rect;
    DrawEdge(dc, &edge, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED,
             BF_RECT | BF_MIDDLE | ((state & DFCS_FLAT) ? BF_FLAT : 0));
    // The arrow keeps clear of the two edge rings, and moves one pixel right and down while
    // pressed, along with the sunken edge. A 16 by 16 control leaves 12 by 12, hence an arrow of
    // size 4.
    const QRect inner = r.adjusted(2, 2, -2, -2).translated((state & DFCS_PUSHED) ? QPoint(1, 1) : QPoint());
    Arrow(dc, inner, kind, SystemColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    return TRUE;
}

BOOL DrawCaptionControl(HDC dc, LPRECT rect, UINT state) {
    const QRect r = ToQRect(*rect);
    RECT edge = *rect;
    DrawEdge(dc, &edge, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
    // A quarter is taken off each side. Integer division rounds towards zero for the negated width
    // as well, so a width of 18 loses 4 left and 4 right and the mark stays centred.
    const QRect g = r.adjusted(r.width() / 4, r.height() / 4, -r.width() / 4, -r.height() / 4);
    const COLORREF colour = SystemColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    std::vector<std::pair<QPoint, QPoint>> lines;
    switch (state & 0xFF) {
        case DFCS_CAPTIONCLOSE:
            // Each diagonal is given an end one step beyond its far corner, so that the corner
            // pixel itself belongs to the cross.
            lines = {{g.topLeft(), g.bottomRight() + QPoint(1, 1)},
                     {QPoint(g.right(), g.top()), QPoint(g.left() - 1, g.bottom() + 1)}};
            break;
        case DFCS_CAPTIONMIN:
            // Two adjoining rows make a bar 2 pixels thick along the bottom.
            lines = {{QPoint(g.left(), g.bottom()), QPoint(g.right() + 1, g.bottom())},
                     {QPoint(g.left(), g.bottom() - 1), QPoint(g.right() + 1, g.bottom() - 1)}};
            break;
        case DFCS_CAPTIONMAX:
        case DFCS_CAPTIONRESTORE:
            // The outline runs head to tail, so each side begins on the corner where the one
            // before ends. The extra line under the top makes that side 2 pixels thick, like a
            // title bar.
            lines = {{g.topLeft(), QPoint(g.right(), g.top())},
                     {QPoint(g.left(), g.top() + 1), QPoint(g.right(), g.top() + 1)},
                     {QPoint(g.right(), g.top()), g.bottomRight()},
                     {g.bottomRight(), QPoint(g.left(), g.bottom())},
                     {QPoint(g.left(), g.bottom()), g.topLeft()}};
            break;
        default:
            lines = {{QPoint(g.center().x(), g.top()), QPoint(g.center().x(), g.bottom())}};
            break;
    }
    DrawGlyphLines(dc, lines, colour);
    return TRUE;
}

// Only the mark is drawn, in black and without edge or background, so the caller's menu background
// shows around it.
BOOL DrawMenuControl(HDC dc, LPRECT rect, UINT state) {
    const QRect r = ToQRect(*rect);
    switch (state & 0xFF) {
        case DFCS_MENUARROW:
            Arrow(dc, r, DFCS_SCROLLRIGHT, 0);
            break;
        case DFCS_MENUARROWRIGHT:
            // Despite its name, this mark points left.
            Arrow(dc, r, DFCS_SCROLLLEFT, 0);
            break;
        case DFCS_MENUBULLET: {
            // A third of the rectangle each way, at least 2 pixels, then moved so that the centres
            // meet: 15 by 15 gives a 5 by 5 dot.
            const QRect dot = QRect(0, 0, std::max(2, r.width() / 3), std::max(2, r.height() / 3));
            FillSolid(dc, dot.translated(r.center() - dot.center()), 0);
            break;
        }
        default: {
            const QRect in = r.adjusted(r.width() / 4, r.height() / 4, -r.width() / 4, -r.height() / 4);
            // The low point of a check mark. In a 16 by 16 rectangle the inner box runs from 4 to
            // 11, the corner is (6, 11), the short stroke starts at (4, 9) and the long one heads
            // for (12, 3).
            const QPoint corner(in.left() + in.width() / 3, in.bottom());
            DrawGlyphLines(dc,
                           {{QPoint(in.left(), corner.y() - in.width() / 3), corner},
                            {corner, QPoint(in.right() + 1, in.top() - 1)}},
                           0);
            break;
        }
    }
    return TRUE;
}

}  // namespace

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
    if (!IsLiveDc(dc) || !rect)
        return FALSE;
    QRect r = ToQRect(*rect);
    if (flags & BF_DIAGONAL)
        return TRUE;
    // The edge value names the two rings separately. A ring whose bits are missing is neither
    // drawn nor taken off the rectangle.
    const UINT outer = edge & BDR_OUTER;
    const UINT inner = edge & BDR_INNER;
    COLORREF outerTl = 0, outerBr = 0, innerTl = 0, innerBr = 0;
    // BF_MONO wins over BF_FLAT, and both ignore whether the edge is raised or sunken.
    if (flags & BF_MONO) {
        outerTl = outerBr = innerTl = innerBr = SystemColor(COLOR_WINDOWFRAME);
    } else if (flags & BF_FLAT) {
        outerTl = outerBr = SystemColor(kShadow);
        innerTl = innerBr = SystemColor(kFace);
    } else {
        // Soft edges swap the top and left colours between the outer and the inner ring; bottom
        // and right stay the same.
        const bool soft = flags & BF_SOFT;
        if (outer & BDR_RAISEDOUTER) {
            outerTl = SystemColor(soft ? kHilight : kLight);
            outerBr = SystemColor(kDarkShadow);
        } else {
            outerTl = SystemColor(soft ? kDarkShadow : kShadow);
            outerBr = SystemColor(kHilight);
        }
        if (inner & BDR_RAISEDINNER) {
            innerTl = SystemColor(soft ? kLight : kHilight);
            innerBr = SystemColor(kShadow);
        } else {
            innerTl = SystemColor(soft ? kShadow : kDarkShadow);
            innerBr = SystemColor(kLight);
        }
    }
    const UINT sides = flags & BF_RECT;
    // Only the sides that were drawn move in, so on an open side the next ring and the middle
    // reach the rectangle's border.
    auto shrink = [&](QRect& q) {
        q.adjust((sides & BF_LEFT) ? 1 : 0, (sides & BF_TOP) ? 1 : 0, (sides & BF_RIGHT) ? -1 : 0,
                 (sides & BF_BOTTOM) ? -1 : 0);
    };
    if (outer) {
        Ring(dc, r, outerTl, outerBr, sides);
        shrink(r);
    }
    if (inner) {
        Ring(dc, r, innerTl, innerBr, sides);
        shrink(r);
    }
    // Filled after the rings have been taken off, so it does not cover them: EDGE_RAISED on all
    // sides of a 20 by 20 rectangle leaves 16 by 16.
    if (flags & BF_MIDDLE)
        FillSolid(dc, r, SystemColor((flags & BF_MONO) ? COLOR_WINDOW : kFace));
    // Hands back what is left inside the rings in exclusive edges: {0, 0, 20, 20} becomes {2, 2,
    // 18, 18} after two full rings.
    if (flags & BF_ADJUST)
        *rect = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return TRUE;
}

BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state) {
    // The one check for all four helpers, which read the rectangle without testing it.
    if (!IsLiveDc(dc) || !rect)
        return FALSE;
    switch (type) {
        case DFC_BUTTON:
            return DrawButtonControl(dc, rect, state);
        case DFC_SCROLL:
            return DrawScrollControl(dc, rect, state);
        case DFC_CAPTION:
            return DrawCaptionControl(dc, rect, state);
        case DFC_MENU:
        case DFC_POPUPMENU:
            return DrawMenuControl(dc, rect, state);
        default:
            return FALSE;
    }
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    // The pixels are changed directly, without a painter. TargetOf first brings in the caller's
    // rows, and MarkDrawn at the end writes the result back to them.
    QImage* image = TargetOf(dc);
    if (!image || !rect)
        return FALSE;
    // Every other pixel of the frame is inverted, so drawing it twice removes it.
    const QRect device = LogicalToDevice(dc, *rect);
    if (device.width() <= 0 || device.height() <= 0)
        return TRUE;
    const QRegion clip = ClipInImage(dc);
    auto flip = [&](int x, int y) {
        // The pattern is tied to device coordinates, not to the rectangle's corner, so drawing the
        // same rectangle again hits the same pixels. Comparing with 0 also works for negative
        // sums, whose odd remainder is -1.
        if ((x + y) % 2 != 0)
            return;
        const QPoint at = QPoint(x, y) + dc->deviceOrigin;
        if (!clip.contains(at))
            return;
        // The row is read as 32-bit pixels, so the target must have such a format.
        QRgb& px = reinterpret_cast<QRgb*>(image->scanLine(at.y()))[at.x()];
        px = Rop2Pixel(R2_NOT, 0, px);
    };
    for (int x = device.left(); x <= device.right(); ++x) {
        flip(x, device.top());
        // In a frame one pixel high the top and bottom rows are the same, and a second flip would
        // undo the first. The columns below are guarded alike.
        if (device.bottom() != device.top())
            flip(x, device.bottom());
    }
    // The corners already belong to the rows, so the columns leave them out; flipped twice, they
    // would vanish.
    for (int y = device.top() + 1; y < device.bottom(); ++y) {
        flip(device.left(), y);
        if (device.right() != device.left())
            flip(device.right(), y);
    }
    MarkDrawn(dc, device);
    return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flickerFreeBrush,
                UINT flags) {
    if (!IsLiveDc(dc) || !icon)
        return FALSE;
    // Zero stands for the picture's own size, which the target rectangle below falls back to for
    // each dimension separately.
    if (flags & DI_DEFAULTSIZE)
        width = height = 0;
    const QImage picture = IconImage(icon, width, height);
    if (picture.isNull())
        return FALSE;
    const QRect target(x, y, width > 0 ? width : picture.width(), height > 0 ? height : picture.height());
    // The brush paints the background under the icon first, so its transparent parts show the
    // brush and not the old content.
    if (flickerFreeBrush) {
        RECT r{target.left(), target.top(), target.right() + 1, target.bottom() + 1};
        FillRect(dc, &r, flickerFreeBrush);
    }
    // Asked for after the fill, because drawing on the same image shares this painter and may
    // leave other settings in it.
    QPainter* p = PainterFor(dc);
    if (!p)
        return FALSE;
    // Smooths a scaled icon. It need not be switched off again, since PainterFor clears it for the
    // next user.
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // With DI_IMAGE alone the mask is left out: RGB32 has no alpha, so the picture covers its
    // whole rectangle.
    if ((flags & DI_NORMAL) == DI_IMAGE) {
        p->drawImage(target, picture.convertToFormat(QImage::Format_RGB32));
    } else {
        p->drawImage(target, picture);
    }
    // The painter took logical coordinates, but MarkDrawn expects device ones.
    MarkDrawn(dc, target.translated(LogicalToDevice(dc, QPoint(0, 0))));
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    constexpr int kIconSize = 32;
    // The size is fixed, so an icon of another size is scaled to 32 by 32.
    return DrawIconEx(dc, x, y, icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
}
