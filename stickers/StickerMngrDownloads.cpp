// The sticker manager's network side: the web requests for the category list and the sticker lists, the file
// server's address, and the transfers of packages, shop pictures and single stickers with their events.
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/DocumentDepth.h"
#include "core/WindowUtils.h"
#include "core/MyInfo.h"
#include "core/ServiceHosts.h"
#include "core/TextConversions.h"
#include "core/UrlCoding.h"
#include "messaging/NameNumberPair.h"
#include "messaging/ServerRecord.h"
#include "messaging/SocketMDataHandler.h"
#include "messaging/TCPFileSession.h"
#include "platform/network/WinInet.h"
#include "platform/windows/WinUser.h"
#include "stickers/StickerMessages.h"
#include "stickers/StickerMngr.h"
#include "stickers/StickerShopDlg.h"

namespace {

namespace fs = std::filesystem;

const wchar_t kNotifyWndClass[] = L"VorbelStickerMngrNotify";
// The loader's whole result: lParam a CStickerMngr::tagCatalogueLoad*, freed by the receiver (or by the window's
// owner when it goes with the message still queued).
constexpr UINT kCatalogueLoaded = WM_USER + 1;
// A package's unpacking has ended: lParam a tagUnpacked*, freed the same way.
constexpr UINT kPackageUnpacked = WM_USER + 2;
// A sticker list is small; a larger reply is refused by the request.
constexpr std::size_t kMaxListBytes = 4u << 20;

std::shared_ptr<TCPFileSession> MakeFileSession() {
    return std::make_shared<TCPFileSession>();
}

bool AskFileServer(IServerListListener* listener, const std::wstring& tag, const std::wstring& countryCode, int value) {
    return CSocketMDataHandler::GetInstance().RequestServerInfo(listener, tag, countryCode, value);
}

void TellDownloadState(CStickerShopDlg* shop, int result) {
    shop->OnDownloadState(result);
}

// The port the URL names, or the scheme's.
int PortOf(const std::wstring& url) {
    std::vector<wchar_t> host(url.size() + 2, L'\0');
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host.data();
    parts.dwHostNameLength = static_cast<DWORD>(host.size());
    if (!InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) || parts.nPort == 0)
        return 80;
    return parts.nPort;
}

struct tagUnpacked {
    std::wstring name;
    bool unpacked = false;
};

bool MakeFolder(const std::wstring& folder) {
    std::error_code error;
    const fs::path path(WideToUtf8(folder));
    fs::create_directories(path, error);
    return !folder.empty() && fs::is_directory(path, error);
}

}  // namespace

std::shared_ptr<TCPFileSession> (*CStickerMngr::s_makeFileSession)() = &MakeFileSession;
bool (*CStickerMngr::s_requestServerInfo)(IServerListListener*, const std::wstring&, const std::wstring&,
                                          int) = &AskFileServer;
void (*CStickerMngr::s_tellShop)(CStickerShopDlg*, int) = &TellDownloadState;
UINT CStickerMngr::s_serverWaitMs = 30000;

CStickerMngr* CStickerMngr::GetInstance() {
    // Made on first use on the GUI thread, where its windows live.
    static CStickerMngr instance;
    return &instance;
}

CStickerMngr::CStickerMngr() {
    m_hNotifyWnd = CreateOwnedMessageWindow(kNotifyWndClass, NotifyWndProc, this);
}

CStickerMngr::~CStickerMngr() {
    EndWork();
    if (HWND wnd = m_hNotifyWnd) {
        m_hNotifyWnd = nullptr;
        SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
        DestroyWindow(wnd);
    }
    destroyEventWindow();
}

