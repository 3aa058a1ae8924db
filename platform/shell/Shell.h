// The desktop shell's file information, system icon lists and "open" verb. Icons come from the desktop's icon theme
// by file type (Qt's file icon provider when the theme has none); opening goes to the user's default programs and is
// limited to web addresses (http, https) and existing local files and folders, never programs.
#pragma once

#include "platform/base/Stream.h"
#include "platform/base/Win32Types.h"

#ifndef SHGFI_ICON
#define SHGFI_LARGEICON 0x000000000
#define SHGFI_SMALLICON 0x000000001
#define SHGFI_OPENICON 0x000000002
#define SHGFI_USEFILEATTRIBUTES 0x000000010
#define SHGFI_ICON 0x000000100
#define SHGFI_DISPLAYNAME 0x000000200
#define SHGFI_TYPENAME 0x000000400
#define SHGFI_SYSICONINDEX 0x000004000
#endif

#ifndef SHIL_LARGE
#define SHIL_LARGE 0       // 32 x 32
#define SHIL_SMALL 1       // 16 x 16
#define SHIL_EXTRALARGE 2  // 48 x 48
#define SHIL_SYSSMALL 3    // 16 x 16
#define SHIL_JUMBO 4       // 256 x 256
#endif

#ifndef ILD_NORMAL
#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#endif

#ifndef SE_ERR_FNF
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31
#endif

struct SHFILEINFOW {
    HICON hIcon;  // SHGFI_ICON: a new icon the caller destroys (DestroyIcon)
    int iIcon;    // SHGFI_SYSICONINDEX: the index in the system image lists
    DWORD dwAttributes;
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
};
using SHFILEINFO = SHFILEINFOW;

// What the shell knows of a path. Without SHGFI_USEFILEATTRIBUTES the file or folder must exist and its own icon is
// used; with it nothing is read from disk and the icon follows the name's type (FILE_ATTRIBUTE_DIRECTORY: a folder).
// SHGFI_ICON gives a 32 x 32 icon (16 x 16 with SHGFI_SMALLICON), SHGFI_SYSICONINDEX the system image-list index
// (the return value is then non-zero), SHGFI_TYPENAME the type's description, SHGFI_DISPLAYNAME the file name.
// Returns 0 on failure.
DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD fileAttributes, SHFILEINFOW* info, UINT infoSize, UINT flags);
inline DWORD_PTR SHGetFileInfo(LPCWSTR p, DWORD a, SHFILEINFOW* i, UINT s, UINT f) {
    return SHGetFileInfoW(p, a, i, s, f);
}

// One of the system image lists: the icons of SHGetFileInfoW's indexes at one size.
struct IImageList : IUnknown {
    // A new icon of the list's size (the caller destroys it); E_INVALIDARG for an index the shell never gave.
    virtual HRESULT GetIcon(int index, UINT flags, HICON* icon) = 0;
    virtual HRESULT GetImageCount(int* count) = 0;
    virtual HRESULT GetIconSize(int* cx, int* cy) = 0;
};
inline constexpr IID IID_IImageList = {0x5d4e2a61, 0x8c3b, 0x4f07, {0xa1, 0x9e, 0x36, 0x7b, 0xd0, 0x42, 0xc5, 0x18}};

// The system image list of a SHIL_* size; the caller releases it.
HRESULT SHGetImageList(int imageList, REFIID riid, void** list);

// Opens a web address (http or https) in the default browser, or an existing local file or folder with the user's
// default program; "explore" opens a folder. "explorer" as the file opens the folder named by the parameters, or,
// with "/select,<path>" (optionally "/e,/select,\"<path>\""), the folder that holds the path. Anything else, every
// other verb, relative paths and programs (executables, scripts, desktop launchers) are refused. Returns a value
// above 32 on success, else SE_ERR_FNF (nothing there), SE_ERR_ACCESSDENIED (refused) or SE_ERR_NOASSOC (nothing
// could open it), as a handle-sized value.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand);
inline HINSTANCE ShellExecute(HWND o, LPCWSTR op, LPCWSTR f, LPCWSTR p, LPCWSTR d, INT s) {
    return ShellExecuteW(o, op, f, p, d, s);
}
