// CVorbelListCtrl: the bubble list of a chat window. It holds the room's messages as bubbles, lays them out, paints
// them through an off-screen buffer, keeps the newest in view while the user stays at the bottom, scrolls by bar,
// wheel and keys, selects text by dragging across bubbles, copies it, and hands clicks on links, buttons, pictures
// and sender pictures to its parent as WM_NOTIFY (control 1081). The tables all lists of the process share (fonts,
// emoticon codes and placements, button pictures, user pictures and names) are its static members.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bubbles/BubbleItem.h"
#include "bubbles/BubbleRenderer.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/Afx.h"
#include "ui/DialogTip.h"

class CSkinScrollWnd;

// The bubble list's scroll report to its parent: wParam 1 = the user scrolled away from the newest messages,
// 0 = the view is at the bottom.
#define UWM_BUBBLE_SCROLLED (WM_USER + 75)

constexpr UINT kBubbleListId = 1081;
constexpr UINT kBubbleNotifyClick = 1;
constexpr UINT kBubbleNotifyRightUp = 5;

struct tagBubbleNotify {
    NMHDR hdr;
    const wchar_t* command;
    int result;
};

struct tagBubbleEmoticonItem {
    CString code;
    CString path;
    int value = 0;
};

struct tagCALLBACK_EVENT_HEADER {
    Gdiplus::Image* picture = nullptr;
    int value = 0;
    CVorbelListCtrl* owner = nullptr;
    int state = -1;
    CString path;
    int instance = 0;
    ~tagCALLBACK_EVENT_HEADER() { delete picture; }
};

struct tagBubbleFontInfo {
    HFONT font = nullptr;
    int used = 1;
};

struct tagCXIMAGE_INFO {
    tagCXIMAGE_INFO() = default;
    tagCXIMAGE_INFO(const tagCXIMAGE_INFO&) = delete;
    tagCXIMAGE_INFO& operator=(const tagCXIMAGE_INFO&) = delete;
    // The shared table outlives every list; an entry frees its own copy when the table goes at exit.
    ~tagCXIMAGE_INFO() {
        if (ownsPicture)
            delete picture;
    }

    Gdiplus::Image* picture = nullptr;
    int a = -1, b = -1;
    CString userId;
    int ownsPicture = 1;
    CString name;
    CString second;
    int flag = 1;
};

class CVorbelListCtrl : public CWnd {
public:
    CVorbelListCtrl();
    ~CVorbelListCtrl() override;

    using CWnd::Create;
    BOOL Create(const RECT& rect, CWnd* parent);
    virtual void DrawItem(CDC* dc, CRect row, CBubbleItem* item, int* selection, int unused);

    int AddItem(const std::wstring& text, const std::wstring& notice, const std::wstring& sideText,
                const std::wstring& unused4, const std::wstring& face, const int& size, const int& color,
                const int& background, const int& weight, const int& italic, const int& underline, const int& strikeout,
                const int& kind, const int& unused14, const int& side, const CString& senderId, const int& unused17,
                const int& unused18, const int& markup, const RECT& innerMargins, const int& position,
                const CString& timeStamp, const int& scroll);
    void SetItemText(int index, int which, const std::wstring& text, int relayout);
    void SetItemProgress(int index, int value);
    std::wstring GetItemData(int serial) const;
    int SetItemData(int serial, const std::wstring& text);
    // The index of the first bubble with the serial, or -1.
    int FindItemIndex(int serial) const;
    // Gives the bubble at the index another serial (several bubbles may share one).
    void SetItemSerial(int index, int serial);
    int DeleteItem(int index);
    void DeleteAllItems();
    void RecalcLayout();
    void SetAutoScroll(int flag);
    int GetAutoScroll() const { return m_autoScroll; }
    void UpdateScrollBar(int force);
    void SyncScrollPos();
    void EnsureVisible(int index);
    void SelectAll();
    std::wstring GetSelectedText() const;
    void CopySelection();
    int NotifyParent(UINT code, const std::wstring& command);
    CSize MeasureItem(CBubbleItem* item);
    int ShowSenderHeader(const CBubbleItem* item) const;
    int GetCount() const { return m_count; }
    CBubbleItem* GetItem(int index) const;
    void SetDefaultPicture(Gdiplus::Image* picture);
    // What the hover tip shows while the pointer rests on a link, address or linked picture, given its command; an
    // empty text shows none. Without a source no tip shows.
    void SetHoverTextSource(std::function<std::wstring(const std::wstring& command)> source) {
        m_hoverTextSource = std::move(source);
    }

