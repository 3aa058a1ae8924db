// CBuddyInviteListCtrl: the friend list with tick boxes of the invite dialog and of the friend settings page. Each
// row shows a friend's photo, name and tick box; a click on the tick box ticks or unticks the row and tells the
// notification window. The ticked rows are the list's selection.
#pragma once

#include <vector>

#include "ui/GroupListCtrl.h"

// Posted by the list to its notification window after a tick box was clicked: wParam 0, lParam the row's serial
// (FindRowBySerial). Not the row itself: the rows may be rebuilt before the message comes out of the queue.
#define UWM_INVITE_SELECTION_CHANGED (WM_USER + 106)

class CBuddyInviteListCtrl : public CGroupListCtrl {
    DECLARE_DYNAMIC(CBuddyInviteListCtrl)
public:
    // The tick box of a cell: from the cell's right edge minus this width to the right edge, and this span below the
    // top of the row.
    static constexpr int kTickWidth = 22;
    static constexpr int kTickTop = 9;
    static constexpr int kTickBottom = 31;

    CBuddyInviteListCtrl();
    ~CBuddyInviteListCtrl() override;

    // A friend row at the end of the group with the three texts (null counts as empty) and a copy of the photo (the
    // caller keeps its bitmap); null when the group is not a plain group.
    GroupListEntry* AddBuddyItem(GroupListEntry* pGroup, LPCWSTR name, LPCWSTR key, LPCWSTR subText,
                                 Gdiplus::Bitmap* pPhoto);
    // Empties the list and the ticked rows.
    void RemoveAllRows();
    bool IsTicked(const GroupListEntry* pItem) const;
    // The row that was given this serial, or null when it has gone. Serials are never reused by a list.
    GroupListEntry* FindRowBySerial(LPARAM serial);

    void DrawListItem(GroupListEntry* pEntry, Gdiplus::Graphics* pGraphics, int xOffset) override;

    // The ticked rows in the order they were ticked; the rows stay the list's. Emptied whenever the rows are rebuilt.
    std::vector<GroupListEntry*> TickedItems;

private:
    // The serial of the last row added; kept in each row's nSpare.
    int m_nLastSerial = 0;

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
