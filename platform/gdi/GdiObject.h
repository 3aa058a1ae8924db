// CGdiObject: the framework's wrapper of a GDI handle, base of CFont, CPen, CBrush, CBitmap and CRgn. A wrapper owns
// its handle (the destructor deletes it) unless it is a temporary one handed out by FromHandle or CDC::SelectObject.
#pragma once

#include "platform/gdi/Gdi.h"

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    operator HGDIOBJ() const { return m_hObject; }  // NOLINT: implicit like the framework's
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    // Takes the handle; the wrapper now deletes it. A handle held before is let go, not deleted.
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int count, LPVOID out) const { return ::GetObjectW(m_hObject, count, out); }
    UINT GetObjectType() const { return static_cast<UINT>(::GetObjectType(m_hObject)); }
    BOOL CreateStockObject(int index) { return Attach(::GetStockObject(index)); }
    BOOL UnrealizeObject() { return m_hObject != nullptr; }

    // The wrapper attached to a handle, else a temporary one of the handle's kind (a CFont for a font, ...), kept
    // per thread until DeleteTempMap.
    static CGdiObject* FromHandle(HGDIOBJ object);
    static void DeleteTempMap();

    HGDIOBJ m_hObject = nullptr;

protected:
    // The wrapper attached to a handle, if any.
    static CGdiObject* LookupPermanent(HGDIOBJ object);

    friend class CDC;
    // A new wrapper of the handle's kind that does not own the handle; the caller releases it with ReleaseTemporary.
    static CGdiObject* MakeTemporary(HGDIOBJ object);
    static void ReleaseTemporary(CGdiObject* object);
};
