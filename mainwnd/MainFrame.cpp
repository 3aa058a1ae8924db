#include "mainwnd/MainFrame.h"

#include "core/VorbelApp.h"
#include "mainwnd/FrameMessages.h"
#include "res/Resource.h"

IMPLEMENT_DYNAMIC(CMainFrame, CFrameWndEx)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWndEx)
    ON_WM_CREATE()
    ON_REGISTERED_MESSAGE(g_uVorbelCreatedMessage, OnVorbelCreated)
    ON_MESSAGE(UWM_FRAME_LOGOUT, OnFrameLogout)
    ON_MESSAGE(UWM_FRAME_QUIT, OnFrameQuit)
    ON_MESSAGE(UWM_FRAME_ACTIVATE, OnFrameActivate)
    ON_MESSAGE(UWM_FRAME_OPEN_ROOM, OnFrameOpenRoom)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CFrameWndEx::PreCreateWindow(cs)) return FALSE;
    cs.lpszClass = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), nullptr,
                                       ::LoadIconW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME)));
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWndEx::OnCreate(cs) == -1) return -1;
    if (theApp.m_bVistaOrLater) {
        ::ChangeWindowMessageFilter(g_uVorbelCreatedMessage, MSGFLT_ADD);
        ::ChangeWindowMessageFilter(WM_DROPFILES, MSGFLT_ADD);
        ::ChangeWindowMessageFilter(WM_COPYDATA, MSGFLT_ADD);
        ::ChangeWindowMessageFilter(0x49, MSGFLT_ADD);
    }
    UpdateTitle();
    return 0;
}

void CMainFrame::UpdateTitle() {
    const wchar_t* suffix = theApp.m_bStage ? L"STAGE" : theApp.m_bUpdateUrlOverridden ? L"+UP" : L"beta";
    CString title;
    title.Format(L"Vorbel  %s", suffix);
    SetWindowText(title);
}

LRESULT CMainFrame::OnVorbelCreated(WPARAM wParam, LPARAM lParam) {
    switch (wParam) {
        case UWM_FRAME_LOGOUT: return OnFrameLogout(0, lParam);
        case UWM_FRAME_QUIT: return OnFrameQuit(0, lParam);
        case UWM_FRAME_OPEN_ROOM: return OnFrameOpenRoom(0, lParam);
        case UWM_FRAME_ACTIVATE:
        default: return OnFrameActivate(0, lParam);
    }
}

LRESULT CMainFrame::OnFrameLogout(WPARAM, LPARAM) {
    m_lastRequest = UWM_FRAME_LOGOUT;
    return 0;
}

LRESULT CMainFrame::OnFrameQuit(WPARAM, LPARAM) {
    m_lastRequest = UWM_FRAME_QUIT;
    DestroyWindow();
    return 0;
}

LRESULT CMainFrame::OnFrameActivate(WPARAM, LPARAM) {
    m_lastRequest = UWM_FRAME_ACTIVATE;
    if (IsIconic() || !IsWindowVisible()) ShowWindow(SW_RESTORE);
    SetForegroundWindow();
    return 0;
}

LRESULT CMainFrame::OnFrameOpenRoom(WPARAM, LPARAM) {
    m_lastRequest = UWM_FRAME_OPEN_ROOM;
    CString room = theApp.GetProfileString(L"Setting", L"ROOM", L"");
    // The room window opens with the main view; the stored value is left in place for it.
    (void)room;
    return 0;
}
