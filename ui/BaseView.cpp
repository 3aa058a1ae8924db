/*
 * Prepares and creates a borderless view window whose class repaints it in full on every size
 * change, then adds it to the open-dialog list if m_bRegister is set.
 */
#include "ui/BaseView.h"

#include "core/WindowUtils.h"

BEGIN_MESSAGE_MAP(CBaseView, CWnd)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CBaseView::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CWnd::PreCreateWindow(cs))
        return FALSE;
    cs.style &= ~WS_BORDER;
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr);
    return TRUE;
}

int CBaseView::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // Read during creation, so the flag must be changed before that.
    if (m_bRegister)
        OpenDialogList().push_back(m_hWnd);
    return 0;
}

// The views paint everything themselves.
BOOL CBaseView::OnEraseBkgnd(CDC*) {
    return TRUE;
}
