// The chat window's side of members and invitations: who the window shows, its title, the notices of joins, leaves
// and blocks, invitations (which can turn the memo room into a one-to-one or group room), leaving the room, and the
// typing notices of the "J" and "K" lines.
#include "chat/ChatDlg.h"

#include <algorithm>
#include <memory>

#include "chat/BubbleMessage.h"
#include "chat/ChatMessages.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "messaging/LineRecords.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/windows/WinUser.h"
#include "ui/GroupListEntry.h"

namespace {

std::wstring OwnId() {
    return CMyInfo::GetInstance()->GetUserId().str();
}

// A friend's name as the window shows it: the buddy store's, trimmed, unless that is empty.
std::wstring FriendName(const tagBuddyInfo* buddy, const std::wstring& given) {
    if (!buddy)
        return given;
    CString name(buddy->name.c_str());
    name.Trim();
    return name.IsEmpty() ? given : name.str();
}

void RefreshJumpList() {
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        main->PostMessage(UWM_JUMPLIST_REFRESH, 0, 0);
}

}  // namespace

std::wstring (*CChatDlg::s_createGroupRoom)(CWnd*, const std::vector<NameNumberPair>&) = nullptr;

std::wstring CChatDlg::GetPeerId() const {
    const tagChatRoomInfo* room = GetRoomRegistry().FindRoom(m_strRoomId);
    if (m_bGroupRoom || !room || room->members.empty())
        return {};
    return room->members.back().number;
}

