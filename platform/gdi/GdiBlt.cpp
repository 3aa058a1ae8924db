// Block transfers between DCs: raster-operation blits (any ternary operation), stretching, pattern blits, constant
// and per-pixel alpha blending and colour-keyed copies. They work on the pixels directly, inside the clip.
#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"

using namespace platform::detail;

namespace {

// The screen has no alpha: what lands on a window, or on a bitmap without alpha, is opaque.
bool OpaqueTarget(HDC dc) {
    // Window DCs are tested by kind because their image may have an alpha channel that must still
    // stay opaque. The target is dereferenced unchecked, so callers ask only after DestinationOf
    // has found an image.
    return !dc->target->hasAlphaChannel() || dc->kind == DcKind::Paint || dc->kind == DcKind::Client ||
           dc->kind == DcKind::Window || dc->kind == DcKind::Screen;
}

// Bits 16 to 23 of the operation are a truth table whose upper half holds the results for a set
// pattern bit. If both halves match, the pattern has no effect: PATCOPY (0xF0) differs, SRCCOPY
// (0xCC) does not.
bool UsesPattern(DWORD rop) {
    const unsigned table = (rop >> 16) & 0xFF;
    return ((table >> 4) ^ table) & 0x0F;
}

// The same test for the source bit, which separates table entries two places apart. SRCCOPY (0xCC)
// needs a source; PATINVERT (0x5A) does not.
bool UsesSource(DWORD rop) {
    const unsigned table = (rop >> 16) & 0xFF;
    return ((table >> 2) ^ table) & 0x33;
}

// The pattern colour of the DC's brush at an image pixel (brush patterns start at the device origin).
struct PatternSource {
    HDC dc;
    const GdiBrush* brush;
    // Stays null for a solid brush, which makes At return the one colour.
    QImage pattern;
    QRgb solid = 0xFF000000u;

