// CParticipantThread: the UI thread of one participant pop-up, started by the room list when the user clicks a
// room's member pictures. Everything it shows is copied when it is made (title, members' names and pictures), so
// the lists and the buddy store may change or go while it animates. The room list stops it with UWM_THREAD_STOP
// followed by WM_QUIT; it deletes itself when it ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/ParticipantWnd.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/Afx.h"

struct GroupListEntry;

// Thread message: destroy the pop-up window; the thread keeps running until WM_QUIT.
#define UWM_THREAD_STOP (WM_USER + 92)

class CParticipantThread : public CWinThread {
    DECLARE_DYNAMIC(CParticipantThread)
public:
    // One member as the pop-up shows him, copied by the starter.
    struct Face {
        std::wstring name;
        std::unique_ptr<Gdiplus::Image> picture;
    };

    // Copies the room's title and key from the room item and the faces of its other members from the room registry
    // and the buddy store; anchor is the screen point of the pop-up's top-left corner, then width and height.
    CParticipantThread(const GroupListEntry* roomItem, const int anchor[4]);
    ~CParticipantThread() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    CParticipantWnd* GetPopup() const { return m_pWnd; }
    HWND GetPopupWindow() const { return m_pWnd ? m_pWnd->GetSafeHwnd() : nullptr; }
    const std::wstring& GetRoomId() const { return m_strRoomId; }
    const std::wstring& GetTitle() const { return m_strTitle; }
    const std::vector<Face>& GetFaceCopies() const { return m_faces; }
    // The running pop-up thread of that id, null when it has ended.
    static CParticipantThread* FromThreadId(DWORD threadId);

protected:
    afx_msg void OnThreadStop(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CParticipantWnd* m_pWnd = nullptr;
    std::wstring m_strRoomId;
    std::wstring m_strTitle;
    std::vector<Face> m_faces;
    int m_anchor[4] = {0, 0, 200, 200};
};
