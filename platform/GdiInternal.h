// Inside the platform layer only: what a GDI handle and a device context are, over Qt.
// A device context draws into a QImage (a window's surface, a selected bitmap, or a scratch image for screen and
// information contexts). All drawing into one image goes through one cached QPainter, so a paint DC, a client DC
// and a GDI+ Graphics on the same window can be used together, as the program's code expects.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRegion>
#include <QTransform>
#include <memory>
#include <vector>

#include "platform/Win32Types.h"

struct GdiObject {
    enum class Kind { Font, Pen, Brush, Bitmap, Region, Palette };
    explicit GdiObject(Kind k) : kind(k) {}
    virtual ~GdiObject() = default;
    Kind kind;
    bool stock = false;  // stock objects ignore DeleteObject
};

struct GdiFont final : GdiObject {
    GdiFont() : GdiObject(Kind::Font) {}
    LOGFONTW logFont{};
    QFont font;  // pixel size set from the cell or character height of the logical font
};

struct GdiPen final : GdiObject {
    GdiPen() : GdiObject(Kind::Pen) {}
    int style = 0;  // PS_*
    int width = 1;
    COLORREF color = 0;
};

struct GdiBrush final : GdiObject {
    GdiBrush() : GdiObject(Kind::Brush) {}
    UINT style = 0;  // BS_SOLID, BS_NULL, BS_PATTERN
    COLORREF color = 0;
    QImage pattern;  // for pattern brushes
};

struct GdiBitmap final : GdiObject {
    GdiBitmap() : GdiObject(Kind::Bitmap) {}
    QImage image;           // Format_ARGB32_Premultiplied unless created otherwise
    HDC selectedInto = nullptr;
};

struct GdiRegion final : GdiObject {
    GdiRegion() : GdiObject(Kind::Region) {}
    QRegion region;
};

namespace platform::detail {

enum class DcKind { Paint, Client, Window, Memory, Screen, Info };

struct DcState {
    HFONT font = nullptr;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = 2;  // OPAQUE
    int rop2 = 13;   // R2_COPYPEN
    UINT textAlign = 0;
    int mapMode = 1;  // MM_TEXT
    POINT windowOrg{0, 0};
    POINT viewportOrg{0, 0};
    POINT currentPos{0, 0};
    bool hasUserClip = false;
    QRegion userClip;  // in device coordinates of the DC
    int stretchMode = 1;
};

}  // namespace platform::detail

// HDC points to one of these. Device coordinates of the DC start at deviceOrigin in the target image.
struct HDC__ {
    platform::detail::DcKind kind = platform::detail::DcKind::Memory;
    HWND hwnd = nullptr;
    QImage* target = nullptr;   // null until a bitmap is selected into a memory DC
    QPoint deviceOrigin{0, 0};  // where device (0,0) lies in the target image
    QRegion systemClip;         // device coordinates; empty region with noSystemClip = whole target
    bool noSystemClip = true;
    HBITMAP bitmap = nullptr;   // the selected bitmap of a memory DC
    HBITMAP defaultBitmap = nullptr;
    platform::detail::DcState state;
    std::vector<platform::detail::DcState> saved;
    bool dirty = false;  // something was drawn into a window surface
    QRect dirtyRect;     // target-image coordinates of what was drawn
};

namespace platform::detail {

// The one painter of an image; ends when the last user lets go or before the image changes size.
QPainter* AcquirePainter(QImage* image);
void EndPainter(QImage* image);

// A painter on the DC's target, set up with its origin, window/viewport origins and clip.
// Returns null when the DC has nothing to draw into.
QPainter* PainterFor(HDC dc);
// Marks that drawing happened in the DC (device rectangle), so a window surface is presented afterwards.
void MarkDrawn(HDC dc, const QRect& deviceRect);
// The combined clip (system and user) in device coordinates; "everything" when neither is set.
QRegion EffectiveClip(HDC dc);
bool HasClip(HDC dc);

QColor ToQColor(COLORREF color);
COLORREF FromQColor(const QColor& color);

GdiFont* FontOf(HGDIOBJ object);
GdiPen* PenOf(HGDIOBJ object);
GdiBrush* BrushOf(HGDIOBJ object);
GdiBitmap* BitmapOf(HGDIOBJ object);
GdiRegion* RegionOf(HGDIOBJ object);

// The font a DC uses when none is selected (the system's default GUI font).
HFONT DefaultGuiFont();

// Creates and releases window DCs (paint, client, window) on a window's surface.
HDC CreateWindowDc(HWND hwnd, DcKind kind);
void ReleaseWindowDc(HDC dc);
HDC CreateMemoryDc();
void DeleteDcObject(HDC dc);

}  // namespace platform::detail
