/*
 * Checks how buddy flags and phone numbers are translated, and how the buddy store reacts to
 * changes. The flag tests turn wire bits into stored flags and back; the store tests use those
 * stored values, so 0x021 is a user who is a friend. A change made on a connected Engine can have
 * two effects, a command line to the server, read back with Sent, and messages to the chat windows
 * registered for rooms, read with Take.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messaging/BuddyFlags.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tests/messaging/EngineTesting.h"

namespace {

using vorbel_test::ConnectedEngine;
using vorbel_test::Engine;
using vorbel_test::EngineWindow;
using vorbel_test::U8;

TEST(BuddyFlags, EveryWireLayoutSetsEachFlagFromItsOwnBit) {
    struct Layout {
        const wchar_t* version;
        const wchar_t* device;
    };
    // The order matters: column l of each row's wire array belongs to layout l here. The last one
    // is also the layout used for sending.
    const Layout layouts[] = {{L"", L"A"}, {L"", L"P"}, {L"2", L"A"}, {L"2", L"P"}, {L"3", L"A"}};
    struct Row {
        int flag;
        int wire[5];  // per layout; 0 when that layout never sets the flag
    };
    const Row rows[] = {
        {BUDDY_FLAG_USER, {0x001, 0x001, 0x001, 0x001, 0x001}},
        {BUDDY_FLAG_PHONE, {0x002, 0x002, 0x002, 0x002, 0x002}},
        {BUDDY_FLAG_BLOCKED, {0x200, 0x010, 0x004, 0x004, 0x200}},
        {BUDDY_FLAG_SPARE, {0, 0, 0x008, 0x008, 0x400}},
        {BUDDY_FLAG_I_KNOW, {0x020, 0x020, 0x200, 0x200, 0x020}},
        {BUDDY_FLAG_FRIEND, {0x040, 0x040, 0x100, 0x100, 0x040}},
        {BUDDY_FLAG_FAVORITE, {0x100, 0x004, 0x10000, 0x1000, 0x100}},
        {BUDDY_FLAG_HIDDEN, {0x800, 0x100, 0x40000, 0x4000, 0x800}},
    };
    // Collects every bit a layout knows, so that after the single-bit checks one value with all of
    // them set is translated too. This would show flags that disturb each other.
    int everything[5] = {0, 0, 0, 0, 0};
    for (const Row& row : rows) {
        for (int l = 0; l < 5; ++l) {
            everything[l] |= row.wire[l];
            if (row.wire[l]) {
                EXPECT_EQ(BuddyFlagsFromWire(row.wire[l], layouts[l].version, layouts[l].device), row.flag)
                    << "flag " << row.flag << " layout " << l;
            }
        }
        // The client sends the version-3 layout.
        EXPECT_EQ(BuddyFlagsToWire(row.flag), row.wire[4]) << row.flag;
    }
    for (int l = 0; l < 5; ++l) {
        const int all = l < 2 ? 0xF7 : 0xFF;  // the empty version has no spare bit
        EXPECT_EQ(BuddyFlagsFromWire(everything[l], layouts[l].version, layouts[l].device), all) << l;
    }
    // Version 3 ignores the device: 0x800 is hidden and 0x040 is friend, so 0x80 + 0x20 = 0xA0. A
    // version that is not known yields no flags at all.
    EXPECT_EQ(BuddyFlagsFromWire(0x840, L"3", L"anything"), 0xA0);
    EXPECT_EQ(BuddyFlagsFromWire(0x840, L"7", L"A"), 0);
    // In the first layout 0x200 would mean blocked. "AA" selects the second, where blocked is
    // 0x010 and 0x200 means nothing.
    EXPECT_EQ(BuddyFlagsFromWire(0x200, L"", L"AA"), 0) << "only exactly \"A\" selects the first layout";
    EXPECT_EQ(BuddyFlagsToWire(BUDDY_FLAG_NEW | 0x7000), 0) << "the new mark and higher bits are never sent";
}

TEST(BuddyFlags, PhoneNumbersLoseTheirCountryPrefix) {
    // The codes 82, 44, 61 and 81 are replaced by the national 0, while 1 is dropped without one.
    // Other codes, such as 86, leave the number as it is.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"+821012345678", L"01012345678"},
        {L"+44207", L"0207"},
        {L"+61412", L"0412"},
        {L"+81901", L"0901"},
        {L"+15551234", L"5551234"},
        {L"+8612345", L"+8612345"},
        {L"010+82", L"0+82"},
        {L"01012345678", L"01012345678"},
        {L"", L""},
    };
    for (const auto& [in, out] : cases) {
        std::wstring number = in;
        NormalizePhoneNumber(number);
        EXPECT_EQ(U8(number), U8(out)) << U8(in);
    }
}

TEST(BuddyStore, KeysAreOrderedByTheirUtf16Units) {
    Engine e;
    // By code point U+FFFD comes first; in UTF-16 the emoji's lead surrogate (0xD83D) sorts before 0xFFFD.
    for (const wchar_t* key : {L"\uFFFD", L"\U0001F600", L"b", L"a", L"\uE000"})
        e.buddies.AddBuddy(key, L"", L"", 0x021, false);
    std::vector<std::wstring> order;
    for (const auto& [key, buddy] : e.buddies.GetBuddies())
        order.push_back(key);
    // U+E000 lies just above the surrogate range, so it too must follow the emoji. Comparing whole
    // code points would put the emoji last.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"a", L"b", L"\U0001F600", L"\uE000", L"\uFFFD"}));
}

TEST(BuddyStore, FlagChangesSendOneCommandAndBlockingClearsFavouriteAndHidden) {
    struct Case {
        int newFlags;
        bool send;
        int stored;
        const char* sent;  // the command line with the server time as "T", or ""
    };
    // The cases run in order on one buddy, each starting from the flags the last one stored.
    // Blocking turns 0x0E5 into 0x025, dropping 0x040 and 0x080, and sends 577 = 0x241: blocked,
    // friend and user on the wire. The new mark 0x100 never shows in the number: 0x121 is sent as
    // 65, like 0x021. The last case changes only the phone bit 0x002, which sends nothing even
    // with sending on.
    const Case cases[] = {
        {0x0E5, true, 0x025, "!:?:T:+8210:577:D:B:+8210"},  // block a favourite, hidden friend
        {0x021, true, 0x021, "!:?:T:+8210:65:D:A:+8210"},
        {0x001, true, 0x001, ""},  // no longer a friend: nothing is sent
        {0x121, true, 0x121, "!:?:T:+8210:65:Q:+8210"},
        {0x1E1, true, 0x1E1, "!:?:T:+8210:2369:D:L:O"},  // favourite and hidden at once: the favourite only
        {0x1A1, true, 0x1A1, "!:?:T:+8210:2113:D:L:X"},
        {0x121, true, 0x121, "!:?:T:+8210:65:D:H:X"},
        {0x1A1, false, 0x1A1, ""},
        {0x1A3, true, 0x1A3, ""},
    };
    ConnectedEngine e;
    ASSERT_TRUE(e.Open());
    EngineWindow chat;
    e.rooms.OpenRoom(L"+8210", L"Ann");
    e.rooms.SetChatWindow(L"+8210", chat.Handle());
    e.buddies.AddBuddy(L"+8210", L"Ann", L"", 0x0E1, false);
    // AddBuddy can add the new mark, so the flags are written once more to start the cases from
    // exactly 0x0E1.
    e.buddies.UpdateBuddyFlags(0x0E1, false, L"+8210");
    for (const Case& c : cases) {
        // The command carries the server time of its sending. Reading the clock before and after
        // gives the range within which Timeless may replace it by "T".
        const long long before = vorbel_test::ServerTime(e.handler);
        e.buddies.UpdateBuddyFlags(c.newFlags, c.send, L"+8210");
        EXPECT_EQ(e.buddies.FindBuddy(L"+8210")->flags, c.stored) << c.newFlags;
        std::vector<std::string> sent = e.Sent();
        for (std::string& line : sent)
            line = vorbel_test::Timeless(line, before, vorbel_test::ServerTime(e.handler));
        // An empty text means that no command at all may have gone out, not an empty line.
        EXPECT_EQ(sent, *c.sent ? std::vector<std::string>{c.sent} : std::vector<std::string>{}) << c.newFlags;
    }
    EXPECT_EQ(U8(e.buddies.FindBuddy(L"+8210")->number), "010") << "a phone key keeps its normal form";
    // Only changes of the blocked bit reach the chat window: 0 for the first case, which blocks,
    // and 1 for the second, which unblocks. The other updates post nothing.
    EXPECT_EQ(chat.Take(), (std::vector<std::string>{"BLOCK_STATE 0 Ann", "BLOCK_STATE 1 Ann"}));
}

TEST(BuddyStore, AddingMarksNewAndKeepsAPresentRecord) {
    ConnectedEngine e;
    ASSERT_TRUE(e.Open());
    e.buddies.AddBuddy(L"010", L"김민준", L"hi", 0x023, true);
    const tagBuddyInfo* buddy = e.buddies.FindBuddy(L"010");
    ASSERT_NE(buddy, nullptr);
    EXPECT_EQ(buddy->flags, 0x123);
    // The search key holds the first consonant of each Hangul syllable in the name.
    EXPECT_EQ(U8(buddy->searchKey), "ㄱㅁㅈ");
    EXPECT_EQ(U8(buddy->number), "010");
    EXPECT_TRUE(buddy->addPending);
    // The second add is refused by the store but still sends its request, which is why two
    // commands are counted.
    e.buddies.AddBuddy(L"010", L"Other", L"", 0x001, true);
    EXPECT_EQ(U8(e.buddies.FindBuddy(L"010")->name), "김민준") << "a present record stays as it is";
    EXPECT_EQ(e.Sent().size(), 2u) << "each add with sending on sends its request";

    EXPECT_TRUE(e.buddies.RemoveBuddy(L"010"));
    EXPECT_FALSE(e.buddies.RemoveBuddy(L"010"));
}

TEST(BuddyStore, FavouriteAndNewGroupsCountOnlyShownFriends) {
    struct Case {
        int flags;
        bool favorite, fresh;
    };
    // A friend counts only with 0x020 set and neither blocked (0x004) nor hidden (0x080). 0x161 is
    // in both groups, 0x1E1 fails as hidden, 0x165 as blocked and 0x141 for lack of the friend
    // bit.
    const Case cases[] = {
        {0x161, true, true},   {0x1E1, false, false}, {0x165, false, false},
        {0x141, false, false}, {0x061, true, false},  {0x121, false, true},
    };
    for (const Case& c : cases) {
        Engine e;
        e.buddies.AddBuddy(L"010", L"", L"", c.flags, false);
        // Sets the flags exactly as listed, without a new mark from AddBuddy. Otherwise 0x061
        // would count as new.
        e.buddies.UpdateBuddyFlags(c.flags, false, L"010");
        EXPECT_EQ(e.buddies.HasFavoriteBuddy(), c.favorite) << c.flags;
        EXPECT_EQ(e.buddies.HasNewBuddy(), c.fresh) << c.flags;
        e.buddies.ClearNewBuddyFlags();
        EXPECT_FALSE(e.buddies.HasNewBuddy());
    }
}

TEST(BuddyStore, ANewPictureReachesEveryOpenChatWindow) {
    Engine e;
    EngineWindow first, second;
    e.rooms.AddRoom({{L"x", L"1"}}, false, L"a", L"A");
    e.rooms.AddRoom({{L"x", L"1"}}, false, L"b", L"B");
    e.rooms.AddRoom({{L"x", L"1"}}, false, L"c", L"C");
    e.rooms.SetChatWindow(L"a", first.Handle());
    e.rooms.SetChatWindow(L"b", second.Handle());
    e.buddies.AddBuddy(L"010", L"Ann", L"", 0x021, false);

    // The test owns this bitmap until a call takes it over. The order below relies on that: the
    // missing buddy leaves it alone, the clone copies it, and the last call hands it to the store.
    // It must not be used for another set or deleted here afterwards.
    auto* mine = new Gdiplus::Bitmap(4, 3, PixelFormat32bppARGB);
    e.buddies.SetBuddyPhoto(L"999", mine, false);  // absent: the bitmap stays the caller's
    e.buddies.SetBuddyPhoto(L"010", mine, true);   // a clone is stored
    const tagBuddyInfo* buddy = e.buddies.FindBuddy(L"010");
    ASSERT_NE(buddy->photo, nullptr);
    EXPECT_NE(buddy->photo, mine);
    EXPECT_EQ(buddy->photo->GetWidth(), 4u);
    e.buddies.SetBuddySecondPhoto(L"010", mine, false);  // taken over
    EXPECT_EQ(buddy->thumbnail, mine);

    // The two pictures that were stored post one message each to both windows; the attempt for the
    // absent 999 posts none. Room "c" has no window and is passed over.
    ASSERT_TRUE(vorbel_test::PumpUntil([&] { return first.Messages().size() == 2 && second.Messages().size() == 2; }));
    EXPECT_EQ(first.Take(), (std::vector<std::string>{"MEMBERS_UPDATED 010 Ann", "MEMBERS_UPDATED 010 Ann"}));
}

}  // namespace
