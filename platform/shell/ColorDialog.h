// CColorDialog: the desktop's colour picker, run modally over its owner. The colour goes in and comes out as a
// COLORREF (red in the low byte).
#pragma once

#include "platform/windows/Dialog.h"

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002

class CColorDialog : public CDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    ~CColorDialog() override;

    // IDOK with a chosen colour, IDCANCEL otherwise. The owner takes no input meanwhile.
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_color; }

    DWORD m_dwFlags = 0;

private:
    COLORREF m_color = 0;
};
