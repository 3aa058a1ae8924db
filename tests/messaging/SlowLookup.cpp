/*
 * Replaces getaddrinfo for the whole program and parks lookups of one host name on a condition
 * variable. The thread doing the lookup and the test meet in one shared LookupState, guarded by
 * its mutex: the lookup counts itself in and out, the SlowLookup object arms and releases it, and
 * each change wakes the waiters on both sides.
 */
#include "tests/messaging/SlowLookup.h"

#include <dlfcn.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

struct LookupState {
    std::mutex lock;
    std::condition_variable changed;
    bool armed = false;
    int held = 0;
    int started = 0;
};

LookupState& State() {
    static LookupState* state = new LookupState;  // outlives every lookup thread, also at exit
    return *state;
}

// However a test goes, no lookup is held longer than this: a test that waits for one fails instead of hanging.
constexpr auto kLongestHold = std::chrono::minutes(1);

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result) {
    using Real = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    // RTLD_NEXT finds the definition after this one, the system's; a plain call would come back
    // here.
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    // A null node is legal for getaddrinfo, so it is tested before strcmp.
    if (!node || std::strcmp(node, vorbel_test::SlowLookup::kHost) != 0)
        return real ? real(node, service, hints, result) : EAI_FAIL;
    LookupState& s = State();
    std::unique_lock<std::mutex> guard(s.lock);
    ++s.started;
    ++s.held;
    s.changed.notify_all();
    // Waiting gives up the mutex, which Release needs to clear armed. When nothing is armed this
    // returns at once.
    s.changed.wait_for(guard, kLongestHold, [&] { return !s.armed; });
    --s.held;
    s.changed.notify_all();
    return EAI_NONAME;
}

namespace vorbel_test {

SlowLookup::SlowLookup() {
    LookupState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.armed = true;
    // Only started begins anew; held still counts threads inside getaddrinfo.
    s.started = 0;
}

SlowLookup::~SlowLookup() {
    // Release must come first, or WaitEnded would sit out its time-out on a lookup still held.
    Release();
    WaitEnded();
}

bool SlowLookup::WaitStarted(int timeoutMs) {
    LookupState& s = State();
    std::unique_lock<std::mutex> guard(s.lock);
    return s.changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return s.started > 0; });
}

int SlowLookup::Started() const {
    LookupState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.started;
}

bool SlowLookup::Held() const {
    LookupState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.held > 0;
}

void SlowLookup::Release() {
    LookupState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.armed = false;
    s.changed.notify_all();
}

bool SlowLookup::WaitEnded(int timeoutMs) {
    LookupState& s = State();
    std::unique_lock<std::mutex> guard(s.lock);
    return s.changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return s.held == 0; });
}

}  // namespace vorbel_test
