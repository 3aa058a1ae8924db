/*
 * Builds the main window around two panes that fill the same client area, and passes their handles
 * and its own to the messaging handler so that session events come back as window messages. The
 * skin object paints and hit-tests everything outside the client area in place of the system.
 * Commands go to the visible pane first and then to the frame. An ordinary close only hides the
 * window; it is really closed once the exit flag is set. Tray and taskbar requests pass through an
 * optional shell, with plain window calls for hiding and restoring when there is none.
 */
#include "mainwnd/MainFrame.h"

#include "chat/ClipboardHistory.h"
#include "chat/LinkThumbnail.h"
#include "core/UserSetting.h"
#include "core/VorbelApp.h"
#include "mainwnd/FrameMessages.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "messaging/SessionMessages.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/windows/WinUser.h"
#include "res/Resource.h"
#include "stickers/StickerMngr.h"
#include "stickers/StickerShopDlg.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"
#include "ui/UiMessages.h"

IMPLEMENT_DYNAMIC(CMainFrame, CFrameWndEx)

FrameShellFactory CMainFrame::s_shellFactory;
void (*CMainFrame::s_openPhotoEditor)(CWnd*) = nullptr;
UINT CMainFrame::s_nLoginTimeoutMs = LOGIN_TIMER_PERIOD;

// The message map binds window, session and menu messages to their handlers. The registered
// message has its own macro because its number is only known at run time, so it cannot stand as a
// constant in ON_MESSAGE.
BEGIN_MESSAGE_MAP(CMainFrame, CFrameWndEx)
    ON_WM_CREATE()
    ON_WM_SETFOCUS()
    ON_WM_TIMER()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_NCCALCSIZE()
    ON_WM_NCPAINT()
    ON_WM_NCACTIVATE()
    ON_WM_NCHITTEST()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_SETCURSOR()
    ON_WM_GETMINMAXINFO()
    ON_WM_ACTIVATE()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_SIZING()
    ON_WM_ENTERSIZEMOVE()
    ON_WM_EXITSIZEMOVE()
    ON_WM_DRAWCLIPBOARD()
    ON_WM_CHANGECBCHAIN()
    ON_MESSAGE(UWM_SKINFRAME_UPDATE, OnSkinFrameUpdate)
    ON_MESSAGE(UWM_LOGIN_REQUEST, OnLoginRequest)
    ON_MESSAGE(UWM_SESSION_STATE, OnSessionState)
    ON_MESSAGE(UWM_LOGIN_KEY_EXCHANGED, OnLoginKeyExchanged)
    ON_MESSAGE(UWM_LOGIN_ANSWER, OnLoginAnswer)
    ON_MESSAGE(UWM_LOGIN_REQUEST_MYINFO, OnLoginRequestMyInfo)
    ON_MESSAGE(UWM_CONTACTS_LOADED, OnContactsLoaded)
    ON_MESSAGE(UWM_BUDDY_LIST_LOADED, OnBuddyListLoaded)
    ON_MESSAGE(UWM_ROOM_LIST_LOADED, OnRoomListLoaded)
    ON_MESSAGE(UWM_FRAME_LOGOUT, OnFrameLogout)
    ON_MESSAGE(UWM_FRAME_QUIT, OnFrameQuit)
    ON_MESSAGE(UWM_FORCED_LOGOUT, OnForcedLogout)
    ON_REGISTERED_MESSAGE(g_uVorbelCreatedMessage, OnVorbelCreated)
    ON_MESSAGE(UWM_JUMPLIST_REFRESH, OnJumpListRefresh)
    ON_MESSAGE(UWM_TASKBAR_PROGRESS, OnTaskbarProgress)
    ON_MESSAGE(UWM_TRAY_HIDE, OnTrayHide)
    ON_MESSAGE(UWM_TRAY_SHOW, OnTrayShow)
    ON_MESSAGE(UWM_FRAME_OPEN_ROOM, OnFrameOpenRoom)
    ON_MESSAGE(UWM_LINE_S_RECEIVED, OnIgnoredSessionMessage)
    ON_MESSAGE(UWM_SESSION_NOTICE_T, OnIgnoredSessionMessage)
    ON_MESSAGE(UWM_SESSION_CLOSED, OnIgnoredSessionMessage)
    ON_COMMAND(ID_TRAY_OPEN, OnTrayOpen)
    ON_COMMAND(ID_TRAY_SETTINGS, OnTraySettings)
    ON_COMMAND(ID_TRAY_LOGOUT, OnTrayLogout)
    ON_COMMAND(ID_APP_EXIT, OnAppExitCommand)
    ON_COMMAND(ID_VIEW_CUSTOMIZE, OnCustomizeToolbars)
    ON_COMMAND(ID_TEST_PROFILE_EDITOR, OnTestProfileEditor)
    ON_COMMAND(ID_TEST_CHAT, OnTestChat)
    ON_COMMAND(ID_TEST_STICKER_SHOP, OnTestStickerShop)
    ON_COMMAND(ID_TEST_CLIPBOARD, OnTestClipboard)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : m_skinFrame(this, TRUE) {}

