// CUpgradeDlg: the modal update dialog. It offers the update (or starts it at once when forced), downloads the
// signed package with progress, verifies its signature, digest and version against the keys the install folder
// trusts, and unpacks it into a staging folder beside the install folder. Nothing it downloads is ever started
// here: the caller hands over to the staged folder (CUpgradeMngr::StartStagedUpgrade).
#pragma once

#include <string>

#include "messaging/FCHttpRequestManager.h"
#include "ui/BaseDlg.h"

class CUpgradeDlg : public CBaseDlg, public FCHttpRequestManager {
public:
    enum { IDD = 324 };

    CUpgradeDlg(const std::wstring& url, const std::wstring& description, const std::wstring& forceupgrade);
    ~CUpgradeDlg() override;

    // Sends the GET of the package and returns its task id; the answer arrives at OnDownloadFinished.
    int DownloadSetup(const std::wstring& url);
    // Run with RunModal: it ends with IDOK after a finished download (DownloadSucceeded says whether the package
    // was verified and staged) and IDCANCEL after a failed one or when the user cancels.
    bool DownloadSucceeded() const { return m_bDownloadSucceeded != 0; }
    // Whether a download was started (a cancelled offer started none).
    bool DownloadStarted() const { return m_bDownloadStarted; }
    // Why the download was refused or failed, for the notice; empty after success or a plain cancel.
    const CString& GetFailureText() const { return m_strFailure; }

    CString m_strDownloadFolder;  // where the package is written; set by the caller before the dialog runs
    // The version the reply named; a package that names another one is refused. Empty: any newer than the client's.
    std::wstring m_strExpectedVersion;
    // The install folder the package replaces (with its trailing '/'); empty: the program's own.
    CString m_strInstallRoot;
    // After a successful download: the folder the verified package was unpacked into.
    CString m_strStagingFolder;

protected:
    void OnRequestFinished(FCHttpRequest& request) override;
    void OnReceiveProgress(FCHttpRequest& request) override;
    void OnDownloadFinished(FCHttpRequest& request);
    void OnDownloadProgress(FCHttpRequest& request);

private:
    std::wstring m_strUrl;
    std::wstring m_strDescription;
    std::wstring m_strForceUpgrade;
    int m_nTaskId = 0;
    CString m_strStatus1;
    CString m_strStatus2;
    int m_bDownloadSucceeded = 0;
    bool m_bDownloadStarted = false;
    CString m_strFailure;
};
