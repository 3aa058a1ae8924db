// Opening a document with the desktop's default program, as the shell's "open" verb does. Only web addresses
// (http and https) are opened: nothing the program receives from outside is ever started through here.
#pragma once

#include "platform/Win32Types.h"

#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// Greater than 32 on success; SE_ERR_ACCESSDENIED for anything but an http or https address with the verb "open"
// (or none), SE_ERR_NOASSOC when the desktop has no program for it.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT showCommand);
inline HINSTANCE ShellExecute(HWND o, LPCWSTR v, LPCWSTR f, LPCWSTR p, LPCWSTR d, INT s) {
    return ShellExecuteW(o, v, f, p, d, s);
}
