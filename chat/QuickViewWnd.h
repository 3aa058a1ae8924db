// CQuickViewWnd: the one-line dark bar of a chat window that previews the newest incoming message while the user
// reads older ones; a click asks the chat window (command 1101) to jump back to the newest message.
#pragma once

#include "platform/windows/Afx.h"

class CQuickViewWnd : public CWnd {
public:
    CQuickViewWnd() = default;
    ~CQuickViewWnd() override;

    // Creates the bar as a hidden child of parent with a zero rectangle.
    BOOL Create(CWnd* parent, UINT id);
    // Shows the text on one line: line breaks are dropped and tabs become spaces. An empty text clears the bar
    // without a repaint (the chat window hides the bar then).
    void SetText(CString text);
    const CString& GetText() const { return m_strText; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message);
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    DECLARE_MESSAGE_MAP()

private:
    CString m_strText;
    HCURSOR m_hCursor = nullptr;
    int m_bPressed = 0;
};
