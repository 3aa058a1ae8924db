// The chat window's side of sending and receiving files: the upload and download queues, at most three sessions
// running per direction, the progress, completion and failure looks of a file bubble, and the room's announcement of
// a finished upload.
#include "chat/ChatDlg.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <fstream>

#include "bubbles/BubbleMarkup.h"
#include "chat/BubbleMessage.h"
#include "chat/ChatMessages.h"
#include "chat/LinkThumbnail.h"
#include "chat/TransferLabels.h"
#include "core/Config.h"
#include "core/ImageFiles.h"
#include "core/MyInfo.h"
#include "core/PathParts.h"
#include "core/SafeFileName.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "messaging/ServerListStore.h"
#include "messaging/SocketMDataHandler.h"
#include "messaging/SocketParsingUtil.h"
#include "messaging/TCPFileSession.h"

namespace {

constexpr int kMaxRunning = 3;
constexpr std::int64_t kMaxUploadSize = 83886080;
// Blocks of the bubble list's texts.
constexpr int kLowerLine = 1;
constexpr int kMainText = 2;

std::filesystem::path FsPath(const std::wstring& path) {
    return std::filesystem::path(WideToUtf8(path));
}

void* UserValue(int transferId) {
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(transferId));
}

int TransferIdOf(const TCPFileRequest& request) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(request.userData));
}

// The size of a file that can be opened for reading; -1 when it cannot be opened, is no regular file or is named
// by a relative path (a piece of a name cut at a '|' must not pick some file of the working folder), -2 when it
// opens but its size cannot be read.
std::int64_t ReadableFileSize(const std::wstring& path) {
    const std::filesystem::path file = FsPath(path);
    std::error_code error;
    if (path.empty() || !file.is_absolute() || !std::filesystem::is_regular_file(file, error))
        return -1;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return -1;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        return -2;
    return static_cast<std::int64_t>(size);
}

// A received file is data: whatever mode a file at that place had, it keeps no executable bit.
void DropExecutableBits(const std::wstring& path) {
    std::error_code error;
    const auto exec =
        std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec | std::filesystem::perms::others_exec;
    if (std::filesystem::exists(FsPath(path), error))
        std::filesystem::permissions(FsPath(path), exec, std::filesystem::perm_options::remove, error);
}

// A target is acceptable when it is one plain name directly inside a folder that takes no detour through "." or "..".
bool IsPlainTarget(const std::wstring& folder, const std::wstring& target) {
    if (folder.empty() || !IsPathInsideFolder(folder, target))
        return false;
    std::size_t start = 0;
    while (start < folder.size()) {
        std::size_t end = folder.find_first_of(L"/\\", start);
        if (end == std::wstring::npos)
            end = folder.size();
        const std::wstring part = folder.substr(start, end - start);
        if (part == L"." || part == L"..")
            return false;
        start = end + 1;
    }
    return true;
}

// The clock text of the last file key this process made: keys made within one tick of the server clock would be
// the same, and the second upload would overwrite the first on the file server.
std::int64_t g_lastKeyClock = 0;

std::wstring NextKeyClock() {
    const std::wstring text = CSocketMDataHandler::GetInstance().GetServerTime();
    std::int64_t clock = std::wcstoll(text.c_str(), nullptr, 10);
    clock = std::max(clock, g_lastKeyClock + 1);
    g_lastKeyClock = clock;
    return std::to_wstring(clock);
}

CString ProgressLine(const CString& label, int transferId) {
    CString line;
    line.Format(L"%s\r\n<progress width='120' height='8'/> <button href='cancel:%ld' text='%s' normal='%s' over='%s'/>",
                label.GetString(), static_cast<long>(transferId),
                EscapeBubbleText(LangText(L"lang.chatdialog.cancel")).GetString(),
                EscapeBubbleText(TransferButtonNormal()).GetString(),
                EscapeBubbleText(TransferButtonOver()).GetString());
    return line;
}

CString PictureMarkup(const std::wstring& path) {
    CString text;
    text.Format(L"<img src=\"%s\" width=\"70\" height=\"70\"/>", EscapeBubbleText(path.c_str()).GetString());
    return text;
}

