/*
 * Puts a cipher between SQLite and its default VFS, using callbacks handed in through
 * sqlite_crypto_func. CodecOpen opens the underlying file and picks one of two ways: a main
 * database is enciphered directly in 8-byte blocks, while other files, such as journals, are
 * combined with a key stream that allows any length. Both keep file sizes and offsets unchanged,
 * so the remaining methods pass straight through. The callbacks must be set before a file is
 * opened, and the database must be opened under the name SqliteCodecVfsName returns. The callbacks
 * and the count of open databases share one mutex.
 */
#include "platform/system/SqliteCodec.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kBlock = 8;  // the cipher's block: pages and key-stream units are handled in these
constexpr char kVfsName[] = "vorbel-codec";

struct Callbacks {
    SqliteCodecOverheadFunc overhead = nullptr;
    SqliteCodecClearKeyFunc clearKey = nullptr;
    SqliteCodecPageFunc encrypt = nullptr;
    SqliteCodecPageFunc decrypt = nullptr;
};

std::mutex g_lock;
Callbacks g_callbacks;    // guarded by g_lock
int g_openDatabases = 0;  // main database files open through the layer, guarded by g_lock

Callbacks CurrentCallbacks() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_callbacks;
}

enum class Mode { Pages, Stream };

// SQLite allocates this record as raw memory and knows it as an sqlite3_file, so base must stay
// the first member. No constructor or destructor runs: CodecOpen sets the fields and CodecClose
// deletes keyText.
struct CodecFile {
    sqlite3_file base;
    sqlite3_file* real;  // the underlying file, stored right after this record
    Mode mode;
    bool mainDatabase;
    std::string* keyText;  // set by sqlite3_key; owned
};

// Set once, before the layer is registered, and not changed afterwards; that is why the methods
// read it without the lock.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;

// Success takes both a return of 1 and an output exactly as long as the input. Starting produced
// at -1 makes a callback that leaves it unset count as failed.
bool RunCallback(SqliteCodecPageFunc f, const unsigned char* in, int length, unsigned char* out) {
    if (!f)
        return false;
    int produced = -1;
    return f(in, length, out, nullptr, &produced) == 1 && produced == length;
}

sqlite3_int64 RealSize(CodecFile* f) {
    sqlite3_int64 size = 0;
    if (f->real->pMethods->xFileSize(f->real, &size) != SQLITE_OK)
        return -1;
    return size;
}

// Key stream for the bytes [offset, offset + length): the enciphered block numbers, one 8-byte block per 8 bytes of
// the file, so any range can be read or written on its own and files keep their exact length.
bool XorKeyStream(unsigned char* data, int length, sqlite3_int64 offset) {
    if (length <= 0)
        return true;
    // For 6 bytes at offset 13, first is 1 and last is 18 / 8 = 2, so two blocks are enciphered.
    // The skip below is 13 - 8 = 5, and stream bytes 5 to 10 are used.
    const sqlite3_int64 first = offset / kBlock;
    const sqlite3_int64 last = (offset + length - 1) / kBlock;
    const int blocks = static_cast<int>(last - first + 1);
    std::vector<unsigned char> counters(static_cast<std::size_t>(blocks) * kBlock);
    for (int i = 0; i < blocks; ++i) {
        std::uint64_t n = static_cast<std::uint64_t>(first + i);
        // The block number is laid out highest byte first: 258 gives six zero bytes, then 1 and 2.
        // Files already written depend on this order.
        for (int b = 0; b < kBlock; ++b)
            counters[static_cast<std::size_t>(i * kBlock + b)] = static_cast<unsigned char>(n >> (8 * (7 - b)));
    }
    std::vector<unsigned char> stream(counters.size());
    // The encrypt callback serves reading as well as writing, because applying the same XOR twice
    // restores the data.
    if (!RunCallback(CurrentCallbacks().encrypt, counters.data(), static_cast<int>(counters.size()), stream.data()))
        return false;
    const std::size_t skip = static_cast<std::size_t>(offset - first * kBlock);
    for (int i = 0; i < length; ++i)
        data[i] ^= stream[skip + static_cast<std::size_t>(i)];
    return true;
}

