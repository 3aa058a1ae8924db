// CImageButton: an owner-drawn push button painted from up to four state images (normal, pressed, hover,
// disabled) with an optional centred caption. It tracks the mouse itself and reports a click to its parent only by
// a posted WM_COMMAND (BN_CLICKED).
#pragma once

#include "platform/windows/Afx.h"
#include "platform/gdiplus/Gdiplus.h"

class CImageButton : public CButton {
public:
    CImageButton() = default;
    ~CImageButton() override;

    // Stores clones of the given images; false (and no images) when the normal image is missing or failed. With
    // resize the button takes the normal image's size, which becomes the image size; otherwise the image size is
    // the client size. With take ownership the given images are deleted once cloned.
    bool SetImages(Gdiplus::Bitmap* normal, Gdiplus::Bitmap* pressed, Gdiplus::Bitmap* hover, Gdiplus::Bitmap* disabled,
                   int resize, int takeOwnership);
    // Loads the images from files (an empty path loads none) and sizes the button to the normal one; false when
    // the normal file cannot be read.
    bool LoadImages(LPCTSTR normalPath, LPCTSTR pressedPath, LPCTSTR hoverPath, LPCTSTR disabledPath);
    void FreeImages();
    // Paints this colour behind the images from now on instead of the parent's pixels.
    void SetBackColor(Gdiplus::ARGB color);
    // Forgets the copy of the parent's pixels and repaints, taking them afresh: for a parent that has painted
    // something else under the button (another skin, another width).
    void RefreshBackground();
    void SetFontName(LPCTSTR face) { m_strFontName = face ? face : L""; }
    void SetFontSize(int pixels) { m_nFontSize = pixels; }
    void SetFontBold(int bold) { m_bBold = bold; }
    void SetCaption(LPCTSTR caption) { m_strCaption = caption ? caption : L""; }
    void SetCaptionColor(Gdiplus::ARGB color) { m_captionColor = color; }

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

    // The colours of the caption in the pressed, hover and disabled states.
    static constexpr Gdiplus::ARGB kPressedCaptionColor = 0xFF4D4A4A;
    static constexpr Gdiplus::ARGB kHoverCaptionColor = 0xFF757575;
    static constexpr Gdiplus::ARGB kDisabledCaptionColor = 0xFFB7B7B7;

    Gdiplus::Image* m_pNormalImage = nullptr;
    Gdiplus::Image* m_pPressedImage = nullptr;
    Gdiplus::Image* m_pHoverImage = nullptr;
    Gdiplus::Image* m_pDisabledImage = nullptr;
    int m_bHover = 0;
    int m_bPressed = 0;
    // The area that reacts to the mouse and into which the images and the caption are laid out.
    int m_nImageHeight = 0;
    int m_nImageWidth = 0;
    HCURSOR m_hHandCursor = nullptr;
    // The parent's pixels under the button, copied at the first paint.
    CDC m_backgroundDC;
    CBitmap m_backgroundBitmap;
    CBitmap* m_pOldBackgroundBitmap = nullptr;
    Gdiplus::ARGB m_captionColor = 0xFF4D4A4A;
    Gdiplus::ARGB m_backColor = 0xFFFFFFFF;
    int m_bUseBackColor = 0;
    CString m_strCaption;
    CString m_strFontName;
    int m_nFontSize = 12;
    int m_bBold = 0;

protected:
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseHover(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    bool InImageArea(CPoint point) const;
    void TrackHoverAndLeave();
    void LoadHandCursor();
    void DropBackgroundCache();
    // Fills the memory DC with what lies behind the images.
    void PaintBackground(CDC& memDC, const CRect& client);
};
