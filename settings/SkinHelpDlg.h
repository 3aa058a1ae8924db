// CSkinHelpDlg: the small guidance pop-up that stands against the right edge of the skin settings dialog, a white
// panel whose pointer aims at the dialog, with a few lines on picture skins and a sample. A click on it closes it;
// it tells the dialog and deletes itself with its window.
#pragma once

#include "platform/windows/Afx.h"
#include "platform/gdiplus/Gdiplus.h"

class CSkinHelpDlg : public CDialogEx {
public:
    // Everything painted in this colour is see-through.
    static constexpr Gdiplus::ARGB kKeyColor = 0xFFB6B2C0;

    explicit CSkinHelpDlg(CWnd* parent = nullptr);
    ~CSkinHelpDlg() override;

    BOOL OnInitDialog() override;
    // The panel's outline with the pointer on its left, whose tip is at (0, 170).
    static void MakeOutline(Gdiplus::GraphicsPath& path, int width, int height);

    HWND m_hNotifyWnd = nullptr;
    Gdiplus::Image* m_pSample = nullptr;

protected:
    void PostNcDestroy() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
