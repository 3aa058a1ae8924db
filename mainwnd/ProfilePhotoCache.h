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

class CProfilePhotoCache : public TCPFileSessionEventDispatcherWin32, public IServerListListener {
public:
    explicit CProfilePhotoCache(CVorbelMainView& view);
    ~CProfilePhotoCache() override;
    CProfilePhotoCache(const CProfilePhotoCache&) = delete;
    CProfilePhotoCache& operator=(const CProfilePhotoCache&) = delete;

    // A server-list answer: with an empty tag every photo is fetched, else the photo of the tag's key.
    void OnServerInfo(const ServerRecord* record, const std::wstring& tag, int value) override;
    // Queues the own id and every buddy key and starts the first fetch, replacing a running one.
    void FetchAllPhotos(const std::wstring& host, const std::wstring& port);
    // Queues one key; it starts at once when no fetch runs.
    void QueuePhotoFetch(const std::wstring& key, const std::wstring& host, const std::wstring& port);
    // Queues a key with the kept server and starts the front key on a new session (a new friend).
    void FetchNow(const std::wstring& key);
    // Log-out: the transfer ends, no event of it is handled any more, the queue empties.
    void Stop();
    // The cache file of a friend's photo.
    static CString CacheFileOf(const std::wstring& key);

    std::vector<std::wstring> m_photoFetchQueue;
    std::string m_profileFileHost;
    std::string m_profileFilePort;

    void onProgressEvent(TCPFileSession* session, const std::pair<int, int>& progress) override;
    void onCompletedEvent(TCPFileSession* session) override;
    void onErrorEvent(TCPFileSession* session, const SessionErrorRecord& record) override;

private:
    void StartPhotoFetch(const std::wstring& key);
    void FetchNext();

    CVorbelMainView& m_view;
    std::shared_ptr<TCPFileSession> m_fetchSession;
};
