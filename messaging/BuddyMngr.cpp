/*
 * Keeps the buddies in one map by key, and turns changes to them into server commands and notices
 * to chat windows. Commands, the user's own id and the chat rooms are reached through the message
 * handler; load results arrive through a hidden window that the constructor makes. Records hold
 * raw picture pointers without a destructor, so code that drops a record deletes its pictures
 * first. The map is used without a lock.
 */
#include "messaging/BuddyMngr.h"

#include "core/WindowUtils.h"
#include "core/HangulInitials.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "messaging/SocketCDataHandler.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/system/Folders.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/WinUser.h"

namespace {

const wchar_t kLoaderWndClass[] = L"VorbelBuddyStoreWnd";

// A folder of the install root, as the application object computes it.
std::wstring InstallFolder(const wchar_t* name) {
    std::wstring root = platform::GetInstallRoot();
    if (!root.empty() && root.back() != L'/')
        root += L'/';
    // Callers append a file name directly, so the result has to end in a slash.
    return root + name + L"/";
}

// The tests of the lists and the find dialog that other parts rely on.
bool Shown(int flags) {
    // Needs both 0x01 and 0x20, and neither blocked nor hidden: 0x061 is shown, 0x0A1 is not.
    return (flags & 0x21) == 0x21 && (flags & 0x84) == 0;
}

}  // namespace

// The first call builds the store and with it the loader window, whose messages go to the creating
// thread, so that call belongs on the GUI thread.
CBuddyMngr& CBuddyMngr::GetInstance() {
    static CBuddyMngr store;
    return store;
}

CBuddyMngr::CBuddyMngr(CSocketMDataHandler* handler)
    : m_contactConnection(std::make_unique<CSocketCDataHandler>(*this)),
      m_tempFolder(platform::GetAppDataFolder() + L"Temp/"),
      m_skinFolder(InstallFolder(L"skin")),
      m_handler(handler) {
    m_loaderWnd = CreateOwnedMessageWindow(kLoaderWndClass, LoaderWndProc, this);
}

CBuddyMngr::~CBuddyMngr() {
    // Workers share ownership of this flag, so they can still poll it after the store is gone.
    if (m_stopLoading)
        *m_stopLoading = 1;
    if (m_loaderWnd) {
        // Results still queued are freed unapplied as the window goes; a worker that posts after this finds no window
        // and frees its own.
        SetWindowLongPtrW(m_loaderWnd, GWLP_USERDATA, 0);
        // With the pointer cleared, LoaderWndProc frees a result it receives but no longer calls
        // into the store.
        DestroyWindow(m_loaderWnd);
    }
    // Pictures are left to the process end, as GDI+ may already be down; a store of a test goes with its pictures.
    for (auto& [key, buddy] : m_buddies)
        DeletePictures(buddy);
}

CSocketMDataHandler& CBuddyMngr::Handler() const {
    return m_handler ? *m_handler : CSocketMDataHandler::GetInstance();
}

std::wstring CBuddyMngr::OwnId() const {
    return Handler().GetUserId();
}

// The pointer leads into the map's own node: adding other buddies leaves it valid, removing this
// one or clearing the map does not.
tagBuddyInfo* CBuddyMngr::FindBuddy(const std::wstring& key) {
    auto it = m_buddies.find(key);
    return it == m_buddies.end() ? nullptr : &it->second;
}

// A key already in the store keeps its record unchanged, yet the command still goes out when send
// is set. Flags 0x021 are stored as 0x121 and sent as 0x041.
void CBuddyMngr::AddBuddy(const std::wstring& key, const std::wstring& name, const std::wstring& statusMessage,
                          int flags, bool send) {
    if (!m_buddies.count(key)) {
        tagBuddyInfo buddy;
        buddy.key = key;
        buddy.name = name;
        buddy.searchKey = ToInitialConsonants(CString(name)).str();
        if (flags & BUDDY_FLAG_PHONE) {
            buddy.number = key;
            NormalizePhoneNumber(buddy.number);
        }
        buddy.statusMessage = statusMessage;
        buddy.flags = flags | BUDDY_FLAG_NEW;
        buddy.addPending = send;
        m_buddies.emplace(key, std::move(buddy));
    }
    if (send)
        Handler().SendBuddyCommand(key, BuddyFlagsToWire(flags), BUDDY_CHANGE_ADD);
}

void CBuddyMngr::DeletePictures(tagBuddyInfo& buddy) {
    delete buddy.photo;
    delete buddy.thumbnail;
    buddy.photo = nullptr;
    buddy.thumbnail = nullptr;
}

bool CBuddyMngr::RemoveBuddy(const std::wstring& key) {
    auto it = m_buddies.find(key);
    if (it == m_buddies.end())
        return false;
    DeletePictures(it->second);
    m_buddies.erase(it);
    return true;
}

void CBuddyMngr::SetBuddyName(const std::wstring& key, const std::wstring& name) {
    if (tagBuddyInfo* buddy = FindBuddy(key))
        buddy->name = name;
}

void CBuddyMngr::SetBuddyStatusMessage(const std::wstring& key, const std::wstring& text) {
    if (tagBuddyInfo* buddy = FindBuddy(key))
        buddy->statusMessage = text;
}