// The extensions the bubble list takes for pictures.
bool IsListPictureName(const CString& name) {
    CString extension = GetFileExtension(name);
    extension.MakeLower();
    for (const wchar_t* known : {L".bmp", L".gif", L".jpg", L".jpeg", L".png", L".tif", L".ico", L".vorbelthumb"}) {
        if (extension == known)
            return true;
    }
    return false;
}

// The picture of a file bubble. The bubble list reads pictures only from the program's own folders and shows a bare
// file name (no folder) that is no picture as the icon of its type; any other source it would show as markup text.
// So a file elsewhere shows its type's icon, and a picture elsewhere the given stand-in (or the default picture).
CString FilePictureMarkup(const std::wstring& path, const std::wstring& standIn = std::wstring()) {
    if (IsBubblePictureAllowed(path.c_str()))
        return PictureMarkup(path);
    const CString name = GetPathFileName(path.c_str());
    if (!IsListPictureName(name) && !GetFileExtension(name).IsEmpty())
        return PictureMarkup(name.str());
    if (!standIn.empty())
        return PictureMarkup(standIn);
    return PictureMarkup((theApp.m_strSkinFolder + L"defult_image_file.png").str());
}

std::shared_ptr<TCPFileSession> MakeFileSession() {
    return std::make_shared<TCPFileSession>();
}

bool RequestFileServer(IServerListListener* listener, const std::wstring& tag, const std::wstring& countryCode,
                       int value) {
    return CSocketMDataHandler::GetInstance().RequestServerInfo(listener, tag, countryCode, value);
}

bool AnnounceFile(const std::wstring& room, int size, const std::wstring& name, const std::wstring& fileKey,
                  wchar_t letter, const std::wstring& ownId, const std::wstring& ownName) {
    return CSocketMDataHandler::GetInstance().SendFileMessage(room, size, name, fileKey, letter, ownId, ownName);
}

bool AnnouncePicture(const std::wstring& room, unsigned size, const std::wstring& fileKey, const std::wstring& name,
                     const std::wstring& ownId, const std::wstring& ownName) {
    return CSocketMDataHandler::GetInstance().SendImageMessage(room, size, fileKey, name, ownId, ownName);
}

}  // namespace

std::shared_ptr<TCPFileSession> (*CChatDlg::s_makeFileSession)() = &MakeFileSession;
UINT CChatDlg::s_serverWaitMs = 30000;
bool (*CChatDlg::s_requestServerInfo)(IServerListListener*, const std::wstring&, const std::wstring&,
                                      int) = &RequestFileServer;
bool (*CChatDlg::s_sendFileMessage)(const std::wstring&, int, const std::wstring&, const std::wstring&, wchar_t,
                                    const std::wstring&, const std::wstring&) = &AnnounceFile;
bool (*CChatDlg::s_sendImageMessage)(const std::wstring&, unsigned, const std::wstring&, const std::wstring&,
                                     const std::wstring&, const std::wstring&) = &AnnouncePicture;

void CChatDlg::SendFiles(const std::vector<std::wstring>& paths) {
    if (paths.empty() || IsPeerBlocked())
        return;
    bool queued = false;
    for (const std::wstring& path : paths) {
        if (path.empty())
            continue;
        const std::int64_t size = ReadableFileSize(path);
        const wchar_t* refusal = nullptr;
        if (size == -1 || size == 0)
            refusal = L"lang.chatdialog.file.minsize";
        else if (size < 0 || size > kMaxUploadSize)
            refusal = L"lang.chatdialog.file.maxsize";
        if (refusal) {
            tagBubbleMessage notice;
            notice.contentType = kContentNotice;
            notice.newSerial = 1;
            notice.secondText = LangText(refusal);
            AddBubble(notice);
            continue;
        }
        ++m_nBubbleSerial;
        SendFile(path, m_nBubbleSerial, false, false);
        queued = true;
    }
    if (queued)
        AskFileServer(L"", CMyInfo::GetInstance()->GetCountryCode().str(), 1);
}

