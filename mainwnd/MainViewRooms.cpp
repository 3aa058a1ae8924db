// The main view's group rooms: made from a selection, a group or a chat window's invitation, and the rooms the user
// leaves or deletes from the room list.
#include "core/MyInfo.h"
#include "mainwnd/MainViewPrompts.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/windows/WindowGuard.h"

namespace {

const wchar_t kGroupRoomTitle[] = L"그룹 대화";

}  // namespace

CString CVorbelMainView::NewGroupRoomId() {
    const CString ownId = CMyInfo::GetInstance()->GetUserId();
    const CString clock = CSocketMDataHandler::GetInstance().GetServerTime().c_str();
    // The clock counts hundredths of a second: two rooms made within one value would share an id and the second
    // would be merged into the first. The first id of a clock value keeps the form the server knows.
    if (clock != m_strLastRoomClock) {
        m_strLastRoomClock = clock;
        m_nRoomIdSuffix = 0;
    }
    CString id;
    for (;;) {
        id.Format(L"%s_%s", ownId.GetString(), clock.GetString());
        if (m_nRoomIdSuffix > 0) {
            CString suffix;
            suffix.Format(L"_%d", m_nRoomIdSuffix);
            id += suffix;
        }
        ++m_nRoomIdSuffix;
        if (!GetRoomRegistry().FindRoom(id.str()))
            return id;
    }
}

CString CVorbelMainView::CreateGroupRoom(const std::vector<NameNumberPair>& members) {
    CMyInfo* me = CMyInfo::GetInstance();
    const CString roomId = NewGroupRoomId();
    GetRoomRegistry().AddRoom(members, true, roomId.str(), L"");
    CSocketMDataHandler& handler = CSocketMDataHandler::GetInstance();
    handler.SendCreateGroup(roomId.str(), me->GetUserId().str(), me->GetName().str(), members);
    handler.SendRoomTitle(roomId.str(), me->GetUserId().str(), kGroupRoomTitle);
    return roomId;
}

void CVorbelMainView::StartGroupChat(const std::vector<GroupListEntry*>& entries) {
    std::vector<NameNumberPair> members;
    for (const GroupListEntry* entry : entries)
        members.push_back({entry->strText.str(), entry->strKey.str()});
    OpenRoomWindow(0, CreateGroupRoom(members));
}

void CVorbelMainView::OnGroupChat() {
    StartGroupChat(m_wndBuddyList.SelectedByKey());
}

void CVorbelMainView::OnLeaveRooms() {
    const std::vector<GroupListEntry*> selection = m_wndChatList.m_selection;
    CString question =
        L"대화방에서 나가시면 모바일에서도 대화내용과 대화방이 삭제 됩니다. \r\n\r\n대화방에서 나가시겠습니까?";
    if (selection.size() == 1) {
        const tagChatRoomInfo* room = GetRoomRegistry().FindRoom(selection.front()->strKey.str());
        if (room && !room->isGroup)
            question.Format(
                L"%s 님과의 대화방을 삭제하시겠습니까? \r\n\r\n 주고받은 내용은 모바일에서 확인하실 수 있습니다.",
                selection.front()->strText.GetString());
    }
    CWindowGuard guard(this);
    if (AskUser(this, question, INFOR_BTN_OKCANCEL) == IDCANCEL || !guard)
        return;

    // The selection's entries go with their rooms: the keys are taken first.
    std::vector<std::wstring> roomIds;
    for (const GroupListEntry* entry : m_wndChatList.m_selection)
        roomIds.push_back(entry->strKey.str());
    m_wndChatList.ClearSelection();
    const std::wstring ownId = CMyInfo::GetInstance()->GetUserId().str();
    for (const std::wstring& roomId : roomIds) {
        if (HWND chat = GetRoomRegistry().GetChatWindow(roomId); chat && ::IsWindow(chat))
            ::DestroyWindow(chat);
        GetRoomRegistry().RemoveRoom(roomId);
        CSocketMDataHandler::GetInstance().SendLeaveRoom(roomId, ownId);
    }
    if (CWnd* frame = AfxGetMainWnd())
        frame->PostMessage(UWM_JUMPLIST_REFRESH, 0, 0);
}