    // ---- Shared tables ----
    static int RegisterEmoticon(const CString& code, const CString& file);
    static bool LookupEmoticon(const CString& code, CString* file);
    // No registered code is longer than this (in characters), so a reader need not look further for one.
    static std::size_t LongestEmoticonCode();
    static int AddCallbackEvent(int value, CVorbelListCtrl* owner, int itemNumber, const CString& code,
                                const CString& file);
    static tagCALLBACK_EVENT_HEADER* LookupCallbackEvent(const CString& code, CVorbelListCtrl* owner, int itemNumber);
    // A picture of the image table by path, loaded and entered when it is missing and lies in the picture folders.
    static Gdiplus::Image* LoadSharedImage(const CString& path);
    static Gdiplus::Image* LookupImage(const CString& path);
    // Empties what the lists shared for the session: user pictures and names, fonts, pictures and the measures and
    // shaped words of the bubbles. The emoticon codes stay.
    static void ReleaseSharedCaches();
    // Empties the emoticon codes, for a set that is cleared or replaced.
    static void ReleaseEmoticons();
    static std::size_t CallbackEventCount();
    // Removes the owner's emoticon placements.
    static void ReleasePlacements(const CVorbelListCtrl* owner);
    int SetUserPicture(const CString& userId, Gdiplus::Image* picture, const CString& name, int unused1, int unused2,
                       int a, int b);
    int HasUserPicture(const CString& userId) const;
    CString GetSenderName(const CString& userId, const CBubbleItem* item) const;
    int UpdateUserInfo(const CString& userId, const CString& name);
    tagCXIMAGE_INFO* LookupUserPicture(const CString& userId) const;
    CString MakeUserPictureKey(const CString& userId) const { return m_keyPrefix + L"_" + userId; }
    HFONT LookupFont(const std::wstring& face, int size, int weight, int italic, int underline, int strikeout);
    // "PM 3:07" from a 14-digit time stamp; empty for a shorter stamp.
    static std::wstring FormatBubbleTime(const std::wstring& stamp);

    static CRect s_margins;

