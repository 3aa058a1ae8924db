// CClipboardDlg: the narrow pop-up of a chat window that lists the clipboard history; it sits against the chat
// window's right edge (docked) until the user moves it away, and hides rather than closes. While its window exists
// it is registered with the history, which tells it of every change.
#pragma once

#include "chat/ClipboardWnd.h"
#include "ui/BaseDlg.h"
#include "ui/VorbelInfoTip.h"

class CSkinScrollWnd;

class CClipboardDlg : public CBaseDlg {
    DECLARE_DYNAMIC(CClipboardDlg)
public:
    static constexpr int kWidth = 150;

    CClipboardDlg();
    ~CClipboardDlg() override;

    BOOL OnInitDialog() override;
    // True while docked. Otherwise the flag follows whether the dialog has been put back against the chat window's
    // right and top edges (within 4 pixels), and this call answers false.
    bool IsDocked();
    // The one-time guidance balloon under the dialog's caption.
    void ShowClipboardTip();
    void HideClipboardTip();

    CSkinScrollWnd* m_pScrollHost = nullptr;
    CClipboardWnd m_wndList;
    int m_bDocked = 1;
    int m_bInitialized = 0;
    CVorbelInfoTip m_tip;

protected:
    void OnCancel() override;
    void OnOK() override;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* pInfo);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnMoving(UINT side, LPRECT pRect);
    afx_msg LRESULT OnClipboardChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnClipboardSendItem(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInfoTipDone(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
