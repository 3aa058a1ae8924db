// What the OS tells about this machine's name, addresses and network adapters.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The host name, or empty when the OS gives none.
std::wstring GetHostName();
// The IPv4 addresses the host name resolves to, dotted, in the resolver's order.
std::vector<std::wstring> GetHostAddresses();
// The IPv4 addresses of the interfaces that are up, loopback excluded.
std::vector<std::wstring> GetInterfaceAddresses();

// The MAC address of the machine's own wired adapter, "00:1A:2B:3C:4D:5E" in upper case, or empty. Only physical
// Ethernet adapters count (a device behind the interface and type 1), never loopback, bridges, tunnels, VPNs or
// other virtual devices; built-in adapters win over USB ones; among equals the last by name. So a VPN or a USB
// adapter coming and going does not change the answer. An address that is not the adapter's own (randomised or
// set by the user, addr_assign_type other than 0) is replaced by the driver's permanent address, and the adapter is
// left out when there is none. The folder is /sys/class/net except in tests.
std::wstring FindAdapterMacAddress(const std::string& sysClassNet = "/sys/class/net");

}  // namespace platform
