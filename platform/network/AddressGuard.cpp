/*
 * Resolves a host name to numeric addresses and decides whether connecting to it is allowed. Each
 * distinct IPv4 or IPv6 result is turned into text and tested against tables of non-public ranges;
 * IPv6 forms that embed an IPv4 address go through the IPv4 table. One restricted address refuses
 * the whole host unless its name is on the caller's list. The addresses are returned with the
 * verdict, which applies to that lookup only: a later lookup of the same name may give others.
 */
#include "platform/network/AddressGuard.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// Host order matters because the prefixes are compared from the top bits, where the first octet
// must be.
bool RestrictedV4(std::uint32_t a) {  // host byte order
    auto in = [a](std::uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
    return in(0x00000000u, 8)      // "this network"
           || in(0x0A000000u, 8)   // 10/8
           || in(0x64400000u, 10)  // 100.64/10, shared carrier space
           || in(0x7F000000u, 8)   // loopback
           || in(0xA9FE0000u, 16)  // link-local
           || in(0xAC100000u, 12)  // 172.16/12
           || in(0xC0000000u, 24)  // IETF protocol assignments
           || in(0xC0A80000u, 16)  // 192.168/16
           || in(0xC6120000u, 15)  // benchmarking
           || in(0xE0000000u, 4)   // multicast
           || in(0xF0000000u, 4);  // reserved and broadcast
}

// Assembles the value from network-order bytes, so the result is in host order on any machine.
std::uint32_t V4At(const unsigned char* bytes) {
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
           std::uint32_t(bytes[3]);
}

bool RestrictedV6(const unsigned char* b) {
    static const unsigned char zero[16] = {};
    if (std::memcmp(b, zero, 16) == 0)
        return true;  // unspecified
    if (std::memcmp(b, zero, 15) == 0 && b[15] == 1)
        return true;  // loopback
    // The mask ignores the lowest bit, so first bytes FC and FD both match.
    if ((b[0] & 0xFE) == 0xFC)
        return true;  // unique local fc00::/7
    // A ten-bit prefix: the second byte may be 80 to BF here, and C0 to FF in the next test.
    if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80)
        return true;  // link-local fe80::/10
    if (b[0] == 0xFE && (b[1] & 0xC0) == 0xC0)
        return true;  // site-local fec0::/10
    if (b[0] == 0xFF)
        return true;  // multicast
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::memcmp(b, mapped, 12) == 0 || std::memcmp(b, zero, 12) == 0)
        return RestrictedV4(V4At(b + 12));  // IPv4-mapped, IPv4-compatible
    static const unsigned char nat64[12] = {0, 0x64, 0xFF, 0x9B, 0, 0, 0, 0, 0, 0, 0, 0};
    // NAT64 also carries the IPv4 destination in the last four bytes, so that destination is what
    // gets checked.
    if (std::memcmp(b, nat64, 12) == 0)
        return RestrictedV4(V4At(b + 12));
    return false;
}

std::string Lower(std::string text) {
    // Changes only ASCII letters, so the result doesn't depend on the locale.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

// Turns the URL form [::1] into ::1, which the address parsers need. An unpaired bracket stays.
std::string WithoutBrackets(const std::string& host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

}  // namespace

bool IsRestrictedAddress(const std::string& numericAddress) {
    const std::string text = WithoutBrackets(numericAddress);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return RestrictedV4(ntohl(v4.s_addr));
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1)
        return RestrictedV6(v6.s6_addr);
    // Text that parses as neither family counts as restricted, host names included, so an
    // unreadable address is refused rather than let through.
    return true;
}

GuardedHost ResolveGuardedHost(const std::string& host, const std::vector<std::string>& trustedHosts) {
    GuardedHost result;
    const std::string name = WithoutBrackets(host);
    if (name.empty())
        return result;
    const std::string lowered = Lower(name);
    // Matches the whole name regardless of case and brackets; an entry does not cover its
    // subdomains.
    const bool trusted = std::any_of(trustedHosts.begin(), trustedHosts.end(), [&](const std::string& t) {
        return !t.empty() && Lower(WithoutBrackets(t)) == lowered;
    });
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Fixing the socket type keeps the resolver from repeating each address per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list)
        return result;
    bool restricted = false;
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        if (entry->ai_family == AF_INET) {
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr, text, sizeof text);
        } else if (entry->ai_family == AF_INET6) {
            inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr, text, sizeof text);
        } else {
            continue;
        }
        const std::string address(text);
        // Skips repeats while keeping the resolver's order.
        if (std::find(result.addresses.begin(), result.addresses.end(), address) != result.addresses.end())
            continue;
        restricted = restricted || IsRestrictedAddress(address);
        result.addresses.push_back(address);
    }
    freeaddrinfo(list);
    // Being on the list waives only the range check; a host with no IPv4 or IPv6 address is still
    // refused.
    result.allowed = !result.addresses.empty() && (trusted || !restricted);
    return result;
}

}  // namespace platform
