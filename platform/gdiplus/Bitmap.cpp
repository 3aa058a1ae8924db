/*
 * Makes raster pictures from blank sizes, caller memory, device-independent bitmaps, bitmap and
 * icon handles, files and streams, lets callers read and change their pixels, and turns them back
 * into handles. The picture, its format, its resolution and a valid flag sit in one ImageData
 * record that the methods share. LockBits hands out a converted copy of an area and keeps the
 * lock's details in that record; UnlockBits has to follow, as only it writes the changes back.
 * CachedBitmap holds a premultiplied clone of a bitmap for drawing.
 */
#include <QPainter>
#include <cstring>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/IconInternal.h"
#include "platform/gdiplus/Internal.h"

namespace Gdiplus {

using detail::ImageData;

namespace {

constexpr DWORD kBiRgb = 0;

bool IsSupportedLockFormat(PixelFormat format) {
    return detail::LockFormat(format) != QImage::Format_Invalid;
}

// Transparent black, or opaque black for formats without alpha, as the platform makes new bitmaps.
Status InitBlank(ImageData& data, INT width, INT height, PixelFormat format) {
    if (width <= 0 || height <= 0)
        return InvalidParameter;
    if (!detail::DimensionsAllowed(width, height))
        return OutOfMemory;
    // The format kept may differ from the one asked for, so storage, fill and the recorded format
    // all follow the supported one.
    const PixelFormat supported = detail::SupportedFormat(format);
    QImage blank(width, height, detail::StorageFormat(supported));
    if (blank.isNull())
        return OutOfMemory;
    // A new QImage has uninitialised pixels. The value is written raw, which suits premultiplied
    // storage too: transparent black is 0 either way.
    blank.fill(IsAlphaPixelFormat(supported) ? 0u : 0xFF000000u);
    detail::AdoptPicture(data, std::move(blank), supported);
    return data.valid ? Ok : OutOfMemory;
}

}  // namespace

Bitmap::Bitmap(const WCHAR* filename, BOOL useIcm) : Image(filename, useIcm) {}

Bitmap::Bitmap(IStream* stream, BOOL useIcm) : Image(stream, useIcm) {}

Bitmap::Bitmap(INT width, INT height, PixelFormat format) {
    SetStatus(InitBlank(*data_, width, height, format));
}

// A null scan0 makes a blank picture and ignores stride. With a positive stride the caller's
// memory is wrapped and has to outlive the image, as QImage neither copies nor frees it.
Bitmap::Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0) {
    if (!scan0) {
        SetStatus(InitBlank(*data_, width, height, format));
        return;
    }
    const QImage::Format layout = detail::LockFormat(format);
    // Bytes a row needs without padding: 5 pixels at 24 bits take 15. The magnitude of stride is
    // compared with it, since bottom-up memory has a negative stride.
    const INT minStride = width * INT(GetPixelFormatSize(format) / 8);
    if (width <= 0 || height <= 0 || layout == QImage::Format_Invalid || std::abs(stride) < minStride) {
        SetStatus(InvalidParameter);
        return;
    }
    if (stride > 0) {
        // The picture lives in the caller's memory, so drawing changes it there.
        data_->image = QImage(scan0, width, height, stride, layout);
    } else {
        // Bottom-up memory (negative stride): Qt images cannot run backwards, so this one takes a copy.
        QImage copy(width, height, layout);
        // scan0 is the top row and each next row lies lower in memory: with a stride of -16, row 2
        // starts 32 bytes before scan0.
        for (INT y = 0; y < height; ++y)
            std::memcpy(copy.scanLine(y), scan0 + qptrdiff(y) * stride, minStride);
        data_->image = copy;
    }
    data_->format = format;
    data_->valid = !data_->image.isNull();
    if (!data_->valid)
        SetStatus(OutOfMemory);
}

Bitmap::Bitmap(INT width, INT height, Graphics* target) : Bitmap(width, height, PixelFormat32bppPARGB) {
    if (target && data_->valid) {
        data_->dpiX = target->GetDpiX();
        data_->dpiY = target->GetDpiY();
    }
}

