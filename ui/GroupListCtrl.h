// CGroupListCtrl: the owner-drawn list under the friend list, the chat-room list, the friend-search results and
// the invite list. It keeps groups and the items under them, lays them out as a column of groups whose items fill
// a grid of fixed-height rows, collapses and expands groups with a short slide, scrolls with a gliding wheel,
// tracks hover and selection, moves the selection with the keys, and paints all but the content of an item, which
// the derived list draws. The derived lists create the items and decide what clicks do.
#pragma once

#include <map>
#include <vector>

#include "platform/windows/Afx.h"
#include "platform/gdiplus/Gdiplus.h"
#include "ui/DialogTip.h"
#include "ui/GroupListEntry.h"
#include "ui/UiMessages.h"

class CSkinScrollWnd;

// The main view, set once when it is created; Enter in a grouped list asks it to open the selection.
extern CWnd* g_pVorbelMainView;

class CGroupListCtrl : public CWnd {
    DECLARE_DYNAMIC(CGroupListCtrl)
public:
    // One group letter for the scroll bar: where the group starts and its letter.
    struct IndexMarker {
        int nPosition;
        wchar_t chLetter;
    };

    CGroupListCtrl();
    ~CGroupListCtrl() override;

    virtual BOOL CreateList(const RECT& rect, CWnd* pParent, UINT id, bool showGroupHeaders, int singleColumn,
                            int options, DWORD extraStyles);
    // Paints the content of an item cell inside its rectangle, after the base painted its background and border.
    virtual void DrawListItem(GroupListEntry* pEntry, Gdiplus::Graphics* pGraphics, int xOffset);
    // Paints the view of a list that holds no item at all.
    virtual void DrawOverlay(Gdiplus::Graphics* pGraphics);

    void SetStyle(const GroupListStyle& style);

    // ---- Groups ----
    GroupListEntry* AddGroup(LPCWSTR name, int state, int userGroup, int userValue, int unused);
    int DeleteGroup(GroupListEntry* pGroup);
    int FindGroupIndex(const GroupListEntry* pEntry) const;
    GroupListEntry* GetGroupAt(int index) const;
    int GetGroupItemCount(int index) const;
    GroupListEntry* GetGroupItem(int index, int position) const;
    std::vector<GroupListEntry*> GetGroupItems(int index) const;
    GroupListEntry* GetFirstItem(const GroupListEntry* pGroup) const;
    GroupListEntry* GetItemGroup(const GroupListEntry* pItem) const;
    int GetItemCount() const;
    GroupListEntry* GetNextEntry(const GroupListEntry* pEntry) const;
    bool FindItemPosition(const GroupListEntry* pItem, int* pGroupIndex, int* pPosition) const;
    // Wraps the list in the skinned scroll bars and remembers the wrapper as its scroll host; the wrapper deletes
    // itself with the list's window. Null (and no host) when the wrapper could not be made.
    CSkinScrollWnd* WrapInSkinScroll();
    // Whether an item's key equals the key exactly.
    bool ContainsKey(const CString& key);
    // Every item whose key is exactly the key, groups in order, items in their order.
    std::vector<GroupListEntry*> FindItemsByKey(const CString& key);

    // ---- Items ----
    bool DeleteItem(GroupListEntry* pItem);
    void DeleteAll();
    void SetItemText(GroupListEntry* pEntry, LPCWSTR text);
    void SetItemSubText(GroupListEntry* pEntry, LPCWSTR text);
    void SetItemImage(GroupListEntry* pEntry, Gdiplus::Bitmap* pBitmap);

    // ---- Layout, hit testing, selection ----
    void UpdateLayout();
    void RecalcLayout(int width, int height);
    int GetGroupRowCount(int groupIndex, int width);
    GroupListEntry* HitTest(int x, int y) const;
    void GetGroupButtonRect(RECT* pRect, int x, int y) const;
    void ToggleGroupAt(int x, int y);
    void SelectItemAt(UINT keyFlags, int x, int y);
    void ClearSelection();
    GroupListEntry* GetFirstSelected() const;

    // ---- Painting ----
    void PaintList(CPaintDC* pDC);
    void PaintGroupItems(int groupIndex, int areaHeight, int startY, CDC* pDC);
    void DrawItemBackground(const CRect& rect, Gdiplus::Graphics* pGraphics, int kind, int selected);
    void DrawItemBorder(const CRect& rect, Gdiplus::Graphics* pGraphics, int kind, bool lastCell, int unused);
    void DrawGroupButton(const GroupListEntry* pGroup, const CRect& header, Gdiplus::Graphics* pGraphics,
                         const int* pButtonWidth);

