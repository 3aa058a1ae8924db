#include "settings/UpgradeMngr.h"

// The download host serves the setup program and the version query.
const CString g_strVersionQueryUrl = L"http://download.vorbel.net/pcSetupFile.do?method=getClientInfo";
const CString g_strSetupDownloadUrl = L"http://download.vorbel.net/pcSetupFile.do?method=download";

CUpgradeMngr* CUpgradeMngr::GetInstance() {
    static CUpgradeMngr instance;
    return &instance;
}

CString CUpgradeMngr::QueryUrl() const {
    return m_strQueryUrlOverride.IsEmpty() ? g_strVersionQueryUrl : m_strQueryUrlOverride;
}

void CUpgradeMngr::RequestVersionInfo() { ++m_nQueriesSent; }
