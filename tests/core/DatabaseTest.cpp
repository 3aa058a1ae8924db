#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <vector>

#include "core/Config.h"
#include "core/CppSQLite3DB.h"
#include "core/DbCodec.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempHome.h"

namespace {

using vorbel_test::ReadAll;

// Runs fn and returns the exception it threw (code 0 when it threw none).
template <typename Fn>
CppSQLite3Exception ErrorOf(Fn fn) {
    try {
        fn();
    } catch (const CppSQLite3Exception& e) {
        return e;
    }
    return CppSQLite3Exception(0, "none");
}

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { SetDbCodecKey(L"user01"); }
    void TearDown() override { DbCodecClearKey(); }
    std::string PathOf(const char* name) const { return (m_home.Root() / name).string(); }

    TempHome m_home;
};

TEST(DbCodec, PagesKeepTheirSizeAndFailWithoutAKey) {
    DbCodecClearKey();
    int overhead = -1;
    EXPECT_EQ(DbCodecGetOverhead(nullptr, 0, &overhead), 1);
    EXPECT_EQ(overhead, 0);

    std::vector<unsigned char> page(1024), sealed(1024), back(1024);
    for (std::size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<unsigned char>(i * 7);
    int n = -1;
    EXPECT_EQ(DbCodecEncryptPage(page.data(), 1024, sealed.data(), nullptr, &n), 0);  // no key yet
    EXPECT_EQ(n, 0);

    SetDbCodecKey(L"user01");
    ASSERT_EQ(DbCodecEncryptPage(page.data(), 1024, sealed.data(), nullptr, &n), 1);
    EXPECT_EQ(n, 1024);
    EXPECT_NE(sealed, page);
    // ECB: equal blocks at different places encipher alike, so any block range deciphers on its own.
    ASSERT_EQ(DbCodecDecryptPage(sealed.data() + 512, 512, back.data(), nullptr, &n), 1);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 512, page.begin() + 512));
    ASSERT_EQ(DbCodecDecryptPage(sealed.data(), 1024, back.data(), nullptr, &n), 1);
    EXPECT_EQ(back, page);

    // A length that is not whole blocks is an error, not half a page.
    EXPECT_EQ(DbCodecEncryptPage(page.data(), 1020, sealed.data(), nullptr, &n), 0);
    EXPECT_EQ(n, 0);

    // Another account's key gives other pages.
    std::vector<unsigned char> other(1024);
    SetDbCodecKey(L"user02");
    ASSERT_EQ(DbCodecEncryptPage(page.data(), 1024, other.data(), nullptr, &n), 1);
    EXPECT_NE(other, sealed);
    DbCodecClearKey();
}

TEST(CppSQLite3Exception, MessagesAndCodeNames) {
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {{0, "SQLITE_OK"},     {1, "SQLITE_ERROR"},       {19, "SQLITE_CONSTRAINT"},
                          {25, "SQLITE_RANGE"}, {26, "UNKNOWN_ERROR"},     {100, "SQLITE_ROW"},
                          {101, "SQLITE_DONE"}, {1000, "CPPSQLITE_ERROR"}, {-1, "UNKNOWN_ERROR"}};
    for (const auto& c : cases)
        EXPECT_STREQ(CppSQLite3Exception::CodeName(c.code), c.name);
    CppSQLite3Exception e(1000, "Database not open");
    EXPECT_STREQ(e.ErrorMessage(), "CPPSQLITE_ERROR[1000]: Database not open");
    CppSQLite3Exception copy = e;
    e = CppSQLite3Exception(19, "x");
    EXPECT_STREQ(copy.ErrorMessage(), "CPPSQLITE_ERROR[1000]: Database not open");
    EXPECT_EQ(e.ErrorCode(), 19);
}

