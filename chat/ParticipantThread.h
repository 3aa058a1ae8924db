// CParticipantThread: the pop-up that lists a room's participants next to the room's picture in the room list.
// It copies the room's id and title when it starts, so the list item may go at any time. Its window lives on the
// GUI thread like every window here; Stop ends it (UWM_THREAD_STOP, then WM_QUIT) and its owner frees it.
#pragma once

#include <string>

#include "platform/windows/Afx.h"

#define UWM_THREAD_STOP (WM_USER + 92)

class CParticipantThread {
public:
    // The room's id and title, the anchor in screen coordinates and the pop-up's width and height.
    CParticipantThread(const std::wstring& roomId, const std::wstring& title, POINT anchor, int width, int height);
    ~CParticipantThread();
    CParticipantThread(const CParticipantThread&) = delete;
    CParticipantThread& operator=(const CParticipantThread&) = delete;

    // Shows the pop-up; false when its window could not be made.
    bool CreateThread();
    // Asks the pop-up to end; false when it could not be told (it is then ended by the destructor).
    bool Stop();
    bool IsRunning() const;
    HWND GetPopupWindow() const { return m_hPopup; }
    const std::wstring& GetRoomId() const { return m_roomId; }
    const std::wstring& GetTitle() const { return m_title; }

private:
    static LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HWND hwnd);

    std::wstring m_roomId;
    std::wstring m_title;
    POINT m_anchor;
    int m_width;
    int m_height;
    HWND m_hPopup = nullptr;
};