Bitmap::Bitmap(const BITMAPINFO* info, VOID* bits) {
    if (!info || !bits) {
        SetStatus(InvalidParameter);
        return;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int width = h.biWidth, height = std::abs(h.biHeight);
    // A positive height means that the bottom row comes first in memory, a negative one that the
    // top row does.
    const bool bottomUp = h.biHeight > 0;
    if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != kBiRgb ||
        !detail::DimensionsAllowed(width, height)) {
        SetStatus(InvalidParameter);
        return;
    }
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes hold 15 of pixels.
    const qsizetype stride = ((qsizetype(width) * h.biBitCount + 31) / 32) * 4;
    const QImage::Format layout = h.biBitCount == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888;
    QImage copy(width, height, layout);
    if (copy.isNull()) {
        SetStatus(OutOfMemory);
        return;
    }
    const BYTE* src = static_cast<const BYTE*>(bits);
    for (int y = 0; y < height; ++y) {
        // For a bottom-up picture of 3 rows, y = 0 reads stored row 2. Only the pixel bytes are
        // copied, so the padding of the source and of the QImage need not agree.
        const BYTE* row = src + (bottomUp ? height - 1 - y : y) * stride;
        std::memcpy(copy.scanLine(y), row, size_t(width) * (h.biBitCount / 8));
    }
    // The fourth byte of a 32-bit device-independent bitmap is not alpha to the platform.
    if (h.biBitCount == 32) {
        for (int y = 0; y < height; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(copy.scanLine(y));
            for (int x = 0; x < width; ++x)
                row[x] |= 0xFF000000u;
        }
    }
    detail::AdoptPicture(*data_, copy, h.biBitCount == 32 ? PixelFormat32bppRGB : PixelFormat24bppRGB);
}

Bitmap::Bitmap(HBITMAP hbm, HPALETTE) {
    GdiBitmap* gdi = platform::detail::BitmapOf(hbm);
    if (!gdi || gdi->image.isNull()) {
        SetStatus(InvalidParameter);
        return;
    }
    // Done before the image is read, as the picture is taken once and does not follow the handle
    // later. In the conversion below, convertToFormat shares the data when the format already
    // matches, so copy() is what separates the two.
    platform::detail::SyncBitmapFromBits(gdi);
    // A deep copy: a DIB section's image may wrap memory its owner keeps changing.
    detail::AdoptPicture(*data_, gdi->image.convertToFormat(QImage::Format_RGB32).copy(), PixelFormat32bppRGB);
    if (!data_->valid)
        SetStatus(OutOfMemory);
}

Bitmap::Bitmap(HICON hicon) {
    const QImage picture = hicon ? platform::detail::IconImage(hicon, 0, 0) : QImage();
    if (picture.isNull()) {
        SetStatus(InvalidParameter);
        return;
    }
    // Keeps the icon's alpha, unlike the bitmap handle path above, which ends in an opaque format.
    detail::AdoptPicture(*data_, picture.convertToFormat(QImage::Format_ARGB32).copy(), PixelFormat32bppARGB);
    if (!data_->valid)
        SetStatus(OutOfMemory);
}

// This and the other From functions return a new object even when making the picture fails, so the
// caller checks its status, not the pointer, and deletes it.
Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL useIcm) {
    return new Bitmap(filename, useIcm);
}
Bitmap* Bitmap::FromStream(IStream* stream, BOOL useIcm) {
    return new Bitmap(stream, useIcm);
}
Bitmap* Bitmap::FromHBITMAP(HBITMAP hbm, HPALETTE hpal) {
    return new Bitmap(hbm, hpal);
}
Bitmap* Bitmap::FromHICON(HICON hicon) {
    return new Bitmap(hicon);
}
Bitmap* Bitmap::FromBITMAPINFO(const BITMAPINFO* info, VOID* bits) {
    return new Bitmap(info, bits);
}

Bitmap* Bitmap::Clone(const Rect& rect, PixelFormat format) {
    return Clone(rect.X, rect.Y, rect.Width, rect.Height, format);
}

