/*
 * Downloads the photos of friends and of the user, and uploads the user's own photo as a thumbnail
 * followed by the whole picture. OnServerInfo receives the file server's address and starts one of
 * these jobs. Downloads and uploads each have a queue and one session; the front of a queue is the
 * transfer in progress and leaves it only when that transfer has completed, failed or could not
 * start. The completion and error handlers rely on this, since they read from the front which key
 * or file an event is about. Results go to the friend store, CMyInfo and the view's lists, and the
 * view hears how each chosen photo ended.
 */
#include "mainwnd/ProfilePhotoCache.h"

#include <filesystem>
#include <memory>

#include "core/Digests.h"
#include "core/ImageFiles.h"
#include "core/MyInfo.h"
#include "core/PathParts.h"
#include "core/ProfilePhoto.h"
#include "core/SafeFileName.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/ServerRecord.h"
#include "messaging/SessionErrorRecord.h"
#include "messaging/SocketMDataHandler.h"
#include "messaging/TCPFileSession.h"

namespace {

constexpr int kRefusedByServer = 6;

// The photo in the bytes, or null when they hold no picture.
std::unique_ptr<Gdiplus::Bitmap> Decode(const std::shared_ptr<std::vector<char>>& bytes) {
    return bytes ? DecodePictureBytes(*bytes) : nullptr;
}

// Written beside the target and renamed over it, so a crash never leaves half a cache file.
void WriteCacheFile(const CString& path, Gdiplus::Image* photo) {
    if (path.IsEmpty())
        return;
    const CString partial = path + L".part";
    // The overload with an error code does not throw. A failed rename merely leaves the cache file
    // as it was.
    std::error_code ignored;
    if (SavePngThumbnail(partial, photo))
        std::filesystem::rename(WideToUtf8(partial.str()), WideToUtf8(path.str()), ignored);
    // After a successful rename there is nothing left under this name and the call does nothing;
    // otherwise it clears away the partial file.
    std::filesystem::remove(WideToUtf8(partial.str()), ignored);
}

}  // namespace

CProfilePhotoCache::CProfilePhotoCache(CVorbelMainView& view) : m_view(view) {}

CProfilePhotoCache::~CProfilePhotoCache() {
    // The view that owns the cache may go while connected: a server-list answer still to come must find no listener.
    CSocketMDataHandler::GetInstance().CancelServerInfoRequests(this);
    // Both sessions name this object as their dispatcher, so they are stopped before the event
    // window is destroyed.
    Stop();
    destroyEventWindow();
}

// Deletes a photo only when it lies in the program's temporary folder. A picture chosen from one
// of the user's own folders is left alone, so callers can pass any path.
void CProfilePhotoCache::DropEditedPhoto(const std::wstring& path) {
    if (!IsPathInsideFolder(theApp.m_strTempFolder.str(), path))
        return;
    std::error_code ignored;
    std::filesystem::remove(WideToUtf8(path), ignored);
}

CString CProfilePhotoCache::CacheFileOf(const std::wstring& key) {
    // Without the program's temporary folder there is no cache: a bare name would land in the working directory.
    if (theApp.m_strTempFolder.IsEmpty())
        return CString();
    // The digest gives a name of fixed length from hexadecimal digits, so characters in the key
    // that a file name cannot hold do no harm.
    return theApp.m_strTempFolder + Md5HexWide(key).c_str() + L".cache";
}

// The tag's meaning depends on the value. A value other than 0 is an upload and the tag is the
// photo's path; with 0 the tag is the key of one photo to fetch, or empty to fetch all.
void CProfilePhotoCache::OnServerInfo(const ServerRecord* record, const std::wstring& tag, int value) {
    if (!record) {
        // No profile-file server for the country: a chosen photo cannot go anywhere.
        if (value != 0) {
            DropEditedPhoto(tag);
            m_view.OnOwnPhotoUploadEnded(false);
        }
        return;
    }
    if (value != 0)
        UploadOwnPhoto(tag, record->prfHost, record->prfPort);
    else if (tag.empty())
        FetchAllPhotos(record->prfHost, record->prfPort);
    else
        QueuePhotoFetch(tag, record->prfHost, record->prfPort);
}

