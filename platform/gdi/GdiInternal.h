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
#include <QBrush>
#include <QPen>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Win32Types.h"
#include "platform/gdi/TextShaper.h"

namespace platform::detail {
// Every GDI object and DC is known while it lives, so a stale or doubly deleted handle is refused, not followed.
void RegisterGdiObject(GdiObject* object);
void UnregisterGdiObject(GdiObject* object);
bool IsLiveGdiObject(const GdiObject* object);
void RegisterDc(HDC dc);
void UnregisterDc(HDC dc);
bool IsLiveDc(HDC dc);
}  // namespace platform::detail

struct GdiObject {
    enum class Kind { Font, Pen, Brush, Bitmap, Region, Palette };
    explicit GdiObject(Kind k) : kind(k) { platform::detail::RegisterGdiObject(this); }
    virtual ~GdiObject() { platform::detail::UnregisterGdiObject(this); }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    Kind kind;
    bool stock = false;  // stock objects ignore DeleteObject
};

struct GdiFont final : GdiObject {
    GdiFont() : GdiObject(Kind::Font) {}
    // Sets the font from a logical font, with the shaper every font of that look shares.
    void Set(const LOGFONTW& lf);
    const platform::detail::TextShaper& Shaper() const { return *shaper; }

    LOGFONTW logFont{};
    QFont font;  // pixel size set from the cell or character height of the logical font
    std::shared_ptr<const platform::detail::TextShaper> shaper;
};

struct GdiPen final : GdiObject {
    GdiPen() : GdiObject(Kind::Pen) {}
    int style = 0;  // PS_*
    int width = 1;
    COLORREF color = 0;
    DWORD flags = 0;  // PS_ENDCAP_*, PS_JOIN_*, PS_GEOMETRIC as given
};

struct GdiBrush final : GdiObject {
    GdiBrush() : GdiObject(Kind::Brush) {}
    UINT style = 0;  // BS_SOLID, BS_NULL, BS_PATTERN
    COLORREF color = 0;
    QImage pattern;  // for pattern and hatch brushes
    ULONG_PTR hatch = 0;
    HBITMAP patternBitmap = nullptr;  // reported by GetObject for pattern brushes
};

// Compatible bitmaps are Format_RGB32 (a device bitmap has no alpha); CreateBitmap and DIB sections are
// Format_ARGB32_Premultiplied and keep the bytes the caller writes.
// A top-down DIB section's image wraps the memory the caller was given, so code that keeps pixels of an HBITMAP
// must take a deep copy (QImage::copy()), never a shallow one. A bottom-up DIB section keeps the caller's rows in
// dibBits; SyncBitmapFromBits/SyncBitmapToBits move them to and from the image around every GDI call.
struct GdiBitmap final : GdiObject {
    GdiBitmap() : GdiObject(Kind::Bitmap) {}
    QImage image;  // Format_ARGB32_Premultiplied unless created otherwise
    HDC selectedInto = nullptr;
    bool dibSection = false;
    void* dibBits = nullptr;                // what CreateDIBSection handed out
    std::unique_ptr<uchar[]> bottomUpBits;  // the caller's rows of a bottom-up DIB section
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
    int polyFillMode = 1;  // ALTERNATE
    POINT brushOrg{0, 0};
};

}  // namespace platform::detail

// HDC points to one of these. Device coordinates of the DC start at deviceOrigin in the target image.
// Create with new and free with delete: the constructor and destructor keep the DC known as live.
struct HDC__ {
    HDC__() { platform::detail::RegisterDc(this); }
    ~HDC__() { platform::detail::UnregisterDc(this); }
    HDC__(const HDC__&) = delete;
    HDC__& operator=(const HDC__&) = delete;

    platform::detail::DcKind kind = platform::detail::DcKind::Memory;
    HWND hwnd = nullptr;
    QImage* target = nullptr;   // null until a bitmap is selected into a memory DC
    QPoint deviceOrigin{0, 0};  // where device (0,0) lies in the target image
    QRegion systemClip;         // device coordinates; empty region with noSystemClip = whole target
    bool noSystemClip = true;
    HBITMAP bitmap = nullptr;  // the selected bitmap of a memory DC
    HBITMAP defaultBitmap = nullptr;
    platform::detail::DcState state;
    std::vector<platform::detail::DcState> saved;
    bool dirty = false;  // something was drawn into a window surface
    QRect dirtyRect;     // target-image coordinates of what was drawn
};

