// The group database: the schema texts as stored on first create, the group commands' statements with names that
// hold apostrophes and quotes, duplicate names, rename and delete through the triggers, a closed database, the
// enciphered file, and the one-time re-keying of a file made with the old key.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "core/DbCodec.h"
#include "core/TextConversions.h"
#include "mainwnd/GroupDatabase.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempHome.h"

namespace {

// The account whose id opens the database in these tests; the old key text is derived from the
// same id.
const CString kUser = L"01012345678";

// Runs fn and turns a thrown CppSQLite3Exception into its code, so that 0 means nothing was
// thrown. An exception of another type passes through and fails the test.
template <typename Fn>
int ErrorCodeOf(Fn fn) {
    try {
        fn();
    } catch (const CppSQLite3Exception& e) {
        return e.ErrorCode();
    }
    return 0;
}

class GroupDatabaseTest : public ::testing::Test {
protected:
    // The connection is closed before the codec key goes. The key is set and cleared without
    // naming a database, so one left behind could reach the next test.
    void TearDown() override {
        db.Close();
        DbCodecClearKey();
    }
    std::string Path() const { return (home.Root() / "groupuser.db").string(); }
    // Reads group_member directly, so the tests see the rows the triggers left. The sorting makes
    // the result independent of insertion order.
    std::vector<std::string> MembersOf(const char* group) {
        std::vector<std::string> out;
        for (CppSQLite3Query q =
                 db.Db().execQuery("select member from group_member where groupName = ? order by 1", {group});
             !q.eof(); q.nextRow())
            out.emplace_back(q.fieldValue(0));
        return out;
    }