// ---- File methods ----

int CodecClose(sqlite3_file* file) {
    auto* f = reinterpret_cast<CodecFile*>(file);
    int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    delete f->keyText;
    f->keyText = nullptr;
    // Only a main database that opened fully was counted, and SQLite closes just those files whose
    // methods were set, so the count stays balanced. The callback runs after the lock is released,
    // so it may itself call sqlite_crypto_func without a deadlock.
    if (f->mainDatabase) {
        SqliteCodecClearKeyFunc clear = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            if (--g_openDatabases == 0)
                clear = g_callbacks.clearKey;
        }
        // The key leaves memory with the last enciphered database.
        if (clear)
            clear();
    }
    return rc;
}

// Widens the range to whole blocks, deciphers those and copies out the part asked for. A read of
// 100 bytes at offset 0 fetches and deciphers 104.
int ReadPages(CodecFile* f, unsigned char* out, int amount, sqlite3_int64 offset) {
    const sqlite3_int64 start = offset / kBlock * kBlock;
    const sqlite3_int64 end = (offset + amount + kBlock - 1) / kBlock * kBlock;
    const sqlite3_int64 size = RealSize(f);
    if (size < 0)
        return SQLITE_IOERR_FSTAT;
    std::vector<unsigned char> raw(static_cast<std::size_t>(end - start), 0);
    int rc = f->real->pMethods->xRead(f->real, raw.data(), static_cast<int>(raw.size()), start);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        return rc;
    // Counts just the bytes the file holds within the range; the zeros padding raw past the end
    // must not be deciphered. For an empty file it is 0 and the callback is not run.
    const sqlite3_int64 present = size <= start ? 0 : std::min(end, size) - start;
    if (present % kBlock != 0)
        return SQLITE_IOERR_READ;  // a database file is whole blocks
    std::vector<unsigned char> plain(raw.size(), 0);
    if (present > 0 && !RunCallback(CurrentCallbacks().decrypt, raw.data(), static_cast<int>(present), plain.data()))
        return SQLITE_IOERR_READ;
    std::memcpy(out, plain.data() + (offset - start), static_cast<std::size_t>(amount));
    // Judged by the range the caller asked for, not the widened one. The rest of out is already
    // zero by then, as SQLite requires of a short read.
    return offset + amount > size ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

int WritePages(CodecFile* f, const unsigned char* in, int amount, sqlite3_int64 offset) {
    const sqlite3_int64 start = offset / kBlock * kBlock;
    const sqlite3_int64 end = (offset + amount + kBlock - 1) / kBlock * kBlock;
    std::vector<unsigned char> plain(static_cast<std::size_t>(end - start), 0);
    if (start != offset || end != offset + amount) {
        // A write that does not cover whole blocks keeps the rest of its blocks.
        int rc = ReadPages(f, plain.data(), static_cast<int>(plain.size()), start);
        // A short read is fine here: the missing bytes come back as zeros. Writing 4 bytes at
        // offset 0 of an empty file therefore stores a full block of 8, which keeps the file in
        // whole blocks for ReadPages.
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
            return rc;
    }
    std::memcpy(plain.data() + (offset - start), in, static_cast<std::size_t>(amount));
    std::vector<unsigned char> sealed(plain.size());
    if (!RunCallback(CurrentCallbacks().encrypt, plain.data(), static_cast<int>(plain.size()), sealed.data()))
        return SQLITE_IOERR_WRITE;
    return f->real->pMethods->xWrite(f->real, sealed.data(), static_cast<int>(sealed.size()), start);
}

int CodecRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    auto* f = reinterpret_cast<CodecFile*>(file);
    auto* out = static_cast<unsigned char*>(buffer);
    if (amount <= 0)
        return SQLITE_OK;
    if (f->mode == Mode::Pages)
        return ReadPages(f, out, amount, offset);
    int rc = f->real->pMethods->xRead(f->real, out, amount, offset);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        return rc;
    // Past the end SQLite expects zeros, so only the bytes the file holds are deciphered.
    int present = amount;
    // With a file of 100 bytes, a read of 32 at offset 80 deciphers 20. Running the key stream
    // over the other 12 would turn their zeros into noise.
    if (rc == SQLITE_IOERR_SHORT_READ) {
        const sqlite3_int64 size = RealSize(f);
        present = size <= offset ? 0 : static_cast<int>(std::min<sqlite3_int64>(amount, size - offset));
    }
    if (!XorKeyStream(out, present, offset))
        return SQLITE_IOERR_READ;
    return rc;
}

int CodecWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    auto* f = reinterpret_cast<CodecFile*>(file);
    const auto* in = static_cast<const unsigned char*>(buffer);
    if (amount <= 0)
        return SQLITE_OK;
    if (f->mode == Mode::Pages)
        return WritePages(f, in, amount, offset);
    // Enciphered in a copy, since the buffer is const and still belongs to SQLite.
    std::vector<unsigned char> sealed(in, in + amount);
    if (!XorKeyStream(sealed.data(), amount, offset))
        return SQLITE_IOERR_WRITE;
    return f->real->pMethods->xWrite(f->real, sealed.data(), amount, offset);
}

// The size needs no conversion, as neither mode changes a file's length. SQLite's page sizes are
// multiples of 8, so cutting a database at a page boundary leaves whole blocks.
int CodecTruncate(sqlite3_file* file, sqlite3_int64 size) {
    auto* f = reinterpret_cast<CodecFile*>(file);
    return f->real->pMethods->xTruncate(f->real, size);
}
int CodecSync(sqlite3_file* file, int flags) {
    auto* f = reinterpret_cast<CodecFile*>(file);
    return f->real->pMethods->xSync(f->real, flags);
}
int CodecFileSize(sqlite3_file* file, sqlite3_int64* size) {
    auto* f = reinterpret_cast<CodecFile*>(file);
    return f->real->pMethods->xFileSize(f->real, size);
}
int CodecLock(sqlite3_file* file, int level) {
    auto* f = reinterpret_cast<CodecFile*>(file);
    return f->real->pMethods->xLock(f->real, level);
}
int CodecUnlock(sqlite3_file* file, int level) {
    auto* f = reinterpret_cast<CodecFile*>(file);
    return f->real->pMethods->xUnlock(f->real, level);
}
int CodecCheckReservedLock(sqlite3_file* file, int* out) {
    auto* f = reinterpret_cast<CodecFile*>(file);
    return f->real->pMethods->xCheckReservedLock(f->real, out);
}
int CodecFileControl(sqlite3_file* file, int op, void* arg) {
    auto* f = reinterpret_cast<CodecFile*>(file);
    return f->real->pMethods->xFileControl(f->real, op, arg);
}
int CodecSectorSize(sqlite3_file* file) {
    auto* f = reinterpret_cast<CodecFile*>(file);
    return f->real->pMethods->xSectorSize(f->real);
}
int CodecDeviceCharacteristics(sqlite3_file* file) {
    auto* f = reinterpret_cast<CodecFile*>(file);
    return f->real->pMethods->xDeviceCharacteristics(f->real);
}
// The shared memory of the WAL index goes through unchanged; it does not pass through the cipher.
int CodecShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
    auto* f = reinterpret_cast<CodecFile*>(file);
    return f->real->pMethods->xShmMap(f->real, page, size, extend, out);
}
int CodecShmLock(sqlite3_file* file, int offset, int n, int flags) {
    auto* f = reinterpret_cast<CodecFile*>(file);
    return f->real->pMethods->xShmLock(f->real, offset, n, flags);
}
void CodecShmBarrier(sqlite3_file* file) {
    auto* f = reinterpret_cast<CodecFile*>(file);
    f->real->pMethods->xShmBarrier(f->real);
}
int CodecShmUnmap(sqlite3_file* file, int deleteFlag) {
    auto* f = reinterpret_cast<CodecFile*>(file);
    return f->real->pMethods->xShmUnmap(f->real, deleteFlag);
}
// Memory-mapped reads would bypass the cipher: SQLite is told no mapping is available and reads through xRead.
int CodecFetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    return SQLITE_OK;
}
// CodecFetch hands out no mapping, so there is nothing to give back.
int CodecUnfetch(sqlite3_file*, sqlite3_int64, void*) {
    return SQLITE_OK;
}

