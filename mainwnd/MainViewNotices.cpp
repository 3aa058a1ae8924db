// The main view's notices: room and member lines from the messaging engine for rooms without an open chat window,
// friend changes, the settings dialog's and the chat windows' reports, the skin's frames, and the friend profile
// asked for from the list.
#include "core/MyInfo.h"
#include "core/UserSetting.h"
#include "core/WindowUtils.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/MainViewCommands.h"
#include "mainwnd/MainViewPrompts.h"
#include "mainwnd/ProfilePhotoCache.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "messaging/LineRecords.h"
#include "messaging/SocketMDataHandler.h"
#include "ui/SkinScrollWnd.h"

// Merges the line into a known room or registers a new one. A room CreateGroupRoom has already
// registered takes the first branch, so the line adds members to it instead of making it twice.
LRESULT CVorbelMainView::OnRoomCreatedLine(WPARAM wParam, LPARAM) {
    const auto* line = reinterpret_cast<const tagLineB*>(wParam);
    if (!line)
        return 0;
    CChatRoomMngr& rooms = GetRoomRegistry();
    if (rooms.FindRoom(line->roomId)) {
        // AddMembers takes pointers to changeable pairs while the line is const, so the pairs are
        // copied first. The copies must be complete before an address is taken, since a growing
        // vector would move its elements and leave the pointers dangling.
        std::vector<NameNumberPair> copies(line->members.begin(), line->members.end());
        std::vector<NameNumberPair*> members;
        for (NameNumberPair& member : copies)
            members.push_back(&member);
        if (!members.empty())
            rooms.AddMembers(members, line->roomId);
    } else {
        rooms.AddRoom(line->members, true, line->roomId, L"");
    }
    return 0;
}

LRESULT CVorbelMainView::OnMembersJoined(WPARAM wParam, LPARAM) {
    if (const auto* line = reinterpret_cast<const tagMemberInvite*>(wParam))
        GetRoomRegistry().AddMembers(line->members, line->roomId);
    return 0;
}

LRESULT CVorbelMainView::OnRoomTitleLine(WPARAM wParam, LPARAM) {
    if (const auto* line = reinterpret_cast<const tagLineL*>(wParam))
        GetRoomRegistry().SetRoomMembers(line->roomId, line->title);
    return 0;
}

LRESULT CVorbelMainView::OnMemberExited(WPARAM wParam, LPARAM) {
    const auto* line = reinterpret_cast<const tagMemberExit*>(wParam);
    if (!line)
        return 0;
    CChatRoomMngr& rooms = GetRoomRegistry();
    // The user's own exit removes the whole room at once. For another member the room is looked up
    // only after RemoveMembers, so the count tested below is the one without that member: in a
    // room of the user and one friend, the friend's exit leaves one entry with the user's number,
    // and the room goes.
    const std::wstring ownId = CMyInfo::GetInstance()->GetUserId().str();
    if (line->memberId == ownId) {
        rooms.RemoveRoom(line->roomId);
        return 0;
    }
    rooms.RemoveMembers(line->roomId, line->memberId);
    const tagChatRoomInfo* room = rooms.FindRoom(line->roomId);
    if (!room)
        return 0;
    // A room where only the user is left is gone for the user too.
    if (room->members.empty() || (room->members.size() == 1 && room->members.front().number == ownId))
        rooms.RemoveRoom(line->roomId);
    return 0;
}

LRESULT CVorbelMainView::OnBuddyChanged(WPARAM wParam, LPARAM lParam) {
    // While nobody is logged in (or the next account is still logging in) a friend notice changes nothing here:
    // the account's data, once open, shows the store as it is then.
    if (!m_bUserDataOpen)
        return 0;
    ReloadBuddyList();
    // The notice is passed on before wParam is tested, so the find dialog also gets one that
    // carries no record. The test below guards just the photo fetch.
    Dialogs().ForwardToBuddyFind(UWM_BUDDY_CHANGED, wParam, lParam);
    const auto* change = reinterpret_cast<const tagBuddyChange*>(wParam);
    if (!change || change->changeKind != BUDDY_CHANGE_FRIEND)
        return 0;
    // A new friend's photo is fetched at once, ahead of a running fetch.
    const tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(change->buddyId);
    if (buddy && !buddy->thumbnail)
        Photos().FetchNow(change->buddyId);
    return 0;
}

LRESULT CVorbelMainView::OnBuddyListReceived(WPARAM wParam, LPARAM lParam) {
    if (!m_bUserDataOpen)
        return 0;
    ReloadBuddyList();
    Dialogs().ForwardToBuddyFind(UWM_BUDDY_LIST_RECEIVED, wParam, lParam);
    const auto* changes = reinterpret_cast<const std::vector<tagBuddyChange>*>(wParam);
    if (!changes)
        return 0;
    CProfilePhotoCache& photos = Photos();
    // Taken before the keys are added: the key of a running fetch stays at the front of the queue
    // until that fetch ends, so an empty queue means nothing is running or waiting.
    const bool idle = photos.m_photoFetchQueue.empty();
    for (const tagBuddyChange& change : *changes)
        photos.m_photoFetchQueue.push_back(change.buddyId);
    // A running fetch takes the new keys in their turn.
    if (idle && !photos.m_photoFetchQueue.empty()) {
        // FetchNow appends the key it is given, so the front is taken out first or it would be
        // queued twice. With A, B and C received, the queue becomes B, C, then B, C, A, and the
        // fetch starts with B.
        const std::wstring front = photos.m_photoFetchQueue.front();
        photos.m_photoFetchQueue.erase(photos.m_photoFetchQueue.begin());
        photos.FetchNow(front);
    }
    return 0;
}

