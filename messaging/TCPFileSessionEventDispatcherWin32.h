// Carries a file transfer's events from its I/O thread to the thread that created the dispatcher (the UI thread):
// each event is posted to a hidden message-only window, whose procedure calls the three event operations of the
// deriving window or service there. The session comes along with every event; its request tells which transfer it
// was, so a receiver deletes a session only in its completion or error handling.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "messaging/ITCPFileSessionEventDispatcher.h"
#include "messaging/SessionErrorRecord.h"
#include "platform/base/Win32Types.h"

class TCPFileSessionEventDispatcherWin32 : public ITCPFileSessionEventDispatcher {
public:
    TCPFileSessionEventDispatcherWin32();
    ~TCPFileSessionEventDispatcherWin32() override;
    TCPFileSessionEventDispatcherWin32(const TCPFileSessionEventDispatcherWin32&) = delete;
    TCPFileSessionEventDispatcherWin32& operator=(const TCPFileSessionEventDispatcherWin32&) = delete;

    // Called on the transfer's I/O thread: each posts its event (nothing when the window could not be made).
    void onProgress(TCPFileSession* session, const TCPFileRequest& request, int transferred, int size) override;
    void onCompleted(TCPFileSession* session, const TCPFileRequest& request) override;
    void onError(TCPFileSession* session, int type, int code, const std::string& message) override;

    // Called on the UI thread from the event window. A percentage is transferred x 100 / size.
    virtual void onProgressEvent(TCPFileSession* session, const std::pair<int, int>& progress) = 0;
    virtual void onCompletedEvent(TCPFileSession* session) = 0;
    virtual void onErrorEvent(TCPFileSession* session, const SessionErrorRecord& record) = 0;

    HWND GetEventWindow() const { return m_eventWnd.load(); }

    // Whether events of the transfer with this id (TCPFileSession::id; 0 for an event posted without a session)
    // still concern the derived window or service. Events of any other transfer are dropped unhandled when they come
    // out of the queue; by default every transfer is current.
    virtual bool IsCurrentSession(std::uint64_t) const { return true; }

protected:
    // Drops the events still queued (freeing their payloads, calling nothing) and destroys the window.
    void destroyEventWindow();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // Read by I/O threads when they post, cleared by the UI thread when the dispatcher goes.
    std::atomic<HWND> m_eventWnd{nullptr};
};
