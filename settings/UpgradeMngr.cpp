#include "settings/UpgradeMngr.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <sstream>
#include <utility>

#include "core/Config.h"
#include "core/ServiceHosts.h"
#include "core/TextConversions.h"
#include "core/UrlCoding.h"
#include "core/VorbelApp.h"
#include "core/WindowUtils.h"
#include "mainwnd/FrameMessages.h"
#include "platform/system/ProgramStart.h"
#include "platform/system/Profile.h"
#include "settings/UpdatePackage.h"
#include "settings/UpgradeDlg.h"
#include "ui/InforDlg.h"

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

}  // namespace

int PortOfUrl(const CString& url) {
    const int defaultPort = url.Left(8).CompareNoCase(L"https://") == 0 ? 443 : 80;
    int start = url.Find(L"://");
    if (start < 0)
        return defaultPort;
    start += 3;
    int slash = url.Find(L'/', start);
    CString authority = slash < 0 ? url.Mid(start) : url.Mid(start, slash - start);
    int colon = authority.ReverseFind(L':');
    if (colon < 0 || authority.Find(L']', colon) >= 0)
        return defaultPort;
    int port = static_cast<int>(std::wcstol(authority.Mid(colon + 1).GetString(), nullptr, 10));
    return port > 0 && port < 65536 ? port : defaultPort;
}

namespace {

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
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    return fields;
}

}  // namespace

HttpRequestHeader MakeVersionQuery(const CString& url) {
    HttpRequestHeader header(0);
    header.m_url = url.GetString();
    header.m_serverPort = PortOfUrl(url);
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
        // The version is compared with the client's and later with the package's own, so it is read once, without
        // the blanks or line breaks a server may put around it.
        std::string version = tree.get<std::string>("root.version");
        const std::size_t first = version.find_first_not_of(" \t\r\n");
        version = first == std::string::npos ? std::string()
                                             : version.substr(first, version.find_last_not_of(" \t\r\n") - first + 1);
        return AnsiToWide(version);
    } catch (const std::exception&) {
        return {};
    }
}

bool IsNewerClientVersion(const std::wstring& serverVersion, const std::wstring& localVersion) {
    if (serverVersion.empty() || localVersion.empty())
        return false;
    const std::vector<std::wstring> server = SplitFields(serverVersion);
    const std::vector<std::wstring> local = SplitFields(localVersion);
    for (std::size_t i = 0; i < 4; ++i) {
        if (i >= server.size() || i >= local.size())
            return false;
        const long serverField = FieldValue(server[i]);
        const long localField = FieldValue(local[i]);
        if (serverField > localField)
            return true;
        if (serverField < localField)
            return false;
    }
    return false;
}

bool IsForcedUpgrade(const std::wstring& forceupgrade) {
    return forceupgrade == L"Y" || forceupgrade == L"y";
}

bool (*CUpgradeMngr::s_startProgram)(const std::wstring&, const std::vector<std::wstring>&) = nullptr;

namespace {
CUpgradeMngr* g_upgradeMngr = nullptr;
}  // namespace

CUpgradeMngr* CUpgradeMngr::GetInstance() {
    // Made on first use on the GUI thread, where its event window lives.
    if (!g_upgradeMngr)
        g_upgradeMngr = new CUpgradeMngr();
    return g_upgradeMngr;
}

void CUpgradeMngr::EndInstance() {
    delete std::exchange(g_upgradeMngr, nullptr);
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
    if (!request.IsComplete())
        return;
    std::string body;
    request.TakeBody(body);
    if (body.empty())
        return;
    m_strReplyBody = body;
    if (CompareClientVersion())
        LaunchUpgrade();
}

std::wstring CUpgradeMngr::ParseVersionReply() {
    return ::ParseVersionReply(m_strReplyBody, m_strUrl, m_strDescription, m_strForceUpgrade);
}

bool CUpgradeMngr::CompareClientVersion() {
    m_strVersion = ParseVersionReply();
    return IsNewerClientVersion(m_strVersion);
}

void CUpgradeMngr::LaunchUpgrade() {
    // One update at a time: the program information dialog may be running the same update already.
    if (CUpgradeDlg* running = CUpgradeDlg::Active()) {
        if (running->GetSafeHwnd())
            ForceForegroundWindow(running->m_hWnd);
        return;
    }
    std::wstring url = AnsiToWide(m_strUrl);
    if (url.empty())
        url = SetupDownloadUrl().GetString();
    CUpgradeDlg dlg(url, AnsiToWide(m_strDescription), AnsiToWide(m_strForceUpgrade));
    dlg.m_strDownloadFolder = theApp.m_strTempFolder.IsEmpty()
                                  ? CString(platform::GetAppDataFolder().c_str()) + L"Temp/"
                                  : theApp.m_strTempFolder;
    dlg.m_strExpectedVersion = m_strVersion;
    const INT_PTR result = dlg.RunModal();
    if (result == IDOK && dlg.DownloadSucceeded()) {
        if (!StartStagedUpgrade(dlg))
            ReportUpgradeFailure(dlg);
    } else if (dlg.DownloadStarted()) {
        ReportUpgradeFailure(dlg);
    }
}