// The shell may already have been asked to remove the icon in OnDestroy. Asking again here also
// covers a frame that is deleted without that handler having run.
CMainFrame::~CMainFrame() {
    if (m_pShell) m_pShell->RemoveTrayIcon();
}

// The window class is registered once and its name kept for later calls. It has no background
// brush, which fits OnEraseBkgnd drawing nothing, and the client edge is taken off so that no
// sunken border shows inside the skin.
BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CFrameWndEx::PreCreateWindow(cs)) return FALSE;
    static CString className;
    if (className.IsEmpty())
        className = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), nullptr,
                                        ::LoadIconW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME)));
    cs.lpszClass = className;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

// Returning -1 makes the window creation fail, which happens when the base class or either pane
// cannot be created. A missing menu, accelerator table or tray icon does not stop the frame.
int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWndEx::OnCreate(cs) == -1) return -1;
    // From Vista on, Windows drops most messages sent by a process of lower integrity to one of
    // higher integrity. These are let through so that they still arrive when the program runs
    // elevated.
    if (theApp.m_bVistaOrLater) {
        ::ChangeWindowMessageFilter(g_uVorbelCreatedMessage, MSGFLT_ADD);
        ::ChangeWindowMessageFilter(WM_DROPFILES, MSGFLT_ADD);
        ::ChangeWindowMessageFilter(WM_COPYDATA, MSGFLT_ADD);
        ::ChangeWindowMessageFilter(0x49, MSGFLT_ADD);
    }
    // The call returns the viewer that was first in the chain until now. The handle must be kept,
    // because each viewer has to pass changes on to the next one itself.
    CClipboardHistory::GetInstance()->m_hNextViewer = ::SetClipboardViewer(m_hWnd);
    m_skinFrame.m_bAnimatedCaption = true;

    CSocketMDataHandler& handler = CSocketMDataHandler::GetInstance();
    handler.Buddies().SetNotifyWindow(m_hWnd);
    handler.Rooms().SetNotifyWindow(m_hWnd);

    // The hidden menu bar's commands reach the frame through its keys and routing; a missing menu resource only
    // leaves the bar empty.
    m_menuBar.LoadMenu(IDR_MAINFRAME);
    CUserSetting::GetInstance()->LoadChatDlgPos();

    // Set before the panes are created, so that they already know the frame while they handle
    // their own creation messages.
    m_wndLoginView.m_hNotifyWnd = m_hWnd;
    m_wndMainView.m_hNotifyWnd = m_hWnd;
    const CRect empty(0, 0, 0, 0);
    // Only the login pane starts visible. Both start with an empty rectangle and get their real
    // size at the end of this method.
    if (!m_wndLoginView.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, empty, this, AFX_IDW_PANE_FIRST)) return -1;
    if (!m_wndMainView.Create(WS_CHILD, empty, this, AFX_IDW_PANE_FIRST)) return -1;

    // These handles exist only once the panes are created, so this cannot move above the two
    // Create calls.
    handler.SetReportWindows(m_hWnd, m_wndLoginView.m_hWnd);
    handler.SetLoginViewWindow(m_wndLoginView.m_hWnd);
    handler.GetNotifier().frameWnd = m_hWnd;
    handler.GetNotifier().mainViewWnd = m_wndMainView.m_hWnd;

    m_hTrayIcon = ::LoadIconW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME));
    // This is also true when there is no shell, so the title is set here unless a shell is present
    // and fails to make its icon.
    if (CreateTrayIcon()) {
        // The menu bar stays hidden and the caption carries the title.
        m_skinFrame.m_bPaintClient = FALSE;
        UpdateTitle();
    }
    // Many Linux desktops run no tray host, so a missing icon is common here; the keyboard commands must not go
    // with it.
    m_hAccel = ::LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME));
    SetTrayTooltip(L"보벨");
    // The frame comes with its stored place and size from its creation, whose client calculation the skinned frame
    // leaves to the default one; nothing would calculate it again before the first move or size, so the panes would
    // show inside the default frame's margins until then. Calculated afresh here, they show inside the skin's.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // The frame may have been sized before its panes existed.
    CRect client;
    GetClientRect(&client);
    m_wndLoginView.MoveWindow(0, 0, client.Width(), client.Height());
    m_wndMainView.MoveWindow(0, 0, client.Width(), client.Height());
    return 0;
}

