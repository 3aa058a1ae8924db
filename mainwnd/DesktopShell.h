// CDesktopShell: the frame's shell on the desktop: the notification-area icon (CSystemTray), the jump list
// (CVorbelJumpList) and the taskbar button's progress (ITaskbarList3, created on first use).
#pragma once

#include "mainwnd/FrameShell.h"
#include "mainwnd/SystemTray.h"
#include "mainwnd/VorbelJumpList.h"
#include "platform/shell/Taskbar.h"

class CDesktopShell : public IFrameShell {
public:
    explicit CDesktopShell(CMainFrame& frame);
    ~CDesktopShell() override;
    CDesktopShell(const CDesktopShell&) = delete;
    CDesktopShell& operator=(const CDesktopShell&) = delete;

    bool CreateTrayIcon(CMainFrame& frame, HICON icon) override;
    void SetTrayTooltip(LPCWSTR text) override;
    void HideToTray() override;
    void RestoreFromTray() override;
    void HideTrayIcon() override;
    void ShowTrayIcon() override;
    void RemoveTrayIcon() override;
    void RefreshJumpList() override;
    void SetTaskbarProgress(int state) override;

    CSystemTray& GetTray() { return m_wndTray; }

private:
    ITaskbarList3* GetTaskbarList();

    CMainFrame& m_frame;
    CVorbelJumpList m_jumpList;
    CSystemTray m_wndTray;
    ITaskbarList3* m_pTaskbarList = nullptr;
};