namespace {

// The main frame, as the application wrote its handle into the profile; null when it is missing or stale.
HWND StoredMainWindow() {
    const std::wstring text = platform::GetProfileString(L"Setting", L"HWND", L"");
    if (text.empty())
        return nullptr;
    const auto value = static_cast<std::uintptr_t>(std::wcstoull(text.c_str(), nullptr, 16));
    HWND hwnd = reinterpret_cast<HWND>(value);
    return value != 0 && ::IsWindow(hwnd) ? hwnd : nullptr;
}

CString ParkedFolderOf(const CString& installRoot) {
    CString staging = CUpgradeDlg::StagingFolderOf(installRoot);
    return staging.Left(staging.GetLength() - static_cast<int>(std::wcslen(L".update-staging/"))) + L".update-old/";
}

std::filesystem::path PathOf(const CString& folder) {
    CString text = folder;
    while (text.GetLength() > 1 && text.Right(1) == L"/")
        text.Truncate(text.GetLength() - 1);
    return std::filesystem::path(std::wstring(text.GetString()));
}

}  // namespace

bool CUpgradeMngr::StartStagedUpgrade(CUpgradeDlg& dlg) {
    const CString install = dlg.m_strInstallRoot;
    const CString staging = dlg.m_strStagingFolder;
    const CString failed =
        LangText(L"lang.upgrade.install_failed", L"새 버전을 설치하지 못했습니다. 보벨을 계속 사용합니다.");
    std::error_code error;
    if (staging.IsEmpty() || install.IsEmpty()) {
        dlg.SetFailureText(failed);
        return false;
    }
    // Checked again at the last moment: a file may have been put into the folder during the download.
    if (!HoldsOnlyInstalledFiles(std::wstring(install.GetString()))) {
        std::filesystem::remove_all(PathOf(staging), error);
        dlg.SetFailureText(LangText(L"lang.upgrade.shared_folder",
                                    L"설치 폴더에 보벨이 설치하지 않은 파일이 있어 업데이트하지 않았습니다. 보벨을 "
                                    L"계속 사용합니다."));
        return false;
    }
    if (!platform::ExchangeFolders(std::wstring(staging.GetString()), std::wstring(install.GetString()))) {
        std::filesystem::remove_all(PathOf(staging), error);
        dlg.SetFailureText(failed);
        return false;
    }
    // From here the install folder holds the new version and the staging folder the running one.
    const std::wstring program = std::wstring(install.GetString()) + kProgramFileName;
    const std::vector<std::wstring> arguments{L"/Upgrade"};
    const bool started =
        s_startProgram ? s_startProgram(program, arguments) : platform::StartProgram(program, arguments);
    if (!started) {
        // Only once the running version is back in the install folder is the new one in the staging folder
        // removed; when the swap back fails, the staging folder holds the running version and is kept.
        if (!platform::ExchangeFolders(std::wstring(staging.GetString()), std::wstring(install.GetString()))) {
            dlg.SetFailureText(LangText(L"lang.upgrade.restore_failed",
                                        L"새 버전을 시작하지 못했고 이전 버전으로 되돌리지도 못했습니다. 이전 버전은 "
                                        L"설치 폴더 옆의 업데이트 폴더에 남아 있습니다."));
            return false;
        }
        std::filesystem::remove_all(PathOf(staging), error);
        dlg.SetFailureText(LangText(L"lang.upgrade.start_failed",
                                    L"새 버전을 시작하지 못해 이전 버전으로 되돌렸습니다. 보벨을 계속 사용합니다."));
        return false;
    }
    // The replaced version is parked until the new program, once this one has ended, removes it.
    // A parked folder left by an earlier update loses what that install laid down; should anything else be in it,
    // the rename fails and the replaced version simply stays in the staging folder.
    const CString parked = ParkedFolderOf(install);
    RemoveInstalledFiles(std::wstring(parked.GetString()));
    std::filesystem::rename(PathOf(staging), PathOf(parked), error);
    if (HWND frame = StoredMainWindow()) {
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutW(frame, UWM_FRAME_QUIT, QUIT_BY_UPDATER, 0, SMTO_NORMAL, 2000, &ignored);
    } else {
        AfxPostQuitMessage(0);
    }
    return true;
}

void CUpgradeMngr::RemoveReplacedVersion() {
    // Only what the replaced install laid down goes; it was checked to hold nothing else before it was swapped out.
    RemoveInstalledFiles(std::wstring(ParkedFolderOf(CString(platform::GetInstallRoot().c_str())).GetString()));
}

void CUpgradeMngr::ReportUpgradeFailure(const CUpgradeDlg& dlg) {
    HWND frame = StoredMainWindow();
    if (frame) {
        // Posted, so that it follows the hide the program information window posted before the update.
        ::PostMessageW(frame, UWM_TRAY_SHOW, 0, 0);
        ForceForegroundWindow(frame);
    }
    CString text = dlg.GetFailureText();
    if (text.IsEmpty())
        text = LangText(L"lang.upgrade.cancelled", L"업데이트를 취소했습니다. 보벨을 계속 사용합니다.");
    ShowMessageBox(text, INFOR_BTN_OK, frame ? CWnd::FromHandle(frame) : nullptr);
}
