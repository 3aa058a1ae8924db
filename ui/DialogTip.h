// CDialogTip: the program's own hover tip, a small light box with a line or two of text that appears under the
// mouse pointer while it stays over a region of the owner window, and goes when it leaves.
#pragma once

#include "platform/windows/Afx.h"

class CDialogTip : public CWnd {
public:
    CDialogTip() = default;
    ~CDialogTip() override;

    BOOL Create(CWnd* owner);
    // Shows the text under the pointer while the pointer stays in the rectangle (owner's client coordinates).
    // Nothing happens while the tip is visible, for an empty text, or when the pointer is elsewhere.
    void ShowTip(LPCWSTR text, const RECT& rect);

    int m_nDisplayTime = 0;
    CFont m_font;
    CWnd* m_pOwner = nullptr;
    RECT m_rcRegion{0, 0, 0, 0};  // screen coordinates
    CString m_strText;
    CBrush m_brBackground;
    int m_bFollowCursor = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    static constexpr UINT_PTR kPointerTimer = 518;
    void Hide();
};
