// A raster image of the GDI+ interface, made empty in a pixel format, wrapped around caller memory, loaded, or
// converted from a GDI bitmap; with pixel access, locking in the platform's formats and conversion back to a GDI
// bitmap. Pixels are kept 32 bits wide; GetPixelFormat reports the format the bitmap was made in.
#pragma once

#include "platform/gdiplus/Image.h"

namespace Gdiplus {

class Graphics;

class Bitmap : public Image {
public:
    explicit Bitmap(const WCHAR* filename, BOOL useIcm = FALSE);
    explicit Bitmap(IStream* stream, BOOL useIcm = FALSE);
    // Transparent black (opaque black for formats without alpha). Sizes must be positive.
    Bitmap(INT width, INT height, Gdiplus::PixelFormat format = PixelFormat32bppARGB);
    // Draws straight into the caller's memory (rows stride bytes apart) while the bitmap lives; with a null scan0
    // the bitmap owns its memory.
    Bitmap(INT width, INT height, INT stride, Gdiplus::PixelFormat format, BYTE* scan0);
    Bitmap(INT width, INT height, Graphics* target);
    Bitmap(const BITMAPINFO* gdiBitmapInfo, VOID* gdiBitmapData);
    // The GDI bitmap's pixels as PixelFormat32bppRGB: its alpha is not used, as on the platform.
    Bitmap(HBITMAP hbm, HPALETTE hpal);
    // The icon's picture with its alpha.
    explicit Bitmap(HICON hicon);

    static Bitmap* FromFile(const WCHAR* filename, BOOL useIcm = FALSE);
    static Bitmap* FromStream(IStream* stream, BOOL useIcm = FALSE);
    static Bitmap* FromHBITMAP(HBITMAP hbm, HPALETTE hpal);
    static Bitmap* FromHICON(HICON hicon);
    static Bitmap* FromBITMAPINFO(const BITMAPINFO* gdiBitmapInfo, VOID* gdiBitmapData);

    using Image::Clone;
    // Null when the rectangle is not inside the bitmap or the format is not supported.
    Bitmap* Clone(const Rect& rect, Gdiplus::PixelFormat format);
    Bitmap* Clone(INT x, INT y, INT width, INT height, Gdiplus::PixelFormat format);
    Bitmap* Clone(const RectF& rect, Gdiplus::PixelFormat format);
    Bitmap* Clone(REAL x, REAL y, REAL width, REAL height, Gdiplus::PixelFormat format);

    // Formats PixelFormat32bppARGB, 32bppPARGB, 32bppRGB and 24bppRGB; one lock at a time.
    Status LockBits(const Rect* rect, UINT flags, Gdiplus::PixelFormat format, BitmapData* lockedBitmapData);
    Status UnlockBits(BitmapData* lockedBitmapData);

    Status GetPixel(INT x, INT y, Color* color);
    Status SetPixel(INT x, INT y, const Color& color);
    Status SetResolution(REAL xdpi, REAL ydpi);

    // A new 32-bit GDI bitmap (premultiplied), the picture drawn over the background colour.
    Status GetHBITMAP(const Color& colorBackground, HBITMAP* hbmReturn);
    // A new icon of the picture (the caller destroys it).
    Status GetHICON(HICON* hicon);

protected:
    Bitmap() = default;
    friend struct detail::Access;
};

// A copy of a bitmap kept ready for fast unscaled drawing.
class CachedBitmap {
public:
    CachedBitmap(Bitmap* bitmap, Graphics* graphics);
    ~CachedBitmap();
    CachedBitmap(const CachedBitmap&) = delete;
    CachedBitmap& operator=(const CachedBitmap&) = delete;
    Status GetLastStatus() const;

private:
    std::unique_ptr<Bitmap> copy_;
    mutable Status lastResult_ = Ok;
    friend struct detail::Access;
};

}  // namespace Gdiplus
