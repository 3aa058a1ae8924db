// CStickerPlayThread: the user-interface thread that plays one sticker over a chat window. It owns the play window;
// a new thread plays every sticker, and the chat window stops the old one with UWM_THREAD_STOP and then WM_QUIT,
// after which the thread object deletes itself. Its window lives on the GUI thread like every window here; the
// thread's own queue carries only the stop and the quit.
#pragma once

#include <memory>
#include <string>

#include "platform/windows/WinThread.h"

#ifndef UWM_THREAD_STOP
#define UWM_THREAD_STOP (WM_USER + 92)
#endif

class CStickerPlayWnd;

class CStickerPlayThread : public CWinThread {
    DECLARE_DYNCREATE(CStickerPlayThread)
public:
    CStickerPlayThread();
    ~CStickerPlayThread() override;
    CStickerPlayThread(const CStickerPlayThread&) = delete;
    CStickerPlayThread& operator=(const CStickerPlayThread&) = delete;

    // Takes the sticker picture's path and the chat window to play over; called once, before CreateThread.
    void SetSticker(std::unique_ptr<std::wstring> path, CWnd* owner);

    // Creates the play window (once) and starts the sticker; an empty path (or an owner already gone) creates
    // nothing and the thread idles until it is stopped.
    BOOL InitInstance() override;

    CStickerPlayWnd* GetPlayWnd() const { return m_pPlayWnd; }
    const std::wstring& GetStickerPath() const { return m_strStickerPath; }

protected:
    // UWM_THREAD_STOP: the play window goes; WM_QUIT follows and ends the thread.
    afx_msg void OnStopThread(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void DeletePlayWnd();

    CStickerPlayWnd* m_pPlayWnd = nullptr;
    std::wstring m_strStickerPath;
    CWnd* m_pOwner = nullptr;
    // The owner's handle, so a thread that starts after its chat window went creates nothing.
    HWND m_hOwner = nullptr;
};
