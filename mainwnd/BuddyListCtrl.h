// CBuddyListCtrl: the friend list of the main view's friends tab: a grouped list whose items are friends, drawn with
// picture, name and status message, with tips for the texts, a multi-selection, dragging the selection onto a chat
// window to invite it, the two empty views, and mouse notices to the main view (UWM_LIST_MOUSE_EVENT,
// UWM_BUDDY_ITEM_CLICKED).
#pragma once

#include <string>
#include <vector>

#include "ui/DialogTip.h"
#include "ui/GroupListCtrl.h"

class CBuddyListCtrl : public CGroupListCtrl {
    DECLARE_DYNAMIC(CBuddyListCtrl)
public:
    CBuddyListCtrl();
    ~CBuddyListCtrl() override;

    // A friend at the end of the group (the picture copied); null when the entry is an item or null.
    GroupListEntry* AddBuddyItem(GroupListEntry* pGroup, LPCWSTR name, LPCWSTR key, LPCWSTR status,
                                 Gdiplus::Bitmap* pPhoto);
    // Every entry of the key gets the buddy store's list picture.
    void UpdateBuddyPhoto(const CString& key);
    // The selected friends, one entry per key, in ascending key order (the first selected for each key).
    std::vector<GroupListEntry*> SelectedByKey() const;

    void DrawListItem(GroupListEntry* pEntry, Gdiplus::Graphics* pGraphics, int xOffset) override;
    void DrawOverlay(Gdiplus::Graphics* pGraphics) override;

    // 0: the whole friend list; 1: search results.
    int m_nListMode = 0;

    // Drag state: armed between a press on an item and the release, 2 while dragging.
    int m_bDragArmed = 0;
    CPoint m_ptPress{0, 0};
    int m_nDragState = 0;
    CDialogTip m_nameTip;

    // The cell under a client point: group index, item index and the content top of its group; false off cells.
    bool LocateCell(CPoint point, int* pGroup, int* pIndex, int* pRow, int* pColumn, int* pContentTop) const;
    // The picture's rectangle of the item under the point, empty when the point is not on one.
    CRect GetPhotoRect(CPoint point) const;
    // The name or status rectangle under the point (empty when none), with the item it belongs to.
    CRect HitTestItemText(CPoint point, GroupListEntry** ppItem) const;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()

private:
    BOOL PostToOwner(UINT message, WPARAM wParam, LPARAM lParam);
    void EndDrag();
    void DropOnChatWindow(CPoint client);
    // The chat window at the screen point (the window there or its nearest chat-window ancestor), or null.
    CWnd* ChatWindowAt(POINT screen) const;
};