void CStickerMngr::EndWork() {
    // Workers are told to stop and joined first; what they posted before they ended is then freed unapplied.
    *m_stopUnpacking = true;
    m_loader.WaitAll(kEndWaitMs);
    m_unpacker.WaitAll(kEndWaitMs);
    m_stopUnpacking = std::make_shared<std::atomic<bool>>(false);
    if (HWND wnd = m_hNotifyWnd) {
        MSG msg;
        while (PeekMessageW(&msg, wnd, kCatalogueLoaded, kCatalogueLoaded, PM_REMOVE))
            delete reinterpret_cast<tagCatalogueLoad*>(msg.lParam);
        while (PeekMessageW(&msg, wnd, kPackageUnpacked, kPackageUnpacked, PM_REMOVE))
            delete reinterpret_cast<tagUnpacked*>(msg.lParam);
    }
    m_nUnpacking = 0;
    m_unpackingCategories.clear();
    m_waitingUnpacks.clear();
    m_pendingDocuments.clear();
    // No window is told any more; the callers' records are only freed.
    const auto freeRecord = [](tagStickerDownload* record) {
        if (record && record->userRecord && record->freeUserRecord)
            record->freeUserRecord(record->userRecord);
    };
    for (auto& [value, pending] : m_pendingServers) {
        if (m_hNotifyWnd)
            KillTimer(m_hNotifyWnd, static_cast<UINT_PTR>(value));
        for (tagStickerFileRequest& request : pending.requests)
            freeRecord(request.record.get());
    }
    m_pendingServers.clear();
    for (tagStickerFileRequest& request : m_queue)
        freeRecord(request.record.get());
    m_queue.clear();
    for (auto& [fileName, joined] : m_stickerFetches) {
        for (std::unique_ptr<tagStickerDownload>& record : joined)
            freeRecord(record.get());
    }
    m_stickerFetches.clear();
    for (auto& [session, transfer] : m_transfers) {
        transfer.session->stop();
        freeRecord(transfer.record.get());
    }
    m_transfers.clear();
    EndRequests();
    m_nCategoryListTask = 0;
    m_stickerListTasks.clear();
}

