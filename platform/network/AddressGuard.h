// The check that keeps requests made because of what someone else sent (a link's thumbnail) away from this machine
// and its networks: such a request reaches only public addresses, or the hosts the user configured for the
// service. The host is resolved once, every address it has is checked, and the transfer then connects only to
// those checked addresses, so a name that answers differently the second time cannot slip through.
#pragma once

#include <string>
#include <vector>

namespace platform {

// True for an address a guarded request must not reach: unspecified, loopback, private (10/8, 172.16/12,
// 192.168/16, 100.64/10), link-local, multicast, reserved and broadcast IPv4; unspecified, loopback, unique-local
// (fc00::/7), link-local (fe80::/10), site-local, multicast IPv6, and IPv6 forms that carry an IPv4 address
// (mapped, compatible, NAT64) when that address is one. Text that is no numeric address counts as restricted.
bool IsRestrictedAddress(const std::string& numericAddress);

struct GuardedHost {
    bool allowed = false;
    std::vector<std::string> addresses;  // numeric, in the resolver's order; every one checked
};

// Resolves the host (a name, a numeric address, or an IPv6 address in brackets) and checks every address; allowed
// only when the host resolved and no address is restricted, or when the host is one of the trusted hosts
// (compared without case). Blocks while the name is looked up: call it off the GUI thread.
GuardedHost ResolveGuardedHost(const std::string& host, const std::vector<std::string>& trustedHosts);

}  // namespace platform
