/*
 * Turns calls made on a transfer's I/O thread into window messages, and those messages back into
 * calls on the window's thread. The posting methods pack each event into a heap record or straight
 * into the message parameters; WindowProc unpacks it, asks IsCurrentSession about the session id,
 * and then calls the event operation. A record belongs to the sender until PostMessageW succeeds
 * and to the queue afterwards, so whoever takes it out of the queue has to free it. The atomic
 * window handle links the two sides, and teardown clears it first.
 */
#include "messaging/TCPFileSessionEventDispatcherWin32.h"

#include <memory>

#include "messaging/EventWindow.h"
#include "messaging/SessionMessages.h"
#include "messaging/TCPFileSession.h"
#include "platform/windows/QueuedPayloads.h"
#include "platform/windows/WinUser.h"

namespace {

const wchar_t kClassName[] = L"Kelmora_tcp_file_transfer_event_wnd";

// Payload of UWM_FILE_PROGRESS. The message's wParam is taken by the session pointer, so the two
// counts and the id travel together behind lParam.
struct ProgressRecord {
    std::pair<int, int> progress;
    std::uint64_t sessionId = 0;
};

// Read on the transfer's own thread while it reports, so the session is there.
std::uint64_t IdOf(const TCPFileSession* session) {
    return session ? session->id() : 0;
}

}  // namespace

TCPFileSessionEventDispatcherWin32::TCPFileSessionEventDispatcherWin32() {
    m_eventWnd = CreateEventWindow(kClassName, WindowProc, this);
}

TCPFileSessionEventDispatcherWin32::~TCPFileSessionEventDispatcherWin32() {
    destroyEventWindow();
}

// The handle is exchanged for null first, so later onProgress, onCompleted and onError calls post
// nothing and a second call here returns at once.
void TCPFileSessionEventDispatcherWin32::destroyEventWindow() {
    HWND wnd = m_eventWnd.exchange(nullptr);
    if (!wnd)
        return;
    MSG msg;
    // Completed events carry their id in lParam itself and own no memory, so they are just
    // removed.
    while (PeekMessageW(&msg, wnd, UWM_FILE_PROGRESS, UWM_FILE_ERROR, PM_REMOVE)) {
        if (msg.message == UWM_FILE_PROGRESS)
            delete reinterpret_cast<ProgressRecord*>(msg.lParam);
        if (msg.message == UWM_FILE_ERROR)
            delete reinterpret_cast<SessionErrorRecord*>(msg.lParam);
    }
    // Clearing the user data makes WindowProc see a null self, which keeps it from calling the
    // event operations of an object whose derived part may already be destroyed. A post that
    // slipped in after the loop is freed under WM_DESTROY.
    SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
    DestroyWindow(wnd);
}

void TCPFileSessionEventDispatcherWin32::onProgress(TCPFileSession* session, const TCPFileRequest&, int transferred,
                                                    int size) {
    HWND wnd = m_eventWnd;
    if (!wnd)
        return;
    auto* progress = new ProgressRecord{{transferred, size}, IdOf(session)};
    if (!PostMessageW(wnd, UWM_FILE_PROGRESS, reinterpret_cast<WPARAM>(session), reinterpret_cast<LPARAM>(progress)))
        delete progress;
}

void TCPFileSessionEventDispatcherWin32::onCompleted(TCPFileSession* session, const TCPFileRequest&) {
    if (HWND wnd = m_eventWnd)
        PostMessageW(wnd, UWM_FILE_COMPLETED, reinterpret_cast<WPARAM>(session), static_cast<LPARAM>(IdOf(session)));
}

void TCPFileSessionEventDispatcherWin32::onError(TCPFileSession* session, int type, int code,
                                                 const std::string& message) {
    HWND wnd = m_eventWnd;
    if (!wnd)
        return;
    auto* record = new SessionErrorRecord{type, code, message, IdOf(session)};
    if (!PostMessageW(wnd, UWM_FILE_ERROR, reinterpret_cast<WPARAM>(session), reinterpret_cast<LPARAM>(record)))
        delete record;
}

LRESULT CALLBACK TCPFileSessionEventDispatcherWin32::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TCPFileSessionEventDispatcherWin32*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    auto* session = reinterpret_cast<TCPFileSession*>(wParam);
    // The session of an event that is not current may have gone, and a new one may live at its address: such an
    // event is dropped unhandled, its session never passed on.
    switch (message) {
        case WM_DESTROY:
            // However the window goes (its dispatcher's end, or the program's end destroying every window), the
            // records of events still queued are freed unhandled.
            platform::DiscardQueued(hwnd, UWM_FILE_PROGRESS,
                                    [](const MSG& queued) { delete reinterpret_cast<ProgressRecord*>(queued.lParam); });
            platform::DiscardQueued(hwnd, UWM_FILE_ERROR, [](const MSG& queued) {
                delete reinterpret_cast<SessionErrorRecord*>(queued.lParam);
            });
            break;
        case UWM_FILE_PROGRESS: {
            // The unique_ptr takes the record back before the checks, so it is freed even when
            // self is null or the session is no longer current.
            std::unique_ptr<ProgressRecord> record(reinterpret_cast<ProgressRecord*>(lParam));
            if (self && self->IsCurrentSession(record->sessionId))
                self->onProgressEvent(session, record->progress);
            break;
        }
        case UWM_FILE_COMPLETED:
            if (self && self->IsCurrentSession(static_cast<std::uint64_t>(lParam)))
                self->onCompletedEvent(session);
            break;
        case UWM_FILE_ERROR: {
            std::unique_ptr<SessionErrorRecord> record(reinterpret_cast<SessionErrorRecord*>(lParam));
            if (self && self->IsCurrentSession(record->sessionId))
                self->onErrorEvent(session, *record);
            break;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
