#include "ui/FileDialogEx.h"

namespace {

const wchar_t kSection[] = L"Setting";
const wchar_t kMarker[] = L"FileDialog";

bool MarkerEmpty() {
    return AfxGetApp()->GetProfileString(kSection, kMarker, L"").IsEmpty();
}

}  // namespace

CFileDialogEx::CFileDialogEx(CWnd* pParent) : CFileDialogEx(pParent, MarkerEmpty()) {}

CFileDialogEx::CFileDialogEx(CWnd* pParent, bool markerEmpty)
    : CFileDialog(TRUE, L"*.*", nullptr, OFN_READONLY | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_ENABLESIZING,
                  L"All Files(*.*)|*.*||", pParent, 0, markerEmpty ? TRUE : FALSE),
      m_bMarkerSet(markerEmpty ? 1 : 0) {
    AfxGetApp()->WriteProfileString(kSection, kMarker, L"1");
}

CFileDialogEx::~CFileDialogEx() {
    // A dialog that found the marker set leaves it set: the desktop's chooser stays avoided from then on.
    if (m_bMarkerSet == 1)
        AfxGetApp()->WriteProfileString(kSection, kMarker, L"");
}
