// Memory DCs, bitmaps (compatible, plain, DIB sections), their bits, and the device's capabilities.
#include <QGuiApplication>
#include <QScreen>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"

using namespace platform::detail;

namespace {

// Sizes come from images and layouts that may be damaged: refuse what cannot be a picture of this program.
constexpr int kMaxSide = 32767;
// The total is capped as well as each side, because two legal sides can still ask for far too much
// memory. At four bytes a pixel the cap is 512 MB: 32767 x 4096 passes, 32767 x 4097 is refused.
constexpr qint64 kMaxPixels = qint64(1) << 27;

bool SizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && qint64(width) * height <= kMaxPixels;
}

// Returns null both for a refused size and when Qt cannot allocate the pixels, so callers test the
// result before touching the image. The fill is a raw 32-bit pixel, alpha included, and the caller
// owns the new object.
GdiBitmap* NewBitmap(int width, int height, QImage::Format format, QRgb fill) {
    if (!SizeAllowed(width, height))
        return nullptr;
    QImage image(width, height, format);
    if (image.isNull())
        return nullptr;
    image.fill(fill);
    auto* bitmap = new GdiBitmap;
    bitmap->image = std::move(image);
    return bitmap;
}

// Sets the alpha byte that 32-bit images without alpha are expected to carry as 0xFF. QRect's
// right and bottom are inclusive, hence the <= in both loops, and the rectangle must already lie
// inside the image.
void ForceOpaque(QImage& image, const QRect& rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x)
            row[x] |= 0xFF000000u;
    }
}

}  // namespace

// A new memory DC draws on its own 1x1 black bitmap until another one is selected. The DC keeps
// that bitmap in defaultBitmap and target points into it, so it has to live as long as the DC.
HDC platform::detail::CreateMemoryDc() {
    auto* dc = new HDC__;
    dc->kind = DcKind::Memory;
    GdiBitmap* initial = NewBitmap(1, 1, QImage::Format_RGB32, 0xFF000000u);
    initial->stock = true;
    dc->defaultBitmap = initial;
    dc->bitmap = initial;
    dc->target = &initial->image;
    return dc;
}

// Window DCs go back through ReleaseWindowDc and are not torn down here. For the others, painters
// are ended before any image is freed, since a QPainter must not outlive the image it paints on.
void platform::detail::DeleteDcObject(HDC dc) {
    if (!IsLiveDc(dc))
        return;
    if (dc->kind == DcKind::Paint || dc->kind == DcKind::Client || dc->kind == DcKind::Window) {
        ReleaseWindowDc(dc);
        return;
    }
    // A bitmap the program selected is only detached here, not deleted: it stays the program's
    // object. In a fresh DC this is still the DC's own stock bitmap, which is freed below.
    if (GdiBitmap* bitmap = BitmapOf(dc->bitmap)) {
        if (!bitmap->stock)
            bitmap->selectedInto = nullptr;
        EndPainter(&bitmap->image);
    }
    if (dc->target)
        EndPainter(dc->target);
    // The initial 1x1 bitmap belongs to the DC and goes with it, even when another bitmap was
    // selected at the time.
    if (GdiBitmap* initial = BitmapOf(dc->defaultBitmap)) {
        EndPainter(&initial->image);
        delete initial;
    }
    delete dc;
}

HDC CreateCompatibleDC(HDC) {
    return CreateMemoryDc();
}

BOOL DeleteDC(HDC dc) {
    if (!IsLiveDc(dc))
        return FALSE;
    DeleteDcObject(dc);
    return TRUE;
}

// The DC is ignored, so a bitmap made for a fresh memory DC is 32-bit too, where the platform
// would make it monochrome. A negative size is refused by NewBitmap and gives null.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    // A zero size gives the platform's 1x1 bitmap; the device's bitmaps have no alpha and start black.
    if (width == 0 || height == 0)
        return NewBitmap(1, 1, QImage::Format_RGB32, 0xFF000000u);
    return NewBitmap(width, height, QImage::Format_RGB32, 0xFF000000u);
}

