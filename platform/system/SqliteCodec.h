// The database library's page codec, provided by a file layer (VFS) of ours beneath SQLite. Every file of a
// database opened through that layer is enciphered with the registered callbacks: database pages block by block
// (so each page keeps its size and a page can be read on its own), journals and temporary files with a key stream
// made by the same callbacks. A callback that fails fails the read or write, so SQLite reports an I/O error and
// nothing garbled reaches the disk.
#pragma once

#include <sqlite3.h>

// Reports in *overhead how many bytes enciphering adds to a page; the layer needs 0.
using SqliteCodecOverheadFunc = int (*)(const void* in, int inLength, int* overhead);
using SqliteCodecClearKeyFunc = void (*)();
// Enciphers or deciphers inLength bytes (a multiple of 8) into out and stores the count in *outLength; 1 on success.
using SqliteCodecPageFunc = int (*)(const void* in, int inLength, void* out, void* unused, int* outLength);

// Registers the process-wide callbacks used by every database opened through SqliteCodecVfsName(). The clear-key
// callback runs when the last such database is closed.
void sqlite_crypto_func(SqliteCodecOverheadFunc overhead, SqliteCodecClearKeyFunc clearKey, SqliteCodecPageFunc encrypt,
                        SqliteCodecPageFunc decrypt);

// Confirms that the connection's main database goes through the codec layer and records the key text with it.
// The page cipher itself is keyed by the callbacks' own key. SQLITE_OK, SQLITE_MISUSE without a key, SQLITE_ERROR
// when the database was not opened through the codec layer.
extern "C" int sqlite3_key(sqlite3* db, const void* key, int length);

namespace platform {

// The name to pass to sqlite3_open_v2 for a database that is enciphered. Registered on first use.
const char* SqliteCodecVfsName();

}  // namespace platform