    std::list<CBubbleItem*> m_items;
    std::map<int, CBubbleItem*> m_indexMap;
    int m_count = 0;
    int m_serialCounter = 0;
    int m_controlId = 0;
    unsigned m_totalHeight = 0;
    int m_viewWidth = 0, m_viewHeight = 0;
    int m_focusedIndex = -1;
    SCROLLINFO m_scrollInfo{};
    unsigned m_scrollPos = 0;
    int m_scrollBarShown = 0;
    CBubbleRenderer m_renderer;
    int m_instance = 0;
    int m_autoScroll = 1;
    long m_paintingEnabled = 1;
    int m_selecting = 0;
    int m_anchorX = 0, m_anchorY = 0;
    int m_selStartX = 10000000, m_selStartY = 100000000, m_selEndX = 10000000, m_selEndY = 100000000;
    int m_leaveTracking = 0;
    int m_overLink = 0;
    int m_dragScrollCount = 1;
    CString m_keyPrefix;
    CSkinScrollWnd* m_pSkinScroll = nullptr;
    CWnd* m_pParent = nullptr;
    Gdiplus::Image* m_pDefaultPicture = nullptr;
    CDialogTip m_hoverTip;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // Measures the rows on screen that were laid out at another width. The first row in view that is up to date
    // keeps its place on screen (rows measured above it move the view with them); a view at the end of the content
    // stays there. Rows off screen keep their last height as an estimate until they come into view.
    void LayOutView();
    // Measures the stale rows that fill the view from the end of the content and puts the view there.
    void LayOutBottom();
    // The first row that reaches down to the content position.
    int FirstRowReaching(unsigned position) const;
    bool IsStale(const CBubbleItem* item) const { return item->layoutWidth != m_viewWidth; }
    // Hands the range and position a layout of the view changed to the scroll bars.
    void ShowViewLayout();
    // Puts the item into the list before the one at the position (at the end when there is none) and numbers the
    // bubbles from it on; returns where it went.
    std::list<CBubbleItem*>::iterator InsertItemAt(CBubbleItem* item, int position);
    // Gives the bubbles from `from` to the end the indexes from `index` on.
    void RenumberFrom(std::list<CBubbleItem*>::iterator from, int index);
    // A bubble's separator, date row and header depend on the bubble above it, and the gap above its notice on
    // whether that one shows a header. After the neighbour above the bubble at the index changed, it is measured
    // again, and so is the next one when it has a notice. Returns how much taller they became together.
    int RemeasureBelowChange(int index);
    // The serial table: a bubble is entered when it is added or given a serial, and leaves before it goes.
    void EnterSerial(CBubbleItem* item);
    void LeaveSerial(CBubbleItem* item);
    // Measures the bubble again and returns how much taller it became.
    int Remeasure(CBubbleItem* item);
    // Scroll bars that come or go change the width, so a paint that measured rows leaves that to this timer.
    static constexpr UINT_PTR kRelayoutTimer = 3;
    void GrowTotal(long long by);
    // Places the bubbles from the index on one under another, when the tops are kept at all.
    void PlaceFrom(int index);
    // Places the bubbles from `first` to `last` one under another and moves the ones below by `grown`, what the
    // placed ones grew, without walking them.
    void PlaceRows(int first, int last, long long grown);
    // The rows from the index on move down by the amount. A layout of the view changes only the rows on screen,
    // so the rows below it keep their tops and one pending move says how far they are off: m_shift from the row
    // m_shiftFrom on. A second move from another row folds the rows between the two into their tops, or the rows
    // past both when they are fewer.
    void ShiftFrom(int index, long long by);
    void AddToTops(int from, int to, long long by);
    int TopOf(const CBubbleItem* item) const { return item->contentTop + (item->index >= m_shiftFrom ? m_shift : 0); }
    void SetTop(CBubbleItem* item, int top) { item->contentTop = top - (item->index >= m_shiftFrom ? m_shift : 0); }
    void ClearShift() {
        m_shiftFrom = kNoShift;
        m_shift = 0;
    }
    // A point of a selection, in content coordinates, as the row it lies in and its distance from the row's top, so
    // it stays on the same text while rows above it are measured again (-1: not on a row).
    struct RowPoint {
        int row = -1;
        int offset = 0;
    };
    RowPoint PinPoint(int y) const;
    int UnpinPoint(const RowPoint& point, int y) const;
    // The anchor and both ends of the selection pinned to their rows, and put back after a layout.
    struct SelectionPins {
        RowPoint anchor, start, end;
    };
    SelectionPins PinSelection() const;
    void UnpinSelection(const SelectionPins& pins);
    // A row about to be hit-tested whose blocks gave their engines back is laid out again where it was painted.
    void LayOutForHitTest(CBubbleItem* item);
    void ClearSelectionMarks();
    void UpdateSelection(int x, int y);
    unsigned TopLimit() const;
    void SetPosition(unsigned position);
    const CBubbleItem* Previous(const CBubbleItem* item) const;
    bool IsVisible(const CBubbleItem* item);
    int CurrentBarPos() const;
    // Shows the hover text of the command under the point of a bubble the pointer is over.
    void ShowHoverTip(const CBubbleItem* item, CPoint point);

    // The first bubble (lowest index) of each serial and how many bubbles have it, so a transfer's progress, a
    // delivery note or a command finds its bubble at once, whatever the length of the history.
    struct SerialEntry {
        CBubbleItem* first = nullptr;
        int count = 0;
    };
    std::unordered_map<int, SerialEntry> m_serials;
    // Rows' content tops, so a paint finds its first row without walking the history.
    void ComputeTops();
    bool m_topsDirty = true;
    int m_contentEnd = 0;
    static constexpr int kNoShift = 0x7FFFFFFF;
    int m_shiftFrom = kNoShift;
    int m_shift = 0;
    // The rows laid out on screen by the paints since they last moved: the only ones the pointer can hit.
    std::vector<CBubbleItem*> m_painted;
    // What paints draw into before the screen gets it, kept at the client's size.
    CBitmap m_backBuffer;
    CSize m_backBufferSize;
    // Bubbles that may carry selection marks (painted while a selection was made), unless a select-all marked every
    // bubble; so clearing the marks touches only those.
    std::unordered_set<CBubbleItem*> m_marked;
    bool m_allMarked = false;
    // The bubble whose link or picture the pointer is over.
    CBubbleItem* m_hoverItem = nullptr;
    std::function<std::wstring(const std::wstring& command)> m_hoverTextSource;

    static int s_instanceCounter;
};