    // Declared before db, so that db is destroyed first.
    TempHome home;
    CGroupDatabase db;
};

TEST_F(GroupDatabaseTest, FirstGroupCreatesTheExactSchemaThenOnlyInserts) {
    db.Open(Path(), kUser);
    // Opening creates no tables; the first CreateGroup does.
    EXPECT_FALSE(db.TableExists("group_table"));
    db.CreateGroup(L"가족");
    std::vector<std::string> stored;
    // The rowid order is the order of creation. Four statements give five rows because the index
    // of the first table takes row 1, which puts kSchema[1] at row 2 and the two triggers at rows
    // 3 and 4.
    for (CppSQLite3Query q = db.Db().execQuery("select sql from sqlite_master order by rowid"); !q.eof(); q.nextRow())
        stored.emplace_back(q.fieldValue(0));
    ASSERT_EQ(stored.size(), 5u);  // the primary key's index has no text
    EXPECT_EQ(stored[0], CGroupDatabase::kSchema[0]);
    EXPECT_EQ(stored[2], CGroupDatabase::kSchema[1]);
    // SQLite keeps a statement's text without its closing semicolon.
    auto withoutSemicolon = [](std::string text) { return text.substr(0, text.size() - 1); };
    EXPECT_EQ(stored[3], withoutSemicolon(CGroupDatabase::kSchema[2]));
    EXPECT_EQ(stored[4], withoutSemicolon(CGroupDatabase::kSchema[3]));
    // Comparing with kSchema alone would still pass if its whitespace changed. The counts, 23 and
    // 35 tabs, pin the stored text itself.
    EXPECT_EQ(std::count(stored[3].begin(), stored[3].end(), '\t'), 8 + 8 + 7);
    EXPECT_EQ(std::count(stored[4].begin(), stored[4].end(), '\t'), 9 + 9 + 9 + 8);

    db.CreateGroup(L"회사");
    EXPECT_EQ(db.GroupCount(), 2);
    EXPECT_EQ(db.GroupNames(), (std::vector<std::wstring>{L"가족", L"회사"}));
}

TEST_F(GroupDatabaseTest, GroupCommandsBindEveryValue) {
    db.Open(Path(), kUser);
    // Pasted into a statement, this name would end the string literal and drop the member table.
    // Bound as a value it stays an ordinary name, and the last check of the test finds the table
    // still there.
    const std::wstring odd = L"Bob's \"best\" friends'); DROP TABLE group_member; --";
    db.CreateGroup(odd);
    db.CreateGroup(L"Work");
    db.CreateGroup(L"work");  // names differ by case
    EXPECT_EQ(ErrorCodeOf([&] { db.CreateGroup(L"Work"); }), SQLITE_CONSTRAINT);
    // The new name comes first: this tries to turn Work into the existing work. The failed
    // statement leaves both groups, as the list of names at the end shows.
    EXPECT_EQ(ErrorCodeOf([&] { db.RenameGroup(L"work", L"Work"); }), SQLITE_CONSTRAINT);

    // The result tells whether a row was added, so a repeated copy gives false and throws nothing.
    EXPECT_TRUE(db.CopyMember(odd, L"o'neil"));
    EXPECT_FALSE(db.CopyMember(odd, L"o'neil"));  // no second row
    EXPECT_TRUE(db.CopyMember(odd, L"01023456789"));
    EXPECT_TRUE(db.CopyMember(L"Work", L"o'neil"));
    EXPECT_EQ(db.GroupsOfMember(L"o'neil"), (std::vector<std::string>{WideToUtf8(odd), "Work"}));

    // Rename moves the memberships; delete removes them, but no other group's.
    db.RenameGroup(L"친구's", odd);
    // The digits sort before the letter, hence the number comes first although it was copied
    // second.
    EXPECT_EQ(MembersOf("친구's"), (std::vector<std::string>{"01023456789", "o'neil"}));
    EXPECT_TRUE(MembersOf(WideToUtf8(odd).c_str()).empty());
    db.RemoveMember(L"친구's", L"o'neil");
    EXPECT_EQ(MembersOf("친구's"), (std::vector<std::string>{"01023456789"}));
    // o'neil was already taken out of this group, so the delete removes the number's row. The row
    // of o'neil in Work has to survive both steps.
    db.DeleteGroup(L"친구's");
    EXPECT_TRUE(MembersOf("친구's").empty());
    EXPECT_EQ(MembersOf("Work"), (std::vector<std::string>{"o'neil"}));
    EXPECT_EQ(db.GroupNames(), (std::vector<std::wstring>{L"Work", L"work"}));
    EXPECT_TRUE(db.TableExists("group_member"));
}

// The fixture's db is never opened here. The code is the wrapper's own, and both writing and
// reading statements give it.
TEST_F(GroupDatabaseTest, AClosedDatabaseRefusesEveryStatement) {
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(ErrorCodeOf([&] { db.CreateGroup(L"a"); }), CppSQLite3Exception::kWrapperError);
    EXPECT_EQ(ErrorCodeOf([&] { db.CopyMember(L"a", L"b"); }), CppSQLite3Exception::kWrapperError);
    EXPECT_EQ(ErrorCodeOf([&] { db.GroupNames(); }), CppSQLite3Exception::kWrapperError);
}

TEST_F(GroupDatabaseTest, TheFileIsUnreadableWithoutTheKey) {
    db.Open(Path(), kUser);
    db.CreateGroup(L"secretgroupname");
    // Closed first, so that the bytes read next are the finished file.
    db.Close();
    const std::string bytes = vorbel_test::ReadAll(Path());
    EXPECT_EQ(bytes.find("secretgroupname"), std::string::npos);
    // A plain database file begins with this text, so its absence shows that the first page is
    // enciphered too.
    EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);

