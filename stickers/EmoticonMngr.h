// The process-wide emoticon set. Here: its lifetime at start-up and exit; the set itself comes with the picker.
#pragma once

#include "platform/base/String.h"

class CEmoticonMngr {
public:
    static CEmoticonMngr* GetInstance();
    // Clears the manager, then reads the emoticon set named by the document at path; 0 when the file is missing.
    int Load(LPCWSTR path);
    // Empties the code tables and releases the pictures.
    void Clear();
    bool IsLoaded() const { return m_loaded; }

private:
    CEmoticonMngr() = default;
    bool m_loaded = false;
};
