#include "platform/windows/VideoCapture.h"

#include <mutex>
#include <optional>

namespace {

std::mutex g_devicesLock;
std::optional<std::vector<platform::FakeCaptureDevice>> g_fakeDevices;

}  // namespace

BOOL capGetDriverDescriptionW(WORD index, LPWSTR name, int nameChars, LPWSTR version, int versionChars) {
    if (version && versionChars > 0)
        version[0] = L'\0';
    std::lock_guard lock(g_devicesLock);
    if (!g_fakeDevices || index >= g_fakeDevices->size())
        return FALSE;
    if (name && nameChars > 0) {
        const std::wstring& text = (*g_fakeDevices)[index].description;
        const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(nameChars - 1));
        text.copy(name, n);
        name[n] = L'\0';
    }
    return TRUE;
}

HWND capCreateCaptureWindowW(LPCWSTR, DWORD, int, int, int, int, HWND, int) {
    return nullptr;
}

namespace platform {

void SetFakeCaptureDevices(std::vector<FakeCaptureDevice> devices) {
    std::lock_guard lock(g_devicesLock);
    g_fakeDevices = std::move(devices);
}

void ResetCaptureDevices() {
    std::lock_guard lock(g_devicesLock);
    g_fakeDevices.reset();
}

}  // namespace platform
