/*
 * Holds the thread object of one pop-up. The constructor copies the room key and title out of the
 * list entry, so that entry need not outlive the call.
 */
#include "chat/ParticipantThread.h"

#include "ui/GroupListEntry.h"

IMPLEMENT_DYNAMIC(CParticipantThread, CWinThread)

BEGIN_MESSAGE_MAP(CParticipantThread, CWinThread)
ON_THREAD_MESSAGE(UWM_THREAD_STOP, OnThreadStop)
END_MESSAGE_MAP()

CParticipantThread::CParticipantThread(const GroupListEntry* roomItem, const int anchor[4]) {
    if (roomItem) {
        m_strRoomId = roomItem->strKey.str();
        m_strTitle = roomItem->strText.str();
    }
    for (int i = 0; i < 4; ++i)
        m_anchor[i] = anchor[i];
}

CParticipantThread::~CParticipantThread() {
    delete m_pWnd;
}

// TRUE lets CWinThread go on to its message loop.
BOOL CParticipantThread::InitInstance() { return TRUE; }
int CParticipantThread::ExitInstance() { return CWinThread::ExitInstance(); }
void CParticipantThread::OnThreadStop(WPARAM, LPARAM) {}

// A UI thread of another class gives null through the cast.
CParticipantThread* CParticipantThread::FromThreadId(DWORD threadId) {
    return dynamic_cast<CParticipantThread*>(AfxFindUiThread(threadId));
}
