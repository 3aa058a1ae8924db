// The frame's side of logging in: from the login view's request to the shown main view, with the one timer that
// guards the road and the end of every refusal, time-out and dropped connection.
#include "core/Digests.h"
#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "core/UserSetting.h"
#include "core/VorbelApp.h"
#include "mainwnd/FrameMessages.h"
#include "mainwnd/MainFrame.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "messaging/ServerListStore.h"
#include "messaging/SessionMessages.h"
#include "messaging/SocketCDataHandler.h"
#include "messaging/SocketMDataHandler.h"
#include "stickers/StickerMngr.h"

namespace {

// Shown for a session state the road does not know.
const wchar_t kLoginFailedText[] = L"로그인하지 못했습니다.\r\n잠시 후 다시 시도해주세요.";

std::wstring VersionWithoutCommas() {
    std::wstring version = kVorbelVersionText;
    std::erase(version, L',');
    return version;
}

}  // namespace

void CMainFrame::StartLoginTimer() {
    KillTimer(LOGIN_TIMER_ID);
    SetTimer(LOGIN_TIMER_ID, s_nLoginTimeoutMs, nullptr);
    ++m_nLoginTimerStarts;
    m_bLoginTimerRunning = true;
}

void CMainFrame::StopLoginTimer() {
    KillTimer(LOGIN_TIMER_ID);
    m_bLoginTimerRunning = false;
}

void CMainFrame::FailLogin(int code) {
    StopLoginTimer();
    OnLogout(0, 0);
    m_wndLoginView.ShowLoginError(code, CString());
}

LRESULT CMainFrame::OnLoginRequest(WPARAM, LPARAM) {
    PostMessage(UWM_TASKBAR_PROGRESS, 0, TASKBAR_PROGRESS_NORMAL);
    const CString loginId = m_wndLoginView.GetLoginId();
    // An id that is no phone number opens no account and reaches no line.
    if (!CSocketMDataHandler::IsLoginId(loginId.str())) {
        m_wndLoginView.ShowLoginError(4, CString());
        return 0;
    }
    m_strLoginId = loginId;
    const CString password = m_wndLoginView.GetPassword();
    CMyInfo* me = CMyInfo::GetInstance();
    me->SetUserId(m_strLoginId);
    me->OpenUser(m_strLoginId);
    CUserSetting::GetInstance()->m_loginId = m_strLoginId;

    CSocketMDataHandler& handler = CSocketMDataHandler::GetInstance();
    handler.SetAuthText(Md5Hex(WideToAnsi(password.str())));
    handler.SetUserId(m_strLoginId.str());
    handler.SetClientVersion(VersionWithoutCommas());
    if (handler.Connect()) {
        StartLoginTimer();
        m_nLoginState = LOGIN_STATE_CONNECTING;
    } else {
        m_wndLoginView.ShowLoginError(1, CString());
    }
    return 0;
}

LRESULT CMainFrame::OnLoginKeyExchanged(WPARAM wParam, LPARAM) {
    if (!wParam) {
        FailLogin(4);
        return 0;
    }
    ServerListStore::GetInstance().Clear();
    CSocketMDataHandler::GetInstance().RequestServerInfo(this, L"", L"KR", 0);
    m_nLoginState = LOGIN_STATE_KEY_EXCHANGED;
    return 0;
}

void CMainFrame::OnServerInfo(const ServerRecord*, const std::wstring&, int) {
    if (CWnd* main = AfxGetMainWnd())
        ::SendMessageW(main->GetSafeHwnd(), UWM_LOGIN_REQUEST_MYINFO, 0, 0);
    else
        SendMessage(UWM_LOGIN_REQUEST_MYINFO, 0, 0);
}

LRESULT CMainFrame::OnLoginRequestMyInfo(WPARAM, LPARAM) {
    CSocketMDataHandler& handler = CSocketMDataHandler::GetInstance();
    handler.Buddies().SetSessionCredentials(handler.GetLoginViewWindow(), handler.GetUserId(), handler.GetAuthText());
    handler.RequestMyInfo();
    m_nLoginState = LOGIN_STATE_MYINFO_REQUESTED;
    return 0;
}

