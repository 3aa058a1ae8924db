// What the invite and friend profile tests start from: a private home, the installed skin, an account with its
// user folder, and buddies put into the process-wide store, which are taken out again at the end.
#pragma once

#include <string>
#include <vector>

#include "core/MyInfo.h"
#include "core/VorbelApp.h"
#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"
#include "res/Resource.h"
#include "tests/support/TempHome.h"
#include "ui/ResManager.h"

namespace friends_testing {

// Related and registered: the friends the dialogs offer.
constexpr int kFriend = BUDDY_FLAG_USER | BUDDY_FLAG_PHONE | BUDDY_FLAG_FRIEND;

class FriendsScene {
public:
    FriendsScene() {
        res::RegisterProgramResources();
        m_savedSkin = theApp.m_strSkinFolder;
        theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
        CResManager::GetInstance()->Load();
        CMyInfo::GetInstance()->OpenUser(L"+821012345678");
    }
    ~FriendsScene() {
        for (const std::wstring& key : m_keys)
            CBuddyMngr::GetInstance().RemoveBuddy(key);
        CMyInfo::GetInstance()->Reset();
        CResManager::GetInstance()->Release();
        theApp.m_strSkinFolder = m_savedSkin;
    }
    FriendsScene(const FriendsScene&) = delete;
    FriendsScene& operator=(const FriendsScene&) = delete;

    tagBuddyInfo* Add(const std::wstring& key, const std::wstring& name, int flags,
                      const std::wstring& status = std::wstring()) {
        m_keys.push_back(key);
        CBuddyMngr::GetInstance().AddBuddy(key, name, status, flags, false);
        tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(key);
        // Added buddies are marked new; the lists here do not care, the flag tests do.
        buddy->flags = flags;
        return buddy;
    }

private:
    TempHome m_home;
    CString m_savedSkin;
    std::vector<std::wstring> m_keys;
};

}  // namespace friends_testing