void CProfilePhotoCache::FetchAllPhotos(const std::wstring& host, const std::wstring& port) {
    // The user's own photo is queued ahead of the friends'. Keys that FetchNow queued before a
    // server was known are still in the queue and come before both.
    m_photoFetchQueue.push_back(CMyInfo::GetInstance()->GetUserId().str());
    for (const auto& [key, buddy] : CBuddyMngr::GetInstance().GetBuddies())
        m_photoFetchQueue.push_back(key);
    m_profileFileHost = WideToUtf8(host);
    m_profileFilePort = WideToUtf8(port);
    if (!m_photoFetchQueue.empty())
        StartPhotoFetch(m_photoFetchQueue.front());
}

void CProfilePhotoCache::QueuePhotoFetch(const std::wstring& key, const std::wstring& host, const std::wstring& port) {
    m_photoFetchQueue.push_back(key);
    m_profileFileHost = WideToUtf8(host);
    m_profileFilePort = WideToUtf8(port);
    // A running session is left to finish. With A in transfer, adding B gives A, B, and FetchNext
    // starts B once A has ended.
    if (!m_fetchSession || m_fetchSession->state() == TCPFileSession::STATE_IDLE ||
        m_fetchSession->state() == TCPFileSession::STATE_ENDED)
        StartPhotoFetch(m_photoFetchQueue.front());
}

void CProfilePhotoCache::FetchNow(const std::wstring& key) {
    m_photoFetchQueue.push_back(key);
    // Until OnServerInfo has supplied a host the key just waits in the queue.
    if (!m_profileFileHost.empty())
        StartPhotoFetch(m_photoFetchQueue.front());
}

// The key passed in is the queue's own front element, so it must not be read after the erase
// below. Replacing the session also gives the transfer a new id, by which late events of the old
// one are told apart.
void CProfilePhotoCache::StartPhotoFetch(const std::wstring& key) {
    if (m_fetchSession)
        m_fetchSession->stop();
    m_fetchSession = std::make_shared<TCPFileSession>();
    TCPFileRequest request;
    // The bytes stay in memory: onCompletedEvent takes them from the request's memoryBlock.
    request.mode = TCPFileRequest::kDownloadMemory;
    request.fileKey = WideToUtf8(key);
    request.host = m_profileFileHost;
    request.port = m_profileFilePort;
    request.dispatcher = this;
    request.downloadPrefix = "p";
    if (!m_fetchSession->start(request)) {
        // An unusable key gets no event: the queue moves on by itself.
        m_photoFetchQueue.erase(m_photoFetchQueue.begin());
        // The call repeats itself until a key starts or the queue is empty.
        if (!m_photoFetchQueue.empty())
            StartPhotoFetch(m_photoFetchQueue.front());
    }
}

void CProfilePhotoCache::FetchNext() {
    if (!m_photoFetchQueue.empty())
        m_photoFetchQueue.erase(m_photoFetchQueue.begin());
    if (!m_photoFetchQueue.empty())
        StartPhotoFetch(m_photoFetchQueue.front());
}

void CProfilePhotoCache::Stop() {
    // The loop goes over pointers to the members, so reset clears the members themselves and not
    // copies.
    for (std::shared_ptr<TCPFileSession>* session : {&m_fetchSession, &m_uploadSession}) {
        if (*session)
            (*session)->stop();
        session->reset();
    }
    m_photoFetchQueue.clear();
    // Only whole photos are dropped. A thumbnail entry names the MyProfile file in the user's
    // folder, which is kept.
    for (const tagPhotoUpload& upload : m_photoUploadQueue) {
        if (!upload.thumbnail)
            DropEditedPhoto(upload.filePath);
    }
    m_photoUploadQueue.clear();
}

