// The main view's answer to profile lines: a friend or the user changed name, status message or photo, and the
// store, the list entries, the account and the open chat windows follow.
#include "core/MyInfo.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "mainwnd/ProfilePhotoCache.h"
#include "messaging/LineRecords.h"
#include "messaging/SocketMDataHandler.h"

namespace {

// The kinds a profile line can carry. A photo line has two meanings: the value kPhotoRemoved takes
// the picture away, and any other value asks for a fetch. The removal test must therefore come
// before the plain photo test in the chains below.
constexpr int kPhotoChange = 0;
constexpr int kStatusChange = 1;
constexpr int kNameChange = 2;
const wchar_t kPhotoRemoved[] = L"D";

}  // namespace

// Only asks for the server here. The answer reaches the photo cache's OnServerInfo later, where
// the closing 0 together with a key selects the download of that one photo; ReplaceOwnPhoto passes
// 1 for an upload.
void CVorbelMainView::RequestPhotoOf(const std::wstring& key) {
    // The photo fetched is the one of the person the line is about, whatever key the line's value names.
    CSocketMDataHandler::GetInstance().RequestServerInfo(&Photos(), key, CMyInfo::GetInstance()->GetCountryCode().str(),
                                                         0);
}

// Sorts the line by whom it concerns: a friend with entries in the list, a friend known only to
// the store, or the user. A line about somebody found in neither list nor store changes no data.
// Kinds other than the three above are ignored in every branch.
LRESULT CVorbelMainView::OnProfileLine(WPARAM wParam, LPARAM) {
    const auto* line = reinterpret_cast<const tagLineS*>(wParam);
    if (!line)
        return 0;
    CBuddyMngr& store = CBuddyMngr::GetInstance();
    CChatRoomMngr& rooms = GetRoomRegistry();
    CMyInfo* me = CMyInfo::GetInstance();

    if (line->buddyId != me->GetUserId().str()) {
        const CString key = line->buddyId.c_str();
        // One key can have several entries in the list, so each of them gets the new text.
        const std::vector<GroupListEntry*> entries = m_wndBuddyList.FindItemsByKey(key);
        if (!entries.empty()) {
            for (GroupListEntry* entry : entries) {
                if (line->kind == kNameChange) {
                    const tagBuddyInfo* buddy = store.FindBuddy(line->buddyId);
                    // A phone contact keeps the name the user's address book gives it.
                    if (!buddy || (buddy->flags & BUDDY_FLAG_PHONE))
                        continue;
                    store.SetBuddyName(line->buddyId, line->value);
                    m_wndBuddyList.SetItemText(entry, line->value.c_str());
                    rooms.NotifyBuddyChanged(line->buddyId, line->value);
                } else if (line->kind == kStatusChange) {
                    store.SetBuddyStatusMessage(line->buddyId, line->value);
                    m_wndBuddyList.SetItemSubText(entry, line->value.c_str());
                } else if (line->kind == kPhotoChange && line->value == kPhotoRemoved) {
                    SetDefaultBuddyPhoto(key);
                    // The name goes empty here because only the picture changed; the name branch
                    // passes the new name instead.
                    rooms.NotifyBuddyChanged(line->buddyId, L"");
                } else if (line->kind == kPhotoChange) {
                    RequestPhotoOf(line->buddyId);
                }
            }
        } else if (store.FindBuddy(line->buddyId)) {
            if (line->kind == kNameChange) {
                store.SetBuddyName(line->buddyId, line->value);
                rooms.NotifyBuddyChanged(line->buddyId, line->value);
            } else if (line->kind == kStatusChange) {
                store.SetBuddyStatusMessage(line->buddyId, line->value);
            } else if (line->kind == kPhotoChange && line->value == kPhotoRemoved) {
                SetDefaultBuddyPhoto(key);
                rooms.NotifyBuddyChanged(line->buddyId, L"");
            } else if (line->kind == kPhotoChange) {
                RequestPhotoOf(line->buddyId);
            }
        }
        m_wndBuddyList.Invalidate(FALSE);
        return 0;
    }

    // From here the line is about the user: name and status go to CMyInfo instead of the store,
    // and the account strip is redrawn instead of the list.
    if (line->kind == kNameChange) {
        me->SetName(line->value.c_str());
        rooms.NotifyBuddyChanged(line->buddyId, line->value);
    } else if (line->kind == kStatusChange) {
        me->SetStatusMessage(line->value.c_str());
    } else if (line->kind == kPhotoChange && line->value == kPhotoRemoved) {
        LoadOwnPhotoFallback();
        rooms.NotifyBuddyChanged(line->buddyId, me->GetName().str());
    } else if (line->kind == kPhotoChange) {
        // The new picture is not there yet when the strip is redrawn below. The cache's
        // onCompletedEvent sets it and redraws the strip again.
        RequestPhotoOf(line->buddyId);
    }
    if (m_wndAccount.GetSafeHwnd())
        m_wndAccount.Invalidate(TRUE);
    return 0;
}
