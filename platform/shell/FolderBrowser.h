// The shell's folder browser: a modal dialog in which the person picks a folder, and the item list it answers
// with. The item list of a chosen folder is that folder's path; its owner frees it with CoTaskMemFree.
#pragma once

#include "platform/base/Win32Types.h"

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_EDITBOX 0x00000010
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)

// Opaque: what SHBrowseForFolderW answers.
struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;

using BFFCALLBACK = int (*)(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);

struct BROWSEINFOW {
    HWND hwndOwner = nullptr;
    LPCITEMIDLIST pidlRoot = nullptr;  // a previous answer: the folder the dialog opens in
    LPWSTR pszDisplayName = nullptr;   // MAX_PATH characters: receives the chosen folder's name
    LPCWSTR lpszTitle = nullptr;
    UINT ulFlags = 0;
    BFFCALLBACK lpfn = nullptr;  // not called
    LPARAM lParam = 0;
    int iImage = 0;
};
using BROWSEINFO = BROWSEINFOW;

// Runs the dialog over the owner (disabled meanwhile); the chosen folder, or null when the person cancelled.
PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* info);
inline PIDLIST_ABSOLUTE SHBrowseForFolder(BROWSEINFOW* info) {
    return SHBrowseForFolderW(info);
}
// Copies the folder's path (at most MAX_PATH characters with the zero) into path; FALSE for null or a longer path.
BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path);
inline BOOL SHGetPathFromIDList(LPCITEMIDLIST list, LPWSTR path) {
    return SHGetPathFromIDListW(list, path);
}
void CoTaskMemFree(void* memory);
