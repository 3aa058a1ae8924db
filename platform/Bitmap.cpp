/*
 * Creates a bitmap matching a DC, or a null handle, and attaches it.
 */
#include "platform/Bitmap.h"

#include "platform/Dc.h"

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}
