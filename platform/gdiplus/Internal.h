// Inside the platform layer only: what the GDI+ objects hold in Qt terms, and the conversions between them.
#pragma once

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QRegion>
#include <QTransform>
#include <cmath>
#include <map>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"

namespace Gdiplus::detail {

struct Property {
    WORD type = 0;
    std::vector<BYTE> value;
};

struct ImageData {
    QImage image;                // the active frame; drawing goes into it
    std::vector<QImage> frames;  // every frame of a multi-frame picture (empty otherwise)
    UINT activeFrame = 0;
    GUID rawFormat = ImageFormatMemoryBMP;
    GUID frameDimension = FrameDimensionPage;
    Gdiplus::PixelFormat format = PixelFormat32bppARGB;
    std::map<PROPID, Property> properties;
    REAL dpiX = 96.0f;
    REAL dpiY = 96.0f;
    bool valid = false;

    // A LockBits in progress.
    bool locked = false;
    QImage lockBuffer;
    QRect lockRect;
    UINT lockFlags = 0;
    Gdiplus::PixelFormat lockFormat = 0;
    BYTE* userBuffer = nullptr;
    INT userStride = 0;
};

struct PathData {
    QPainterPath path;
    bool figureOpen = false;  // the next segment connects to the last point
};

// An area in some coordinate space: everything, or the inside of a path.
struct RegionData {
    bool infinite = true;
    QPainterPath path;
};

struct GraphicsStateData {
    SmoothingMode smoothing = SmoothingModeNone;
    InterpolationMode interpolation = InterpolationModeBilinear;
    PixelOffsetMode pixelOffset = PixelOffsetModeDefault;
    TextRenderingHint textHint = TextRenderingHintSystemDefault;
    CompositingMode compositing = CompositingModeSourceOver;
    CompositingQuality compositingQuality = CompositingQualityDefault;
    UINT textContrast = 4;
    QPoint renderingOrigin;
    QTransform world;
    Unit pageUnit = UnitDisplay;
    REAL pageScale = 1.0f;
    RegionData clip;  // in device pixels of this graphics
};

struct GraphicsData {
    HDC hdc = nullptr;        // drawing on a device context
    bool ownsDc = false;      // a client DC made for a window
    Image* image = nullptr;   // drawing on a picture
    HDC pictureDc = nullptr;  // handed out by GetHDC for a picture
    GraphicsStateData state;
    std::vector<std::pair<UINT, GraphicsStateData>> saved;
    UINT nextSaveId = 1;
};

// Reaches the private parts of the interface's objects.
struct Access {
    static ImageData* Data(const Image* image) { return image ? image->data_.get() : nullptr; }
    static PathData* Data(const GraphicsPath* path) { return path ? path->data_.get() : nullptr; }
    static RegionData* Data(const Region* region) { return region ? region->data_.get() : nullptr; }
    static GraphicsData* Data(const Graphics* g) { return g ? g->data_.get() : nullptr; }
    static Bitmap* Copy(const CachedBitmap* cb) { return cb ? cb->copy_.get() : nullptr; }
    static void SetImageStatus(const Image* image, Status s) { image->SetStatus(s); }
    static Bitmap* NewBitmap() { return new Bitmap(); }
    static const SolidBrush& AsSolid(const Brush& b) { return static_cast<const SolidBrush&>(b); }
    static ARGB SolidColor(const SolidBrush& b) { return b.color_.GetValue(); }
    static const HatchBrush& AsHatch(const Brush& b) { return static_cast<const HatchBrush&>(b); }
    static const TextureBrush& AsTexture(const Brush& b) { return static_cast<const TextureBrush&>(b); }
    static const LinearGradientBrush& AsLinear(const Brush& b) { return static_cast<const LinearGradientBrush&>(b); }
    static const PathGradientBrush& AsPathGradient(const Brush& b) { return static_cast<const PathGradientBrush&>(b); }
    static Image* TextureImage(const TextureBrush& b) { return b.image_.get(); }
    static QTransform BrushTransform(const TransformableBrush& b);
    static QBrush ToQBrush(const Brush& brush, const QTransform& worldToDevice);
    static QPen ToQPen(const Pen& pen, const QTransform& worldToDevice);
    static PenAlignment Alignment(const Pen& pen) { return pen.alignment_; }
    static const Brush* PenBrush(const Pen& pen) { return pen.brush_.get(); }
    static const std::vector<PointF>& Outline(const PathGradientBrush& b) { return b.points_; }
};

inline QTransform ToQTransform(const REAL* m) {
    return QTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
}
QTransform ToQTransform(const Matrix& matrix);
void SetMatrix(Matrix* matrix, const QTransform& t);

inline QColor ToQColor(ARGB argb) {
    return QColor::fromRgba(argb);
}
inline QRectF ToQRectF(const RectF& r) {
    return QRectF(r.X, r.Y, r.Width, r.Height);
}
inline QRectF ToQRectF(const Rect& r) {
    return QRectF(r.X, r.Y, r.Width, r.Height);
}
inline RectF FromQRectF(const QRectF& r) {
    return RectF(REAL(r.x()), REAL(r.y()), REAL(r.width()), REAL(r.height()));
}
// Integer forms of real coordinates, each rounded to the nearest.
inline Point Rounded(const PointF& p) {
    return Point(INT(std::lround(p.X)), INT(std::lround(p.Y)));
}
inline Rect Rounded(const RectF& r) {
    return Rect(INT(std::lround(r.X)), INT(std::lround(r.Y)), INT(std::lround(r.Width)), INT(std::lround(r.Height)));
}

// Pixels per unit at 96 dpi; 0 for a unit that has no fixed size (world).
REAL PixelsPerUnit(Unit unit, REAL dpi = 96.0f);

// Storage of bitmaps: pixel formats with alpha keep ARGB32 (or its premultiplied form); formats without alpha keep
// RGB32. Other formats are stored as ARGB32 and reported as PixelFormat32bppARGB.
Gdiplus::PixelFormat SupportedFormat(Gdiplus::PixelFormat format);
QImage::Format StorageFormat(Gdiplus::PixelFormat format);
// The layout LockBits hands out for a format (null format when unsupported).
QImage::Format LockFormat(Gdiplus::PixelFormat format);
// Sets up an image's data from a decoded picture, or as a blank bitmap.
void AdoptPicture(ImageData& data, QImage picture, Gdiplus::PixelFormat format);
bool DimensionsAllowed(qint64 width, qint64 height);

// Loads every frame of a picture from its bytes. Ok, or the error to report. With a valid cover size a larger
// picture is decoded at the smallest size that still covers it (proportions kept, never enlarged); *fullSize gets
// the picture's own size.
Status DecodePicture(const QByteArray& bytes, ImageData& data, QSize cover = QSize(), QSize* fullSize = nullptr);
Status EncodePicture(const ImageData& data, const CLSID& encoder, const EncoderParameters* params, QByteArray* out);
// The GIF encoder (Qt has none): one frame, a palette of up to 256 colours, one of them transparent if needed.
QByteArray EncodeGif(const QImage& image);
// The frame delays a GIF's graphic control extensions give, in hundredths of a second, one per image; empty when
// the file's block structure cannot be walked.
std::vector<LONG> ReadGifFrameDelays(const QByteArray& bytes);

// Applies colour adjustments to a picture, giving a non-premultiplied copy.
QImage ApplyAdjustment(const QImage& source, const ImageAttributes::Adjustment& adjust);

// The font that draws a GDI+ font at a size in pixels (rounded to whole pixels; scale makes up the rest).
QFont QtFont(const FontFamily& family, INT style, REAL emPixels, qreal* scale);
QString ToQString(const WCHAR* text, INT length);
// The font's line spacing (ascent, descent and line gap from its design) per em.
qreal LineSpacingPerEm(const FontFamily& family, INT style);

// Region helpers.
QRegion ToQRegion(const QPainterPath& path);
QPainterPath InfinitePath();
// An axis-aligned rectangle made of straight lines, as QPainterPath::addRect makes it.
bool AsRectangle(const QPainterPath& path, QRectF* rect);
void Combine(RegionData& target, const RegionData& other, CombineMode mode);

}  // namespace Gdiplus::detail
