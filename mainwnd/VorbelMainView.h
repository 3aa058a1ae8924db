// CVorbelMainView: the pane the main frame shows once a user is logged in. Here it is the pane itself and the
// operations the frame's login and log-out call; the lists, strips and their contents come with the view's own
// work.
#pragma once

#include "ui/BaseView.h"

class CVorbelMainView : public CBaseView {
public:
    CVorbelMainView();
    ~CVorbelMainView() override;

    // Creates the pane as a child of the frame (hidden unless the style says WS_VISIBLE).
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Login: binds the view to the account that logged in; applies the account's skin.
    void OpenUserData();
    void RefreshSkin();
    // Log-out: closes the session and the account's windows and forgets the account; after a completed login the
    // login view then offers the existing number.
    void ResetAtLogout(BOOL wasLoggedIn);
    // The settings dialog (tray menu).
    void OpenSettings();
    // Opens a room's chat window (second instance "/ROOM:").
    void OpenRoomWindow(const CString& roomId, int minimized);
    // The room-list hint balloon, hidden while the frame moves or sits in the notification area.
    void HideChatListTip();
    void ShowChatListTip();
    // Hides the find-friend dialog when it is open (the frame went to the notification area).
    void HideFindDialog();

    // What the view was asked to do, for those who check the frame's calls.
    int m_nOpenUserDataCalls = 0;
    int m_nResetCalls = 0;
    BOOL m_bLastResetWasLoggedIn = FALSE;
    CString m_strLastRoomOpened;
    int m_nChatCommands = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnPaint();
    afx_msg void OnBuddyChat();
    DECLARE_MESSAGE_MAP()
};
