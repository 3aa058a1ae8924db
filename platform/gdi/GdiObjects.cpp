// Pens, brushes, stock objects, and selecting, deleting and describing GDI objects.
#include <algorithm>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"

using namespace platform::detail;

namespace {

// Sets the mark that makes DeleteObject report success without freeing, which keeps the static
// pointers in GetStockObject valid for the whole run.
template <typename T>
T* MakeStock(T* object) {
    object->stock = true;
    return object;
}

GdiBrush* NewSolidBrush(COLORREF color) {
    auto* brush = new GdiBrush;
    brush->style = BS_SOLID;
    // Keeps the three colour bytes and drops the top one: 0x02336699 is stored as 0x00336699.
    brush->color = color & 0x00FFFFFF;
    return brush;
}

GdiPen* NewPen(int style, int width, COLORREF color) {
    auto* pen = new GdiPen;
    // One style argument carries both the line style and the cap, join and type bits. PS_GEOMETRIC
    // | PS_DASH is split into style PS_DASH and flags PS_GEOMETRIC; GetObjectW joins them again.
    pen->style = style & PS_STYLE_MASK;
    pen->flags = static_cast<DWORD>(style) & ~static_cast<DWORD>(PS_STYLE_MASK);
    // Width 0 or a negative width becomes 1, so GetObjectW reports 1 for a pen created with 0.
    pen->width = std::max(1, width);
    pen->color = color & 0x00FFFFFF;
    return pen;
}

// Creates a stock font the first time its index is asked for and returns the same handle from then
// on. Several indexes share one font, and an index that is not listed gives null, which
// GetStockObject passes on.
HFONT StockFont(int index) {
    auto make = [](LONG height, LONG weight, const wchar_t* face) {
        LOGFONTW lf{};
        lf.lfHeight = height;
        lf.lfWeight = weight;
        lf.lfCharSet = DEFAULT_CHARSET;
        // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the
        // name stays terminated even when it is cut.
        std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        auto* font = new GdiFont;
        font->stock = true;
        font->Set(lf);
        return font;
    };
    switch (index) {
        case DEFAULT_GUI_FONT:
        case ANSI_VAR_FONT: {
            static GdiFont* gui = make(-12, FW_NORMAL, L"gulim");
            return gui;
        }
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT: {
            // A positive height is a cell height, while the negative ones used for the other fonts
            // are character heights.
            static GdiFont* system = make(16, FW_BOLD, L"gulim");
            return system;
        }
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT: {
            static GdiFont* fixed = make(-12, FW_NORMAL, L"Liberation Mono");
            return fixed;
        }
        default:
            return nullptr;
    }
}

// A pattern of 8x8 pixels: the hatch lines in the brush colour, the rest see-through (the background mode decides
// whether the gaps are filled).
QImage HatchPattern(int hatch, COLORREF color) {
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the gaps must be cleared before the lines are set.
    image.fill(Qt::transparent);
    const QRgb c = ToRgb(color);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (hatch) {
                case HS_HORIZONTAL:
                    on = y == 4;
                    break;
                case HS_VERTICAL:
                    on = x == 4;
                    break;
                case HS_FDIAGONAL:
                    // The diagonal runs from (0,0) to (7,7), so it goes on without a break at
                    // (0,0) of the tile below and to the right.
                    on = x == y;
                    break;
                case HS_BDIAGONAL:
                    // The mirrored diagonal: row 0 sets x = 7 and row 7 sets x = 0.
                    on = x == 7 - y;
                    break;
                case HS_CROSS:
                    on = x == 4 || y == 4;
                    break;
                case HS_DIAGCROSS:
                    on = x == y || x == 7 - y;
                    break;
                default:
                    break;
            }
            if (on)
                image.setPixel(x, y, c);
        }
    }
    return image;
}

}  // namespace

HPEN CreatePen(int style, int width, COLORREF color) {
    return NewPen(style, width, color);
}

