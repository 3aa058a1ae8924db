// The base through which a window or service issues HTTP requests and hears of their results on the UI thread: it
// runs the transfers, receives their events on a hidden message-only window, times them out, reaps ended transfers
// and stops every transfer when it goes.
#pragma once

#include <deque>
#include <utility>

#include "messaging/FCHttpRequest.h"
#include "messaging/HttpRequestHeader.h"
#include "platform/base/Win32Types.h"

class FCHttpRequestManager {
public:
    FCHttpRequestManager();
    virtual ~FCHttpRequestManager();
    FCHttpRequestManager(const FCHttpRequestManager&) = delete;
    FCHttpRequestManager& operator=(const FCHttpRequestManager&) = delete;

    virtual void OnHeadersReceived(FCHttpRequest& request) {}
    // The transfer ended, well or not (see FCHttpRequest::IsComplete); it is retired right after this returns.
    virtual void OnRequestFinished(FCHttpRequest& request) {}
    virtual void OnRequestTimeout(FCHttpRequest& request) {}
    virtual void OnReceiveProgress(FCHttpRequest& request) {}

    // Starts a transfer of a copy of the header; returns its task id (100, 101, ... per manager). At the cap of
    // running transfers it waits, in the order added, until an earlier one is retired; its time-out counts from then.
    int AddRequest(const HttpRequestHeader& header);
    // At most this many transfers run at once (0, the default: no cap).
    void SetMaxRunning(std::size_t count) { m_maxRunning = count; }
    // The running transfer with that id, or null.
    FCHttpRequest* FindRequest(int taskId) const;
    // Stops a running transfer and moves it to the retiring ones; a waiting one never starts.
    void RetireRequest(int taskId);
    // Ends every transfer, running, retiring or waiting, as the manager's end does: nothing more is reported of them
    // and their workers are joined (see FCHttpRequest::Release). The manager stays usable; a later request gets a
    // new event window.
    void EndRequests();

    HWND GetHttpEventWindow() const { return m_eventWnd; }
    std::size_t GetRunningCount() const { return m_running.size(); }
    std::size_t GetRetiringCount() const { return m_retiring.size(); }
    std::size_t GetWaitingCount() const { return m_waiting.size(); }

    static constexpr UINT_PTR kReaperTimer = 30;

private:
    void CreateEventWindow();
    static LRESULT CALLBACK EventWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnHttpEvent(int taskId, int kind);
    void OnTimer(UINT_PTR id);
    bool ReapOne();
    void StartWaiting();

    std::deque<FCHttpRequest*> m_running;
    std::deque<FCHttpRequest*> m_retiring;
    std::deque<std::pair<int, HttpRequestHeader>> m_waiting;  // task id and header, not started yet
    std::size_t m_maxRunning = 0;
    HWND m_eventWnd = nullptr;
    int m_nextTaskId = 100;
};
