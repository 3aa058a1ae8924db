// One HTTP transfer: connects on a thread of its own, then sends, reads and (for gzip bodies) inflates on a second
// one, reporting to the event window of the manager that owns it. The body is gathered in memory.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "messaging/HttpRequestHeader.h"
#include "platform/base/Win32Types.h"

namespace inner {

// A byte buffer filled by a worker thread and taken by the UI thread, each under the buffer's own lock.
class CReceiveBuffer {
public:
    void Append(const char* data, std::size_t length);
    void TakeInto(std::string& out);
    std::string Copy() const;
    std::size_t Size() const;
    std::atomic<long> m_count{0};  // bytes received so far; only ever added to

private:
    mutable std::mutex m_lock;
    std::string m_data;
};

}  // namespace inner

// The response part of a transfer.
class HttpResponseInfo {
public:
    // Reads status, content length and encoding through the request handle (UI thread, headers received).
    void Query();
    // One response header as text; index selects among repeated headers; empty when missing.
    std::wstring QueryText(DWORD infoLevel, DWORD index = 0) const;

    int m_statusCode = 0;
    int m_contentLength = 0;  // 0 when the response has none
    bool m_gzip = false;
    bool m_completed = false;  // the body ended normally (not a failed read)
    void* m_requestHandle = nullptr;
};

class FCHttpRequest {
public:
    // Starts the transfer: its connect thread runs at once, and a time-out timer when the header asks for one.
    FCHttpRequest(int taskId, HWND notifyWnd, const HttpRequestHeader& header);
    virtual ~FCHttpRequest();
    FCHttpRequest(const FCHttpRequest&) = delete;
    FCHttpRequest& operator=(const FCHttpRequest&) = delete;

    // After the connect notice: opens the request and starts the read thread (UI thread).
    void OpenRequest();
    // Stops whichever thread still runs by closing the handle it waits on; returns whether one was running.
    bool StopThreads();
    // True once both worker threads have ended (or never ran).
    bool ThreadsEnded() const;
    // Waits for both worker threads to end.
    void JoinThreads();
    // Ends a transfer whose manager is going (UI thread, in place of delete): the workers hear nothing more, their
    // handles are closed, which wakes whatever they wait on, and they are joined within kReleaseWaitMs before the
    // transfer is deleted. Nothing they do once woken waits for the network or for this thread (the manager's window
    // is gone, so no notice holds them), so they end within moments. Should one not, it is left running with the
    // transfer, which is then never deleted, so it uses nothing that goes.
    static void Release(FCHttpRequest* request);
    static constexpr unsigned kReleaseWaitMs = 5000;
    // How many released transfers were kept so far because a worker did not end within that time.
    static std::size_t KeptTransferCount();

    void TakeReceivedBody(std::string& out);
    void TakeGunzippedBody(std::string& out);
    // Status 200 and a whole body: the completed flag when there was no content length, else exactly that many
    // bytes; a gzip body must also have inflated.
    bool IsComplete() const;
    // The body a successful transfer delivers: inflated when it came as gzip.
    void TakeBody(std::string& out);

    int GetTaskId() const { return m_taskId; }
    const HttpRequestHeader& GetHeader() const { return m_header; }
    const std::wstring& GetUrlPath() const { return m_path; }
    HttpResponseInfo& GetResponseInfo() { return m_response; }
    const HttpResponseInfo& GetResponseInfo() const { return m_response; }
    long GetReceivedCount() const { return m_received.m_count.load(); }
    int GetGunzipped() const { return m_gunzipped.load(); }
    void* GetRequestHandle() const { return m_requestHandle.load(); }

    // Bodies (received or inflated) larger than this fail the transfer instead of growing without bound.
    static constexpr std::size_t kMaxBody = 256u * 1024 * 1024;

private:
    // Set by a worker as its last act.
    struct Ended {
        std::mutex lock;
        std::condition_variable changed;
        bool value = false;
        void Set();
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<Ended> ended = std::make_shared<Ended>();
        bool Running() const;
        // Waits until the worker has ended (or never ran) or the deadline has passed; true when it has ended.
        bool WaitUntil(std::chrono::steady_clock::time_point deadline) const;
    };

    void ConnectThread();
    void ReadThread(void* request);
    void Inflate();
    // The most body bytes (received, and inflated) this transfer accepts.
    std::size_t BodyLimit() const;
    void CloseHandleOnce(std::atomic<void*>& handle);
    // A worker's notice to the manager's window, unless the transfer was released.
    void Notify(int kind, bool wait);

    int m_taskId;
    HWND m_notifyWnd;
    HttpRequestHeader m_header;
    int m_scheme = 0;
    std::wstring m_host;
    std::wstring m_path;
    HttpResponseInfo m_response;
    inner::CReceiveBuffer m_received;
    std::atomic<int> m_gunzipped{0};
    std::atomic<bool> m_inflateFailed{false};
    inner::CReceiveBuffer m_inflated;
    std::atomic<void*> m_session{nullptr};
    std::atomic<void*> m_connection{nullptr};
    std::atomic<void*> m_requestHandle{nullptr};
    Worker m_connectThread;
    Worker m_readThread;
    // Set by Release: the timer is killed, the manager's window has gone (the workers tell it nothing more), and the
    // transfer may be deleted off the UI thread.
    std::atomic<bool> m_released{false};
};
