// CSkinAdjustWnd: the see-through miniature of the main window's caption, account strip, tabs and search strip
// that floats over a picture while the user places it as the skin. It is rendered once, shown with per-pixel
// alpha, and dragged by the user within the placement dialog.
#pragma once

#include "platform/windows/Afx.h"
#include "platform/gdiplus/Gdiplus.h"

class CSkinAdjustWnd : public CWnd {
public:
    CSkinAdjustWnd() = default;
    ~CSkinAdjustWnd() override;

    // Creates the visible preview, owned by the placement dialog, which also bounds where it may be dragged.
    BOOL Create(CWnd* pDialog);
    // Renders the preview and shows it with per-pixel alpha at the window's position.
    void Render();

    static constexpr int kWidth = 300;
    static constexpr int kHeight = 172;

    Gdiplus::Bitmap* m_pPhoto = nullptr;
    POINT m_ptLast{0, 0};
    BOOL m_bDragging = FALSE;
    HWND m_hBoundWnd = nullptr;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void DrawPreview(Gdiplus::Graphics& g, int w, int h);
};
