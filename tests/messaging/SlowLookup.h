// A name lookup made slow on purpose: this test program defines getaddrinfo itself, so every lookup in it (the
// sessions', the HTTP library's, from any thread) passes here. A lookup of kHost is held while a SlowLookup is armed,
// until the test releases it; every other name is looked up as usual. Tests use it to check that a call on the GUI
// thread returns while a lookup it started is still held.
#pragma once

namespace vorbel_test {

class SlowLookup {
public:
    // A reserved name that never resolves: a held lookup ends as "no such name" once released.
    static constexpr const char* kHost = "slow-lookup.test";

    SlowLookup();   // from now on, lookups of kHost are held
    ~SlowLookup();  // releases them and waits until they have returned
    SlowLookup(const SlowLookup&) = delete;
    SlowLookup& operator=(const SlowLookup&) = delete;

    // Whether a lookup of kHost has begun (waiting up to the time-out for it).
    bool WaitStarted(int timeoutMs = 60000);
    // How many lookups of kHost have begun since the SlowLookup was made.
    int Started() const;
    // A lookup of kHost is being held right now.
    bool Held() const;
    // Lets every held lookup return, and those that come later pass at once.
    void Release();
    // Whether every held lookup has returned (waiting up to the time-out for it).
    bool WaitEnded(int timeoutMs = 60000);
};

}  // namespace vorbel_test