bool CChatDlg::IsMemoRoom() const {
    return GetPeerId() == OwnId();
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
    const std::wstring me = OwnId();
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

void CChatDlg::AddMember(const std::wstring& number, const std::wstring& name) {
    CBuddyMngr& buddies = CBuddyMngr::GetInstance();
    const std::wstring me = OwnId();
    const tagBuddyInfo* buddy = buddies.FindBuddy(number);
    const std::wstring shown = FriendName(buddy, name);
    if (buddy) {
        m_wndBubbleList.SetUserPicture(number.c_str(), buddy->photo, shown.c_str(), 0, 0, -1, -1);
    } else if (number != me) {
        // The list keeps its own copy.
        std::unique_ptr<Gdiplus::Bitmap> photo(buddies.LoadDefaultPhoto());
        m_wndBubbleList.SetUserPicture(number.c_str(), photo.get(), name.c_str(), 0, 0, -1, -1);
    }
    if (!m_wndParticipant.GetSafeHwnd())
        return;
    // The user is listed only in the room with oneself; a group room lists the others.
    if (number == me) {
        if (!m_bGroupRoom)
            m_wndParticipant.AddParticipant({me, CMyInfo::GetInstance()->GetName().str()});
        return;
    }
    m_wndParticipant.AddParticipant({number, shown});
}

void CChatDlg::UpdateMemberInfo(const std::wstring& id, const std::wstring& name) {
    // Every window hears of every change of every friend; only a member of this room (or the user) is shown here.
    const std::wstring me = OwnId();
    if (id != me && !IsRoomMember(id))
        return;
    CBuddyMngr& buddies = CBuddyMngr::GetInstance();
    const tagBuddyInfo* buddy = buddies.FindBuddy(id);
    const std::wstring shown = FriendName(buddy, name);
    if (id == me) {
        CMyInfo* info = CMyInfo::GetInstance();
        m_wndBubbleList.SetUserPicture(info->GetUserId(), info->GetPhoto(), info->GetName(), 0, 0, -1, -1);
        m_wndBubbleList.UpdateUserInfo(info->GetUserId(), info->GetName());
        if (m_wndParticipant.GetSafeHwnd())
            m_wndParticipant.UpdateOwnName();
    } else {
        std::unique_ptr<Gdiplus::Bitmap> fallback;
        Gdiplus::Bitmap* photo = buddy ? buddy->photo : nullptr;
        if (!photo) {
            fallback.reset(buddies.LoadDefaultPhoto());
            photo = fallback.get();
        }
        m_wndBubbleList.SetUserPicture(id.c_str(), photo, shown.c_str(), 0, 0, -1, -1);
        m_wndBubbleList.UpdateUserInfo(id.c_str(), shown.c_str());
        if (m_wndParticipant.GetSafeHwnd())
            m_wndParticipant.UpdateParticipant(id);
    }
    // The title reads the names from the friend store, which already holds the new one.
    const CString title = BuildTitle();
    CString current;
    GetWindowText(current);
    if (title != current)
        ApplyTitle(title);
}

void CChatDlg::LeaveRoom(bool sendLeave) {
    const std::wstring roomId = m_strRoomId;
    GetRoomRegistry().RemoveRoom(roomId);
    if (sendLeave)
        CSocketMDataHandler::GetInstance().SendLeaveRoom(roomId, OwnId());
    RefreshJumpList();
    // The window deletes its own object as it goes: nothing of it is touched after this.
    DestroyWindow();
}

void CChatDlg::AddNotice(const CString& text) {
    tagBubbleMessage notice;
    notice.contentType = kContentNotice;
    notice.newSerial = 1;
    notice.secondText = text;
    AddBubble(notice);
}

void CChatDlg::EnableSending(bool enable) {
    const BOOL state = enable ? TRUE : FALSE;
    for (CImageButton* button : {&m_wndToolBox.m_btnFile, &m_wndToolBox.m_btnEmoticon, &m_wndToolBox.m_btnClipboard,
                                 &m_wndToolBox.m_btnCapture}) {
        if (button->GetSafeHwnd())
            button->EnableWindow(state);
    }
    if (m_wndToolBox.GetSafeHwnd())
        m_wndToolBox.RefreshButtons();
    if (m_wndInput.GetSafeHwnd())
        m_wndInput.EnableWindow(state);
    // An empty box keeps the send button off, as it is whenever nothing is typed.
    if (!enable && m_btnSend.GetSafeHwnd())
        m_btnSend.EnableWindow(FALSE);
    else if (enable)
        OnInputChanged(0, 0);
}

LRESULT CChatDlg::OnMembersUpdated(WPARAM, LPARAM lParam) {
    std::unique_ptr<tagBuddyChangeNotice> notice(reinterpret_cast<tagBuddyChangeNotice*>(lParam));
    if (notice)
        UpdateMemberInfo(notice->key, notice->name);
    return 0;
}

LRESULT CChatDlg::OnBlockState(WPARAM wParam, LPARAM lParam) {
    // The friend's name, when it comes, is the window's to free.
    std::unique_ptr<std::wstring> name(reinterpret_cast<std::wstring*>(lParam));
    const bool enabled = wParam != 0;
    EnableSending(enabled);
    if (name) {
        const CString text =
            enabled ? LangText(L"lang.chatdialog.unblockmessage") : LangText(L"lang.chatdialog.blockmessage");
        AddNotice(CString(name->c_str()) + text);
    }
    return 0;
}

bool CChatDlg::ForwardInvitation(const std::vector<NameNumberPair>& members) {
    if (!m_pOwnerView || !m_pOwnerView->GetSafeHwnd())
        return false;
    // The view takes friend-list entries, as its own invitation dialog gives them.
    std::vector<GroupListEntry> entries(members.size());
    std::vector<GroupListEntry*> pointers;
    for (std::size_t i = 0; i < members.size(); ++i) {
        entries[i].nKind = GroupListEntry::kItem;
        entries[i].strText = members[i].name.c_str();
        entries[i].strKey = members[i].number.c_str();
        pointers.push_back(&entries[i]);
    }
    m_pOwnerView->SendMessage(UWM_INVITE_BUDDIES, reinterpret_cast<WPARAM>(&pointers), 0);
    return true;
}

void CChatDlg::MoveToRoom(const std::wstring& roomId) {
    m_strRoomId = roomId;
    GetRoomRegistry().SetChatWindow(roomId, m_hWnd);
    m_pRoomInfo = GetRoomRegistry().FindRoom(roomId);
    if (m_wndParticipant.GetSafeHwnd())
        m_wndParticipant.SetRoomId(roomId);
}

LRESULT CChatDlg::OnInviteBuddies(WPARAM wParam, LPARAM) {
    const auto* friends = reinterpret_cast<const std::vector<GroupListEntry*>*>(wParam);
    if (!friends || friends->empty())
        return 0;
    const std::wstring me = OwnId();
    std::vector<NameNumberPair> invitees;
    for (const GroupListEntry* entry : *friends) {
        if (!entry || entry->strKey.IsEmpty())
            continue;
        const std::wstring key = entry->strKey.str();
        m_invited.push_back(key);
        const bool listed = std::any_of(invitees.begin(), invitees.end(),
                                        [&](const NameNumberPair& pair) { return pair.number == key; });
        if (key != me && !listed && !IsRoomMember(key))
            invitees.push_back({entry->strText.str(), key});
    }
    if (invitees.empty())
        return 0;

    CChatRoomMngr& rooms = GetRoomRegistry();
    const bool memo = IsMemoRoom();
    if (!m_bGroupRoom && !memo) {
        // A one-to-one room stays the one-to-one room, with its history: the new group room (the invitees and the
        // partner) opens in a window of its own, and no leave line goes for the old room.
        std::vector<NameNumberPair> members = invitees;
        if (const tagChatRoomInfo* room = rooms.FindRoom(m_strRoomId)) {
            for (const NameNumberPair& member : room->members) {
                const bool listed = std::any_of(members.begin(), members.end(), [&](const NameNumberPair& pair) {
                    return pair.number == member.number;
                });
                if (member.number != me && !listed)
                    members.push_back(member);
            }
        }
        if (!ForwardInvitation(members))
            return 0;
        RefreshJumpList();
        return 1;
    }
    // The memo room with several invitees becomes a new group room, which the owner view makes.
    std::wstring groupRoomId;
    if (memo && invitees.size() >= 2) {
        if (s_createGroupRoom)
            groupRoomId = s_createGroupRoom(m_pOwnerView, invitees);
        if (groupRoomId.empty())
            return 0;
    }
    if (memo && invitees.size() == 1) {
        // The one-to-one room of that friend may have its own window already: it comes forward instead.
        const HWND existing = rooms.GetChatWindow(invitees.front().number);
        if (existing && existing != m_hWnd) {
            if (!ForwardInvitation(invitees))
                return 0;
            RefreshJumpList();
            return 1;
        }
    }

    // The invitation record holds heap pairs, freed when the invitation is done.
    std::vector<std::unique_ptr<NameNumberPair>> pairs;
    tagMemberInvite invite;
    invite.roomId = m_strRoomId;
    for (const NameNumberPair& member : invitees) {
        pairs.push_back(std::make_unique<NameNumberPair>(member));
        invite.members.push_back(pairs.back().get());
    }
    SendMessage(UWM_ROOM_MEMBER_JOINED, reinterpret_cast<WPARAM>(&invite), 0);

    CSocketMDataHandler& engine = CSocketMDataHandler::GetInstance();
    if (m_bGroupRoom) {
        engine.SendInviteMembers(m_strRoomId, me, CMyInfo::GetInstance()->GetName().str(), invitees);
        rooms.AddMembers(invite.members, m_strRoomId);
    } else if (invitees.size() >= 2) {
        SendMessage(UWM_BLOCK_STATE, 1, 0);
        m_bGroupRoom = true;
        rooms.RemoveRoom(m_strRoomId);
        MoveToRoom(groupRoomId);
    } else {
        const NameNumberPair& peer = invitees.front();
        rooms.RemoveRoom(m_strRoomId);
        rooms.OpenRoom(peer.number, peer.name);
        MoveToRoom(peer.number);
    }
    m_pRoomInfo = rooms.FindRoom(m_strRoomId);
    RefreshJumpList();
    ApplyTitle(BuildTitle());
    return 1;
}

LRESULT CChatDlg::OnLineJReceived(WPARAM wParam, LPARAM) {
    const auto* line = reinterpret_cast<const tagLineJ*>(wParam);
    if (line && line->kind == 'T' && m_wndParticipant.GetSafeHwnd())
        m_wndParticipant.StartTyping(line->memberId);
    return 0;
}

LRESULT CChatDlg::OnLineKReceived(WPARAM wParam, LPARAM) {
    const auto* line = reinterpret_cast<const tagLineK*>(wParam);
    if (line && line->kind == 'T' && m_wndParticipant.GetSafeHwnd())
        m_wndParticipant.StartTyping(line->memberId);
    return 0;
}

LRESULT CChatDlg::OnLineNReceived(WPARAM, LPARAM) {
    return 0;
}

LRESULT CChatDlg::OnMemberExited(WPARAM wParam, LPARAM) {
    const auto* line = reinterpret_cast<const tagMemberExit*>(wParam);
    if (!line)
        return 0;
    if (line->memberId == OwnId()) {
        // Taken out of the room (from another device, say): the window goes, and there is nothing left to leave.
        LeaveRoom(false);
        return 0;
    }
    CChatRoomMngr& rooms = GetRoomRegistry();
    const std::wstring name = rooms.GetMemberName(m_strRoomId, line->memberId);
    if (name.empty())
        return 0;
    AddNotice(CString(name.c_str()) + LangText(L"lang.chatdialog.exitmessage"));
    rooms.RemoveMembers(m_strRoomId, line->memberId);
    if (m_wndParticipant.GetSafeHwnd())
        m_wndParticipant.RemoveParticipant(line->memberId);
    RefreshJumpList();
    // The caption names only who is still there.
    ApplyTitle(BuildTitle());
    return 0;
}

LRESULT CChatDlg::OnMemberJoined(WPARAM wParam, LPARAM) {
    const auto* invite = reinterpret_cast<const tagMemberInvite*>(wParam);
    if (!invite)
        return 0;
    const std::wstring me = OwnId();
    if (m_wndParticipant.GetSafeHwnd())
        m_wndParticipant.RemoveParticipant(me);
    std::wstring names;
    for (const NameNumberPair* member : invite->members) {
        if (!member)
            continue;
        if (m_wndParticipant.GetSafeHwnd() && member->number != me)
            m_wndParticipant.AddParticipant({member->number, member->name});
        AddMember(member->number, member->name);
        if (!names.empty())
            names += L",";
        names += member->name;
    }
    GetRoomRegistry().AddMembers(invite->members, m_strRoomId);
    if (!names.empty()) {
        AddNotice(CString(names.c_str()) + LangText(L"lang.chatdialog.joinmessage"));
        m_skinFrame.PaintFrame();
    }
    ApplyTitle(BuildTitle());
    return 0;
}

LRESULT CChatDlg::OnChatLeave(WPARAM, LPARAM) {
    LeaveRoom(true);
    return 0;
}
