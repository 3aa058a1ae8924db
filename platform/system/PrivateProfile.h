// Reading INI files ("stage.ini") the way the desktop API does: sections and keys match without case, the first
// occurrence wins, a value is trimmed and loses one pair of enclosing quotes. Files are UTF-8 (a UTF-8 or UTF-16LE
// byte-order mark is honoured).
#pragma once

#include "platform/base/Win32Types.h"

// Copies the value (or the default) into the buffer, cut to size - 1 characters and zero-terminated, and returns
// the number of characters copied. A null section lists the section names, a null key the section's keys, each
// zero-terminated with a second zero at the end.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName);
inline DWORD GetPrivateProfileString(LPCWSTR s, LPCWSTR k, LPCWSTR d, LPWSTR b, DWORD n, LPCWSTR f) {
    return GetPrivateProfileStringW(s, k, d, b, n, f);
}
// The value's leading decimal digits (with a sign) as a number, or the default when the key is missing.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
inline UINT GetPrivateProfileInt(LPCWSTR s, LPCWSTR k, INT d, LPCWSTR f) {
    return GetPrivateProfileIntW(s, k, d, f);
}
