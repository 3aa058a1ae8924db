// The main frame as the notification-area icon and the taskbar see it, for their tests.
#pragma once

#include <utility>
#include <vector>

#include "mainwnd/MainFrame.h"
#include "platform/windows/Afx.h"
#include "res/Resource.h"

namespace tray_testing {

// The main frame as the tray sees it: a window with a login state. Its own creation and handlers are left out; it
// records what reaches it and lets owner-drawn menu items be measured and drawn.
class TrayTestFrame : public CMainFrame {
public:
    bool Make(bool visible) {
        if (!CWnd::CreateEx(0, AfxRegisterWndClass(0), L"Vorbel", WS_OVERLAPPEDWINDOW, 100, 100, 300, 500, nullptr, 0))
            return false;
        if (visible)
            ShowWindow(SW_SHOW);
        return true;
    }
    void SetLoginState(int state) { m_nLoginState = state; }

    std::vector<UINT> commands;
    std::vector<UINT> nulls;
    // The menu states seen when the tray menu opened: id -> state.
    std::vector<std::pair<UINT, UINT>> openedStates;
    HMENU openedMenu = nullptr;

protected:
    void PostNcDestroy() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_COMMAND:
                commands.push_back(LOWORD(wParam));
                return 0;
            case WM_NULL:
                nulls.push_back(message);
                return 0;
            case WM_INITMENUPOPUP: {
                openedMenu = reinterpret_cast<HMENU>(wParam);
                for (UINT id : {UINT(ID_TRAY_OPEN), UINT(ID_TRAY_SETTINGS), UINT(ID_TRAY_LOGOUT), UINT(ID_APP_EXIT)})
                    openedStates.emplace_back(id, ::GetMenuState(openedMenu, id, MF_BYCOMMAND));
                return 0;
            }
            case WM_MEASUREITEM:
                return AfxMeasureMenuItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
            case WM_DRAWITEM:
                return AfxDrawMenuItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
            default:
                return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
        }
    }
};

}  // namespace tray_testing
