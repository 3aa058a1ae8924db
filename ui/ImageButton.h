// CImageButton: an owner-drawn push button drawn from up to four state images (normal, pressed, hover, disabled)
// with an optional centred caption. A click is reported to the parent only as a posted WM_COMMAND.
#pragma once

#include "platform/Afx.h"
#include "platform/Gdiplus.h"

class CImageButton : public CButton {
public:
    CImageButton() = default;
    ~CImageButton() override;

    // Stores clones of the images; without take-ownership the current images are freed first. With resize the
    // button takes the normal image's size. False when the normal image is missing or failed.
    bool SetImages(Gdiplus::Bitmap* normal, Gdiplus::Bitmap* pressed, Gdiplus::Bitmap* hover, Gdiplus::Bitmap* disabled,
                   int resize, int takeOwnership);
    // Loads the images from files and sizes the button to the normal one; false when the normal one cannot be read.
    bool LoadImages(LPCWSTR normalPath, LPCWSTR pressedPath, LPCWSTR hoverPath, LPCWSTR disabledPath);
    void FreeImages();
    // Paints this colour behind the images instead of the parent's pixels.
    void SetBackColor(Gdiplus::ARGB color);
    void SetFontName(LPCWSTR face) { m_strFontName = face ? face : L""; }
    void SetFontSize(int pixels) { m_nFontSize = pixels; }
    void SetCaption(LPCWSTR caption) { m_strCaption = caption ? caption : L""; }

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

    Gdiplus::Image* m_pNormalImage = nullptr;
    Gdiplus::Image* m_pPressedImage = nullptr;
    Gdiplus::Image* m_pHoverImage = nullptr;
    Gdiplus::Image* m_pDisabledImage = nullptr;
    int m_bHover = 0;
    int m_bPressed = 0;
    int m_nImageHeight = 0;
    int m_nImageWidth = 0;
    HCURSOR m_hHandCursor = nullptr;
    CDC m_dcBackground;
    Gdiplus::ARGB m_captionColor = 0xFF4D4A4A;
    Gdiplus::ARGB m_backColor = 0xFFFFFFFF;
    int m_bUseBackColor = 0;
    CString m_strCaption;
    CString m_strFontName;
    int m_nFontSize = 0;
    int m_bBold = 0;

protected:
    bool InReactingArea(CPoint point) const;
    void TrackHover();
    void DropBackgroundCache();

    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseHover(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    CBitmap m_backgroundBitmap;
    CBitmap* m_pOldBackgroundBitmap = nullptr;
};