// Makes the thumbnail, then queues it and the photo as a pair. Each early return drops the edited
// photo and reports a failure, so the view can take back the picture it already shows.
void CProfilePhotoCache::UploadOwnPhoto(const std::wstring& photoPath, const std::wstring& host,
                                        const std::wstring& port) {
    const CString folder = CMyInfo::GetInstance()->GetUserFolder();
    if (folder.IsEmpty()) {
        // Nobody is logged in: there is no account to upload for, nor a folder for the thumbnail.
        DropEditedPhoto(photoPath);
        m_view.OnOwnPhotoUploadEnded(false);
        return;
    }
    const CString thumbnail = folder + L"MyProfile";
    // Made beside the target and renamed over it, so a failure leaves the last uploaded thumbnail whole.
    const CString partial = thumbnail + L".part";
    std::error_code ignored;
    if (!MakePngThumbnailFile(photoPath.c_str(), partial)) {
        std::filesystem::remove(WideToUtf8(partial.str()), ignored);
        DropEditedPhoto(photoPath);
        m_view.OnOwnPhotoUploadEnded(false);
        return;
    }
    std::filesystem::rename(WideToUtf8(partial.str()), WideToUtf8(thumbnail.str()), ignored);
    // Despite its name the code is tested here. The rename sets or clears it, so nothing from the
    // earlier steps can remain in it.
    if (ignored) {
        DropEditedPhoto(photoPath);
        m_view.OnOwnPhotoUploadEnded(false);
        return;
    }
    // The owner is stored with each entry, so the announcement after the transfer names the
    // account the photo was queued for.
    const std::wstring owner = CMyInfo::GetInstance()->GetUserId().str();
    // The thumbnail goes first and both entries are queued before anything starts: if the
    // thumbnail cannot start, UploadFailed looks for its photo right behind it.
    m_photoUploadQueue.push_back({owner, thumbnail.str(), 1});
    m_photoUploadQueue.push_back({owner, photoPath, 0});
    m_profileFileHost = WideToUtf8(host);
    m_profileFilePort = WideToUtf8(port);
    if (!m_uploadSession || m_uploadSession->state() == TCPFileSession::STATE_IDLE ||
        m_uploadSession->state() == TCPFileSession::STATE_ENDED)
        StartPhotoUpload(m_photoUploadQueue.front());
}

void CProfilePhotoCache::StartPhotoUpload(const tagPhotoUpload& upload) {
    if (m_uploadSession)
        m_uploadSession->stop();
    m_uploadSession = std::make_shared<TCPFileSession>();
    TCPFileRequest request;
    request.mode = TCPFileRequest::kUploadFile;
    request.localFolder = GetPathFolder(upload.filePath.c_str()).str();
    request.localFileName = GetPathFileName(upload.filePath.c_str()).str();
    request.fileKey = WideToUtf8(upload.ownerKey);
    request.host = m_profileFileHost;
    request.port = m_profileFilePort;
    request.dispatcher = this;
    // The two prefixes differ only in case, which must be kept.
    request.uploadPrefix = upload.thumbnail ? "i" : "I";
    // The upload passed in is the front of the queue, and UploadFailed removes it, so it must not
    // be used after this call.
    if (!m_uploadSession->start(request))
        UploadFailed();
}

void CProfilePhotoCache::UploadCompleted() {
    // Copied, because the erase destroys the entry. For a queue of thumbnail and photo, the first
    // completion only starts the photo; the second deletes the edited file, announces the change
    // and reports success.
    const tagPhotoUpload done = m_photoUploadQueue.front();
    m_photoUploadQueue.erase(m_photoUploadQueue.begin());
    // The photo is announced once the whole photo has arrived.
    if (!done.thumbnail) {
        DropEditedPhoto(done.filePath);
        CSocketMDataHandler::GetInstance().SendProfileUpdate(done.ownerKey, 0, done.ownerKey);
        m_view.OnOwnPhotoUploadEnded(true);
    }
    if (!m_photoUploadQueue.empty())
        StartPhotoUpload(m_photoUploadQueue.front());
}

// Handles both an error during a transfer and an upload that could not start. With two pairs
// queued, a failure of the first thumbnail also removes the first photo, reports one failure and
// goes on with the second thumbnail. If the photo itself fails, its thumbnail has already left the
// queue and only the photo goes.
void CProfilePhotoCache::UploadFailed() {
    // The failed upload leaves the queue with the rest of its pair, so nothing announces a photo that is not there.
    const tagPhotoUpload failed = m_photoUploadQueue.front();
    m_photoUploadQueue.erase(m_photoUploadQueue.begin());
    if (!failed.thumbnail)
        DropEditedPhoto(failed.filePath);
    if (failed.thumbnail && !m_photoUploadQueue.empty() && !m_photoUploadQueue.front().thumbnail) {
        DropEditedPhoto(m_photoUploadQueue.front().filePath);
        m_photoUploadQueue.erase(m_photoUploadQueue.begin());
    }
    // The view answers a failure with a modal box, so the failed pair is taken out of the queue
    // beforehand: other messages can be handled while the box is open.
    m_view.OnOwnPhotoUploadEnded(false);
    if (!m_photoUploadQueue.empty())
        StartPhotoUpload(m_photoUploadQueue.front());
}

