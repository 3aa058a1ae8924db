// CAccountWnd: the strip at the top of the main view with the user's own photo, display name and status message in
// the skin, and the account button that opens the account menu (memo to oneself, skin settings, settings, always on
// top, help, log-out, exit). A press on the photo starts the editing of the own profile.
#pragma once

#include "platform/windows/Afx.h"
#include "ui/ImageButton.h"

// From the skin settings dialog to the strip that opened it: the dialog has closed.
#define UWM_SKINSET_CLOSED (WM_USER + 88)

class CAccountWnd : public CWnd {
    DECLARE_DYNAMIC(CAccountWnd)
public:
    static constexpr UINT kAccountButtonId = 1005;

    CAccountWnd();
    ~CAccountWnd() override;

    // The text colour on a skin colour: white on a dark one (channel mean below 124), else black.
    static Gdiplus::ARGB TextColorOn(Gdiplus::ARGB skinColor);
    // The account menu (sub-menu 2 of menu 314) as it is shown, with "always on top" checked for a topmost frame;
    // menu receives the loaded menu and must outlive the result.
    CMenu* PrepareAccountMenu(CMenu& menu);

    CRect m_rcPhoto{8, 12, 58, 62};
    CRect m_rcName{67, 20, 0, 35};
    CRect m_rcStatus{67, 43, 0, 58};
    CRect m_rcButton{0, 21, 0, 51};
    CImageButton m_btnAccount;
    int m_bHover = 0;
    int m_bTracking = 0;
    // The open skin settings dialog; one at a time, whichever strip opened it.
    static CWnd* s_pSkinSetDlg;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnAccountButton();
    afx_msg void OnMemoChat();
    afx_msg void OnSkinSettings();
    afx_msg void OnSettings();
    afx_msg void OnAlwaysOnTop();
    afx_msg void OnHomepage();
    afx_msg void OnFaq();
    afx_msg void OnPcInfo();
    afx_msg void OnLogout();
    afx_msg void OnExit();
    afx_msg LRESULT OnSkinChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSkinSetClosed(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CWnd* Frame() const;
    void Paint(CDC* pDC, int width, int height);
};
