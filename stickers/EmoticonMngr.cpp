#include "stickers/EmoticonMngr.h"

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

void CEmoticonMngr::Clear() { m_loaded = false; }