void CChatDlg::SendTemporaryPicture(const std::wstring& path) {
    m_bSendingTemporary = true;
    SendFiles(path);
    // Still set: no upload took the picture, so nothing else will ever delete it.
    if (m_bSendingTemporary) {
        m_bSendingTemporary = false;
        std::error_code error;
        std::filesystem::remove(FsPath(path), error);
    }
}

void CChatDlg::SendFile(const std::wstring& path, int transferId, bool newId, bool serverRequest) {
    const std::wstring name = GetPathFileName(path.c_str()).str();
    const std::int64_t readable = ReadableFileSize(path);
    const int size = readable > 0 ? static_cast<int>(std::min<std::int64_t>(readable, INT32_MAX)) : 0;
    CMyInfo* me = CMyInfo::GetInstance();
    const std::wstring country = me->GetCountryCode().str();
    const std::wstring fileKey = CSocketParsingUtil::MakeMessageId(me->GetUserId().str(), country, NextKeyClock());
    if (newId)
        transferId = ++m_nBubbleSerial;

    tagChatFileTransfer record;
    record.contentType = IsImageFileName(name.c_str()) ? kContentImage : kContentFile;
    record.localPath = path;
    record.countryCode = country;
    record.transferId = transferId;
    record.request.mode = TCPFileRequest::kUploadFile;
    record.request.localFolder = GetPathFolder(path.c_str()).str();
    record.request.fileKey = WideToAnsi(fileKey);
    record.request.localFileName = name;
    record.request.size = size;
    record.request.userData = UserValue(transferId);
    record.request.dispatcher = this;
    // The thumbnail is made on the maker's worker; a file whose first bytes are no picture goes as a file at once.
    if (record.contentType == kContentImage) {
        if (DetectImageFileType(path.c_str()) >= 0 && m_thumbnailMaker.Queue(m_hWnd, transferId, path))
            record.thumbnailPending = 1;
        else
            record.contentType = kContentFile;
    }
    record.state = kTransferUpload;
    m_uploads.Append(record);

    tagBubbleMessage bubble;
    bubble.contentType = record.contentType;
    bubble.own = 1;
    bubble.mainText = FilePictureMarkup(path);
    bubble.lowerLine = ProgressLine(MakeSizeLabel(name.c_str(), size), transferId);
    bubble.senderId = me->GetUserId();
    AddBubble(bubble);
    StoreTransferText(transferId, {fileKey, me->GetName().str(), path, L"", size, kTransferUpload, record.contentType});
    if (m_bSendingTemporary) {
        m_temporaryUploads[transferId] = path;
        m_bSendingTemporary = false;
    }
    if (serverRequest)
        AskFileServer(fileKey, country, 1);
}

LRESULT CChatDlg::OnThumbnailMade(WPARAM wParam, LPARAM) {
    const std::unique_ptr<tagThumbnailMade> made(reinterpret_cast<tagThumbnailMade*>(wParam));
    if (made)
        TakeThumbnail(*made);
    return 0;
}

void CChatDlg::TakeThumbnail(const tagThumbnailMade& made) {
    // Found again by id: a cancelled or failed upload is gone, and the thumbnail with it.
    tagChatFileTransfer* record = m_uploads.FindBySerial(made.transferId);
    if (!record || !record->thumbnailPending || record->localPath != made.path || record->session)
        return;
    record->thumbnailPending = 0;
    const int transferId = record->transferId;
    if (!made.jpeg.empty()) {
        const std::wstring thumbnailFile = SaveThumbnailFile(made.jpeg).str();
        TCPFileRequest& thumbnail = record->thumbnailRequest;
        thumbnail.mode = TCPFileRequest::kUploadMemory;
        thumbnail.localFolder = record->request.localFolder;
        thumbnail.localFileName = record->request.localFileName;
        thumbnail.fileKey = "T_" + record->request.fileKey;
        thumbnail.size = static_cast<int>(made.jpeg.size());
        thumbnail.memoryBlock = std::make_shared<std::vector<char>>(made.jpeg.begin(), made.jpeg.end());
        thumbnail.dispatcher = this;
        thumbnail.host = record->request.host;
        thumbnail.port = record->request.port;
        if (!thumbnailFile.empty() && !IsBubblePictureAllowed(made.path.c_str()))
            m_wndBubbleList.SetItemText(m_wndBubbleList.FindItemIndex(transferId), kMainText,
                                        FilePictureMarkup(made.path, thumbnailFile).GetString(), 1);
    } else {
        // No thumbnail: the picture goes as a file, and its stored text says so.
        record->contentType = kContentFile;
        const tagChatTransferText old = ParseTransferText(transferId);
        StoreTransferText(transferId,
                          {old.fileKey, old.name, old.path, old.extension, old.size, old.state, kContentFile});
    }
    // It waited only for the thumbnail when its server is known already.
    if (!record->request.host.empty())
        StartQueuedUploads();
}

