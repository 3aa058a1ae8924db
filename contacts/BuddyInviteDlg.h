// CBuddyInviteDlg: the modal dialog in which the user ticks registered friends to start a chat with them or to add
// them to an open chat. It lists every registered friend who is neither blocked nor hidden, sorted by name, filters
// them by the words typed into its search strip, and on OK sends the ticked friends to ResultTarget with
// UWM_INVITE_BUDDIES (a vector of the ticked rows, valid during the call only). Ticks survive filtering.
#pragma once

#include <string>
#include <vector>

#include "chat/ChatMessages.h"
#include "contacts/BuddyInviteListCtrl.h"
#include "ui/BaseDlg.h"

class CBuddySearchWnd;
struct tagBuddyInfo;
class CImageTextButton;
class CSkinScrollWnd;

class CBuddyInviteDlg : public CBaseDlg {
    DECLARE_DYNAMIC(CBuddyInviteDlg)
public:
    enum { IDD = 325 };
    static constexpr UINT kOkId = 2000;
    static constexpr UINT kCancelId = 2001;
    static constexpr UINT kListId = 1200;
    static constexpr UINT kSearchId = 1201;
    static constexpr int kWidth = 260;
    static constexpr int kHeight = 344;

    // exclude: the keys to leave out of the unfiltered list (owned by the opener, may be null).
    CBuddyInviteDlg(const std::vector<std::wstring>* exclude, CWnd* pParent);
    ~CBuddyInviteDlg() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Rebuilds the list from the buddy store: every registered friend neither blocked nor hidden nor excluded, by
    // name; rows whose key is in SelectedKeys come back ticked.
    void FillInviteList(bool relayout);
    // Adds the item's key to SelectedKeys, or removes it when present.
    void ToggleSelectedKey(const GroupListEntry* pItem);
    void LayoutControls(int width);

    // The window that receives UWM_INVITE_BUDDIES; set by the opener before the run.
    HWND ResultTarget = nullptr;
    // The keys of the ticked friends, kept across filtering.
    std::vector<std::wstring> SelectedKeys;
    const std::vector<std::wstring>* Exclude = nullptr;

    CSkinScrollWnd* m_pScrollHost = nullptr;
    CImageTextButton* m_pOkButton = nullptr;
    CImageTextButton* m_pCancelButton = nullptr;
    CBuddyInviteListCtrl m_list;
    CBuddySearchWnd* m_pSearch = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg LRESULT OnBuddySearch(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSelectionChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // A row for the friend, ticked when his key is among the selected ones.
    void AddRow(GroupListEntry* group, const tagBuddyInfo& buddy);
};