// The entries must follow the field order of sqlite3_io_methods, and version 3 tells SQLite that
// the table reaches as far as xFetch and xUnfetch. The table's address also serves as a mark:
// sqlite3_key uses it to recognise files opened here.
const sqlite3_io_methods kMethods = {
    3,
    CodecClose,
    CodecRead,
    CodecWrite,
    CodecTruncate,
    CodecSync,
    CodecFileSize,
    CodecLock,
    CodecUnlock,
    CodecCheckReservedLock,
    CodecFileControl,
    CodecSectorSize,
    CodecDeviceCharacteristics,
    CodecShmMap,
    CodecShmLock,
    CodecShmBarrier,
    CodecShmUnmap,
    CodecFetch,
    CodecUnfetch,
};

// ---- VFS methods ----

constexpr std::size_t RealOffset() {
    // Rounds up to a multiple of 16 so that the underlying file's record is aligned: a size of 40
    // gives 48, while 32 stays 32.
    return (sizeof(CodecFile) + 15) / 16 * 16;
}

int CodecOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = reinterpret_cast<CodecFile*>(file);
    // SQLite calls xClose even after a failed open if the methods are set, so they stay null until
    // everything has succeeded.
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + RealOffset());
    f->mainDatabase = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    f->mode = f->mainDatabase ? Mode::Pages : Mode::Stream;
    f->keyText = nullptr;

    Callbacks callbacks = CurrentCallbacks();
    if (!callbacks.encrypt || !callbacks.decrypt)
        return SQLITE_CANTOPEN;
    if (f->mainDatabase) {
        // Pages must keep their size: a codec that pads cannot sit under SQLite's page layout.
        int overhead = -1;
        if (!callbacks.overhead || callbacks.overhead(nullptr, 0, &overhead) != 1 || overhead != 0)
            return SQLITE_CANTOPEN;
    }
    int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // The underlying VFS may leave its methods set on failure, which means it still expects a
        // close. SQLite sees only the outer record, so that close has to happen here.
        if (f->real->pMethods)
            f->real->pMethods->xClose(f->real);
        return rc;
    }
    f->base.pMethods = &kMethods;
    if (f->mainDatabase) {
        std::lock_guard<std::mutex> lock(g_lock);
        ++g_openDatabases;
    }
    return SQLITE_OK;
}

// The calls from here on hand over g_real in place of the layer's own record, because the
// underlying methods expect the VFS they belong to.
int CodecDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return g_real->xDelete(g_real, name, syncDir);
}
int CodecAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_real->xAccess(g_real, name, flags, out);
}
int CodecFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}
void* CodecDlOpen(sqlite3_vfs*, const char* name) {
    return g_real->xDlOpen(g_real, name);
}
void CodecDlError(sqlite3_vfs*, int n, char* out) {
    g_real->xDlError(g_real, n, out);
}
void (*CodecDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_real->xDlSym(g_real, handle, symbol);
}
void CodecDlClose(sqlite3_vfs*, void* handle) {
    g_real->xDlClose(g_real, handle);
}
int CodecRandomness(sqlite3_vfs*, int n, char* out) {
    return g_real->xRandomness(g_real, n, out);
}
int CodecSleep(sqlite3_vfs*, int micro) {
    return g_real->xSleep(g_real, micro);
}
int CodecCurrentTime(sqlite3_vfs*, double* out) {
    return g_real->xCurrentTime(g_real, out);
}
int CodecGetLastError(sqlite3_vfs*, int n, char* out) {
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, out) : 0;
}
int CodecCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    // The version is tested first because a version 1 record does not have this field. The
    // fallback turns days into milliseconds: half a day becomes 43200000.
    if (g_real->iVersion >= 2 && g_real->xCurrentTimeInt64)
        return g_real->xCurrentTimeInt64(g_real, out);
    double days = 0;
    int rc = g_real->xCurrentTime(g_real, &days);
    *out = static_cast<sqlite3_int64>(days * 86400000.0);
    return rc;
}

}  // namespace

