// The records of the incoming room, member and buddy lines. Built on the line handler's stack and sent; receivers
// read them during the call and free nothing.
#pragma once

#include <string>
#include <vector>

#include "messaging/NameNumberPair.h"

// kind fields hold 'T', 'O', 'E' or 'W'.
struct tagLineJ {
    std::wstring memberId;
    int kind = 'O';
    std::wstring roomId;
    bool markedA = false;
};

struct tagLineK {
    std::wstring roomId, stamp, memberId;
    int kind = 'O';
    bool markedA = false;
};

struct tagLineN {
    std::wstring roomId, text;
    int hasExtra = 0;
    std::wstring extra;
};

struct tagMemberExit {
    std::wstring roomId, stamp, memberId;
};

struct tagLineL {
    std::wstring roomId, stamp, memberId, title;
};

struct tagLineB {
    std::wstring roomId, stamp, firstNumber, firstName;
    std::vector<NameNumberPair> members;
};

struct tagMemberInvite {
    std::wstring roomId, stamp, inviterNumber, inviterName;
    std::vector<NameNumberPair*> members;  // the pairs belong to the handler for the duration of the send
};

struct tagLineS {
    std::wstring buddyId, text;
    int kind = 0;  // 0 photo ("I"), 1 status message ("S"), 2 name ("N")
    std::wstring value;
};

struct tagBuddyChange {
    std::wstring buddyId;
    int oldFlags = 0;  // 0 when the buddy was not in the store before
    int newFlags = 0;
    int changeKind = 0;  // BUDDY_CHANGE_*
};