void CChatDlg::StartDownload(int state, int contentType, const std::wstring& target, const std::wstring& fileKey,
                             int size, int transferId, int openWhenDone) {
    tagChatFileTransfer record;
    record.contentType = contentType;
    record.state = state;
    record.localPath = target;
    record.countryCode = CSocketParsingUtil::ExtractAtSegment(fileKey);
    record.transferId = transferId;
    record.openWhenDone = openWhenDone;
    record.request.mode = TCPFileRequest::kDownloadFile;
    record.request.localFolder = GetPathFolder(target.c_str()).str();
    record.request.localFileName = GetPathFileName(target.c_str()).str();
    record.request.fileKey = WideToAnsi(fileKey);
    record.request.size = size;
    record.request.userData = UserValue(transferId);
    record.request.dispatcher = this;
    // Whoever asked, the file lands under the one plain name in the folder it names, or nowhere.
    if (!IsPlainTarget(record.request.localFolder, target)) {
        FailDownloadStart(record);
        return;
    }
    m_downloads.Append(record);
    if (state == kTransferDownload) {
        const int index = m_wndBubbleList.FindItemIndex(transferId);
        const CString label = MakeSizeLabel(JoinFileName(record.request.localFileName.c_str(), CString()), size);
        m_wndBubbleList.SetItemText(index, kLowerLine, ProgressLine(label, transferId).GetString(), 0);
        StoreTransferText(transferId, {fileKey, L"", target, L"", size, state, contentType});
    }
    AskFileServer(fileKey, record.countryCode, 0);
}

void CChatDlg::AskFileServer(const std::wstring& tag, const std::wstring& countryCode, int value) {
    if (!s_requestServerInfo(this, tag, countryCode, value)) {
        AnswerServerInfo(value, false);
        return;
    }
    // The messaging server may never answer; what waits for it then fails with its retry button. A later question
    // restarts the wait: its answer serves every record of the direction.
    SetTimer(value != 0 ? kChatUploadServerTimer : kChatDownloadServerTimer, s_serverWaitMs, nullptr);
}

void CChatDlg::OnServerWaitOver(UINT_PTR timer) {
    KillTimer(timer);
    AnswerServerInfo(timer == kChatUploadServerTimer ? 1 : 0, false);
}

void CChatDlg::OnServerInfo(const ServerRecord*, const std::wstring&, int value) {
    KillTimer(value != 0 ? kChatUploadServerTimer : kChatDownloadServerTimer);
    AnswerServerInfo(value, true);
}

void CChatDlg::AnswerServerInfo(int value, bool reachable) {
    const bool uploads = value != 0;
    CChatTransferList& list = uploads ? m_uploads : m_downloads;
    for (tagChatFileTransfer& record : list) {
        if (record.session || record.failedToStart)
            continue;
        if (!reachable) {
            // Asked for nothing, nothing will answer: only records that already know their server can still run.
            if (record.request.host.empty()) {
                if (uploads)
                    FailUploadStart(record);
                else
                    FailDownloadStart(record);
            }
            continue;
        }
        const ServerRecord* server = ServerListStore::GetInstance().Find(record.countryCode);
        if (!server || server->msgHost.empty()) {
            if (uploads)
                FailUploadStart(record);
            else
                FailDownloadStart(record);
            continue;
        }
        record.request.host = record.thumbnailRequest.host = WideToAnsi(server->msgHost);
        record.request.port = record.thumbnailRequest.port = WideToAnsi(server->msgPort);
        if (record.thumbnailPending)
            continue;
        if (uploads && m_nUploading < kMaxRunning)
            StartUploadRecord(record);
        else if (!uploads && m_nDownloading < kMaxRunning)
            StartDownloadRecord(record);
    }
    if (uploads)
        PurgeFailedUploads();
    else
        PurgeFailedDownloads();
}

