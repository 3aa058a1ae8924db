#include "core/LoginPasswordStore.h"

namespace {

const wchar_t kName[] = L"last_login_pwd";

}  // namespace

CLoginPasswordStore::CLoginPasswordStore(platform::SecretStore& secrets, CConfig& settings)
    : m_secrets(secrets), m_settings(settings) {}

void CLoginPasswordStore::Save(const CString& password) {
    if (m_secrets.Write(kName, password.str()) == platform::SecretStore::Result::Ok) {
        // The secret store has it: no copy stays in the settings file.
        m_settings.SetValue(kName, L"");
    } else if (m_settings.ValuesEnciphered()) {
        m_settings.SetValue(kName, password);
    } else {
        // A document that keeps its values in the clear never receives the password.
        m_settings.SetValue(kName, L"");
    }
}

CString CLoginPasswordStore::Load() {
    std::wstring secret;
    platform::SecretStore::Result result = m_secrets.Read(kName, secret);
    CString kept = m_settings.GetValue(kName, L"");
    if (result == platform::SecretStore::Result::Ok) {
        if (!kept.IsEmpty())
            m_settings.SetValue(kName, L"");
        return CString(secret);
    }
    // Saved while no secret store ran: move it there now that one answers.
    if (result == platform::SecretStore::Result::NotFound && !kept.IsEmpty() &&
        m_secrets.Write(kName, kept.str()) == platform::SecretStore::Result::Ok)
        m_settings.SetValue(kName, L"");
    return kept;
}

void CLoginPasswordStore::Forget() {
    m_secrets.Remove(kName);
    m_settings.SetValue(kName, L"");
}
