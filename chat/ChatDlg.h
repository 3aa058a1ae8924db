// CChatDlg: the window of one chat room. For now it is the least a room needs: it registers itself with the room
// registry when it is made, so the room's messages reach it, shows the room's title (following its members' new
// names) and the texts it received, and hides itself when closed so the room keeps it for the next message.
#pragma once

#include <string>
#include <vector>

#include "ui/BaseDlg.h"

struct GroupListEntry;

class CChatDlg : public CBaseDlg {
    DECLARE_DYNAMIC(CChatDlg)
public:
    // The room's list item (may be null), the main view, the room id.
    CChatDlg(GroupListEntry* pRoomItem, CWnd* pMainView, const CString& roomId);
    ~CChatDlg() override;

    BOOL OnInitDialog() override;
    const CString& GetRoomId() const { return m_strRoomId; }
    // The texts of the messages delivered so far, oldest first.
    const std::vector<std::wstring>& ReceivedTexts() const { return m_received; }
    // The keys of the friends invited into the room so far (inviting itself comes with the room commands).
    const std::vector<std::wstring>& InvitedKeys() const { return m_invited; }
    // The window title: the memo room shows the user's own name, any other room the names of its other members.
    CString BuildTitle() const;
    // A member's name or picture changed: what the window shows of that member follows.
    void UpdateMemberInfo(const std::wstring& id, const std::wstring& name);

protected:
    void OnCancel() override;
    void OnOK() override;
    void PostNcDestroy() override;
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg LRESULT OnRoomText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRoomContent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInviteBuddies(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMembersUpdated(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Shows the title in the caption and as the window text.
    void ApplyTitle(const CString& title);
    // Frees the member notices still queued for the window, which nobody else could free once it has gone.
    void DiscardQueuedNotices();
    // Shows the text and gives the room list its text for the room.
    void Receive(const std::wstring& text, const std::wstring& listText);

    [[maybe_unused]] CWnd* m_pMainView;  // the window that opened it; its notices go there
    CString m_strRoomId;
    std::vector<std::wstring> m_received;
    std::vector<std::wstring> m_invited;
    int m_nUnread = 0;
};