// Replaces the framework's own title, which it would otherwise compose and set whenever it updates
// the frame.
void CMainFrame::OnUpdateFrameTitle(BOOL) { UpdateTitle(); }

void CMainFrame::UpdateTitle() {
    // Stage wins over an overridden update address: with both set the suffix is "STAGE", with only
    // the override it is "+UP", and with neither it is "beta".
    const wchar_t* suffix = theApp.m_bStage ? L"STAGE" : theApp.m_bUpdateUrlOverridden ? L"+UP" : L"beta";
    CString title;
    title.Format(L"Vorbel  %s", suffix);
    // The window's own text names it on the desktop (task list, window switcher); the caption is painted.
    SetWindowText(title);
    Gdiplus::Color colour(0xFF2C8BBF);
    CSkinMngr* skin = CSkinMngr::GetInstance();
    // A skin that uses its own colour gets the product word as text in a larger bold font with a
    // small suffix. Otherwise the word comes from the logo image and only the suffix is drawn as
    // text.
    if (skin && skin->m_bUseSkinColor) {
        Gdiplus::FontFamily tahoma(L"Tahoma");
        Gdiplus::Font mainFont(&tahoma, 12, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
        Gdiplus::Font suffixFont(&tahoma, 7, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        Gdiplus::Color suffixColour(0xFF2C8BBF);
        m_skinFrame.SetTitleText(L"Vorbel  ", &mainFont, colour, &suffixFont, suffixColour, suffix);
    } else {
        // The logo and the suffix after it.
        m_skinFrame.m_titleRect.Width = 120;
        Gdiplus::FontFamily gulim(L"굴림");
        Gdiplus::Font font(&gulim, 9, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        m_skinFrame.SetTitleLogoText(CResManager::GetGlobalImage(L"title.img"), suffix, &font, colour);
    }
    if (m_hWnd) m_skinFrame.PaintFrame();
}

// UpdateTitle has already painted once, but with the old window region. The frame is painted again
// after the region is applied, so that the borders match the new outline.
void CMainFrame::RefreshSkinFrame() {
    UpdateTitle();
    if (!m_hWnd) return;
    m_skinFrame.ApplyWindowRegion();
    m_skinFrame.PaintFrame();
}

void CMainFrame::PaintSkinFrame() {
    if (m_hWnd) m_skinFrame.PaintFrame();
}

CWnd* CMainFrame::GetVisibleView() {
    if (m_wndMainView.GetSafeHwnd() && m_wndMainView.IsWindowVisible()) return &m_wndMainView;
    if (m_wndLoginView.GetSafeHwnd() && m_wndLoginView.IsWindowVisible()) return &m_wndLoginView;
    return nullptr;
}

// A null view or one without a window is ignored, leaving the current pane as it is. The visible
// pane is hidden and gives up its id before the new one takes AFX_IDW_PANE_FIRST, the id by which
// the framework finds the pane that fills the frame.
void CMainFrame::ShowView(CWnd* view) {
    if (!view || !view->GetSafeHwnd()) return;
    CWnd* other = view == &m_wndMainView ? static_cast<CWnd*>(&m_wndLoginView) : &m_wndMainView;
    // Whether the other pane is the visible one is asked of the pane itself: the frame may be hidden right now.
    if (other->GetSafeHwnd() && (other->GetStyle() & WS_VISIBLE)) {
        other->ShowWindow(SW_HIDE);
        other->SetDlgCtrlID(0);
    }
    view->ShowWindow(SW_SHOW);
    view->SetFocus();
    view->SetDlgCtrlID(AFX_IDW_PANE_FIRST);
    Invalidate();
}

// While the frame is hidden no pane counts as visible, so a command from the tray menu goes
// straight to the frame's own handlers.
BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    if (CWnd* view = GetVisibleView())
        if (view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return CFrameWndEx::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Accelerators are tried first and are translated against the frame, so a shortcut works whichever
// child has the focus and its key never reaches the skin or the base class. Without a loaded table
// this step is skipped.
BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
    if (m_hAccel && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
        ::TranslateAcceleratorW(m_hWnd, m_hAccel, msg))
        return TRUE;
    if (m_skinFrame.PreTranslateMessage(msg)) return TRUE;
    return CFrameWndEx::PreTranslateMessage(msg);
}

// The frame has no use for the keyboard itself, so focus is handed to the visible pane. The base
// class handles it only when there is none.
void CMainFrame::OnSetFocus(CWnd* oldWnd) {
    if (CWnd* view = GetVisibleView())
        view->SetFocus();
    else
        CFrameWndEx::OnSetFocus(oldWnd);
}

// ---- Skinned frame ----

void CMainFrame::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
    // The skin and the base class receive the same structure, so the base calculates from whatever
    // the skin has left in it. Swapping the calls would change the client area.
    m_skinFrame.OnNcCalcSize(calcValidRects, params);
    CFrameWndEx::OnNcCalcSize(calcValidRects, params);
}

void CMainFrame::OnNcPaint() {
    // The base class is deliberately not called, since the system would draw its standard caption
    // over the skin.
    if (GetStyle() & WS_CAPTION) m_skinFrame.PaintFrame();
}

// Returning TRUE lets the change of activation go ahead. Default handling is skipped because it
// would redraw the standard caption in its active or inactive look.
BOOL CMainFrame::OnNcActivate(BOOL active) {
    if (!(GetStyle() & WS_CAPTION)) return CFrameWndEx::OnNcActivate(active);
    m_skinFrame.PaintFrame();
    return TRUE;
}

LRESULT CMainFrame::OnNcHitTest(CPoint point) {
    const LRESULT hit = m_skinFrame.NcHitTest(point);
    // Zero from the skin means it claims no part at this point, and the default hit test decides.
    return hit ? hit : CFrameWndEx::OnNcHitTest(point);
}

// Reporting the background as erased avoids a flash before the panes, which cover the whole client
// area, draw themselves.
BOOL CMainFrame::OnEraseBkgnd(CDC*) { return TRUE; }

void CMainFrame::OnSize(UINT type, int cx, int cy) {
    CFrameWndEx::OnSize(type, cx, cy);
    m_skinFrame.LayoutButtons();
    // Size messages can arrive during creation, before the panes exist. Later both panes are
    // resized, the hidden one too, so ShowView can swap them without any layout.
    if (m_wndMainView.GetSafeHwnd() && m_wndLoginView.GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        m_wndMainView.MoveWindow(0, 0, client.Width(), client.Height());
        m_wndLoginView.MoveWindow(0, 0, client.Width(), client.Height());
    }
}

BOOL CMainFrame::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    // TRUE ends the cursor handling, so the cursor stays as it is for as long as the thumb is
    // held.
    if (m_skinFrame.m_nPressedPart == CSkinFrame::PRESSED_THUMB) return TRUE;
    if (hitTest == HTMINBUTTON || hitTest == HTMAXBUTTON || hitTest == HTCLOSE) {
        ::SetCursor(m_skinFrame.m_hHandCursor);
        return TRUE;
    }
    // The hit codes from HTLEFT to HTBOTTOMRIGHT are consecutive and cover the four edges and four
    // corners. When the frame cannot be resized, stopping here keeps the sizing arrows from
    // appearing.
    if (hitTest >= HTLEFT && hitTest <= HTBOTTOMRIGHT) {
        if (m_skinFrame.m_bResizable) return CFrameWndEx::OnSetCursor(wnd, hitTest, message);
        return TRUE;
    }
    return CFrameWndEx::OnSetCursor(wnd, hitTest, message);
}

// The window can be dragged no smaller than 300 by 500. The largest size is one pixel less than
// the monitor's work area each way: a work area of 1920 by 1040 gives 1919 by 1039.
void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize = POINT{300, 500};
    RECT work{0, 0, 0, 0};
    m_skinFrame.GetMonitorWorkRect(&work);
    info->ptMaxTrackSize = POINT{work.right - work.left - 1, work.bottom - work.top - 1};
    info->ptMaxPosition = POINT{-1, -1};
    CFrameWndEx::OnGetMinMaxInfo(info);
}

