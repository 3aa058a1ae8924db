// The worker thread of a login load (contact list, friend list, room list). The work it runs owns everything it
// touches; its result goes back to the GUI thread as a posted message. The owner can wait for it with a limit: a
// worker still busy then is left to finish on its own and is joined later, so nothing ever blocks without bound.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CLoaderThread {
public:
    CLoaderThread() = default;
    // Joins every worker: their work always ends (the inputs are bounded and they stop when asked).
    ~CLoaderThread();
    CLoaderThread(const CLoaderThread&) = delete;
    CLoaderThread& operator=(const CLoaderThread&) = delete;

    // Runs work on a new thread. A previous worker that is still busy keeps running and is joined later.
    bool Start(std::function<void()> work);
    // True while the latest worker has not finished.
    bool IsRunning() const;
    // Waits up to timeoutMs for the latest worker; true when it has finished (or none was started).
    bool Wait(unsigned timeoutMs);
    // Waits up to timeoutMs for every worker, the latest and the earlier ones still busy, and joins those that
    // finished; true when none is left. The owner tells its work to stop first.
    bool WaitAll(unsigned timeoutMs);

private:
    struct Done {
        std::mutex lock;
        std::condition_variable changed;
        bool finished = false;
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<Done> done;
    };
    void ReapFinished();

    std::shared_ptr<Done> m_current;
    std::vector<Worker> m_workers;
};
