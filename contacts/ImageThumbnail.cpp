/*
 * Returns a new thumbnail image made by GDI+, or a fresh placeholder image for a null source.
 */
#include "contacts/ImageThumbnail.h"

#include <new>

Gdiplus::Image* GetImageThumbnail(Gdiplus::Bitmap* source, int width, int height) {
    if (!source)
        return new (std::nothrow) Gdiplus::Image(L"");
    return source->GetThumbnailImage(static_cast<UINT>(width), static_cast<UINT>(height), nullptr, nullptr);
}
