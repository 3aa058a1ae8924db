// The chat window's side of members and invitations.
#include "chat/ChatDlg.h"

#include <algorithm>
#include <memory>

#include "core/MyInfo.h"
#include "messaging/ChatRoomMngr.h"
#include "ui/GroupListEntry.h"

std::wstring CChatDlg::GetPeerId() const {
    const tagChatRoomInfo* room = GetRoomRegistry().FindRoom(m_strRoomId);
    if (m_bGroupRoom || !room || room->members.empty())
        return {};
    return room->members.back().number;
}

bool CChatDlg::IsMemoRoom() const {
    return GetPeerId() == CMyInfo::GetInstance()->GetUserId().str();
}

bool CChatDlg::IsRoomMember(const std::wstring& number) const {
    const tagChatRoomInfo* room = GetRoomRegistry().FindRoom(m_strRoomId);
    return room && std::any_of(room->members.begin(), room->members.end(),
                               [&](const NameNumberPair& m) { return m.number == number; });
}

CString CChatDlg::BuildTitle() const {
    CChatRoomMngr& rooms = GetRoomRegistry();
    const tagChatRoomInfo* room = rooms.FindRoom(m_strRoomId);
    if (!room)
        return CString(m_strRoomId.c_str());
    const std::wstring me = CMyInfo::GetInstance()->GetUserId().str();
    // The memo room is a one-to-one room whose only other party is the user.
    if (!room->isGroup && !room->members.empty() && room->members.back().number == me)
        return CMyInfo::GetInstance()->GetName();
    std::wstring title;
    for (const NameNumberPair& member : room->members) {
        if (member.number == me)
            continue;
        std::wstring name = rooms.GetMemberName(m_strRoomId, member.number);
        if (name.empty())
            name = member.name;
        if (!title.empty())
            title += L", ";
        title += name;
    }
    // A room that knows no other member yet keeps the name it was registered with, else its id, rather than a blank
    // caption.
    if (title.empty())
        title = room->title.empty() ? m_strRoomId : room->title;
    return CString(title.c_str());
}

void CChatDlg::AddMember(const std::wstring&, const std::wstring&) {}

void CChatDlg::UpdateMemberInfo(const std::wstring& id, const std::wstring&) {
    // Every window hears of every change; only a member of this room (or the user) shows in its title. The title
    // reads the names from the friend store, which already holds the new one.
    if (!IsRoomMember(id) && id != CMyInfo::GetInstance()->GetUserId().str())
        return;
    const CString title = BuildTitle();
    CString current;
    GetWindowText(current);
    if (title != current)
        ApplyTitle(title);
}

void CChatDlg::LeaveRoom(bool) {}

LRESULT CChatDlg::OnMembersUpdated(WPARAM, LPARAM lParam) {
    std::unique_ptr<tagBuddyChangeNotice> notice(reinterpret_cast<tagBuddyChangeNotice*>(lParam));
    if (notice)
        UpdateMemberInfo(notice->key, notice->name);
    return 0;
}

LRESULT CChatDlg::OnBlockState(WPARAM, LPARAM lParam) {
    // The friend's name, when it comes, is the window's to free.
    std::unique_ptr<std::wstring> name(reinterpret_cast<std::wstring*>(lParam));
    return 0;
}

LRESULT CChatDlg::OnInviteBuddies(WPARAM wParam, LPARAM) {
    if (const auto* friends = reinterpret_cast<const std::vector<GroupListEntry*>*>(wParam)) {
        for (const GroupListEntry* entry : *friends)
            if (entry)
                m_invited.push_back(entry->strKey.str());
    }
    return 0;
}

LRESULT CChatDlg::OnLineJReceived(WPARAM, LPARAM) {
    return 0;
}

LRESULT CChatDlg::OnLineKReceived(WPARAM, LPARAM) {
    return 0;
}

LRESULT CChatDlg::OnLineNReceived(WPARAM, LPARAM) {
    return 0;
}

LRESULT CChatDlg::OnMemberExited(WPARAM, LPARAM) {
    return 0;
}

LRESULT CChatDlg::OnMemberJoined(WPARAM, LPARAM) {
    return 0;
}

LRESULT CChatDlg::OnChatLeave(WPARAM, LPARAM) {
    return 0;
}
