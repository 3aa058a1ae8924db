/*
 * Keeps what the service knows between its users in SQLite, with one short prepared statement per
 * step: prepare, bind, step, then copy the rows into plain structs. The constructor creates the
 * tables and fills in demo data when the store looks new. Relations are rows with a direction, so
 * a change that concerns both sides takes two calls. Pending acts and waiting lines are queues
 * that are read and emptied in one call. The statements share one connection and commit singly
 * unless the caller groups them with Transaction.
 */
#include "devserver/SocialStore.h"

#include <chrono>

#include "devserver/AccountStore.h"
#include "devserver/SqlStatement.h"

namespace devserver {

SocialStore::SocialStore(const std::string& path) {
    m_db = OpenSqlDatabase(path);
    // One row per direction: the pair key is what lets SetRelation replace an existing row instead
    // of adding a second one.
    ExecSql(m_db,
            "CREATE TABLE IF NOT EXISTS relations ("
            " owner TEXT NOT NULL, buddy TEXT NOT NULL, word INTEGER NOT NULL, lut INTEGER NOT NULL,"
            " PRIMARY KEY (owner, buddy))");
    ExecSql(m_db,
            "CREATE TABLE IF NOT EXISTS contacts ("
            " owner TEXT NOT NULL, number TEXT NOT NULL, name TEXT NOT NULL, PRIMARY KEY (owner, number))");
    ExecSql(m_db, "CREATE TABLE IF NOT EXISTS rooms (room_id TEXT PRIMARY KEY, title TEXT NOT NULL)");
    // The joined column is a running number within the room that AddMember works out, not a time.
    ExecSql(m_db,
            "CREATE TABLE IF NOT EXISTS room_members ("
            " room_id TEXT NOT NULL, number TEXT NOT NULL, name TEXT NOT NULL, joined INTEGER NOT NULL,"
            " PRIMARY KEY (room_id, number))");
    ExecSql(m_db, "CREATE TABLE IF NOT EXISTS photos (user_id TEXT PRIMARY KEY, file_key TEXT NOT NULL)");
    // The seq column gives the order of arrival. AUTOINCREMENT keeps numbers rising even after
    // taken rows are deleted.
    ExecSql(
        m_db,
        "CREATE TABLE IF NOT EXISTS pending_acts ("
        " seq INTEGER PRIMARY KEY AUTOINCREMENT, recipient TEXT NOT NULL, sender TEXT NOT NULL, line TEXT NOT NULL)");
    ExecSql(m_db,
            "CREATE TABLE IF NOT EXISTS waiting_lines ("
            " seq INTEGER PRIMARY KEY AUTOINCREMENT, recipient TEXT NOT NULL, line TEXT NOT NULL)");
    // The whole row is the key, so relaying the same file to the same place again adds nothing.
    ExecSql(m_db,
            "CREATE TABLE IF NOT EXISTS shared_files ("
            " file_key TEXT NOT NULL, room TEXT NOT NULL, sender TEXT NOT NULL, peer TEXT NOT NULL,"
            " PRIMARY KEY (file_key, room, sender, peer))");
    // Seeds only when relations and rooms are both empty. A database that has lost all its
    // relations but still has a room is left as it is.
    SqlStatement count(m_db, "SELECT (SELECT COUNT(*) FROM relations) + (SELECT COUNT(*) FROM rooms)");
    if (count.Step() && count.Int(0) == 0)
        Seed();
}

SocialStore::~SocialStore() {
    sqlite3_close(m_db);
}

// Whole seconds from the system clock, so a clock that is set back can give a later change a
// smaller value.
std::int64_t SocialStore::Now() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Needs at least four demo accounts, as the indexes are not checked. Element 0 of an account
// serves as its key in every table, element 2 as its name in a room.
void SocialStore::Seed() {
    const auto& demo = AccountStore::DemoAccounts();
    const std::string a = demo[0][0], b = demo[1][0], c = demo[2][0], d = demo[3][0];
    // The bits add up to 0x001 + 0x002 + 0x040 + 0x020 = 0x063.
    const int friends = kRelationUser | kRelationPhone | kRelationFriend | kRelationIKnow;
    // Friends both ways, a friend one way (and the other side knowing it), and a user only in the phone book.
    SetRelation(a, b, friends);
    SetRelation(b, a, friends);
    SetRelation(a, c, friends);
    SetRelation(c, a, friends);
    SetRelation(b, d, kRelationUser | kRelationPhone | kRelationFriend);
    SetRelation(d, b, kRelationUser | kRelationPhone | kRelationIKnow);
    // No row is written for d towards a, so RelationOf(d, a) gives nullopt and OwnersKnowing(a)
    // returns b and c only.
    SetRelation(a, d, kRelationUser | kRelationPhone);
    AddContact(a, b, "서연");
    AddContact(a, c, "지호");
    AddContact(a, d, "하은");
    AddContact(a, "+821099990000", "엄마");
    AddContact(b, a, "민준");
    // Names belong to the owner's phone book: the same account d has another name in a's.
    AddContact(b, d, "하은 선배");
    AddContact(c, a, "민준");
    AddContact(d, b, "서연");
    CreateRoom("room-demo-1", "주말 등산");
    AddMember("room-demo-1", a, demo[0][2]);
    AddMember("room-demo-1", b, demo[1][2]);
    AddMember("room-demo-1", c, demo[2][2]);
    // Members come back in the order they are added, here b, d, a.
    CreateRoom("room-demo-2", "프로젝트 회의");
    AddMember("room-demo-2", b, demo[1][2]);
    AddMember("room-demo-2", d, demo[3][2]);
    AddMember("room-demo-2", a, demo[0][2]);
}

void SocialStore::AddPendingAct(const std::string& recipient, const std::string& sender, const std::string& line) {
    SqlStatement s(m_db, "INSERT INTO pending_acts (recipient, sender, line) VALUES (?1, ?2, ?3)");
    s.Bind(1, recipient).Bind(2, sender).Bind(3, line);
    s.Step();
}

// Returns the acts oldest first and removes them. If the DELETE throws, the caller gets nothing
// but the rows stay for a later call.
std::vector<std::pair<std::string, std::string>> SocialStore::TakePendingActs(const std::string& recipient) {
    std::vector<std::pair<std::string, std::string>> acts;
    {
        // The inner block finalizes the SELECT before the DELETE touches the same rows.
        SqlStatement s(m_db, "SELECT sender, line FROM pending_acts WHERE recipient = ?1 ORDER BY seq");
        s.Bind(1, recipient);
        while (s.Step())
            acts.emplace_back(s.Text(0), s.Text(1));
    }
    // Deletes by recipient, not by the rows just read, so no act may be added between the two
    // statements. The single I/O thread gives that within the service.
    SqlStatement erase(m_db, "DELETE FROM pending_acts WHERE recipient = ?1");
    erase.Bind(1, recipient);
    erase.Step();
    return acts;
}

void SocialStore::AddWaitingLine(const std::string& recipient, const std::string& line) {
    SqlStatement s(m_db, "INSERT INTO waiting_lines (recipient, line) VALUES (?1, ?2)");
    s.Bind(1, recipient).Bind(2, line);
    s.Step();
}

// Works like TakePendingActs, with the same read-then-delete order, but the lines carry no
// separate sender.
std::vector<std::string> SocialStore::TakeWaitingLines(const std::string& recipient) {
    std::vector<std::string> lines;
    {
        SqlStatement s(m_db, "SELECT line FROM waiting_lines WHERE recipient = ?1 ORDER BY seq");
        s.Bind(1, recipient);
        while (s.Step())
            lines.push_back(s.Text(0));
    }
    SqlStatement erase(m_db, "DELETE FROM waiting_lines WHERE recipient = ?1");
    erase.Bind(1, recipient);
    erase.Step();
    return lines;
}

// An empty room or peer is bound as empty text, not NULL, so it satisfies NOT NULL and compares
// equal when the same share is repeated.
void SocialStore::ShareFile(const std::string& fileKey, const FileShare& share) {
    SqlStatement s(m_db, "INSERT OR IGNORE INTO shared_files (file_key, room, sender, peer) VALUES (?1, ?2, ?3, ?4)");
    s.Bind(1, fileKey).Bind(2, share.room).Bind(3, share.sender).Bind(4, share.peer);
    s.Step();
}

// No order is asked for, so callers must not rely on one.
std::vector<FileShare> SocialStore::SharesOf(const std::string& fileKey) const {
    std::vector<FileShare> shares;
    SqlStatement s(m_db, "SELECT room, sender, peer FROM shared_files WHERE file_key = ?1");
    s.Bind(1, fileKey);
    while (s.Step())
        shares.push_back(FileShare{s.Text(0), s.Text(1), s.Text(2)});
    return shares;
}

// The body's calls on this store join the transaction because they use the same connection.
// Transactions do not nest: SQLite refuses a BEGIN inside another, so the body must not call
// Transaction again.
void SocialStore::Transaction(const std::function<void()>& body) {
    RunInTransaction(m_db, body);
}

// No row gives nullopt, which differs from a stored relation whose word is 0.
std::optional<Relation> SocialStore::RelationOf(const std::string& owner, const std::string& buddy) const {
    SqlStatement s(m_db, "SELECT buddy, word, lut FROM relations WHERE owner = ?1 AND buddy = ?2");
    s.Bind(1, owner).Bind(2, buddy);
    if (!s.Step())
        return std::nullopt;
    return Relation{s.Text(0), static_cast<int>(s.Int(1)), s.Int(2)};
}

std::vector<Relation> SocialStore::RelationsOf(const std::string& owner) const {
    SqlStatement s(m_db, "SELECT buddy, word, lut FROM relations WHERE owner = ?1 ORDER BY buddy");
    s.Bind(1, owner);
    std::vector<Relation> relations;
    while (s.Step())
        relations.push_back(Relation{s.Text(0), static_cast<int>(s.Int(1)), s.Int(2)});
    return relations;
}

// Looks at relations from the buddy's side, whatever their word holds, so owners that blocked or
// hid the buddy are included.
std::vector<std::string> SocialStore::OwnersKnowing(const std::string& buddy) const {
    SqlStatement s(m_db, "SELECT owner FROM relations WHERE buddy = ?1 ORDER BY owner");
    s.Bind(1, buddy);
    std::vector<std::string> owners;
    while (s.Step())
        owners.push_back(s.Text(0));
    return owners;
}

// Replaces the whole word rather than merging bits, and stamps a new time even if the word is the
// same. To block a friend stored as 0x063, pass 0x263; passing 0x200 alone would drop the friend
// bits.
void SocialStore::SetRelation(const std::string& owner, const std::string& buddy, int word) {
    SqlStatement s(m_db, "INSERT OR REPLACE INTO relations (owner, buddy, word, lut) VALUES (?1, ?2, ?3, ?4)");
    s.Bind(1, owner).Bind(2, buddy).Bind(3, static_cast<std::int64_t>(word)).Bind(4, Now());
    s.Step();
}

// Removes one direction only; the buddy's own row towards the owner stays. Removing a missing
// relation does nothing.
void SocialStore::RemoveRelation(const std::string& owner, const std::string& buddy) {
    SqlStatement s(m_db, "DELETE FROM relations WHERE owner = ?1 AND buddy = ?2");
    s.Bind(1, owner).Bind(2, buddy);
    s.Step();
}

std::vector<Contact> SocialStore::ContactsOf(const std::string& owner) const {
    SqlStatement s(m_db, "SELECT number, name FROM contacts WHERE owner = ?1 ORDER BY number");
    s.Bind(1, owner);
    std::vector<Contact> contacts;
    while (s.Step())
        contacts.push_back(Contact{s.Text(0), s.Text(1)});
    return contacts;
}

// Adding a number the owner already has overwrites its name, so this also renames.
void SocialStore::AddContact(const std::string& owner, const std::string& number, const std::string& name) {
    SqlStatement s(m_db, "INSERT OR REPLACE INTO contacts (owner, number, name) VALUES (?1, ?2, ?3)");
    s.Bind(1, owner).Bind(2, number).Bind(3, name);
    s.Step();
}

bool SocialStore::RoomExists(const std::string& room) const {
    SqlStatement s(m_db, "SELECT 1 FROM rooms WHERE room_id = ?1");
    s.Bind(1, room);
    return s.Step();
}

// An existing room keeps its title; SetRoomTitle is the way to change it.
void SocialStore::CreateRoom(const std::string& room, const std::string& title) {
    SqlStatement s(m_db, "INSERT OR IGNORE INTO rooms (room_id, title) VALUES (?1, ?2)");
    s.Bind(1, room).Bind(2, title);
    s.Step();
}

// No foreign key ties the tables together, so the members are deleted explicitly. The two deletes
// are atomic only inside Transaction.
void SocialStore::DeleteRoom(const std::string& room) {
    SqlStatement members(m_db, "DELETE FROM room_members WHERE room_id = ?1");
    members.Bind(1, room);
    members.Step();
    SqlStatement s(m_db, "DELETE FROM rooms WHERE room_id = ?1");
    s.Bind(1, room);
    s.Step();
}

// An unknown room also gives an empty title; RoomExists tells the two apart.
std::string SocialStore::RoomTitle(const std::string& room) const {
    SqlStatement s(m_db, "SELECT title FROM rooms WHERE room_id = ?1");
    s.Bind(1, room);
    return s.Step() ? s.Text(0) : std::string();
}

// An unknown room matches no row and is not created.
void SocialStore::SetRoomTitle(const std::string& room, const std::string& title) {
    SqlStatement s(m_db, "UPDATE rooms SET title = ?2 WHERE room_id = ?1");
    s.Bind(1, room).Bind(2, title);
    s.Step();
}

std::vector<Member> SocialStore::MembersOf(const std::string& room) const {
    SqlStatement s(m_db, "SELECT number, name FROM room_members WHERE room_id = ?1 ORDER BY joined, rowid");
    s.Bind(1, room);
    std::vector<Member> members;
    while (s.Step())
        members.push_back(Member{s.Text(0), s.Text(1)});
    return members;
}

bool SocialStore::IsMember(const std::string& room, const std::string& number) const {
    SqlStatement s(m_db, "SELECT 1 FROM room_members WHERE room_id = ?1 AND number = ?2");
    s.Bind(1, room).Bind(2, number);
    return s.Step();
}

// Adding someone who is already in the room changes neither their name nor their place in the
// order.
void SocialStore::AddMember(const std::string& room, const std::string& number, const std::string& name) {
    // The next number is the room's highest plus one: an empty room gives -1 + 1 = 0, and members
    // at 0, 1 and 2 give 3. A gap left by someone in the middle is not refilled, so newcomers sort
    // last.
    SqlStatement s(m_db,
                   "INSERT OR IGNORE INTO room_members (room_id, number, name, joined)"
                   " VALUES (?1, ?2, ?3, COALESCE((SELECT MAX(joined) FROM room_members WHERE room_id = ?1), -1) + 1)");
    s.Bind(1, room).Bind(2, number).Bind(3, name);
    s.Step();
}

// The room itself stays, even when its last member goes.
void SocialStore::RemoveMember(const std::string& room, const std::string& number) {
    SqlStatement s(m_db, "DELETE FROM room_members WHERE room_id = ?1 AND number = ?2");
    s.Bind(1, room).Bind(2, number);
    s.Step();
}

// Sorted by room id, not by when the user joined.
std::vector<std::string> SocialStore::RoomsOf(const std::string& number) const {
    SqlStatement s(m_db, "SELECT room_id FROM room_members WHERE number = ?1 ORDER BY room_id");
    s.Bind(1, number);
    std::vector<std::string> rooms;
    while (s.Step())
        rooms.push_back(s.Text(0));
    return rooms;
}

std::string SocialStore::PhotoOf(const std::string& user) const {
    SqlStatement s(m_db, "SELECT file_key FROM photos WHERE user_id = ?1");
    s.Bind(1, user);
    return s.Step() ? s.Text(0) : std::string();
}

// Replaces only the stored key; no file is touched here.
void SocialStore::SetPhoto(const std::string& user, const std::string& fileKey) {
    SqlStatement s(m_db, "INSERT OR REPLACE INTO photos (user_id, file_key) VALUES (?1, ?2)");
    s.Bind(1, user).Bind(2, fileKey);
    s.Step();
}

}  // namespace devserver
