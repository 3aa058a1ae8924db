// The saved login password. It lives in the desktop's secret store; where none runs, it is kept enciphered in the
// application settings ("last_login_pwd") instead, and moves into the secret store once one is there. A settings
// document that does not encipher its values never receives it.
#pragma once

#include "core/Config.h"
#include "platform/system/SecretStore.h"
#include "platform/base/String.h"

class CLoginPasswordStore {
public:
    explicit CLoginPasswordStore(platform::SecretStore& secrets = platform::DesktopSecretStore(),
                                 CConfig& settings = GetAppConfig());

    void Save(const CString& password);
    // The saved password, or empty.
    CString Load();
    void Forget();

private:
    platform::SecretStore& m_secrets;
    CConfig& m_settings;
};
