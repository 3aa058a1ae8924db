// CDimWnd: darkens the main window while a modal dialog is open over it. At most one exists; it follows the main
// window when that moves or changes size.
#pragma once

#include "platform/windows/Afx.h"

class CDimWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CDimWnd)
public:
    CDimWnd() = default;
    ~CDimWnd() override;

    // Brings the main window to the front and lays the overlay over it; null when an overlay already exists, there
    // is no main window or the desktop does not compose windows (the overlay could not be translucent). The caller
    // destroys the overlay after its dialog, when it still exists.
    static CDimWnd* ShowDim();
    // The overlay shown now, if any.
    static CDimWnd* Current() { return s_pCurrent; }

    CRect m_rcCreated;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    static LRESULT CoveredWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    static CDimWnd* s_pCurrent;
    static HWND s_hCovered;
    static WNDPROC s_pfnCoveredProc;
};