TEST_F(DatabaseTest, QueriesScalarsAndErrors) {
    CppSQLite3DB db;
    EXPECT_EQ(ErrorOf([&] { db.RunQuery("select 1"); }).ErrorCode(), 1000);
    EXPECT_STREQ(ErrorOf([&] { db.RunIntQuery("select 1"); }).ErrorMessage(),
                 "CPPSQLITE_ERROR[1000]: Database not open");

    db.OpenFile(PathOf("groupuser.db").c_str());
    EXPECT_TRUE(db.IsOpen());
    db.RunQuery("create table group_table (name text unique, seq integer)");
    EXPECT_EQ(db.RunIntQuery("select count(*) from group_table"), 0);
    EXPECT_EQ(ErrorOf([&] { db.RunIntQuery("select seq from group_table"); }).ErrorMessage(),
              std::string("CPPSQLITE_ERROR[1000]: Invalid scalar query"));

    // Values from outside are bound, so quotes in them are just text.
    db.RunQuery("insert into group_table values (?, ?)", {"친구's \"best\"", 3});
    db.RunQuery("insert into group_table values (?, ?)", {"b", nullptr});
    EXPECT_EQ(db.RunIntQuery("select seq from group_table where name=?", {"친구's \"best\""}), 3);
    EXPECT_EQ(db.RunIntQuery("select seq from group_table where name='b'"), 0);  // NULL reads as 0
    EXPECT_EQ(db.RunIntQuery(FormatSql("select count(*) from group_table where name=%Q", "친구's \"best\"").c_str()),
              1);
    EXPECT_EQ(FormatSql("name='%q' or %Q", "a'b", nullptr), "name='a''b' or NULL");

    CppSQLite3Exception dup = ErrorOf([&] { db.RunQuery("insert into group_table values ('b', 1)"); });
    EXPECT_EQ(dup.ErrorCode(), 19);
    CppSQLite3Exception missing = ErrorOf([&] { db.RunQuery("select * from nowhere"); });
    EXPECT_EQ(missing.ErrorCode(), 1);
    EXPECT_STREQ(missing.ErrorMessage(), "SQLITE_ERROR[1]: no such table: nowhere");
    EXPECT_EQ(ErrorOf([&] { db.RunQuery("select ?", {1, 2}); }).ErrorCode(), SQLITE_RANGE);

    EXPECT_TRUE(db.HasTable("group_table"));
    EXPECT_FALSE(db.HasTable("group_member"));
    EXPECT_FALSE(db.HasTable("x' or '1'='1"));

    CppSQLite3Query rows = db.RunQuery("select name, seq from group_table order by name");
    std::vector<std::string> names;
    for (; !rows.AtEnd(); rows.Step())
        names.push_back(rows.ColumnText(0));
    EXPECT_EQ(names, (std::vector<std::string>{"b", "친구's \"best\""}));
    EXPECT_EQ(ErrorOf([&] { rows.ColumnText(2); }).ErrorMessage(),
              std::string("CPPSQLITE_ERROR[1000]: Invalid field index requested"));
    rows.FinishStatement();
    EXPECT_EQ(ErrorOf([&] { rows.AtEnd(); }).ErrorMessage(),
              std::string("CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer"));
    CppSQLite3Query nulls = db.RunQuery("select seq from group_table where name='b'");
    EXPECT_STREQ(nulls.ColumnText(0), "");  // a NULL column reads as empty text, never a null pointer
    EXPECT_EQ(nulls.ColumnType(0), SQLITE_NULL);
    nulls.FinishStatement();
    db.CloseFile();
    EXPECT_FALSE(db.IsOpen());
    db.CloseFile();  // closing twice is nothing
}

TEST_F(DatabaseTest, FileIsEncipheredAndReadsBackOnlyWithItsKey) {
    const std::string path = PathOf("groupuser.db");
    {
        CppSQLite3DB db;
        db.OpenFile(path.c_str());
        db.RunQuery("create table group_member (grp text, member text)");
        for (int i = 0; i < 200; ++i)
            db.RunQuery("insert into group_member values ('PLAINMARKER', ?)", {i});
    }
    const std::string raw = ReadAll(path);
    ASSERT_GE(raw.size(), 4096u);
    EXPECT_EQ(raw.size() % 1024, 0u);  // pages keep their size
    EXPECT_EQ(raw.find("SQLite format 3"), std::string::npos);
    EXPECT_EQ(raw.find("PLAINMARKER"), std::string::npos);
    EXPECT_EQ(raw.find("group_member"), std::string::npos);

    // SQLite on its own cannot read it.
    sqlite3* plain = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &plain, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(plain, "select count(*) from group_member", nullptr, nullptr, nullptr), SQLITE_NOTADB);
    sqlite3_close(plain);

    // Closing the last enciphered database forgets the key, so every open is keyed for its account first.
    SetDbCodecKey(L"user01");
    {
        CppSQLite3DB db;
        db.OpenFile(path.c_str());
        EXPECT_EQ(db.RunIntQuery("select count(*) from group_member where grp=?", {"PLAINMARKER"}), 200);
    }

    // Another account's key fails cleanly and leaves the file as it was.
    SetDbCodecKey(L"someone-else");
    {
        CppSQLite3DB db;
        db.OpenFile(path.c_str());
        EXPECT_EQ(ErrorOf([&] { db.RunIntQuery("select count(*) from group_member"); }).ErrorCode(), SQLITE_NOTADB);
    }
    EXPECT_EQ(ReadAll(path), raw);

    // With no key at all (the last close forgot it) nothing opens.
    CppSQLite3DB db;
    CppSQLite3Exception noKey = ErrorOf([&] {
        db.OpenFile(path.c_str());
        db.RunIntQuery("select count(*) from group_member");
    });
    EXPECT_NE(noKey.ErrorCode(), 0);
    EXPECT_EQ(ReadAll(path), raw);
}

