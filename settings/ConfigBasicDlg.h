// CConfigBasicDlg: the first page of the settings dialog. It shows the logged-in account and edits auto start, the
// new-message alarm and its sound (with a preview), the download folder and the chat font. Its window reads the
// user's preferences each time it opens; Apply writes them back when the settings dialog is confirmed.
#pragma once

#include <functional>

#include "platform/windows/Afx.h"
#include "platform/windows/CharFormat.h"
#include "platform/windows/ComboBox.h"

class CImageTextButton;

class CConfigBasicDlg : public CDialog {
    DECLARE_DYNAMIC(CConfigBasicDlg)
public:
    enum { IDD = 317 };
    static constexpr UINT kPreviewId = 1009;
    static constexpr UINT kFolderId = 1000;
    static constexpr UINT kFontId = 1023;

    CConfigBasicDlg();
    ~CConfigBasicDlg() override;

    BOOL PreTranslateMessage(MSG* msg) override;
    // Stores the page's values into the user's preferences and the auto-start entry.
    void Apply();
    // The account id as the account line shows it: "+82" becomes "0", and the digits are grouped with dashes.
    static CString FormatAccountId(const CString& loginId);
    // The font description of the font edit: face and size in points.
    static CString DescribeFont(const CHARFORMATW& format);

    // Lent by the settings dialog, which alone deletes it; null when none was lent.
    CBrush* m_pBackgroundBrush = nullptr;
    CEdit m_editFolder;
    CComboBox m_comboSound;
    CEdit m_editFont;
    CImageTextButton* m_pPreviewButton = nullptr;
    CImageTextButton* m_pFolderButton = nullptr;
    CImageTextButton* m_pFontButton = nullptr;
    CHARFORMATW m_chatFormat{};
    CString m_strAccountId;
    CString m_strSoundName;
    // Set when a font was chosen in the font dialog; kept for the object's life, so each later confirmation
    // tells the chat windows again.
    int m_bFontChanged = 0;

    // Plays a preview of the alarm sound; the program plays the wave file, tests record the path.
    static std::function<void(const CString& path)> s_playSound;
    // The program the auto-start entry starts: this executable; tests give other paths.
    static std::function<CString()> s_programPath;
    // Tells the user that auto start could not be switched on; tests record the text.
    static std::function<void(const CString& text, CWnd* parent)> s_showNotice;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnChangeFont();
    afx_msg void OnPreview();
    afx_msg void OnAlarmSwitch();
    afx_msg void OnSoundSwitch();
    afx_msg void OnChangeFolder();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CImageTextButton* MakeButton(LPCWSTR caption, LPCWSTR face, int size, UINT id, const CRect& rect);
    // Writes (on) or removes (off) the program's auto-start entry; false when it could not be written.
    bool WriteAutoStart(bool on);
    bool IsChecked(UINT id) const;
};
