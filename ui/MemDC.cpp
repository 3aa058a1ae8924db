#include "ui/MemDC.h"

namespace VORBEL {

CMemDC::CMemDC(CDC* pDC, const CRect* pRect) : m_pDC(pDC) {
    if (!pDC)
        return;
    m_bPrinting = pDC->m_bPrinting;
    if (pRect)
        m_rect = *pRect;
    else
        pDC->GetClipBox(&m_rect);
    m_bMemDC = !pDC->IsPrinting();
    if (m_bMemDC) {
        CreateCompatibleDC(pDC);
        pDC->LPtoDP(&m_rect);
        m_bitmap.CreateCompatibleBitmap(pDC, m_rect.Width(), m_rect.Height());
        m_pOldBitmap = SelectObject(&m_bitmap);
        SetMapMode(pDC->GetMapMode());
        pDC->DPtoLP(&m_rect);
        // Logical coordinates of the target hold here too: the buffer's top-left pixel is the area's corner.
        SetWindowOrg(m_rect.left, m_rect.top);
    } else {
        // A printer gets the drawing directly; there is nothing to copy back.
        m_hDC = pDC->m_hDC;
        m_hAttribDC = pDC->m_hAttribDC;
    }
    FillSolidRect(m_rect, pDC->GetBkColor());
}

CMemDC::~CMemDC() {
    if (!m_pDC)
        return;
    if (m_bMemDC) {
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
        SelectObject(m_pOldBitmap);
    } else {
        // The handles belong to the target.
        m_hDC = nullptr;
        m_hAttribDC = nullptr;
    }
}

}  // namespace VORBEL
