// CVorbelInfoTip: a balloon with a pointed tail that explains a part of its owner window the first time the user
// sees it. A click closes it and tells the owner (UWM_INFOTIP_CLOSED / UWM_INFOTIP_RIGHT_CLOSED), which then
// remembers that the hint was seen. It only shows, lays out, paints and closes; the owner decides when.
#pragma once

#include "platform/windows/Afx.h"

class CVorbelInfoTip : public CWnd {
public:
    // Placement word bits.
    enum : int {
        kSideTailLeft = 0x02,  // side tail: on the left edge
        kTailBelow = 0x04,     // top/bottom tail: below the box, the pop-up above the anchor
        kTextBelowTail = 0x08  // top/bottom tail: the text leaves room for a tail on the top edge
    };

    CVorbelInfoTip();
    ~CVorbelInfoTip() override;

    // Creates the pop-up hidden, owned by the owner's window.
    BOOL CreateTip(CWnd* pOwner);
    // Shows the text with the tail's point at the anchor (screen coordinates; the cursor position when null).
    // The flag words select the plain rectangular balloon with 0, the only value in use.
    void ShowTip(int unused, LPCTSTR text, const POINT* anchor, const int* placement, const int* flags1,
                 const int* flags2);
    // Shows the text hanging below the rectangle (screen coordinates), its tail at the middle of its bottom edge.
    void ShowAboveRect(int unused, LPCTSTR text, const RECT* rect, const int* placement, const int* flags1,
                       const int* flags2);

    int m_nPlacement = 0;
    CString m_strClassName;
    POINT m_ptAnchor{0, 0};
    POINT m_ptTail[3]{};
    CString m_strText;
    CStringArray m_lines;
    RECT m_rcAnchor{0, 0, 0, 0};
    CWnd* m_pOwner = nullptr;
    int m_nLineHeight = 0;
    COLORREF m_bkColor = 0xE3FFFF;
    // Set by the owners; the balloon as drawn here does not use them.
    COLORREF m_textColor = 0;
    COLORREF m_frameColor = 0xE3FFFF;
    COLORREF m_borderColor = 0;
    int m_bSideTail = 0;

    // Splits at each "\r\n": every piece before a separator is a line, the rest after the last one only when it is
    // not empty.
    static void SplitLines(const CString& text, CStringArray& lines);

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    // Sizes, shapes and places the window for the stored text and anchor, and shows it.
    void LayoutAndShow();
    void CloseAndTell(UINT message);

    // From the last layout: the box in window coordinates and the text origin.
    CRect m_rcBox;
    CPoint m_ptText;
};
