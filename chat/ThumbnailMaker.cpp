/*
 * Turns queued pictures into JPEG thumbnails with one worker at a time. Queue adds a job and
 * starts Work only when no worker is running; Work takes jobs from the front, makes each thumbnail
 * with the lock released and posts the result to the job's window. The queue and the running and
 * closed flags are shared between the threads and touched only under the lock.
 */
#include "chat/ThumbnailMaker.h"

#include <exception>
#include <utility>

#include "chat/ChatMessages.h"
#include "core/ImageFiles.h"
#include "platform/windows/WinUser.h"

CThumbnailMaker::CThumbnailMaker() : m_shared(std::make_shared<Shared>()) {}

CThumbnailMaker::~CThumbnailMaker() {
    Close();
}

bool CThumbnailMaker::Queue(HWND window, int transferId, const std::wstring& path) {
    {
        std::lock_guard<std::mutex> hold(m_shared->lock);
        if (m_shared->closed)
            return false;
        m_shared->jobs.push_back({window, transferId, path});
        if (m_shared->running)
            return true;
        m_shared->running = true;
    }
    // The lambda holds its own reference to the shared state, and Start is called after the lock
    // has been let go.
    if (m_worker.Start([shared = m_shared] { Work(shared); }))
        return true;
    std::lock_guard<std::mutex> hold(m_shared->lock);
    m_shared->running = false;
    m_shared->jobs.clear();
    return false;
}

void CThumbnailMaker::Close() {
    std::lock_guard<std::mutex> hold(m_shared->lock);
    m_shared->closed = true;
    m_shared->jobs.clear();
}

void CThumbnailMaker::Work(const std::shared_ptr<Shared>& shared) {
    for (;;) {
        Job job;
        {
            std::lock_guard<std::mutex> hold(shared->lock);
            if (shared->jobs.empty() || shared->closed) {
                // Cleared under the same lock as the check for an empty queue, so a job queued a
                // moment later finds no worker and starts one.
                shared->running = false;
                return;
            }
            job = std::move(shared->jobs.front());
            shared->jobs.pop_front();
        }
        auto result = std::make_unique<tagThumbnailMade>();
        result->transferId = job.transferId;
        result->path = job.path;
        BYTE* bytes = nullptr;
        DWORD length = 0;
        try {
            MakeJpegThumbnailBytes(job.path.c_str(), &bytes, &length);
        } catch (const std::exception&) {
            // A failed picture is not skipped: its result goes on with empty bytes, so the window
            // learns of the failure.
            bytes = nullptr;
            length = 0;
        }
        std::unique_ptr<BYTE[]> owned(bytes);
        if (bytes && length)
            result->jpeg.assign(bytes, bytes + length);
        // Posted under the lock, so that once Close has returned nothing more reaches a window that is going.
        std::lock_guard<std::mutex> hold(shared->lock);
        // The window owns the result only once the post has succeeded; otherwise the unique_ptr
        // frees it here.
        if (!shared->closed &&
            ::PostMessageW(job.window, UWM_CHAT_THUMBNAIL_MADE, reinterpret_cast<WPARAM>(result.get()), 0))
            result.release();
    }
}
