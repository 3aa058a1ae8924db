/*
 * Routes the text lines of chat users to each other's connections and answers contact list and web
 * requests from the same accounts and social store. OnLine splits a line at its colons and picks a
 * handler by the first letter; the handler checks membership or accounts, updates the store and
 * relays a rebuilt line. SendTo reaches only devices logged in now, while SendOrKeep stores a chat
 * message for an absent user until a room list request triggers its delivery. Files named in
 * relayed messages are recorded as shares, and those shares later decide who may fetch them.
 * Search depends on a web session made by WebLogin.
 */
#include "devserver/Switchboard.h"

#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <memory>

#include "devserver/ChatMedia.h"
#include "devserver/Codec.h"
#include "devserver/MessagingConnection.h"
#include "devserver/Service.h"

namespace devserver {

namespace {

// Empty fields are kept, so indexes match positions in the line: "a::b" gives "a", "" and "b".
// Empty text gives one empty part, never an empty list.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// Reads a missing field as empty, so handlers can test optional fields without checking the count
// first.
std::string At(const std::vector<std::string>& parts, std::size_t i) {
    return i < parts.size() ? parts[i] : std::string();
}

// The text after the n-th ":" of the line; empty when it has fewer.
std::string After(const std::string& line, int n) {
    // Used for text that may hold colons itself, which Split would cut apart. For "M:5:12:T:a:b"
    // and n = 3 the result is "T:a:b".
    std::size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        pos = line.find(':', pos);
        if (pos == std::string::npos)
            return std::string();
        ++pos;
    }
    return line.substr(pos);
}

// The members of a "B" or "I" line as the client writes them: "stamp_number", then "name,number" pieces where
// each field holds one member's name and the next member's number.
std::vector<Member> ParseMembers(const std::vector<std::string>& fields, std::string& stamp) {
    // Traced for "B:r:10_1:Ann,2:Bob,3:Cy": field 2 gives stamp 10 and number 1, and field 3 gives
    // the name Ann and the pending number 2. "Bob,3" then completes member 2 and leaves 3 pending,
    // which "Cy" completes.
    auto first = Split(At(fields, 2), '_');
    stamp = At(first, 0);
    auto pair = Split(At(fields, 3), ',');
    std::vector<Member> members{{At(first, 1), At(pair, 0)}};
    std::string pending = At(pair, 1);
    for (std::size_t i = 4; i < fields.size(); ++i) {
        auto piece = Split(fields[i], ',');
        members.push_back(Member{pending, At(piece, 0)});
        // A number left pending after the last field has no name and is dropped.
        pending = At(piece, 1);
    }
    return members;
}

// The relation word in the contact list's layout (state version "2", a device other than "A").
int ContactListWord(int word) {
    static const int kMap[][2] = {
        {kRelationUser, 0x001},  {kRelationPhone, 0x002},  {kRelationBlocked, 0x004},   {0x400, 0x008},
        {kRelationIKnow, 0x200}, {kRelationFriend, 0x100}, {kRelationFavorite, 0x1000}, {kRelationHidden, 0x4000},
    };
    // The bits are translated one by one, because the two layouts place them differently: a word
    // with 0x400 set gets 0x008. Bits without a row in the table are left out of the result.
    int out = 0;
    for (const auto& row : kMap) {
        if (word & row[0])
            out |= row[1];
    }
    return out;
}

// The web key walk the client applies to the search values: each byte plus (decode) or minus (encode) the key.
std::string WebKeyed(const std::string& bytes, const std::string& key, int sign) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The key repeats over the bytes, and an empty key leaves them as they are. The sum wraps
        // at 256, so the two signs undo each other: byte 250 with key byte 10 becomes 4 when
        // adding, and 4 becomes 250 again when subtracting.
        int k = key.empty() ? 0 : static_cast<unsigned char>(key[i % key.size()]);
        out.push_back(static_cast<char>(static_cast<unsigned char>(bytes[i]) + sign * k));
    }
    return out;
}

