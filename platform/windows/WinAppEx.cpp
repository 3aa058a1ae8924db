/*
 * Backs the profile calls of CWinApp with the platform's profile store and gives the
 * common-control start-up calls bodies that do nothing. The profile methods keep the framework's
 * signatures and turn the store's plain results into CString, BOOL and new[] blocks.
 */
#include "platform/windows/WinAppEx.h"

#include <cstring>

#include "platform/system/Profile.h"

IMPLEMENT_DYNAMIC(CWinAppEx, CWinApp)
IMPLEMENT_DYNCREATE(CMFCToolTipCtrl, CWnd)

CWinAppEx::CWinAppEx(BOOL) {}
CWinAppEx::~CWinAppEx() = default;

void InitCommonControls() {}
// The argument is never read, so null succeeds too.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) { return TRUE; }

// ---- The registry profile of the application object ----

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue) {
    return CString(platform::GetProfileString(section, entry, defaultValue ? defaultValue : L"").c_str());
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) {
    return platform::WriteProfileString(section, entry, value) ? TRUE : FALSE;
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue) {
    return platform::GetProfileInt(section, entry, defaultValue);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
    return platform::WriteProfileInt(section, entry, value) ? TRUE : FALSE;
}

BOOL CWinApp::GetProfileBinary(LPCTSTR section, LPCTSTR entry, BYTE** data, UINT* bytes) {
    // Past this check both outputs are cleared, so a failed read leaves null and 0.
    if (!data || !bytes) return FALSE;
    *data = nullptr;
    *bytes = 0;
    std::vector<BYTE> value;
    if (!platform::GetProfileBinary(section, entry, value)) return FALSE;
    // The caller frees the block with delete[], as with the framework.
    *data = new BYTE[value.size() ? value.size() : 1];
    // An empty value still gives a one-byte block with a size of 0, so success always hands back a
    // pointer to free. The copy is skipped then because data() of an empty vector may be null.
    if (!value.empty()) std::memcpy(*data, value.data(), value.size());
    *bytes = static_cast<UINT>(value.size());
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR section, LPCTSTR entry, const BYTE* data, UINT bytes) {
    return platform::WriteProfileBinary(section, entry, data, bytes) ? TRUE : FALSE;
}
