// CBuddyAddListCtrl: the result list of the friend search dialog. Each row shows a user's photo and name and up to
// three buttons (add or view, hide, block); a search that found nobody shows a no-result view instead. The list
// carries out no command itself: a click on a button is reported to its owner window with UWM_ADD_LIST_COMMAND.
#pragma once

#include <array>
#include <vector>

#include "ui/GroupListCtrl.h"

// Sent to the list's owner window: wParam one of the ADDLIST_CMD_ commands, lParam the clicked row's
// GroupListEntry, which stays the list's and is valid during the call only.
#define UWM_ADD_LIST_COMMAND (WM_USER + 67)
#define ADDLIST_CMD_ADD 1092
#define ADDLIST_CMD_VIEW 1093
#define ADDLIST_CMD_HIDE 1094
#define ADDLIST_CMD_BLOCK 1095

class CBuddyAddListCtrl : public CGroupListCtrl {
    DECLARE_DYNAMIC(CBuddyAddListCtrl)
public:
    // Buttons are this many pixels apart, the first one starts at x 59.
    static constexpr int kButtonLeft = 59;
    static constexpr int kButtonGap = 6;

    CBuddyAddListCtrl();
    ~CBuddyAddListCtrl() override;

    // A row at the end of the group with its own copy of the picture (null: the default picture is painted); the
    // caller keeps the bitmap. Null when the group is not a group.
    GroupListEntry* AddItem(GroupListEntry* pGroup, LPCWSTR text, LPCWSTR key, LPCWSTR subText,
                            Gdiplus::Bitmap* pBitmap);
    // Every row of the key gets its own copy of the picture; the caller keeps the bitmap.
    void SetItemImageByKey(const CString& key, Gdiplus::Bitmap* pBitmap);

    void DrawListItem(GroupListEntry* pEntry, Gdiplus::Graphics* pGraphics, int xOffset) override;
    void DrawOverlay(Gdiplus::Graphics* pGraphics) override;

    // The click rectangles of the three buttons of the row under a client point; all empty when the point is on no
    // row or the buttons are not active.
    std::array<CRect, 3> GetButtonRects(CPoint point) const;
    // What the first button of a row does: ADDLIST_CMD_ADD or ADDLIST_CMD_VIEW by the buddy store's flags, or 0 for
    // the user's own row, which has no button.
    static int FirstButtonCommand(const CString& key);
    // The language key of the first button's label, empty for the user's own row.
    static LPCWSTR FirstButtonLabel(const CString& key);
    // Whether the row of the key is the user's own: not in the buddy store and the account's own id.
    static bool IsOwnRow(const CString& key);

    // 1 at the start of every row's painting, 0 while the user's own row is painted; the mouse ignores the buttons
    // while it is 0.
    int ButtonsActive = 1;
    // Set by the owner: 1 while a search result is shown (first buttons only, the no-result view when empty), 0
    // while the sections are shown.
    int SearchResultMode = 0;

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void DrawItemPhoto(const GroupListEntry* pEntry, Gdiplus::Graphics* pGraphics, int xOffset);
    void DrawItemName(const GroupListEntry* pEntry, Gdiplus::Graphics* pGraphics, int xOffset);
    void DrawItemButtons(const GroupListEntry* pEntry, Gdiplus::Graphics* pGraphics, int xOffset);
    // The hand cursor over a button that a click would act on.
    void SetCursorOverButtons(CPoint point);
    void SendCommand(int command, GroupListEntry* pEntry);
};
