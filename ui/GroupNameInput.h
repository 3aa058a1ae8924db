// CGroupNameInput: the small skinned dialog that asks for a friend group's name (new group or rename). It ends
// with OK only when the name, trimmed, is not empty; the caller takes the name and checks it for duplicates.
#pragma once

#include "platform/windows/Afx.h"
#include "ui/BaseDlg.h"

class CGroupNameInput : public CBaseDlg {
public:
    explicit CGroupNameInput(CWnd* pParent);

    // The trimmed name; empty unless the dialog ended with OK.
    CString GetGroupName() const { return m_strGroupName; }

    CEdit m_editName;
    CString m_strGroupName;

    static constexpr int kMaxNameLength = 40;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};