std::string CookieValue(const std::string& header, const std::string& name) {
    std::size_t pos = header.find(name + "=");
    if (pos == std::string::npos)
        return std::string();
    pos += name.size() + 1;
    // Without a closing ";" find returns npos, the count becomes huge and substr stops at the end
    // of the header, so the last cookie is read whole.
    return header.substr(pos, header.find(';', pos) - pos);
}

}  // namespace

Switchboard::Switchboard(Service& service, SocialStore& social) : m_service(service), m_social(social) {}

// Sends to each logged-in device of the user but the excepted one; null excepts none. If no device
// is logged in the line is lost, so anything that must arrive later has to go through SendOrKeep.
void Switchboard::SendTo(const std::string& user, const std::string& line, const MessagingConnection* except) {
    for (auto& connection : m_service.ConnectionsOf(user)) {
        if (connection->IsLoggedIn() && connection.get() != except)
            connection->SendLine(line);
    }
}

// Kept lines are sent by DeliverPendingActs after the user's next room list request.
void Switchboard::SendOrKeep(const std::string& user, const std::string& line) {
    if (IsLoggedIn(user))
        SendTo(user, line);
    else
        m_social.AddWaitingLine(user, line);
}

// Falls back to the number itself, so the name field of a relayed line is filled even without an
// account.
std::string Switchboard::NameOf(const std::string& user) const {
    auto account = m_service.Accounts().Find(user);
    return account ? account->name : user;
}

// The account check comes first, so handlers may rely on the sender existing. A null origin means
// that the line came from no device of the sender, as with replayed acts, and then all of the
// sender's devices get the echo.
void Switchboard::OnLine(const std::string& user, MessagingConnection* origin, const std::string& line) {
    if (user.empty() || line.empty() || !m_service.Accounts().Find(user))
        return;
    const std::vector<std::string> fields = Split(line, ':');
    switch (line[0]) {
        case 'M':
            return OnMessage(user, origin, fields, line);
        case 'G':
            return OnGroupMessage(user, origin, fields, line);
        case 'N':
            return OnReadNotice(user, fields, line);
        case 'B':
            return OnCreateRoom(user, origin, fields);
        case 'I':
            return OnInvite(user, origin, fields);
        case 'E':
            return OnLeave(user, origin, fields);
        case 'L':
            return OnTitle(user, origin, fields, line);
        case 'S':
            return OnProfile(user, origin, fields, line);
        case '!':
            if (At(fields, 1) == "?")
                OnBuddyCommand(user, fields);
            return;
        default:
            return;
    }
}

void Switchboard::OnMessage(const std::string& user, MessagingConnection* origin,
                            const std::vector<std::string>& fields, const std::string& line) {
    // "M:target:time:letter:body": the peer sees the room of the sender, the sender's other devices the room of
    // the peer.
    const std::string target = At(fields, 1), stamp = At(fields, 2), content = After(line, 3);
    // Five fields are the minimum; a body with colons gives more. Messages to oneself or to an
    // unknown number are dropped without an answer.
    if (fields.size() < 5 || target == user || !m_service.Accounts().Find(target))
        return;
    // The share is recorded before the line goes out, so a receiver who asks for the file at once
    // is already covered by it.
    ShareFiles(user, std::string(), target, content);
    // When 100, named Ann, sends "M:200:1234:T:hi", user 200 gets "M:100:Ann:1234:T:hi" and the
    // other devices of 100 get "H:200:1234:T:hi".
    SendOrKeep(target, "M:" + user + ":" + NameOf(user) + ":" + stamp + ":" + content);
    SendTo(user, "H:" + target + ":" + stamp + ":" + content, origin);
}

