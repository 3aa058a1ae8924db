#include "settings/UpgradeDlg.h"

CUpgradeDlg::CUpgradeDlg(const std::wstring& url, const std::wstring& description, const std::wstring& forceupgrade)
    : CBaseDlg(IDD, nullptr, TRUE), m_strUrl(url), m_strDescription(description), m_strForceUpgrade(forceupgrade) {}

CUpgradeDlg::~CUpgradeDlg() = default;

int CUpgradeDlg::DownloadSetup(const std::wstring& url) {
    HttpRequestHeader header(0);
    header.m_url = url;
    m_nTaskId = AddRequest(header);
    return m_nTaskId;
}

void CUpgradeDlg::OnRequestFinished(FCHttpRequest& request) {
    OnDownloadFinished(request);
}

void CUpgradeDlg::OnReceiveProgress(FCHttpRequest& request) {
    OnDownloadProgress(request);
}

void CUpgradeDlg::OnDownloadFinished(FCHttpRequest& request) {}

void CUpgradeDlg::OnDownloadProgress(FCHttpRequest& request) {}
