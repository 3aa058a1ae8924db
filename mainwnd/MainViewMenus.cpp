// The lists' pop-up menus: a right click on friends, a user group's header or rooms shows the matching pop-up of
// menu 314, trimmed for what was clicked and what is selected; a press on the new-friends group's close button
// clears the new-friend marks.
#include "mainwnd/MainViewCommands.h"
#include "mainwnd/MainViewMessages.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "res/Resource.h"
#include "ui/SkinMenu.h"

namespace {

// These are zero-based positions in the menu resource, not command ids, so reordering its pop-ups
// or the friend pop-up's items means changing these numbers too.
constexpr int kBuddyPopup = 0;
constexpr int kGroupPopup = 1;
constexpr int kChatListPopup = 5;
// Used only after one of the two favourite commands has been deleted, so it counts the items as
// they stand then.
constexpr int kCopyToGroupPosition = 8;

}  // namespace

// Takes the point in client coordinates of the list on the current tab. The returned pop-up
// belongs to the caller's menu, which must outlive it; null means there is nothing to show.
CMenu* CVorbelMainView::PrepareListMenu(CMenu& menu, CPoint point) {
    if (IsFriendsTab()) {
        GroupListEntry* hit = m_wndBuddyList.HitTest(point.x, point.y);
        if (!hit)
            return nullptr;
        if (hit->nKind == GroupListEntry::kItem) {
            const std::vector<GroupListEntry*> selection = m_wndBuddyList.SelectedByKey();
            if (!menu.LoadMenu(IDR_POPUP_MENUS))
                return nullptr;
            if (selection.size() >= 2) {
                CMenu* popup = menu.GetSubMenu(kGroupPopup);
                // Deleted by position first, while the positions are still those of the resource.
                popup->DeleteMenu(1, MF_BYPOSITION);
                popup->DeleteMenu(kCmdRenameGroup, MF_BYCOMMAND);
                popup->DeleteMenu(kCmdDeleteGroup, MF_BYCOMMAND);
                return popup;
            }
            CMenu* popup = menu.GetSubMenu(kBuddyPopup);
            // The first selected friend decides which favourite command stays; one the store does
            // not hold counts as not marked.
            const tagBuddyInfo* buddy =
                selection.empty() ? nullptr : CBuddyMngr::GetInstance().FindBuddy(selection.front()->strKey.str());
            if (buddy && (buddy->flags & BUDDY_FLAG_FAVORITE))
                popup->DeleteMenu(kCmdSetFavorite, MF_BYCOMMAND);
            else
                popup->DeleteMenu(kCmdUnsetFavorite, MF_BYCOMMAND);
            const GroupListEntry* group = m_wndBuddyList.GetItemGroup(hit);
            if (group && group->nKind == GroupListEntry::kUserGroup) {
                popup->DeleteMenu(kCopyToGroupPosition, MF_BYPOSITION);
                CString text;
                text.Format(L"%s 그룹에서 %s님 삭제", group->strText.GetString(), hit->strText.GetString());
                popup->AppendMenu(MF_STRING, kCmdRemoveFromGroup, text);
                return popup;
            }
            // Refills the map in which OnCopyToGroup later looks up the chosen id: the first group
            // gets 50000, the second 50001, and so on.
            const std::map<UINT, CString>& groups = FillGroupMenuMap();
            CMenu* copy = popup->GetSubMenu(kCopyToGroupPosition);
            if (groups.empty() || !copy) {
                popup->DeleteMenu(kCopyToGroupPosition, MF_BYPOSITION);
                return popup;
            }
            copy->DeleteMenu(0, MF_BYPOSITION);
            for (const auto& [id, name] : groups)
                copy->AppendMenu(MF_STRING, id, name);
            return popup;
        }
        if (hit->nKind == GroupListEntry::kUserGroup) {
            if (!menu.LoadMenu(IDR_POPUP_MENUS))
                return nullptr;
            // The menu command carries only an id, so the group's name is kept here for the chat,
            // rename and delete handlers.
            m_strPopupGroup = hit->strText;
            CMenu* popup = menu.GetSubMenu(kGroupPopup);
            popup->ModifyMenu(0, MF_BYPOSITION | MF_STRING, kCmdChatWithGroup, L"그룹 대화하기");
            return popup;
        }
        return nullptr;
    }

    GroupListEntry* hit = m_wndChatList.HitTest(point.x, point.y);
    if (!hit || hit->nKind != GroupListEntry::kItem || !menu.LoadMenu(IDR_POPUP_MENUS))
        return nullptr;
    CMenu* popup = menu.GetSubMenu(kChatListPopup);
    const std::vector<GroupListEntry*>& selection = m_wndChatList.m_selection;
    if (selection.size() < 2) {
        const tagChatRoomInfo* room =
            selection.empty() ? nullptr : GetRoomRegistry().FindRoom(selection.front()->strKey.str());
        // A one-to-one room is deleted rather than left.
        if (room && !room->isGroup)
            popup->ModifyMenu(1, MF_BYPOSITION | MF_STRING, kCmdLeaveRoom, L"삭제하기");
        popup->DeleteMenu(2, MF_BYPOSITION);
    } else {
        // The second delete also names position 0 because the items move up: of items 0, 1 and 2,
        // the first two go and the former 2 ends up first.
        popup->DeleteMenu(0, MF_BYPOSITION);
        popup->DeleteMenu(0, MF_BYPOSITION);
    }
    return popup;
}

void CVorbelMainView::ShowListMenu(CPoint point) {
    CMenu menu;
    CMenu* popup = PrepareListMenu(menu, point);
    if (!popup)
        return;
    CWnd& list = IsFriendsTab() ? static_cast<CWnd&>(m_wndBuddyList) : static_cast<CWnd&>(m_wndChatList);
    // Converted only after PrepareListMenu has run, since its hit tests need client coordinates
    // while the pop-up is placed in screen coordinates.
    list.ClientToScreen(&point);
    TrackSkinPopupMenu(popup, 0, point.x, point.y, this);
    menu.DestroyMenu();
}

void CVorbelMainView::ClearNewBuddyMarks() {
    // The store is changed before the rebuild so that the new list is built from the cleared
    // marks.
    CBuddyMngr::GetInstance().ClearNewBuddyFlags();
    ReloadBuddyList();
}
