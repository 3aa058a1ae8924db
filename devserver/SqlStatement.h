// A prepared SQLite statement that finalizes itself; every value is bound, never pasted into the SQL. And the
// opening of a database and the plain execution of schema statements.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace devserver {

class SqlStatement {
public:
    SqlStatement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("SQL error: ") + sqlite3_errmsg(db));
    }
    ~SqlStatement() { sqlite3_finalize(m_stmt); }
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    SqlStatement& Bind(int index, const std::string& value) {
        sqlite3_bind_text(m_stmt, index, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    SqlStatement& Bind(int index, std::int64_t value) {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    // True while a row is there; false when the statement is done. Throws on an error.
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
    std::int64_t Int(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Opens the database file (in memory for an empty path), waiting up to two seconds for a lock; throws when it cannot.
inline sqlite3* OpenSqlDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.empty() ? ":memory:" : path.c_str(), &db) != SQLITE_OK) {
        std::string error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path + ": " + error);
    }
    sqlite3_busy_timeout(db, 2000);
    // A stand-in service needs its data to outlive the process, not a power cut: without a flush to the disk at every
    // commit, the demo is seeded in a moment instead of seconds.
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    return db;
}

// Runs SQL without parameters (schema statements); throws on an error.
inline void ExecSql(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = error ? error : "unknown";
        sqlite3_free(error);
        throw std::runtime_error("SQL error: " + text);
    }
}

// Runs body inside one transaction: committed when it returns, rolled back when it throws (the error goes on).
inline void RunInTransaction(sqlite3* db, const std::function<void()>& body) {
    ExecSql(db, "BEGIN");
    try {
        body();
    } catch (...) {
        ExecSql(db, "ROLLBACK");
        throw;
    }
    ExecSql(db, "COMMIT");
}

}  // namespace devserver