LRESULT CMainFrame::OnSkinFrameUpdate(WPARAM, LPARAM) {
    m_skinFrame.ApplyOpacity();
    return 0;
}

// ---- Snapping ----

void CMainFrame::OnActivate(UINT state, CWnd* other, BOOL minimized) {
    CFrameWndEx::OnActivate(state, other, minimized);
    // Snap targets are held only while the frame is active. They are dropped on deactivation and
    // gathered afresh on the next activation, because other windows may have moved in between.
    if (state == WA_INACTIVE) {
        m_skinFrame.m_bActive = false;
        m_skinFrame.PaintFrame();
        m_snapTargets.clear();
        return;
    }
    m_skinFrame.m_bActive = true;
    m_skinFrame.PaintFrame();
    m_hOwnerWnd = m_hWnd;
    RefreshSnapTargets();
}

// Marks the position change that follows as part of a resize. OnWindowPosChanging uses the mark
// up, and the next step of the drag sets it again.
void CMainFrame::OnSizing(UINT side, LPRECT rect) {
    CFrameWndEx::OnSizing(side, rect);
    m_bSizing = 1;
}

void CMainFrame::OnWindowPosChanging(WINDOWPOS* pos) {
    CFrameWndEx::OnWindowPosChanging(pos);
    // A resize step is let through without snapping, which would otherwise pull at the edge being
    // dragged. The mark is cleared at once so that a later plain move snaps again.
    if (m_bSizing == 1) {
        m_bSizing = 0;
        return;
    }
    SnapWindowPos(pos);
}

