// The sticker manager: the sticker catalogue (the categories and their stickers), the lookups that find the file a
// received sticker code stands for, the requests to the sticker web host and the sticker file server (category list,
// sticker lists, packages, shop pictures, single stickers) and the sticker shop window, which the main frame closes
// at log-out and at exit.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "messaging/FCHttpRequestManager.h"
#include "messaging/IServerListListener.h"
#include "messaging/TCPFileRequest.h"
#include "messaging/TCPFileSessionEventDispatcherWin32.h"
#include "messaging/LoaderThread.h"
#include "platform/base/Win32Types.h"

class CWnd;
class CStickerShopDlg;
class TCPFileSession;
struct ServerRecord;

// A category's stickers: each caption is a sticker's full code, which begins with the category's code prefix.
struct tagStickerList {
    std::string icon;
    std::string categoryname;
    std::string stickerfile;
    std::map<std::string, std::string> captions;  // caption -> file name

    void SetIcon(const std::string& value) { icon = value; }
    void SetCategoryName(const std::string& value) { categoryname = value; }
    void SetStickerFile(const std::string& value) { stickerfile = value; }
};

// One sticker category. The texts are UTF-8.
struct tagStickerCategory {
    std::string categorytitle;
    std::string categoryname;
    std::string categoryname_Android;  // the code prefix, e.g. "(sticker_name)"
    std::string categoryprice;         // "default" marks a built-in category
    std::string categorycontent;
    std::string categorythumbnail;
    std::string categorypreview;
    bool installed = false;
    tagStickerList stickers;

    std::string GetCategoryName() const { return categoryname; }
    std::string GetCategoryCode() const { return categoryname_Android; }
    std::string GetCategoryPrice() const { return categoryprice; }
    std::string GetCategoryThumbnail() const { return categorythumbnail; }
    std::string GetCategoryPreview() const { return categorypreview; }
    tagStickerList& GetStickerList() { return stickers; }
    const tagStickerList& GetStickerList() const { return stickers; }

    void SetCategoryTitle(const std::string& value) { categorytitle = value; }
    void SetCategoryName(const std::string& value) { categoryname = value; }
    void SetCategoryCode(const std::string& value) { categoryname_Android = value; }
    void SetCategoryPrice(const std::string& value) { categoryprice = value; }
    void SetCategoryContent(const std::string& value) { categorycontent = value; }
    void SetCategoryThumbnail(const std::string& value) { categorythumbnail = value; }
    void SetCategoryPreview(const std::string& value) { categorypreview = value; }
};

// How the manager frees a caller's record that it cannot hand back (the transfer failed, or the window has gone).
using StickerRecordDeleter = void (*)(void* record);

// The user record of every sticker file transfer.
struct tagStickerDownload {
    static constexpr int kPackage = 0;    // a category's package, for the shop
    static constexpr int kThumbnail = 1;  // a category's shop thumbnail
    static constexpr int kPreview = 2;    // a category's shop preview
    static constexpr int kSticker = 3;    // one sticker file, for a chat window

    int kind = kPackage;
    std::wstring text;           // kPackage: the category name; kSticker: the sticker code
    void* userRecord = nullptr;  // kSticker: the caller's record, handed back with UWM_STICKER_READY
    HWND targetWnd = nullptr;    // kSticker: the window that asked
    StickerRecordDeleter freeUserRecord = nullptr;
};

// One transfer the manager wants made once the file server is known: the request (host and port still empty) and
// its record.
struct tagStickerFileRequest {
    TCPFileRequest request;
    std::unique_ptr<tagStickerDownload> record;
};

// The code up to and including its first ')'; empty when it has none.
std::wstring ExtractStickerCategoryCode(const std::wstring& code);
// Whether a name from a message or the catalogue may become one component of a path: only ASCII letters, digits,
// '.', '_' and '-', neither empty nor ".", and no "..".
bool IsPlainStickerName(const std::wstring& name);
// Whether a category name may become a folder of the downloaded-sticker folder: a plain name that is none of the
// program's own folders there (the sticker temporary folder "Temp", in any case, and the hidden folders an unpack
// works in, which begin with '.').
bool IsCategoryFolderName(const std::wstring& name);

