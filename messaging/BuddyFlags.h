// The buddy flag word: what the client knows of its relation to another user, the change kinds that a flag change
// sends to the server, the conversions from and to the relation words of the contact list and the server, and the
// normal form of a phone number key.
#pragma once

#include <string>

#define BUDDY_FLAG_USER 0x001      // uses the service
#define BUDDY_FLAG_PHONE 0x002     // the key is a phone number
#define BUDDY_FLAG_BLOCKED 0x004   // messages from the buddy are dropped
#define BUDDY_FLAG_SPARE 0x008     // carried through the conversions only
#define BUDDY_FLAG_I_KNOW 0x010    // the buddy knows the user
#define BUDDY_FLAG_FRIEND 0x020    // in the friend list
#define BUDDY_FLAG_FAVORITE 0x040  // favourite
#define BUDDY_FLAG_HIDDEN 0x080    // hidden from the friend list
#define BUDDY_FLAG_NEW 0x100       // new since the previous login; never sent

#define BUDDY_CHANGE_ADD 1
#define BUDDY_CHANGE_FRIEND 2
#define BUDDY_CHANGE_BLOCK 3
#define BUDDY_CHANGE_UNBLOCK 4
#define BUDDY_CHANGE_HIDE 5
#define BUDDY_CHANGE_UNHIDE 6
#define BUDDY_CHANGE_FAVORITE 7
#define BUDDY_CHANGE_UNFAVORITE 8
// Kinds that only incoming lines produce; no request carries them.
#define BUDDY_CHANGE_LISTED 9
#define BUDDY_CHANGE_NAMED 10
#define BUDDY_CHANGE_REMOVED 11

// The flag word of a relation word. The contact list uses an empty state version or "2", with the device text "A"
// selecting its first layout; the server's friend list and relation lines use "3". Any other version gives 0.
int BuddyFlagsFromWire(int relation, const std::wstring& stateVersion, const std::wstring& device);
// The version-3 relation word the client sends; BUDDY_FLAG_NEW and higher bits are dropped.
int BuddyFlagsToWire(int flags);
// "+82", "+44", "+61" or "+81" anywhere in the text: its first three characters become "0"; else "+1": its first
// two characters go. The prefix is looked for anywhere, but the replacement always acts on the start.
void NormalizePhoneNumber(std::wstring& number);