    // The brush is turned into an image once per blit, so that looking up a pixel in the inner
    // loop stays cheap.
    explicit PatternSource(HDC d) : dc(d), brush(CurrentBrush(d)) {
        if (brush && brush->style == BS_SOLID)
            solid = ToRgb(brush->color);
        if (brush && (brush->style == BS_PATTERN || brush->style == BS_HATCHED) && !brush->pattern.isNull()) {
            pattern = QtBrush(dc, brush).textureImage().convertToFormat(QImage::Format_RGB32);
        }
    }
    QRgb At(QPoint image) const {
        if (pattern.isNull())
            return solid;
        // Goes from image coordinates back to device coordinates, then to the brush origin, so the
        // pattern lines up across separate blits.
        const int px = image.x() - dc->deviceOrigin.x() - dc->state.brushOrg.x;
        const int py = image.y() - dc->deviceOrigin.y() - dc->state.brushOrg.y;
        const int w = pattern.width(), h = pattern.height();
        // In C++ the remainder of a negative number is negative, so the width is added and the
        // remainder taken again: with a width of 8, -3 becomes 5.
        return pattern.pixel(((px % w) + w) % w, ((py % h) + h) % h);
    }
};

// The source pixels of a blit as a 32-bit image of the destination size, mirrored where the widths' signs differ.
QImage SourcePiece(HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight, int width, int height, int mode,
                   bool requireInside, bool mirrorX = false, bool mirrorY = false) {
    // A null image is the failure result throughout: no target, an empty rectangle, or one that
    // leaves the bitmap when requireInside is set.
    QImage* image = TargetOf(src);
    if (!image)
        return QImage();
    RECT logical{xSrc, ySrc, xSrc + srcWidth, ySrc + srcHeight};
    const QRect rect = LogicalToDevice(src, logical).translated(src->deviceOrigin);
    if (rect.isEmpty())
        return QImage();
    if (requireInside && !image->rect().contains(rect))
        return QImage();
    // Where the rectangle reaches beyond the source, QImage::copy supplies zero pixels, so the
    // piece always has the size asked for.
    QImage piece = image->copy(rect);
    // The blit loops read rows as QRgb values, so any other format is converted first.
    if (piece.format() != QImage::Format_RGB32 && piece.format() != QImage::Format_ARGB32_Premultiplied) {
        piece = piece.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const QSize size(std::abs(width), std::abs(height));
    if (piece.size() != size) {
        // Only HALFTONE averages pixels; the other modes pick the nearest one and add no new
        // colours.
        piece = piece.scaled(size, Qt::IgnoreAspectRatio,
                             mode == HALFTONE ? Qt::SmoothTransformation : Qt::FastTransformation);
    }
    if (mirrorX || mirrorY)
        piece = piece.mirrored(mirrorX, mirrorY);
    return piece;
}

// The destination rectangle in image coordinates and the part of it inside the clip.
struct Destination {
    // Null when the DC has nothing to draw on; callers must check it before using the other
    // fields.
    QImage* image = nullptr;
    QRect rect;  // image coordinates
    QRegion area;
    // The unclipped rectangle in device coordinates, kept for MarkDrawn.
    QRect device;
};

Destination DestinationOf(HDC dst, int x, int y, int width, int height) {
    Destination d;
    d.image = TargetOf(dst);
    if (!d.image)
        return d;
    RECT logical{x, y, x + width, y + height};
    d.device = LogicalToDevice(dst, logical);
    d.rect = d.device.translated(dst->deviceOrigin);
    // The clip is already in image coordinates, so intersecting it with the rectangle gives
    // exactly the pixels the loops may write.
    d.area = ClipInImage(dst) & d.rect;
    return d;
}

// Shared by BitBlt, StretchBlt and PatBlt. Negative extents are normalized, the source pixels are
// fetched only if the operation uses them, and every pixel inside the clip is then combined. The
// source DC may be null for operations that ignore it.
BOOL RasterBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight,
               DWORD rop) {
    if (!IsLiveDc(dst))
        return FALSE;
    // These flags do not change how pixels combine, but left in they would defeat the comparison
    // with SRCCOPY in the loop.
    rop &= ~(CAPTUREBLT | NOMIRRORBITMAP);
    // A negative extent runs from its origin pixel backwards, and mirrors when the two extents' signs differ.
    bool mirrorX = false, mirrorY = false;
    // An origin of 10 with an extent of -4 becomes 7 with an extent of 4, covering pixels 7 to 10.
    // Flipping both source and destination toggles the mirror twice, which cancels it.
    auto flip = [](int& origin, int& extent, bool& mirror) {
        if (extent < 0) {
            origin += extent + 1;
            extent = -extent;
            mirror = !mirror;
        }
    };
    flip(x, width, mirrorX);
    flip(xSrc, srcWidth, mirrorX);
    flip(y, height, mirrorY);
    flip(ySrc, srcHeight, mirrorY);
    Destination d = DestinationOf(dst, x, y, width, height);
    if (!d.image)
        return FALSE;
    if (width == 0 || height == 0)
        return TRUE;
    QImage piece;
    QPoint pieceOffset(0, 0);  // where the piece starts within the destination rectangle
    if (UsesSource(rop)) {
        if (!IsLiveDc(src))
            return FALSE;
        QImage* source = TargetOf(src);
        RECT logical{xSrc, ySrc, xSrc + srcWidth, ySrc + srcHeight};
        const QRect sourceRect = source ? LogicalToDevice(src, logical).translated(src->deviceOrigin) : QRect();
        const QRect needed = d.area.boundingRect();
        if (source && !mirrorX && !mirrorY && sourceRect.size() == d.rect.size() && needed.isValid()) {
            // A copy at the same size takes only the source pixels that land inside the clip, however large the
            // rectangle asked for.
            pieceOffset = needed.topLeft() - d.rect.topLeft();
            // If the destination starts at 100 and the clip at 130, the offset is 30: the piece
            // begins 30 pixels into the source, and the loop subtracts the same 30 to read its
            // column 0.
            const QRect from(sourceRect.topLeft() + pieceOffset, needed.size());
            const bool plain32 =
                source->format() == QImage::Format_RGB32 || source->format() == QImage::Format_ARGB32_Premultiplied;
            // A blit within one image, such as a scroll, must copy first, or it would read pixels
            // it has already overwritten. A rectangle reaching outside the source also needs the
            // copy, which fills the missing pixels.
            if (source != d.image && plain32 && source->rect().contains(from)) {
                // Another image's pixels are read where they lie: a window-sized copy per blit costs more than
                // the blit.
                piece = QImage(source->constScanLine(from.top()) + from.left() * 4, from.width(), from.height(),
                               source->bytesPerLine(), source->format());
            } else {
                piece = source->copy(from);
                if (piece.format() != QImage::Format_RGB32 && piece.format() != QImage::Format_ARGB32_Premultiplied)
                    piece = piece.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            }
        } else if (needed.isValid()) {
            // Here the piece covers the whole destination rectangle, so pieceOffset stays zero.
            piece = SourcePiece(src, xSrc, ySrc, srcWidth, srcHeight, width, height, dst->state.stretchMode, false,
                                mirrorX, mirrorY);
        } else {
            // Everything is clipped away, which counts as success.
            return TRUE;
        }
        if (piece.isNull())
            return FALSE;
    }
    const bool opaque = OpaqueTarget(dst);
    const bool pattern = UsesPattern(rop);
    PatternSource patterns(dst);
    for (const QRect& r : d.area) {
        for (int iy = r.top(); iy <= r.bottom(); ++iy) {
            auto* row = reinterpret_cast<QRgb*>(d.image->scanLine(iy));
            const QRgb* srow =
                piece.isNull()
                    ? nullptr
                    : reinterpret_cast<const QRgb*>(piece.constScanLine(iy - d.rect.top() - pieceOffset.y()));
            for (int ix = r.left(); ix <= r.right(); ++ix) {
                const QRgb s = srow ? srow[ix - d.rect.left() - pieceOffset.x()] : 0;
                if (rop == SRCCOPY) {
                    // Plain copies skip the general operation, as they need neither the pattern
                    // nor the old destination pixel.
                    row[ix] = opaque ? (s | 0xFF000000u) : s;
                } else {
                    const QRgb p = pattern ? patterns.At(QPoint(ix, iy)) : 0;
                    row[ix] = Rop3Pixel(rop, p, s, row[ix]);
                }
            }
        }
    }
    MarkDrawn(dst, d.device);
    return TRUE;
}

// Multiplies two values where 255 means 1. Adding 127 rounds to nearest: 100 times 130 gives 51,
// where plain division would give 50.
inline int Mul255(int a, int b) {
    return (a * b + 127) / 255;
}

}  // namespace

