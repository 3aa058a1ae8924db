/*
 * Keeps friend groups in an SQLite file whose pages are encoded with a key made from the account's
 * id and an install secret. Opening tries the current key, then the old one, and a file that only
 * the old key reads is copied into a new file before any other work. Readers and writers share one
 * connection, so a successful open must come first. Names are UTF-16 in most callers' arguments
 * and UTF-8 in the file. Two triggers keep the membership rows in step when a group is renamed or
 * deleted.
 */
#include "mainwnd/GroupDatabase.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <utility>

#include "core/DbCodec.h"
#include "core/TextConversions.h"

namespace {

// A statement that meets another connection's lock keeps retrying for up to 60 seconds before it
// fails as busy.
constexpr int kBusyTimeoutMs = 60000;

const char kTableExists[] = "select count(*) from sqlite_master where type='table' and name=?";
const char kGroupCount[] = "select count(*) from group_table;";
const char kAllGroups[] = "select * from group_table";
const char kGroupsOfMember[] = "SELECT * FROM group_member WHERE member = ?";
const char kInsertGroup[] = "INSERT INTO group_table (groupName) VALUES (?)";
const char kRenameGroup[] = "UPDATE group_table SET groupName = ? WHERE groupName = ?;";
const char kDeleteGroup[] = "DELETE FROM group_table WHERE groupName = ?;";
const char kRemoveMember[] = "DELETE FROM group_member WHERE groupName = ? AND member = ?;";
const char kIsMember[] = "SELECT COUNT(*) FROM group_member WHERE groupName = ? AND member = ?";
const char kInsertMember[] = "INSERT INTO group_member (groupName, member) VALUES (?, ?)";

// Reads one page of the file, so a wrong key shows at once rather than at the first real statement.
void Probe(CppSQLite3DB& db) {
    db.execScalar("select count(*) from sqlite_master");
}

}  // namespace

const char CGroupDatabase::kAllMemberships[] = "select groupName, member from group_member";

// The order matters: both triggers are attached to group_table, so that table must exist before
// them. The triggers carry a rename or delete over to group_member, which has no foreign key of
// its own and no unique constraint.
const char* const CGroupDatabase::kSchema[4] = {
    "CREATE TABLE group_table (groupName VARCHAR(50) PRIMARY KEY)",
    "CREATE TABLE group_member (groupName VARCHAR(50), member VARCHAR(50))",
    "CREATE TRIGGER group_update_trigger UPDATE OF groupName ON group_table \t\t\t\t\t\t\t\t   BEGIN "
    "\t\t\t\t\t\t\t\t   UPDATE group_member SET groupName = new.groupName WHERE groupName = old.groupName; "
    "\t\t\t\t\t\t\t   END;",
    "CREATE TRIGGER group_delete_trigger \t\t\t\t\t\t\t\t\tBEFORE DELETE ON group_table "
    "\t\t\t\t\t\t\t\t\tFOR EACH ROW BEGIN \t\t\t\t\t\t\t\t\tDELETE FROM group_member WHERE "
    "group_member.groupName = OLD.groupName; \t\t\t\t\t\t\t\tEND;",
};

CGroupDatabase::CGroupDatabase() {
    m_db.setBusyTimeout(kBusyTimeoutMs);
}

CString CGroupDatabase::CurrentKeyText(const CString& userId) {
    // The install's own secret joins the id, so the key cannot be rebuilt from the id alone.
    return userId + L"\x1F" + CString(Utf8ToWide(GetDbCodecKeyText()).c_str());
}

// The key is set before the open, and SetDbCodecKey takes no database, so the connection must be
// opened right after its own key. Opening alone does not prove the key, hence the probe. When it
// fails the connection is closed again, so the caller can retry with another key or find it
// closed.
void CGroupDatabase::OpenWithKey(const std::string& utf8Path, const CString& keyText) {
    SetDbCodecKey(keyText);
    m_db.open(utf8Path.c_str());
    try {
        Probe(m_db);
    } catch (const CppSQLite3Exception&) {
        m_db.close();
        throw;
    }
}

// The first failure is swallowed whatever its cause, so an exception that leaves here comes from
// the old key's attempt or from the rewrite. A new file already succeeds with the current key and
// never reaches the second attempt.
void CGroupDatabase::Open(const std::string& utf8Path, const CString& userId) {
    Close();
    try {
        OpenWithKey(utf8Path, CurrentKeyText(userId));
        return;
    } catch (const CppSQLite3Exception&) {
    }
    OpenWithKey(utf8Path, LegacyKeyText(userId));
    Rekey(utf8Path, userId);
}

CGroupDatabase::OpenResult CGroupDatabase::OpenOrSetAside(const std::string& utf8Path, const CString& userId,
                                                          std::string* asideName) {
    int code = 0;
    try {
        Open(utf8Path, userId);
        return OpenResult::Opened;
    } catch (const CppSQLite3Exception& e) {
        code = e.ErrorCode();
    }
    const std::filesystem::path path(utf8Path);
    std::error_code error;
    // Only "not a database" and "corrupt" justify moving the file. A lock, a full disk or a failed
    // rewrite gives another code and leaves it in its place.
    if ((code != SQLITE_NOTADB && code != SQLITE_CORRUPT) || !std::filesystem::is_regular_file(path, error))
        return OpenResult::Failed;
    std::filesystem::path aside = path.string() + ".unreadable";
    // With ".unreadable" and ".unreadable-2" taken, n=2 tries "-2", n=3 tries "-3", and the loop
    // ends because that name is free. The last name tried is "-999", so the check after the loop
    // is what stops the rename from replacing it.
    for (int n = 2; std::filesystem::exists(aside, error) && n < 1000; ++n)
        aside = path.string() + ".unreadable-" + std::to_string(n);
    if (std::filesystem::exists(aside, error))
        return OpenResult::Failed;
    std::filesystem::rename(path, aside, error);
    if (error)
        return OpenResult::Failed;
    if (asideName)
        *asideName = aside.filename().string();
    try {
        Open(utf8Path, userId);
    } catch (const CppSQLite3Exception&) {
        return OpenResult::Failed;
    }
    return OpenResult::SetAside;
}

