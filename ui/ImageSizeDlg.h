// CImageSizeDlg: the see-through frame in which the user decides how a picture becomes the skin background. It
// shows the picture (tiled or once) in a blue frame with eight sizing handles, four buttons on its left and the
// main window's miniature on top; "적용" saves the part of the picture under the miniature as a PNG and reports it
// to the window that opened the frame, which then destroys the frame; the object deletes itself with its window.
#pragma once

#include <array>

#include "platform/windows/Afx.h"
#include "platform/gdiplus/Gdiplus.h"

class CSkinAdjustWnd;

class CImageSizeDlg : public CDialogEx {
public:
    // The hit rectangles: eight handles, four buttons, the drag area.
    enum Part {
        kTopLeft,
        kTop,
        kTopRight,
        kLeft,
        kRight,
        kBottomLeft,
        kBottom,
        kBottomRight,
        kTileButton,
        kSingleButton,
        kApplyButton,
        kCancelButton,
        kDragArea,
        kPartCount
    };
    static constexpr Gdiplus::ARGB kKeyColor = 0xFFB6B2C0;

    CImageSizeDlg(LPCWSTR picturePath, int availableWidth, int availableHeight, CWnd* pParent);
    ~CImageSizeDlg() override;

    BOOL OnInitDialog() override;
    // The PNG saved by "적용"; empty until then, and when saving failed.
    CString GetSavedPath() const { return m_strResultPath; }
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The picture drawing for a client area of the size: on the screen and for saving.
    void DrawPicture(Gdiplus::Graphics& g, int width, int height);

    Gdiplus::Bitmap* m_pPicture = nullptr;
    int m_nAvailableWidth = 0;
    int m_nAvailableHeight = 0;
    std::array<CRect, kPartCount> m_hitRects{};
    POINT m_ptLast{0, 0};
    BOOL m_bDragging = FALSE;
    std::array<BOOL, 4> m_buttonHover{};
    CSkinAdjustWnd* m_pPreview = nullptr;
    Gdiplus::ARGB m_averageColor = 0xFF000000;
    float m_fWidthScale = 1.0f;
    float m_fHeightScale = 1.0f;
    CString m_strResultPath;
    int m_bTile = 0;
    HWND m_hParentWnd = nullptr;

protected:
    void PostNcDestroy() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnCloseMessage(WPARAM, LPARAM);
    // Posted to itself when the user is done: the dialog closes once the opener has had the command.
    static constexpr UINT kCloseMessage = WM_APP + 1;
    DECLARE_MESSAGE_MAP()

private:
    void ComputeHitRects();
    void KeepPreviewInside();
    void Apply();
    void Cancel();
    void Finish(int command);
    int PartAt(CPoint point) const;
};
