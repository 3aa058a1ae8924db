// CInforDlg: the program's message box, a small skinned dialog with an icon, a text of a few lines and an OK
// button or OK and Cancel buttons. Its size follows the measured text.
#pragma once

#include "platform/windows/Afx.h"
#include "ui/BaseDlg.h"

class CImageTextButton;

#define INFOR_BTN_OK 0
#define INFOR_BTN_OKCANCEL 1
#define INFOR_ICON_INFO 0
#define INFOR_ICON_QUESTION 1
#define INFOR_ICON_STOP 2

class CInforDlg : public CBaseDlg {
    DECLARE_DYNAMIC(CInforDlg)
public:
    // The text is measured 215 pixels wide at most; a box is never wider than 280 pixels.
    static constexpr float kTextWidth = 215;

    CInforDlg(LPCWSTR text, int buttons, CWnd* parent, int icon);
    ~CInforDlg() override;

    // The text's size as the box lays it out, measured in its font on the screen.
    Gdiplus::SizeF MeasureText() const;

    CImageTextButton* m_pOkButton = nullptr;
    CImageTextButton* m_pCancelButton = nullptr;
    int m_nButtons = INFOR_BTN_OK;
    int m_nIcon = INFOR_ICON_INFO;
    CString m_strText;
    float m_fWidth = 0;
    float m_fHeight = 0;
    float m_fX = 0;
    float m_fY = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnPaint();
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    DECLARE_MESSAGE_MAP()

private:
    CImageTextButton* MakeButton(LPCWSTR langKey, UINT id, int x, int y);
};