LRESULT CALLBACK CStickerMngr::NotifyWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CStickerMngr*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == kCatalogueLoaded) {
        std::unique_ptr<tagCatalogueLoad> load(reinterpret_cast<tagCatalogueLoad*>(lParam));
        if (self)
            self->OnCategoriesLoaded(std::move(load));
        return 0;
    }
    if (message == kPackageUnpacked) {
        std::unique_ptr<tagUnpacked> done(reinterpret_cast<tagUnpacked*>(lParam));
        if (self && done)
            self->OnPackageUnpacked(done->name, done->unpacked);
        return 0;
    }
    if (message == WM_TIMER && self) {
        self->OnServerInfoTimeout(static_cast<int>(wParam));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool CStickerMngr::StartCategoryLoader(const std::string& body) {
    m_strReplyBody = body;
    const HWND wnd = m_hNotifyWnd;
    const tagStickerFolders folders = Folders();
    // The worker builds a catalogue of its own and hands it over whole: the GUI thread never sees a half-filled
    // one. A reply that cannot be read still brings the built-in categories, which need nothing from the server.
    m_loader.Start([body = m_strReplyBody, folders, wnd] {
        auto load = std::make_unique<tagCatalogueLoad>();
        LoadCategories(body, folders, *load);
        if (wnd && PostMessageW(wnd, kCatalogueLoaded, 0, reinterpret_cast<LPARAM>(load.get())))
            load.release();
    });
    return true;
}

void CStickerMngr::OnCategoriesLoaded(std::unique_ptr<tagCatalogueLoad> load) {
    m_strReplyBody.clear();
    if (!load)
        return;
    if (!load->listed) {
        // The catalogue stays unloaded, so the next login asks again; what it holds stays as it is.
        for (tagStickerCategory& category : load->categories) {
            const auto same = [&](const tagStickerCategory& held) {
                return held.categoryname == category.categoryname;
            };
            if (std::none_of(m_categories.begin(), m_categories.end(), same))
                m_categories.push_back(std::move(category));
        }
        return;
    }
    m_categories = std::move(load->categories);
    m_bCategoryListLoaded = true;
    if (!load->downloads.empty())
        RequestFileServer(std::move(load->downloads), L"");
}

bool CStickerMngr::WaitForLoader(unsigned timeoutMs) {
    return m_loader.Wait(timeoutMs);
}

std::wstring CStickerMngr::CategoryListUrl() {
    return std::wstring(GetServiceHosts().stickerWeb.GetString()) + L"/sticker/getlist.php?type=category&lang=ko";
}

std::wstring CStickerMngr::StickerListUrl(const std::wstring& name) {
    return std::wstring(GetServiceHosts().stickerWeb.GetString()) + L"/sticker/getlist.php?type=sticker&categoryname=" +
           Utf8ToWide(UrlEncode(WideToUtf8(name))) + L"&lang=en";
}

namespace {

HttpRequestHeader WebRequest(const std::wstring& url) {
    HttpRequestHeader header(0);
    header.m_url = url;
    header.m_serverPort = PortOf(url);
    header.m_extraHeaders = L"Accept-Encoding: gzip\r\n";
    header.m_timeoutMs = CStickerMngr::kWebTimeoutMs;
    header.m_maxBodyBytes = kMaxListBytes;
    return header;
}

}  // namespace

bool CStickerMngr::RequestCategoryList() {
    bool asked = false;
    if (!m_bCategoryListLoaded && m_nCategoryListTask == 0 && !m_loader.IsRunning()) {
        m_nCategoryListTask = AddRequest(WebRequest(CategoryListUrl()));
        asked = true;
    }
    if (!m_pShopDlg)
        m_pShopDlg = new CStickerShopDlg(nullptr);
    return asked;
}

bool CStickerMngr::RequestStickerList(const std::wstring& name, CStickerShopDlg* pAsking) {
    if (pAsking)
        m_pWaitingShop = pAsking;
    const tagStickerCategory* category = FindCategoryByName(name);
    if (category && category->installed) {
        TellShop(CStickerShopDlg::kDownloadDone);
        return false;
    }
    // The name goes into a request line and later becomes a folder: only a plain name the catalogue lists, and
    // none of the program's own folders.
    if (!category || !IsCategoryFolderName(name)) {
        TellShop(CStickerShopDlg::kDownloadUnknownCategory);
        return false;
    }
    const int task = AddRequest(WebRequest(StickerListUrl(name)));
    m_stickerListTasks[task] = name;
    return true;
}

void CStickerMngr::ForgetShop(CStickerShopDlg* pShop) {
    if (m_pWaitingShop == pShop)
        m_pWaitingShop = nullptr;
    if (m_pShopDlg == pShop)
        m_pShopDlg = nullptr;
}

void CStickerMngr::ShowShop(CWnd* pWnd) {
    if (!m_pShopDlg)
        m_pShopDlg = new CStickerShopDlg(nullptr);
    if (m_pShopDlg->GetSafeHwnd()) {
        m_pShopDlg->SetForegroundWindow();
    } else if (!m_pShopDlg->Create(CStickerShopDlg::IDD, nullptr)) {
        return;
    }
    m_pShopDlg->CenterWindow(pWnd);
    m_pShopDlg->ShowWindow(SW_SHOW);
}

void CStickerMngr::DestroyShopDlg() {
    CStickerShopDlg* shop = m_pShopDlg;
    if (!shop)
        return;
    m_pShopDlg = nullptr;
    if (m_pWaitingShop == shop)
        m_pWaitingShop = nullptr;
    if (shop->GetSafeHwnd())
        shop->DestroyWindow();
    delete shop;
}

void CStickerMngr::TellShop(int result) {
    CStickerShopDlg* shop = m_pWaitingShop ? m_pWaitingShop : m_pShopDlg;
    m_pWaitingShop = nullptr;
    // The shop runs a message box from here, so the manager's own state is settled before it is told.
    if (shop)
        s_tellShop(shop, result);
}

void CStickerMngr::OnRequestFinished(FCHttpRequest& request) {
    const std::wstring url = request.GetHeader().m_url;
    const int task = request.GetTaskId();
    if (task == m_nCategoryListTask)
        m_nCategoryListTask = 0;
    m_stickerListTasks.erase(task);
    if (!request.IsComplete())
        return OnWebFailure(url);
    std::string body;
    request.TakeBody(body);
    OnWebReply(url, std::move(body));
}

void CStickerMngr::OnRequestTimeout(FCHttpRequest& request) {
    const int task = request.GetTaskId();
    if (task == m_nCategoryListTask)
        m_nCategoryListTask = 0;
    m_stickerListTasks.erase(task);
    OnWebFailure(request.GetHeader().m_url);
}

void CStickerMngr::OnWebReply(const std::wstring& url, std::string body) {
    if (url == CategoryListUrl()) {
        StartCategoryLoader(body);
    } else if (url.find(L"categoryname", 1) != std::wstring::npos) {
        OnStickerListReply(body);
    }
}

void CStickerMngr::OnWebFailure(const std::wstring& url) {
    // The category list is asked for again at the next login; meanwhile the built-in categories are there all the
    // same. A sticker list's shop is waiting.
    if (url == CategoryListUrl())
        StartCategoryLoader(std::string());
    else if (url.find(L"categoryname", 1) != std::wstring::npos)
        TellShop(CStickerShopDlg::kDownloadFailed);
}

void CStickerMngr::OnStickerListReply(const std::string& body) {
    if (body.find("category_not_exist") != std::string::npos)
        return TellShop(CStickerShopDlg::kDownloadUnknownCategory);
    namespace pt = boost::property_tree;
    std::string name;
    tagStickerList list;
    try {
        if (!JsonDepthWithin(body))
            return TellShop(CStickerShopDlg::kDownloadFailed);
        std::istringstream in(body);
        pt::ptree document;
        pt::read_json(in, document);
        name = document.get<std::string>("categoryname");
        list.SetCategoryName(name);
        list.SetIcon(document.get<std::string>("icon"));
        list.SetStickerFile(document.get<std::string>("stickerfile"));
        for (const auto& [key, sticker] : document.get_child("stickerlist")) {
            (void)key;
            list.captions.emplace(Utf8ToAnsi(sticker.get<std::string>("caption")),
                                  Utf8ToAnsi(sticker.get<std::string>("filename")));
        }
    } catch (const std::exception&) {
        return TellShop(CStickerShopDlg::kDownloadFailed);
    }
    const std::wstring wideName = Utf8ToWide(name);
    tagStickerCategory* category = FindCategoryByName(wideName);
    if (!category || !IsCategoryFolderName(wideName))
        return TellShop(CStickerShopDlg::kDownloadUnknownCategory);
    const std::wstring package = Utf8ToWide(list.stickerfile);
    if (!IsPlainStickerName(package))
        return TellShop(CStickerShopDlg::kDownloadFailed);
    // The list fills the category now; the document that makes it installed is written once the package unpacked.
    category->stickers.SetCategoryName(list.categoryname);
    category->stickers.SetIcon(list.icon);
    category->stickers.SetStickerFile(list.stickerfile);
    category->stickers.captions.insert(list.captions.begin(), list.captions.end());
    m_pendingDocuments[wideName] = body;

    std::vector<tagStickerFileRequest> requests(1);
    tagStickerFileRequest& download = requests.front();
    download.request.mode = TCPFileRequest::kDownloadFile;
    download.request.localFolder = PackageFolder();
    download.request.fileKey = list.stickerfile;
    download.request.localFileName = package;
    download.record = std::make_unique<tagStickerDownload>();
    download.record->kind = tagStickerDownload::kPackage;
    download.record->text = wideName;
    RequestFileServer(std::move(requests), wideName);
}

std::wstring CStickerMngr::RequestStickerDownload(const std::wstring& code, const std::wstring& fileName, HWND target,
                                                  void* userRecord, StickerRecordDeleter freeUserRecord) {
    std::vector<tagStickerFileRequest> requests(1);
    tagStickerFileRequest& download = requests.front();
    download.request.mode = TCPFileRequest::kDownloadFile;
    download.request.localFolder = StickerTempFolder();
    download.request.fileKey = WideToAnsi(fileName);
    download.request.localFileName = fileName;
    // The cache is the program's own: a file of that name is an earlier copy of the same sticker.
    download.request.replaceExisting = true;
    download.record = std::make_unique<tagStickerDownload>();
    download.record->kind = tagStickerDownload::kSticker;
    download.record->text = code;
    download.record->userRecord = userRecord;
    download.record->targetWnd = target;
    download.record->freeUserRecord = freeUserRecord;
    // A file name from a message goes into a request line and becomes a file: only a plain name is asked for, and
    // none of the hidden names the cache's partial files take.
    if (!IsPlainStickerName(fileName) || fileName.front() == L'.') {
        FailDownload(*download.record, download.request);
        return {};
    }
    // The same sticker arriving again while it is on its way waits for that transfer instead of racing it.
    const auto running = m_stickerFetches.find(fileName);
    if (running != m_stickerFetches.end()) {
        running->second.push_back(std::move(download.record));
        return {};
    }
    m_stickerFetches[fileName];
    RequestFileServer(std::move(requests), code);
    return {};
}

void CStickerMngr::RequestFileServer(std::vector<tagStickerFileRequest> requests, const std::wstring& tag) {
    const int value = m_nNextServerValue++;
    m_pendingServers[value].requests = std::move(requests);
    const std::wstring country = CMyInfo::GetInstance()->GetCountryCode().GetString();
    if (!m_hNotifyWnd || !s_requestServerInfo(this, tag, country, value)) {
        // Nobody will answer a request the server never saw.
        OnServerInfo(nullptr, tag, value);
        return;
    }
    SetTimer(m_hNotifyWnd, static_cast<UINT_PTR>(value), s_serverWaitMs, nullptr);
}

void CStickerMngr::OnServerInfoTimeout(int value) {
    OnServerInfo(nullptr, L"", value);
}

void CStickerMngr::OnServerInfo(const ServerRecord* record, const std::wstring&, int value) {
    const auto found = m_pendingServers.find(value);
    if (found == m_pendingServers.end())
        return;
    if (m_hNotifyWnd)
        KillTimer(m_hNotifyWnd, static_cast<UINT_PTR>(value));
    std::vector<tagStickerFileRequest> requests = std::move(found->second.requests);
    m_pendingServers.erase(found);
    for (tagStickerFileRequest& download : requests) {
        TCPFileRequest& request = download.request;
        // Without a sticker file server for the account's country nothing can be fetched.
        const bool known = record && !record->scHost.empty() && !record->scPort.empty();
        if (!known || !MakeFolder(request.localFolder)) {
            FailDownload(*download.record, request);
            continue;
        }
        request.host = WideToAnsi(record->scHost);
        request.port = WideToAnsi(record->scPort);
        request.dispatcher = this;
        // What a person waits for goes ahead of the shop pictures, in the order asked.
        const auto isPicture = [](const tagStickerFileRequest& queued) {
            return queued.record->kind == tagStickerDownload::kThumbnail ||
                   queued.record->kind == tagStickerDownload::kPreview;
        };
        const auto at = isPicture(download) ? m_queue.end() : std::find_if(m_queue.begin(), m_queue.end(), isPicture);
        m_queue.insert(at, std::move(download));
    }
    StartQueued();
}

void CStickerMngr::StartQueued() {
    while (m_transfers.size() < kMaxRunningTransfers && !m_queue.empty()) {
        tagStickerFileRequest next = std::move(m_queue.front());
        m_queue.pop_front();
        next.request.userData = next.record.get();
        std::shared_ptr<TCPFileSession> session = s_makeFileSession();
        if (!session || !session->start(next.request)) {
            // Telling a window may run a message box, and with it further events; the queue is settled already.
            FailDownload(*next.record, next.request);
            continue;
        }
        TCPFileSession* key = session.get();
        m_transfers[key] = tagTransfer{std::move(session), std::move(next.record), next.request};
    }
}

bool CStickerMngr::IsCurrentSession(std::uint64_t id) const {
    for (const auto& [key, transfer] : m_transfers) {
        if (transfer.session->id() == id)
            return true;
    }
    return false;
}

int CStickerMngr::ProgressPercent(std::int64_t done, std::int64_t total) {
    if (total <= 0 || done <= 0)
        return 0;
    return static_cast<int>(std::min<std::int64_t>(done * 100 / total, 100));
}

void CStickerMngr::onProgressEvent(TCPFileSession* session, const std::pair<int, int>& progress) {
    OnFileProgress(session, progress.first, progress.second);
}

void CStickerMngr::onCompletedEvent(TCPFileSession* session) {
    OnFileCompleted(session);
}

void CStickerMngr::onErrorEvent(TCPFileSession* session, const SessionErrorRecord& record) {
    OnFileError(session, record);
}

void CStickerMngr::OnFileProgress(TCPFileSession* session, std::int64_t done, std::int64_t total) {
    const auto found = m_transfers.find(session);
    if (found == m_transfers.end() || found->second.record->kind != tagStickerDownload::kPackage)
        return;
    CStickerShopDlg* shop = m_pWaitingShop ? m_pWaitingShop : m_pShopDlg;
    if (!shop)
        return;
    shop->m_nProgress = ProgressPercent(done, total);
    if (shop->GetSafeHwnd())
        shop->Invalidate(FALSE);
}

namespace {

// The file a download wrote: the session's own copy of the request names it (the name asked for may have been
// taken meanwhile); a session that keeps no copy wrote where it was asked to.
std::wstring DownloadedFile(const TCPFileSession& session, const TCPFileRequest& asked) {
    const TCPFileRequest& done = session.request();
    return done.localFolder.empty() || done.localFileName.empty() ? asked.localFolder + asked.localFileName
                                                                  : done.localFolder + done.localFileName;
}

}  // namespace

void CStickerMngr::OnFileCompleted(TCPFileSession* session) {
    const auto found = m_transfers.find(session);
    if (found == m_transfers.end())
        return;
    // Taken out of the list first: telling a window may run a message box, and with it further events.
    tagTransfer transfer = std::move(found->second);
    m_transfers.erase(found);
    StartQueued();
    tagStickerDownload& record = *transfer.record;
    const std::wstring file = DownloadedFile(*transfer.session, transfer.request);
    switch (record.kind) {
        case tagStickerDownload::kPackage:
            StartUnpack(record.text, file);
            break;
        case tagStickerDownload::kSticker:
            EndStickerFetch(record, transfer.request.localFileName, file.substr(file.rfind(L'/') + 1), true);
            break;
        default:
            // A shop picture: the shop draws it from the temporary folder when it next paints.
            if (m_pShopDlg && m_pShopDlg->GetSafeHwnd())
                m_pShopDlg->Invalidate(FALSE);
            break;
    }
}

void CStickerMngr::StartUnpack(const std::wstring& name, const std::wstring& package) {
    ++m_nUnpacking;
    // An unpack replaces the category's folder whole and clears what an earlier one left beside it: another
    // package of the category (the shop closed, opened and the download asked for again) waits for the running one.
    if (!m_unpackingCategories.insert(name).second) {
        m_waitingUnpacks[name].push_back(package);
        return;
    }
    RunUnpack(name, package);
}

void CStickerMngr::RunUnpack(const std::wstring& name, const std::wstring& package) {
    const HWND wnd = m_hNotifyWnd;
    const std::wstring folder = DownloadedStickerFolder();
    // The package comes from outside and may be large: it is unpacked off the GUI thread, and the result comes back
    // as a posted message that its receiver frees (also when the manager's window has gone by then).
    const auto unpack = [name, package, folder, stop = m_stopUnpacking] {
        auto done = std::make_unique<tagUnpacked>();
        done->name = name;
        done->unpacked = UnpackPackage(name, package, folder, stop.get());
        std::error_code ignored;
        fs::remove(fs::path(WideToUtf8(package)), ignored);
        return done;
    };
    const bool started = wnd && m_unpacker.Start([unpack, wnd] {
        std::unique_ptr<tagUnpacked> done = unpack();
        if (PostMessageW(wnd, kPackageUnpacked, 0, reinterpret_cast<LPARAM>(done.get())))
            done.release();
    });
    if (!started) {
        // No worker: the package is unpacked here rather than lost.
        std::unique_ptr<tagUnpacked> done = unpack();
        OnPackageUnpacked(done->name, done->unpacked);
    }
}

void CStickerMngr::OnPackageUnpacked(const std::wstring& name, bool unpacked) {
    if (m_nUnpacking > 0)
        --m_nUnpacking;
    unpacked = unpacked && WriteCategoryDocument(name);
    // The category's sticker list stays for a package that waits to be unpacked next.
    const auto waiting = m_waitingUnpacks.find(name);
    std::wstring next;
    if (waiting != m_waitingUnpacks.end()) {
        next = waiting->second.front();
        waiting->second.pop_front();
        if (waiting->second.empty())
            m_waitingUnpacks.erase(waiting);
    } else {
        m_unpackingCategories.erase(name);
        m_pendingDocuments.erase(name);
    }
    tagStickerCategory* category = unpacked ? FindCategoryByName(name) : nullptr;
    if (category)
        category->installed = true;
    if (!next.empty())
        RunUnpack(name, next);
    TellShop(unpacked ? CStickerShopDlg::kDownloadDone : CStickerShopDlg::kDownloadFailed);
}

void CStickerMngr::OnFileError(TCPFileSession* session, const SessionErrorRecord&) {
    const auto found = m_transfers.find(session);
    if (found == m_transfers.end())
        return;
    // A failure (the server refused, the connection broke or went silent) frees a place for the next transfer.
    tagTransfer transfer = std::move(found->second);
    m_transfers.erase(found);
    StartQueued();
    FailDownload(*transfer.record, transfer.request);
}

void CStickerMngr::FailDownload(tagStickerDownload& record, const TCPFileRequest& request) {
    switch (record.kind) {
        case tagStickerDownload::kPackage:
            // An unpack of the category that still runs writes the list when it ends.
            if (!m_unpackingCategories.count(record.text))
                m_pendingDocuments.erase(record.text);
            TellShop(CStickerShopDlg::kDownloadFailed);
            break;
        case tagStickerDownload::kSticker:
            EndStickerFetch(record, request.localFileName, AnsiToWide(request.fileKey), false);
            break;
        default:
            break;
    }
}

void CStickerMngr::DeliverSticker(tagStickerDownload& record, const std::wstring& fileName, bool ready) {
    tagStickerReadyNames names;
    names.name = record.text;
    names.number = fileName;
    const auto lParam = reinterpret_cast<LPARAM>(static_cast<NameNumberPair*>(&names));
    const HWND target = record.targetWnd;
    void* userRecord = record.userRecord;
    record.userRecord = nullptr;
    // A window that has gone cannot take its record back: the manager frees it then.
    const bool reachable = target && IsWindow(target);
    if (ready && reachable && userRecord) {
        SendMessageW(target, UWM_STICKER_READY, reinterpret_cast<WPARAM>(userRecord), lParam);
        return;
    }
    // The window may read its record during the call (to show what the message said) but the manager frees it.
    names.failedRecord = userRecord;
    if (reachable)
        SendMessageW(target, UWM_STICKER_READY, 0, lParam);
    if (userRecord && record.freeUserRecord)
        record.freeUserRecord(userRecord);
}

void CStickerMngr::EndStickerFetch(tagStickerDownload& record, const std::wstring& fetched,
                                   const std::wstring& fileName, bool ready) {
    // Taken out first: a window told may run a message box, and with it a new request for the same file.
    std::vector<std::unique_ptr<tagStickerDownload>> joined;
    const auto found = m_stickerFetches.find(fetched);
    if (found != m_stickerFetches.end()) {
        joined = std::move(found->second);
        m_stickerFetches.erase(found);
    }
    DeliverSticker(record, fileName, ready);
    for (std::unique_ptr<tagStickerDownload>& other : joined)
        DeliverSticker(*other, fileName, ready);
}

bool CStickerMngr::WriteCategoryDocument(const std::wstring& name) {
    const auto found = m_pendingDocuments.find(name);
    if (found == m_pendingDocuments.end())
        return false;
    const fs::path folder = fs::path(WideToUtf8(DownloadedStickerFolder())) / WideToUtf8(name);
    const fs::path document = folder / (WideToUtf8(name) + ".json");
    const fs::path partial = folder / ("." + WideToUtf8(name) + ".json.part");
    // Written beside and renamed, so a category is never left with half a document.
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(found->second.data(), static_cast<std::streamsize>(found->second.size()));
        if (!out.flush())
            return false;
    }
    std::error_code error;
    fs::rename(partial, document, error);
    if (error) {
        fs::remove(partial, error);
        return false;
    }
    return true;
}
