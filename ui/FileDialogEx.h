// CFileDialogEx: the open-file dialog with which the user picks files to send: any files, several at once. The
// desktop's own file chooser runs inside the program, so a marker in the profile records that one is open; after a
// run that ended while the marker was set, every later dialog uses the program's built-in dialog instead.
#pragma once

#include "platform/windows/Afx.h"

class CFileDialogEx : public CFileDialog {
public:
    explicit CFileDialogEx(CWnd* pParent);
    ~CFileDialogEx() override;

    // 1 when this dialog found the marker empty and so clears it again.
    int m_bMarkerSet = 0;

private:
    CFileDialogEx(CWnd* pParent, bool markerEmpty);
};
