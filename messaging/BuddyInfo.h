// One buddy of the buddy store: the user's relation to another user of the service (or to a phone contact), with
// the names, the flag word and the pictures the lists show.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "messaging/Utf16Order.h"

namespace Gdiplus {
class Bitmap;
}

struct tagBuddyInfo {
    std::wstring key;            // the id as the server sends it; equal to the map key
    std::wstring number;         // key in its normal form when the flags have BUDDY_FLAG_PHONE, else empty
    std::wstring name;           // display name
    std::wstring statusMessage;  // status message
    std::wstring searchKey;      // initial consonants of the name, taken when the record is made
    int flags = 0;               // BUDDY_FLAG_*
    // Owned by the record inside the store, which deletes them; a copy of the record copies only the pointers.
    Gdiplus::Bitmap* photo = nullptr;
    Gdiplus::Bitmap* thumbnail = nullptr;
    std::int64_t lastUpdate = 0;  // the friend list's stamp last applied
    bool addPending = false;      // the add request was sent; the friend line that names the buddy confirms it
};

// Buddies by key, in the order of the keys' UTF-16 code units.
using BuddyMap = std::map<std::wstring, tagBuddyInfo, Utf16Less>;
