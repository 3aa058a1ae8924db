/*
 * Translates between the client's flag word and the relation words of the wire through one table.
 * Reading picks a column by state version and device text, while writing uses the version 3
 * column, whichever layout the flags came from. Phone number keys are normalized separately, in
 * place.
 */
#include "messaging/BuddyFlags.h"

#include <iterator>

namespace {

// For each flag bit, the wire bit that sets it in each layout (0: never set from that layout).
struct FlagRow {
    int flag;
    int emptyA, emptyOther, v2A, v2Other, v3;
};

const FlagRow kRows[] = {
    {BUDDY_FLAG_USER, 0x001, 0x001, 0x001, 0x001, 0x001},
    {BUDDY_FLAG_PHONE, 0x002, 0x002, 0x002, 0x002, 0x002},
    {BUDDY_FLAG_BLOCKED, 0x200, 0x010, 0x004, 0x004, 0x200},
    {BUDDY_FLAG_SPARE, 0, 0, 0x008, 0x008, 0x400},
    {BUDDY_FLAG_I_KNOW, 0x020, 0x020, 0x200, 0x200, 0x020},
    {BUDDY_FLAG_FRIEND, 0x040, 0x040, 0x100, 0x100, 0x040},
    {BUDDY_FLAG_FAVORITE, 0x100, 0x004, 0x10000, 0x1000, 0x100},
    {BUDDY_FLAG_HIDDEN, 0x800, 0x100, 0x40000, 0x4000, 0x800},
};

}  // namespace

int BuddyFlagsFromWire(int relation, const std::wstring& stateVersion, const std::wstring& device) {
    int FlagRow::*column;
    const bool deviceA = device == L"A";
    if (stateVersion.empty()) {
        column = deviceA ? &FlagRow::emptyA : &FlagRow::emptyOther;
    } else if (stateVersion == L"2") {
        column = deviceA ? &FlagRow::v2A : &FlagRow::v2Other;
    } else if (stateVersion == L"3") {
        column = &FlagRow::v3;
    } else {
        return 0;
    }
    int flags = 0;
    for (const FlagRow& row : kRows) {
        // A zero cell means the layout has no such bit. Relation 0x204 in version 2 gives BLOCKED
        // and I_KNOW, 0x014; in version 3 the 0x200 alone counts and means BLOCKED, 0x004.
        if (row.*column && (relation & row.*column))
            flags |= row.flag;
    }
    return flags;
}

int BuddyFlagsToWire(int flags) {
    int wire = 0;
    for (const FlagRow& row : kRows) {
        if (flags & row.flag)
            wire |= row.v3;
    }
    return wire;
}

void NormalizePhoneNumber(std::wstring& number) {
    auto has = [&](const wchar_t* prefix) { return number.find(prefix) != std::wstring::npos; };
    if (has(L"+82") || has(L"+44") || has(L"+61") || has(L"+81")) {
        // "+8210" becomes "010"; in the branch below "+1555" becomes "555".
        number.replace(0, 3, L"0");
    } else if (has(L"+1")) {
        number.erase(0, 2);
    }
}