Bitmap* Bitmap::Clone(INT x, INT y, INT width, INT height, PixelFormat format) {
    if (!data_->valid) {
        SetStatus(InvalidParameter);
        return nullptr;
    }
    const QRect area(x, y, width, height);
    // The area has to lie wholly inside, nothing is clipped: in a picture 100 wide, x = 90 passes
    // with width 10 and fails with width 11.
    if (width <= 0 || height <= 0 || !data_->image.rect().contains(area)) {
        SetStatus(InvalidParameter);
        return nullptr;
    }
    if (format == PixelFormatDontCare)
        format = data_->format;
    Bitmap* copy = detail::Access::NewBitmap();
    ImageData& c = *detail::Access::Data(copy);
    c.dpiX = data_->dpiX;
    c.dpiY = data_->dpiY;
    detail::AdoptPicture(c, data_->image.copy(area), format);
    if (!c.valid) {
        delete copy;
        SetStatus(OutOfMemory);
        return nullptr;
    }
    return copy;
}

Bitmap* Bitmap::Clone(const RectF& rect, PixelFormat format) {
    return Clone(rect.X, rect.Y, rect.Width, rect.Height, format);
}

// Each value is rounded by itself, halves away from zero: x = 0.5 and width = 9.5 become 1 and 10,
// so the area ends at 11.
Bitmap* Bitmap::Clone(REAL x, REAL y, REAL width, REAL height, PixelFormat format) {
    return Clone(INT(std::lround(x)), INT(std::lround(y)), INT(std::lround(width)), INT(std::lround(height)), format);
}

Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* locked) {
    if (!data_->valid || !locked)
        return SetStatus(InvalidParameter);
    // The record has room for one lock, so a second has to wait for UnlockBits.
    if (data_->locked)
        return SetStatus(WrongState);
    const QRect area = rect ? QRect(rect->X, rect->Y, rect->Width, rect->Height) : data_->image.rect();
    if (area.isEmpty() || !data_->image.rect().contains(area))
        return SetStatus(InvalidParameter);
    if (!IsSupportedLockFormat(format) || (flags & (ImageLockModeRead | ImageLockModeWrite)) == 0) {
        return SetStatus(InvalidParameter);
    }
    const QImage::Format layout = detail::LockFormat(format);
    // A copy apart from the picture, so what is written to the buffer does not show before
    // UnlockBits.
    QImage current = data_->image.copy(area).convertToFormat(layout);
    if (current.isNull())
        return SetStatus(OutOfMemory);
    const int rowBytes = area.width() * int(GetPixelFormatSize(format) / 8);
    if (flags & ImageLockModeUserInputBuf) {
        if (!locked->Scan0 || locked->Stride < rowBytes)
            return SetStatus(InvalidParameter);
        data_->userBuffer = static_cast<BYTE*>(locked->Scan0);
        data_->userStride = locked->Stride;
        // Without the read flag the caller's buffer stays as it was, and UnlockBits later stores
        // whatever it holds, including pixels the caller did not set.
        if (flags & ImageLockModeRead) {
            for (int y = 0; y < area.height(); ++y) {
                std::memcpy(data_->userBuffer + qptrdiff(y) * data_->userStride, current.constScanLine(y), rowBytes);
            }
        }
        data_->lockBuffer = QImage();
    } else {
        data_->userBuffer = nullptr;
        data_->lockBuffer = current;
        // The pointer is taken from lockBuffer, not from current: the two share data, and bits()
        // detaches the one it is called on. It stays good only until UnlockBits drops the buffer.
        locked->Scan0 = data_->lockBuffer.bits();
        locked->Stride = INT(data_->lockBuffer.bytesPerLine());
    }
    locked->Width = UINT(area.width());
    locked->Height = UINT(area.height());
    locked->PixelFormat = format;
    locked->Reserved = 0;
    data_->locked = true;
    data_->lockRect = area;
    data_->lockFlags = flags;
    data_->lockFormat = format;
    return Ok;
}