void Switchboard::OnGroupMessage(const std::string& user, MessagingConnection* origin,
                                 const std::vector<std::string>& fields, const std::string& line) {
    // "G:room:time_sender:name:letter:body"; the sender and its name are the service's, whatever the line says.
    const std::string room = At(fields, 1);
    if (fields.size() < 6 || !m_social.IsMember(room, user))
        return;
    // Only the time is taken from the "time_sender" field: "1234_999" gives "1234", and the real
    // sender's number is put behind it in the relayed line.
    const std::string stamp = At(Split(At(fields, 2), '_'), 0), content = After(line, 4);
    const std::string relayed = "G:" + room + ":" + stamp + "_" + user + ":" + NameOf(user) + ":" + content;
    ShareFiles(user, room, std::string(), content);
    // The sender is skipped here because its other devices get the "H" form below. Members who are
    // away get the message from the store later.
    for (const Member& member : m_social.MembersOf(room)) {
        if (member.number != user)
            SendOrKeep(member.number, relayed);
    }
    SendTo(user, "H:" + room + ":" + stamp + ":" + content, origin);
}

// Builds a line in the form a client sends, ready for OnLine. A room the user belongs to is
// preferred over an account of the same name, and an empty result means that the target is
// neither. The content must hold letter and body, as in "T:hi", to pass the handlers' field count.
// The "x" only fills the name field, which OnGroupMessage ignores.
std::string Switchboard::MessageLine(const std::string& user, const std::string& target, const std::string& stamp,
                                     const std::string& content) const {
    if (m_social.IsMember(target, user))
        return "G:" + target + ":" + stamp + "_" + user + ":x:" + content;
    if (target != user && m_service.Accounts().Find(target))
        return "M:" + target + ":" + stamp + ":" + content;
    return std::string();
}

// Exactly one of room and peer is set, which is how MayFetch tells the two kinds of share apart.
void Switchboard::ShareFiles(const std::string& user, const std::string& room, const std::string& peer,
                             const std::string& content) {
    for (const std::string& key : FileKeysOfMessage(content)) {
        // A user can pass on only own files and those it may already fetch. Without this test,
        // naming a stranger's key in a message would create a share and with it the right to fetch
        // the file.
        if (!IsChatFileKey(key) || !(IsKeyOfUser(key, user) || MayFetch(user, key)))
            continue;
        m_social.ShareFile(key, FileShare{room, user, peer});
    }
}

// Room shares are judged by membership at the time of asking: someone who joins later may fetch
// older files, and someone who has left no longer may.
bool Switchboard::MayFetch(const std::string& user, const std::string& key) const {
    for (const FileShare& share : m_social.SharesOf(key)) {
        // The conditional binds more loosely than "||", so the sender and peer tests together form
        // the branch for an empty room.
        if (share.room.empty() ? share.sender == user || share.peer == user : m_social.IsMember(share.room, user))
            return true;
    }
    return false;
}

// An open connection that has not logged in does not count, in line with the devices SendTo picks.
bool Switchboard::IsLoggedIn(const std::string& user) const {
    for (const auto& connection : m_service.ConnectionsOf(user)) {
        if (connection->IsLoggedIn())
            return true;
    }
    return false;
}

// Decides from the key alone, without knowing who asks: a chat file is served only while someone
// it was shared with, or its sender, is logged in. A chat file with no share is refused, and keys
// of other kinds are always served.
bool Switchboard::MayServeFile(const std::string& key) const {
    if (!IsChatFileKey(key))
        return true;
    for (const FileShare& share : m_social.SharesOf(key)) {
        if (share.room.empty()) {
            if (IsLoggedIn(share.sender) || IsLoggedIn(share.peer))
                return true;
            continue;
        }
        for (const Member& member : m_social.MembersOf(share.room)) {
            if (IsLoggedIn(member.number))
                return true;
        }
    }
    return false;
}

// A chat file can be written until its first share; after that its content is fixed, so those who
// received the message keep seeing the same file. Other keys may be rewritten at any time.
bool Switchboard::MayStoreFile(const std::string& key) const {
    return !IsChatFileKey(key) || m_social.SharesOf(key).empty();
}

