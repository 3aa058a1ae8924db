// CCaptureWnd: a frozen picture of the whole desktop (all monitors) over which the user marks a rectangle. Outside
// the rectangle the picture is dimmed; the rectangle can be moved and its edges and corners pulled, and "전송" saves
// it as a JPEG file in the user's temp folder. The owner hears the end through UWM_CAPTURE_DONE. In picture mode
// the frozen desktop is only the backdrop of the skin picture placement dialog.
#pragma once

#include "platform/windows/Afx.h"
#include "ui/VorbelInfoTip.h"

class CImageTextButton;
class CImageSizeDlg;

class CCaptureWnd : public CWnd {
    DECLARE_DYNAMIC(CCaptureWnd)
public:
    CCaptureWnd();
    ~CCaptureWnd() override;

    // Creates the window over the virtual screen as a pop-up of the parent (the chat window asks for
    // WS_EX_TOPMOST, the skin settings dialog for none). False when the screen picture could not be taken; the
    // parent has then been told with UWM_CAPTURE_DONE 0.
    BOOL Create(CWnd* parent, DWORD exStyle = WS_EX_TOPMOST);
    // The file the last confirmation saved; empty when nothing was saved.
    CString GetCaptureFilePath() const { return m_strCaptureFile; }
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The part of the finished selection under the point (window coordinates), with a 3-pixel tolerance: 0 outside,
    // HTCLIENT inside, or one of the edge and corner codes HTLEFT ... HTBOTTOMRIGHT.
    int HitTestSelection(int x, int y) const;
    // Selection empty, no press, guides on, metrics of the virtual screen read again.
    void ResetSelection();
    // The selection as saved: a new bitmap of the full-brightness picture inside it (the caller deletes it).
    HBITMAP CopySelection() const;
    // Saves the selection as a JPEG file named by the local time (made unique within the second); the path, or
    // empty when nothing could be saved.
    CString SaveSelection();

    // How the desktop is photographed: a new 32-bit bitmap of that area of the virtual screen, null on failure.
    // Tests put a known picture in its place.
    static HBITMAP (*s_grabScreen)(const RECT& area);

    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
    int m_nScreenLeft = 0;
    int m_nScreenTop = 0;
    HBITMAP m_hScreenBitmap = nullptr;
    HBITMAP m_hDimmedBitmap = nullptr;
    CRect m_rcSelection;
    int m_bShowGuides = 1;
    int m_bSelected = 0;
    int m_bPressed = 0;
    CPoint m_ptAnchor;
    CPoint m_ptLast;
    CPoint m_ptGuide;
    int m_nDragPart = 0;
    CString m_strCaptureFile;
    CString m_strTipText;
    CImageTextButton* m_pCancelButton = nullptr;
    CImageTextButton* m_pSendButton = nullptr;
    int m_bPictureMode = 0;
    CString m_strPicturePath;
    CImageSizeDlg* m_pImageSizeDlg = nullptr;
    HWND m_hImageSizeDlg = nullptr;  // the placement dialog deletes itself with its window
    CVorbelInfoTip m_tip;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message);
    afx_msg void OnSend();
    afx_msg void OnCancelCapture();
    afx_msg LRESULT OnRaisePlacement(WPARAM, LPARAM);
    // Posted to itself in picture mode: the placement frame comes up before the frozen screen has been shown.
    static constexpr UINT kRaisePlacement = WM_APP + 1;
    DECLARE_MESSAGE_MAP()

private:
    BOOL GrabScreen();
    BOOL MakeDimmedBitmap();
    void DrawBackground(CDC* pDC, const CRect& clip);
    void DrawSelectionFrame(CDC* pDC);
    void DrawGuides(CDC* pDC);
    void ShowCaptureTip();
    void HideCaptureTip();
    void PlaceButtons();
    void HideButtons();
    void CreateButtons();
    void DeleteBitmaps();
    void NotifyOwner(WPARAM result);

    CWnd* m_pOwner = nullptr;
};
