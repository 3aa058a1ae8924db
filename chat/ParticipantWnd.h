// CParticipantWnd: the caption-less pop-up of a room's other members, a grid of faces four to a row under a title
// band. It fades in while the faces fly out from above into the grid, scrolls when there are more than four rows,
// and fades out and closes when it loses activation; a click closes it at once.
#pragma once

#include <string>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/Afx.h"

// One face of the pop-up.
struct tagFaceItem {
    Gdiplus::Image* picture = nullptr;  // owned copy
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::wstring name;
};

class CParticipantWnd : public CWnd {
    DECLARE_DYNAMIC(CParticipantWnd)
public:
    static constexpr int kFaceWidth = 50;
    static constexpr int kFaceHeight = 63;
    static constexpr int kFacesPerRow = 4;
    static constexpr int kTitleHeight = 25;
    static constexpr int kScrollBarWidth = 18;
    static constexpr int kMaxFlyingFaces = 16;
    static constexpr UINT kScrollBarId = 4001;
    static constexpr UINT_PTR kFadeInTimer = 1;
    static constexpr UINT_PTR kFadeOutTimer = 2;
    static constexpr UINT kFadePeriodMs = 50;
    enum State { kIdle = 0, kFadingIn = 1, kFadingOut = 2 };

    CParticipantWnd() = default;
    ~CParticipantWnd() override;

    // The window is made only through CreatePopup.
    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                CCreateContext* context = nullptr) override;
    BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, LPVOID param = nullptr) override;
    using CWnd::CreateEx;
    // Makes the pop-up at anchor (x, y) when it has at least one face; FALSE without faces.
    virtual BOOL CreatePopup(const CString& title, const int* anchor, CWnd* owner, int unused, DWORD threadId);

    // Adds a face with a copy of the picture; the caller keeps its own.
    void AddFace(Gdiplus::Image* picture, const std::wstring& name);
    // One step of the fly-in (or the grid places when idle).
    void Animate();

    const std::vector<tagFaceItem>& GetFaces() const { return m_faces; }
    BYTE GetAlpha() const { return m_alpha; }
    int GetState() const { return m_nState; }
    int GetScrollOffset() const { return m_nScrollOffset; }
    CScrollBar& GetScrollBar() { return m_scrollBar; }
    DWORD GetThreadId() const { return m_dwThreadId; }
    // Where face i (0..15) flies to: ((i mod 4) * 50, (i div 4) * 63 + 25, 50, 63).
    static const std::vector<Gdiplus::Rect>& GetTargets();

protected:
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnActivate(UINT state, CWnd* pOther, BOOL minimized);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* pBar);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void DrawFaces(Gdiplus::Graphics& g);
    int RowCount() const;
    // Moves the scroll offset, clamped to the bar's range less its page, and repaints.
    void ScrollTo(int offset);
    void ApplyOpacity(int alpha);

    BYTE m_alpha = 0;
    std::vector<tagFaceItem> m_faces;
    int m_nState = kIdle;
    int m_nScrollOffset = 0;
    CScrollBar m_scrollBar;
    DWORD m_dwThreadId = 0;
};
