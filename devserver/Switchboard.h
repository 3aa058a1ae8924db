// Everything the service does between its users: relays messages between connected accounts (with the rewrites
// each receiver expects), keeps rooms, titles, profiles and relations up to date and tells the members and buddies
// concerned, answers the buddy commands, serves the contact list and the web endpoints of friends, rooms, the web
// login and the friend search, and lets the control interface make any account act.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "devserver/SocialStore.h"

namespace devserver {

class MessagingConnection;
class Service;

class Switchboard {
public:
    Switchboard(Service& service, SocialStore& social);

    // A line from a logged-in user: origin is its connection, or null when the control interface makes the user
    // act. Lines the service does not relay are ignored.
    void OnLine(const std::string& user, MessagingConnection* origin, const std::string& line);
    // A typing notice of the user: "K" to the other members of a room, or "J" to the peer of a one-to-one room.
    bool Typing(const std::string& user, const std::string& target);

    // The line with which the user sends a message's content ("<letter>:<body>") to a room it is a member of, or to
    // a peer; empty when the target is neither.
    std::string MessageLine(const std::string& user, const std::string& target, const std::string& stamp,
                            const std::string& content) const;

    // Whether the message store may hand out the key. A chat file key (ChatMedia.h) only once a relayed message has
    // named it, and only while a member of a room it went to (or either side of a one-to-one room it went to) is
    // logged in; any other key (stickers, files put there by hand) always.
    bool MayServeFile(const std::string& key) const;
    // Whether an upload may store the key: never over a chat file that a relayed message has named.
    bool MayStoreFile(const std::string& key) const;

    // The answer to a contact-list request line ("P:_<user>:0"): the header line and the keyed body; nothing for a
    // user without an account or without a keyed messaging connection.
    std::optional<std::string> ContactListReply(const std::string& requestLine);
    // The next contact-list answer of the user ("*": anyone) stops halfway through its body.
    std::set<std::string> cutContactList;

    struct WebReply {
        WebReply(int s, std::string b, bool gzip = false, std::vector<std::string> c = {})
            : status(s), body(std::move(b)), gzipAllowed(gzip), cookies(std::move(c)) {}
        int status;
        std::string body;
        bool gzipAllowed;
        std::vector<std::string> cookies;  // Set-Cookie values
    };
    // The answer of one of the endpoints served here, or nullopt for any other path.
    std::optional<WebReply> Web(const std::string& path, const std::string& body, const std::string& cookieHeader);

private:
    // Sends the line to every logged-in connection of the user but except.
    void SendTo(const std::string& user, const std::string& line, const MessagingConnection* except = nullptr);
    // Sends a message line to the user now, or keeps it for the user's next login when no connection of it is
    // logged in.
    void SendOrKeep(const std::string& user, const std::string& line);
    std::string NameOf(const std::string& user) const;
    void OnMessage(const std::string& user, MessagingConnection* origin, const std::vector<std::string>& fields,
                   const std::string& line);
    void OnGroupMessage(const std::string& user, MessagingConnection* origin, const std::vector<std::string>& fields,
                        const std::string& line);
    // Records where the chat files a relayed message names went: the room, or the sender and the peer. A user can
    // share only keys its own client made, or files it may already fetch itself.
    void ShareFiles(const std::string& user, const std::string& room, const std::string& peer,
                    const std::string& content);
    bool MayFetch(const std::string& user, const std::string& key) const;
    bool IsLoggedIn(const std::string& user) const;
    void OnReadNotice(const std::string& user, const std::vector<std::string>& fields, const std::string& line);
    void OnCreateRoom(const std::string& user, MessagingConnection* origin, const std::vector<std::string>& fields);
    void OnInvite(const std::string& user, MessagingConnection* origin, const std::vector<std::string>& fields);
    void OnLeave(const std::string& user, MessagingConnection* origin, const std::vector<std::string>& fields);
    void OnTitle(const std::string& user, MessagingConnection* origin, const std::vector<std::string>& fields,
                 const std::string& line);
    void OnProfile(const std::string& user, MessagingConnection* origin, const std::vector<std::string>& fields,
                   const std::string& line);
    void OnBuddyCommand(const std::string& user, const std::vector<std::string>& fields);
    std::string RoomLine(char letter, const std::string& room, const std::string& stamp,
                         const std::vector<Member>& members) const;

    WebReply FriendList(const std::string& user) const;
    void DeliverPendingActs(const std::string& user);
    WebReply RoomList(const std::string& user) const;
    WebReply WebLogin(const std::string& body);
    WebReply Search(const std::string& body, const std::string& cookieHeader) const;
    // The connection of a logged-in user whose session token is the given one.
    MessagingConnection* ConnectionWithToken(const std::string& token) const;

    Service& m_service;
    SocialStore& m_social;
    std::map<std::string, std::string> m_webSessions;  // session cookie -> user
};

}  // namespace devserver
