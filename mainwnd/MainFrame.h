// The program's main window. Here: creation from resource 128, its title with the override flags, and the
// requests a second instance forwards ("VorbelCreated"); the login and main views join it later.
#pragma once

#include "platform/windows/FrameWnd.h"

class CMainFrame : public CFrameWndEx {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // Renders the caption title: the product word and the override suffix.
    void UpdateTitle();
    // The last request that reached the frame from "VorbelCreated" or the frame messages (for the views).
    UINT LastRequest() const { return m_lastRequest; }
    // The login state, 0 (logged out) to 7 (logged in with the room list loaded).
    int GetLoginState() const { return m_nLoginState; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg LRESULT OnVorbelCreated(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFrameLogout(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFrameQuit(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFrameActivate(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFrameOpenRoom(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    int m_nLoginState = 0;

private:
    UINT m_lastRequest = 0;
};
