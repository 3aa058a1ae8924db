// A connection to one local SQLite database, enciphered page by page (DbCodec.h). All SQL runs through RunQuery
// and RunIntQuery. A value from outside never goes into the SQL text: pass it as a parameter ("?" in the text), or
// quote it with FormatSql's "%q"/"%Q". Every failure is thrown as CppSQLite3Exception.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/CppSQLite3Exception.h"
#include "core/CppSQLite3Query.h"

class CppSQLite3DB {
public:
    // One value bound to a "?" of a statement: UTF-8 text, an integer, or NULL.
    class Param {
    public:
        Param(std::nullptr_t) : m_kind(Kind::Null) {}  // NOLINT: implicit on purpose
        Param(const char* text) : m_kind(text ? Kind::Text : Kind::Null), m_text(text ? text : "") {}       // NOLINT
        Param(const std::string& text) : m_kind(Kind::Text), m_text(text) {}                                // NOLINT
        Param(int value) : m_kind(Kind::Integer), m_integer(value) {}                                       // NOLINT
        Param(long value) : m_kind(Kind::Integer), m_integer(value) {}                                      // NOLINT
        Param(long long value) : m_kind(Kind::Integer), m_integer(value) {}                                 // NOLINT
        Param(unsigned value) : m_kind(Kind::Integer), m_integer(value) {}                                  // NOLINT
        Param(unsigned long value) : m_kind(Kind::Integer), m_integer(static_cast<std::int64_t>(value)) {}  // NOLINT
        int Bind(sqlite3_stmt* statement, int index) const;

    private:
        enum class Kind { Null, Text, Integer };
        Kind m_kind;
        std::string m_text;
        std::int64_t m_integer = 0;
    };

    CppSQLite3DB() = default;
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;
    virtual ~CppSQLite3DB();

    // Opens (creating when absent) the UTF-8 path through the page codec, keyed beforehand with SetDbCodecKey.
    void OpenFile(const char* path);
    void CloseFile();
    bool IsOpen() const { return m_open; }
    void SetBusyTimeout(int milliseconds);

    sqlite3_stmt* PrepareStatement(const char* sql);
    // Runs the statement to its first row (or its end) and hands the rows over.
    CppSQLite3Query RunQuery(const char* sql);
    CppSQLite3Query RunQuery(const char* sql, std::initializer_list<Param> params);
    // Column 0 of the first row as a number (NULL reads as 0); "Invalid scalar query" when there is no row or column.
    int RunIntQuery(const char* sql);
    int RunIntQuery(const char* sql, std::initializer_list<Param> params);
    bool HasTable(const char* table);

    // The names other code uses for the same operations.
    void open(const char* path) { OpenFile(path); }
    void close() { CloseFile(); }
    bool tableExists(const char* table) { return HasTable(table); }
    CppSQLite3Query execQuery(const char* sql) { return RunQuery(sql); }
    CppSQLite3Query execQuery(const char* sql, std::initializer_list<Param> params) { return RunQuery(sql, params); }
    int execScalar(const char* sql) { return RunIntQuery(sql); }
    int execScalar(const char* sql, std::initializer_list<Param> params) { return RunIntQuery(sql, params); }
    void setBusyTimeout(int milliseconds) { SetBusyTimeout(milliseconds); }

private:
    void CheckOpen() const;

    int m_busyTimeoutMs = 60000;
    sqlite3* m_db = nullptr;
    bool m_open = false;
};

// printf-style SQL text through SQLite's own formatter, whose "%q" doubles quotes inside a text and "%Q" also
// encloses it in quotes (NULL for a null pointer). No fixed buffer: any length fits.
std::string FormatSql(const char* format, ...);

// The text handed to the codec layer's keying call. It lives in the application settings ("DbCodecKeyText"),
// not in the code; made once per installation. The pages are enciphered with the run-time key of SetDbCodecKey.
std::string GetDbCodecKeyText();
