// CPen: a pen (style, width, colour) as the framework wraps it.
#pragma once

#include "platform/gdi/GdiObject.h"

// Passes each newly made pen handle straight to the base class's Attach, whose result the create
// methods return.
class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }

    BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
    BOOL CreatePenIndirect(const LOGPEN* logPen) { return Attach(::CreatePenIndirect(logPen)); }
    int GetLogPen(LOGPEN* logPen) const { return GetObject(sizeof(LOGPEN), logPen); }

    operator HPEN() const { return m_hObject; }  // NOLINT
    // The cast gives null when the wrapper found for the handle is not a CPen.
    static CPen* FromHandle(HPEN pen) { return dynamic_cast<CPen*>(CGdiObject::FromHandle(pen)); }
};
