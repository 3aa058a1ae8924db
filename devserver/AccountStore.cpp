#include "devserver/AccountStore.h"

#include <sqlite3.h>

#include <stdexcept>

#include "devserver/Codec.h"

namespace devserver {

namespace {

// A prepared statement that finalizes itself; every value is bound, never pasted into the SQL.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("SQL error: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& Bind(int index, const std::string& value) {
        sqlite3_bind_text(m_stmt, index, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    bool Step() {
        int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw std::runtime_error(std::string("SQL error: ") + sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
    }
    std::string Text(int column) const {
        const auto* text = sqlite3_column_text(m_stmt, column);
        return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(m_stmt, column))
                    : std::string();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

Account Read(const Statement& s) {
    return Account{s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4)};
}

}  // namespace

const std::vector<std::vector<std::string>>& AccountStore::DemoAccounts() {
    // user id, password, name, status message
    static const std::vector<std::vector<std::string>> accounts = {
        {"01012345678", "vorbel1234", "김민준", "오늘도 좋은 하루"},
        {"01023456789", "vorbel1234", "이서연", "회의 중"},
        {"01034567890", "vorbel1234", "박지호", ""},
        {"01045678900", "vorbel1234", "최하은", "연락 주세요"},
    };
    return accounts;
}

AccountStore::AccountStore(const std::string& path) {
    if (sqlite3_open(path.empty() ? ":memory:" : path.c_str(), &m_db) != SQLITE_OK) {
        std::string error = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open " + path + ": " + error);
    }
    sqlite3_busy_timeout(m_db, 2000);
    Exec(
        "CREATE TABLE IF NOT EXISTS accounts ("
        " user_id TEXT PRIMARY KEY, password_md5 TEXT NOT NULL, name TEXT NOT NULL, status TEXT NOT NULL,"
        " country TEXT NOT NULL DEFAULT 'KR')");
    Statement count(m_db, "SELECT COUNT(*) FROM accounts");
    if (count.Step() && count.Text(0) == "0") {
        for (const auto& a : DemoAccounts())
            Put(a[0], a[1], a[2], a[3]);
    }
}

AccountStore::~AccountStore() {
    sqlite3_close(m_db);
}

void AccountStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = error ? error : "unknown";
        sqlite3_free(error);
        throw std::runtime_error("SQL error: " + text);
    }
}

std::optional<Account> AccountStore::Find(const std::string& userId) const {
    Statement s(m_db, "SELECT user_id, password_md5, name, status, country FROM accounts WHERE user_id = ?1");
    s.Bind(1, userId);
    if (!s.Step())
        return std::nullopt;
    return Read(s);
}

std::vector<Account> AccountStore::All() const {
    Statement s(m_db, "SELECT user_id, password_md5, name, status, country FROM accounts ORDER BY user_id");
    std::vector<Account> accounts;
    while (s.Step())
        accounts.push_back(Read(s));
    return accounts;
}

void AccountStore::Put(const std::string& userId, const std::string& password, const std::string& name,
                       const std::string& status, const std::string& country) {
    Statement s(m_db,
                "INSERT OR REPLACE INTO accounts (user_id, password_md5, name, status, country)"
                " VALUES (?1, ?2, ?3, ?4, ?5)");
    s.Bind(1, userId).Bind(2, Md5Hex(password)).Bind(3, name).Bind(4, status).Bind(5, country);
    s.Step();
}

void AccountStore::SetProfile(const std::string& userId, const std::string& name, const std::string& status) {
    Statement s(m_db, "UPDATE accounts SET name = ?2, status = ?3 WHERE user_id = ?1");
    s.Bind(1, userId).Bind(2, name).Bind(3, status);
    s.Step();
}

}  // namespace devserver
