// CChatListCtrl: the room list of the main view's chats tab: one group of rooms, each drawn with picture, title and
// member count, last message, time and unread badge; an empty view with a new-chat button; tips for cut texts; the
// participant pop-up from a room's picture; double and right clicks reported to the main view. The room registry
// fills and updates it through IChatRoomList.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "messaging/IChatRoomList.h"
#include "messaging/Utf16Order.h"
#include "ui/DialogTip.h"
#include "ui/GroupListCtrl.h"

class CImageTextButton;
class CParticipantThread;

struct tagRoomState {
    CString strTime;
    int nUnread = 0;
};

class CChatListCtrl : public CGroupListCtrl, public IChatRoomList {
    DECLARE_DYNAMIC(CChatListCtrl)
public:
    static constexpr UINT kNewChatButtonId = 1500;
    // What the new-chat button runs: the program plugs in the friend invitation dialog over parent, which sends the
    // chosen friends to resultTarget (UWM_INVITE_BUDDIES); without it the button does nothing.
    static void (*s_startNewChat)(CWnd* parent, HWND resultTarget);

    CChatListCtrl();
    ~CChatListCtrl() override;

    // Seven font and colour pairs: title, last message, empty view, time, badge, and two more of the base style.
    void SetChatListStyle(Gdiplus::Font* f1, Gdiplus::ARGB c1, Gdiplus::Font* f2, Gdiplus::ARGB c2, Gdiplus::Font* f3,
                          Gdiplus::ARGB c3, Gdiplus::Font* timeFont, Gdiplus::ARGB timeColor, Gdiplus::Font* badgeFont,
                          Gdiplus::ARGB badgeColor, Gdiplus::Font* f6, Gdiplus::ARGB c6, Gdiplus::Font* f7,
                          Gdiplus::ARGB c7);
    void MoveRoomItemToTop(const std::wstring& roomId);
    const tagRoomState* FindRoomState(const std::wstring& roomId) const;
    // Empties the per-room texts (log-out).
    void ClearRoomStates();
    // The pop-up thread started last, null once it has ended.
    CParticipantThread* GetParticipantPopup() const;
    CImageTextButton* GetNewChatButton() const { return m_pNewChatButton; }
    // The count text of a title: "(%d명)" with the other members and the user.
    static CString CountText(int memberCount);

    // ---- IChatRoomList ----
    using CGroupListCtrl::AddGroup;
    using CGroupListCtrl::SetItemSubText;
    using CGroupListCtrl::SetItemText;
    GroupListEntry* AddGroup(const std::wstring& name, int state, int userGroup, int userValue) override;
    GroupListEntry* AddRoomItem(GroupListEntry* group, const std::wstring& title, const std::wstring& roomId,
                                const wchar_t* subText, int memberCount) override;
    GroupListEntry* FindRoomItem(const std::wstring& roomId) override;
    void DeleteItem(GroupListEntry* item) override;
    void SetItemText(GroupListEntry* item, const std::wstring& text) override;
    void SetItemSubText(GroupListEntry* item, const std::wstring& text) override;
    void SetRoomMemberCount(GroupListEntry* item, int count) override;
    void RemoveRoomItem(const std::wstring& roomId) override { MoveRoomItemToTop(roomId); }
    void SetRoomTimeText(const std::wstring& roomId, const std::wstring& text) override;
    void SetRoomUnreadCount(const std::wstring& roomId, int count) override;
    bool UpdateRoomPhoto(const std::wstring& roomId) override;
    void ClearRooms() override;
    void SetLayoutEnabled(bool enabled) override;
    void UpdateLayout() override { CGroupListCtrl::UpdateLayout(); }
    void Repaint() override;

    void DrawListItem(GroupListEntry* pEntry, Gdiplus::Graphics* pGraphics, int xOffset) override;
    void DrawOverlay(Gdiplus::Graphics* pGraphics) override;

    // Starts the participant pop-up of the room at the anchor (screen coordinates), replacing a running one.
    void ShowParticipantPopup(const GroupListEntry* pItem, POINT anchor);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnNewChat();
    DECLARE_MESSAGE_MAP()

private:
    void StopPopup();
    void SelectOnly(GroupListEntry* entry);

    CDialogTip m_roomTip;
    Gdiplus::Font* m_pTimeFont = nullptr;
    Gdiplus::Font* m_pBadgeFont = nullptr;
    Gdiplus::SolidBrush m_timeBrush{Gdiplus::Color(0xFFA3A0A0)};
    Gdiplus::SolidBrush m_badgeBrush{Gdiplus::Color(0xFFFFFFFF)};
    std::map<std::wstring, tagRoomState, Utf16Less> m_roomStates;
    CImageTextButton* m_pNewChatButton = nullptr;
    // The pop-up thread is known by its id only: it deletes itself when it ends.
    DWORD m_dwPopupThread = 0;
    // Whether the message line last pointed at is wider than its row (and so has a tip): measured again only when
    // the text, the row's width or the fonts change, not at every pointer move.
    CString m_strMeasuredMessage;
    int m_nMeasuredWidth = -1;
    bool m_bMessageWider = false;
};
