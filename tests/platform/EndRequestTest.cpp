#include <gtest/gtest.h>

#include <csignal>

#include "platform/system/EndRequest.h"
#include "tests/support/WindowTesting.h"

namespace {

using testing_support::WaitFor;

// Each of the three signals reaches the handler on the GUI thread instead of ending the process; a second one while
// the first is handled would end it (the handler is let go until it is installed again).
TEST(EndRequest, TermIntAndHupReachTheHandlerInsteadOfEndingTheProcess) {
    int requests = 0;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        const int before = requests;
        ASSERT_TRUE(platform::OnEndRequest([&] { ++requests; }));
        std::raise(sig);
        EXPECT_EQ(requests, before) << "the handler runs from the event loop, never in the signal";
        EXPECT_TRUE(WaitFor([&] { return requests == before + 1; })) << sig;
        struct sigaction now {};
        ::sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << "a second request ends the process";
    }
    platform::OnEndRequest(nullptr);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        std::signal(sig, SIG_DFL);
}

}  // namespace
