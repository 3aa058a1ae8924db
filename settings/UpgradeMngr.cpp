#include "settings/UpgradeMngr.h"

#include <cwchar>

#include "core/ServiceHosts.h"

// The download host serves the setup program and the version query.
CString VersionQueryUrl() {
    return GetServiceHosts().download + L"/pcSetupFile.do?method=getClientInfo";
}

CString SetupDownloadUrl() {
    return GetServiceHosts().download + L"/pcSetupFile.do?method=download";
}

namespace {

// The port a URL names after its host ("http://host:8080/..."), or 80.
int PortOf(const CString& url) {
    int start = url.Find(L"://");
    if (start < 0) return 80;
    start += 3;
    int slash = url.Find(L'/', start);
    CString authority = slash < 0 ? url.Mid(start) : url.Mid(start, slash - start);
    int colon = authority.ReverseFind(L':');
    if (colon < 0) return 80;
    int port = static_cast<int>(std::wcstol(authority.Mid(colon + 1).GetString(), nullptr, 10));
    return port > 0 && port < 65536 ? port : 80;
}

}  // namespace

CUpgradeMngr* CUpgradeMngr::GetInstance() {
    // Made on first use on the GUI thread, where its event window lives.
    static CUpgradeMngr* instance = new CUpgradeMngr();
    return instance;
}

CString CUpgradeMngr::QueryUrl() const {
    return m_strQueryUrlOverride.IsEmpty() ? VersionQueryUrl() : m_strQueryUrlOverride;
}

void CUpgradeMngr::RequestVersionInfo() {
    HttpRequestHeader header(0);
    header.m_url = QueryUrl().GetString();
    header.m_serverPort = PortOf(QueryUrl());
    header.m_extraHeaders = L"Content-Type: application/x-www-form-urlencoded\r\nAccept-Encoding: gzip,deflate\r\n";
    AddRequest(header);
}

void CUpgradeMngr::OnRequestFinished(FCHttpRequest& request) {
    if (request.IsComplete()) request.TakeBody(m_lastAnswer);
}
