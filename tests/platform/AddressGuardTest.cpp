// The guard of requests made because of what someone else sent: which hosts it lets through. Only numeric hosts
// and names of /etc/hosts are used, so nothing here asks a name server or leaves the machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/network/AddressGuard.h"

// Passes hosts to ResolveGuardedHost and checks its verdict, and for one trusted host also the
// addresses it returns. The first test gives an empty trusted list, so nothing but the host itself
// can earn a pass; the second adds a list and shows how far that trust reaches.
TEST(AddressGuard, OnlyPublicAddressesOrTrustedHostsPass) {
    struct Case {
        const char* host;
        bool allowed;
    };
    const Case cases[] = {
        {"93.184.216.34", true},
        {"8.8.8.8", true},
        {"[2001:4860:4860::8888]", true},
        {"::ffff:8.8.8.8", true},
        {"127.0.0.1", false},
        {"127.9.9.9", false},
        {"localhost", false},
        {"0.0.0.0", false},
        {"10.0.0.1", false},
        {"10.255.255.255", false},
        {"172.16.0.1", false},
        {"172.31.255.254", false},
        {"172.15.255.255", true},
        {"172.32.0.1", true},
        {"192.168.1.1", false},
        {"169.254.169.254", false},
        {"100.64.0.1", false},
        {"224.0.0.1", false},
        {"255.255.255.255", false},
        {"::1", false},
        {"[::1]", false},
        {"::", false},
        {"fc00::1", false},
        {"fdff:ffff::1", false},
        {"fe80::1", false},
        {"febf::1", false},
        {"ff02::1", false},
        {"::ffff:127.0.0.1", false},
        {"[::ffff:10.1.2.3]", false},
        {"::ffff:192.168.0.1", false},
        {"::127.0.0.1", false},
        {"64:ff9b::a00:1", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(platform::ResolveGuardedHost(c.host, {}).allowed, c.allowed);
    }
}

TEST(AddressGuard, ATrustedHostPassesWhereverItIsAndOnlyByItsOwnName) {
    // The capitals differ from the host asked for below, so the match has to ignore case.
    const std::vector<std::string> trusted{"127.0.0.1", "LocalHost"};
    EXPECT_TRUE(platform::ResolveGuardedHost("127.0.0.1", trusted).allowed);
    EXPECT_TRUE(platform::ResolveGuardedHost("localhost", trusted).allowed);
    EXPECT_FALSE(platform::ResolveGuardedHost("127.0.0.2", trusted).allowed);
    EXPECT_FALSE(platform::ResolveGuardedHost("10.0.0.1", trusted).allowed);
    const platform::GuardedHost host = platform::ResolveGuardedHost("127.0.0.1", trusted);
    EXPECT_EQ(host.addresses, std::vector<std::string>{"127.0.0.1"}) << "the transfer connects only to these";
}
