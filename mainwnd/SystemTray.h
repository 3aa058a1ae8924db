// CSystemTray: the program's icon in the notification area with its tooltip, the tray menu on a right click and
// the main window's restore on a double click; also the main window's hide-to-tray and restore animations. Its own
// window is a hidden pop-up that only receives the icon's callback messages; menu commands and the double click go
// to the application's main window. The icon comes back when the desktop's tray host restarts, and comes at all
// when the host starts after the program.
#pragma once

#include "platform/shell/NotifyIcon.h"
#include "platform/windows/Afx.h"

class CSystemTray : public CWnd {
public:
    CSystemTray();
    ~CSystemTray() override;
    CSystemTray(const CSystemTray&) = delete;
    CSystemTray& operator=(const CSystemTray&) = delete;

    // Adds the icon with the tooltip "보벨"; false when icons are not supported or the add fails (the icon then
    // counts as hidden and removed until a tray host appears and takes it).
    BOOL Create(HICON icon);
    // Deletes the icon; whether it is removed.
    BOOL RemoveIcon();
    // Hides the icon (before an upgrade).
    BOOL HideIcon();
    // Undoes the last HideIcon (an upgrade that did not happen): the icon comes back as it was before, shown or
    // waiting for a tray host; nothing changes when HideIcon found it hidden or removed already. True when shown.
    BOOL ShowIcon();
    // The tooltip, cut to 127 characters; sent unless the icon is hidden.
    BOOL SetTooltipText(LPCTSTR text);
    // Makes the open command the tray menu's default entry; true when the tray menu can be loaded.
    BOOL SetMenuDefaultItem();

    static void HideToTray(CWnd* window);
    static void RestoreFromTray(CWnd* window);
    // Where the notification area is on the screen (the animations' end).
    static CRect GetTrayWndRect();

    BOOL IsEnabled() const { return m_bEnabled; }
    BOOL IsHidden() const { return m_bHidden; }
    BOOL IsRemoved() const { return m_bRemoved; }

    static constexpr UINT kIconId = 311;
    static constexpr UINT kMaxTipLength = 128;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual LRESULT OnTrayNotification(WPARAM wParam, LPARAM lParam);

private:
    // Adds the icon again after the tray host restarted, unless it is hidden; adds it for the first time when no
    // host took it at creation.
    void AddIconAgain();
    void ShowTrayMenu(CWnd* target);

    NOTIFYICONDATAW m_tnd{};
    BOOL m_bEnabled = FALSE;
    BOOL m_bHidden = TRUE;
    BOOL m_bRemoved = TRUE;
    BOOL m_bWin2K = FALSE;
    UINT m_DefaultMenuItemID = 0;
    BOOL m_DefaultMenuItemByPos = TRUE;
    UINT m_uCreationFlags = 0;
    // The first add found no tray host; neither hidden nor removed since.
    BOOL m_bAwaitingHost = FALSE;
    // What the last HideIcon hid, for ShowIcon to bring back.
    enum class HiddenFrom { Nothing, Shown, AwaitingHost };
    HiddenFrom m_hiddenFrom = HiddenFrom::Nothing;

    static const UINT m_nTaskbarCreatedMsg;
};