// With copy the caller keeps its bitmap; without it the record takes ownership. For an unknown key
// nothing is taken over. The old picture is deleted first, so bitmap must not be the one already
// in the slot; null just empties it.
void CBuddyMngr::SetPicture(const std::wstring& key, Gdiplus::Bitmap* bitmap, bool copy,
                            Gdiplus::Bitmap* tagBuddyInfo::*slot) {
    tagBuddyInfo* buddy = FindBuddy(key);
    if (!buddy)
        return;
    delete (buddy->*slot);
    buddy->*slot = nullptr;
    if (bitmap) {
        buddy->*slot = copy ? bitmap->Clone(0, 0, static_cast<INT>(bitmap->GetWidth()),
                                            static_cast<INT>(bitmap->GetHeight()), bitmap->GetPixelFormat())
                            : bitmap;
    }
    Handler().Rooms().NotifyBuddyChanged(key, buddy->name);
}

void CBuddyMngr::SetBuddyPhoto(const std::wstring& key, Gdiplus::Bitmap* bitmap, bool copy) {
    SetPicture(key, bitmap, copy, &tagBuddyInfo::photo);
}

void CBuddyMngr::SetBuddySecondPhoto(const std::wstring& key, Gdiplus::Bitmap* bitmap, bool copy) {
    SetPicture(key, bitmap, copy, &tagBuddyInfo::thumbnail);
}

void CBuddyMngr::UpdateBuddyFlags(const int& newFlags, bool send, const std::wstring& key) {
    tagBuddyInfo* buddy = FindBuddy(key);
    if (!buddy)
        return;
    int flags = newFlags;
    const int changed = buddy->flags ^ flags;
    // One change is reported even when several bits changed; the first of these that changed decides.
    int kind = 0;
    if (changed & BUDDY_FLAG_BLOCKED) {
        if (flags & BUDDY_FLAG_BLOCKED) {
            kind = BUDDY_CHANGE_BLOCK;
            // Cleared after the difference was taken, so no separate change is reported for them.
            // Going from 0x061 to 0x065 stores 0x025 and sends 0x241 as a block.
            flags &= ~(BUDDY_FLAG_FAVORITE | BUDDY_FLAG_HIDDEN);
        } else {
            kind = BUDDY_CHANGE_UNBLOCK;
        }
    } else if (changed & BUDDY_FLAG_FRIEND) {
        // Losing the friend flag gives no kind: the new word is stored but the server is not told.
        kind = (flags & BUDDY_FLAG_FRIEND) ? BUDDY_CHANGE_FRIEND : 0;
    } else if (changed & BUDDY_FLAG_FAVORITE) {
        kind = (flags & BUDDY_FLAG_FAVORITE) ? BUDDY_CHANGE_FAVORITE : BUDDY_CHANGE_UNFAVORITE;
    } else if (changed & BUDDY_FLAG_HIDDEN) {
        kind = (flags & BUDDY_FLAG_HIDDEN) ? BUDDY_CHANGE_HIDE : BUDDY_CHANGE_UNHIDE;
    }
    if (send && kind)
        Handler().SendBuddyCommand(key, BuddyFlagsToWire(flags), kind);
    // Replaces the whole word, so BUDDY_FLAG_NEW survives only if the caller passes it.
    buddy->flags = flags;
    if (flags & BUDDY_FLAG_PHONE) {
        buddy->number = key;
        NormalizePhoneNumber(buddy->number);
    } else {
        buddy->number.clear();
    }
    if (kind == BUDDY_CHANGE_BLOCK || kind == BUDDY_CHANGE_UNBLOCK) {
        // This is the one announcement of a block change, wherever it was made: the window shows its notice with
        // the friend's name and frees it.
        if (HWND chat = Handler().Rooms().GetChatWindow(key); chat && IsWindow(chat)) {
            auto* name = new std::wstring(buddy->name);
            // Sent once the record holds its new flags, and regardless of send; wParam is 0 for a
            // block and 1 for an unblock.
            SendMessageW(chat, UWM_BLOCK_STATE, kind == BUDDY_CHANGE_BLOCK ? 0 : 1, reinterpret_cast<LPARAM>(name));
        }
    }
}

// Purely local: the wire word has no bit for this flag, so there is nothing to send.
void CBuddyMngr::ClearNewBuddyFlags() {
    for (auto& [key, buddy] : m_buddies)
        buddy.flags &= ~BUDDY_FLAG_NEW;
}

bool CBuddyMngr::HasFavoriteBuddy() const {
    for (const auto& [key, buddy] : m_buddies) {
        // A favourite that is also hidden, such as 0x0E1, does not count.
        if (Shown(buddy.flags) && (buddy.flags & BUDDY_FLAG_FAVORITE))
            return true;
    }
    return false;
}

bool CBuddyMngr::HasNewBuddy() const {
    for (const auto& [key, buddy] : m_buddies) {
        if (Shown(buddy.flags) && (buddy.flags & BUDDY_FLAG_NEW))
            return true;
    }
    return false;
}

// The caller owns the bitmap. GDI+ reports a file it cannot load through the bitmap's status, not
// through a null pointer.
Gdiplus::Bitmap* CBuddyMngr::LoadDefaultPhoto() const {
    return new Gdiplus::Bitmap((m_skinFolder + L"room_list_photo_no_213.png").c_str());
}

// All three values go to the contact list connection; the store keeps none itself, and m_notifyWnd
// is not set here.
void CBuddyMngr::SetSessionCredentials(HWND window, const std::wstring& userId, const std::string& authText) {
    m_contactConnection->SetNotifyWindow(window);
    m_contactConnection->SetUserId(userId);
    m_contactConnection->SetAuthText(authText);
}
