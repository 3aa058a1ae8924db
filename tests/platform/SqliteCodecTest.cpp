/*
 * Runs SQLite over a codec layer that is chosen by VFS name, with a toy cipher supplied through
 * sqlite_crypto_func. The first test opens and keys one database three times: to write, with
 * encryption failing partway, to read with decryption failing, and to read what is left. Global
 * switches and a counter steer and watch the callbacks, so the test resets them before use. The
 * second test covers keying without the layer and ends with the callbacks removed for the whole
 * process, so a later test has to register its own.
 */
#include <gtest/gtest.h>

#include "platform/system/SqliteCodec.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempHome.h"

namespace {

using vorbel_test::ReadAll;

// A toy cipher of whole 8-byte blocks, with a switch that makes it fail, to watch the layer's error paths.
bool g_failEncrypt = false;
bool g_failDecrypt = false;
int g_clearCalls = 0;

// No overhead: the enciphered data is as long as the plain data. As in the other callbacks, 1
// means success.
int Overhead(const void*, int, int* overhead) {
    *overhead = 0;
    return 1;
}
void ClearKey() {
    ++g_clearCalls;
}
// XOR with a pattern that repeats every 8 bytes undoes itself, so one function serves both
// directions. Byte 9 uses 0xA5 + 1 = 0xA6: 0x41 becomes 0xE7, and a second pass gives 0x41 again.
int Flip(const void* in, int length, void* out, int* outLength, bool fail) {
    if (fail || length % 8 != 0) {
        *outLength = 0;
        return 0;
    }
    for (int i = 0; i < length; ++i)
        static_cast<unsigned char*>(out)[i] =
            static_cast<const unsigned char*>(in)[i] ^ static_cast<unsigned char>(0xA5 + i % 8);
    *outLength = length;
    return 1;
}
int Encrypt(const void* in, int length, void* out, void*, int* outLength) {
    return Flip(in, length, out, outLength, g_failEncrypt);
}
int Decrypt(const void* in, int length, void* out, void*, int* outLength) {
    return Flip(in, length, out, outLength, g_failDecrypt);
}

sqlite3* Open(const std::string& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, platform::SqliteCodecVfsName()),
        SQLITE_OK);
    EXPECT_EQ(sqlite3_key(db, "01234567890123456789012345678901", 32), SQLITE_OK);
    return db;
}

TEST(SqliteCodec, CodecErrorsFailTheStatementAndWriteNothing) {
    TempHome home;
    const std::string path = (home.Root() / "codec.db").string();
    // Has to come before Open, since the layer refuses to open a database without callbacks.
    sqlite_crypto_func(Overhead, ClearKey, Encrypt, Decrypt);
    g_failEncrypt = g_failDecrypt = false;
    g_clearCalls = 0;

    sqlite3* db = Open(path);
    ASSERT_EQ(sqlite3_exec(db, "create table t (v text); insert into t values ('first')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const std::string before = ReadAll(path);
    // A plain database file starts with this text, so its absence shows that the first page was
    // enciphered.
    EXPECT_EQ(before.find("SQLite format 3"), std::string::npos);

    g_failEncrypt = true;
    EXPECT_NE(sqlite3_exec(db, "insert into t values ('second')", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(ReadAll(path), before);  // nothing garbled reached the file
    g_failEncrypt = false;
    sqlite3_close(db);
    EXPECT_EQ(g_clearCalls, 1);  // the last enciphered database closed

    // A new connection has no cached pages, so the select must read and decipher the file.
    db = Open(path);
    g_failDecrypt = true;
    EXPECT_NE(sqlite3_exec(db, "select * from t", nullptr, nullptr, nullptr), SQLITE_OK);
    g_failDecrypt = false;
    sqlite3_close(db);

    db = Open(path);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select group_concat(v) from t", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // group_concat joins rows with commas; had the failed insert left its row, this would read
    // "first,second".
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "first");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST(SqliteCodec, KeyingNeedsTheCodecLayer) {
    TempHome home;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((home.Root() / "plain.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_key(db, "k", 1), SQLITE_ERROR);  // opened without the codec layer
    EXPECT_EQ(sqlite3_key(db, nullptr, 0), SQLITE_MISUSE);
    sqlite3_close(db);

    // Without callbacks nothing opens through the layer.
    sqlite_crypto_func(nullptr, nullptr, nullptr, nullptr);
    db = nullptr;
    EXPECT_EQ(sqlite3_open_v2((home.Root() / "x.db").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              platform::SqliteCodecVfsName()),
              SQLITE_CANTOPEN);
    // SQLite can hand back a handle even when opening fails, and it still has to be closed;
    // closing null does nothing.
    sqlite3_close(db);
}

}  // namespace
