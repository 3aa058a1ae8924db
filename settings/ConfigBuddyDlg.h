// CConfigBuddyDlg: the second page of the settings dialog: the hidden and the blocked friends side by side, with
// unhide and block for hidden friends and unblock for blocked ones. Each action changes the buddy store at once
// (which tells the server) and asks the main view to rebuild its friend list; cancelling the dialog undoes nothing.
#pragma once

#include "contacts/BuddyInviteListCtrl.h"
#include "platform/windows/Afx.h"

class CImageButton;
class CImageTextButton;
class CSkinScrollWnd;

class CConfigBuddyDlg : public CDialog {
    DECLARE_DYNAMIC(CConfigBuddyDlg)
public:
    enum { IDD = 318 };
    static constexpr UINT kListId = 1110;
    static constexpr UINT kBlockId = 1011;
    static constexpr UINT kUnhideId = 1012;
    static constexpr UINT kUnblockId = 1013;
    static constexpr UINT kHiddenInfoId = 1009;
    static constexpr UINT kBlockedInfoId = 1010;

    CConfigBuddyDlg();
    ~CConfigBuddyDlg() override;

    BOOL PreTranslateMessage(MSG* msg) override;
    // Rebuild a list from the buddy store: the hidden friends (hidden and a user of the service), the blocked ones.
    void FillHiddenList();
    void FillBlockedList();

    // Lent by the settings dialog, which alone deletes it.
    CBrush* m_pBackgroundBrush = nullptr;
    CBuddyInviteListCtrl m_hiddenList;
    CSkinScrollWnd* m_pHiddenScroll = nullptr;
    CBuddyInviteListCtrl m_blockedList;
    CSkinScrollWnd* m_pBlockedScroll = nullptr;
    CImageTextButton* m_pUnhideButton = nullptr;
    CImageTextButton* m_pBlockButton = nullptr;
    CImageTextButton* m_pUnblockButton = nullptr;
    CImageButton* m_pHiddenInfoButton = nullptr;
    CImageButton* m_pBlockedInfoButton = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnHiddenInfo();
    afx_msg void OnBlockedInfo();
    afx_msg void OnUnblock();
    afx_msg void OnBlock();
    afx_msg void OnUnhide();
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

private:
    enum Action { kUnhide, kBlock, kUnblock };
    void RunAction(Action action);
    bool CreateList(CBuddyInviteListCtrl& list);
    void FillList(CBuddyInviteListCtrl& list, bool hidden);
    void LayoutList(CBuddyInviteListCtrl& list, CSkinScrollWnd* host, int x);
    CImageTextButton* MakeButton(LPCWSTR caption, UINT id, const CRect& rect);
};
