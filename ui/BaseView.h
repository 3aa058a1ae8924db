// CBaseView: the base of the main frame's views, a plain child window that paints everything itself, keeps its
// controls in place with a window resizer and, unless told otherwise, is listed among the open dialogs.
#pragma once

#include "platform/windows/Afx.h"
#include "ui/WndResizer.h"

class CBaseView : public CWnd {
public:
    CBaseView() = default;
    ~CBaseView() override = default;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The base part of creation; derived views call it from their own creation handler.
    int OnCreate(LPCREATESTRUCT cs);

    CWndResizer m_resizer;
    // The window the view reports to (the main frame sets itself).
    HWND m_hNotifyWnd = nullptr;
    bool m_bRegister = true;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()
};
