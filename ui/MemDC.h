// VORBEL::CMemDC: a double buffer over a device context. Drawing goes into a memory bitmap of the target's clip box
// (or of a given rectangle), filled with the target's background colour first; the destructor copies the result
// onto the target in one blit. Over a printing context it draws straight onto the target.
#pragma once

#include "platform/windows/Afx.h"

namespace VORBEL {

class CMemDC : public CDC {
public:
    // pRect: the area to buffer in the target's logical coordinates; the target's clip box when null.
    explicit CMemDC(CDC* pDC, const CRect* pRect = nullptr);
    ~CMemDC() override;
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    CMemDC* operator->() { return this; }
    operator CMemDC*() { return this; }  // NOLINT: used where a CDC* is expected

    // The buffered area in the target's logical coordinates.
    const CRect& GetBufferRect() const { return m_rect; }

private:
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
    CDC* m_pDC = nullptr;
    CRect m_rect;
    BOOL m_bMemDC = FALSE;
};

}  // namespace VORBEL
