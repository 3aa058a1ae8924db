// The registry calls the program makes, mapped onto the Linux desktop:
//  - HKEY_CURRENT_USER\Software\<company>\<application>[\<section>] is the application's profile (platform/system/Profile.h);
//  - HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run holds the programs started at log-in: each value
//    is an XDG autostart entry, $XDG_CONFIG_HOME/autostart/<lower-case value name>.desktop, whose command is the
//    value's text.
// Any other key does not exist. Texts (REG_SZ) are wchar_t arrays with their terminating zero.
#pragma once

#include "platform/base/Win32Types.h"

using REGSAM = DWORD;
using LSTATUS = LONG;
using PHKEY = HKEY*;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4

#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234L
#endif
#ifndef ERROR_WRITE_FAULT
#define ERROR_WRITE_FAULT 29L
#endif

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
inline LSTATUS RegOpenKeyEx(HKEY k, LPCWSTR s, DWORD o, REGSAM a, PHKEY r) {
    return RegOpenKeyExW(k, s, o, a, r);
}
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR className, DWORD options, REGSAM access,
                        void* security, PHKEY result, LPDWORD disposition);
inline LSTATUS RegCreateKeyEx(HKEY k, LPCWSTR s, DWORD r, LPWSTR c, DWORD o, REGSAM a, void* sec, PHKEY res,
                              LPDWORD d) {
    return RegCreateKeyExW(k, s, r, c, o, a, sec, res, d);
}
// With data too small for the value: ERROR_MORE_DATA, *size set to the size needed, and as much of the value as
// fits copied (a text is cut and ends in a zero when there is room for one).
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
inline LSTATUS RegQueryValueEx(HKEY k, LPCWSTR n, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD s) {
    return RegQueryValueExW(k, n, r, t, d, s);
}
LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
inline LSTATUS RegSetValueEx(HKEY k, LPCWSTR n, DWORD r, DWORD t, const BYTE* d, DWORD s) {
    return RegSetValueExW(k, n, r, t, d, s);
}
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name);
inline LSTATUS RegDeleteValue(HKEY k, LPCWSTR n) {
    return RegDeleteValueW(k, n);
}
LSTATUS RegCloseKey(HKEY key);