HPEN CreatePenIndirect(const LOGPEN* logPen) {
    if (!logPen)
        return nullptr;
    // Only the x part of the width counts; GetObjectW later reports y as 0.
    return NewPen(static_cast<int>(logPen->lopnStyle), logPen->lopnWidth.x, logPen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return NewSolidBrush(color);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    GdiBitmap* source = BitmapOf(bitmap);
    if (!source || source->image.isNull())
        return nullptr;
    // The caller may have written to the rows of a bottom-up DIB section since the last GDI call,
    // so the image is refreshed before it is copied into the pattern.
    if (source->bottomUpBits)
        SyncBitmapFromBits(source);
    auto* brush = new GdiBrush;
    brush->style = BS_PATTERN;
    brush->pattern = source->image.convertToFormat(QImage::Format_RGB32);  // a pattern has no see-through pixels
    // Recorded so GetObjectW can report it; the brush does not own the bitmap and does not delete
    // it.
    brush->patternBitmap = bitmap;
    return brush;
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    // HatchPattern draws no lines for an unknown hatch, so a value out of range is refused here
    // instead of giving an empty pattern.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    auto* brush = new GdiBrush;
    brush->style = BS_HATCHED;
    brush->color = color & 0x00FFFFFF;
    brush->hatch = static_cast<ULONG_PTR>(hatch);
    brush->pattern = HatchPattern(hatch, color);
    return brush;
}

// The meaning of lbHatch depends on lbStyle: a hatch number for BS_HATCHED, a bitmap handle for
// the pattern styles, and unused for solid and null brushes.
HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush) {
    if (!logBrush)
        return nullptr;
    switch (logBrush->lbStyle) {
        case BS_SOLID:
            return CreateSolidBrush(logBrush->lbColor);
        case BS_NULL: {
            auto* brush = new GdiBrush;
            brush->style = BS_NULL;
            return brush;
        }
        case BS_HATCHED:
            return CreateHatchBrush(static_cast<int>(logBrush->lbHatch), logBrush->lbColor);
        case BS_PATTERN:
        case BS_PATTERN8X8:
            return CreatePatternBrush(reinterpret_cast<HBITMAP>(logBrush->lbHatch));
        default:
            return nullptr;
    }
}

// Each brush and pen is built on its first request and kept in a function static, so repeated
// calls return the same handle. Indexes that are not brushes or pens fall through to StockFont.
HGDIOBJ GetStockObject(int index) {
    switch (index) {
        case WHITE_BRUSH: {
            static GdiBrush* b = MakeStock(NewSolidBrush(RGB(255, 255, 255)));
            return b;
        }
        case LTGRAY_BRUSH: {
            static GdiBrush* b = MakeStock(NewSolidBrush(RGB(192, 192, 192)));
            return b;
        }
        case GRAY_BRUSH: {
            static GdiBrush* b = MakeStock(NewSolidBrush(RGB(128, 128, 128)));
            return b;
        }
        case DKGRAY_BRUSH: {
            static GdiBrush* b = MakeStock(NewSolidBrush(RGB(64, 64, 64)));
            return b;
        }
        case BLACK_BRUSH: {
            static GdiBrush* b = MakeStock(NewSolidBrush(RGB(0, 0, 0)));
            return b;
        }
        case NULL_BRUSH: {
            static GdiBrush* b = [] {
                auto* brush = new GdiBrush;
                brush->style = BS_NULL;
                brush->stock = true;
                return brush;
            }();
            return b;
        }
        case WHITE_PEN: {
            static GdiPen* p = MakeStock(NewPen(PS_SOLID, 1, RGB(255, 255, 255)));
            return p;
        }
        case BLACK_PEN: {
            static GdiPen* p = MakeStock(NewPen(PS_SOLID, 1, RGB(0, 0, 0)));
            return p;
        }
        case NULL_PEN: {
            static GdiPen* p = MakeStock(NewPen(PS_NULL, 1, 0));
            return p;
        }
        default:
            return StockFont(index);
    }
}

HFONT platform::detail::DefaultGuiFont() {
    return StockFont(DEFAULT_GUI_FONT);
}

