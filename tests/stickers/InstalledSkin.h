// The program's resources and its installed skin for as long as an InstalledSkin lives; the skin folder it replaced
// comes back when it goes. A sticker window's fixture holds one after its home folder and before its windows.
#pragma once

#include "core/VorbelApp.h"
#include "res/Resource.h"
#include "ui/ResManager.h"

class InstalledSkin {
public:
    InstalledSkin() : m_savedSkin(theApp.m_strSkinFolder) {
        res::RegisterProgramResources();
        theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
        CResManager::GetInstance()->Load();
    }
    ~InstalledSkin() {
        CResManager::GetInstance()->Release();
        theApp.m_strSkinFolder = m_savedSkin;
    }
    InstalledSkin(const InstalledSkin&) = delete;
    InstalledSkin& operator=(const InstalledSkin&) = delete;

private:
    CString m_savedSkin;
};
