/*
 * Moves session events from the I/O thread to the window's thread through posted messages. The
 * posting methods send the session's id along, and EventWndProc lets the handler judge that id
 * through IsCurrentSession before passing the event on. Received bytes and errors travel as heap
 * objects that pass to the queue once PostMessageW succeeds; after a failed post the sender frees
 * them. Destruction clears the shared handle, empties the queue, detaches the object and then
 * destroys the window, in that order.
 */
#include "messaging/TCPSessionEventDispatcherWin32.h"

#include <memory>

#include "messaging/EventWindow.h"
#include "messaging/SessionMessages.h"
#include "messaging/TCPSession.h"
#include "platform/windows/WinUser.h"

namespace {

const wchar_t kClassName[] = L"Kelmora_tcp_event_wnd";

LPARAM SessionTag(TCPSession* session) {
    return static_cast<LPARAM>(session ? session->id() : 0);
}

}  // namespace

TCPSessionEventDispatcherWin32::TCPSessionEventDispatcherWin32() {
    m_eventWnd = CreateEventWindow(kClassName, EventWndProc, this);
}

TCPSessionEventDispatcherWin32::~TCPSessionEventDispatcherWin32() {
    HWND wnd = m_eventWnd.exchange(nullptr);
    if (!wnd)
        return;
    // An I/O thread that read the handle before the exchange can still post after this pass; the
    // one under WM_DESTROY picks such events up.
    DiscardQueuedEvents(wnd);
    // The derived handler is already destroyed here, so EventWndProc must no longer find an object
    // on which to call its pure virtual operations.
    SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
    DestroyWindow(wnd);
}

void TCPSessionEventDispatcherWin32::DiscardQueuedEvents(HWND wnd) {
    MSG msg;
    while (PeekMessageW(&msg, wnd, UWM_TCP_EVENT_FIRST, UWM_TCP_EVENT_LAST, PM_REMOVE)) {
        // The payload sits in wParam for received bytes but in lParam for errors; connected and
        // closed events own no memory.
        if (msg.message == UWM_TCP_RECEIVED)
            delete reinterpret_cast<std::vector<char>*>(msg.wParam);
        if (msg.message == UWM_TCP_ERROR)
            delete reinterpret_cast<SessionErrorRecord*>(msg.lParam);
    }
}

void TCPSessionEventDispatcherWin32::onReceive(TCPSession* session, const std::vector<char>& bytes) {
    HWND wnd = m_eventWnd;
    if (!wnd)
        return;
    // The vector that TCPSession::onRead passes in is gone by the time the event is handled, so
    // the message needs a copy of its own. The copy takes wParam, so the session is known only by
    // its id.
    auto* copy = new std::vector<char>(bytes);
    if (!PostMessageW(wnd, UWM_TCP_RECEIVED, reinterpret_cast<WPARAM>(copy), SessionTag(session)))
        delete copy;
}

void TCPSessionEventDispatcherWin32::onConnected(TCPSession* session) {
    if (HWND wnd = m_eventWnd)
        PostMessageW(wnd, UWM_TCP_CONNECTED, reinterpret_cast<WPARAM>(session), SessionTag(session));
}

void TCPSessionEventDispatcherWin32::onClosed(TCPSession* session) {
    if (HWND wnd = m_eventWnd)
        PostMessageW(wnd, UWM_TCP_CLOSED, reinterpret_cast<WPARAM>(session), SessionTag(session));
}

void TCPSessionEventDispatcherWin32::onError(TCPSession* session, int type, int code, const std::string& message) {
    HWND wnd = m_eventWnd;
    if (!wnd)
        return;
    auto* record = new SessionErrorRecord{type, code, message, static_cast<std::uint64_t>(SessionTag(session))};
    if (!PostMessageW(wnd, UWM_TCP_ERROR, reinterpret_cast<WPARAM>(session), reinterpret_cast<LPARAM>(record))) {
        delete record;
    }
}

LRESULT CALLBACK TCPSessionEventDispatcherWin32::EventWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TCPSessionEventDispatcherWin32*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Comes before the null check because the destructor has already detached the object by then,
    // and the payloads must be freed regardless.
    if (message == WM_DESTROY) {
        // However the window goes (its dispatcher's end, or the program's end destroying every window), the payloads
        // of events still queued are freed unhandled.
        DiscardQueuedEvents(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // The session pointer of an event that is not current may name a session that has gone: it is never passed on.
    switch (message) {
        case UWM_TCP_RECEIVED: {
            std::unique_ptr<std::vector<char>> bytes(reinterpret_cast<std::vector<char>*>(wParam));
            if (self->IsCurrentSession(static_cast<std::uint64_t>(lParam)))
                self->onReceiveEvent(*bytes);
            return 0;
        }
        case UWM_TCP_CLOSED:
            if (self->IsCurrentSession(static_cast<std::uint64_t>(lParam)))
                self->onClosedEvent(reinterpret_cast<TCPSession*>(wParam));
            else
                self->onStaleClosedEvent();
            return 0;
        case UWM_TCP_CONNECTED:
            if (self->IsCurrentSession(static_cast<std::uint64_t>(lParam)))
                self->onConnectedEvent(reinterpret_cast<TCPSession*>(wParam));
            return 0;
        case UWM_TCP_ERROR: {
            std::unique_ptr<SessionErrorRecord> record(reinterpret_cast<SessionErrorRecord*>(lParam));
            if (self->IsCurrentSession(record->sessionId))
                self->onErrorEvent(reinterpret_cast<TCPSession*>(wParam), *record);
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}