void Switchboard::OnReadNotice(const std::string& user, const std::vector<std::string>& fields,
                               const std::string& line) {
    // "N:target:R:time": read in a room the user is a member of, or in the one-to-one room with the target.
    const std::string target = At(fields, 1), code = At(fields, 2), time = After(line, 3);
    // Notices go out through SendTo, so members who are away never get them.
    if (m_social.IsMember(target, user)) {
        for (const Member& member : m_social.MembersOf(target)) {
            if (member.number != user)
                SendTo(member.number, "N:" + target + ":" + code + ":" + time);
        }
    } else if (target != user && m_service.Accounts().Find(target)) {
        // The reader's number replaces the target, since the peer knows the one-to-one room by the
        // other side: "N:200:R:5" from 100 reaches 200 as "N:100:R:5".
        SendTo(target, "N:" + user + ":" + code + ":" + time);
    }
}

// Writes the layout that ParseMembers reads, for example "B:r:10_1:Ann,2:Bob" for members 1 and 2.
// The list must not be empty, because its first entry goes beside the stamp.
std::string Switchboard::RoomLine(char letter, const std::string& room, const std::string& stamp,
                                  const std::vector<Member>& members) const {
    std::string line =
        std::string(1, letter) + ":" + room + ":" + stamp + "_" + members.front().number + ":" + members.front().name;
    for (std::size_t i = 1; i < members.size(); ++i)
        line += "," + members[i].number + ":" + members[i].name;
    return line;
}

void Switchboard::OnCreateRoom(const std::string& user, MessagingConnection* origin,
                               const std::vector<std::string>& fields) {
    const std::string room = At(fields, 1);
    // A room that already exists is left alone, so a repeated "B" line can neither reset it nor
    // add people to it. Later changes go through OnInvite.
    if (fields.size() < 4 || room.empty() || m_social.RoomExists(room))
        return;
    std::string stamp;
    std::vector<Member> listed = ParseMembers(fields, stamp);
    // The creator first, under the service's names; numbers without an account cannot take part.
    std::vector<Member> members{{user, NameOf(user)}};
    for (const Member& member : listed) {
        if (member.number != user && m_service.Accounts().Find(member.number))
            members.push_back(Member{member.number, NameOf(member.number)});
    }
    // The room is made before its members are added. The line is then built from the store's own
    // list, so what clients see matches what later membership checks use.
    m_social.CreateRoom(room, "");
    for (const Member& member : members)
        m_social.AddMember(room, member.number, member.name);
    const std::string line = RoomLine('B', room, stamp, m_social.MembersOf(room));
    for (const Member& member : m_social.MembersOf(room))
        SendTo(member.number, line, member.number == user ? origin : nullptr);
}

void Switchboard::OnInvite(const std::string& user, MessagingConnection* origin,
                           const std::vector<std::string>& fields) {
    const std::string room = At(fields, 1);
    if (fields.size() < 5 || !m_social.IsMember(room, user))
        return;
    std::string stamp;
    std::vector<Member> listed = ParseMembers(fields, stamp);
    std::vector<Member> joined;
    // Entry 0 is the inviter, who is already a member, so the invited people start at 1.
    for (std::size_t i = 1; i < listed.size(); ++i) {
        const std::string& number = listed[i].number;
        // Members are added inside the loop, so a number listed twice already counts as a member
        // the second time and is announced once.
        if (!m_social.IsMember(room, number) && m_service.Accounts().Find(number)) {
            m_social.AddMember(room, number, NameOf(number));
            joined.push_back(Member{number, NameOf(number)});
        }
    }
    if (joined.empty())
        return;
    // The members who were there hear who joined; the new ones get the whole room, with its title.
    std::vector<Member> invite{{user, NameOf(user)}};
    invite.insert(invite.end(), joined.begin(), joined.end());
    const std::string inviteLine = RoomLine('I', room, stamp, invite);
    // Read after the additions, so the room line sent to newcomers names everyone, themselves
    // included.
    const std::vector<Member> all = m_social.MembersOf(room);
    const std::string roomLine = RoomLine('B', room, stamp, all);
    const std::string title = m_social.RoomTitle(room);
    for (const Member& member : all) {
        bool isNew = false;
        for (const Member& j : joined)
            isNew = isNew || j.number == member.number;
        if (!isNew) {
            SendTo(member.number, inviteLine, member.number == user ? origin : nullptr);
            continue;
        }
        SendTo(member.number, roomLine);
        // Follows the room line, so the client has the room before it is given a title.
        if (!title.empty())
            SendTo(member.number, "L:" + room + ":" + stamp + "_" + user + ":" + title);
    }
}