bool CChatDlg::StartUploadRecord(tagChatFileTransfer& record) {
    if (m_nUploading >= kMaxRunning)
        return false;
    if (record.contentType == kContentImage && record.thumbnailRequest.memoryBlock) {
        record.thumbnailSession = s_makeFileSession();
        // The picture does not wait for a thumbnail that never began.
        if (!record.thumbnailSession->start(record.thumbnailRequest))
            m_endedParts.insert(record.thumbnailSession.get());
    }
    record.session = s_makeFileSession();
    if (record.session->start(record.request)) {
        ++m_nUploading;
        return true;
    }
    record.session.reset();
    FailUploadStart(record);
    return true;
}

bool CChatDlg::StartDownloadRecord(tagChatFileTransfer& record) {
    if (m_nDownloading >= kMaxRunning)
        return false;
    record.session = s_makeFileSession();
    if (record.session->start(record.request)) {
        ++m_nDownloading;
        return true;
    }
    record.session.reset();
    FailDownloadStart(record);
    return true;
}

void CChatDlg::FailUploadStart(tagChatFileTransfer& record) {
    const tagChatTransferText old = ParseTransferText(record.transferId);
    StoreTransferText(record.transferId, {AnsiToWide(record.request.fileKey), old.name, record.localPath, L"",
                                          record.request.size, record.state, record.contentType});
    ShowTransferFailed(record.transferId, record.localPath, L"", record.request.size, record.state, record.contentType);
    record.failedToStart = 1;
}

void CChatDlg::FailDownloadStart(tagChatFileTransfer& record) {
    if (record.state == kTransferDownload) {
        const tagChatTransferText old = ParseTransferText(record.transferId);
        StoreTransferText(record.transferId, {AnsiToWide(record.request.fileKey), old.name, record.localPath, L"",
                                              record.request.size, record.state, record.contentType});
        ShowTransferFailed(record.transferId, record.localPath, L"", record.request.size, record.state,
                           record.contentType);
    }
    record.failedToStart = 1;
}

void CChatDlg::StartQueuedUploads() {
    for (tagChatFileTransfer& record : m_uploads) {
        if (record.session || record.failedToStart || record.request.host.empty() || record.thumbnailPending)
            continue;
        if (!StartUploadRecord(record))
            break;
    }
    PurgeFailedUploads();
}

void CChatDlg::StartQueuedDownloads() {
    for (tagChatFileTransfer& record : m_downloads) {
        if (record.session || record.failedToStart || record.request.host.empty())
            continue;
        if (!StartDownloadRecord(record))
            break;
    }
    PurgeFailedDownloads();
}

tagChatTransferText CChatDlg::ParseTransferText(int serial) const {
    return m_files.Get(serial);
}

void CChatDlg::StoreTransferText(int serial, const tagChatTransferText& fields) {
    m_files.Set(serial, fields);
    m_wndBubbleList.SetItemData(serial, FormatTransferText(fields));
}

bool CChatDlg::FindTransferBySession(const TCPFileSession* session) const {
    if (!session)
        return false;
    for (const tagChatFileTransfer& record : m_uploads) {
        if (record.session.get() == session || record.thumbnailSession.get() == session)
            return true;
    }
    for (const tagChatFileTransfer& record : m_downloads) {
        if (record.session.get() == session)
            return true;
    }
    return false;
}

bool CChatDlg::IsProgressState(const TCPFileSession* session) const {
    return m_uploads.IsProgressSession(session) || m_downloads.IsProgressSession(session);
}

bool CChatDlg::IsCurrentSession(std::uint64_t sessionId) const {
    if (sessionId == 0)
        return false;
    for (const CChatTransferList* list : {&m_uploads, &m_downloads}) {
        for (const tagChatFileTransfer& record : *list) {
            if ((record.session && record.session->id() == sessionId) ||
                (record.thumbnailSession && record.thumbnailSession->id() == sessionId))
                return true;
        }
    }
    return false;
}

