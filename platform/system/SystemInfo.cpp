/*
 * Fills the caller's version record with fixed values, using the size the caller stored in it to
 * tell the short layout from the extended one.
 */
#include "platform/system/SystemInfo.h"

#include <cstring>

BOOL GetVersionExW(OSVERSIONINFOW* info) {
    if (!info) return FALSE;
    DWORD size = info->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) return FALSE;
    // Clearing starts after the size field, which keeps the caller's value.
    std::memset(reinterpret_cast<BYTE*>(info) + sizeof(DWORD), 0, size - sizeof(DWORD));
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 19045;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    if (size == sizeof(OSVERSIONINFOEXW)) reinterpret_cast<OSVERSIONINFOEXW*>(info)->wProductType = 1;
    return TRUE;
}
