// CBitmap: a GDI bitmap (compatible, plain or a DIB section's handle) as the framework wraps it.
#pragma once

#include "platform/gdi/GdiObject.h"

// Dc.h includes this header, so CDC can only be named here; code that reads its members, such as
// CreateCompatibleBitmap, has to live in Bitmap.cpp.
class CDC;

class CBitmap : public CGdiObject {
public:
    CBitmap() = default;

    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // Makes an ordinary compatible bitmap; nothing marks it as discardable.
    BOOL CreateDiscardableBitmap(CDC* dc, int width, int height) { return CreateCompatibleBitmap(dc, width, height); }
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
        return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
    }
    BOOL CreateBitmapIndirect(const BITMAP* bitmap) { return Attach(::CreateBitmapIndirect(bitmap)); }
    int GetBitmap(BITMAP* bitmap) const { return GetObject(sizeof(BITMAP), bitmap); }
    DWORD GetBitmapBits(DWORD size, LPVOID bits) const {
        return static_cast<DWORD>(::GetBitmapBits(m_hObject, static_cast<LONG>(size), bits));
    }
    DWORD SetBitmapBits(DWORD size, const void* bits) {
        return static_cast<DWORD>(::SetBitmapBits(m_hObject, size, bits));
    }

    operator HBITMAP() const { return m_hObject; }  // NOLINT
    // The cast checks the wrapper's real class, so a handle already wrapped as another kind of
    // object gives null. Test the result before using it.
    static CBitmap* FromHandle(HBITMAP bitmap) { return dynamic_cast<CBitmap*>(CGdiObject::FromHandle(bitmap)); }
};
