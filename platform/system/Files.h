// The desktop API's file functions the program calls, over the POSIX file system. Paths are wide texts with '/'
// separators; they reach the OS as UTF-8.
#pragma once

#include "platform/base/Win32Types.h"

#ifndef INVALID_FILE_ATTRIBUTES
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#endif
#ifndef FILE_ATTRIBUTE_READONLY
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#endif
#ifndef MOVEFILE_REPLACE_EXISTING
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#endif
#ifndef MOVEFILE_WRITE_THROUGH
#define MOVEFILE_WRITE_THROUGH 0x00000008
#endif

// True when a file or folder exists at the path.
BOOL PathFileExistsW(LPCWSTR path);
inline BOOL PathFileExists(LPCWSTR p) {
    return PathFileExistsW(p);
}
// Removes a file (never a folder).
BOOL DeleteFileW(LPCWSTR path);
inline BOOL DeleteFile(LPCWSTR p) {
    return DeleteFileW(p);
}
// Renames a file or folder; fails when the target exists.
BOOL MoveFileW(LPCWSTR from, LPCWSTR to);
inline BOOL MoveFile(LPCWSTR f, LPCWSTR t) {
    return MoveFileW(f, t);
}
// MOVEFILE_REPLACE_EXISTING replaces a target file; MOVEFILE_COPY_ALLOWED copies across file systems;
// MOVEFILE_WRITE_THROUGH returns only once the file's bytes and its new name are on the disk.
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);
inline BOOL MoveFileEx(LPCWSTR f, LPCWSTR t, DWORD fl) {
    return MoveFileExW(f, t, fl);
}
// Copies a file's bytes; with failIfExists an existing target stops it.
BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists);
inline BOOL CopyFile(LPCWSTR f, LPCWSTR t, BOOL x) {
    return CopyFileW(f, t, x);
}
// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for a plain writable file (READONLY when the user
// cannot write it, HIDDEN for a dot name); INVALID_FILE_ATTRIBUTES when nothing exists there.
DWORD GetFileAttributesW(LPCWSTR path);
inline DWORD GetFileAttributes(LPCWSTR p) {
    return GetFileAttributesW(p);
}
// Creates one folder (its parent must exist).
BOOL CreateDirectoryW(LPCWSTR path, void* security);
inline BOOL CreateDirectory(LPCWSTR p, void* s) {
    return CreateDirectoryW(p, s);
}
// Removes an empty folder.
BOOL RemoveDirectoryW(LPCWSTR path);
inline BOOL RemoveDirectory(LPCWSTR p) {
    return RemoveDirectoryW(p);
}

// A new empty file of a unique name in the folder: the first three characters of prefix, four hexadecimal digits
// and ".tmp". Its path goes into tempFileName (MAX_PATH wide characters, always terminated); returns the number
// used, 0 when no file could be made (the folder is missing or not writable, or the path is too long). With a
// non-zero unique only the name with that number is composed and no file is made.
UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName);
inline UINT GetTempFileName(LPCWSTR p, LPCWSTR x, UINT u, LPWSTR t) {
    return GetTempFileNameW(p, x, u, t);
}
