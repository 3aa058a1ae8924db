// Carries a TCP session's events from its I/O thread to the thread that created the dispatcher (the UI thread): each
// event is posted to a hidden message-only window, whose procedure calls the four event operations of the derived
// protocol handler there, in the order the session reported them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "messaging/ITCPSessionEventDispatcher.h"
#include "messaging/SessionErrorRecord.h"
#include "platform/base/Win32Types.h"

class TCPSessionEventDispatcherWin32 : public ITCPSessionEventDispatcher {
public:
    TCPSessionEventDispatcherWin32();
    virtual ~TCPSessionEventDispatcherWin32();
    TCPSessionEventDispatcherWin32(const TCPSessionEventDispatcherWin32&) = delete;
    TCPSessionEventDispatcherWin32& operator=(const TCPSessionEventDispatcherWin32&) = delete;

    // Called on the session's I/O thread: each posts its event.
    void onReceive(TCPSession* session, const std::vector<char>& bytes) override;
    void onConnected(TCPSession* session) override;
    void onClosed(TCPSession* session) override;
    void onError(TCPSession* session, int type, int code, const std::string& message) override;

    // Called on the UI thread from the event window.
    virtual void onReceiveEvent(const std::vector<char>& bytes) = 0;
    virtual void onConnectedEvent(TCPSession* session) = 0;
    virtual void onClosedEvent(TCPSession* session) = 0;
    virtual void onErrorEvent(TCPSession* session, const SessionErrorRecord& record) = 0;

    HWND GetEventWindow() const { return m_eventWnd.load(); }

    // Whether events of the session with this id (TCPSession::id; 0 for an event posted without one) still concern
    // the derived handler. Events of any other session are dropped unhandled when they come out of the queue, a close
    // going to onStaleClosedEvent instead; by default every session is current.
    virtual bool IsCurrentSession(std::uint64_t) const { return true; }
    // A close reported by a session that is no longer current.
    virtual void onStaleClosedEvent() {}
    // Drops the events still queued for the window unhandled, freeing their payloads.
    static void DiscardQueuedEvents(HWND wnd);

private:
    static LRESULT CALLBACK EventWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // Read by the I/O thread when it posts, cleared by the UI thread when the dispatcher goes.
    std::atomic<HWND> m_eventWnd{nullptr};
};