void CGroupDatabase::Rekey(const std::string& utf8Path, const CString& userId) {
    // Read everything under the old key, write it to a new file under the current key, then replace the old file.
    std::vector<std::string> groups;
    std::vector<std::pair<std::string, std::string>> members;
    // Either table may be missing, for instance in a file where no group was ever created, and
    // selecting from a missing table would throw.
    const bool hasGroups = m_db.tableExists("group_table");
    const bool hasMembers = m_db.tableExists("group_member");
    if (hasGroups) {
        for (CppSQLite3Query q = m_db.execQuery(kAllGroups); !q.eof(); q.nextRow())
            groups.emplace_back(q.fieldValue(0));
    }
    if (hasMembers) {
        for (CppSQLite3Query q = m_db.execQuery(kAllMemberships); !q.eof(); q.nextRow())
            members.emplace_back(q.fieldValue(0), q.fieldValue(1));
    }
    // The rows are now in memory. The old connection must be closed before the key changes below
    // and before its file is replaced.
    m_db.close();

    const std::string temp = utf8Path + ".rekey";
    // A rewrite that was interrupted can leave its temporary file behind, and creating the tables
    // in it again would fail.
    std::remove(temp.c_str());
    {
        CppSQLite3DB out;
        SetDbCodecKey(CurrentKeyText(userId));
        out.open(temp.c_str());
        // Inserting rows fires neither trigger, so the whole schema can go in before the data. A
        // source with neither table gives an empty file, and CreateGroup makes the tables later.
        if (hasGroups || hasMembers) {
            for (const char* schema : kSchema)
                out.execQuery(schema);
        }
        for (const std::string& name : groups)
            out.execQuery(kInsertGroup, {name});
        for (const auto& [group, member] : members)
            out.execQuery(kInsertMember, {group, member});
        // Closed before the rename so that the file is complete and no longer held. If anything
        // above throws, the old file is still in place, unchanged, under the old key.
        out.close();
    }
    std::error_code error;
    std::filesystem::rename(temp, utf8Path, error);
    if (error) {
        std::remove(temp.c_str());
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, "Unable to replace the database");
    }
    OpenWithKey(utf8Path, CurrentKeyText(userId));
}

void CGroupDatabase::Close() {
    m_db.close();
}

bool CGroupDatabase::TableExists(const char* table) {
    return m_db.execScalar(kTableExists, {table}) > 0;
}

int CGroupDatabase::GroupCount() {
    return m_db.execScalar(kGroupCount);
}

std::vector<std::wstring> CGroupDatabase::GroupNames() {
    std::vector<std::wstring> names;
    for (CppSQLite3Query q = m_db.execQuery(kAllGroups); !q.eof(); q.nextRow())
        names.push_back(Utf8ToWide(q.fieldValue(0)));
    return names;
}

// Column 0 of group_member is the group's name. A friend in no group gives an empty list.
std::vector<std::string> CGroupDatabase::GroupsOfMember(const std::wstring& key) {
    std::vector<std::string> names;
    for (CppSQLite3Query q = m_db.execQuery(kGroupsOfMember, {WideToUtf8(key)}); !q.eof(); q.nextRow())
        names.emplace_back(q.fieldValue(0));
    return names;
}

void CGroupDatabase::CreateGroup(const std::wstring& name) {
    if (!TableExists("group_table")) {
        for (const char* schema : kSchema)
            m_db.execQuery(schema);
    }
    m_db.execQuery(kInsertGroup, {WideToUtf8(name)});
}

// The update trigger moves the memberships to the new name. An unknown old name changes nothing,
// and a new name that another group has breaks the primary key and throws.
void CGroupDatabase::RenameGroup(const std::wstring& newName, const std::wstring& oldName) {
    m_db.execQuery(kRenameGroup, {WideToUtf8(newName), WideToUtf8(oldName)});
}

void CGroupDatabase::DeleteGroup(const std::wstring& name) {
    m_db.execQuery(kDeleteGroup, {WideToUtf8(name)});
}

void CGroupDatabase::RemoveMember(const std::wstring& group, const std::wstring& key) {
    m_db.execQuery(kRemoveMember, {WideToUtf8(group), WideToUtf8(key)});
}

// The lookup is what prevents duplicates, since the table itself would accept the same pair twice.
// The group's own existence is not checked.
bool CGroupDatabase::CopyMember(const std::wstring& group, const std::wstring& key) {
    const std::string g = WideToUtf8(group), k = WideToUtf8(key);
    if (m_db.execScalar(kIsMember, {g, k}) != 0)
        return false;
    m_db.execQuery(kInsertMember, {g, k});
    return true;
}