void Switchboard::OnLeave(const std::string& user, MessagingConnection* origin,
                          const std::vector<std::string>& fields) {
    const std::string room = At(fields, 1);
    if (!m_social.IsMember(room, user))
        return;
    const std::string stamp = At(Split(At(fields, 2), '_'), 0);
    // The leaver is removed before the list is read, so the loop reaches only those who stay; the
    // leaver's other devices are told separately below.
    m_social.RemoveMember(room, user);
    const std::string line = "E:" + room + ":" + stamp + "_" + user;
    const std::vector<Member> rest = m_social.MembersOf(room);
    for (const Member& member : rest)
        SendTo(member.number, line);
    SendTo(user, line, origin);
    // The last member to leave takes the room and its title along.
    if (rest.empty())
        m_social.DeleteRoom(room);
}

void Switchboard::OnTitle(const std::string& user, MessagingConnection* origin, const std::vector<std::string>& fields,
                          const std::string& line) {
    const std::string room = At(fields, 1);
    if (!m_social.IsMember(room, user))
        return;
    // The title is cut from the whole line, so it may contain colons.
    const std::string stamp = At(Split(At(fields, 2), '_'), 0), title = After(line, 3);
    m_social.SetRoomTitle(room, title);
    // The origin belongs to the sender, so excepting it for every member affects only the sender's
    // own devices.
    for (const Member& member : m_social.MembersOf(room))
        SendTo(member.number, "L:" + room + ":" + stamp + "_" + user + ":" + title, origin);
}

void Switchboard::OnProfile(const std::string& user, MessagingConnection* origin,
                            const std::vector<std::string>& fields, const std::string& line) {
    // "S:user:time:kind:value" changes the sender's own profile only.
    if (At(fields, 1) != user)
        return;
    const std::string time = At(fields, 2), kind = At(fields, 3), value = After(line, 4);
    auto account = m_service.Accounts().Find(user);
    if (kind == "N") {
        // The name travels inside other lines (messages, member lists), where it is not the last field.
        if (!IsLineSafeName(value))
            return;
        // SetProfile writes name and status together, so the one that is not changing is passed
        // back as it stands. The same holds for a status change below.
        m_service.Accounts().SetProfile(user, value, account->status);
    } else if (kind == "S") {
        m_service.Accounts().SetProfile(user, account->name, value);
    } else if (kind == "I") {
        m_social.SetPhoto(user, value);
    } else {
        return;
    }
    const std::string relayed = "S:" + user + ":" + time + ":" + kind + ":" + value;
    // Goes to the users whose lists hold this one, not to everybody; whoever is away reads the new
    // values from the next friend list.
    for (const std::string& owner : m_social.OwnersKnowing(user))
        SendTo(owner, relayed);
    SendTo(user, relayed, origin);
}