void CChatDlg::PurgeFailedDownloads() {
    m_downloads.PurgeFailed();
}

void CChatDlg::PurgeFailedUploads() {
    for (tagChatFileTransfer& record : m_uploads) {
        if (!record.failedToStart)
            continue;
        m_endedParts.erase(record.session.get());
        m_endedParts.erase(record.thumbnailSession.get());
    }
    m_uploads.PurgeFailed();
}

void CChatDlg::EndUpload(tagChatFileTransfer* record) {
    for (const std::shared_ptr<TCPFileSession>& session : {record->session, record->thumbnailSession}) {
        if (session) {
            session->stop();
            m_endedParts.erase(session.get());
        }
    }
    if (record->session && m_nUploading > 0)
        --m_nUploading;
    m_uploads.Remove(record);
}

void CChatDlg::EndDownload(tagChatFileTransfer* record) {
    // A download that broke off, was cancelled or whose window went leaves nothing in its folder: the session
    // removes the temporary file it wrote, and the target name was never touched.
    if (record->session) {
        record->session->stop();
        if (m_nDownloading > 0)
            --m_nDownloading;
    }
    m_downloads.Remove(record);
}

// A picture made only to be sent (a clipboard picture, a capture) stays while its bubble can still send it again:
// it goes once it was sent, when its bubble is deleted, or with the window.
void CChatDlg::ReleaseTemporaryPicture(int transferId) {
    const auto found = m_temporaryUploads.find(transferId);
    if (found == m_temporaryUploads.end())
        return;
    std::error_code error;
    std::filesystem::remove(FsPath(found->second), error);
    m_temporaryUploads.erase(found);
}

void CChatDlg::StopTransfers() {
    while (!m_uploads.empty())
        EndUpload(&*m_uploads.begin());
    while (!m_downloads.empty())
        EndDownload(&*m_downloads.begin());
    m_nUploading = m_nDownloading = 0;
    m_endedParts.clear();
    while (!m_temporaryUploads.empty())
        ReleaseTemporaryPicture(m_temporaryUploads.begin()->first);
}

void CChatDlg::CancelTransfer(int transferId, long state) {
    const bool upload = state == kTransferUpload || state == kTransferUploadOther;
    // The running transfer of that bubble first; else the one still waiting for its server or a slot. A picture's
    // thumbnail download has the same id and is no file download.
    tagChatFileTransfer* record = nullptr;
    for (bool started : {true, false}) {
        for (tagChatFileTransfer& candidate : upload ? m_uploads : m_downloads) {
            if (!record && candidate.transferId == transferId && (candidate.session != nullptr) == started &&
                (upload || candidate.state == kTransferDownload))
                record = &candidate;
        }
    }
    if (record) {
        m_wndBubbleList.SetItemProgress(m_wndBubbleList.FindItemIndex(transferId), 0);
        if (upload) {
            EndUpload(record);
            StartQueuedUploads();
        } else {
            EndDownload(record);
            StartQueuedDownloads();
        }
    }
    const tagChatTransferText fields = ParseTransferText(transferId);
    ShowTransferFailed(transferId, fields.path, fields.extension, fields.size, fields.state, fields.contentType);
}