    sqlite3* plain = nullptr;
    // SQLite reads the header only when a statement needs it, so the open succeeds even on
    // enciphered bytes and the failure comes from the select.
    ASSERT_EQ(sqlite3_open_v2(Path().c_str(), &plain, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_NE(sqlite3_exec(plain, "select * from group_table", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(plain);

    // Another account's key (or the id alone) does not open it either.
    CGroupDatabase other;
    EXPECT_NE(ErrorCodeOf([&] { other.Open(Path(), L"01099999999"); }), 0);
    EXPECT_FALSE(other.IsOpen());
}

TEST_F(GroupDatabaseTest, AFileMadeWithTheOldKeyIsOpenedOnceAndReKeyed) {
    {
        // The old derivation: the user id alone.
        CppSQLite3DB old;
        // The key has to be set before the open, since the connection is given no key of its own.
        SetDbCodecKey(CGroupDatabase::LegacyKeyText(kUser));
        old.open(Path().c_str());
        // The full schema is needed, triggers included, because the rename further down relies on
        // them to move the member.
        for (const char* schema : CGroupDatabase::kSchema)
            old.execQuery(schema);
        old.execQuery("INSERT INTO group_table (groupName) VALUES (?)", {"동창"});
        old.execQuery("INSERT INTO group_member (groupName, member) VALUES (?, ?)", {"동창", "01034567890"});
        old.close();
    }
    db.Open(Path(), kUser);
    EXPECT_EQ(db.GroupNames(), (std::vector<std::wstring>{L"동창"}));
    EXPECT_EQ(db.GroupsOfMember(L"01034567890"), (std::vector<std::string>{"동창"}));
    db.RenameGroup(L"동기", L"동창");  // the triggers came along
    EXPECT_EQ(db.GroupsOfMember(L"01034567890"), (std::vector<std::string>{"동기"}));
    db.Close();
    // No working file of the re-keying may remain beside the database.
    EXPECT_FALSE(std::filesystem::exists(Path() + ".rekey"));

    // Now only the current key opens it.
    CppSQLite3DB old;
    SetDbCodecKey(CGroupDatabase::LegacyKeyText(kUser));
    // The open is expected to pass; the wrong key shows at the first statement that reads a page.
    old.open(Path().c_str());
    EXPECT_NE(ErrorCodeOf([&] { old.execScalar("select count(*) from sqlite_master"); }), 0);
    old.close();
    // Open has to set the current key itself, because the old one was the last to be set.
    db.Open(Path(), kUser);
    EXPECT_EQ(db.GroupNames(), (std::vector<std::wstring>{L"동기"}));
}

// A plain Open reports the failure and leaves the file byte for byte as it was; moving it away is
// left to OpenOrSetAside.
TEST_F(GroupDatabaseTest, AFileThatIsNoDatabaseStaysClosed) {
    vorbel_test::WriteAll(Path(), std::string(4096, 'x'));
    EXPECT_NE(ErrorCodeOf([&] { db.Open(Path(), kUser); }), 0);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(vorbel_test::ReadAll(Path()), std::string(4096, 'x'));  // nothing lost
}

TEST_F(GroupDatabaseTest, AnUnreadableFileIsSetAsideNeverWrittenOver) {
    const std::string damaged(4096, 'x');
    vorbel_test::WriteAll(Path(), damaged);
    // The first choice of name is taken, so the damaged file has to go to the next one, with -2 at
    // its end, and the earlier file keeps its content.
    vorbel_test::WriteAll(Path() + ".unreadable", "set aside by an earlier run");
    std::string aside;
    EXPECT_EQ(db.OpenOrSetAside(Path(), kUser, &aside), CGroupDatabase::OpenResult::SetAside);
    // The caller gets the bare file name, without the folder.
    EXPECT_EQ(aside, "groupuser.db.unreadable-2");
    EXPECT_EQ(vorbel_test::ReadAll(Path() + ".unreadable-2"), damaged);
    EXPECT_EQ(vorbel_test::ReadAll(Path() + ".unreadable"), "set aside by an earlier run");
    ASSERT_TRUE(db.IsOpen()) << "a new database takes its place";
    db.CreateGroup(L"가족");
    db.Close();
    // The second run finds the new database and opens it normally, with the group made before the
    // close.
    EXPECT_EQ(db.OpenOrSetAside(Path(), kUser, &aside), CGroupDatabase::OpenResult::Opened);
    EXPECT_EQ(db.GroupNames(), std::vector<std::wstring>{L"가족"});
}

}  // namespace
