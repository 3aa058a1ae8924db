// CImageTextButton: the common text button of the dialogs. Its state images are built from picture files
// stretched to the button's size with fixed 2-pixel borders, so one picture fits a button of any size.
#pragma once

#include "ui/ImageButton.h"

class CImageTextButton : public CImageButton {
public:
    CImageTextButton();
    // The "_n", "_r" and "_o" pictures of one button; no disabled picture.
    CImageTextButton(LPCWSTR caption, LPCWSTR normalPath, LPCWSTR pressedPath, LPCWSTR hoverPath);

    // A new bitmap of the client size holding the picture in nine pieces; null for an empty path.
    Gdiplus::Bitmap* MakeStateImage(const CString& path);

    CString m_strNormalPath;
    CString m_strPressedPath;
    CString m_strHoverPath;
    CString m_strDisabledPath;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    DECLARE_MESSAGE_MAP()
};
