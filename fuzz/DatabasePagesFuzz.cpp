// The enciphered per-user database as it lies on disk: the input is a database image (whole or cut, sane or not),
// written enciphered the way the page codec writes it (or left as it is, the first byte says), then opened through
// the codec layer and read and written like the program does. SQLite must report a damaged file as an error; the
// codec layer must neither crash nor hand SQLite bytes outside the pages it read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/CppSQLite3DB.h"
#include "core/CppSQLite3Exception.h"
#include "core/CppSQLite3Query.h"
#include "core/DbCodec.h"
#include "fuzz/FuzzSupport.h"

namespace {

void Read(CppSQLite3DB& db, const char* sql, int maxRows = 200) {
    CppSQLite3Query query = db.execQuery(sql);
    for (int row = 0; row < maxRows && !query.eof(); ++row) {
        for (int column = 0; column < query.numFields(); ++column)
            query.fieldValue(column);
        query.nextRow();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const std::filesystem::path path = vorbel_fuzz::Folder() / "user.db";
    static const bool keyed = [] {
        SetDbCodecKey(L"01012345678");
        return true;
    }();
    (void)keyed;
    std::string image(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        const int whole = static_cast<int>(image.size() / 8 * 8);
        std::string enciphered(image);
        int written = 0;
        if (whole > 0 && DbCodecEncryptPage(image.data(), whole, enciphered.data(), nullptr, &written) == 1)
            image = enciphered;
    }
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
    vorbel_fuzz::WriteFile(path, image);
    try {
        CppSQLite3DB db;
        db.open(path.c_str());
        db.setBusyTimeout(0);
        Read(db, "SELECT type, name, tbl_name, sql FROM sqlite_master");
        if (data[0] & 2)
            Read(db, "PRAGMA integrity_check", 20);
        std::vector<std::string> tables;
        {
            CppSQLite3Query query = db.execQuery("SELECT name FROM sqlite_master WHERE type = 'table' LIMIT 8");
            for (; !query.eof(); query.nextRow())
                tables.push_back(query.fieldValue(0) ? query.fieldValue(0) : "");
        }
        for (const std::string& table : tables)
            Read(db, FormatSql("SELECT * FROM \"%w\" LIMIT 50", table.c_str()).c_str());
        if (data[0] & 4) {
            db.execQuery("CREATE TABLE IF NOT EXISTS fuzz_notes (id INTEGER PRIMARY KEY, text TEXT)");
            db.execQuery(FormatSql("INSERT INTO fuzz_notes (text) VALUES (%Q)", std::string(300, 'x').c_str()).c_str());
        }
    } catch (const CppSQLite3Exception&) {
    }
    return 0;
}
