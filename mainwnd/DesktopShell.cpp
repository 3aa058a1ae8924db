/*
 * Carries out the main frame's requests to the desktop by passing them to a tray icon window, a
 * jump list and the taskbar's COM interface. Tray calls go straight to the icon object, while the
 * jump list is rebuilt from the frame's login state and the room registry. The taskbar interface
 * is created on the first progress change, kept for later ones and released in the destructor.
 */
#include "mainwnd/DesktopShell.h"

#include <vector>

#include "core/VorbelApp.h"
#include "mainwnd/MainFrame.h"
#include "messaging/ChatRoomMngr.h"
#include "ui/GroupListCtrl.h"

CDesktopShell::CDesktopShell(CMainFrame& frame) : m_frame(frame) {}

CDesktopShell::~CDesktopShell() {
    if (m_pTaskbarList)
        m_pTaskbarList->Release();
}

bool CDesktopShell::CreateTrayIcon(CMainFrame&, HICON icon) {
    const bool added = m_wndTray.Create(icon) != FALSE;
    // Also for an icon that a tray host starting later takes.
    m_wndTray.SetMenuDefaultItem();
    return added;
}

void CDesktopShell::SetTrayTooltip(LPCWSTR text) {
    m_wndTray.SetTooltipText(text);
}

void CDesktopShell::HideToTray() {
    // Without an icon to come back through, the window goes to the task list instead of out of reach.
    if (m_wndTray.IsHidden()) {
        m_frame.ShowWindow(SW_MINIMIZE);
        return;
    }
    CSystemTray::HideToTray(&m_frame);
}

void CDesktopShell::RestoreFromTray() {
    CSystemTray::RestoreFromTray(&m_frame);
}

void CDesktopShell::HideTrayIcon() {
    m_wndTray.HideIcon();
}

void CDesktopShell::ShowTrayIcon() {
    m_wndTray.ShowIcon();
}

void CDesktopShell::RemoveTrayIcon() {
    m_wndTray.RemoveIcon();
    // The handle is null if the window was never created or is already destroyed, so a repeated
    // call skips this.
    if (m_wndTray.GetSafeHwnd())
        m_wndTray.DestroyWindow();
}

void CDesktopShell::RefreshJumpList() {
    if (!m_jumpList.AddTasks(m_frame.GetLoginState() == 7))
        return;
    const CString icon = theApp.m_strSkinFolder + L"room.ico";
    // The rooms of the chat-room list's single group, most recently active first.
    std::vector<GroupListEntry*> rooms;
    // The cast gives null for a missing list or one of another kind; the jump list is then still
    // committed, with no rooms.
    if (auto* list = dynamic_cast<CGroupListCtrl*>(GetRoomRegistry().GetChatList()))
        rooms = list->GetGroupItems(0);
    m_jumpList.AddRecentRooms(rooms, icon);
    m_jumpList.CommitList();
}

void CDesktopShell::SetTaskbarProgress(int state) {
    ITaskbarList3* taskbar = GetTaskbarList();
    if (!taskbar)
        return;
    HWND hwnd = m_frame.GetSafeHwnd();
    switch (state) {
        case TBPF_NORMAL:
            taskbar->SetProgressState(hwnd, TBPF_INDETERMINATE);
            taskbar->SetProgressState(hwnd, TBPF_NORMAL);
            break;
        case TBPF_ERROR:
            // A full bar (100 of 100) gives the error state something to colour across the whole
            // button.
            taskbar->SetProgressValue(hwnd, 100, 100);
            taskbar->SetProgressState(hwnd, TBPF_ERROR);
            break;
        default:
            taskbar->SetProgressState(hwnd, static_cast<TBPFLAG>(state));
            break;
    }
}

ITaskbarList3* CDesktopShell::GetTaskbarList() {
    // A failed creation leaves the pointer null, so the next progress change tries again; callers
    // must check for null.
    if (!m_pTaskbarList && FAILED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_ALL, IID_ITaskbarList3,
                                                     reinterpret_cast<void**>(&m_pTaskbarList))))
        m_pTaskbarList = nullptr;
    return m_pTaskbarList;
}
