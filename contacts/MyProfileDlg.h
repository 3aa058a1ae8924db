// CMyProfileDlg: the small modal dialog in which the user edits the own display name and status message and
// replaces the own profile photo through the photo editor. It sends nothing and writes nothing itself: the caller
// reads the results after an OK.
#pragma once

#include <memory>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/Afx.h"
#include "ui/BaseDlg.h"

class CImageTextButton;

class CMyProfileDlg : public CBaseDlg {
public:
    // photo: the current own photo; the dialog shows its own copy of it (null shows none).
    explicit CMyProfileDlg(Gdiplus::Bitmap* photo, CWnd* pParent = nullptr);
    ~CMyProfileDlg() override;

    // The new name, trimmed; empty when the name was not changed.
    CString GetName() const { return m_strName; }
    // The status message, trimmed; set on every OK.
    CString GetStatusMessage() const { return m_strStatusMessage; }
    // The new photo file made by the photo editor; empty when the photo was not replaced.
    CString GetPhotoPath() const { return m_strPhotoPath; }

    // The dialog's one size and its photo's place.
    static constexpr int kWidth = 264;
    static constexpr int kHeight = 168;
    static constexpr RECT kPhotoRect{10, 9, 86, 85};
    static constexpr int kNameLimit = 20;
    static constexpr int kStatusLimit = 40;

    CEdit m_editName;
    CEdit m_editStatus;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // Runs the photo editor over the dialog; the new photo's file on OK, else empty.
    CString RunPhotoEditor();

    CImageTextButton* m_pBtnOk = nullptr;
    CImageTextButton* m_pBtnCancel = nullptr;
    std::unique_ptr<Gdiplus::Image> m_pPhoto;
    CString m_strPhotoPath;
    CString m_strName;
    CString m_strStatusMessage;
};
