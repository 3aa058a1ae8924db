#include "settings/UpgradeMngr.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <cwchar>
#include <sstream>

#include "core/ServiceHosts.h"
#include "core/TextConversions.h"
#include "core/UrlCoding.h"
#include "settings/UpgradeDlg.h"

// The download host serves the package and the version query.
CString VersionQueryUrl() {
    return GetServiceHosts().download + L"/pcSetupFile.do?method=getClientInfo";
}

CString SetupDownloadUrl() {
    return GetServiceHosts().download + L"/pcSetupFile.do?method=download";
}

namespace {

// The version query never waits longer than this for the download host.
constexpr int kVersionQueryTimeoutMs = 30000;

// The port a URL names after its host ("http://host:8080/..."), else the scheme's own.
int PortOf(const CString& url) {
    const int defaultPort = url.Left(8).CompareNoCase(L"https://") == 0 ? 443 : 80;
    int start = url.Find(L"://");
    if (start < 0) return defaultPort;
    start += 3;
    int slash = url.Find(L'/', start);
    CString authority = slash < 0 ? url.Mid(start) : url.Mid(start, slash - start);
    int colon = authority.ReverseFind(L':');
    if (colon < 0 || authority.Find(L']', colon) >= 0) return defaultPort;
    int port = static_cast<int>(std::wcstol(authority.Mid(colon + 1).GetString(), nullptr, 10));
    return port > 0 && port < 65536 ? port : defaultPort;
}

// One comma-separated field read as a decimal number the way the C library reads one: leading white space and a
// sign allowed, reading stops at the first non-digit, no digits read 0.
long FieldValue(const std::wstring& field) {
    return std::wcstol(field.c_str(), nullptr, 10);
}

std::vector<std::wstring> SplitFields(const std::wstring& text) {
    std::vector<std::wstring> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(L',', start);
        fields.push_back(text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    return fields;
}

}  // namespace

HttpRequestHeader MakeVersionQuery(const CString& url) {
    HttpRequestHeader header(0);
    header.m_url = url.GetString();
    header.m_serverPort = PortOf(url);
    // The reply is inflated only when it comes as gzip, so no other encoding is offered.
    header.m_extraHeaders = L"Content-Type: application/x-www-form-urlencoded\r\nAccept-Encoding: gzip\r\n";
    header.m_timeoutMs = kVersionQueryTimeoutMs;
    // A version reply is a few hundred bytes; anything near this is not one.
    header.m_maxBodyBytes = 64 * 1024;
    return header;
}

std::wstring ParseVersionReply(const std::string& body, std::string& url, std::string& description,
                               std::string& forceupgrade) {
    try {
        boost::property_tree::ptree tree;
        std::istringstream stream(body);
        boost::property_tree::read_xml(stream, tree);
        url = UrlDecode(tree.get<std::string>("root.url"));
        description = UrlDecode(tree.get<std::string>("root.description"));
        forceupgrade = tree.get<std::string>("root.forceupgrade");
        return AnsiToWide(tree.get<std::string>("root.version"));
    } catch (const std::exception&) {
        return {};
    }
}

bool IsNewerClientVersion(const std::wstring& serverVersion, const std::wstring& localVersion) {
    if (serverVersion.empty() || localVersion.empty()) return false;
    const std::vector<std::wstring> server = SplitFields(serverVersion);
    const std::vector<std::wstring> local = SplitFields(localVersion);
    for (std::size_t i = 0; i < 4; ++i) {
        if (i >= server.size() || i >= local.size()) return false;
        const long serverField = FieldValue(server[i]);
        const long localField = FieldValue(local[i]);
        if (serverField > localField) return true;
        if (serverField < localField) return false;
    }
    return false;
}

bool IsForcedUpgrade(const std::wstring& forceupgrade) {
    return forceupgrade == L"Y" || forceupgrade == L"y";
}

bool (*CUpgradeMngr::s_startProgram)(const std::wstring&, const std::vector<std::wstring>&) = nullptr;

CUpgradeMngr* CUpgradeMngr::GetInstance() {
    // Made on first use on the GUI thread, where its event window lives.
    static CUpgradeMngr* instance = new CUpgradeMngr();
    return instance;
}

CString CUpgradeMngr::QueryUrl() const {
    return m_strQueryUrlOverride.IsEmpty() ? VersionQueryUrl() : m_strQueryUrlOverride;
}

int CUpgradeMngr::RequestVersionInfo() {
    AddRequest(MakeVersionQuery(QueryUrl()));
    return 1;
}

void CUpgradeMngr::OnRequestFinished(FCHttpRequest& request) {
    OnVersionReply(request);
}

void CUpgradeMngr::OnVersionReply(FCHttpRequest& request) {
    if (!request.IsComplete()) return;
    std::string body;
    request.TakeBody(body);
    if (body.empty()) return;
    m_strReplyBody = body;
    if (CompareClientVersion()) LaunchUpgrade();
}

std::wstring CUpgradeMngr::ParseVersionReply() {
    return ::ParseVersionReply(m_strReplyBody, m_strUrl, m_strDescription, m_strForceUpgrade);
}

bool CUpgradeMngr::CompareClientVersion() {
    return IsNewerClientVersion(ParseVersionReply());
}

void CUpgradeMngr::LaunchUpgrade() {}

bool CUpgradeMngr::StartStagedUpgrade(CUpgradeDlg& dlg) {
    return false;
}

void CUpgradeMngr::ReportUpgradeFailure(const CUpgradeDlg& dlg) {}