void CMainFrame::OnEnterSizeMove() {
    if (m_wndMainView.GetSafeHwnd()) m_wndMainView.HideChatListTip();
}

void CMainFrame::OnExitSizeMove() {
    if (m_wndMainView.GetSafeHwnd()) m_wndMainView.ShowChatListTip();
}

// ---- Clipboard viewer chain ----

void CMainFrame::OnDrawClipboard() {
    CFrameWndEx::OnDrawClipboard();
    // What is copied before anyone logged in (on the login screen) would be offered to the next person who does.
    if (m_nLoginState >= LOGIN_STATE_ACCEPTED)
        CClipboardHistory::GetInstance()->CaptureClipboard(this);
    else
        CClipboardHistory::GetInstance()->PassOnChange(this);
}

void CMainFrame::OnChangeCbChain(HWND removed, HWND next) {
    CFrameWndEx::OnChangeCbChain(removed, next);
    CClipboardHistory* history = CClipboardHistory::GetInstance();
    // With the chain frame, A, B: when A leaves, removed is A and next is B, so B becomes the
    // neighbour. When B leaves, the message is passed to A, which has to mend its own link. The
    // wait is limited to 500 ms so that a neighbour that hangs cannot hold up this window for
    // longer.
    if (removed == history->m_hNextViewer) {
        history->m_hNextViewer = next;
    } else if (history->m_hNextViewer && ::IsWindow(history->m_hNextViewer)) {
        DWORD_PTR result = 0;
        ::SendMessageTimeoutW(history->m_hNextViewer, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(removed),
                              reinterpret_cast<LPARAM>(next), SMTO_BLOCK, 500, &result);
    }
}

// ---- Close and destroy ----

void CMainFrame::OnClose() {
    // Only the exit path gets past this test. The base class closes the window first, and the quit
    // message then ends the message loop.
    if (m_bExiting) {
        CFrameWndEx::OnClose();
        ::PostQuitMessage(0);
        return;
    }
    HideToTray();
    // The chat list tip and the find dialog are hidden separately, as hiding the frame is not
    // relied on to take them along.
    if (m_wndMainView.GetSafeHwnd()) {
        m_wndMainView.HideChatListTip();
        m_wndMainView.HideFindDialog();
    }
}

