/*
 * Locks and events wait through the C++ thread library, with millisecond time-outs and INFINITE
 * for an unbounded wait. Both mutex classes share one timed-lock helper, and named ones first find
 * their mutex in a process-wide registry. An event keeps its signal, waiter count and pulse count
 * under one lock, and its waiters recheck them at each wake-up.
 */
#include "platform/base/Sync.h"

#include <map>
#include <string>

namespace {

std::chrono::milliseconds Timeout(DWORD ms) {
    return std::chrono::milliseconds(ms);
}

template <typename Mutex>
BOOL TimedLock(Mutex& mutex, DWORD timeoutMs) {
    // Taken as a number, INFINITE would be a time-out of 4294967295 ms, about 49.7 days.
    if (timeoutMs == INFINITE) {
        mutex.lock();
        return TRUE;
    }
    return mutex.try_lock_for(Timeout(timeoutMs)) ? TRUE : FALSE;
}

std::shared_ptr<std::recursive_timed_mutex> NamedMutex(LPCWSTR name) {
    if (!name || !*name)
        return std::make_shared<std::recursive_timed_mutex>();
    static std::mutex registryLock;
    // Weak entries leave ownership to the CMutex objects: when the last one of a name goes, its
    // mutex goes too, and the next request for that name makes a new one.
    static std::map<std::wstring, std::weak_ptr<std::recursive_timed_mutex>> registry;
    std::lock_guard<std::mutex> lock(registryLock);
    auto& slot = registry[name];
    std::shared_ptr<std::recursive_timed_mutex> mutex = slot.lock();
    if (!mutex) {
        mutex = std::make_shared<std::recursive_timed_mutex>();
        slot = mutex;
    }
    return mutex;
}

}  // namespace

BOOL CCriticalSection::Lock(DWORD timeoutMs) {
    return TimedLock(m_mutex, timeoutMs);
}

CMutex::CMutex(BOOL initiallyOwn, LPCWSTR name, void*) : m_mutex(NamedMutex(name)) {
    if (initiallyOwn)
        m_mutex->lock();
}

BOOL CMutex::Lock(DWORD timeoutMs) {
    return TimedLock(*m_mutex, timeoutMs);
}

BOOL CMutex::Unlock() {
    m_mutex->unlock();
    return TRUE;
}

CEvent::CEvent(BOOL initiallyOwn, BOOL manualReset, LPCWSTR, void*)
    : m_signalled(initiallyOwn != FALSE), m_manualReset(manualReset != FALSE) {}

BOOL CEvent::SetEvent() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_signalled = true;
    }
    // Only the constructor sets m_manualReset, so it is read here without the lock.
    if (m_manualReset)
        m_changed.notify_all();
    else
        m_changed.notify_one();
    return TRUE;
}

BOOL CEvent::ResetEvent() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_signalled = false;
    return TRUE;
}

BOOL CEvent::PulseEvent() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // With nobody waiting, a signal left set would release a later Lock.
        if (m_waiters == 0) {
            m_signalled = false;
            return TRUE;
        }
        if (m_manualReset) {
            // Every thread waiting now goes; the event stays reset for the ones that come later.
            ++m_pulses;
            m_signalled = false;
        } else {
            // One waiter goes and resets the event on its way out.
            m_signalled = true;
        }
    }
    if (m_manualReset)
        m_changed.notify_all();
    else
        m_changed.notify_one();
    return TRUE;
}

BOOL CEvent::Lock(DWORD timeoutMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    // A waiter that arrives at count 3 goes once the count is 4, even though m_signalled is
    // already false again.
    const unsigned long long pulsesAtStart = m_pulses;
    auto ready = [&] { return m_signalled || m_pulses != pulsesAtStart; };
    ++m_waiters;
    bool got = true;
    if (timeoutMs == INFINITE)
        m_changed.wait(lock, ready);
    else
        got = m_changed.wait_for(lock, Timeout(timeoutMs), ready);
    --m_waiters;
    if (!got)
        return FALSE;
    if (!m_manualReset)
        m_signalled = false;  // an auto-reset event lets one waiter through per signal
    return TRUE;
}
