// CThumbnailMaker: makes the JPEG thumbnails of the pictures a chat window sends, one after another on a worker
// thread of its own, and posts each to the window as UWM_CHAT_THUMBNAIL_MADE. A result names its transfer by id and
// path, never by a record's address, because the window's transfer lists change while the worker runs.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "messaging/LoaderThread.h"
#include "platform/base/Win32Types.h"

// What the window receives in wParam and frees; empty bytes when the picture could not be read.
struct tagThumbnailMade {
    int transferId = 0;
    std::wstring path;
    std::string jpeg;
};

class CThumbnailMaker {
public:
    CThumbnailMaker();
    // Drops the pictures not begun and waits for the one being made (a thumbnail-sized decode).
    ~CThumbnailMaker();
    CThumbnailMaker(const CThumbnailMaker&) = delete;
    CThumbnailMaker& operator=(const CThumbnailMaker&) = delete;

    // Queues a picture whose thumbnail goes to the window; false when no worker could be started for it.
    bool Queue(HWND window, int transferId, const std::wstring& path);
    // Nothing more is posted after this returns (the window is going); the results still queued for the window are
    // for it to free.
    void Close();

private:
    struct Job {
        HWND window = nullptr;
        int transferId = 0;
        std::wstring path;
    };
    // Shared with the worker, which may outlive nothing of the maker but reads the queue under the lock.
    struct Shared {
        std::mutex lock;
        std::deque<Job> jobs;
        bool running = false;
        bool closed = false;
    };
    static void Work(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> m_shared;
    CLoaderThread m_worker;
};
