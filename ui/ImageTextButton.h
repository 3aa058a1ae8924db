// CImageTextButton: the common text button of the dialogs. Its state images are built from picture files stretched
// to the button's size with fixed 2-pixel borders, so one small picture serves buttons of any size; the caption is
// drawn over them.
#pragma once

#include "ui/ImageButton.h"

class CImageTextButton : public CImageButton {
public:
    CImageTextButton();
    // Callers pass the "_n", "_r" and "_o" variants of one picture; the button has no disabled picture.
    CImageTextButton(LPCTSTR caption, LPCTSTR normalPath, LPCTSTR pressedPath, LPCTSTR hoverPath);

    // The picture in the file drawn in nine pieces into a new 32-bit ARGB bitmap of the given size: the 2-pixel
    // corners as they are, the edges and the centre stretched from a thin strip. Null for an empty path; a file
    // that cannot be read gives a see-through bitmap, so the button still shows its caption.
    static Gdiplus::Bitmap* MakeStateImage(LPCTSTR path, int width, int height);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    DECLARE_MESSAGE_MAP()

    CString m_strNormalPath;
    CString m_strPressedPath;
    CString m_strHoverPath;
    CString m_strDisabledPath;
};
