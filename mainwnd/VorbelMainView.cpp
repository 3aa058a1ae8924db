#include "mainwnd/VorbelMainView.h"

#include "core/MyInfo.h"
#include "core/WindowUtils.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/VorbelLoginView.h"
#include "messaging/BuddyMngr.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/gdi/Dc.h"
#include "res/Resource.h"

BEGIN_MESSAGE_MAP(CVorbelMainView, CBaseView)
ON_WM_CREATE()
ON_WM_PAINT()
ON_COMMAND(ID_BUDDY_CHAT, OnBuddyChat)
END_MESSAGE_MAP()

CVorbelMainView::CVorbelMainView() {
    // The frame's panes are never among the open dialogs.
    m_bRegister = false;
}

CVorbelMainView::~CVorbelMainView() = default;

BOOL CVorbelMainView::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(nullptr, L"", style, rect, parent, id);
}

int CVorbelMainView::OnCreate(LPCREATESTRUCT cs) {
    return CBaseView::OnCreate(cs);
}

void CVorbelMainView::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(255, 255, 255));
}

void CVorbelMainView::OpenUserData() {
    ++m_nOpenUserDataCalls;
}

void CVorbelMainView::RefreshSkin() {
    Invalidate();
}

void CVorbelMainView::ResetAtLogout(BOOL wasLoggedIn) {
    ++m_nResetCalls;
    m_bLastResetWasLoggedIn = wasLoggedIn;
    CSocketMDataHandler& handler = CSocketMDataHandler::GetInstance();
    handler.Disconnect();
    handler.Buddies().StopLoading();
    CloseOpenDialogs();
    CMyInfo::GetInstance()->Reset();
    if (!wasLoggedIn) return;
    auto* frame = dynamic_cast<CMainFrame*>(GetParent());
    if (!frame) return;
    CVorbelLoginView& login = frame->GetLoginView();
    login.m_nMode = CVorbelLoginView::MODE_EXISTING_NUMBER;
    login.ShowPanel(login.m_nMode);
    login.Invalidate();
}

void CVorbelMainView::OnBuddyChat() {
    // Chat with the selected friends: the lists that hold a selection come with the view's own work.
    ++m_nChatCommands;
}

void CVorbelMainView::OpenSettings() {}

void CVorbelMainView::OpenRoomWindow(const CString& roomId, int) {
    m_strLastRoomOpened = roomId;
}

void CVorbelMainView::HideChatListTip() {}
void CVorbelMainView::ShowChatListTip() {}
void CVorbelMainView::HideFindDialog() {}