// One-bit input is expanded to opaque black and white pixels; 24- and 32-bit input becomes a
// premultiplied image that is fully transparent when no bits are given. Other depths, or more than
// one plane, give null.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (planes != 1)
        return nullptr;
    if (bitsPerPixel == 1) {
        GdiBitmap* bitmap = NewBitmap(width, height, QImage::Format_RGB32, 0xFF000000u);
        if (bitmap && bits) {
            // A width of 10 takes 2 bytes per row, a width of 17 takes 4.
            const int stride = ((width + 15) / 16) * 2;  // rows end on a 16-bit boundary
            const auto* src = static_cast<const uchar*>(bits);
            for (int y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<QRgb*>(bitmap->image.scanLine(y));
                for (int x = 0; x < width; ++x) {
                    // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1,
                    // shifted right by 5.
                    const bool set = (src[y * stride + x / 8] >> (7 - x % 8)) & 1;
                    row[x] = set ? 0xFFFFFFFFu : 0xFF000000u;
                }
            }
        }
        return bitmap;
    }
    if (bitsPerPixel != 32 && bitsPerPixel != 24)
        return nullptr;
    GdiBitmap* bitmap = NewBitmap(width, height, QImage::Format_ARGB32_Premultiplied, 0u);
    if (bitmap && bits) {
        const auto* src = static_cast<const uchar*>(bits);
        if (bitsPerPixel == 32) {
            // Rows of 32-bit pixels need no padding, and their bytes are taken as they are, so
            // colours must already be premultiplied by alpha.
            for (int y = 0; y < height; ++y)
                std::memcpy(bitmap->image.scanLine(y), src + y * width * 4, width * 4);
        } else {
            // Rows are padded to an even byte count: a width of 3 needs 9 bytes and takes 10.
            // SetDIBits pads to four bytes instead, so the two strides are not interchangeable.
            const int stride = ((width * 3 + 1) / 2) * 2;
            for (int y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<QRgb*>(bitmap->image.scanLine(y));
                for (int x = 0; x < width; ++x) {
                    const uchar* p = src + y * stride + x * 3;
                    // The bytes lie in blue, green, red order; qRgb makes each pixel opaque.
                    row[x] = qRgb(p[2], p[1], p[0]);
                }
            }
        }
    }
    return bitmap;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
    if (!bm)
        return nullptr;
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

// Only 32-bit sections are made, and the section handle and offset are ignored. The out pointer is
// cleared before any check, so a caller sees null after a failure. A negative height means
// top-down rows and selects how the memory is shared with the image.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
    if (bits)
        *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount != 32 || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS))
        return nullptr;
    const int width = h.biWidth;
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (!SizeAllowed(width, height))
        return nullptr;
    const std::size_t bytes = std::size_t(width) * height * 4;
    auto* bitmap = new GdiBitmap;
    bitmap->dibSection = true;
    if (h.biHeight < 0) {
        // Top-down rows are the image's own rows: the caller writes straight into the picture.
        auto* memory = new uchar[bytes]();
        // The image uses this memory without copying it and frees it through the cleanup function
        // when its data is released. Writing to the image while another QImage shares its data
        // would make Qt detach to a new buffer, and the caller's pointer would no longer reach the
        // picture.
        bitmap->image = QImage(
            memory, width, height, qsizetype(width) * 4, QImage::Format_ARGB32_Premultiplied,
            [](void* p) { delete[] static_cast<uchar*>(p); }, memory);
        bitmap->dibBits = memory;
    } else {
        // QImage stores its rows from the top, so bottom-up rows need a second buffer, which the
        // bitmap owns and the caller writes to. Both start as zeros and therefore agree; later the
        // Sync functions carry changes between them.
        bitmap->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        bitmap->image.fill(0u);
        bitmap->bottomUpBits.reset(new uchar[bytes]());
        bitmap->dibBits = bitmap->bottomUpBits.get();
    }
    if (bits)
        *bits = bitmap->dibBits;
    return bitmap;
}

// Without a buffer this is a query: a header with a zero bit count is filled in, and the height is
// returned. With a buffer it copies 32-bit rows and returns how many were copied.
int GetDIBits(HDC, HBITMAP handle, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage) {
    GdiBitmap* bitmap = BitmapOf(handle);
    if (!bitmap || !info || usage != DIB_RGB_COLORS)
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    const int width = bitmap->image.width();
    const int height = bitmap->image.height();
    if (!bits) {
        if (h.biBitCount == 0) {
            h.biWidth = width;
            h.biHeight = height;
            h.biPlanes = 1;
            h.biBitCount = 32;
            h.biCompression = BI_RGB;
            h.biSizeImage = static_cast<DWORD>(width * height * 4);
        }
        return height;
    }
    if (h.biBitCount != 32 || h.biWidth <= 0)
        return 0;
    // The caller may have written to the section's buffer at any time, so its contents are brought
    // into the image before rows are read.
    if (bitmap->bottomUpBits)
        SyncBitmapFromBits(bitmap);
    const bool topDown = h.biHeight < 0;
    const int rows = std::min<int>(static_cast<int>(lines), std::abs(h.biHeight));
    const int copyWidth = std::min(width, static_cast<int>(h.biWidth));
    auto* out = static_cast<uchar*>(bits);
    int copied = 0;
    for (int i = 0; i < rows; ++i) {
        const int dibLine = static_cast<int>(start) + i;  // counted from the bottom in a bottom-up DIB
        // With a height of 10 and a start of 2, a bottom-up request reads image rows 7, 6, 5 and
        // so on; a top-down one reads 2, 3, 4.
        const int y = topDown ? dibLine : height - 1 - dibLine;
        if (y < 0 || y >= height)
            break;
        // Output rows are spaced by the header's width, not the bitmap's. If the header is wider,
        // the rest of each output row is left untouched.
        std::memcpy(out + std::size_t(i) * h.biWidth * 4, bitmap->image.constScanLine(y), copyWidth * 4);
        ++copied;
    }
    return copied;
}

