// CClipboardDlg: the narrow pop-up of a chat window that lists the clipboard history; it sits against the chat
// window's right edge (docked) until the user moves it away, and hides rather than closes.
#pragma once

#include "ui/BaseDlg.h"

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
    // The one-time guidance balloon next to the dialog.
    void ShowClipboardTip();
    void HideClipboardTip();

    int m_bDocked = 1;

protected:
    void OnCancel() override;
    void OnOK() override;
    afx_msg void OnPaint();
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()
};
