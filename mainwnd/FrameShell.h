// What the main frame asks of the desktop shell: its notification-area icon and its taskbar button (jump list and
// progress). The frame owns one when a shell is plugged in; without one the frame hides and restores its window
// itself and only keeps the tooltip and progress state it would have shown.
#pragma once

#include <functional>
#include <memory>

#include "platform/base/Win32Types.h"

class CMainFrame;

class IFrameShell {
public:
    virtual ~IFrameShell() = default;
    // Adds the notification-area icon with its menu; false when there is no notification area.
    virtual bool CreateTrayIcon(CMainFrame& frame, HICON icon) = 0;
    virtual void SetTrayTooltip(LPCWSTR text) = 0;
    // Hides the frame into the notification area, and brings it back to the front.
    virtual void HideToTray() = 0;
    virtual void RestoreFromTray() = 0;
    // Hides the icon (before an upgrade), shows it again as it was before (an upgrade that did not happen), and
    // removes it for good (the frame is going).
    virtual void HideTrayIcon() = 0;
    virtual void ShowTrayIcon() = 0;
    virtual void RemoveTrayIcon() = 0;
    // Rebuilds the jump list for the frame's login state; sets the taskbar button's progress state.
    virtual void RefreshJumpList() = 0;
    virtual void SetTaskbarProgress(int state) = 0;
};

// Makes the shell of a new frame; an empty factory leaves frames without one.
using FrameShellFactory = std::function<std::unique_ptr<IFrameShell>(CMainFrame&)>;