LRESULT CVorbelMainView::OnBuddyStoreChanged(WPARAM, LPARAM) {
    ReloadBuddyList();
    return 0;
}

LRESULT CVorbelMainView::OnChatSettingsChanged(WPARAM, LPARAM) {
    for (const auto& [roomId, room] : GetRoomRegistry().GetRooms()) {
        // Posted rather than sent: the chat windows handle the message after this loop, so nothing
        // they do to the rooms can disturb the iteration. Rooms without a chat window are passed
        // over.
        if (room.chatWnd)
            ::PostMessageW(room.chatWnd, UWM_CHAT_SETTINGS_CHANGED, 0, 0);
    }
    return 0;
}

// Each report updates the remembered rectangle and the cascade point, but lParam decides about the
// saved setting. With 0 the rectangle is stored each time; with another value it is stored only
// while m_bChatRectStored is unset. Two reports with lParam 1 therefore save the first rectangle,
// and a later one with 0 still overwrites it.
LRESULT CVorbelMainView::OnChatWindowRect(WPARAM wParam, LPARAM lParam) {
    const auto* rect = reinterpret_cast<const RECT*>(wParam);
    if (!rect)
        return 0;
    m_rcChatWnd = *rect;
    m_ptCascade = CPoint(rect->left, rect->top);
    CUserSetting* settings = CUserSetting::GetInstance();
    if (lParam == 0) {
        settings->m_chatDlgRect = *rect;
    } else if (!m_bChatRectStored) {
        settings->m_chatDlgRect = *rect;
        m_bChatRectStored = 1;
    }
    return 0;
}

LRESULT CVorbelMainView::OnInviteBuddies(WPARAM wParam, LPARAM) {
    const auto* entries = reinterpret_cast<const std::vector<GroupListEntry*>*>(wParam);
    if (!entries || entries->empty())
        return 0;
    // One friend needs no group: the friend's key serves as the room id, and the room is opened in
    // the registry before its window is asked for. Two or more entries make a new group room with
    // an id of its own.
    if (entries->size() == 1) {
        const GroupListEntry* entry = entries->front();
        GetRoomRegistry().OpenRoom(entry->strKey.str(), entry->strText.str());
        OpenRoomWindow(0, entry->strKey);
        return 0;
    }
    StartGroupChat(*entries);
    return 0;
}

LRESULT CVorbelMainView::OnMemoChat(WPARAM, LPARAM) {
    return 0;
}

LRESULT CVorbelMainView::OnSkinChanged(WPARAM, LPARAM) {
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParent()))
        frame->PaintSkinFrame();
    Invalidate(TRUE);
    return 0;
}

void CVorbelMainView::RefreshSkin() {
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParent()))
        frame->RefreshSkinFrame();
    if (m_wndAccount.m_btnAccount.GetSafeHwnd())
        m_wndAccount.m_btnAccount.RefreshBackground();
    // Every strip and list, with the skinned scroll frames around the lists.
    for (CWnd* wnd : {static_cast<CWnd*>(&m_wndAccount), static_cast<CWnd*>(&m_wndBuddySearch),
                      static_cast<CWnd*>(&m_wndBuddyList), static_cast<CWnd*>(&m_wndChatList),
                      static_cast<CWnd*>(m_pBuddyListScroll), static_cast<CWnd*>(m_pChatListScroll)}) {
        // The scroll frames are held by pointer and may be null, and a strip may not have its
        // window yet; both are skipped.
        if (wnd && wnd->GetSafeHwnd())
            wnd->Invalidate(TRUE);
    }
    PostRefreshToOpenDialogs();
    Invalidate(TRUE);
}

// The message's parameters are not read: the profile shown is that of the first selected entry, so
// the list must have set its selection before this message is handled. With an empty selection
// nothing opens.
LRESULT CVorbelMainView::OnBuddyPhotoClicked(WPARAM, LPARAM) {
    OnViewProfile();
    return 0;
}

void CVorbelMainView::OnViewProfile() {
    if (m_wndBuddyList.m_selection.empty())
        return;
    ShowBuddyProfile(m_wndBuddyList.m_selection.front()->strKey);
}

void CVorbelMainView::ShowBuddyProfile(const CString& key) {
    // Declared before the dialog call so that the overlay stands until that call returns and is
    // removed on the way out.
    DimScope dim;
    Dialogs().ShowBuddyProfile(this, key, CString());
}
