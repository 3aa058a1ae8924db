/*
 * Checks Windows-style locks, events and interlocked operations, first by their return values on
 * one thread, then with several threads at the same object. Threads are joined before their result
 * is read. Waits meant to fail are given 0 or 20 ms, while the waits meant to succeed have ample
 * time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/base/Sync.h"

namespace {

TEST(Sync, CriticalSectionIsRecursiveAndExcludesOtherThreads) {
    CCriticalSection section;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                CSingleLock outer(&section, TRUE);
                CSingleLock inner(&section, TRUE);  // the owner may enter again
                // A plain int, guarded by the section alone: a lost update would leave less than 4
                // x 1000. The inner lock goes first, and the section must stay owned until the
                // outer one goes too.
                ++counter;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 4000);

    CSingleLock held(&section, TRUE);
    // Tried from another thread, because the owner would simply enter again.
    std::thread other([&] { EXPECT_FALSE(section.Lock(20)); });
    other.join();
    EXPECT_TRUE(held.IsLocked());
    held.Unlock();
    EXPECT_FALSE(held.IsLocked());
}

TEST(Sync, EventsReleaseOneOrAllWaiters) {
    CEvent autoReset;
    EXPECT_FALSE(autoReset.Lock(0));
    autoReset.SetEvent();
    EXPECT_TRUE(autoReset.Lock(0));
    EXPECT_FALSE(autoReset.Lock(0));  // reset by the one waiter it let through

    CEvent manual(FALSE, TRUE);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (manual.Lock(10000))
                ++released;
        });
    // A waiter may start before or after this call; the event stays set, so all three get through
    // either way.
    manual.SetEvent();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released, 3);
    EXPECT_TRUE(manual.Lock(0));  // stays set until reset
    manual.ResetEvent();
    EXPECT_FALSE(manual.Lock(0));

    CMutex a(FALSE, L"VorbelTestMutex"), b(FALSE, L"VorbelTestMutex");
    ASSERT_TRUE(a.Lock());
    std::thread other([&] { EXPECT_FALSE(b.Lock(20)); });  // one name, one mutex
    other.join();
    a.Unlock();
}

TEST(Sync, InterlockedOperationsReturnWhatThePlatformDoes) {
    volatile LONG value = 5;
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    // Returns the value before the addition, 5, and leaves 15, which the exchange below hands
    // back. Increment and decrement return the new value instead.
    EXPECT_EQ(InterlockedExchangeAdd(&value, 10), 5);
    EXPECT_EQ(InterlockedExchange(&value, 1), 15);
    // The new value comes before the expected one: 7 is stored only if the variable holds 2, and
    // it holds 1.
    EXPECT_EQ(InterlockedCompareExchange(&value, 7, 2), 1);  // no match: unchanged
    EXPECT_EQ(value, 1);
    EXPECT_EQ(InterlockedCompareExchange(&value, 7, 1), 1);
    EXPECT_EQ(value, 7);

    volatile LONG shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i)
                InterlockedIncrement(&shared);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(shared, 40000);
}

}  // namespace
