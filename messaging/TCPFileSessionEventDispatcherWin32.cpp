#include "messaging/TCPFileSessionEventDispatcherWin32.h"

#include "messaging/EventWindow.h"
#include "messaging/SessionMessages.h"
#include "platform/windows/WinUser.h"

namespace {
const wchar_t kClassName[] = L"Kelmora_tcp_file_transfer_event_wnd";
}

TCPFileSessionEventDispatcherWin32::TCPFileSessionEventDispatcherWin32() {
    m_eventWnd = CreateEventWindow(kClassName, WindowProc, this);
}

TCPFileSessionEventDispatcherWin32::~TCPFileSessionEventDispatcherWin32() {
    destroyEventWindow();
}

void TCPFileSessionEventDispatcherWin32::destroyEventWindow() {
    HWND wnd = m_eventWnd.exchange(nullptr);
    if (!wnd)
        return;
    MSG msg;
    while (PeekMessageW(&msg, wnd, UWM_FILE_PROGRESS, UWM_FILE_ERROR, PM_REMOVE)) {
        if (msg.message == UWM_FILE_PROGRESS)
            delete reinterpret_cast<std::pair<int, int>*>(msg.lParam);
        if (msg.message == UWM_FILE_ERROR)
            delete reinterpret_cast<SessionErrorRecord*>(msg.lParam);
    }
    SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
    DestroyWindow(wnd);
}

void TCPFileSessionEventDispatcherWin32::onProgress(TCPFileSession* session, const TCPFileRequest&, int transferred,
                                                    int size) {
    HWND wnd = m_eventWnd;
    if (!wnd)
        return;
    auto* progress = new std::pair<int, int>(transferred, size);
    if (!PostMessageW(wnd, UWM_FILE_PROGRESS, reinterpret_cast<WPARAM>(session), reinterpret_cast<LPARAM>(progress)))
        delete progress;
}

void TCPFileSessionEventDispatcherWin32::onCompleted(TCPFileSession* session, const TCPFileRequest&) {
    if (HWND wnd = m_eventWnd)
        PostMessageW(wnd, UWM_FILE_COMPLETED, reinterpret_cast<WPARAM>(session), 0);
}

void TCPFileSessionEventDispatcherWin32::onError(TCPFileSession* session, int type, int code,
                                                 const std::string& message) {
    HWND wnd = m_eventWnd;
    if (!wnd)
        return;
    auto* record = new SessionErrorRecord{type, code, message, 0};
    if (!PostMessageW(wnd, UWM_FILE_ERROR, reinterpret_cast<WPARAM>(session), reinterpret_cast<LPARAM>(record)))
        delete record;
}

LRESULT CALLBACK TCPFileSessionEventDispatcherWin32::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TCPFileSessionEventDispatcherWin32*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    auto* session = reinterpret_cast<TCPFileSession*>(wParam);
    switch (message) {
        case UWM_FILE_PROGRESS: {
            auto* progress = reinterpret_cast<std::pair<int, int>*>(lParam);
            if (self)
                self->onProgressEvent(session, *progress);
            delete progress;
            break;
        }
        case UWM_FILE_COMPLETED:
            if (self)
                self->onCompletedEvent(session);
            break;
        case UWM_FILE_ERROR: {
            auto* record = reinterpret_cast<SessionErrorRecord*>(lParam);
            if (self)
                self->onErrorEvent(session, *record);
            delete record;
            break;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
