// What the room registry needs of the main view's chat-room list: the grouped list's group and item operations and
// the list's own per-room texts. The chat-room list control implements it and hands itself to the registry when the
// main view is created; the registry never includes the window layers.
#pragma once

#include <string>

struct GroupListEntry;  // a group or an item of the grouped list; owned by the list

class IChatRoomList {
public:
    // A plain group (kind 0) appended to the list's groups; no relayout.
    virtual GroupListEntry* AddGroup(const std::wstring& name, int state, int userGroup, int userValue) = 0;
    // A room item first in the group (its member count in the item's last spare value); null when the group is null
    // or not a plain group.
    virtual GroupListEntry* AddRoomItem(GroupListEntry* group, const std::wstring& title, const std::wstring& roomId,
                                        const wchar_t* subText, int memberCount) = 0;
    virtual GroupListEntry* FindRoomItem(const std::wstring& roomId) = 0;
    virtual void DeleteItem(GroupListEntry* item) = 0;
    virtual void SetItemText(GroupListEntry* item, const std::wstring& text) = 0;
    virtual void SetItemSubText(GroupListEntry* item, const std::wstring& text) = 0;
    virtual void SetRoomMemberCount(GroupListEntry* item, int count) = 0;
    // Moves the room's item to the front of its group.
    virtual void RemoveRoomItem(const std::wstring& roomId) = 0;
    virtual void SetRoomTimeText(const std::wstring& roomId, const std::wstring& text) = 0;
    virtual void SetRoomUnreadCount(const std::wstring& roomId, int count) = 0;
    // The item's picture from the buddy's thumbnail (or the own default picture); false when neither applies.
    virtual bool UpdateRoomPhoto(const std::wstring& roomId) = 0;
    // Empties the per-room texts and deletes every group and item.
    virtual void ClearRooms() = 0;
    // While off, the list does not lay itself out (around bulk changes).
    virtual void SetLayoutEnabled(bool enabled) = 0;
    virtual void UpdateLayout() = 0;
    // Repaints the list without erasing its background.
    virtual void Repaint() = 0;

protected:
    ~IChatRoomList() = default;
};
