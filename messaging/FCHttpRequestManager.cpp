/*
 * Owns a set of transfers and turns their workers' window messages into virtual calls on the
 * thread that created the event window. A transfer starts in m_running, or in m_waiting when the
 * cap is reached, then moves to m_retiring and is deleted once its threads have ended. Events and
 * time-outs look their transfer up in m_running by task id, so whatever arrives late for a retired
 * one is dropped. The lists have no lock: calls belong on that one thread, which must also run a
 * message loop.
 */
#include "messaging/FCHttpRequestManager.h"

#include <algorithm>

#include "messaging/SessionMessages.h"
#include "platform/windows/WinUser.h"

namespace {
const wchar_t kClassName[] = L"Kelmora_http_event_wnd";
constexpr UINT kReaperIntervalMs = 100;
}  // namespace

FCHttpRequestManager::FCHttpRequestManager() {
    CreateEventWindow();
}

FCHttpRequestManager::~FCHttpRequestManager() {
    EndRequests();
}

void FCHttpRequestManager::EndRequests() {
    // The window goes first: workers waiting in a synchronous notice are released and no callback runs any more.
    if (m_eventWnd) {
        // Cleared first, so that messages raised by the destruction itself reach DefWindowProcW
        // and not this object.
        SetWindowLongPtrW(m_eventWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_eventWnd);
        m_eventWnd = nullptr;
    }
    for (FCHttpRequest* request : m_running)
        FCHttpRequest::Release(request);
    for (FCHttpRequest* request : m_retiring)
        FCHttpRequest::Release(request);
    m_running.clear();
    m_retiring.clear();
    m_waiting.clear();
}

void FCHttpRequestManager::CreateEventWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(WNDCLASSEXW);
    wc.lpfnWndProc = EventWndProc;
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);  // fails harmlessly once the class exists
    m_eventWnd = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (m_eventWnd)
        SetWindowLongPtrW(m_eventWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

int FCHttpRequestManager::AddRequest(const HttpRequestHeader& header) {
    if (!m_eventWnd)
        CreateEventWindow();
    SetTimer(m_eventWnd, kReaperTimer, kReaperIntervalMs, nullptr);
    int id = m_nextTaskId++;
    // The cap counts running transfers, not retiring ones. With a cap of 2, ids 100 and 101 start
    // and 102 waits until one of them is retired.
    if (m_maxRunning && m_running.size() >= m_maxRunning)
        m_waiting.emplace_back(id, header);
    else
        m_running.push_back(new FCHttpRequest(id, m_eventWnd, header));
    return id;
}

// Runs at each retirement of a running transfer; a cap raised through SetMaxRunning takes effect
// for waiting ones only then.
void FCHttpRequestManager::StartWaiting() {
    while (!m_waiting.empty() && (!m_maxRunning || m_running.size() < m_maxRunning)) {
        auto [id, header] = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_running.push_back(new FCHttpRequest(id, m_eventWnd, header));
    }
}

FCHttpRequest* FCHttpRequestManager::FindRequest(int taskId) const {
    for (FCHttpRequest* request : m_running) {
        if (request->GetTaskId() == taskId)
            return request;
    }
    return nullptr;
}

void FCHttpRequestManager::RetireRequest(int taskId) {
    auto it = std::find_if(m_running.begin(), m_running.end(),
                           [&](FCHttpRequest* request) { return request->GetTaskId() == taskId; });
    if (it == m_running.end()) {
        // One still waiting is dropped before it starts.
        std::erase_if(m_waiting, [&](const auto& waiting) { return waiting.first == taskId; });
        return;
    }
    // Nothing is deleted here: the read thread may still be held in the finished notice being
    // handled, so the transfer stays in m_retiring until ReapOne finds its threads ended.
    FCHttpRequest* request = *it;
    request->StopThreads();
    m_running.erase(it);
    m_retiring.push_back(request);
    StartWaiting();
}

LRESULT CALLBACK FCHttpRequestManager::EventWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<FCHttpRequestManager*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && message == WM_TIMER) {
        self->OnTimer(static_cast<UINT_PTR>(wParam));
        return 0;
    }
    if (self && message == UWM_HTTP_EVENT) {
        self->OnHttpEvent(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void FCHttpRequestManager::OnHttpEvent(int taskId, int kind) {
    FCHttpRequest* request = FindRequest(taskId);
    if (!request)
        return;  // retired after a time-out: nothing more is reported for it
    switch (kind) {
        case HTTP_EVENT_CONNECTED:
            request->OpenRequest();
            break;
        case HTTP_EVENT_HEADERS: {
            HttpResponseInfo& response = request->GetResponseInfo();
            response.m_requestHandle = request->GetRequestHandle();
            if (response.m_requestHandle)
                response.Query();
            OnHeadersReceived(*request);
            break;
        }
        case HTTP_EVENT_FINISHED:
            OnRequestFinished(*request);
            // Looked up again by id, since the handler may have retired the transfer itself; this
            // call then finds nothing to do.
            RetireRequest(taskId);
            break;
        case HTTP_EVENT_PROGRESS:
            OnReceiveProgress(*request);
            break;
        default:
            break;
    }
}

// Task ids start at 100, so they do not clash with the reaper's timer id, 30.
void FCHttpRequestManager::OnTimer(UINT_PTR id) {
    if (id == kReaperTimer) {
        if (m_running.empty() && m_retiring.empty()) {
            KillTimer(m_eventWnd, kReaperTimer);
            return;
        }
        while (ReapOne()) {
        }
        return;
    }
    // Window timers repeat, so a time-out is killed at its first firing.
    KillTimer(m_eventWnd, id);
    int taskId = static_cast<int>(id);
    if (FCHttpRequest* request = FindRequest(taskId)) {
        OnRequestTimeout(*request);
        RetireRequest(taskId);
    }
}

// Returns after one removal because erasing invalidates the iterator; OnTimer calls it until
// nothing is left to reap.
bool FCHttpRequestManager::ReapOne() {
    for (auto it = m_retiring.begin(); it != m_retiring.end(); ++it) {
        if ((*it)->ThreadsEnded()) {
            FCHttpRequest* request = *it;
            m_retiring.erase(it);
            delete request;
            return true;
        }
    }
    return false;
}
