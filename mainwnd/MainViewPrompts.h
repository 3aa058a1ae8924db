// The main view's questions and notices: the program's message box over the main view, run modally.
#pragma once

#include "ui/InforDlg.h"

inline INT_PTR AskUser(CWnd* parent, const CString& text, int buttons) {
    CInforDlg box(text, buttons, parent, INFOR_ICON_INFO);
    return box.DoModal();
}

#include "ui/DimWnd.h"

// The dim overlay over the main window while a dialog of a command is open; gone with the scope.
class DimScope {
public:
    DimScope() : m_pDim(CDimWnd::ShowDim()) {}
    ~DimScope() {
        // The overlay may have gone with the main window meanwhile: only the current one is destroyed.
        if (m_pDim && CDimWnd::Current() == m_pDim && ::IsWindow(m_pDim->GetSafeHwnd()))
            m_pDim->DestroyWindow();
    }
    DimScope(const DimScope&) = delete;
    DimScope& operator=(const DimScope&) = delete;

private:
    CDimWnd* m_pDim;
};