void CChatDlg::ShowTransferFailed(int transferId, const std::wstring& path, const std::wstring& extension, int size,
                                  int state, int contentType) {
    const CString retry = EscapeBubbleText(LangText(L"lang.chatdialog.retry"));
    const CString normal = EscapeBubbleText(TransferButtonNormal());
    const CString over = EscapeBubbleText(TransferButtonOver());
    const CString name = GetPathFileName(path.c_str());
    CString line;
    if (state == kTransferDownload) {
        const CString label = contentType == kContentAudio
                                  ? MakeDurationLabel(JoinFileName(name, extension.c_str()), size)
                                  : MakeSizeLabel(name, size);
        line.Format(L"%s\r\n<button href='file_retry:%ld' text='%s' normal='%s' over='%s'/>", label.GetString(),
                    static_cast<long>(transferId), retry.GetString(), normal.GetString(), over.GetString());
    } else if (state == kTransferUpload) {
        const CString label = MakeSizeLabel(JoinFileName(name, extension.c_str()), size);
        const CString remove = EscapeBubbleText(LangText(L"lang.chatdialog.delete"));
        line.Format(
            L"%s\r\n<button href=\"file_retry:%ld\" text=\"%s\" normal=\"%s\" over=\"%s\"/> "
            L"<button href=\"file_delete:%ld\" text=\"%s\" normal=\"%s\" over=\"%s\"/>",
            label.GetString(), static_cast<long>(transferId), retry.GetString(), normal.GetString(), over.GetString(),
            static_cast<long>(transferId), remove.GetString(), normal.GetString(), over.GetString());
    } else {
        return;
    }
    m_wndBubbleList.SetItemText(m_wndBubbleList.FindItemIndex(transferId), kLowerLine, line.GetString(), 0);
}

void CChatDlg::ShowUploadFailed(int transferId) {
    const tagChatTransferText fields = ParseTransferText(transferId);
    ShowTransferFailed(transferId, fields.path, fields.extension, fields.size, fields.state, fields.contentType);
}

void CChatDlg::onProgressEvent(TCPFileSession* session, const std::pair<int, int>& progress) {
    if (!FindTransferBySession(session) || progress.first <= 0 || progress.second <= 0 || !IsProgressState(session))
        return;
    // A progress session is the first session of its record, whose user value is the transfer id.
    const tagChatFileTransfer* record = m_uploads.FindBySession(session);
    if (!record)
        record = m_downloads.FindBySession(session);
    if (!record || TransferIdOf(record->request) == 0)
        return;
    const double percent = static_cast<double>(progress.first) / progress.second * 100.0;
    const int value = static_cast<int>(std::min(percent, 100.0));
    m_wndBubbleList.SetItemProgress(m_wndBubbleList.FindItemIndex(record->transferId), value);
}

void CChatDlg::onCompletedEvent(TCPFileSession* session) {
    if (!FindTransferBySession(session))
        return;
    if (tagChatFileTransfer* download = m_downloads.FindBySession(session)) {
        CompleteDownload(download);
        return;
    }
    tagChatFileTransfer* upload = m_uploads.FindBySession(session);
    if (!upload)
        return;
    if (upload->thumbnailSession) {
        // Only a reported end counts: a session that failed is also past its transfer, and its error is on its way.
        m_endedParts.insert(session);
        // The other session's end finishes the picture.
        if (m_endedParts.count(upload->session.get()) == 0 || m_endedParts.count(upload->thumbnailSession.get()) == 0)
            return;
    }
    CompleteUpload(upload);
}

void CChatDlg::CompleteUpload(tagChatFileTransfer* record) {
    const int transferId = record->transferId;
    const std::wstring name = record->request.localFileName;
    const std::wstring fileKey = AnsiToWide(record->request.fileKey);
    const int size = record->request.size;
    const bool picture = record->contentType == kContentImage;
    std::wstring ownId, ownName;
    if (m_bGroupRoom) {
        ownId = CMyInfo::GetInstance()->GetUserId().str();
        ownName = CMyInfo::GetInstance()->GetName().str();
    }
    EndUpload(record);
    ReleaseTemporaryPicture(transferId);
    const bool told = picture
                          ? s_sendImageMessage(m_strRoomId, static_cast<unsigned>(size), fileKey, name, ownId, ownName)
                          : s_sendFileMessage(m_strRoomId, size, name, fileKey, L'F', ownId, ownName);
    const CString label = MakeSizeLabel(name.c_str(), size);
    if (told)
        m_wndBubbleList.SetItemText(m_wndBubbleList.FindItemIndex(transferId), kLowerLine, label.GetString(), 0);
    else
        MarkUnsent(transferId, label);
    StartQueuedUploads();
}

