#include "platform/system/MachineInfo.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <ifaddrs.h>
#include <limits.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include "platform/base/TextFormat.h"

namespace platform {
namespace {

std::string ReadFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return line;
}

bool IsMacText(const std::string& text) {
    if (text.size() != 17)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % 3 == 2 ? text[i] != ':' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return text != "00:00:00:00:00:00";
}

std::wstring DottedAddress(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &address, text, sizeof text))
        return std::wstring();
    return Utf8ToWide(std::string(text));
}

}  // namespace

std::wstring GetHostName() {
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
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0)
        return addresses;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr)
            continue;
        std::wstring text = DottedAddress(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr);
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
        if (!IsMacText(mac))
            continue;
        bool usb = false;
        if (::realpath((base + "/device").c_str(), target))
            usb = std::strstr(target, "/usb") != nullptr;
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
        return a.name < b.name;
    });
    return Utf8ToWide(best->mac);
}

}  // namespace platform
