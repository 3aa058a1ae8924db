// The buddy store: every person the client knows of, keyed by id, with names, flags and pictures. The lists and
// dialogs read it; the line handlers change it when the server reports a change; the user's own changes pass
// through it to the server. It owns the contact-list connection and runs the login loads (BuddyLoaders.cpp).
// Everything here runs on the GUI thread; the loaders work on copies and hand their results over whole.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "messaging/BuddyFlags.h"
#include "messaging/BuddyInfo.h"
#include "messaging/LoaderThread.h"
#include "platform/base/Win32Types.h"

class CSocketMDataHandler;
class CSocketCDataHandler;

// One entry of the friend list as the friend-list loader reads it.
struct tagFriendListEntry {
    std::wstring number;
    std::wstring status;
    int state = 0;                         // relation word in the version-3 layout; 0 leaves a buddy's flags alone
    std::int64_t lut = 0;                  // the entry's stamp; an older one than the buddy's changes nothing
    std::wstring name;                     // trimmed, or the no-name text when it adds a buddy
    Gdiplus::Bitmap* thumbnail = nullptr;  // made by the loader for an entry that adds a buddy
    Gdiplus::Bitmap* photo = nullptr;      // or the decoded photo the picture is made of on the GUI thread
};

class CBuddyMngr {
public:
    // The process-wide store, serving the process-wide messaging handler.
    static CBuddyMngr& GetInstance();

    // A store serving the given messaging handler (null: the process-wide one). Creates its hidden window, so it is
    // made on the GUI thread.
    explicit CBuddyMngr(CSocketMDataHandler* handler = nullptr);
    ~CBuddyMngr();
    CBuddyMngr(const CBuddyMngr&) = delete;
    CBuddyMngr& operator=(const CBuddyMngr&) = delete;

    // The record inside the store, or null; valid until the buddy is removed or the store is cleared.
    tagBuddyInfo* FindBuddy(const std::wstring& key);
    // All buddies in key order.
    const BuddyMap& GetBuddies() const { return m_buddies; }
    // Inserts a new record (flags | BUDDY_FLAG_NEW) when the key is absent; with send, asks the server to add the
    // buddy whether or not it was inserted.
    void AddBuddy(const std::wstring& key, const std::wstring& name, const std::wstring& statusMessage, int flags,
                  bool send);
    bool RemoveBuddy(const std::wstring& key);
    void SetBuddyName(const std::wstring& key, const std::wstring& name);
    void SetBuddyStatusMessage(const std::wstring& key, const std::wstring& text);
    // Replaces the picture of a present buddy: copy false takes the bitmap, copy true stores a clone; open chat
    // windows hear of it. An absent key leaves the bitmap with the caller.
    void SetBuddyPhoto(const std::wstring& key, Gdiplus::Bitmap* bitmap, bool copy);
    void SetBuddySecondPhoto(const std::wstring& key, Gdiplus::Bitmap* bitmap, bool copy);
    // Stores the new flags; at most one change is derived from them and, with send, reported to the server. Setting
    // BUDDY_FLAG_BLOCKED clears the favourite and hidden flags; a (un)block tells the buddy's chat window.
    void UpdateBuddyFlags(const int& newFlags, bool send, const std::wstring& key);
    void ClearNewBuddyFlags();
    bool HasFavoriteBuddy() const;
    bool HasNewBuddy() const;
    // The skin's default buddy picture; always a bitmap, whose status tells when the file could not be read.
    Gdiplus::Bitmap* LoadDefaultPhoto() const;

    // Gives the contact-list connection what it needs to connect: the window it reports to, the user id and the
    // password digest text.
    void SetSessionCredentials(HWND window, const std::wstring& userId, const std::string& authText);
    CSocketCDataHandler& GetContactConnection() { return *m_contactConnection; }
    // The messaging handler this store serves.
    CSocketMDataHandler& GetHandler() const { return Handler(); }
    // Where the list pictures come from: the Temp folder's photo cache and the skin's default picture (both ending
    // in '/'). The main frame hands over the application object's folders; until then they are computed the same way.
    void SetPictureFolders(const std::wstring& tempFolder, const std::wstring& skinFolder) {
        m_tempFolder = tempFolder;
        m_skinFolder = skinFolder;
    }
    // The main frame: receives the login loads' messages.
    void SetNotifyWindow(HWND window) { m_notifyWnd = window; }
    HWND GetNotifyWindow() const { return m_notifyWnd; }

