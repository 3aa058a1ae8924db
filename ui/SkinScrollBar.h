// CSkinScrollBar: a thin scroll bar drawn in the colours of the current skin. Its arrows (and, on a vertical bar,
// the index letters of the list it serves) show only while the mouse is over it. It keeps its own scroll state,
// answers the scroll-bar messages itself and reports input to its parent as WM_VSCROLL or WM_HSCROLL.
#pragma once

#include "platform/windows/Afx.h"

// Sent by a bar to its parent when a mouse button goes down on it; wParam and lParam 0.
#define UWM_SKINSCROLL_CLICK (WM_USER + 101)
// The scroll code of WM_VSCROLL that asks the list to jump to the position now stored in the vertical bar.
#define SB_SKIN_JUMPTOBAR 9

// An index letter beside a vertical bar: the scroll position it stands for and its y on the bar.
struct tagScrollIndexMarker {
    wchar_t chLetter = 0;  // one UTF-16 unit
    int nPos = 0;
    int nY = 0;
};
using CScrollIndexMarkers = CArray<tagScrollIndexMarker, const tagScrollIndexMarker&>;

class CSkinScrollBar : public CScrollBar {
public:
    // The parts of a bar, numbered by the scroll code each sends.
    enum {
        kPartNone = -1,
        kFirstArrow = SB_LINEUP,
        kSecondArrow = SB_LINEDOWN,
        kTrackBefore = SB_PAGEUP,
        kTrackAfter = SB_PAGEDOWN,
        kThumb = SB_THUMBTRACK
    };
    // Arrow and thumb looks.
    enum { kNormal = 0, kHot = 1, kPressed = 2 };

    CSkinScrollBar();

    bool IsVertical() const;
    // A part's rectangle in client coordinates (empty for a part of no length).
    CRect GetPartRect(int part);
    int HitTest(CPoint point);
    bool IsDragging() const { return m_bDragging; }
    // The vertical bar shows the wrapper's index letters; null shows none.
    void SetIndexMarkers(const CScrollIndexMarkers* markers) { m_pMarkers = markers; }

    static constexpr int kMinThumbLength = 17;
    static constexpr int kThickness = 14;

protected:
    afx_msg LRESULT OnSetScrollInfo(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetScrollInfo(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetPos(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetPos(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetRange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetRangeRedraw(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetRange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRightButton(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    int m_nMinThumbLength = kMinThumbLength;
    int m_nThickness = kThickness;  // also the length of each arrow button
    int m_nLength = 0;              // along the bar
    CPoint m_ptDragStart;
    int m_nDragStartPos = 0;
    int m_nPressedPart = kPartNone;
    bool m_bAutoRepeat = false;
    int m_nHoverPart = kPartNone;
    bool m_bPointerOutside = false;
    bool m_bMouseInside = false;
    int m_nThumbState = kNormal;
    int m_nArrowState = kNormal;
    SCROLLINFO m_si;  // the track position is -1 while no thumb drag runs
    bool m_bDragging = false;
    const CScrollIndexMarkers* m_pMarkers = nullptr;

private:
    struct Geometry {
        int arrow = 0;   // length of each arrow button
        int track = 0;   // length between the arrows
        int thumb = 0;   // thumb length, 0 when there is none
        int offset = 0;  // thumb start within the track
    };
    static constexpr UINT_PTR kRepeatTimer = 100;
    static constexpr UINT_PTR kDelayTimer = 200;

    void UpdateLength();
    Geometry Measure() const;
    // The number of scroll positions: range minus page plus one, never below 0.
    int PositionCount() const;
    CRect PartRect(const Geometry& g, int part) const;
    void InvalidatePart(int part);
    void Notify(int code, int position = 0);
    void Repeat();
    void StopRepeat();
    void FinishDrag(CPoint point);
};
