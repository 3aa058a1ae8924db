// CFileDialog: the desktop's open and save dialogs. The new-style dialog is the desktop's own file chooser (through
// Qt's platform integration); the old style is Qt's built-in dialog, which runs inside the program. Filters take the
// framework's "Description|pattern;pattern|...||" form.
#pragma once

#include <vector>

#include "platform/base/Collections.h"
#include "platform/windows/Dialog.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000
#define OFN_ENABLESIZING 0x00800000

struct OPENFILENAMEW {
    DWORD lStructSize = sizeof(OPENFILENAMEW);
    HWND hwndOwner = nullptr;
    LPCWSTR lpstrFilter = nullptr;
    LPCWSTR lpstrInitialDir = nullptr;
    LPCWSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    LPCWSTR lpstrDefExt = nullptr;
};
using OPENFILENAME = OPENFILENAMEW;

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL openFileDialog, LPCTSTR defExt = nullptr, LPCTSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                         CWnd* parent = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);
    ~CFileDialog() override;

    // Runs the dialog; IDOK with at least one chosen file, IDCANCEL otherwise. The owner is disabled meanwhile.
    INT_PTR DoModal() override;

    // The first chosen file: its full path, its name, the name without extension, the extension, the folder.
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileTitle() const;
    CString GetFileExt() const;
    CString GetFolderPath() const;
    // Every chosen file in turn.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    OPENFILENAME m_ofn;
    BOOL m_bOpenFileDialog;
    BOOL m_bVistaStyle;

    // The filter as the dialog shows it: one "Description (patterns)" entry per pair of the framework's filter.
    static std::vector<CString> ParseFilter(LPCTSTR filter);

private:
    CString m_strFilter;
    CString m_strDefExt;
    CString m_strInitialName;
    std::vector<CString> m_chosen;
};
