// The per-user database of the user's own friend groups ("groupuser.db"): the group names and which friend belongs
// to which group. Only the main view holds it; the friend list reads it, the group commands write it. Every value is
// bound to the statement, never written into its text, so any name works. Failures are thrown as
// CppSQLite3Exception; a closed database throws "Database not open".
#pragma once

#include <string>
#include <vector>

#include "core/CppSQLite3DB.h"
#include "platform/base/String.h"

class CGroupDatabase {
public:
    // The schema texts, stored by SQLite in the file and so part of its format.
    static const char* const kSchema[4];
    // Every membership row (group name, member) in the table's order.
    static const char kAllMemberships[];

    CGroupDatabase();

    // Keys the page codec for the account and opens the file (created when absent). A file made with the key of
    // earlier versions, which came from the user id alone, is opened with that key once and rewritten under the
    // current one. Throws when the file opens with neither key.
    void Open(const std::string& utf8Path, const CString& userId);
    enum class OpenResult { Opened, SetAside, Failed };
    // Open, except that a file that is no database under either key (its key was lost, or it is damaged) is never
    // written over: it is renamed to "<name>.unreadable" (then "-2", "-3" and on, never over an earlier one) and a
    // new database is opened in its place; *asideName receives the new name. Failed when the file could not be
    // opened for another reason, or could not be moved aside: the database then stays closed and the file untouched.
    OpenResult OpenOrSetAside(const std::string& utf8Path, const CString& userId, std::string* asideName = nullptr);
    void Close();
    bool IsOpen() const { return m_db.IsOpen(); }

    bool TableExists(const char* table);
    int GroupCount();
    // The group names in the database's row order.
    std::vector<std::wstring> GroupNames();
    // The names (as stored, UTF-8) of the groups the friend belongs to.
    std::vector<std::string> GroupsOfMember(const std::wstring& key);
    // Creates the tables and triggers first when the group table is missing. A taken name throws code 19.
    void CreateGroup(const std::wstring& name);
    void RenameGroup(const std::wstring& newName, const std::wstring& oldName);
    void DeleteGroup(const std::wstring& name);
    void RemoveMember(const std::wstring& group, const std::wstring& key);
    // Adds the membership unless it exists; true when a row was added.
    bool CopyMember(const std::wstring& group, const std::wstring& key);

    // The key text of the current and of the old derivation, for the page codec.
    static CString CurrentKeyText(const CString& userId);
    static CString LegacyKeyText(const CString& userId) { return userId; }

    CppSQLite3DB& Db() { return m_db; }

private:
    void OpenWithKey(const std::string& utf8Path, const CString& keyText);
    void Rekey(const std::string& utf8Path, const CString& userId);

    CppSQLite3DB m_db;
};