void Switchboard::OnBuddyCommand(const std::string& user, const std::vector<std::string>& fields) {
    // "!:?:time:number:flags:command": the service keeps the relation itself and answers with the word it now
    // holds; the client's flag field is not trusted.
    const std::string buddy = At(fields, 3), command = At(fields, 5), sub = At(fields, 6);
    auto account = m_service.Accounts().Find(buddy);
    if (!account || buddy == user)
        return;
    auto relation = m_social.RelationOf(user, buddy);
    // A missing relation starts as a plain user known by phone number, which gives the commands
    // below a word to add their bits to.
    int word = relation ? relation->word : (kRelationUser | kRelationPhone);
    const std::string clock = std::to_string(Service::ServerClock());
    if (command == "F") {
        // Adding: the user now knows the buddy; the answer names the buddy.
        auto back = m_social.RelationOf(buddy, user);
        // If the buddy already holds this user as a friend, the mark is set at once, because the
        // "Q" notice for it has been sent earlier or the buddy acted first.
        if (back && (back->word & kRelationFriend))
            word |= kRelationIKnow;
        m_social.SetRelation(user, buddy, word | kRelationUser);
        SendTo(user, "F:" + buddy + ":" + account->name + ":" + account->status);
        return;
    }
    if (command == "Q") {
        word |= kRelationUser | kRelationFriend;
        m_social.SetRelation(user, buddy, word);
        SendTo(user, "!:?:" + clock + ":" + buddy + ":" + std::to_string(word) + ":Q");
        // The buddy learns that the user knows it, once.
        auto back = m_social.RelationOf(buddy, user);
        // The mark in the buddy's word serves as the memory that the notice was given: a second
        // "Q" finds it set and sends nothing. It is stored even when the buddy is away and misses
        // the line.
        if (!back || !(back->word & kRelationIKnow)) {
            m_social.SetRelation(
                buddy, user, (back ? back->word : (kRelationUser | kRelationPhone)) | kRelationUser | kRelationIKnow);
            SendTo(buddy, "Q:" + user);
        }
        return;
    }
    // Unlike "F" and "Q", the "D" commands change an existing relation and never create one.
    if (command != "D" || !relation)
        return;
    std::string answer = ":D:" + sub;
    if (sub == "B") {
        // Blocking also ends favourite and hidden; unblocking with "A" does not bring them back.
        word = (word | kRelationBlocked) & ~(kRelationFavorite | kRelationHidden);
    } else if (sub == "A") {
        word &= ~kRelationBlocked;
    } else if (sub == "H" || sub == "L") {
        // Both switches share one path. "!:?:5:200:0:D:H:O" sets the hidden bit for 200 and is
        // answered with ":D:H:O" at the end; any other last field clears the bit and answers ":X".
        const int bit = sub == "H" ? kRelationHidden : kRelationFavorite;
        const bool on = At(fields, 7) == "O";
        word = on ? (word | bit) : (word & ~bit);
        answer += on ? ":O" : ":X";
    } else {
        return;
    }
    m_social.SetRelation(user, buddy, word);
    SendTo(user, "!:?:" + clock + ":" + buddy + ":" + std::to_string(word) + answer);
}

// The result tells whether the target was a room of the user or another account, not whether
// anyone was there to see it. Typing marks are never kept for later.
bool Switchboard::Typing(const std::string& user, const std::string& target) {
    const std::string clock = std::to_string(Service::ServerClock());
    if (m_social.IsMember(target, user)) {
        for (const Member& member : m_social.MembersOf(target)) {
            if (member.number != user)
                SendTo(member.number, "K:" + target + ":" + clock + "_" + user + ":T");
        }
        return true;
    }
    if (!m_service.Accounts().Find(target) || target == user)
        return false;
    SendTo(target, "J:" + user + ":T:" + user);
    return true;
}

