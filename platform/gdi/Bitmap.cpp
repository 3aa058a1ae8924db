/*
 * Creates a bitmap compatible with a CDC, or with a null DC when none is given, and attaches it to
 * the wrapper.
 */
#include "platform/gdi/Bitmap.h"

#include "platform/gdi/Dc.h"

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}
