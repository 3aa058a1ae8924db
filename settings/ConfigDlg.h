// CConfigDlg: the settings dialog. Two pages behind two hand-drawn tabs, the basic page (account, auto start,
// alarms and their sound, download folder, chat font) and the friend page (hidden and blocked friends). Confirming
// saves the user's preferences and tells the main view when the chat font changed; the friend page acts at once.
// The object lives as long as the main view; its window only for one modal run.
#pragma once

#include "settings/ConfigBasicDlg.h"
#include "settings/ConfigBuddyDlg.h"
#include "settings/ConfigMessages.h"
#include "ui/BaseDlg.h"

class CConfigDlg : public CBaseDlg {
    DECLARE_DYNAMIC(CConfigDlg)
public:
    enum { IDD = 315 };
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 450;
    static constexpr Gdiplus::ARGB kBackgroundColor = 0xFFF0F0F0;

    // owner: the main view, whose window hears of friend changes and of a changed chat font.
    explicit CConfigDlg(CWnd* owner);
    ~CConfigDlg() override;

    BOOL PreTranslateMessage(MSG* msg) override;
    // Stores the basic page's values, tells the owner of a changed chat font, saves the preferences and closes
    // with IDOK.
    void Confirm();
    // Shows the basic page (tab 0) or the friend page (tab 1), as a click on the tab does.
    void SelectTab(int tab);
    // 0 while the basic page shows, 1 while the friend page does.
    int GetSelectedTab() const;

    CConfigBasicDlg m_basicPage;
    CConfigBuddyDlg m_buddyPage;
    CWnd* m_pOwner = nullptr;
    CRect m_rcTab1{18, 8, 98, 38};
    CRect m_rcTab2{98, 8, 178, 38};
    // Lent to both pages as their background; made when the window opens and deleted (only here) when it goes.
    CBrush* m_pWhiteBrush = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg LRESULT OnBuddyStoreChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnConfigClose(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Places the pages below the tabs and the two buttons at the bottom right of the client area.
    void LayoutChildren();
    void PaintTabs(Gdiplus::Graphics& g);
};
