// What the service knows between its users, in SQLite beside the accounts: each user's relation to every other user
// it knows (a relation word in the layout the server's friend lines use), each user's phone book (the contact list),
// the group rooms with their titles and members, the file key of each user's profile photo, and where each chat file
// was relayed to. A fresh data folder
// starts with demo relations both ways, phone books and two group rooms.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

struct sqlite3;

namespace devserver {

// Bits of a relation word (owner towards buddy), as the server's friend list and relation lines carry them.
constexpr int kRelationUser = 0x001;      // the buddy uses the service
constexpr int kRelationPhone = 0x002;     // the buddy's key is a phone number
constexpr int kRelationIKnow = 0x020;     // the buddy has the owner in its friends
constexpr int kRelationFriend = 0x040;    // in the owner's friend list
constexpr int kRelationFavorite = 0x100;  // favourite
constexpr int kRelationBlocked = 0x200;   // blocked
constexpr int kRelationHidden = 0x800;    // hidden

struct Relation {
    std::string buddy;
    int word = 0;
    std::int64_t lut = 0;  // when the relation last changed (seconds, fits 32 bits)
};

struct Contact {
    std::string number;
    std::string name;  // UTF-8, as the phone book holds it
};

struct Member {
    std::string number;
    std::string name;  // UTF-8
};

// A chat file relayed in a message: to the members of a group room, or between the sender and the peer of a
// one-to-one room (room empty).
struct FileShare {
    std::string room;
    std::string sender;
    std::string peer;
};

class SocialStore {
public:
    // Opens the database file (creating the tables, and the demo data when they are empty); an empty path keeps it
    // in memory. Throws on failure.
    explicit SocialStore(const std::string& path);
    ~SocialStore();
    SocialStore(const SocialStore&) = delete;
    SocialStore& operator=(const SocialStore&) = delete;

    std::optional<Relation> RelationOf(const std::string& owner, const std::string& buddy) const;
    std::vector<Relation> RelationsOf(const std::string& owner) const;
    // The owners that have a relation to the buddy.
    std::vector<std::string> OwnersKnowing(const std::string& buddy) const;
    void SetRelation(const std::string& owner, const std::string& buddy, int word);
    void RemoveRelation(const std::string& owner, const std::string& buddy);

    std::vector<Contact> ContactsOf(const std::string& owner) const;
    void AddContact(const std::string& owner, const std::string& number, const std::string& name);

    bool RoomExists(const std::string& room) const;
    void CreateRoom(const std::string& room, const std::string& title);
    void DeleteRoom(const std::string& room);
    std::string RoomTitle(const std::string& room) const;
    void SetRoomTitle(const std::string& room, const std::string& title);
    // In order of joining.
    std::vector<Member> MembersOf(const std::string& room) const;
    bool IsMember(const std::string& room, const std::string& number) const;
    void AddMember(const std::string& room, const std::string& number, const std::string& name);
    void RemoveMember(const std::string& room, const std::string& number);
    std::vector<std::string> RoomsOf(const std::string& number) const;

    // The file key of the user's profile photo on the file server; empty when none.
    std::string PhotoOf(const std::string& user) const;
    void SetPhoto(const std::string& user, const std::string& fileKey);

    // The rooms and one-to-one pairs a chat file key was relayed to.
    void ShareFile(const std::string& fileKey, const FileShare& share);
    std::vector<FileShare> SharesOf(const std::string& fileKey) const;

    // Lines a user acts on the recipient's behalf once the recipient fetches its room list (messages that waited
    // for the recipient's login). Taken lines are gone.
    void AddPendingAct(const std::string& recipient, const std::string& sender, const std::string& line);
    std::vector<std::pair<std::string, std::string>> TakePendingActs(const std::string& recipient);
    // Message lines relayed while their recipient had no connection, kept as they were relayed, oldest first,
    // until the recipient's next login takes them. Taken lines are gone.
    void AddWaitingLine(const std::string& recipient, const std::string& line);
    std::vector<std::string> TakeWaitingLines(const std::string& recipient);
    // Runs the body in one transaction; rolled back when it throws.
    void Transaction(const std::function<void()>& body);

    static std::int64_t Now();

private:
    void Seed();

    sqlite3* m_db = nullptr;
};

}  // namespace devserver
