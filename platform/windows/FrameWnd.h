// CFrameWnd and CFrameWndEx: the top-level frame window of the program, created from a resource id that names
// its title string, icon, menu and accelerators.
#pragma once

#include "platform/windows/Wnd.h"

#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L
#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_MENUBAR 0xE806

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame from resource nIDResource: its title is string nIDResource, its icon icon nIDResource.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* parent = nullptr, LPCTSTR menuName = nullptr, DWORD exStyle = 0,
                CCreateContext* context = nullptr);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    void PostNcDestroy() override;
    virtual void RecalcLayout(BOOL notify = TRUE);
    virtual void ActivateFrame(int cmdShow = -1);
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    CWnd* GetActiveView() const { return nullptr; }
    // The title the frame shows: the resource title, set by LoadFrame.
    CString GetTitle() const { return m_strTitle; }
    void SetTitle(LPCTSTR title) { m_strTitle = title ? title : L""; }

    static const CRect rectDefault;
    BOOL m_bAutoMenuEnable = TRUE;
    UINT m_nIDHelp = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    CString m_strTitle;
    HMENU m_hMenuDefault = nullptr;
};

class CFrameWndEx : public CFrameWnd {
    DECLARE_DYNCREATE(CFrameWndEx)
public:
    CFrameWndEx();
    ~CFrameWndEx() override;
    BOOL EnableDocking(DWORD) { return TRUE; }
    BOOL EnableAutoHidePanes(DWORD) { return TRUE; }
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
