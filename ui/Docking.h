// CDocking: makes a top-level window snap to the edges of the screen and of the program's other windows while it
// is dragged. The deriving window stores its handle, collects the targets when it is activated, empties them when
// it is deactivated and corrects each proposed position in WM_WINDOWPOSCHANGING.
#pragma once

#include <vector>

#include "platform/windows/Afx.h"

class CDocking {
public:
    CDocking();
    ~CDocking();
    CDocking(const CDocking&) = delete;
    CDocking& operator=(const CDocking&) = delete;

    // Empties the targets, recomputes the snapping area for the owner window and collects the targets again.
    void RefreshSnapTargets();
    // Moves the proposed position in place so that edges within 15 pixels of a target's edge line up with it.
    void SnapWindowPos(WINDOWPOS* pos);
    // The snapping area of the window's monitor: the whole monitor, less a taskbar that spans its full width.
    static RECT* GetWorkArea(RECT* out, HWND hwnd);
    static BOOL CALLBACK EnumSnapTargetProc(HWND hwnd, LPARAM lParam);

    // Screen rectangles, in the order in which they were collected.
    std::vector<RECT> m_snapTargets;
    RECT m_rcSnapArea{0, 0, 0, 0};
    HWND m_hOwnerWnd = nullptr;
};
