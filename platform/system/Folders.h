// Where the program's files live. The install root is the executable's folder (Bin/, skin/, Emoticon/, Sound/ and
// sticker/ beside the executable); per-user data follows the XDG base directories. Folder texts end with '/'.
#pragma once

#include <string>

#include "platform/base/Win32Types.h"

#ifndef CSIDL_PERSONAL
#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_FLAG_CREATE 0x8000
#endif
#ifndef ERROR_PATH_NOT_FOUND
#define ERROR_PATH_NOT_FOUND 3L
#endif
#ifndef ERROR_FILE_EXISTS
#define ERROR_FILE_EXISTS 80L
#endif
#ifndef ERROR_BAD_PATHNAME
#define ERROR_BAD_PATHNAME 161L
#endif
#ifndef ERROR_CANCELLED
#define ERROR_CANCELLED 1223L
#endif

namespace platform {

// The running program file.
std::wstring GetExecutablePath();
// The executable's folder, or the folder set by SetInstallRoot.
std::wstring GetInstallRoot();
// Points the install root elsewhere (tests, and a program started from a build tree); empty restores the default.
void SetInstallRoot(const std::wstring& folder);
// Install root + name + '/'. Only computed: install folders are never created.
std::wstring GetInstallFolder(const wchar_t* name);

// $XDG_DATA_HOME (default ~/.local/share), $XDG_CONFIG_HOME (default ~/.config), $HOME.
std::wstring GetDataHome();
std::wstring GetConfigHome();
std::wstring GetHomeFolder();
// The user's documents folder (XDG_DOCUMENTS_DIR, default ~/Documents).
std::wstring GetDocumentsFolder();
// The application-data folder: GetDataHome() + "Quillfen/". Not created here.
std::wstring GetAppDataFolder();
// Creates the folder and every missing parent, private to the user (0700 for the ones made here).
bool CreateFolderTree(const std::wstring& folder);

}  // namespace platform

// The special folder of the CSIDL value into a buffer of MAX_PATH characters, without a trailing separator.
// CSIDL_APPDATA and CSIDL_LOCAL_APPDATA are $XDG_DATA_HOME, CSIDL_PERSONAL the documents folder.
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);
inline BOOL SHGetSpecialFolderPath(HWND o, LPWSTR p, int c, BOOL cr) {
    return SHGetSpecialFolderPathW(o, p, c, cr);
}
// Creates a folder and its missing parents. ERROR_SUCCESS, ERROR_ALREADY_EXISTS when it was there (also
// ERROR_FILE_EXISTS when a file is in the way), ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED or ERROR_BAD_PATHNAME.
int SHCreateDirectoryExW(HWND owner, LPCWSTR path, const void* security);
inline int SHCreateDirectoryEx(HWND o, LPCWSTR p, const void* s) {
    return SHCreateDirectoryExW(o, p, s);
}
// The program file's path; the returned length, or size when it was cut to fit.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
inline DWORD GetModuleFileName(HMODULE m, LPWSTR b, DWORD s) {
    return GetModuleFileNameW(m, b, s);
}
// $TMPDIR (default /tmp) with a trailing '/'. Returns the length, or the size needed (with the terminator) when the
// buffer is too small.
DWORD GetTempPathW(DWORD size, LPWSTR buffer);
inline DWORD GetTempPath(DWORD s, LPWSTR b) {
    return GetTempPathW(s, b);
}
