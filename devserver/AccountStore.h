// The accounts of the service in SQLite: user id (the phone number), password digest (the upper-case MD5 text the
// client keys its line stream with), profile name and status, country. Seeded with demo accounts on first start.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace devserver {

struct Account {
    std::string userId;
    std::string passwordMd5;
    std::string name;    // UTF-8
    std::string status;  // UTF-8
    std::string country;
};

class AccountStore {
public:
    // Opens (creating when missing) the database file; an empty path keeps it in memory. Throws on failure.
    explicit AccountStore(const std::string& path);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    std::optional<Account> Find(const std::string& userId) const;
    std::vector<Account> All() const;
    // Adds or replaces an account; password is the clear password, stored only as its digest.
    void Put(const std::string& userId, const std::string& password, const std::string& name, const std::string& status,
             const std::string& country = "KR");
    void SetProfile(const std::string& userId, const std::string& name, const std::string& status);
    // Runs the body in one transaction (many accounts at once); rolled back when it throws.
    void Transaction(const std::function<void()>& body);

    // The demo accounts every fresh data folder starts with (ids and clear passwords are in the README).
    static const std::vector<std::vector<std::string>>& DemoAccounts();

private:
    sqlite3* m_db = nullptr;
};

}  // namespace devserver