// Swaps all four callbacks together, so a reader does not see a mix of two sets. Files already
// open use the new set from their next read or write.
void sqlite_crypto_func(SqliteCodecOverheadFunc overhead, SqliteCodecClearKeyFunc clearKey, SqliteCodecPageFunc encrypt,
                        SqliteCodecPageFunc decrypt) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_callbacks = Callbacks{overhead, clearKey, encrypt, decrypt};
}

extern "C" int sqlite3_key(sqlite3* db, const void* key, int length) {
    if (!db || !key || length <= 0)
        return SQLITE_MISUSE;
    sqlite3_file* file = nullptr;
    // SQLite answers this request itself with the file object it holds, which is the outer record.
    // Comparing its methods makes the cast below valid; a database opened through another VFS gets
    // SQLITE_ERROR.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        file->pMethods != &kMethods)
        return SQLITE_ERROR;
    auto* f = reinterpret_cast<CodecFile*>(file);
    delete f->keyText;
    // Copied by length, so zero bytes inside the key are kept. The copy replaces an earlier one
    // and is deleted when the file closes.
    f->keyText = new std::string(static_cast<const char*>(key), static_cast<std::size_t>(length));
    return SQLITE_OK;
}

namespace platform {

// Registers the layer on the first call, from whichever thread comes first, while others wait for
// it. A failure is final: the setup does not run again and later calls return null too. The name
// returned stays valid for the whole run.
const char* SqliteCodecVfsName() {
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [] {
        if (sqlite3_initialize() != SQLITE_OK)
            return;
        g_real = sqlite3_vfs_find(nullptr);
        if (!g_real)
            return;
        std::memset(&g_vfs, 0, sizeof g_vfs);
        g_vfs.iVersion = 2;
        // SQLite allocates this many bytes for a file, which must hold the layer's record and,
        // behind it, the underlying VFS's own.
        g_vfs.szOsFile = static_cast<int>(RealOffset()) + g_real->szOsFile;
        g_vfs.mxPathname = g_real->mxPathname;
        g_vfs.zName = kVfsName;
        g_vfs.xOpen = CodecOpen;
        g_vfs.xDelete = CodecDelete;
        g_vfs.xAccess = CodecAccess;
        g_vfs.xFullPathname = CodecFullPathname;
        g_vfs.xDlOpen = CodecDlOpen;
        g_vfs.xDlError = CodecDlError;
        g_vfs.xDlSym = CodecDlSym;
        g_vfs.xDlClose = CodecDlClose;
        g_vfs.xRandomness = CodecRandomness;
        g_vfs.xSleep = CodecSleep;
        g_vfs.xCurrentTime = CodecCurrentTime;
        g_vfs.xGetLastError = CodecGetLastError;
        g_vfs.xCurrentTimeInt64 = CodecCurrentTimeInt64;
        // The 0 leaves the system's VFS as the default, so only databases opened with this name go
        // through the cipher.
        registered = sqlite3_vfs_register(&g_vfs, 0) == SQLITE_OK;
    });
    return registered ? kVfsName : nullptr;
}

}  // namespace platform
