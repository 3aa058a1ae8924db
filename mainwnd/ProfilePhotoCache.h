// The profile photos of the user and of every friend: fetched one at a time from the profile-file server into
// memory, handed to the account and the buddy store, shown in the lists and chat windows, and kept as 140 x 140
// cache files that the buddy store reads at the next login. Owned by the main view, which hands it the server-list
// answers and the keys of new friends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "messaging/IServerListListener.h"
#include "messaging/TCPFileSessionEventDispatcherWin32.h"
#include "platform/base/String.h"

class CVorbelMainView;
class TCPFileSession;

// One queued upload of the own photo: the thumbnail file first, then the photo as chosen.
struct tagPhotoUpload {
    std::wstring ownerKey;
    std::wstring filePath;
    unsigned char thumbnail = 0;
};

class CProfilePhotoCache : public TCPFileSessionEventDispatcherWin32, public IServerListListener {
public:
    explicit CProfilePhotoCache(CVorbelMainView& view);
    ~CProfilePhotoCache() override;
    CProfilePhotoCache(const CProfilePhotoCache&) = delete;
    CProfilePhotoCache& operator=(const CProfilePhotoCache&) = delete;

    // A server-list answer: value 1 uploads the photo file named by the tag; else with an empty tag every photo is
    // fetched, else the photo of the tag's key.
    void OnServerInfo(const ServerRecord* record, const std::wstring& tag, int value) override;
    // Queues the own id and every buddy key and starts the first fetch, replacing a running one.
    void FetchAllPhotos(const std::wstring& host, const std::wstring& port);
    // Queues one key; it starts at once when no fetch runs.
    void QueuePhotoFetch(const std::wstring& key, const std::wstring& host, const std::wstring& port);
    // Queues a key with the kept server and starts the front key on a new session (a new friend).
    void FetchNow(const std::wstring& key);
    // Makes the 140 x 140 thumbnail file of the chosen photo and queues it and the photo; nothing is queued when
    // the file cannot be read as a picture.
    void UploadOwnPhoto(const std::wstring& photoPath, const std::wstring& host, const std::wstring& port);
    // Log-out: the transfer ends, no event of it is handled any more, the queue empties.
    void Stop();
    // Deletes a photo the photo editor made in the program's temporary folder only for an upload, once the upload
    // is over or will not happen; a photo from anywhere else is never touched.
    static void DropEditedPhoto(const std::wstring& path);
    // The cache file of a friend's photo.
    static CString CacheFileOf(const std::wstring& key);
    // Nothing is being fetched or uploaded, nor waits to be. A server-list answer still to come may start more.
    bool IsIdle() const { return m_photoFetchQueue.empty() && m_photoUploadQueue.empty(); }

    std::vector<std::wstring> m_photoFetchQueue;
    std::vector<tagPhotoUpload> m_photoUploadQueue;
    std::string m_profileFileHost;
    std::string m_profileFilePort;

    void onProgressEvent(TCPFileSession* session, const std::pair<int, int>& progress) override;
    void onCompletedEvent(TCPFileSession* session) override;
    void onErrorEvent(TCPFileSession* session, const SessionErrorRecord& record) override;
    // Only the running fetch and upload are current: an event of a replaced or stopped transfer belongs to work that
    // is over, even when a new session was made at the old one's address.
    bool IsCurrentSession(std::uint64_t id) const override;

private:
    void StartPhotoFetch(const std::wstring& key);
    void FetchNext();
    void StartPhotoUpload(const tagPhotoUpload& upload);
    void UploadCompleted();
    void UploadFailed();

    CVorbelMainView& m_view;
    std::shared_ptr<TCPFileSession> m_fetchSession;
    std::shared_ptr<TCPFileSession> m_uploadSession;
};
