// The framework's locks and events (CCriticalSection, CMutex, CEvent, CSingleLock) and the interlocked integer
// operations, over the C++ thread library. Critical sections and mutexes may be locked again by the thread that
// holds them, as on the desktop platform.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/base/Win32Types.h"

#ifndef INFINITE
#define INFINITE 0xFFFFFFFF
#endif

class CSyncObject {
public:
    virtual ~CSyncObject() = default;
    // TRUE when the object was acquired within the time-out (milliseconds, INFINITE to wait forever).
    virtual BOOL Lock(DWORD timeoutMs = INFINITE) = 0;
    virtual BOOL Unlock() = 0;
};

class CCriticalSection : public CSyncObject {
public:
    BOOL Lock() {
        m_mutex.lock();
        return TRUE;
    }
    BOOL Lock(DWORD timeoutMs) override;
    BOOL Unlock() override {
        m_mutex.unlock();
        return TRUE;
    }

private:
    std::recursive_timed_mutex m_mutex;
};

// A mutex; mutexes made with the same name in this process are one mutex.
class CMutex : public CSyncObject {
public:
    explicit CMutex(BOOL initiallyOwn = FALSE, LPCWSTR name = nullptr, void* security = nullptr);
    BOOL Lock(DWORD timeoutMs = INFINITE) override;
    BOOL Unlock() override;

private:
    std::shared_ptr<std::recursive_timed_mutex> m_mutex;
};

// An event: set, it releases one waiter (auto reset) or every waiter until it is reset (manual reset).
class CEvent : public CSyncObject {
public:
    explicit CEvent(BOOL initiallyOwn = FALSE, BOOL manualReset = FALSE, LPCWSTR name = nullptr,
                    void* security = nullptr);
    BOOL SetEvent();
    BOOL ResetEvent();
    // Releases the waiters present now and leaves the event reset.
    BOOL PulseEvent();
    BOOL Lock(DWORD timeoutMs = INFINITE) override;
    BOOL Unlock() override { return TRUE; }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_signalled;
    bool m_manualReset;
    unsigned m_waiters = 0;
    unsigned long long m_pulses = 0;  // counts releases by PulseEvent, so a waiter sees one it was present for
};

// Holds a lock for a scope: released by Unlock or by the destructor.
class CSingleLock {
public:
    explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE) : m_object(object) {
        if (initialLock)
            Lock();
    }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;
    ~CSingleLock() { Unlock(); }
    BOOL Lock(DWORD timeoutMs = INFINITE) {
        if (!m_object || m_locked)
            return m_locked;
        m_locked = m_object->Lock(timeoutMs) != FALSE;
        return m_locked;
    }
    BOOL Unlock() {
        if (m_object && m_locked)
            m_locked = !m_object->Unlock();
        return !m_locked;
    }
    BOOL IsLocked() const { return m_locked; }

private:
    CSyncObject* m_object;
    BOOL m_locked = FALSE;
};

// The interlocked operations: atomic, each a full barrier. Each returns what the platform's does.
inline LONG InterlockedIncrement(LONG volatile* target) {
    return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(LONG volatile* target) {
    return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}
// The value before the exchange.
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
// The value before the addition.
inline LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
// Stores exchange when *target equals comparand; returns the value found.
inline LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
inline PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
inline LONGLONG InterlockedIncrement64(LONGLONG volatile* target) {
    return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}
inline LONGLONG InterlockedExchangeAdd64(LONGLONG volatile* target, LONGLONG value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
