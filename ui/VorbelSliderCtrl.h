// CVorbelSliderCtrl: a horizontal slider with a label on the left, the two range ends above the track, the current
// value on the right and a thumb image. Integer or two-decimal values; every change the user makes is posted to
// the owner, which reads the position itself.
#pragma once

#include "platform/windows/Afx.h"
#include "platform/gdiplus/Gdiplus.h"

// Posted to the owner whenever a click or a drag sets the position, and once more when a drag ends;
// wParam is the slider's control id, lParam 0.
#define UWM_SLIDER_CHANGED (WM_USER + 4)

class CVorbelSliderCtrl : public CWnd {
public:
    CVorbelSliderCtrl() = default;

    // Creates the slider as a visible child; 0 without creating when the rectangle is narrower than 150 or lower
    // than 25 pixels.
    virtual BOOL CreateSlider(const RECT& rect, CWnd* parent, int id);
    // Returns the label's measured width + 10 (10 while the window does not exist).
    int SetLabel(LPCTSTR text, Gdiplus::Font* font);
    void SetLabelWidth(int width);
    void SetRange(int minimum, int maximum);
    // The float range is kept scaled by 100; the range ends and the value show two decimals.
    void SetRangeFloat(float minimum, float maximum);
    void SetPos(int position);
    void SetPosFloat(float position);
    int GetPos() const { return m_nPos; }
    float GetPosFloat() const;

    static constexpr int kMinWidth = 150;
    static constexpr int kMinHeight = 25;
    static constexpr int kThumbSize = 12;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

    BYTE m_bFloat = 0;
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nDecimals = 0;
    CString m_strMin = L"0";
    CString m_strMax = L"100";
    Gdiplus::RectF m_rcMinText;
    Gdiplus::RectF m_rcMaxText;
    int m_nPos = 0;
    Gdiplus::Rect m_rcLabel;
    Gdiplus::Rect m_rcTrack;
    Gdiplus::Rect m_rcThumb;
    Gdiplus::Rect m_rcValue;
    CString m_strLabel;
    Gdiplus::Font* m_pLabelFont = nullptr;  // the caller's
    int m_nLabelWidth = 0;
    BYTE m_bAutoLabelWidth = 1;
    BYTE m_bDragging = 0;
    int m_nID = 0;
    CWnd* m_pOwner = nullptr;

    // A value with the decimals of the range ("%d"-like with none).
    CString FormatValue(double value) const;

private:
    void Layout();
    void LayoutRangeTexts();
    void MoveThumb();
    void SetPosFromX(int x);
    void Notify();
};
