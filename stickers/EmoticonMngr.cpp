#include "stickers/EmoticonMngr.h"

#include "bubbles/VorbelListCtrl.h"
#include "platform/system/Files.h"

CEmoticonMngr* CEmoticonMngr::GetInstance() {
    static CEmoticonMngr instance;
    return &instance;
}

int CEmoticonMngr::Load(LPCWSTR path) {
    Clear();
    if (!path || !::PathFileExistsW(path)) return 0;
    m_loaded = true;
    return 1;
}

void CEmoticonMngr::Clear() {
    m_loaded = false;
    // The bubble lists' shared tables hold the emoticon codes (and the pictures made for them) of the set.
    CVorbelListCtrl::ReleaseSharedCaches();
}
