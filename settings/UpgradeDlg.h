// CUpgradeDlg: the modal update dialog. It offers the update (or starts it at once when forced), downloads the
// signed package with progress, verifies its signature, digest and version against the keys the install folder
// trusts, and unpacks it into a staging folder beside the install folder. Nothing it downloads is ever started
// here: the caller hands over to the staged folder (CUpgradeMngr::StartStagedUpgrade). When the install folder
// cannot be replaced by this user (a system package), it only tells the user to update through the package manager;
// when it holds files the install did not lay down, it says so and offers no download either.
#pragma once

#include <string>

#include "messaging/FCHttpRequestManager.h"
#include "platform/windows/ProgressCtrl.h"
#include "res/Resource.h"
#include "ui/BaseDlg.h"
#include "ui/EditCtrlEx.h"

class CImageTextButton;

class CUpgradeDlg : public CBaseDlg, public FCHttpRequestManager {
public:
    enum { IDD = IDD_UPGRADE_DLG };

    CUpgradeDlg(const std::wstring& url, const std::wstring& description, const std::wstring& forceupgrade);
    ~CUpgradeDlg() override;

    // Sends the GET of the package and returns its task id; the answer arrives at OnDownloadFinished.
    int DownloadSetup(const std::wstring& url);

    // Run with RunModal: it ends with IDOK after a finished download (DownloadSucceeded says whether the package
    // was verified and staged) and IDCANCEL after a failed one or when the user cancels.
    bool DownloadSucceeded() const { return m_bDownloadSucceeded != 0; }
    // Whether a download was started (a declined offer started none).
    bool DownloadStarted() const { return m_bDownloadStarted; }
    // Why the download was refused or failed, for the notice; empty after success or a plain cancel.
    const CString& GetFailureText() const { return m_strFailure; }
    void SetFailureText(const CString& text) { m_strFailure = text; }
    // Whether this user may replace the install folder and it holds only what the install laid down; when not, the
    // dialog offers no download.
    bool CanReplaceInstall() const { return m_bCanReplace; }

    // A download that receives fewer than s_nMinBytesPerWindow bytes in any s_nRateWindowMs (counted from its
    // start) fails with its notice, so a trickling server cannot hold a forced update open for ever. Tests shorten
    // them.
    static int s_nRateWindowMs;
    static long s_nMinBytesPerWindow;

    // The update dialog that exists now, or null: only one update runs at a time, whoever offered it.
    static CUpgradeDlg* Active() { return s_pActive; }

    // The install folder updates replace (with its trailing '/'); empty: the program's own. Tests point it at a
    // folder of their own.
    static CString s_strInstallRoot;
    // The staging folder beside an install folder that a package is unpacked into.
    static CString StagingFolderOf(const CString& installRoot);

    CString m_strDownloadFolder;  // where the package is written; set by the caller before the dialog runs
    // The version the reply named; a package that names another one is refused. Empty: any newer than the client's.
    std::wstring m_strExpectedVersion;
    CString m_strInstallRoot;    // the install folder this dialog updates, from s_strInstallRoot at construction
    CString m_strStagingFolder;  // after a successful download: the folder the verified package was unpacked into

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    void OnRequestFinished(FCHttpRequest& request) override;
    void OnReceiveProgress(FCHttpRequest& request) override;
    void OnRequestTimeout(FCHttpRequest& request) override;
    void OnDownloadFinished(FCHttpRequest& request);
    void OnDownloadProgress(FCHttpRequest& request);

    afx_msg void StartDownload();
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    DECLARE_MESSAGE_MAP()

private:
    bool IsForced() const;
    // Writes, checks and unpacks a finished download; true when the package is verified and staged.
    bool StagePackage(const std::string& body);
    void Fail(const CString& reason);
    // Ends a download that stopped or slowed to a trickle: fails it with the download notice.
    void CheckDownloadRate();

    std::wstring m_strUrl;
    std::wstring m_strDescription;
    std::wstring m_strForceUpgrade;
    int m_nTaskId = 0;
    CString m_strStatus1;
    CString m_strStatus2;
    int m_bDownloadSucceeded = 0;
    CProgressCtrl m_progress;
    CEditCtrlEx m_editDescription;
    CImageTextButton* m_pUpdateButton = nullptr;
    CImageTextButton* m_pCancelButton = nullptr;
    CBrush* m_pWhiteBrush = nullptr;
    bool m_bDownloadStarted = false;
    long m_nReceivedAtCheck = 0;  // bytes received when the rate was last checked
    bool m_bCanReplace = true;
    CString m_strFailure;
    static CUpgradeDlg* s_pActive;
};
