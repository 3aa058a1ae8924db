// The rows of one statement: made by CppSQLite3DB::RunQuery on its first row (or at its end), stepped by the
// caller, finalised by FinishStatement or the destructor. It must not outlive its database.
#pragma once

#include <sqlite3.h>

class CppSQLite3Query {
public:
    CppSQLite3Query() = default;
    CppSQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool atEnd);
    CppSQLite3Query(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query& operator=(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query(const CppSQLite3Query&) = delete;
    CppSQLite3Query& operator=(const CppSQLite3Query&) = delete;
    virtual ~CppSQLite3Query();

    int ColumnCount() const;
    // The UTF-8 text of the column in the current row; a NULL column reads as "".
    const char* ColumnText(int column) const;
    int ColumnType(int column) const;
    // The column as a number; NULL reads as 0.
    int ColumnInt(int column) const;
    bool AtEnd() const;
    void Step();
    void FinishStatement();

    // The names other code uses for the same operations.
    bool eof() const { return AtEnd(); }
    const char* fieldValue(int column) const { return ColumnText(column); }
    void nextRow() { Step(); }
    int numFields() const { return ColumnCount(); }
    void finalize() { FinishStatement(); }

private:
    void CheckStatement() const;
    void CheckColumn(int column) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    bool m_atEnd = true;
    int m_columnCount = 0;
    bool m_ownsStatement = false;
};
