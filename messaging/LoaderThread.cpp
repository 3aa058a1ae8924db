/*
 * Runs each piece of work on its own thread and tracks its end through a Done block shared by the
 * thread and this object. m_current follows the latest worker, while m_workers holds each thread
 * until it is joined. Neither member has a lock, so the methods belong on one owner thread.
 */
#include "messaging/LoaderThread.h"

#include <chrono>

CLoaderThread::~CLoaderThread() {
    for (Worker& worker : m_workers) {
        if (worker.thread.joinable())
            worker.thread.join();
    }
}

bool CLoaderThread::Start(std::function<void()> work) {
    ReapFinished();
    auto done = std::make_shared<Done>();
    try {
        std::thread thread([work = std::move(work), done] {
            try {
                work();
            } catch (...) {
                // The work reports its own failures; nothing may escape a worker thread.
            }
            // Setting the flag under the lock keeps a waiter from missing the notification between
            // its check and its sleep.
            std::lock_guard<std::mutex> guard(done->lock);
            done->finished = true;
            done->changed.notify_all();
        });
        m_workers.push_back(Worker{std::move(thread), done});
    } catch (const std::system_error&) {
        // m_current is untouched here, so IsRunning and Wait still refer to the previous worker.
        return false;
    }
    m_current = done;
    return true;
}

bool CLoaderThread::IsRunning() const {
    if (!m_current)
        return false;
    std::lock_guard<std::mutex> guard(m_current->lock);
    return !m_current->finished;
}

bool CLoaderThread::Wait(unsigned timeoutMs) {
    if (!m_current)
        return true;
    bool finished;
    {
        // The guard must end with this block, because ReapFinished locks the same mutex again.
        std::unique_lock<std::mutex> guard(m_current->lock);
        finished = m_current->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                               [&] { return m_current->finished; });
    }
    if (finished)
        ReapFinished();
    return finished;
}

bool CLoaderThread::WaitAll(unsigned timeoutMs) {
    // One deadline covers all workers: with 500 ms, a first wait of 300 leaves 200 for the others.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (const Worker& worker : m_workers) {
        std::unique_lock<std::mutex> guard(worker.done->lock);
        worker.done->changed.wait_until(guard, deadline, [&] { return worker.done->finished; });
    }
    ReapFinished();
    return m_workers.empty();
}

void CLoaderThread::ReapFinished() {
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        bool finished;
        {
            std::lock_guard<std::mutex> guard(it->done->lock);
            finished = it->done->finished;
        }
        // A finished worker has only its last steps left, so this join is brief.
        if (finished) {
            if (it->thread.joinable())
                it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}
