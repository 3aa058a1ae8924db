// CDropListWnd: the flat drop-down list under the login view's country-code box. Rows are 30 pixels high from
// 3 pixels below the top; a click on a row tells the owner and hides the list, and so does losing activation.
#pragma once

#include <vector>

#include "platform/windows/Afx.h"

class CDropListWnd : public CWnd {
public:
    static constexpr int kRowHeight = 30;
    static constexpr int kTopMargin = 3;

    CDropListWnd() = default;
    ~CDropListWnd() override;

    // A visible, zero-size top-most pop-up owned by the owner; the owner sizes and places it under its box.
    BOOL Create(CWnd* owner, int unused);

    std::vector<CString> m_items;
    HWND m_hOwner = nullptr;
    int m_nHotRow = -1;
    int m_nSelectedRow = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    DECLARE_MESSAGE_MAP()

private:
    int RowAt(int y) const;
    CRect RowRect(int row) const;
};
