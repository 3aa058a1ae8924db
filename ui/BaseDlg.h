// CBaseDlg: the base of every skinned dialog. Its caption, borders, caption buttons, opacity slider and rounded
// region come from its skinned frame, its background from the skin state; it is listed among the open dialogs
// while it exists, and it offers a modal run that leaves the application's main window usable.
#pragma once

#include <string>

#include "platform/windows/Afx.h"
#include "platform/gdiplus/Gdiplus.h"
#include "ui/SkinFrame.h"

class CBaseDlg : public CDialogEx {
    DECLARE_DYNAMIC(CBaseDlg)
public:
    // Derived dialogs set the background colour, the frame's flags and the title in their own constructors.
    CBaseDlg(UINT templateId, CWnd* parent, BOOL paintClient);
    ~CBaseDlg() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Paints the dialog's background into the graphics of its client area: the skin under a white veil in the
    // skin-colour mode, otherwise the background colour.
    void DrawBackground(Gdiplus::Graphics* graphics);
    // A modal run that disables the parent window, unless that is the application's main window. The dialog's
    // end code, or -1 when its template is missing or creating it fails.
    INT_PTR RunModal();

    CSkinFrame m_skinFrame;
    std::wstring m_strTitle;
    Gdiplus::Color m_backgroundColor{0xFF000000};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // After the dialog's first client paint its frame paints only the non-client area: a frame repainted later (on
    // activation, say) would otherwise cover the painted client area with white.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HasCaption() const;

    afx_msg void OnNcPaint();
    afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg BOOL OnNcActivate(BOOL active);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnEnterSizeMove();
    afx_msg void OnExitSizeMove();
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnSkinFrameUpdate(WPARAM wParam, LPARAM lParam);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg LRESULT OnSkinRefresh(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