bool CProfilePhotoCache::IsCurrentSession(std::uint64_t id) const {
    return (m_fetchSession && m_fetchSession->id() == id) || (m_uploadSession && m_uploadSession->id() == id);
}

void CProfilePhotoCache::onProgressEvent(TCPFileSession*, const std::pair<int, int>&) {}

// The events that reach the handlers are those of the two current transfers (by id), so the session's address tells
// which of them it is.
void CProfilePhotoCache::onCompletedEvent(TCPFileSession* session) {
    if (m_uploadSession && session == m_uploadSession.get()) {
        if (!m_photoUploadQueue.empty())
            UploadCompleted();
        return;
    }
    if (!m_fetchSession || session != m_fetchSession.get() || m_photoFetchQueue.empty())
        return;
    // A copy, since FetchNext erases the front element.
    const std::wstring key = m_photoFetchQueue.front();
    std::unique_ptr<Gdiplus::Bitmap> photo = Decode(session->request().memoryBlock);
    CMyInfo* me = CMyInfo::GetInstance();
    if (key != me->GetUserId().str()) {
        CBuddyMngr& store = CBuddyMngr::GetInstance();
        // The friend may have been removed while the transfer ran, and the bytes may hold no
        // picture. In either case the present picture and cache stay as they are.
        if (photo && store.FindBuddy(key)) {
            // The cache file and the small picture are made before the release below, after which
            // photo is null.
            WriteCacheFile(CacheFileOf(key), photo.get());
            std::unique_ptr<Gdiplus::Bitmap> small(MakeProfilePhoto75(photo.get()));
            store.SetBuddyPhoto(key, photo.release(), false);
            if (small)
                store.SetBuddySecondPhoto(key, small.release(), false);
            m_view.m_wndBuddyList.UpdateBuddyPhoto(key.c_str());
            m_view.m_wndChatList.UpdateRoomPhoto(key);
            GetRoomRegistry().NotifyBuddyChanged(key, L"");
        }
    } else {
        // The own photo gets no cache file here. Bytes that cannot be decoded lead to the skin's
        // picture instead.
        if (photo)
            me->SetPhoto(MakeProfilePhoto145(photo.get()));
        else
            m_view.LoadOwnPhotoFallback();
        if (m_view.m_wndAccount.GetSafeHwnd())
            m_view.m_wndAccount.Invalidate(TRUE);
    }
    FetchNext();
}

void CProfilePhotoCache::onErrorEvent(TCPFileSession* session, const SessionErrorRecord& record) {
    if (m_uploadSession && session == m_uploadSession.get()) {
        if (!m_photoUploadQueue.empty())
            UploadFailed();
        return;
    }
    if (!m_fetchSession || session != m_fetchSession.get() || m_photoFetchQueue.empty())
        return;
    const std::wstring key = m_photoFetchQueue.front();
    // For the user's own key any error brings the skin's picture. For a friend only a refusal
    // changes something; after another error the cache and the shown picture stay.
    if (key == CMyInfo::GetInstance()->GetUserId().str()) {
        m_view.LoadOwnPhotoFallback();
        if (m_view.m_wndAccount.GetSafeHwnd())
            m_view.m_wndAccount.Invalidate(TRUE);
    } else if (record.type == kRefusedByServer) {
        // The server holds no photo for the key: the stale cache goes and the list shows the default picture.
        std::error_code ignored;
        if (const CString cache = CacheFileOf(key); !cache.IsEmpty())
            std::filesystem::remove(WideToUtf8(cache.str()), ignored);
        auto picture =
            std::make_unique<Gdiplus::Bitmap>((theApp.m_strSkinFolder + L"room_list_photo_no_213.png").GetString());
        if (picture->GetLastStatus() == Gdiplus::Ok) {
            for (GroupListEntry* entry : m_view.m_wndBuddyList.FindItemsByKey(key.c_str()))
                m_view.m_wndBuddyList.SetItemImage(entry, picture.get());
        }
    }
    // The failed key is not tried again here; it leaves the queue and the next one starts.
    FetchNext();
}
