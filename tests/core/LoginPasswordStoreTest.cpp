#include <gtest/gtest.h>

#include <map>

#include "core/Config.h"
#include "core/LoginPasswordStore.h"

namespace {

// A secret store that is either there or not, to check where the password goes.
class FakeSecretStore : public platform::SecretStore {
public:
    bool running = true;
    std::map<std::wstring, std::wstring> secrets;

    Result Write(const std::wstring& name, const std::wstring& secret) override {
        if (!running)
            return Result::Unavailable;
        secrets[name] = secret;
        return Result::Ok;
    }
    Result Read(const std::wstring& name, std::wstring& secret) override {
        if (!running)
            return Result::Unavailable;
        auto it = secrets.find(name);
        if (it == secrets.end())
            return Result::NotFound;
        secret = it->second;
        return Result::Ok;
    }
    Result Remove(const std::wstring& name) override {
        if (!running)
            return Result::Unavailable;
        return secrets.erase(name) ? Result::Ok : Result::NotFound;
    }
};

std::string StoredText(CConfig& settings) {
    return settings.Tree().get<std::string>("last_login_pwd", "");
}

TEST(LoginPasswordStore, GoesToTheSecretStoreWhenOneRuns) {
    FakeSecretStore secrets;
    CConfig settings;
    CLoginPasswordStore store(secrets, settings);
    store.Save(L"pa55 비밀");
    EXPECT_EQ(secrets.secrets[L"last_login_pwd"], L"pa55 비밀");
    EXPECT_EQ(settings.GetValue(L"last_login_pwd", L""), L"");  // no copy in the settings file
    EXPECT_EQ(store.Load(), L"pa55 비밀");
    store.Forget();
    EXPECT_TRUE(secrets.secrets.empty());
    EXPECT_EQ(store.Load(), L"");
}

TEST(LoginPasswordStore, FallsBackToTheEncipheredSettingAndMovesLater) {
    FakeSecretStore secrets;
    secrets.running = false;
    CConfig settings;
    settings.Load(L"", true, false);  // enciphered values, as the application settings are loaded
    CLoginPasswordStore store(secrets, settings);
    store.Save(L"pa55");
    EXPECT_EQ(settings.GetValue(L"last_login_pwd", L""), L"pa55");
    EXPECT_EQ(StoredText(settings).find("pa55"), std::string::npos);  // enciphered, never in the clear
    EXPECT_EQ(store.Load(), L"pa55");

    // A secret store that appears later takes the password over.
    secrets.running = true;
    EXPECT_EQ(store.Load(), L"pa55");
    EXPECT_EQ(secrets.secrets[L"last_login_pwd"], L"pa55");
    EXPECT_EQ(settings.GetValue(L"last_login_pwd", L""), L"");
    EXPECT_EQ(store.Load(), L"pa55");

    // Settings that would keep it in the clear do not get it at all.
    CConfig plain;
    secrets.running = false;
    CLoginPasswordStore careful(secrets, plain);
    careful.Save(L"pa55");
    EXPECT_EQ(StoredText(plain), "");
}

}  // namespace