namespace platform::detail {

// The one painter of an image; ends when the last user lets go or before the image changes size.
// The painter is shared by every DC and GDI+ Graphics on the image: a user sets the whole state it needs (transform,
// clip, pen, brush, composition mode, opacity, hints) before each drawing call and never keeps the pointer across
// calls, since the painter may have been ended and begun again in between. Returns null for an image that cannot be
// painted. Thread-safe; one image is painted from one thread at a time.
QPainter* AcquirePainter(QImage* image);
void EndPainter(QImage* image);

// A painter on the DC's target, set up with its origin, window/viewport origins and clip.
// Returns null when the DC has nothing to draw into.
QPainter* PainterFor(HDC dc);
// Marks that drawing happened in the DC (device rectangle), so a window surface is presented afterwards.
// GDI+ drawing through a DC calls it too.
void MarkDrawn(HDC dc, const QRect& deviceRect);
// The DC's target, brought up to date with the caller's rows of a bottom-up DIB section; null when there is none.
QImage* TargetOf(HDC dc);
void SyncBitmapFromBits(GdiBitmap* bitmap);
void SyncBitmapToBits(GdiBitmap* bitmap);
// Logical to device coordinates of the DC (MM_TEXT: window and viewport origins only), and device to image.
QPoint LogicalToDevice(HDC dc, QPoint logical);
QPoint DeviceToLogical(HDC dc, QPoint device);
QRect LogicalToDevice(HDC dc, const RECT& logical);  // normalised
QPoint DeviceToImage(HDC dc, QPoint device);
// The combined clip (system and user) in device coordinates; "everything" when neither is set.
QRegion EffectiveClip(HDC dc);
bool HasClip(HDC dc);

QColor ToQColor(COLORREF color);
COLORREF FromQColor(const QColor& color);
// COLORREF to and from a 0xAARRGGBB pixel of an opaque colour.
QRgb ToRgb(COLORREF color);
COLORREF FromRgb(QRgb pixel);

GdiFont* FontOf(HGDIOBJ object);
GdiPen* PenOf(HGDIOBJ object);
GdiBrush* BrushOf(HGDIOBJ object);
GdiBitmap* BitmapOf(HGDIOBJ object);
GdiRegion* RegionOf(HGDIOBJ object);

// The font a DC uses when none is selected (the system's default GUI font).
HFONT DefaultGuiFont();
// The QFont of a logical font (face substitution, cell or character height, weight, style, width).
QFont FontFromLogFont(const LOGFONTW& logFont);
// The colour emoji family that every face of the program falls back to for the emoji it lacks.
QString EmojiFamily();
// True while a live DC has the object selected (current state, not saved states).
bool IsSelectedInAnyDc(HGDIOBJ object);
// The font, pen and brush a DC draws with: its selection when still alive, else the DC's defaults.
const QFont& CurrentFont(HDC dc);
const TextShaper& CurrentShaper(HDC dc);
GdiPen* CurrentPen(HDC dc);
GdiBrush* CurrentBrush(HDC dc);
// The colour of a system colour index (window layer), used by brushes given as COLOR_* + 1 and by 3D edges.
COLORREF SystemColor(int index);

// ---- Raster helpers shared by the drawing functions ----
// The truth tables of the binary (SetROP2) and ternary (BitBlt) raster operations on the colour bits; the result is
// opaque.
QRgb Rop2Pixel(int rop2, QRgb pen, QRgb dst);
QRgb Rop3Pixel(DWORD rop, QRgb pattern, QRgb source, QRgb dst);
// The DC's clip in target-image coordinates, cut to the image.
QRegion ClipInImage(HDC dc);
// The painter pen and brush of a GDI pen and brush for this DC (hatch gaps take the background colour when opaque).
QPen QtPen(HDC dc, const GdiPen* pen);
QBrush QtBrush(HDC dc, const GdiBrush* brush);
// A brush handle may be a system colour index plus one, as window classes and FillRect allow; scratch holds that.
const GdiBrush* ResolveBrush(HBRUSH handle, GdiBrush& scratch);
// Fills a region given in device coordinates with a brush (plain copy), inside the clip.
void FillDeviceRegion(HDC dc, const QRegion& region, const GdiBrush* brush);
// Applies a binary raster operation with a pen colour to a region given in device coordinates, inside the clip.
void RopDeviceRegion(HDC dc, const QRegion& region, int rop2, COLORREF pen);
// Draws a shape with the painter in logical coordinates, honouring the DC's binary raster operation.
void DrawLogicalShape(HDC dc, const QRect& logicalBounds, const std::function<void(QPainter&)>& draw);
// Draws the 1-pixel lines of a polyline in logical coordinates with the DC's pen, style, background and raster
// operation; the final point is not drawn, as the platform does.
void PlotPolyline(HDC dc, const std::vector<QPoint>& logicalPoints);

// Draws one run of text with the DC's font and text colour, its cell's top-left corner at (left, top) in logical
// coordinates; fills the cell with the background colour first when asked. Returns the cell. A width the caller has
// measured already is given, so that a long run is not measured again.
QRect DrawTextRun(HDC dc, QPainter& painter, const QString& text, int left, int top, bool fillBackground,
                  int knownWidth = -1);
// Narrows the painter's clip to a rectangle in the DC's logical coordinates.
void IntersectPainterClip(QPainter& painter, const QRect& logical);

// Icons belong to the window layer: the picture of an icon at the asked size (0 = its own size), or a null image.
QImage IconImage(HICON icon, int width, int height);

// Creates and releases window DCs (paint, client, window) on a window's surface.
HDC CreateWindowDc(HWND hwnd, DcKind kind);
void ReleaseWindowDc(HDC dc);
// A memory DC owns the 1x1 bitmap it starts with (defaultBitmap, marked stock so DeleteObject leaves it alone).
HDC CreateMemoryDc();
// Frees a memory DC (and its default bitmap); hands a window DC to ReleaseWindowDc.
void DeleteDcObject(HDC dc);

}  // namespace platform::detail