// Puts an object into the DC and returns the one it replaces, which callers select again to
// restore the DC. Null means nothing was changed, as for a dead DC or object.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (!IsLiveDc(dc) || !IsLiveGdiObject(object))
        return nullptr;
    switch (object->kind) {
        case GdiObject::Kind::Font: {
            // A font that has died while recorded in the DC is not handed back; the caller gets
            // the default, which can be selected again. Pens and brushes below follow the same
            // rule.
            HGDIOBJ old = IsLiveGdiObject(dc->state.font) ? dc->state.font : DefaultGuiFont();
            dc->state.font = object;
            return old;
        }
        case GdiObject::Kind::Pen: {
            HGDIOBJ old = IsLiveGdiObject(dc->state.pen) ? dc->state.pen : GetStockObject(BLACK_PEN);
            dc->state.pen = object;
            return old;
        }
        case GdiObject::Kind::Brush: {
            HGDIOBJ old = IsLiveGdiObject(dc->state.brush) ? dc->state.brush : GetStockObject(WHITE_BRUSH);
            dc->state.brush = object;
            return old;
        }
        case GdiObject::Kind::Region:
            // The result here is the region code from SelectClipRgn cast to a handle type, so it
            // must not be selected again or deleted.
            return reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(SelectClipRgn(dc, object)));
        case GdiObject::Kind::Bitmap: {
            // Only a memory DC takes a bitmap, and a bitmap lives in one DC at a time.
            if (dc->kind != DcKind::Memory)
                return nullptr;
            auto* bitmap = static_cast<GdiBitmap*>(object);
            // The claim of another DC counts only while that DC is live and still holds this
            // bitmap. A selectedInto left over from a DC that is gone does not block the
            // selection. Stock bitmaps carry no claim at all.
            if (!bitmap->stock && bitmap->selectedInto && bitmap->selectedInto != dc &&
                IsLiveDc(bitmap->selectedInto) && bitmap->selectedInto->bitmap == object) {
                return nullptr;
            }
            HBITMAP old = dc->bitmap;
            if (!IsLiveGdiObject(old))
                old = dc->defaultBitmap;
            if (GdiBitmap* previous = BitmapOf(dc->bitmap)) {
                // Selecting the same bitmap again keeps its claim and its running painter.
                if (previous != bitmap) {
                    if (!previous->stock)
                        previous->selectedInto = nullptr;
                    // The DC stops drawing into the old image here, so its cached painter is ended
                    // before the bitmap can be deleted or selected elsewhere.
                    EndPainter(&previous->image);
                }
            }
            if (!bitmap->stock)
                bitmap->selectedInto = dc;
            dc->bitmap = object;
            // Points into the bitmap object itself, so the bitmap must outlive its selection;
            // DeleteObject refuses a selected one for this reason.
            dc->target = &bitmap->image;
            dc->deviceOrigin = QPoint(0, 0);
            return old;
        }
        default:
            return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object) {
    // Must come first, since the checks after it read the object's fields.
    if (!IsLiveGdiObject(object))
        return FALSE;
    if (object->stock)
        return TRUE;
    // An object still selected into a DC stays: the DC would otherwise draw with freed memory.
    if (IsSelectedInAnyDc(object))
        return FALSE;
    // The cached painter refers to this image and has to end before the image is destroyed.
    if (object->kind == GdiObject::Kind::Bitmap)
        EndPainter(&static_cast<GdiBitmap*>(object)->image);
    delete object;
    return TRUE;
}

