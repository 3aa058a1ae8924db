// CSearchEdit: the text box of the search strip. It shows a hint while it is empty and unfocused, selects its
// whole text when it is clicked into, reports changes, focus, Enter and Down to its parent, and keeps the input
// method's composition and committed text so the parent can search while a Hangul syllable is still being typed.
#pragma once

#include "platform/windows/Afx.h"

class CSearchEdit : public CEdit {
    DECLARE_DYNAMIC(CSearchEdit)
public:
    CSearchEdit();
    ~CSearchEdit() override = default;

    void SetHintText(const CString& text, BOOL hintShown);
    CString GetHintText() const { return m_strHintText; }
    // Shows the hint and forgets the committed input-method text.
    void ResetText();
    // GCS_COMPSTR replaces the composition; GCS_RESULTSTR replaces the committed text, and an empty one also
    // empties the composition.
    void SetCompositionText(int kind, const CString& text);

    BOOL PreTranslateMessage(MSG* pMsg) override;

    int m_bFocusedBeforeClick = 0;
    int m_bHintShown = 0;
    int m_bUnfocused = 1;
    CString m_strHintText;
    int m_bImeCapture = 0;
    int m_bComposing = 0;
    CString m_strComposition;
    CString m_strResult;
    COLORREF m_textColor = 0;
    CBrush m_bkBrush;
    COLORREF m_bkColor = 0xFFFFFF;

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT ctlColor);
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnChange();
    afx_msg LRESULT OnSelectAll(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Clears a shown hint and asks for the text to be selected once the click is over.
    void ClearHintAndSelect();
    void NotifyParent(UINT message, WPARAM wParam, LPARAM lParam);
};
