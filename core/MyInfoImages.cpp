// The pictures of CMyInfo are GDI+ bitmaps. This file is the one place that makes and deletes them, so the rest of
// the account context builds without the imaging layer.
#include "core/MyInfo.h"

#if __has_include("platform/Gdiplus.h")
#include "platform/Gdiplus.h"

void CMyInfo::DeleteBitmap(Gdiplus::Bitmap* bitmap) {
    delete bitmap;
}

Gdiplus::Bitmap* CMyInfo::LoadBitmap(const CString& path) {
    return new Gdiplus::Bitmap(path.GetString(), FALSE);
}

#else
// Without the imaging layer no bitmap can exist: nothing to delete, nothing to load.
void CMyInfo::DeleteBitmap(Gdiplus::Bitmap*) {}

Gdiplus::Bitmap* CMyInfo::LoadBitmap(const CString&) {
    return nullptr;
}

#endif