    // ---- Scrolling and animation ----
    void UpdateScrollBar();
    void UpdateIndexMarkers();
    // The group letters the scroll bar would show, one per group.
    std::vector<IndexMarker> BuildIndexMarkers() const;

    static constexpr UINT_PTR kWheelTimer = 1000;
    static constexpr UINT_PTR kAnimationTimer = 0;

    int m_nScrollPos = 0;
    int m_bIndexMarkers = 1;
    Gdiplus::Font* m_pHeaderFont = nullptr;
    Gdiplus::Font* m_pItemFonts[4] = {};
    // Brushes: two set by SetStyle, header text, header background, two more set by SetStyle, list background,
    // selected cell, hovered cell.
    Gdiplus::SolidBrush* m_pStyleBrush1 = nullptr;
    Gdiplus::SolidBrush* m_pStyleBrush2 = nullptr;
    Gdiplus::SolidBrush* m_pHeaderTextBrush = nullptr;
    Gdiplus::SolidBrush* m_pHeaderBkBrush = nullptr;
    Gdiplus::SolidBrush* m_pStyleBrush5 = nullptr;
    Gdiplus::SolidBrush* m_pStyleBrush6 = nullptr;
    Gdiplus::SolidBrush* m_pListBkBrush = nullptr;
    Gdiplus::SolidBrush* m_pSelectedBrush = nullptr;
    Gdiplus::SolidBrush* m_pHoverBrush = nullptr;
    int m_nItemHeight = 56;
    int m_nListWidth = 320;
    float m_fColumnWidth = 0;
    int m_nHeaderHeight = 21;
    // Text and thumbnail metrics: the base uses the header text's left edge and its offset below the header top.
    float m_fNameLeft = 56, m_fNameTop = 12, m_fHeaderTextLeft = 8, m_fHeaderTextTop = 5, m_fThumbLeft = 6,
          m_fThumbTop = 7;
    int m_nThumbWidth = 42;
    int m_nThumbHeight = 42;
    int m_nThumbExtra = 7;
    int m_nColumnCount = 1;
    CRect m_rcClient{0, 0, 0, 0};
    int m_nPendingHeaderRows = 0;
    GroupListEntry* m_pHoverEntry = nullptr;
    HCURSOR m_hDragCursor = nullptr;
    HWND m_hOwnerWnd = nullptr;
    std::vector<GroupListEntry*> m_groups;
    std::map<int, std::vector<GroupListEntry*>> m_items;
    std::vector<GroupListEntry*> m_selection;  // the first is the current item
    int m_bLayoutEnabled = 1;
    int m_nWheelVelocity = 0;
    unsigned m_nGlideLength = 0;
    unsigned m_nGlideTicks = 0;
    CCriticalSection m_lock;
    struct SlideOffset {
        int nGroup;
        int nOffset;
    };
    std::vector<SlideOffset> m_slideOffsets;
    int m_bSingleColumn = 0;
    int m_bWheelGliding = 0;
    CSkinScrollWnd* m_pScrollHost = nullptr;
    int m_nAnimationStep = 0;
    CDialogTip m_tip;
    BOOL m_bTipCreated = FALSE;
    BYTE m_bShowGroupHeaders = 1;
    int m_bHighlightNewFriends = 0;
    int m_nContentHeight = 0;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    int m_bScrollBarShown = 0;
    SCROLLINFO m_scrollInfo{};
    int m_nAnimatedGroup = -1;
    int m_nOptions = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* pBar);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnDestroy();
    afx_msg void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

    // The box text takes in font, without bounds; an empty box without a font or text.
    static Gdiplus::RectF MeasureText(const CString& text, const Gdiplus::Font* font);

private:
    int HeaderHeight() const { return m_nHeaderHeight; }
    CRect Scrolled(const GroupListEntry* pGroup) const;
    // The item of one group under a client point, or null.
    GroupListEntry* HitTestGroupItem(int groupIndex, CPoint point) const;
    int SlideOffsetOf(int groupIndex) const;
    void SetSlideOffset(int groupIndex, int offset);
    void MoveSelectionTo(GroupListEntry* pItem);
    void ScrollTo(int position);
    // The skinned scroll bar of the scroll host, or null without one.
    CScrollBar* HostBar() const;
    // Every field of the scroll host's vertical bar; false without a host.
    bool HostVertScrollInfo(SCROLLINFO* pInfo) const;
    void HandOverIndexMarkers(const std::vector<IndexMarker>& markers);
    static bool IsNewFriend(const CString& key);
    void AnimationTick();
    static void CALLBACK AnimationTimerProc(HWND hwnd, UINT message, UINT_PTR id, DWORD time);
    static void DeleteEntry(GroupListEntry* pEntry);
};