// Both extents are the same, so nothing is scaled, and a negative one flips both sides without
// mirroring.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    return RasterBlt(dst, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                DWORD rop) {
    return RasterBlt(dst, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    if (!IsLiveDc(dc))
        return FALSE;
    // There is no source DC here, so an operation that needs one is refused; this is also why null
    // can be passed to RasterBlt below.
    if (UsesSource(rop))
        return FALSE;
    if (rop == PATCOPY) {
        // The painter fills plain and pattern brushes alike.
        RECT logical{x, y, x + width, y + height};
        FillDeviceRegion(dc, QRegion(LogicalToDevice(dc, logical)), CurrentBrush(dc));
        return TRUE;
    }
    return RasterBlt(dc, x, y, width, height, nullptr, 0, 0, width, height, rop);
}

// Draws the source over the destination, scaled by a constant alpha and, with AC_SRC_ALPHA, by
// each pixel's own alpha. Source colours must then be premultiplied. Negative extents fail instead
// of mirroring, and zero extents succeed without drawing.
BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                BLENDFUNCTION blend) {
    if (!IsLiveDc(dst) || !IsLiveDc(src) || blend.BlendOp != AC_SRC_OVER)
        return FALSE;
    if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0)
        return FALSE;
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return TRUE;
    Destination d = DestinationOf(dst, x, y, width, height);
    if (!d.image)
        return FALSE;
    // The source rectangle must lie inside the source bitmap, as the platform demands.
    const QImage piece = SourcePiece(src, xSrc, ySrc, srcWidth, srcHeight, width, height, dst->state.stretchMode, true);
    if (piece.isNull())
        return FALSE;
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    // An image without alpha counts as fully opaque even when per-pixel alpha is requested.
    const bool sourceHasAlpha = piece.hasAlphaChannel();
    const int constant = blend.SourceConstantAlpha;
    const bool opaque = OpaqueTarget(dst);
    for (const QRect& r : d.area) {
        for (int iy = r.top(); iy <= r.bottom(); ++iy) {
            auto* row = reinterpret_cast<QRgb*>(d.image->scanLine(iy));
            const auto* srow = reinterpret_cast<const QRgb*>(piece.constScanLine(iy - d.rect.top()));
            for (int ix = r.left(); ix <= r.right(); ++ix) {
                const QRgb s = srow[ix - d.rect.left()];
                // Premultiplied source: colour and alpha are scaled by the constant alpha together.
                int sa = (perPixel && sourceHasAlpha) ? qAlpha(s) : 255;
                int sr = qRed(s), sg = qGreen(s), sb = qBlue(s);
                // With a constant of 128, an opaque source red of 255 becomes 128 and its alpha
                // 128. The destination keeps 127/255, so a red of 100 adds 50 and the result is
                // 178.
                sa = Mul255(sa, constant);
                sr = Mul255(sr, constant);
                sg = Mul255(sg, constant);
                sb = Mul255(sb, constant);
                const QRgb dpx = row[ix];
                const int keep = 255 - sa;
                const int oa = opaque ? 255 : std::min(255, sa + Mul255(qAlpha(dpx), keep));
                // The sums are limited to 255 because a source colour larger than its alpha could
                // exceed it, and qRgba would wrap it to a dark value.
                row[ix] =
                    qRgba(std::min(255, sr + Mul255(qRed(dpx), keep)), std::min(255, sg + Mul255(qGreen(dpx), keep)),
                          std::min(255, sb + Mul255(qBlue(dpx), keep)), oa);
            }
        }
    }
    MarkDrawn(dst, d.device);
    return TRUE;
}

BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, UINT transparentColor) {
    if (!IsLiveDc(dst) || !IsLiveDc(src))
        return FALSE;
    if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0)
        return FALSE;
    if (width == 0 || height == 0)
        return TRUE;
    Destination d = DestinationOf(dst, x, y, width, height);
    if (!d.image)
        return FALSE;
    // The DC's stretch mode is ignored on purpose of the key: smooth scaling would mix the key
    // colour into its neighbours, and those pixels would no longer match it.
    const QImage piece = SourcePiece(src, xSrc, ySrc, srcWidth, srcHeight, width, height, COLORONCOLOR, false);
    if (piece.isNull())
        return FALSE;
    // Alpha is masked off here and in the comparison, so only the colour decides whether a pixel
    // is skipped.
    const QRgb key = ToRgb(transparentColor) & 0x00FFFFFFu;
    const bool opaque = OpaqueTarget(dst);
    for (const QRect& r : d.area) {
        for (int iy = r.top(); iy <= r.bottom(); ++iy) {
            auto* row = reinterpret_cast<QRgb*>(d.image->scanLine(iy));
            const auto* srow = reinterpret_cast<const QRgb*>(piece.constScanLine(iy - d.rect.top()));
            for (int ix = r.left(); ix <= r.right(); ++ix) {
                const QRgb s = srow[ix - d.rect.left()];
                if ((s & 0x00FFFFFFu) == key)
                    continue;
                row[ix] = opaque ? (s | 0xFF000000u) : s;
            }
        }
    }
    MarkDrawn(dst, d.device);
    return TRUE;
}

// Zero reports failure, which is unambiguous because the accepted modes start at BLACKONWHITE,
// which is 1. The mode takes effect in later StretchBlt and AlphaBlend calls that draw on this DC.
int SetStretchBltMode(HDC dc, int mode) {
    if (!IsLiveDc(dc) || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    const int old = dc->state.stretchMode;
    dc->state.stretchMode = mode;
    return old;
}

int GetStretchBltMode(HDC dc) {
    return IsLiveDc(dc) ? dc->state.stretchMode : 0;
}
