// CChatParticipantWnd: the band at the top of a chat window that shows who is in the room. Its 38-pixel header shows
// the partner's name (with a typing mark) in a one-to-one room, or the members' names and the head count in a group
// room; an arrow expands it to 88 pixels with the thumbnail strip below, an option button opens the room menu. It
// keeps the room's participant list, which the strip reads.
#pragma once

#include <string>
#include <vector>

#include "chat/ChatParticipantThumbListWnd.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/Afx.h"
#include "ui/ImageButton.h"

// One member as the panel lists him.
struct tagParticipantItem {
    std::wstring memberKey;  // the member's number as the room lists it; items are matched on it
    std::wstring buddyKey;   // the key of the member in the buddy store
    std::wstring name;       // the friend's name, else the name that came with the member
    Gdiplus::Image* picture = nullptr;  // owned
    int typing = 0;                     // 1 while a typing notice for this member is pending
    RECT rect{0, 0, 0, 0};              // where the strip last drew him, in strip coordinates
    int hover = 0;                      // set by the strip while the cursor is over his photo
};

// A typing notice still shown: the member and the ticks left.
struct tagTypingEntry {
    std::wstring memberKey;
    int countdown = 20;
};

// What the chat window hands over for a member: his key and the name that came with him.
struct tagParticipantRecord {
    std::wstring memberKey;
    std::wstring name;
};

class CChatParticipantWnd : public CWnd {
    DECLARE_DYNAMIC(CChatParticipantWnd)
public:
    static constexpr int kHeaderHeight = 38;
    static constexpr int kExpandedHeight = 88;
    static constexpr UINT kArrowId = 1000;
    static constexpr UINT kOptionId = 1001;
    static constexpr UINT kStripId = 1002;
    static constexpr UINT_PTR kTypingTimer = 1000;
    static constexpr UINT kTypingPeriodMs = 150;
    static constexpr int kTypingTicks = 20;

    CChatParticipantWnd() = default;
    ~CChatParticipantWnd() override;

    // Creates the panel as a child of parent with a zero rectangle.
    BOOL Create(CWnd* parent, UINT id);

    // Adds the member, or renames him when his key is listed; true only when a new item was made for a friend.
    bool AddParticipant(const tagParticipantRecord& record);
    void RemoveParticipant(const std::wstring& memberKey);
    // Takes the member's name and picture from the buddy store again.
    void UpdateParticipant(const std::wstring& memberKey);
    // The user's own item (the room with oneself) takes the account's name.
    void UpdateOwnName();
    void SetRoomId(const std::wstring& roomId) { m_strRoomId = roomId; }
    const std::wstring& GetRoomId() const { return m_strRoomId; }
    // A typing notice of that member: his mark shows for about three seconds.
    void StartTyping(const std::wstring& memberKey);
    void StopTyping(const std::wstring& memberKey);
    // Repaints the panel's buttons and the strip's over a background painted anew (after a skin or list change).
    void RefreshButtons();

    // The strip reads the list directly; it stays the panel's.
    std::vector<tagParticipantItem*>& GetItems() { return m_items; }
    const std::vector<tagParticipantItem*>& GetItems() const { return m_items; }
    const std::vector<tagTypingEntry*>& GetTypingEntries() const { return m_typing; }
    bool IsExpanded() const { return m_bExpanded != 0; }
    CChatParticipantThumbListWnd& GetThumbList() { return m_wndThumbList; }
    CImageButton& GetArrowButton() { return m_btnArrow; }
    CImageButton& GetOptionButton() { return m_btnOption; }
    // The member key of the first item that is not the user, empty when there is none.
    std::wstring GetPartnerKey() const;
    // Where the names and the head count of a group room may go.
    CRect GetHeaderTextRect() const;
    // What the header shows as text now (names, head count or typing mark), for the paint and for tests.
    std::wstring GetHeaderText() const;

    // How the friend invitation dialog is shown (the chat window, the keys of the members already in the room).
    static void (*s_showInvite)(CWnd* chatWnd, const std::vector<std::wstring>& memberKeys);
    // How a confirmation is asked (the panel, the text); returns IDOK or IDCANCEL.
    static int (*s_confirm)(CWnd* parent, const std::wstring& text);
    // How a pop-up menu is shown (the menu, the screen point, the owner); returns the chosen command or 0. Tests
    // choose without a menu on the screen.
    static UINT (*s_trackMenu)(CMenu* menu, CPoint point, CWnd* owner);
    // How the main view is told to rebuild its friend list after a block or unblock.
    static void (*s_reloadBuddyList)();

protected:
    afx_msg void OnPaint();
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    afx_msg void OnToggleList();
    afx_msg void OnOptionMenu();
    afx_msg void OnSettings();
    afx_msg void OnAlwaysOnTop();
    afx_msg void OnInvite();
    afx_msg void OnLeaveRoom();
    afx_msg void OnViewProfile();
    afx_msg void OnToggleBlock();
    afx_msg LRESULT OnBlockState(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void LayoutChildren(int cx, int cy);
    void RefreshList();
    void RepaintTyping(const std::wstring& memberKey);
    void ShowProfileMenu();
    void DrawPairHeader(CDC* pDC, const CRect& textRect, const std::wstring& names, bool typing);
    void DrawGroupHeader(CDC* pDC, const CRect& textRect, const std::wstring& names);
    // Loads the arrow's pictures for the current expanded state.
    void LoadArrowImages();
    // The picture a friend shows: a copy of his second photo, else his first, else the default photo.
    static Gdiplus::Image* PictureOf(const std::wstring& buddyKey);
    bool IsRoomLeavable() const;
    CWnd* ChatWindow() const { return GetParent(); }

    CChatParticipantThumbListWnd m_wndThumbList;
    CImageButton m_btnArrow;
    CImageButton m_btnOption;
    std::vector<tagParticipantItem*> m_items;
    std::vector<tagTypingEntry*> m_typing;
    int m_bTypingTimer = 0;
    int m_bRightPressed = 0;
    int m_bExpanded = 0;
    std::wstring m_strRoomId;
};