TEST_F(DatabaseTest, JournalIsEncipheredAndRollsBackAfterACrash) {
    const std::string path = PathOf("groupuser.db");
    CppSQLite3DB db;
    db.OpenFile(path.c_str());
    db.RunQuery("create table t (v text)");
    for (int i = 0; i < 50; ++i)
        db.RunQuery("insert into t values (?)", {std::string(200, 'A') + "JOURNALMARK"});
    db.RunQuery("pragma cache_size=1");  // spill changed pages to the file before commit
    db.RunQuery("begin");
    db.RunQuery("update t set v='changed'");

    // Mid-transaction: the journal holds the old pages, enciphered; the database file already holds new ones.
    const std::string journal = ReadAll(path + "-journal");
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.find("JOURNALMARK"), std::string::npos);
    EXPECT_EQ(ReadAll(path).find("changed"), std::string::npos);
    std::filesystem::create_directories(m_home.Root() / "torn");
    std::filesystem::copy_file(path, PathOf("torn/groupuser.db"));  // the file alone, journal lost

    // What a crash at this moment leaves on disk: the next open rolls the journal back through the codec.
    std::filesystem::create_directories(m_home.Root() / "crash");
    const std::string crashed = PathOf("crash/groupuser.db");
    std::filesystem::copy_file(path, crashed);
    std::filesystem::copy_file(path + "-journal", crashed + "-journal");
    db.RunQuery("rollback");
    EXPECT_EQ(db.RunIntQuery("select count(*) from t where v like '%JOURNALMARK'"), 50);
    db.CloseFile();

    SetDbCodecKey(L"user01");
    CppSQLite3DB recovered;
    recovered.OpenFile(crashed.c_str());
    EXPECT_EQ(recovered.RunIntQuery("select count(*) from t where v like '%JOURNALMARK'"), 50);
    EXPECT_EQ(recovered.RunIntQuery("select count(*) from t where v='changed'"), 0);
    recovered.CloseFile();

    // Without its journal the same file shows the half-done change: the rollback above did real work.
    SetDbCodecKey(L"user01");
    CppSQLite3DB torn;
    torn.OpenFile(PathOf("torn/groupuser.db").c_str());
    EXPECT_GT(torn.RunIntQuery("select count(*) from t where v='changed'"), 0);
}

// The install's key text is made at the first database's open; a crash right after must not lose it, or every
// database keyed with it becomes unreadable.
TEST_F(DatabaseTest, TheKeyTextIsOnDiskBeforeTheFirstDatabaseUsesIt) {
    const std::wstring settingsFile = (m_home.Root() / "config.xml").wstring();
    struct Case {
        const char* name;
        bool settingsWritable;
    };
    for (const Case c : {Case{"writable", true}, Case{"unwritable", false}}) {
        std::filesystem::remove_all(m_home.Root() / "config.xml.saving");
        std::filesystem::remove(m_home.Root() / "config.xml");
        std::filesystem::remove(PathOf("groupuser.db"));
        if (!c.settingsWritable)
            std::filesystem::create_directory(m_home.Root() / "config.xml.saving");
        GetAppConfig().Unbind();
        GetAppConfig().Load(settingsFile.c_str(), true, false);
        GetAppConfig().SetValue(L"Other", L"1");

        CppSQLite3DB db;
        const CppSQLite3Exception error = ErrorOf([&] {
            db.OpenFile(PathOf("groupuser.db").c_str());
            db.RunQuery("create table t (a)");
        });
        CConfig onDisk;
        onDisk.Load(settingsFile.c_str(), true, false);
        if (c.settingsWritable) {
            EXPECT_EQ(error.ErrorCode(), 0) << c.name;
            EXPECT_EQ(onDisk.GetValue(L"DbCodecKeyText", L"").GetLength(), 32) << c.name;
            EXPECT_EQ(std::string(CStringA(onDisk.GetValue(L"DbCodecKeyText", L"")).GetString()), GetDbCodecKeyText());
        } else {
            EXPECT_EQ(error.ErrorCode(), CppSQLite3Exception::kWrapperError) << c.name;
            EXPECT_FALSE(db.IsOpen()) << c.name;
            EXPECT_FALSE(std::filesystem::exists(PathOf("groupuser.db"))) << "nothing keyed with a lost key";
        }
        db.CloseFile();
    }
    std::filesystem::remove_all(m_home.Root() / "config.xml.saving");
    GetAppConfig().Unbind();
}

}  // namespace
