/*
 * Reads the host name, IPv4 addresses and a network adapter's MAC address from the C library,
 * sysfs and the network driver. Host addresses come from resolving the host name, while interface
 * addresses come from the interface list, so the two results can differ. The MAC search first
 * collects the adapters that qualify and then ranks them, which makes the answer independent of
 * directory order. Failures are reported as empty texts or lists.
 */
#include "platform/system/MachineInfo.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <ifaddrs.h>
#include <limits.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/base/TextFormat.h"

namespace platform {
namespace {

// A file that cannot be opened gives the same empty text as an empty one; callers rely on that for
// missing sysfs attributes. Trailing white space is dropped so that values compare exactly.
std::string ReadFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return line;
}

// Six digit pairs and five colons make 17 characters, with the colons at indexes 2, 5, 8, 11 and
// 14, where i % 3 is 2. An all-zero address is refused.
bool IsMacText(const std::string& text) {
    if (text.size() != 17)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % 3 == 2 ? text[i] != ':' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return text != "00:00:00:00:00:00";
}

// The address the adapter's hardware was made with, asked of the driver; empty when it cannot tell.
std::string PermanentAddress(const std::string& interfaceName) {
    // The name must leave room for a terminator, which the zeroed ifreq supplies because the copy
    // below brings none.
    if (interfaceName.size() >= IFNAMSIZ)
        return std::string();
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::string();
    constexpr unsigned kRoom = 32;  // MAX_ADDR_LEN
    // The driver writes the address directly behind the request header, so both share one buffer,
    // aligned for the header.
    alignas(ethtool_perm_addr) unsigned char buffer[sizeof(ethtool_perm_addr) + kRoom] = {};
    auto* request = reinterpret_cast<ethtool_perm_addr*>(buffer);
    request->cmd = ETHTOOL_GPERMADDR;
    request->size = kRoom;
    ifreq ifr{};
    std::memcpy(ifr.ifr_name, interfaceName.c_str(), interfaceName.size());
    ifr.ifr_data = reinterpret_cast<char*>(buffer);
    // size goes in as the room available and comes back as the address length; anything other than
    // 6 bytes is not an Ethernet MAC.
    const bool ok = ::ioctl(fd, SIOCETHTOOL, &ifr) == 0 && request->size == 6;
    ::close(fd);
    if (!ok)
        return std::string();
    const unsigned char* b = buffer + sizeof(ethtool_perm_addr);
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

std::wstring DottedAddress(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &address, text, sizeof text))
        return std::wstring();
    return Utf8ToWide(std::string(text));
}

}  // namespace

std::wstring GetHostName() {
    // The zeroed array is one byte larger than the length passed on, so the name is terminated
    // even if it fills that length.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return std::wstring();
    return Utf8ToWide(std::string(name));
}

std::vector<std::wstring> GetHostAddresses() {
    std::vector<std::wstring> addresses;
    std::string name = WideToUtf8(GetHostName());
    if (name.empty())
        return addresses;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a fixed socket type the resolver may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0)
        return addresses;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr)
            continue;
        std::wstring text = DottedAddress(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr);
        // A repeated address is skipped, so the first occurrence sets its place in the list.
        if (!text.empty() && std::find(addresses.begin(), addresses.end(), text) == addresses.end())
            addresses.push_back(text);
    }
    ::freeaddrinfo(found);
    return addresses;
}

std::vector<std::wstring> GetInterfaceAddresses() {
    std::vector<std::wstring> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return addresses;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // ifa_addr can be null for an interface without an address, so it is tested before the
        // family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        std::wstring text = DottedAddress(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr);
        if (!text.empty())
            addresses.push_back(text);
    }
    ::freeifaddrs(list);
    return addresses;
}

std::wstring FindAdapterMacAddress(const std::string& sysClassNet) {
    struct Candidate {
        bool usb;
        std::string name;
        std::string mac;
    };
    std::vector<Candidate> candidates;
    DIR* folder = ::opendir(sysClassNet.c_str());
    if (!folder)
        return std::wstring();
    while (dirent* entry = ::readdir(folder)) {
        std::string name = entry->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        std::string base = sysClassNet + "/" + name;
        // Virtual interfaces (loopback, bridges, tunnels, VPNs, veth, dummies) have no device behind them.
        char target[PATH_MAX + 1] = {};
        if (::access((base + "/device").c_str(), F_OK) != 0)
            continue;
        if (ReadFirstLine(base + "/type") != "1")
            continue;  // ARPHRD_ETHER
        std::string mac = ReadFirstLine(base + "/address");
        // A random, stolen or user-set address (assign type 1, 2 or 3) is not the adapter's: the driver's permanent
        // one counts, and without it the adapter does not, so a changed address never changes the answer.
        const std::string assignType = ReadFirstLine(base + "/addr_assign_type");
        // A missing addr_assign_type file leaves the listed address in use. The driver is asked
        // only for the real sysfs folder: it looks interfaces up by name on the running machine,
        // so names from another folder could match the wrong adapter.
        if (!assignType.empty() && assignType != "0")
            mac = sysClassNet == "/sys/class/net" ? PermanentAddress(name) : std::string();
        if (!IsMacText(mac))
            continue;
        bool usb = false;
        // The device entry is a link; its resolved path runs through a "/usb..." folder when the
        // adapter hangs on a USB bus. If it cannot be resolved, the adapter counts as built-in.
        if (::realpath((base + "/device").c_str(), target))
            usb = std::strstr(target, "/usb") != nullptr;
        // Brings both sources to one form, since PermanentAddress formats in lower case.
        std::transform(mac.begin(), mac.end(), mac.begin(), [](unsigned char c) { return std::toupper(c); });
        candidates.push_back({usb, name, mac});
    }
    ::closedir(folder);
    if (candidates.empty())
        return std::wstring();
    // Built-in before USB, then by name: the chosen one is the last in that order among the built-in ones.
    auto best = std::max_element(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.usb != b.usb)
            return a.usb;  // a USB adapter ranks below any built-in one
        // Names compare character by character, not by number: of "eth10" and "eth2" the latter is
        // greater and is chosen. With only USB adapters present, the same order picks among them.
        return a.name < b.name;
    });
    return Utf8ToWide(best->mac);
}

}  // namespace platform