// Works from the area, format and buffer that LockBits saved; the fields of locked are not read,
// so changing them has no effect.
Status Bitmap::UnlockBits(BitmapData* locked) {
    if (!data_->locked || !locked)
        return SetStatus(WrongState);
    if (data_->lockFlags & ImageLockModeWrite) {
        const QImage::Format layout = detail::LockFormat(data_->lockFormat);
        const QRect& area = data_->lockRect;
        QImage written = data_->userBuffer
                             ? QImage(data_->userBuffer, area.width(), area.height(), data_->userStride, layout)
                             : data_->lockBuffer;
        // Brought to the picture's own layout first, so that rows can be copied as bytes.
        const QImage converted = written.convertToFormat(data_->image.format());
        const int bpp = data_->image.depth() / 8;
        // Only the locked area is overwritten: with x = 10 and 4-byte pixels, each row is written
        // from byte 40 on.
        for (int y = 0; y < area.height(); ++y) {
            std::memcpy(data_->image.scanLine(area.y() + y) + qptrdiff(area.x()) * bpp, converted.constScanLine(y),
                        size_t(area.width()) * bpp);
        }
    }
    data_->lockBuffer = QImage();
    data_->userBuffer = nullptr;
    data_->locked = false;
    return Ok;
}

Status Bitmap::GetPixel(INT x, INT y, Color* color) {
    if (!data_->valid || !color)
        return SetStatus(InvalidParameter);
    if (!data_->image.rect().contains(x, y))
        return SetStatus(InvalidParameter);
    // pixel() gives a premultiplied value as it is stored: alpha 51 with red 51 stands for red
    // 255, so the alpha has to be divided out again.
    QRgb p = data_->image.pixel(x, y);
    if (data_->image.format() == QImage::Format_ARGB32_Premultiplied)
        p = qUnpremultiply(p);
    color->SetValue(p);
    return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color) {
    if (!data_->valid)
        return SetStatus(InvalidParameter);
    if (!data_->image.rect().contains(x, y))
        return SetStatus(InvalidParameter);
    QRgb p = color.GetValue();
    switch (data_->image.format()) {
        case QImage::Format_ARGB32_Premultiplied:
            p = qPremultiply(p);
            break;
        case QImage::Format_ARGB32:
            break;
        // Other formats get the colour opaque, without blending: 0x80FF0000 goes in as 0xFFFF0000.
        default:
            p |= 0xFF000000u;
            break;
    }
    data_->image.setPixel(x, y, p);
    return Ok;
}

Status Bitmap::SetResolution(REAL xdpi, REAL ydpi) {
    if (!data_->valid || xdpi <= 0 || ydpi <= 0)
        return SetStatus(InvalidParameter);
    data_->dpiX = xdpi;
    data_->dpiY = ydpi;
    return Ok;
}

Status Bitmap::GetHBITMAP(const Color& colorBackground, HBITMAP* hbmReturn) {
    if (!hbmReturn)
        return SetStatus(InvalidParameter);
    *hbmReturn = nullptr;
    if (!data_->valid)
        return SetStatus(InvalidParameter);
    QImage out(data_->image.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return SetStatus(OutOfMemory);
    // The background goes in first, so that it shows through wherever the picture is not opaque.
    out.fill(QColor::fromRgba(colorBackground.GetValue()));
    {
        // The inner scope ends the painter before its image is moved away.
        QPainter p(&out);
        p.drawImage(0, 0, data_->image);
    }
    auto* gdi = new GdiBitmap();
    gdi->image = std::move(out);
    *hbmReturn = gdi;
    return Ok;
}

Status Bitmap::GetHICON(HICON* hicon) {
    if (!hicon)
        return SetStatus(InvalidParameter);
    *hicon = nullptr;
    if (!data_->valid)
        return SetStatus(InvalidParameter);
    *hicon = platform::detail::CreateIconFromImage(data_->image.convertToFormat(QImage::Format_ARGB32));
    return *hicon ? Ok : SetStatus(OutOfMemory);
}

CachedBitmap::CachedBitmap(Bitmap* bitmap, Graphics*) {
    if (!bitmap || !detail::Access::Data(bitmap)->valid) {
        lastResult_ = InvalidParameter;
        return;
    }
    copy_.reset(static_cast<Bitmap*>(bitmap->Clone()));
    // Stored premultiplied, as the painter draws that fastest.
    ImageData& d = *detail::Access::Data(copy_.get());
    // Only the storage changes; the clone's recorded format stays as it was.
    d.image = d.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

CachedBitmap::~CachedBitmap() = default;

// Reading clears the status: after a construction from a null bitmap the first call returns
// InvalidParameter and the next Ok.
Status CachedBitmap::GetLastStatus() const {
    Status s = lastResult_;
    lastResult_ = Ok;
    return s;
}

}  // namespace Gdiplus
