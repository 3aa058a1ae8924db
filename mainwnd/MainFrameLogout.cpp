// Log-out (asked for by a person, caused by a failure or forced by the server), the exit command, and the requests
// a second instance forwards.
#include "chat/ClipboardHistory.h"
#include "core/VorbelApp.h"
#include "core/WindowUtils.h"
#include "mainwnd/FrameMessages.h"
#include "mainwnd/MainFrame.h"
#include "messaging/SessionMessages.h"
#include "platform/system/HeapTrim.h"
#include "res/Resource.h"
#include "stickers/StickerMngr.h"
#include "ui/DimWnd.h"
#include "ui/InforDlg.h"

namespace {

const wchar_t kLogoutQuestion[] =
    L"보벨이 로그아웃 됩니다. 열려있는 모든 대화방이 닫힙니다.\r\n(로그아웃 시 1:1 대화방은 목록에서 사라집니다.)";

bool AnySkinnedDialogVisible() {
    for (HWND hwnd : OpenDialogList())
        if (::IsWindow(hwnd) && ::IsWindowVisible(hwnd)) return true;
    return false;
}

}  // namespace

LRESULT CMainFrame::OnFrameLogout(WPARAM wParam, LPARAM lParam) { return OnLogout(wParam, lParam); }

LRESULT CMainFrame::OnLogout(WPARAM wParam, LPARAM) {
    if (wParam == LOGOUT_BY_USER && AnySkinnedDialogVisible()) {
        CDimWnd* dim = CDimWnd::ShowDim();
        const HWND dimHandle = dim ? dim->m_hWnd : nullptr;
        const int logoutsBefore = m_nLogoutsDone;
        INT_PTR answer;
        {
            CInforDlg box(kLogoutQuestion, INFOR_BTN_OKCANCEL, this, INFOR_ICON_INFO);
            answer = box.DoModal();
        }
        if (dimHandle && ::IsWindow(dimHandle)) ::DestroyWindow(dimHandle);
        // A log-out that ran while the question was open (the connection dropped) closed it as a cancel: the
        // session is over and nobody declined, so an exit waiting on the answer goes on.
        if (answer == IDCANCEL && m_nLogoutsDone == logoutsBefore)
            return 1;
    }
    ++m_nLogoutsDone;
    if (m_nLoginState != LOGIN_STATE_COMPLETE) StopLoginTimer();
    const BOOL wasLoggedIn = m_nLoginState == LOGIN_STATE_MAIN_VIEW || m_nLoginState == LOGIN_STATE_COMPLETE;
    m_nLoginState = LOGIN_STATE_IDLE;
    ShowView(&m_wndLoginView);
    m_wndMainView.ResetAtLogout(wasLoggedIn);
    CStickerMngr::GetInstance()->DestroyShopDlg();
    // What one user copied is not offered to whoever logs in next.
    CClipboardHistory::GetInstance()->Clear();
    m_skinFrame.PaintFrame();
    SetTrayTooltip(L"보벨");
    OnJumpListRefresh(0, 0);
    SetTaskbarProgress(TASKBAR_PROGRESS_NONE);
    // The session's rooms, bubbles and lists are gone: their pages go back to the system.
    platform::ReturnFreedMemorySoon();
    return 0;
}

void CMainFrame::OnTrayLogout() { PostMessage(UWM_FRAME_LOGOUT, LOGOUT_BY_USER, 0); }

void CMainFrame::OnAppExitCommand() { OnAppExit(); }

void CMainFrame::OnAppExit() {
    if (OnLogout(LOGOUT_BY_USER, 0) == 1) return;
    if (!m_hWnd) return;
    m_bExiting = 1;
    PostMessage(WM_CLOSE, 0, 0);
}

void CMainFrame::ExitAtSystemRequest() {
    OnLogout(0, 0);
    if (!m_hWnd)
        return;
    m_bExiting = 1;
    PostMessage(WM_CLOSE, 0, 0);
}

LRESULT CMainFrame::OnFrameQuit(WPARAM wParam, LPARAM) {
    if (wParam == QUIT_BY_SYSTEM || wParam == QUIT_BY_UPDATER)
        ExitAtSystemRequest();
    else
        PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
    return 0;
}

LRESULT CMainFrame::OnForcedLogout(WPARAM wParam, LPARAM) {
    OnLogout(0, 0);
    const int* code = reinterpret_cast<const int*>(wParam);
    CString text;
    switch (code ? *code : 0) {
        case FORCED_LOGOUT_EXIT: text = L"보벨(모바일)에서 PC앱 끄기를 설정해서 강제로그아웃 되었습니다"; break;
        case FORCED_LOGOUT_DISABLE_PC:
            text = L"보벨(모바일)에서 PC버전 사용을 해제해서 강제로그아웃 되었습니다. PC버전 사용 설정 후 "
                   L"이용해주시기 바랍니다";
            break;
        case FORCED_LOGOUT_UPDATE_PASSWORD:
            text = L"보벨(모바일)에서 비밀번호를 변경하여 강제로그아웃 되었습니다. 비밀번호를 다시 "
                   L"확인해주시기 바랍니다";
            break;
        case FORCED_LOGOUT_ANOTHER_PC: text = L"다른 PC에서 로그인 되어 강제 로그아웃 되었습니다"; break;
        case FORCED_LOGOUT_UNINSTALLED: text = L"모바일에서 언인스톨을 수행하여 로그아웃 되었습니다"; break;
        case FORCED_LOGOUT_INVALID_VERSION: text = L"업데이트가 필요합니다"; break;
        default: break;
    }
    m_wndLoginView.ShowLoginError(10, text);
    return 0;
}

LRESULT CMainFrame::OnVorbelCreated(WPARAM wParam, LPARAM) {
    CWnd* main = AfxGetMainWnd();
    const HWND target = main && main->GetSafeHwnd() ? main->GetSafeHwnd() : m_hWnd;
    switch (wParam) {
        case UWM_FRAME_LOGOUT: ::PostMessageW(target, WM_COMMAND, ID_TRAY_LOGOUT, 0); break;
        case UWM_FRAME_QUIT: ::PostMessageW(target, WM_COMMAND, ID_APP_EXIT, 0); break;
        case UWM_FRAME_ACTIVATE: ::PostMessageW(target, WM_COMMAND, ID_TRAY_OPEN, 0); break;
        case UWM_FRAME_OPEN_ROOM: OnFrameOpenRoom(0, 0); break;
        default: break;
    }
    return 0;
}
