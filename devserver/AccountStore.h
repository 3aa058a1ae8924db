// The accounts of the service in SQLite: user id (the phone number), password digest (the upper-case MD5 text the
// client keys its line stream with), profile name and status, country; and the ids people find each other by in the
// friend search. Seeded with demo accounts on first start.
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
    // Gives the account the id others find it by (4 to 20 Latin letters and digits, one per account, unique in any
    // letter case), replacing its earlier one. False for an unknown account, an id another account has, or an id
    // of another form.
    bool SetSearchId(const std::string& userId, const std::string& searchId);
    // The account with that search id in any letter case.
    std::optional<Account> FindBySearchId(const std::string& searchId) const;
    static bool IsSearchId(const std::string& text);
    // Runs the body in one transaction (many accounts at once); rolled back when it throws.
    void Transaction(const std::function<void()>& body);

    // The demo accounts every fresh data folder starts with (ids and clear passwords are in the README), and their
    // search ids, in the same order.
    static const std::vector<std::vector<std::string>>& DemoAccounts();
    static const std::vector<std::string>& DemoSearchIds();

private:
    sqlite3* m_db = nullptr;
};

}  // namespace devserver
