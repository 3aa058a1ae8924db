/*
 * Reports no signer for any path: Open always returns 0, and GetSignerNames empties its output
 * before passing that result on.
 */
#include "chat/FileSignInfo.h"

CFileSignInfo::CFileSignInfo(const std::wstring& path) : m_path(path) {}

CFileSignInfo::~CFileSignInfo() {
    Close();
}

void CFileSignInfo::Close() {
    m_open = false;
}

int CFileSignInfo::Open() {
    Close();
    // Programs here carry no embedded signature.
    return 0;
}

int CFileSignInfo::GetSignerNames(tagSignerNames& names) {
    Close();
    names = tagSignerNames{};
    return Open();
}