class CStickerMngr : public FCHttpRequestManager,
                     public TCPFileSessionEventDispatcherWin32,
                     public IServerListListener {
public:
    static CStickerMngr* GetInstance();
    ~CStickerMngr() override;

    // Catalogue

    // Keeps the category-list reply and loads the catalogue from it on a worker thread; the result is handed to the
    // GUI thread whole (see OnCategoriesLoaded). An empty body (the web host gave no usable answer) loads only the
    // built-in categories. Returns true.
    bool StartCategoryLoader(const std::string& body);
    // The folders the loader reads, copied before it starts.
    struct tagStickerFolders {
        std::wstring builtIn, downloaded, temp;
    };
    // What one load found: the built-in categories, then the listed ones, and the shop pictures still to fetch.
    struct tagCatalogueLoad {
        std::vector<tagStickerCategory> categories;
        std::vector<tagStickerFileRequest> downloads;
        bool listed = false;  // the whole category-list reply was read
    };
    // Reads the built-in documents and the category-list reply (and the documents of downloaded categories) into
    // out; false when a document or the reply cannot be read. The built-in categories read before that stay in out;
    // nothing of the reply does, and no picture is fetched.
    static bool LoadCategories(const std::string& body, const tagStickerFolders& folders, tagCatalogueLoad& out);
    // Takes a load on the GUI thread. A whole one becomes the catalogue, which then counts as loaded, and the shop
    // pictures are asked for. One whose reply could not be read only adds the built-in categories the catalogue
    // lacks, removes nothing, and leaves the catalogue unloaded so that the next login asks again.
    void OnCategoriesLoaded(std::unique_ptr<tagCatalogueLoad> load);
    // Whether the loader is still busy; waits up to timeoutMs for it.
    bool WaitForLoader(unsigned timeoutMs);

    // The first category whose name (or code prefix) equals the given text; null when none does.
    tagStickerCategory* FindCategoryByName(const std::wstring& name);
    tagStickerCategory* FindCategoryByCode(const std::wstring& codePrefix);

    // The file on disk a sticker code stands for (a caption of an installed category), or empty.
    std::wstring FindStickerFileByCode(const std::wstring& code);
    // The file named by a received or chosen sticker: in its installed category's folder, else (for a sticker
    // fetched on its own, in this run or an earlier one) in the sticker temporary folder, as a regular file that is
    // not empty; empty when it is in neither.
    std::wstring GetStickerFilePath(const std::wstring& code, const std::wstring& fileName);

    // The folders the lookups search (each ending with '/'): the built-in one under the install root, the
    // downloaded one and its temporary folder under the application-data folder. Empty: the application's.
    std::wstring BuiltInStickerFolder() const;
    std::wstring DownloadedStickerFolder() const;
    std::wstring StickerTempFolder() const;
    // The application-data "Temp" folder, where packages are downloaded.
    std::wstring PackageFolder() const;

    // Network side

    // Asks the sticker web host for the category list unless the catalogue is loaded or a request already runs,
    // and makes the shop object when there is none; returns whether a request was made.
    bool RequestCategoryList();
    // The shop's download command: asks for the sticker list of a category that is not installed; returns
    // whether a request was made. The asking shop (the manager's own when null) hears the progress and the end of
    // the download; when no request is made it is told at once, so it never waits for nothing.
    bool RequestStickerList(const std::wstring& name, CStickerShopDlg* pAsking = nullptr);
    // A shop that goes (its destructor) is never told anything again.
    void ForgetShop(CStickerShopDlg* pShop);
    // Asks the sticker file server for one sticker file into the sticker temporary folder, where it takes its own
    // name (replacing the cache's file of that name); a request for a file already on its way joins that transfer.
    // The target window gets UWM_STICKER_READY when the transfer ends; the user record goes back with it on success
    // and is freed with freeUserRecord otherwise. Returns an empty string.
    std::wstring RequestStickerDownload(const std::wstring& code, const std::wstring& fileName, HWND target,
                                        void* userRecord, StickerRecordDeleter freeUserRecord);

    // Shows the shop centred on the window: creates its window the first time, later brings it to the front.
    void ShowShop(CWnd* pWnd);
    // Destroys the shop window when it has one, deletes it and forgets it.
    void DestroyShopDlg();
    // The end of the program: every transfer, web request, catalogue load and unpack stops and its thread is
    // joined (within kEndWaitMs), while what they use still exists; waiting windows are not told, their records are
    // freed. The manager stays usable.
    void EndWork();
    static constexpr unsigned kEndWaitMs = 5000;

    void OnRequestFinished(FCHttpRequest& request) override;
    void OnRequestTimeout(FCHttpRequest& request) override;
    // A reply of the web host that arrived whole (status 200): the category list or a category's sticker list.
    void OnWebReply(const std::wstring& url, std::string body);
    // A category's sticker list: kept until its package has unpacked, then written as the category's document.
    void OnStickerListReply(const std::string& body);
    // A web request that brought nothing usable.
    void OnWebFailure(const std::wstring& url);

    void OnServerInfo(const ServerRecord* record, const std::wstring& tag, int value) override;
    // Gives up on a server-information answer that never came; its transfers fail.
    void OnServerInfoTimeout(int value);
    // Takes the end of a package's unpacking on the GUI thread: the document is written, the category installed,
    // the shop told.
    void OnPackageUnpacked(const std::wstring& name, bool unpacked);

    void OnFileProgress(TCPFileSession* session, std::int64_t done, std::int64_t total);
    void OnFileCompleted(TCPFileSession* session);
    void OnFileError(TCPFileSession* session, const SessionErrorRecord& error);

    void onProgressEvent(TCPFileSession* session, const std::pair<int, int>& progress) override;
    void onCompletedEvent(TCPFileSession* session) override;
    void onErrorEvent(TCPFileSession* session, const SessionErrorRecord& record) override;
    // No file transfer waits for the file server's address, waits in the queue or runs, and no package unpacks.
    bool IsIdle() const {
        return m_pendingServers.empty() && m_queue.empty() && m_transfers.empty() && m_nUnpacking == 0;
    }
    // The transfers running now and those waiting for one of them to end.
    std::size_t RunningTransfers() const { return m_transfers.size(); }
    std::size_t QueuedTransfers() const { return m_queue.size(); }
    // Only the manager's own running transfers are current.
    bool IsCurrentSession(std::uint64_t id) const override;

    // The percentage of a package download: 64-bit, 0 for an unknown total, never over 100.
    static int ProgressPercent(std::int64_t done, std::int64_t total);
    // The URLs of the two web requests.
    static std::wstring CategoryListUrl();
    static std::wstring StickerListUrl(const std::wstring& name);

    // Removes what a run that ended early left in the program's own temporary folders; called at start, before any
    // transfer runs. In both folders: the hidden partial files of transfers that no running writer holds; in
    // the sticker temporary folder also the numbered copies ("name (N).ext") that earlier runs made of a cached
    // sticker or picture, whose own names are always plain. Only regular files of this user go, found without
    // following a link (the folders' own last component included); nothing else is touched.
    static void CleanTemporaryFolders(const std::wstring& stickerTemp, const std::wstring& packageFolder);

    // Unpacks a downloaded package (a gzip-compressed tar) into folder/name/, returning whether it unpacked. A
    // package comes from outside: only regular files with a plain name ("./name" counts as "name") are written
    // (other entries are skipped and the rest still written), nothing gets the executable bit, and the sizes are
    // capped as the bytes stream in. Everything is unpacked into a staging folder beside the category folder, which
    // replaces the category folder only on success; a failure leaves the previous category folder (or none) as it
    // was. Runs on any thread; the manager runs it on a worker. A stop flag that is set ends it early, as a failure.
    static bool UnpackPackage(const std::wstring& name, const std::wstring& packagePath, const std::wstring& folder,
                              const std::atomic<bool>* stop = nullptr);
    // The caps on a package: its file, one entry, all entries together, and the number of entries.
    static constexpr std::uintmax_t kMaxPackageBytes = 64u << 20;
    static constexpr std::uintmax_t kMaxEntryBytes = 16u << 20;
    static constexpr std::uintmax_t kMaxUnpackedBytes = 128u << 20;
    static constexpr std::size_t kMaxPackageEntries = 4096;
    // The most file transfers that run at once; the others wait in a queue, a shop download or a chat window's
    // sticker ahead of the shop pictures.
    static constexpr std::size_t kMaxRunningTransfers = 3;
    // Time-outs of the web requests and of the wait for the file server's address.
    static constexpr int kWebTimeoutMs = 30000;
    static UINT s_serverWaitMs;

    // How transfers are made and the file server asked for (tests replace them).
    static std::shared_ptr<TCPFileSession> (*s_makeFileSession)();
    static bool (*s_requestServerInfo)(IServerListListener* listener, const std::wstring& tag,
                                       const std::wstring& countryCode, int value);
    // How a shop hears the end of its download (CStickerShopDlg::OnDownloadState, which runs a message box).
    static void (*s_tellShop)(CStickerShopDlg* shop, int result);

    CStickerShopDlg* m_pShopDlg = nullptr;
    // The shop whose download runs, when it is not the manager's own (the main frame's modal one).
    CStickerShopDlg* m_pWaitingShop = nullptr;
    bool m_bCategoryListLoaded = false;
    std::vector<tagStickerCategory> m_categories;
    // Overrides of the folders (tests); empty means the application object's.
    std::wstring m_strBuiltInFolder;
    std::wstring m_strDownloadedFolder;
    std::wstring m_strTempFolder;
    std::wstring m_strPackageFolder;

private:
    CStickerMngr();
    // The folder of an installed category's files, or empty when its name cannot be one path component.
    std::wstring CategoryFolder(const tagStickerCategory& category) const;
    tagStickerFolders Folders() const;
    // Asks the file server's address for the transfers; they are queued when it comes.
    void RequestFileServer(std::vector<tagStickerFileRequest> requests, const std::wstring& tag);
    // Starts queued transfers while fewer than the most run.
    void StartQueued();
    // Hands a downloaded package to a worker that unpacks it, or keeps it until the category's running unpack ended.
    void StartUnpack(const std::wstring& name, const std::wstring& package);
    void RunUnpack(const std::wstring& name, const std::wstring& package);
    // A transfer that never started or ended badly: the waiting window or shop is told, the records freed.
    void FailDownload(tagStickerDownload& record, const TCPFileRequest& request);
    // Hands a single sticker's end to its window (wParam 0 on failure) and frees what the window does not keep.
    void DeliverSticker(tagStickerDownload& record, const std::wstring& fileName, bool ready);
    // Ends a sticker transfer: its own record and those of the requests that joined it.
    void EndStickerFetch(tagStickerDownload& record, const std::wstring& fetched, const std::wstring& fileName,
                         bool ready);
    void TellShop(int result);
    // Writes the kept sticker list as the document of a category whose package has unpacked.
    bool WriteCategoryDocument(const std::wstring& name);
    static LRESULT CALLBACK NotifyWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    struct tagTransfer {
        std::shared_ptr<TCPFileSession> session;
        std::unique_ptr<tagStickerDownload> record;
        TCPFileRequest request;  // as the session was started with it
    };
    struct tagPendingServer {
        std::vector<tagStickerFileRequest> requests;
    };

    HWND m_hNotifyWnd = nullptr;  // receives the loader's result and the server-wait timers
    CLoaderThread m_loader;
    std::string m_strReplyBody;                      // the category-list reply kept for the loader
    int m_nCategoryListTask = 0;                     // the running category-list request, 0 when none
    std::map<int, std::wstring> m_stickerListTasks;  // running sticker-list request -> category name
    // Sticker lists whose package is on its way: category name -> the reply, written once the package unpacked.
    std::map<std::wstring, std::string> m_pendingDocuments;
    std::map<int, tagPendingServer> m_pendingServers;  // server-information request value -> its transfers
    int m_nNextServerValue = 1;
    std::map<TCPFileSession*, tagTransfer> m_transfers;
    // Transfers whose file server is known, waiting for a free place (host and port filled in).
    std::deque<tagStickerFileRequest> m_queue;
    // Single stickers on their way, by file name: the records of later requests for the same file, which end with
    // the first request's transfer.
    std::map<std::wstring, std::vector<std::unique_ptr<tagStickerDownload>>> m_stickerFetches;
    CLoaderThread m_unpacker;
    std::shared_ptr<std::atomic<bool>> m_stopUnpacking = std::make_shared<std::atomic<bool>>(false);
    int m_nUnpacking = 0;  // packages handed to the unpacker whose result has not come back
    // Categories one of whose packages unpacks now, and their packages that wait to be unpacked one after another.
    std::set<std::wstring> m_unpackingCategories;
    std::map<std::wstring, std::deque<std::wstring>> m_waitingUnpacks;
};
