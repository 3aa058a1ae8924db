// CPCInforDlg: the small modal "program information" window: the logo, the client's version, links to the terms of
// use, the privacy policy and the open-source notices, and an update button that appears when the download host
// offers a newer version. The update runs through the update dialog, which verifies what it downloads.
#pragma once

#include <string>

#include "messaging/FCHttpRequestManager.h"
#include "ui/BaseDlg.h"
#include "ui/ImageTextButton.h"

class CPCInforDlg : public CBaseDlg, public FCHttpRequestManager {
    DECLARE_DYNAMIC(CPCInforDlg)
public:
    enum { IDD = 337 };
    enum { LINK_TERMS = 0, LINK_PRIVACY = 1, LINK_NOTICES = 2, LINK_COUNT = 3 };
    // What the version check has found, shown in a line below the links.
    enum CheckState { CHECK_RUNNING, CHECK_UP_TO_DATE, CHECK_NEWER, CHECK_FAILED };

    static constexpr UINT kUpdateButtonId = 2000;
    static constexpr int kWidth = 264;
    // The bridge pages of the terms of use and the privacy policy.
    static constexpr int kTermsPageId = 36;
    static constexpr int kPrivacyPageId = 37;

    CPCInforDlg();
    ~CPCInforDlg() override;

    // Sends the version query to the update manager's address through this dialog's own queue; returns 1.
    int RequestVersionInfo();
    // Reads the stored reply into url, description and forceupgrade; returns the version it names (empty when the
    // reply is no version document).
    std::wstring ParseVersionReply();
    // Shows the update button when the stored reply names a newer version than the client's, hides it otherwise,
    // and says which it was (a reply that names no version is a failed check).
    void CheckVersion();
    CheckState GetCheckState() const { return m_nCheckState; }
    // The line that says what the check found: running, up to date, a newer version, or failed.
    CString GetCheckText() const;
    // Runs the update dialog on the stored reply and hands over to the package it verified and staged; after a
    // failed or cancelled update the program carries on whole (main window and tray icon), with a notice.
    void RunUpgrade();

    CImageTextButton m_btnUpdate;
    CRect m_rcLinks[LINK_COUNT];
    int m_bLinkHover[LINK_COUNT] = {};
    CString m_strLinks[LINK_COUNT];
    std::string m_strReplyBody;
    std::string m_strUrl;
    std::string m_strDescription;
    std::string m_strForceUpgrade;

protected:
    BOOL OnInitDialog() override;
    void OnRequestFinished(FCHttpRequest& request) override;
    void OnRequestTimeout(FCHttpRequest& request) override;
    void OnVersionReply(FCHttpRequest& request);

    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnUpdateCommand();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    DECLARE_MESSAGE_MAP()

private:
    // Measures the captions and places the links, the check's line and the update button below them and the
    // window's height.
    void LayoutLinks();
    // A failed check: the button goes (a newer version can no longer be trusted to be there) and the line says so.
    void CheckFailed();
    void ShowCheckResult(bool newer);
    void InvalidateLink(int link);

    // The window's height, which the user cannot change: measured so that the links, and the update button while
    // it is offered, fit whatever the fonts measure. The height in use, the height without the button and with it.
    int m_nHeight = 0;
    int m_nLinksHeight = 0;
    int m_nButtonHeight = 0;
    std::wstring m_strVersion;  // the version the last reply named
    CheckState m_nCheckState = CHECK_RUNNING;
    CRect m_rcCheck;  // the line of the check's result, in client pixels
};
