// CMainFrame: the program's only top-level window. It holds the login view and the main view at the same place (one
// shown at a time), paints the skinned caption, snaps to screen edges, sits in the clipboard viewer chain, runs the
// login road and the log-out, routes commands to the visible view first, and hides itself to the notification area
// when it is closed. The notification-area icon and the taskbar button are reached through its shell (FrameShell.h).
#pragma once

#include <memory>

#include "mainwnd/FrameShell.h"
#include "mainwnd/VorbelLoginView.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/IServerListListener.h"
#include "platform/windows/FrameWnd.h"
#include "platform/windows/Menu.h"
#include "ui/Docking.h"
#include "ui/SkinFrame.h"

class CMainFrame : public CFrameWndEx, public IServerListListener, public CDocking {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // Renders the caption title: the product word and the override suffix.
    void UpdateTitle();
    // Takes the skin as it is now: the title rendered again, then the window region (its corners follow the skin
    // mode) and the caption and borders.
    void RefreshSkinFrame();
    // Repaints the caption and borders from the skin as it is now (each frame of an animated skin).
    void PaintSkinFrame();
    // The main view when it is visible, else the login view when it is visible, else null (also while the frame
    // itself is hidden).
    CWnd* GetVisibleView();
    // Makes the view the shown pane, focused, with the first pane id; the other view is hidden with id 0.
    void ShowView(CWnd* view);

    // The login road (MainFrameLogin.cpp).
    void OnServerInfo(const ServerRecord* record, const std::wstring& tag, int value) override;
    void SwitchToMainView();
    // Log-out and exit (MainFrameLogout.cpp). wParam LOGOUT_BY_USER may ask for confirmation; returns 1 when the
    // person cancelled, else 0.
    LRESULT OnLogout(WPARAM wParam, LPARAM lParam);
    void OnAppExit();
    // The end the system or the updater asks for: the log-out without a question, then the exit.
    void ExitAtSystemRequest();

    CVorbelLoginView& GetLoginView() { return m_wndLoginView; }
    CVorbelMainView& GetMainView() { return m_wndMainView; }
    int GetLoginState() const { return m_nLoginState; }
    bool IsExiting() const { return m_bExiting != 0; }
    IFrameShell* GetShell() const { return m_pShell.get(); }
    // What the notification area and the taskbar button were last told (kept with or without a shell).
    const CString& GetTrayTooltip() const { return m_strTrayTooltip; }
    int GetTaskbarProgress() const { return m_nTaskbarProgress; }
    // How often the login timer has been armed since the frame was made.
    int GetLoginTimerStarts() const { return m_nLoginTimerStarts; }
    bool IsLoginTimerRunning() const { return m_bLoginTimerRunning; }

    // The shell every new frame gets; empty: none.
    static FrameShellFactory s_shellFactory;
    // The period of the login timer (tests shorten it).
    static UINT s_nLoginTimeoutMs;
    // Opens the photo editor beside the frame for the hidden menu bar's command; the program plugs it in (the editor
    // is built apart from the main window), and without it the command does nothing.
    static void (*s_openPhotoEditor)(CWnd* frame);

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    afx_msg void OnNcPaint();
    afx_msg BOOL OnNcActivate(BOOL active);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
    afx_msg void OnSizing(UINT side, LPRECT rect);
    afx_msg void OnEnterSizeMove();
    afx_msg void OnExitSizeMove();
    afx_msg void OnDrawClipboard();
    afx_msg void OnChangeCbChain(HWND removed, HWND next);
    afx_msg LRESULT OnSkinFrameUpdate(WPARAM wParam, LPARAM lParam);

    afx_msg LRESULT OnLoginRequest(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLoginKeyExchanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLoginRequestMyInfo(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLoginAnswer(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnContactsLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBuddyListLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRoomListLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSessionState(WPARAM wParam, LPARAM lParam);

    afx_msg LRESULT OnFrameLogout(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFrameQuit(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnForcedLogout(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnVorbelCreated(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFrameOpenRoom(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnJumpListRefresh(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTaskbarProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrayHide(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrayShow(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIgnoredSessionMessage(WPARAM wParam, LPARAM lParam);

    afx_msg void OnTrayOpen();
    afx_msg void OnTraySettings();
    afx_msg void OnTrayLogout();
    afx_msg void OnAppExitCommand();
    afx_msg void OnCustomizeToolbars();
    afx_msg void OnTestProfileEditor();
    afx_msg void OnTestChat();
    afx_msg void OnTestStickerShop();
    afx_msg void OnTestClipboard();
    DECLARE_MESSAGE_MAP()

    // Login state 0 to 7; the tray menu and the jump list read it.
    int m_nLoginState = 0;

private:
    // The notification area and the taskbar, through the shell when there is one.
    bool CreateTrayIcon();
    void SetTrayTooltip(LPCWSTR text);
    void HideToTray();
    void RestoreFromTray();
    void SetTaskbarProgress(int state);
    // The failure end of the login road: log-out without asking, then the notice of the code.
    void FailLogin(int code);
    void StartLoginTimer();
    void StopLoginTimer();

    HACCEL m_hAccel = nullptr;
    CSkinFrame m_skinFrame;
    CMenu m_menuBar;
    CVorbelMainView m_wndMainView;
    CVorbelLoginView m_wndLoginView;
    HICON m_hTrayIcon = nullptr;
    std::unique_ptr<IFrameShell> m_pShell;
    CString m_strLoginId;
    int m_bExiting = 0;
    // How many log-outs have run; a log-out question closed by one that ran meanwhile was not cancelled by anyone.
    int m_nLogoutsDone = 0;
    int m_bSizing = 0;
    CString m_strTrayTooltip;
    int m_nTaskbarProgress = 0;
    int m_nLoginTimerStarts = 0;
    bool m_bLoginTimerRunning = false;
};