void CMainFrame::OnDestroy() {
    // A server list still on its way must not reach a frame that is gone.
    CSocketMDataHandler::GetInstance().CancelServerInfoRequests(this);
    CStickerMngr::GetInstance()->DestroyShopDlg();
    // This and the icon's removal need the window handle, so they run before the base class
    // finishes the destruction. A viewer that vanished without leaving the chain would cut off
    // those behind it.
    CClipboardHistory::GetInstance()->Release(this);
    if (m_pShell) m_pShell->RemoveTrayIcon();
    // Link thumbnails are kept only for the session that showed them.
    DeleteThumbnailFiles();
    CFrameWndEx::OnDestroy();
}

// ---- Notification area and taskbar ----

bool CMainFrame::CreateTrayIcon() {
    // The factory is optional. No shell counts as success here, so false means that a shell exists
    // but could not create its icon.
    if (s_shellFactory) m_pShell = s_shellFactory(*this);
    // Without a shell the frame hides and restores its own window.
    return !m_pShell || m_pShell->CreateTrayIcon(*this, m_hTrayIcon);
}

void CMainFrame::SetTrayTooltip(LPCWSTR text) {
    m_strTrayTooltip = text;
    if (m_pShell) m_pShell->SetTrayTooltip(text);
}

void CMainFrame::HideToTray() {
    if (m_pShell)
        m_pShell->HideToTray();
    else
        ShowWindow(SW_HIDE);
}

void CMainFrame::RestoreFromTray() {
    if (m_pShell) {
        m_pShell->RestoreFromTray();
    } else {
        // A minimized window needs SW_RESTORE, as SW_SHOW would bring it back still minimized.
        // Hiding does not clear the minimized state, so both cases can occur.
        ShowWindow(IsIconic() ? SW_RESTORE : SW_SHOW);
        SetForegroundWindow();
    }
}

void CMainFrame::SetTaskbarProgress(int state) {
    // Recorded before the shell is asked, so the getter gives the last state even when there is no
    // shell.
    m_nTaskbarProgress = state;
    if (m_pShell) m_pShell->SetTaskbarProgress(state);
}

LRESULT CMainFrame::OnJumpListRefresh(WPARAM, LPARAM) {
    if (m_pShell) m_pShell->RefreshJumpList();
    return 0;
}

// The new state travels in lParam; wParam is not used.
LRESULT CMainFrame::OnTaskbarProgress(WPARAM, LPARAM lParam) {
    SetTaskbarProgress(static_cast<int>(lParam));
    return 0;
}

LRESULT CMainFrame::OnTrayHide(WPARAM, LPARAM) {
    if (m_pShell) m_pShell->HideTrayIcon();
    return 0;
}

LRESULT CMainFrame::OnTrayShow(WPARAM, LPARAM) {
    if (m_pShell)
        m_pShell->ShowTrayIcon();
    return 0;
}

// Shared by three session messages that the frame accepts and answers with 0 without acting on
// them.
LRESULT CMainFrame::OnIgnoredSessionMessage(WPARAM, LPARAM) { return 0; }

// ---- Commands ----

void CMainFrame::OnTrayOpen() {
    if (!m_hWnd) return;
    RestoreFromTray();
    if (m_wndMainView.GetSafeHwnd()) m_wndMainView.ShowChatListTip();
}

void CMainFrame::OnTraySettings() { m_wndMainView.OpenSettings(); }

// The message itself carries no room: its parameters are ignored and the room is read from the
// stored setting. An empty setting opens nothing.
LRESULT CMainFrame::OnFrameOpenRoom(WPARAM, LPARAM) {
    // The value stays in place: a later "/ROOM:" overwrites it.
    const CString room = theApp.GetProfileString(L"Setting", L"ROOM", L"");
    if (!room.IsEmpty()) m_wndMainView.OpenRoomWindow(0, room);
    return 0;
}

// The hidden menu bar's entries for trying out windows of other parts; each does nothing until its window exists.
void CMainFrame::OnCustomizeToolbars() {}
void CMainFrame::OnTestProfileEditor() {
    if (s_openPhotoEditor)
        s_openPhotoEditor(this);
}
void CMainFrame::OnTestChat() {}
// The shop lives on the stack and runs modally, so this handler returns only after the dialog has
// closed.
void CMainFrame::OnTestStickerShop() {
    CStickerShopDlg shop(this);
    shop.RunModal();
}
void CMainFrame::OnTestClipboard() {}
