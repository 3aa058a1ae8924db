/*
 * Keeps accounts and search ids in two SQLite tables that are tied together by the user id text
 * alone. The constructor creates both tables and seeds each one that is empty, accounts first
 * because SetSearchId refuses an unknown user. Lookups share one column order, which Read turns
 * into an Account. Passwords are digested on the way in by Put, so what comes back out is the
 * digest.
 */
#include "devserver/AccountStore.h"

#include <sqlite3.h>

#include <stdexcept>

#include "devserver/Codec.h"
#include "devserver/SqlStatement.h"

namespace devserver {

namespace {

// Goes by position: each SELECT passed here must list user_id, password_md5, name, status and
// country in this order.
Account Read(const SqlStatement& s) {
    return Account{s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4)};
}

}  // namespace

const std::vector<std::vector<std::string>>& AccountStore::DemoAccounts() {
    // user id, password, name, status message
    static const std::vector<std::vector<std::string>> accounts = {
        {"+821012345678", "vorbel1234", "김민준", "오늘도 좋은 하루"},
        {"+821023456789", "vorbel1234", "이서연", "회의 중"},
        {"+821034567890", "vorbel1234", "박지호", ""},
        {"+821045678900", "vorbel1234", "최하은", "연락 주세요"},
    };
    return accounts;
}

// Paired by index with DemoAccounts, so a demo account added there needs an id here; each must
// pass IsSearchId, and "jiho" just reaches the minimum of 4.
const std::vector<std::string>& AccountStore::DemoSearchIds() {
    static const std::vector<std::string> ids = {"minjun", "seoyeon", "jiho", "haeun"};
    return ids;
}

// Counts bytes and compares ASCII ranges directly, so the locale has no say and accented or Korean
// letters fail. SQLite's NOCASE folds just the ASCII letters, which covers every letter allowed
// here.
bool AccountStore::IsSearchId(const std::string& text) {
    if (text.size() < 4 || text.size() > 20)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

AccountStore::AccountStore(const std::string& path) {
    m_db = OpenSqlDatabase(path);
    ExecSql(m_db,
            "CREATE TABLE IF NOT EXISTS accounts ("
            " user_id TEXT PRIMARY KEY, password_md5 TEXT NOT NULL, name TEXT NOT NULL, status TEXT NOT NULL,"
            " country TEXT NOT NULL DEFAULT 'KR')");
    SqlStatement count(m_db, "SELECT COUNT(*) FROM accounts");
    // Seeds an empty table only, so a restart neither resets changed demo accounts nor brings back
    // a deleted one while others remain.
    if (count.Step() && count.Text(0) == "0") {
        for (const auto& a : DemoAccounts())
            Put(a[0], a[1], a[2], a[3]);
    }
    ExecSql(m_db,
            "CREATE TABLE IF NOT EXISTS search_ids ("
            " search_id TEXT PRIMARY KEY COLLATE NOCASE, user_id TEXT NOT NULL UNIQUE)");
    SqlStatement ids(m_db, "SELECT COUNT(*) FROM search_ids");
    if (ids.Step() && ids.Text(0) == "0") {
        for (std::size_t i = 0; i < DemoAccounts().size(); ++i)
            SetSearchId(DemoAccounts()[i][0], DemoSearchIds()[i]);
    }
}

AccountStore::~AccountStore() {
    sqlite3_close(m_db);
}

std::optional<Account> AccountStore::Find(const std::string& userId) const {
    SqlStatement s(m_db, "SELECT user_id, password_md5, name, status, country FROM accounts WHERE user_id = ?1");
    s.Bind(1, userId);
    if (!s.Step())
        return std::nullopt;
    return Read(s);
}

std::vector<Account> AccountStore::All() const {
    SqlStatement s(m_db, "SELECT user_id, password_md5, name, status, country FROM accounts ORDER BY user_id");
    std::vector<Account> accounts;
    while (s.Step())
        accounts.push_back(Read(s));
    return accounts;
}

// Replaces the whole row, so leaving out the country of an existing account sets it back to "KR".
// The search id lives in its own table without a foreign key and survives the replacement. Use
// SetProfile to change name and status without the clear password.
void AccountStore::Put(const std::string& userId, const std::string& password, const std::string& name,
                       const std::string& status, const std::string& country) {
    SqlStatement s(m_db,
                   "INSERT OR REPLACE INTO accounts (user_id, password_md5, name, status, country)"
                   " VALUES (?1, ?2, ?3, ?4, ?5)");
    s.Bind(1, userId).Bind(2, Md5Hex(password)).Bind(3, name).Bind(4, status).Bind(5, country);
    s.Step();
}

void AccountStore::Transaction(const std::function<void()>& body) {
    RunInTransaction(m_db, body);
}

// An unknown user id matches no row: nothing is added and the caller is not told.
void AccountStore::SetProfile(const std::string& userId, const std::string& name, const std::string& status) {
    SqlStatement s(m_db, "UPDATE accounts SET name = ?2, status = ?3 WHERE user_id = ?1");
    s.Bind(1, userId).Bind(2, name).Bind(3, status);
    s.Step();
}

bool AccountStore::SetSearchId(const std::string& userId, const std::string& searchId) {
    if (!IsSearchId(searchId) || !Find(userId))
        return false;
    // The lookup ignores letter case, so "MinJun" is refused while another account holds "minjun".
    // The account's own id passes, which lets it change just the letter case.
    if (auto holder = FindBySearchId(searchId); holder && holder->userId != userId)
        return false;
    // The old row must go first: user_id is unique, and a new spelling of the same id would also
    // clash with the primary key. The transaction keeps the account from losing its old id when
    // the insert throws.
    RunInTransaction(m_db, [&] {
        SqlStatement drop(m_db, "DELETE FROM search_ids WHERE user_id = ?1");
        drop.Bind(1, userId);
        drop.Step();
        SqlStatement add(m_db, "INSERT INTO search_ids (search_id, user_id) VALUES (?1, ?2)");
        add.Bind(1, searchId).Bind(2, userId);
        add.Step();
    });
    return true;
}

// The comparison takes the NOCASE collation of the search_id column, so no folding is needed here.
// The join means an id whose account row is gone finds nothing.
std::optional<Account> AccountStore::FindBySearchId(const std::string& searchId) const {
    SqlStatement s(m_db,
                   "SELECT a.user_id, a.password_md5, a.name, a.status, a.country FROM accounts a"
                   " JOIN search_ids i ON i.user_id = a.user_id WHERE i.search_id = ?1");
    s.Bind(1, searchId);
    if (!s.Step())
        return std::nullopt;
    return Read(s);
}

}  // namespace devserver