    // ---- Login loads and the friend cache (BuddyLoaders.cpp) ----

    // Parses the contact list on a worker; the frame then receives UWM_CONTACTS_LOADED with the loaded buddies.
    // Every call begins a new login: the friend cache is read afresh, so no account inherits another's keys.
    bool StartContactListLoader(const std::string& jsonText);
    // Parses the friend list on a worker; the changes are applied here on the GUI thread, then the frame receives
    // UWM_BUDDY_LIST_LOADED.
    bool StartFriendListLoader(const std::string& replyText);
    // The frame's answer to UWM_CONTACTS_LOADED: inserts every loaded buddy whose key is not in the store yet (a
    // present key keeps its record) and deletes the rest with the map.
    void MergeLoadedBuddies(BuddyMap* loaded);
    // Log-out and the program's end: ends a running contact-list fetch, asks a running load to stop, drops any result
    // still to come and waits up to waitMs for every worker. True when no worker runs any more.
    bool StopLoading(unsigned waitMs = 3000);
    bool IsLoading() const { return m_loader.IsRunning(); }
    // Log-out: writes the keys of the friends to "friend.xml" and empties the store (an empty store writes nothing).
    void SaveBuddyCache();
    // The keys the friend cache held at this login's contact-list load.
    const std::set<std::wstring, Utf16Less>& GetCachedKeys() const { return m_cachedKeys; }
    // A value of the friend cache in clear; throws when it does not decipher with this machine's pass phrase.
    static std::wstring DecryptStoredValue(const std::string& hexText);
    // The buddies of a contact-list document (without pictures); false, with out empty, when it lacks what it
    // needs or stopped() turns true.
    static bool ParseContactList(const std::string& json, const std::wstring& ownId,
                                 const std::set<std::wstring, Utf16Less>& cachedKeys, BuddyMap& out,
                                 const std::function<bool()>& stopped = nullptr);
    // The entries of a friend-list document; present are the keys in the store, which decide whether an entry's
    // name is needed. False when it fails (out holds the entries read before) or stopped() turns true.
    static bool ParseFriendList(const std::string& xml, const std::wstring& ownId,
                                const std::set<std::wstring, Utf16Less>& present, std::vector<tagFriendListEntry>& out,
                                const std::function<bool()>& stopped = nullptr);

    // The results the workers post to the store's window (defined in BuddyLoaders.cpp).
    struct ContactListResult;
    struct FriendListResult;

private:
    CSocketMDataHandler& Handler() const;
    std::wstring OwnId() const;
    void DeletePictures(tagBuddyInfo& buddy);
    void SetPicture(const std::wstring& key, Gdiplus::Bitmap* bitmap, bool copy, Gdiplus::Bitmap* tagBuddyInfo::*slot);
    static LRESULT CALLBACK LoaderWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnContactListLoaded(ContactListResult* result);
    void OnFriendListLoaded(FriendListResult* result);

    BuddyMap m_buddies;
    std::unique_ptr<CSocketCDataHandler> m_contactConnection;
    HWND m_notifyWnd = nullptr;
    HWND m_loaderWnd = nullptr;  // where the workers' results arrive
    CLoaderThread m_loader;
    std::shared_ptr<std::atomic<int>> m_stopLoading;  // of the latest load
    unsigned m_generation = 0;                        // results of an older load (or after a stop) are dropped
    std::set<std::wstring, Utf16Less> m_cachedKeys;
    std::wstring m_tempFolder;
    std::wstring m_skinFolder;
    CSocketMDataHandler* m_handler;
};
