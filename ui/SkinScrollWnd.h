// CSkinScrollWnd: puts skinned scroll bars beside a control that scrolls itself with the standard scroll-bar
// styles. The control keeps computing its range and position; the wrapper hides the control's own bars by
// clipping (the control sits in a child window "LIMIT" narrower than it by the bar strip), copies its scroll state
// into the skinned bars and turns their input back into the control's WM_VSCROLL and WM_HSCROLL. A grouped list
// can also show index letters beside the vertical bar that jump to its groups.
#pragma once

#include "platform/windows/Afx.h"
#include "ui/SkinScrollBar.h"

// Posted by the wrapped control's procedure after the control recalculated its non-client area; wParam nonzero
// when it has WS_VSCROLL, lParam nonzero when it has WS_EX_LEFTSCROLLBAR.
#define UWM_SKINSCROLL_NOTIFY (WM_USER + 100)

// One group of a grouped list for the index letters: where it starts and its letter (one UTF-16 unit).
struct tagScrollIndexEntry {
    int nPos = 0;
    wchar_t chLetter = 0;
};
using CScrollIndexEntries = CArray<tagScrollIndexEntry, const tagScrollIndexEntry&>;

class CSkinScrollWnd : public CWnd {
public:
    CSkinScrollWnd() = default;
    ~CSkinScrollWnd() override;

    // Wraps the control in its place and returns this. The wrapper then lives on the heap until the control is
    // destroyed and deletes itself; its creator never deletes it. On failure (no control, or the window could not
    // be made) it returns null, wraps nothing and stays the creator's.
    CSkinScrollWnd* WrapWindow(CWnd* control);
    // Rebuilds the index letters from the list's groups; a letter closer than 14 pixels below the last one on the
    // bar is left out.
    void SetIndexMarkers(int contentHeight, const CScrollIndexEntries& entries);
    // Every field of the vertical bar's scroll information, whatever mask the caller set.
    void GetVertScrollInfo(SCROLLINFO* info);
    // The framework's scroll calls on the wrapper act on the skinned bars.
    CScrollBar* GetScrollBarCtrl(int bar) const override;
    HWND GetWrappedWindow() const { return m_hControl; }

    static constexpr int kBarWidth = 14;
    static constexpr UINT kHorzBarId = 100;
    static constexpr UINT kVertBarId = 101;
    static constexpr UINT kLimitId = 200;

protected:
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg LRESULT OnSkinScrollNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSkinScrollClick(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

    int m_nBarWidth = 0;
    CSkinScrollBar m_horzBar;
    CSkinScrollBar m_vertBar;
    CWnd m_wndLimit;
    bool m_bUpdating = false;
    CScrollIndexMarkers m_markers;
    WNDPROC m_pfnOldProc = nullptr;

private:
    static constexpr UINT_PTR kSyncTimer = 100;
    static constexpr UINT kSyncMs = 500;

    static LRESULT CALLBACK WrappedWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnControlNcCalcSize(NCCALCSIZE_PARAMS* params);
    // Copies the control's scroll state of one bar into the skinned bar when it differs; true when it did.
    bool SyncBar(int which, CSkinScrollBar& bar);
    // The bars only show the control's state, so they are kept in step only while they can be seen: the sync timer
    // runs while the wrapper is on screen, and starts again (with a sync at once) when it comes back.
    void StartSync();
    void StopSync();
    // Syncs each bar that is shown and not being dragged.
    void SyncShownBars();
    // Whether the window and every window above it are shown, and the window they are in is not minimised.
    static bool OnScreen(HWND hwnd);
    void Scroll(UINT message, UINT code, UINT position);
    void Unwrap();

    HWND m_hControl = nullptr;
    bool m_bDeleteWithWindow = false;
    bool m_bSyncRunning = false;
};
