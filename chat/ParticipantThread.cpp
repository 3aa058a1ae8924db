#include "chat/ParticipantThread.h"

#include "core/MyInfo.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "ui/GroupListEntry.h"

IMPLEMENT_DYNAMIC(CParticipantThread, CWinThread)

BEGIN_MESSAGE_MAP(CParticipantThread, CWinThread)
ON_THREAD_MESSAGE(UWM_THREAD_STOP, OnThreadStop)
END_MESSAGE_MAP()

CParticipantThread::CParticipantThread(const GroupListEntry* roomItem, const int anchor[4]) {
    for (int i = 0; i < 4; ++i)
        m_anchor[i] = anchor[i];
    if (!roomItem)
        return;
    m_strRoomId = roomItem->strKey.str();
    m_strTitle = roomItem->strText.str();
    // Everything the pop-up shows is copied here, on the starter's thread: the registry, the buddy store and the
    // room item are the main window's, and may change or go while the pop-up animates.
    const tagChatRoomInfo* room = GetRoomRegistry().FindRoom(m_strRoomId);
    if (!room)
        return;
    const std::wstring me = CMyInfo::GetInstance()->GetUserId().str();
    CBuddyMngr& buddies = CBuddyMngr::GetInstance();
    for (const NameNumberPair& member : room->members) {
        if (member.number == me)
            continue;
        Face face;
        const tagBuddyInfo* buddy = buddies.FindBuddy(member.number);
        if (buddy && buddy->thumbnail) {
            face.name = buddy->name;
            face.picture.reset(buddy->thumbnail->Clone());
        } else {
            face.name = buddy ? buddy->name : member.name;
            face.picture.reset(buddies.LoadDefaultPhoto());
        }
        m_faces.push_back(std::move(face));
    }
}

CParticipantThread::~CParticipantThread() {
    delete m_pWnd;
}

BOOL CParticipantThread::InitInstance() {
    m_pWnd = new CParticipantWnd();
    for (const Face& face : m_faces)
        m_pWnd->AddFace(face.picture.get(), face.name);
    // The copies went into the window; the thread keeps none.
    m_faces.clear();
    if (!m_pWnd->GetFaces().empty())
        m_pWnd->CreatePopup(CString(m_strTitle.c_str()), m_anchor, GetMainWnd(), 100, m_nThreadID);
    return TRUE;
}

int CParticipantThread::ExitInstance() {
    return CWinThread::ExitInstance();
}

void CParticipantThread::OnThreadStop(WPARAM, LPARAM) {
    if (!m_pWnd)
        return;
    if (m_pWnd->GetSafeHwnd())
        m_pWnd->DestroyWindow();
    delete m_pWnd;
    m_pWnd = nullptr;
}

CParticipantThread* CParticipantThread::FromThreadId(DWORD threadId) {
    return dynamic_cast<CParticipantThread*>(AfxFindUiThread(threadId));
}