std::optional<std::string> Switchboard::ContactListReply(const std::string& requestLine) {
    const std::vector<std::string> fields = Split(requestLine, ':');
    std::string user = At(fields, 1);
    // The number must carry a leading "_", as in "P:_100"; it is removed before the lookup.
    if (At(fields, 0) != "P" || user.empty() || user[0] != '_')
        return std::nullopt;
    user.erase(0, 1);
    auto account = m_service.Accounts().Find(user);
    // The request carries no credential: the list goes only to a user with a keyed messaging connection.
    if (!account || !m_service.HasKeyedConnection(user))
        return std::nullopt;
    std::string json = "{\"contactList\":[";
    bool first = true;
    for (const Contact& contact : m_social.ContactsOf(user)) {
        auto relation = m_social.RelationOf(user, contact.number);
        // The phone bit is set for each entry, so a contact without a stored relation still gets a
        // nonzero word.
        const int word = (relation ? relation->word : 0) | kRelationPhone;
        json += (first ? "" : ",") + std::string("{\"pn\":") + JsonString(contact.number) +
                ",\"name\":" + JsonString(UrlEncode(contact.name)) +
                ",\"relation\":" + JsonString(std::to_string(ContactListWord(word))) + "}";
        first = false;
    }
    json += "],\"deviceInfo\":\"P\",\"stateVersion\":\"2\"}";
    // Keyed with the characters of the password digest text, repeating.
    std::string body;
    for (std::size_t i = 0; i < json.size(); ++i) {
        // The index wraps at 32, the length of an MD5 digest written in hex, so the stored digest
        // text must have at least that many characters.
        body.push_back(static_cast<char>(static_cast<unsigned char>(json[i]) -
                                         static_cast<unsigned char>(account->passwordMd5[i % 32])));
    }
    // The size is fixed before any cutting, so a cut reply announces more than it sends: a body of
    // 10 bytes is announced as 10 and sent as 5.
    std::string reply = "A:P:" + std::to_string(body.size()) + "\r\n";
    // Each entry works once, as erasing it is also the test. If the user's own entry matches, the
    // "*" entry is not touched and stays for the next request.
    bool cut = cutContactList.erase(user) > 0 || cutContactList.erase("*") > 0;
    return reply + (cut ? body.substr(0, body.size() / 2) : body);
}

std::optional<Switchboard::WebReply> Switchboard::Web(const std::string& path, const std::string& body,
                                                      const std::string& cookieHeader) {
    if (path == "/pc/getFinfo2.php" || path == "/pc/getRinfo2.php") {
        const std::string user = FormValue(body, "id");
        // FriendList and RoomList use the account without testing it again, so this check has to
        // come before them.
        if (!m_service.Accounts().Find(user))
            return WebReply{404, "no such user"};
        // The request names a user but carries no credential (see getMyinfo).
        if (!m_service.HasKeyedConnection(user))
            return WebReply{403, "no session"};
        if (path == "/pc/getFinfo2.php")
            return FriendList(user);
        // This only starts a timer; the acts and lines are sent after the reply, never within it.
        DeliverPendingActs(user);
        return RoomList(user);
    }
    if (path == "/userid/login.php")
        return WebLogin(body);
    if (path == "/userid/searchUserId.php")
        return Search(body, cookieHeader);
    return std::nullopt;
}

void Switchboard::DeliverPendingActs(const std::string& user) {
    // The client registers its rooms from the reply first (it drops room messages before); the waiting messages
    // follow a moment later, as long as the user is still there to take them.
    auto timer = std::make_shared<boost::asio::steady_timer>(m_service.Io(), std::chrono::milliseconds(1500));
    // The handler holds the timer's shared pointer, which keeps the timer alive until it fires;
    // otherwise leaving this function would destroy it and cancel the wait.
    timer->async_wait([this, timer, user](const boost::system::error_code& error) {
        // Checked before anything is taken from the store, so if the user has gone, the lines stay
        // there for the next room list request.
        if (error || !IsLoggedIn(user))
            return;
        // Acts run through OnLine as if their sender had just sent them, with the same checks and
        // relays. They go before the waiting lines.
        for (const auto& [sender, line] : m_social.TakePendingActs(user))
            OnLine(sender, nullptr, line);
        for (const std::string& line : m_social.TakeWaitingLines(user))
            SendTo(user, line);
    });
}

Switchboard::WebReply Switchboard::FriendList(const std::string& user) const {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><friends>";
    for (const Relation& relation : m_social.RelationsOf(user)) {
        auto buddy = m_service.Accounts().Find(relation.buddy);
        // A relation can name a number without an account; it is left out, as there is no name or
        // status to show.
        if (!buddy)
            continue;
        // Name and status are URL-encoded, so characters such as "<" in them cannot break the
        // markup.
        xml += "<f><number>" + relation.buddy + "</number><status>" + UrlEncode(buddy->status) + "</status><state>" +
               std::to_string(relation.word) + "</state><lut>" + std::to_string(relation.lut) + "</lut><name>" +
               UrlEncode(buddy->name) + "</name></f>";
    }
    xml += "</friends></root>";
    return WebReply{200, EncipherWebReply(xml, m_service.Accounts().Find(user)->passwordMd5), true};
}

