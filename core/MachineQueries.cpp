#include "core/MachineQueries.h"

#include <mutex>

#include "platform/system/MachineInfo.h"

namespace {

std::mutex g_macLock;
CString g_macAddress;  // guarded by g_macLock; empty until an adapter was found

bool IsLoopback(const std::wstring& address) {
    return address.rfind(L"127.", 0) == 0;
}

}  // namespace

CString GetMacAddress() {
    // The friend-cache loader thread asks too, so the cache has a lock.
    std::lock_guard<std::mutex> lock(g_macLock);
    if (g_macAddress.IsEmpty())
        g_macAddress = platform::FindAdapterMacAddress();
    return g_macAddress;
}

bool HasNetworkAddress() {
    // The addresses of the host name first; Debian maps its name to 127.0.1.1, so the whole loopback range is
    // excluded, and when the name resolves to loopback only, the interfaces that are up decide.
    for (const auto& address : platform::GetHostAddresses())
        if (!address.empty() && !IsLoopback(address))
            return true;
    for (const auto& address : platform::GetInterfaceAddresses())
        if (!IsLoopback(address))
            return true;
    return false;
}