// Describes an object by copying its record into the caller's buffer and returning the byte count.
// With a null buffer it returns the size needed instead. A short buffer gets the start of the
// record: size 8 copies 8 bytes and returns 8. A handle that matches none of the four kinds gives
// 0.
int GetObjectW(HGDIOBJ object, int size, LPVOID out) {
    auto copy = [&](const void* record, int recordSize) {
        if (!out)
            return recordSize;
        if (size <= 0)
            return 0;
        const int n = std::min(size, recordSize);
        std::memcpy(out, record, static_cast<std::size_t>(n));
        return n;
    };
    if (GdiFont* font = FontOf(object))
        return copy(&font->logFont, sizeof(LOGFONTW));
    if (GdiPen* pen = PenOf(object)) {
        LOGPEN lp{static_cast<UINT>(pen->style) | pen->flags, POINT{pen->width, 0}, pen->color};
        return copy(&lp, sizeof(lp));
    }
    if (GdiBrush* brush = BrushOf(object)) {
        // The hatch field stays 0 for solid and null brushes; the two styles below fill it with
        // what CreateBrushIndirect would expect there.
        LOGBRUSH lb{brush->style, brush->color, 0};
        if (brush->style == BS_HATCHED)
            lb.lbHatch = brush->hatch;
        if (brush->style == BS_PATTERN)
            lb.lbHatch = reinterpret_cast<ULONG_PTR>(brush->patternBitmap);
        return copy(&lb, sizeof(lb));
    }
    if (GdiBitmap* bitmap = BitmapOf(object)) {
        DIBSECTION ds{};
        ds.dsBm.bmType = 0;
        ds.dsBm.bmWidth = bitmap->image.width();
        ds.dsBm.bmHeight = bitmap->image.height();
        // Each pixel takes 4 bytes, so a bitmap 10 pixels wide reports 40 bytes a row.
        ds.dsBm.bmWidthBytes = bitmap->image.width() * 4;
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = 32;
        ds.dsBm.bmBits = bitmap->dibSection ? bitmap->dibBits : nullptr;
        // The longer record goes out only for a DIB section, and only when the buffer can hold it
        // whole or the caller is asking for the size. A caller that passes sizeof(BITMAP) gets the
        // plain BITMAP below.
        if (bitmap->dibSection && (size >= static_cast<int>(sizeof(DIBSECTION)) || !out)) {
            ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
            ds.dsBmih.biWidth = ds.dsBm.bmWidth;
            // The sign gives the row order: 20 rows are reported as 20 for a bottom-up section and
            // as -20 for a top-down one.
            ds.dsBmih.biHeight = bitmap->bottomUpBits ? ds.dsBm.bmHeight : -ds.dsBm.bmHeight;
            ds.dsBmih.biPlanes = 1;
            ds.dsBmih.biBitCount = 32;
            ds.dsBmih.biCompression = BI_RGB;
            ds.dsBmih.biSizeImage = static_cast<DWORD>(ds.dsBm.bmWidthBytes * ds.dsBm.bmHeight);
            return copy(&ds, sizeof(DIBSECTION));
        }
        return copy(&ds.dsBm, sizeof(BITMAP));
    }
    return 0;
}

DWORD GetObjectType(HDC dc) {
    if (!IsLiveDc(dc))
        return 0;
    return dc->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
}

// Returns 0 for a handle that is not live. CGdiObject::MakeTemporary picks the wrapper class from
// this value, and FromHandle compares it to notice a reused handle.
DWORD GetObjectType(HGDIOBJ object) {
    if (!IsLiveGdiObject(object))
        return 0;
    switch (object->kind) {
        case GdiObject::Kind::Font:
            return OBJ_FONT;
        case GdiObject::Kind::Pen:
            return OBJ_PEN;
        case GdiObject::Kind::Brush:
            return OBJ_BRUSH;
        case GdiObject::Kind::Bitmap:
            return OBJ_BITMAP;
        case GdiObject::Kind::Region:
            return OBJ_REGION;
        case GdiObject::Kind::Palette:
            return OBJ_PAL;
    }
    return 0;
}

// Reads the selection without changing it. Where the selected font or bitmap has died, it answers
// with the same fallback that SelectObject would return as the old object.
HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    if (!IsLiveDc(dc))
        return nullptr;
    switch (type) {
        case OBJ_FONT:
            return IsLiveGdiObject(dc->state.font) ? dc->state.font : DefaultGuiFont();
        case OBJ_PEN:
            return CurrentPen(dc);
        case OBJ_BRUSH:
            return CurrentBrush(dc);
        case OBJ_BITMAP:
            return IsLiveGdiObject(dc->bitmap) ? dc->bitmap : dc->defaultBitmap;
        default:
            return nullptr;
    }
}
