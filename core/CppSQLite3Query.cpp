/*
 * Walks the rows of a prepared statement and gives it back to SQLite exactly once. Reads go
 * through CheckStatement or CheckColumn first, so a finished, moved-from or empty query throws the
 * wrapper's own error instead of passing a null statement to SQLite. Step moves on a row or
 * records the end. Ownership travels with moves, and whichever object holds the statement last
 * finalises it.
 */
#include "core/CppSQLite3Query.h"

#include <utility>

#include "core/CppSQLite3Exception.h"

CppSQLite3Query::CppSQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool atEnd)
    : m_db(db),
      m_statement(statement),
      m_atEnd(atEnd),
      m_columnCount(statement ? sqlite3_column_count(statement) : 0),
      m_ownsStatement(statement != nullptr) {}

// The source ends up like a default-constructed query, so its destructor finalises nothing.
CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)),
      m_statement(std::exchange(other.m_statement, nullptr)),
      m_atEnd(std::exchange(other.m_atEnd, true)),
      m_columnCount(std::exchange(other.m_columnCount, 0)),
      m_ownsStatement(std::exchange(other.m_ownsStatement, false)) {}

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) noexcept {
    if (this != &other) {
        // The statement held so far must be finalised before it is overwritten, or it would leak.
        // Its error is dropped because this operator is noexcept and a throw would end the
        // program.
        try {
            FinishStatement();
        } catch (const CppSQLite3Exception&) {
        }
        m_db = std::exchange(other.m_db, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_atEnd = std::exchange(other.m_atEnd, true);
        m_columnCount = std::exchange(other.m_columnCount, 0);
        m_ownsStatement = std::exchange(other.m_ownsStatement, false);
    }
    return *this;
}

// A destructor must not throw, so a finalise error is lost here; a caller who needs it calls
// FinishStatement first.
CppSQLite3Query::~CppSQLite3Query() {
    try {
        FinishStatement();
    } catch (const CppSQLite3Exception&) {
    }
}

void CppSQLite3Query::CheckStatement() const {
    if (!m_statement)
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, "Null Virtual Machine pointer");
}

void CppSQLite3Query::CheckColumn(int column) const {
    CheckStatement();
    if (column < 0 || column >= m_columnCount)
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, "Invalid field index requested");
}

int CppSQLite3Query::ColumnCount() const {
    CheckStatement();
    return m_columnCount;
}

const char* CppSQLite3Query::ColumnText(int column) const {
    CheckColumn(column);
    // SQLite owns this text: it lasts only until the next step, the finalise or a type conversion
    // of the same column, so copy it to keep it.
    const unsigned char* text = sqlite3_column_text(m_statement, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

int CppSQLite3Query::ColumnType(int column) const {
    CheckColumn(column);
    return sqlite3_column_type(m_statement, column);
}

int CppSQLite3Query::ColumnInt(int column) const {
    CheckColumn(column);
    return sqlite3_column_int(m_statement, column);
}

bool CppSQLite3Query::AtEnd() const {
    CheckStatement();
    return m_atEnd;
}

void CppSQLite3Query::Step() {
    CheckStatement();
    int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_DONE) {
        m_atEnd = true;
    } else if (rc != SQLITE_ROW) {
        // Finalising returns the error of the failed step, which becomes the exception's code. The
        // query is unusable afterwards: further calls to Step or the column readers throw the
        // null-pointer error.
        int code = sqlite3_finalize(m_statement);
        m_statement = nullptr;
        m_ownsStatement = false;
        throw CppSQLite3Exception(code, m_db ? sqlite3_errmsg(m_db) : "");
    }
}

void CppSQLite3Query::FinishStatement() {
    if (!m_ownsStatement || !m_statement)
        return;
    int rc = sqlite3_finalize(m_statement);
    // Cleared before the throw below, so the destructor or a second call cannot finalise the same
    // statement again.
    m_statement = nullptr;
    m_ownsStatement = false;
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, m_db ? sqlite3_errmsg(m_db) : "");
}
