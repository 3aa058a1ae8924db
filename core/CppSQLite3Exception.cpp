/*
 * Builds, copies and frees the message text an error carries. Each object owns its own
 * sqlite3_mprintf buffer, so copies never share one and every destructor frees only its own.
 */
#include "core/CppSQLite3Exception.h"

#include <sqlite3.h>

// Code 5 with detail "database is locked" gives "SQLITE_BUSY[5]: database is locked"; a null
// detail leaves nothing after the colon. If the allocation fails the message is null, which
// ErrorMessage turns into "".
CppSQLite3Exception::CppSQLite3Exception(int errorCode, const char* detail)
    : m_errorCode(errorCode),
      m_message(sqlite3_mprintf("%s[%d]: %s", CodeName(errorCode), errorCode, detail ? detail : "")) {}

CppSQLite3Exception::CppSQLite3Exception(const CppSQLite3Exception& other)
    : m_errorCode(other.m_errorCode), m_message(other.m_message ? sqlite3_mprintf("%s", other.m_message) : nullptr) {}

CppSQLite3Exception& CppSQLite3Exception::operator=(const CppSQLite3Exception& other) {
    if (this != &other) {
        char* copy = other.m_message ? sqlite3_mprintf("%s", other.m_message) : nullptr;
        sqlite3_free(m_message);
        m_message = copy;
        m_errorCode = other.m_errorCode;
    }
    return *this;
}

CppSQLite3Exception::~CppSQLite3Exception() {
    sqlite3_free(m_message);
}

const char* CppSQLite3Exception::CodeName(int errorCode) {
    static const char* const names[] = {
        "SQLITE_OK",       "SQLITE_ERROR",      "SQLITE_INTERNAL", "SQLITE_PERM",      "SQLITE_ABORT", "SQLITE_BUSY",
        "SQLITE_LOCKED",   "SQLITE_NOMEM",      "SQLITE_READONLY", "SQLITE_INTERRUPT", "SQLITE_IOERR", "SQLITE_CORRUPT",
        "SQLITE_NOTFOUND", "SQLITE_FULL",       "SQLITE_CANTOPEN", "SQLITE_PROTOCOL",  "SQLITE_EMPTY", "SQLITE_SCHEMA",
        "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT", "SQLITE_MISMATCH", "SQLITE_MISUSE",    "SQLITE_NOLFS", "SQLITE_AUTH",
        "SQLITE_FORMAT",   "SQLITE_RANGE",
    };
    // The table is indexed by the code itself, so its order and this bound must change together:
    // 26 names, indices 0 to 25. Extended result codes such as 2067 fall through to
    // "UNKNOWN_ERROR".
    if (errorCode >= 0 && errorCode <= 25)
        return names[errorCode];
    if (errorCode == 100)
        return "SQLITE_ROW";
    if (errorCode == 101)
        return "SQLITE_DONE";
    if (errorCode == kWrapperError)
        return "CPPSQLITE_ERROR";
    return "UNKNOWN_ERROR";
}
