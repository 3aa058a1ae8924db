// The one error type of the database wrapper: a code (SQLite's result code, or 1000 for the wrapper's own checks)
// and a message "NAME[code]: detail".
#pragma once

class CppSQLite3Exception {
public:
    // The wrapper's own code.
    static constexpr int kWrapperError = 1000;

    CppSQLite3Exception(int errorCode, const char* detail);
    CppSQLite3Exception(const CppSQLite3Exception& other);
    CppSQLite3Exception& operator=(const CppSQLite3Exception& other);
    virtual ~CppSQLite3Exception();

    int ErrorCode() const { return m_errorCode; }
    const char* ErrorMessage() const { return m_message ? m_message : ""; }
    // The names of the SQLite result codes, "CPPSQLITE_ERROR" for 1000, "UNKNOWN_ERROR" for anything else.
    static const char* CodeName(int errorCode);

    // The names other code uses for the same things.
    int errorCode() const { return ErrorCode(); }
    const char* errorMessage() const { return ErrorMessage(); }

private:
    int m_errorCode;
    char* m_message;  // from sqlite3_mprintf, freed with sqlite3_free
};
