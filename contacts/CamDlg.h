// CCamDlg: takes one webcam photo for the profile photo editor. It shows the live picture of one capture driver,
// counts down three seconds when the user takes the photo, grabs the frame into a temporary file and lets the user
// use the still picture or take another.
#pragma once

#include <memory>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/Afx.h"
#include "ui/BaseDlg.h"

class CCamDlg : public CBaseDlg {
public:
    // driverIndex: the capture driver (0 to 9) whose picture the dialog shows.
    CCamDlg(int driverIndex, CWnd* pParent);
    ~CCamDlg() override;

    // The grabbed photo's file; empty until a frame was grabbed.
    CString GetFilePath() const { return m_strFilePath; }

    // The dialog's one size.
    static constexpr int kWidth = 622;
    static constexpr int kHeight = 545;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnTakeAgainOrClose();
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    void StartPreview();
    // Stops timer 0 and lets the capture window go.
    void StopPreview();
    // Saves the current frame into a new temporary file and shows it; a frame that cannot be saved and read back
    // is no photo: the user is told and the preview comes back.
    void Grab();
    void SetButtons(LPCWSTR take, LPCWSTR close, bool shown);

    int m_nDriverIndex;
    HWND m_hCapture = nullptr;
    BOOL m_bConnected = FALSE;
    CString m_strFilePath;
    std::unique_ptr<Gdiplus::Bitmap> m_pPicture;
    int m_nCountdown = -1;
};