int SetDIBits(HDC, HBITMAP handle, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
    GdiBitmap* bitmap = BitmapOf(handle);
    if (!bitmap || !info || !bits || usage != DIB_RGB_COLORS)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if ((h.biBitCount != 32 && h.biBitCount != 24) || h.biWidth <= 0)
        return 0;
    // Only some rows may be replaced below. Without this step, the final copy back to the buffer
    // would overwrite the caller's own edits in the other rows with older pixels.
    if (bitmap->bottomUpBits)
        SyncBitmapFromBits(bitmap);
    const int width = bitmap->image.width();
    const int height = bitmap->image.height();
    const bool topDown = h.biHeight < 0;
    // 24-bit DIB rows end on a four-byte boundary: a width of 3 needs 9 bytes and takes 12.
    const int stride = h.biBitCount == 32 ? h.biWidth * 4 : ((h.biWidth * 3 + 3) / 4) * 4;
    const int rows = std::min<int>(static_cast<int>(lines), std::abs(h.biHeight));
    const int copyWidth = std::min(width, static_cast<int>(h.biWidth));
    const bool opaque = !bitmap->image.hasAlphaChannel();
    const auto* in = static_cast<const uchar*>(bits);
    int copied = 0;
    for (int i = 0; i < rows; ++i) {
        const int dibLine = static_cast<int>(start) + i;
        const int y = topDown ? dibLine : height - 1 - dibLine;
        if (y < 0 || y >= height)
            break;
        auto* row = reinterpret_cast<QRgb*>(bitmap->image.scanLine(y));
        const uchar* src = in + std::size_t(i) * stride;
        for (int x = 0; x < copyWidth; ++x) {
            if (h.biBitCount == 32) {
                std::memcpy(&row[x], src + x * 4, 4);
                // The fourth byte of a 32-bit DIB pixel is often zero, so it is forced to 0xFF for
                // images without alpha.
                if (opaque)
                    row[x] |= 0xFF000000u;
            } else {
                row[x] = qRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]);
            }
        }
        ++copied;
    }
    if (bitmap->bottomUpBits)
        SyncBitmapToBits(bitmap);
    return copied;
}

// Copies whole rows from the top and stops before one that does not fit: a bitmap 100 pixels wide
// with room for 1000 bytes yields two rows, 800 bytes.
LONG GetBitmapBits(HBITMAP handle, LONG size, LPVOID bits) {
    GdiBitmap* bitmap = BitmapOf(handle);
    if (!bitmap || !bits || size <= 0)
        return 0;
    if (bitmap->bottomUpBits)
        SyncBitmapFromBits(bitmap);
    const LONG rowBytes = bitmap->image.width() * 4;
    LONG copied = 0;
    for (int y = 0; y < bitmap->image.height() && copied + rowBytes <= size; ++y) {
        std::memcpy(static_cast<uchar*>(bits) + copied, bitmap->image.constScanLine(y), rowBytes);
        copied += rowBytes;
    }
    return copied;
}

LONG SetBitmapBits(HBITMAP handle, DWORD size, const void* bits) {
    GdiBitmap* bitmap = BitmapOf(handle);
    if (!bitmap || !bits)
        return 0;
    const LONG rowBytes = bitmap->image.width() * 4;
    LONG copied = 0;
    for (int y = 0; y < bitmap->image.height() && DWORD(copied + rowBytes) <= size; ++y) {
        std::memcpy(bitmap->image.scanLine(y), static_cast<const uchar*>(bits) + copied, rowBytes);
        copied += rowBytes;
    }
    // The rows were copied raw, so their alpha bytes can hold anything; an image without alpha
    // needs them at 0xFF.
    if (!bitmap->image.hasAlphaChannel())
        ForceOpaque(bitmap->image, bitmap->image.rect());
    if (bitmap->bottomUpBits)
        SyncBitmapToBits(bitmap);
    return copied;
}

// The DC is ignored: every DC reports the primary screen, or 1920 x 1080 when there is no
// application object or screen. Indexes not listed give 0.
int GetDeviceCaps(HDC dc, int index) {
    QSize screen(1920, 1080);
    if (qGuiApp) {
        if (QScreen* s = QGuiApplication::primaryScreen())
            screen = s->geometry().size();
    }
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        case HORZRES:
        case DESKTOPHORZRES:
            return screen.width();
        case VERTRES:
        case DESKTOPVERTRES:
            return screen.height();
        case HORZSIZE:
            // 254 / 960 is 25.4 / 96 in whole numbers: 1920 pixels give 508 mm. Multiplying first
            // keeps the fraction from being lost.
            return screen.width() * 254 / 960;  // millimetres at 96 pixels per inch
        case VERTSIZE:
            return screen.height() * 254 / 960;
        case ASPECTX:
        case ASPECTY:
            return 36;
        case ASPECTXY:
            // The diagonal of the 36 x 36 aspect above, rounded from 50.9.
            return 51;
        case RASTERCAPS:
            return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHDIB | RC_BITMAP64;
        case SHADEBLENDCAPS:
            return SB_CONST_ALPHA | SB_PIXEL_ALPHA | SB_PREMULT_ALPHA;
        case COLORRES:
            return 24;
        case VREFRESH:
            return 60;
        default:
            return 0;
    }
}