Switchboard::WebReply Switchboard::RoomList(const std::string& user) const {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><rooms>";
    for (const std::string& room : m_social.RoomsOf(user)) {
        xml +=
            "<r><roomID>" + room + "</roomID><roomName>" + UrlEncode(m_social.RoomTitle(room)) + "</roomName><members>";
        // The list includes the asking user, just as the "B" line does.
        for (const Member& member : m_social.MembersOf(room))
            xml += "<m><name>" + UrlEncode(member.name) + "</name><number>" + member.number + "</number></m>";
        xml += "</members></r>";
    }
    xml += "</rooms></root>";
    return WebReply{200, EncipherWebReply(xml, m_service.Accounts().Find(user)->passwordMd5), true};
}

// An empty token is refused, so a request without an authkey cannot match a connection whose token
// is empty. The result is null when nothing matches, and the pointer does not own the connection,
// so use it at once and do not store it.
MessagingConnection* Switchboard::ConnectionWithToken(const std::string& token) const {
    if (token.empty())
        return nullptr;
    for (auto& connection : m_service.Connections()) {
        if (connection->IsLoggedIn() && connection->Token() == token)
            return connection.get();
    }
    return nullptr;
}

Switchboard::WebReply Switchboard::WebLogin(const std::string& body) {
    // The phone number comes keyed with the web key of the session whose token is given.
    MessagingConnection* connection = ConnectionWithToken(FormValue(body, "authkey"));
    std::string keyed;
    if (!connection || !HexDecode(FormValue(body, "phoneNumber"), keyed))
        return WebReply{403, "no session"};
    // The number has to decode to the connection's own user id, which shows that the caller knows
    // the web key as well as the token.
    if (WebKeyed(keyed, connection->WebKey(), +1) != connection->UserId())
        return WebReply{403, "wrong user"};
    const std::string session = HexEncode(RandomBytes(16));
    // Ties the random session id to the user. Search finds it again through the VSID cookie.
    m_webSessions[session] = connection->UserId();
    return WebReply{
        200, "OK", false, {"VSID=" + session + "; Path=/; HttpOnly", "VUID=" + connection->UserId() + "; Path=/"}};
}

Switchboard::WebReply Switchboard::Search(const std::string& body, const std::string& cookieHeader) const {
    auto session = m_webSessions.find(CookieValue(cookieHeader, "VSID"));
    MessagingConnection* connection = ConnectionWithToken(FormValue(body, "authkey"));
    // Cookie and token must belong to the same user. The order of the tests matters: the iterator
    // and the pointer are checked before either is used.
    if (session == m_webSessions.end() || !connection || connection->UserId() != session->second)
        return WebReply{403, "no session"};
    std::string keyed;
    if (!HexDecode(FormValue(body, "userid"), keyed))
        return WebReply{400, "bad request"};
    const std::string key = connection->WebKey();
    // An id is looked up as a search id first, then as a user id (a phone number).
    const std::string wanted = WebKeyed(keyed, key, +1);
    auto found = m_service.Accounts().FindBySearchId(wanted);
    if (!found)
        found = m_service.Accounts().Find(wanted);
    // Finding nobody is a normal answer with status 200 and "none", not an error.
    if (!found)
        return WebReply{200, "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><result>none</result></root>"};
    // Values are keyed with the opposite sign to the request, so the client gets them back by
    // adding the key. Hex follows because keyed bytes can take any value and would not fit into
    // XML as they are.
    auto field = [&](const std::string& value) { return HexEncode(WebKeyed(value, key, -1)); };
    return WebReply{200, "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><result>ok</result><phoneNumber>" +
                             field(found->userId) + "</phoneNumber><name>" + field(found->name) + "</name><status>" +
                             field(found->status) + "</status></root>"};
}

}  // namespace devserver