void CChatDlg::CompleteDownload(tagChatFileTransfer* record) {
    const int transferId = record->transferId;
    const int index = m_wndBubbleList.FindItemIndex(transferId);
    // The name the file really took: another file may have taken the one asked for while this one arrived.
    const TCPFileRequest& done = record->session ? record->session->request() : record->request;
    const std::wstring folder = done.localFolder;
    const std::wstring name = done.localFileName;
    const std::wstring path = folder + name;
    const int letter = record->contentType;
    const int state = record->state;
    const bool open = record->openWhenDone == 1;
    DropExecutableBits(path);
    if (state == kTransferThumbnail) {
        CString text;
        if (letter == kContentMap)
            text = PictureMarkup(path);
        else
            text.Format(L"<img src=\"%s\" width=\"70\" height=\"70\" href=\"view:%ld\"/>",
                        EscapeBubbleText(path.c_str()).GetString(), static_cast<long>(transferId));
        m_wndBubbleList.SetItemText(index, kMainText, text.GetString(), 1);
        EndDownload(record);
        StartQueuedDownloads();
        return;
    }

    const tagChatTransferText old = ParseTransferText(transferId);
    // The size the file server announced is what arrived on disk.
    std::int64_t size = ReadableFileSize(path);
    if (size < 0)
        size = record->request.size;
    if (letter == kContentAudio)
        size = old.size;
    const CString label =
        letter == kContentAudio ? MakeDurationLabel(name.c_str(), old.size) : MakeSizeLabel(name.c_str(), size);
    const CString target = EscapeBubbleText(path.c_str());
    const CString normal = EscapeBubbleText(TransferButtonNormal());
    const CString over = EscapeBubbleText(TransferButtonOver());
    CString line;
    line.Format(
        L"%s\r\n<button href=\"open:%s\" text=\"%s\" normal=\"%s\" over=\"%s\"/> "
        L"<button href=\"folder:%s\" text=\"%s\" normal=\"%s\" over=\"%s\"/>",
        label.GetString(), target.GetString(), EscapeBubbleText(LangText(L"lang.chatdialog.open")).GetString(),
        normal.GetString(), over.GetString(), target.GetString(),
        EscapeBubbleText(LangText(L"lang.chatdialog.folder")).GetString(), normal.GetString(), over.GetString());
    m_wndBubbleList.SetItemText(index, kLowerLine, line.GetString(), 1);
    // A video keeps its thumbnail, and so does a picture the list cannot read where it was saved.
    const bool readable = IsBubblePictureAllowed(path.c_str()) || !IsListPictureName(name.c_str());
    if (old.contentType != kContentVideo && readable)
        m_wndBubbleList.SetItemText(index, kMainText, FilePictureMarkup(path).GetString(), 1);
    StoreTransferText(transferId, {L"", old.name, path, L"", static_cast<long>(size), state, letter});
    EndDownload(record);
    StartQueuedDownloads();
    // Last: opening may ask the user, and other transfer events may be handled meanwhile.
    if (open)
        OpenReceivedFile(path);
}

void CChatDlg::onErrorEvent(TCPFileSession* session, const SessionErrorRecord&) {
    if (!FindTransferBySession(session))
        return;
    if (tagChatFileTransfer* download = m_downloads.FindBySession(session)) {
        if (TransferIdOf(download->request) == 0)
            return;
        if (download->state == kTransferDownload) {
            const tagChatTransferText old = ParseTransferText(download->transferId);
            StoreTransferText(download->transferId,
                              {AnsiToWide(download->request.fileKey), old.name, download->localPath, L"",
                               download->request.size, download->state, download->contentType});
            ShowTransferFailed(download->transferId, download->localPath, L"", download->request.size, download->state,
                               download->contentType);
        }
        EndDownload(download);
        StartQueuedDownloads();
        return;
    }
    tagChatFileTransfer* upload = m_uploads.FindBySession(session);
    if (!upload)
        return;
    if (upload->thumbnailSession.get() == session) {
        // A thumbnail that failed has ended all the same: the picture goes on without it.
        m_endedParts.insert(session);
        if (m_endedParts.count(upload->session.get()) != 0)
            CompleteUpload(upload);
        return;
    }
    if (TransferIdOf(upload->request) == 0)
        return;
    const int transferId = upload->transferId;
    EndUpload(upload);
    ShowUploadFailed(transferId);
    StartQueuedUploads();
}