LRESULT CMainFrame::OnLoginAnswer(WPARAM wParam, LPARAM lParam) {
    if (!wParam) {
        // A profile request that failed on the way is the web server's fault; a reply that does not decipher is
        // the password's.
        FailLogin(lParam == LOGIN_ANSWER_WEB_FAILED ? 7 : 5);
        return 0;
    }
    CSocketMDataHandler& handler = CSocketMDataHandler::GetInstance();
    handler.SendSessionState();
    if (handler.Buddies().GetContactConnection().Connect())
        m_nLoginState = LOGIN_STATE_ACCEPTED;
    else
        FailLogin(1);
    return 0;
}

LRESULT CMainFrame::OnContactsLoaded(WPARAM wParam, LPARAM) {
    auto* loaded = reinterpret_cast<BuddyMap*>(wParam);
    if (!loaded) {
        FailLogin(5);
        return 0;
    }
    CSocketMDataHandler& handler = CSocketMDataHandler::GetInstance();
    handler.Buddies().MergeLoadedBuddies(loaded);
    handler.RequestFriendInfo();
    m_nLoginState = LOGIN_STATE_CONTACTS_LOADED;
    return 0;
}

LRESULT CMainFrame::OnBuddyListLoaded(WPARAM wParam, LPARAM lParam) {
    StopLoginTimer();
    if (!wParam) {
        OnLogout(0, 0);
        m_wndLoginView.ShowLoginError(static_cast<int>(lParam), CString());
        return 0;
    }
    SwitchToMainView();
    CSocketMDataHandler::GetInstance().RequestRoomInfo();
    m_nLoginState = LOGIN_STATE_MAIN_VIEW;
    return 0;
}

LRESULT CMainFrame::OnRoomListLoaded(WPARAM wParam, LPARAM lParam) {
    auto* list = reinterpret_cast<std::vector<tagRoomListEntry>*>(wParam);
    // The list is the last step of a login's road. One of a session that has ended (a failure posted before a
    // log-out and handled after it, or one of an earlier login) changes nothing; lParam names the session of a
    // failure when it is known.
    CSocketMDataHandler& handler = CSocketMDataHandler::GetInstance();
    if (m_nLoginState != LOGIN_STATE_MAIN_VIEW ||
        (lParam != 0 && !handler.IsCurrentSession(static_cast<std::uint64_t>(lParam)))) {
        delete list;
        return 0;
    }
    m_nLoginState = LOGIN_STATE_COMPLETE;
    if (list) {
        handler.Rooms().LoadRoomList(list);
        PostMessage(UWM_TASKBAR_PROGRESS, 0, TASKBAR_PROGRESS_NONE);
    } else {
        PostMessage(UWM_TASKBAR_PROGRESS, 0, TASKBAR_PROGRESS_ERROR);
        // No room list to report a change: the jump list still learns of the finished login (its log-out task).
        PostMessage(UWM_JUMPLIST_REFRESH, 0, 0);
    }
    return 0;
}

void CMainFrame::SwitchToMainView() {
    SetTrayTooltip(L"보벨(접속 중)");
    m_wndMainView.OpenUserData();
    CStickerMngr::GetInstance()->RequestCategoryList();
    ShowView(&m_wndMainView);
    m_wndLoginView.ResetAfterLogin();
    m_wndMainView.RefreshSkin();
}

LRESULT CMainFrame::OnSessionState(WPARAM wParam, LPARAM) {
    if (wParam == 3) {
        // The engine was sent to another server: the whole road starts its 20 seconds again.
        StartLoginTimer();
        return 0;
    }
    const int before = m_nLoginState;
    StopLoginTimer();
    OnLogout(0, 0);
    int code = 1;
    if (wParam == 1) {
        // The protocol refuses a wrong password by closing the connection once the keyed lines begin (the key
        // exchange itself does not need the password); before that, the connection itself failed.
        code = before == LOGIN_STATE_KEY_EXCHANGED || before == LOGIN_STATE_MYINFO_REQUESTED ? 5 : 1;
    } else if (wParam == 5) {
        code = 5;
    } else {
        m_wndLoginView.ShowLoginError(10, kLoginFailedText);
        return 0;
    }
    m_wndLoginView.ShowLoginError(code, CString());
    return 0;
}

void CMainFrame::OnTimer(UINT_PTR id) {
    if (id != LOGIN_TIMER_ID) {
        CFrameWndEx::OnTimer(id);
        return;
    }
    FailLogin(6);
}
