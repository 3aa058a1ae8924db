/*
 * Opens an enciphered SQLite database and runs parameterised SQL on it. OpenFile registers the
 * page codec, opens the handle through the codec's VFS, hands over the key text kept in the
 * application settings, and only then stores the handle in m_db for the other methods. RunQuery
 * compiles the text with PrepareStatement, binds the parameters and makes the first step; the
 * CppSQLite3Query it returns carries on with the statement. RunIntQuery and HasTable are built on
 * that.
 */
#include "core/CppSQLite3DB.h"

#include <cstdarg>
#include <random>

#include "core/Config.h"
#include "core/DbCodec.h"
#include "platform/system/SqliteCodec.h"

namespace {

constexpr int kKeyTextLength = 32;

// A setting that was never stored reads as empty text and fails on the length alone.
bool IsKeyText(const CString& text) {
    if (text.GetLength() != kKeyTextLength)
        return false;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    return true;
}

}  // namespace

std::string GetDbCodecKeyText() {
    CConfig& settings = GetAppConfig();
    // With an empty default, GetValue stores nothing under the key when it is missing.
    CString text = settings.GetValue(L"DbCodecKeyText", L"");
    if (!IsKeyText(text)) {
        std::random_device random;
        std::uniform_int_distribution<int> digit(0, 9);
        text.Empty();
        for (int i = 0; i < kKeyTextLength; ++i)
            text.AppendChar(static_cast<wchar_t>(L'0' + digit(random)));
        settings.SetValue(L"DbCodecKeyText", text);
        // A database keyed with a secret that is only in memory could never be read again after a crash or a
        // kill: the settings reach the disk before any database is keyed with it.
        if (settings.HasPath() && !settings.Save()) {
            // Blanking the value makes the next call fail IsKeyText and try again, instead of
            // accepting a text that never reached the disk.
            settings.SetValue(L"DbCodecKeyText", L"");
            throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, "Unable to keep the database key");
        }
    }
    return std::string(CStringA(text).GetString());
}

std::string FormatSql(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* text = sqlite3_vmprintf(format, args);
    va_end(args);
    if (!text)
        throw CppSQLite3Exception(SQLITE_NOMEM, "Unable to format the statement");
    std::string out(text);
    sqlite3_free(text);
    return out;
}

int CppSQLite3DB::Param::Bind(sqlite3_stmt* statement, int index) const {
    switch (m_kind) {
        case Kind::Text:
            // The explicit length keeps NUL bytes inside the text. SQLITE_TRANSIENT makes SQLite
            // copy it, because the returned query can outlive the Param.
            return sqlite3_bind_text(statement, index, m_text.data(), static_cast<int>(m_text.size()),
                                     SQLITE_TRANSIENT);
        case Kind::Integer:
            return sqlite3_bind_int64(statement, index, m_integer);
        case Kind::Null:
            break;
    }
    return sqlite3_bind_null(statement, index);
}

CppSQLite3DB::~CppSQLite3DB() {
    // An exception leaving a destructor would end the program, so a failed close is swallowed
    // here.
    try {
        CloseFile();
    } catch (const CppSQLite3Exception&) {
    }
}

void CppSQLite3DB::CheckOpen() const {
    if (!m_db)
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, "Database not open");
}

void CppSQLite3DB::OpenFile(const char* path) {
    if (m_db)
        CloseFile();
    // The callbacks go in before the open: SQLite reads the file header while opening, through the codec.
    sqlite_crypto_func(DbCodecGetOverhead, DbCodecClearKey, DbCodecEncryptPage, DbCodecDecryptPage);
    const char* vfs = platform::SqliteCodecVfsName();
    if (!vfs)
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, "Database codec unavailable");

    const std::string keyText = GetDbCodecKeyText();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path ? path : "", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    if (rc != SQLITE_OK) {
        // The message belongs to the handle, so it is read before the close. A failed open can
        // still leave a handle that must be closed.
        CppSQLite3Exception error(rc, db ? sqlite3_errmsg(db) : "");
        sqlite3_close(db);
        throw error;
    }
    rc = sqlite3_key(db, keyText.data(), static_cast<int>(keyText.size()));
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        throw CppSQLite3Exception(rc, "Unable to key the database");
    }
    // Reached only when opening and keying both succeeded; after a failure the object stays
    // closed.
    m_db = db;
    m_open = true;
    SetBusyTimeout(m_busyTimeoutMs);
}

void CppSQLite3DB::CloseFile() {
    if (!m_db)
        return;
    // SQLite refuses to close while statements are unfinalised. m_db is then kept, so the close
    // can be repeated once they are finished.
    if (sqlite3_close(m_db) != SQLITE_OK)
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, "Unable to close database");
    m_db = nullptr;
    m_open = false;
}

void CppSQLite3DB::SetBusyTimeout(int milliseconds) {
    // Remembered even without a connection; OpenFile applies it to the next one.
    m_busyTimeoutMs = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
}

sqlite3_stmt* CppSQLite3DB::PrepareStatement(const char* sql) {
    CheckOpen();
    sqlite3_stmt* statement = nullptr;
    // Only the first statement of the text is compiled. Blank text or a lone comment succeeds with
    // a null statement, hence the check below.
    int rc = sqlite3_prepare_v2(m_db, sql ? sql : "", -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw CppSQLite3Exception(rc, sqlite3_errmsg(m_db));
    }
    if (!statement)
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, "Empty statement");
    return statement;
}

CppSQLite3Query CppSQLite3DB::RunQuery(const char* sql) {
    return RunQuery(sql, {});
}

CppSQLite3Query CppSQLite3DB::RunQuery(const char* sql, std::initializer_list<Param> params) {
    sqlite3_stmt* statement = PrepareStatement(sql);
    // SQLite would read an unbound parameter as NULL without complaint, so a mismatch is refused
    // before anything runs.
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(statement)) {
        sqlite3_finalize(statement);
        throw CppSQLite3Exception(SQLITE_RANGE, "Parameter count does not match the statement");
    }
    int index = 1;
    for (const Param& param : params) {
        int rc = param.Bind(statement, index++);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(statement);
            throw CppSQLite3Exception(rc, sqlite3_errmsg(m_db));
        }
    }
    // This first step already carries out a statement without rows, such as an insert.
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE)
        return CppSQLite3Query(m_db, statement, true);
    if (rc == SQLITE_ROW)
        return CppSQLite3Query(m_db, statement, false);
    // Finalising returns the failed step's error code as well as freeing the statement.
    rc = sqlite3_finalize(statement);
    throw CppSQLite3Exception(rc, sqlite3_errmsg(m_db));
}

int CppSQLite3DB::RunIntQuery(const char* sql) {
    return RunIntQuery(sql, {});
}

int CppSQLite3DB::RunIntQuery(const char* sql, std::initializer_list<Param> params) {
    CppSQLite3Query query = RunQuery(sql, params);
    if (query.AtEnd() || query.ColumnCount() < 1)
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, "Invalid scalar query");
    int value = query.ColumnInt(0);
    query.FinishStatement();
    return value;
}

// count(*) yields a row even without a match, so an absent table gives 0 and false, not an
// exception.
bool CppSQLite3DB::HasTable(const char* table) {
    return RunIntQuery("select count(*) from sqlite_master where type='table' and name=?", {table}) > 0;
}
