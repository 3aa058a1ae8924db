/*
 * Runs the contact-list, friend-list and room-list loaders and the friend cache against an Engine,
 * and checks what ends up in its stores. A test makes a TempHome and names an account first,
 * because the cache file lies in the account's folder. It then starts a loader with a document as
 * text, pumps messages until the frame has the result message, and reads the buddies.
 * SaveBuddyCache stands for the log-out: it writes the keys of the friends and empties the store,
 * and the next load uses those keys to decide who gets the new mark 0x100.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Digests.h"
#include "core/MyInfo.h"
#include "platform/system/Folders.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tests/messaging/EngineTesting.h"
#include "tests/support/TempHome.h"

namespace {

using vorbel_test::Engine;
using vorbel_test::PumpUntil;
using vorbel_test::U8;

// A contact-list entry as the service writes it (state version "2", a device other than "A": 0x101 is a friend).
std::string Contact(const std::string& pn, const std::string& name, int relation) {
    // The relation goes out as decimal digits in a string, so 0x101 becomes "257". Nothing is
    // escaped: names must already be valid inside a JSON string.
    return "{\"pn\":\"" + pn + "\",\"name\":\"" + name + "\",\"relation\":\"" + std::to_string(relation) + "\"}";
}

// Entries are joined as raw text, which lets a test slip in an incomplete one. Every list made
// here announces device "P" and state version "2", so relations are read in that layout.
std::string ContactList(const std::vector<std::string>& entries) {
    std::string json = "{\"contactList\":[";
    for (std::size_t i = 0; i < entries.size(); ++i)
        json += (i ? "," : "") + entries[i];
    return json + "],\"deviceInfo\":\"P\",\"stateVersion\":\"2\"}";
}

// Logs the account in as far as the friend cache is concerned: its folder exists and the account context names it.
void OpenAccount(const std::wstring& userId) {
    // The id must be set first, since GetUserFolder is asked for the folder of the current
    // account. Calling this again with another id switches the account under a running Engine.
    CMyInfo::GetInstance()->SetUserId(userId.c_str());
    platform::CreateFolderTree(CMyInfo::GetInstance()->GetUserFolder().str());
}

// Gives the flags as hex text, or "-" for a key that is not in the store, so one comparison covers
// both absence and a wrong value.
std::string Flags(Engine& e, const wchar_t* key) {
    const tagBuddyInfo* buddy = e.buddies.FindBuddy(key);
    return buddy ? vorbel_test::Hex(buddy->flags) : std::string("-");
}

// The message stays in the frame's list after a hit. A test that runs the same loader twice on one
// Engine has to call Take in between, or the second wait ends at once on the old message.
bool Loaded(Engine& e, const char* message) {
    return PumpUntil([&] { return e.frame.Has(message); }, 20000);
}

TEST(FriendCache, KeysOfFriendsComeBackAndEveryOtherContactIsNew) {
    TempHome home;
    OpenAccount(L"01012345678");
    {
        // The first Engine plays the session that logs out. Its own scope ends it before the
        // second one loads, so the keys can reach the next session through the file alone.
        Engine before;
        before.buddies.AddBuddy(L"011", L"", L"", 0x021, false);
        before.buddies.AddBuddy(L"012", L"", L"", 0x001, false);
        before.buddies.AddBuddy(L"013", L"", L"", 0x0A5, false);  // a blocked, hidden friend is cached too
        before.buddies.SaveBuddyCache();
        EXPECT_TRUE(before.buddies.GetBuddies().empty());
    }
    const std::filesystem::path cache = CMyInfo::GetInstance()->GetUserFolder().str() + L"friend.xml";
    std::ifstream in(cache);
    std::stringstream saved;
    saved << in.rdbuf();
    std::size_t friends = 0;
    // Counts opening tags by searching on from one character past the last hit. 012 has flags
    // 0x001, without the friend bit 0x020, so only 011 and 013 are expected.
    for (std::size_t at = saved.str().find("<friend>"); at != std::string::npos;
         at = saved.str().find("<friend>", at + 1))
        ++friends;
    EXPECT_EQ(friends, 2u) << "the two friends, blocked and hidden ones included";
    EXPECT_EQ(saved.str().find("<friend>011</friend>"), std::string::npos) << "keys are stored enciphered";

    Engine e;
    e.buddies.StartContactListLoader(ContactList({
        Contact("011", "%ea%b9%80+a", 0x101),
        Contact("012", "b", 0x001),
        Contact("013", "c", 0x105),
        Contact("014", "d", 0x103),
        Contact("01012345678", "me", 0x101),
        Contact("011", "duplicate", 0x001),
    }));
    // Relations are translated first, then the new mark is added for keys the cache lacks. For
    // 013, 0x105 is user, blocked and friend, stored as 0x001 + 0x004 + 0x020 = 0x025, and the key
    // is cached. For 014, 0x103 gives 0x023, and being unknown it becomes 0x123. 012 was in the
    // old store, but not as a friend, so it counts as new: 0x101.
    ASSERT_TRUE(Loaded(e, "CONTACTS_LOADED"));
    // Six entries make four buddies: the user's own number and the second 011 are skipped.
    EXPECT_EQ(e.frame.Take(), (std::vector<std::string>{"CONTACTS_LOADED 4 8"}));
    EXPECT_EQ(Flags(e, L"011"), "0x021");
    EXPECT_EQ(Flags(e, L"012"), "0x101");
    EXPECT_EQ(Flags(e, L"013"), "0x025");
    EXPECT_EQ(Flags(e, L"014"), "0x123");
    EXPECT_EQ(Flags(e, L"01012345678"), "-") << "the user is never a buddy";
    // Names arrive form-encoded: %ea%b9%80 is the UTF-8 of one Hangul syllable and the plus is a
    // space. That it is not "duplicate" also shows that the first entry of a number wins.
    EXPECT_EQ(U8(e.buddies.FindBuddy(L"011")->name), "김 a");
    EXPECT_EQ(U8(e.buddies.FindBuddy(L"014")->number), "014");
    EXPECT_EQ(e.buddies.GetCachedKeys().size(), 2u);

    // An empty store writes nothing: the cache of the last log-out stays.
    Engine empty;
    empty.buddies.SaveBuddyCache();
    std::ifstream again(cache);
    std::stringstream kept;
    kept << again.rdbuf();
    EXPECT_EQ(kept.str(), saved.str());
}

TEST(FriendCache, ANewLoginNeverInheritsTheKeysOfTheLastAccount) {
    TempHome home;
    OpenAccount(L"01012345678");
    Engine e;
    e.buddies.AddBuddy(L"011", L"", L"", 0x021, false);
    e.buddies.SaveBuddyCache();
    e.buddies.StartContactListLoader(ContactList({Contact("011", "a", 0x101)}));
    ASSERT_TRUE(Loaded(e, "CONTACTS_LOADED"));
    EXPECT_EQ(Flags(e, L"011"), "0x021");
    // Logs the first account out while its folder is still the current one. Saved after the
    // switch, its friends would land in the second account's cache.
    e.buddies.SaveBuddyCache();

    OpenAccount(L"01023456789");  // another account, without a cache of its own
    // Drops the first CONTACTS_LOADED, so that the next wait really waits for the second load.
    e.frame.Take();
    e.buddies.StartContactListLoader(ContactList({Contact("011", "a", 0x101)}));
    ASSERT_TRUE(Loaded(e, "CONTACTS_LOADED"));
    EXPECT_EQ(Flags(e, L"011"), "0x121") << "the friend is new to this account";
    EXPECT_TRUE(e.buddies.GetCachedKeys().empty());
}

TEST(FriendCache, ACacheThatCannotBeWrittenLeavesTheLastOneInPlace) {
    TempHome home;
    OpenAccount(L"01012345678");
    const std::filesystem::path cache = CMyInfo::GetInstance()->GetUserFolder().str() + L"friend.xml";
    Engine e;
    e.buddies.AddBuddy(L"011", L"", L"", 0x021, false);
    e.buddies.SaveBuddyCache();
    ASSERT_TRUE(std::filesystem::exists(cache));
    const std::uintmax_t saved = std::filesystem::file_size(cache);

    // The new cache is written beside the old one first; here that cannot be done.
    std::filesystem::create_directory(cache.string() + ".saving");
    // The directory created above occupies the name of the temporary file, so it cannot be opened
    // for writing. The store now holds only 012, because the first save emptied it. Had the cache
    // been replaced, 011 would be unknown below and come back as 0x121 instead of 0x021.
    e.buddies.AddBuddy(L"012", L"", L"", 0x021, false);
    e.buddies.SaveBuddyCache();
    ASSERT_TRUE(std::filesystem::exists(cache)) << "the last cache is never deleted before the new one is in place";
    EXPECT_EQ(std::filesystem::file_size(cache), saved);
    e.buddies.StartContactListLoader(ContactList({Contact("011", "a", 0x101)}));
    ASSERT_TRUE(Loaded(e, "CONTACTS_LOADED"));
    EXPECT_EQ(Flags(e, L"011"), "0x021") << "the friend of the last cache is no new friend";
}

TEST(ContactListLoader, AListWithoutWhatItNeedsLoadsNothing) {
    // In order: no JSON at all, no list, an empty list, then entries lacking the number, the name
    // and the relation. Each reports a count of 0, so an empty list looks the same to the frame as
    // a broken one.
    const char* documents[] = {
        "not json",
        "{\"deviceInfo\":\"P\"}",
        "{\"contactList\":[]}",
        "{\"contactList\":[{\"name\":\"a\",\"relation\":\"1\"}],\"deviceInfo\":\"P\"}",
        "{\"contactList\":[{\"pn\":\"010\",\"relation\":\"1\"}],\"deviceInfo\":\"P\"}",
        "{\"contactList\":[{\"pn\":\"010\",\"name\":\"a\"}],\"deviceInfo\":\"P\"}",
    };
    TempHome home;
    OpenAccount(L"01012345678");
    for (const char* document : documents) {
        Engine e;
        // A buddy present beforehand shows that a failed load leaves the store as it was: one
        // record before, one after.
        e.buddies.AddBuddy(L"keep", L"", L"", 0x021, false);
        e.buddies.StartContactListLoader(document);
        ASSERT_TRUE(Loaded(e, "CONTACTS_LOADED")) << document;
        EXPECT_EQ(e.frame.Take(), (std::vector<std::string>{"CONTACTS_LOADED 0 8"})) << document;
        EXPECT_EQ(e.buddies.GetBuddies().size(), 1u) << document;
    }
    // Relation 1 sets the user bit in every layout, so the result is 0x001 plus the new mark,
    // whichever layout a missing version selects.
    Engine objects;
    objects.buddies.StartContactListLoader(
        "{\"contactList\":{\"a\":{\"pn\":\"010\",\"name\":\"x\",\"relation\":\"1\"}},\"deviceInfo\":\"A\"}");
    ASSERT_TRUE(Loaded(objects, "CONTACTS_LOADED"));
    EXPECT_EQ(Flags(objects, L"010"), "0x101") << "the list may be an object, and the state version may be missing";
}

TEST(ContactListLoader, EntriesSkippedAsTheUsersOwnOrARepeatedNumberAreNotRead) {
    struct Case {
        const char* name;
        std::string skipped;  // an entry without a name or relation, which would fail the list if it were read
    };
    const Case cases[] = {
        {"the user's own entry", "{\"pn\":\"01012345678\"}"},
        {"a number listed again", "{\"pn\":\"011\",\"relation\":\"1\"}"},
    };
    TempHome home;
    OpenAccount(L"01012345678");
    for (const Case& c : cases) {
        Engine e;
        // The good entry comes first, so 011 is already known when its repetition is met. If a
        // skipped entry were checked for its name or relation, the whole list would fail and the
        // count would be 0 instead of 1.
        e.buddies.StartContactListLoader(ContactList({Contact("011", "Ann", 0x101), c.skipped}));
        ASSERT_TRUE(Loaded(e, "CONTACTS_LOADED")) << c.name;
        EXPECT_EQ(e.frame.Take(), (std::vector<std::string>{"CONTACTS_LOADED 1 8"})) << c.name;
        ASSERT_NE(e.buddies.FindBuddy(L"011"), nullptr) << c.name;
        EXPECT_EQ(U8(e.buddies.FindBuddy(L"011")->name), "Ann") << c.name;
    }
}

TEST(FriendListLoader, StampsStatesAndNamesDecideWhatChanges) {
    TempHome home;
    OpenAccount(L"01012345678");
    Engine e;
    // The friend list of the service: number, status, state (version 3), lut, name.
    auto entry = [](const char* number, const char* status, int state, int lut, const char* name) {
        std::string xml = "<f><number>" + std::string(number) + "</number><status>" + status + "</status><state>" +
                          std::to_string(state) + "</state><lut>" + std::to_string(lut) + "</lut>";
        // A null name leaves the element out. That is accepted below for buddies already in the
        // store.
        if (name)
            xml += std::string("<name>") + name + "</name>";
        return xml + "</f>";
    };
    e.buddies.AddBuddy(L"older", L"", L"old status", 0x001, false);
    e.buddies.AddBuddy(L"equal", L"", L"", 0x001, false);
    e.buddies.AddBuddy(L"zero", L"", L"", 0x025, false);
    // Both stamps are set by hand to 100, so that the incoming 99 and 100 fall just below and
    // exactly on the limit.
    e.buddies.FindBuddy(L"older")->lastUpdate = 100;
    e.buddies.FindBuddy(L"equal")->lastUpdate = 100;
    const std::string xml =
        "<root><other><f><number>ignored</number></f></other><friends>" + entry("older", "new", 0x061, 99, nullptr) +
        entry("equal", "now%20here", 0x041, 100, nullptr) + entry("zero", "z", 0, 5, nullptr) +
        entry("added", "s", 0x041, 7, "+%20+") + entry("named", "s", 0x841, 8, "Bo") +
        entry("nostate", "s", 0, 9, "x") + entry("01012345678", "s", 0x041, 9, "me") + "</friends></root>";
    // States use the version-3 layout: 0x041 is user and friend, stored as 0x021, and 0x841 adds
    // hidden, giving 0x0A1. No cache exists for this account, so each listed friend also gets
    // 0x100. That holds even for "older", whose other data is refused: 0x001 becomes 0x101.
    e.buddies.StartFriendListLoader(xml);
    ASSERT_TRUE(Loaded(e, "BUDDY_LIST_LOADED"));
    // Here the first number tells success, not a count: two buddies were added, yet it is 1.
    EXPECT_EQ(e.frame.Take(), (std::vector<std::string>{"BUDDY_LIST_LOADED 1 8"}));
    EXPECT_EQ(U8(e.buddies.FindBuddy(L"older")->statusMessage), "old status") << "an older stamp changes nothing";
    EXPECT_EQ(Flags(e, L"older"), "0x101");
    EXPECT_EQ(U8(e.buddies.FindBuddy(L"equal")->statusMessage), "now here") << "an equal stamp is applied";
    EXPECT_EQ(Flags(e, L"equal"), "0x121") << "flags are replaced whole (new: the cache does not know it)";
    EXPECT_EQ(Flags(e, L"zero"), "0x125") << "state 0 keeps the flags";
    EXPECT_EQ(e.buddies.FindBuddy(L"zero")->lastUpdate, 5);
    // The name "+%20+" decodes to three spaces, and a blank name is replaced by the placeholder.
    // The status "s" of an added buddy is not taken over, as the next check shows.
    EXPECT_EQ(U8(e.buddies.FindBuddy(L"added")->name), "[이름 없음]");
    EXPECT_EQ(U8(e.buddies.FindBuddy(L"added")->statusMessage), "");
    EXPECT_EQ(Flags(e, L"named"), "0x1A1");
    // State 0 keeps the flags of a known buddy, but for an unknown number it means that no record
    // is made.
    EXPECT_EQ(Flags(e, L"nostate"), "-");
    EXPECT_EQ(Flags(e, L"01012345678"), "-");

    // A required element missing in the second entry: the first is applied, the load fails.
    Engine failing;
    // The second entry has no lut. Entries are applied as they are read, so a failure does not
    // undo the earlier ones; state 65 is 0x041, hence 0x121 for the first.
    failing.buddies.StartFriendListLoader("<root><friends>" + entry("first", "s", 0x041, 1, "a") +
                                          "<f><number>second</number><status>s</status><state>65</state></f>" +
                                          "</friends></root>");
    ASSERT_TRUE(Loaded(failing, "BUDDY_LIST_LOADED"));
    EXPECT_EQ(failing.frame.Take(), (std::vector<std::string>{"BUDDY_LIST_LOADED 0 8"}));
    EXPECT_EQ(Flags(failing, L"first"), "0x121");
    EXPECT_EQ(Flags(failing, L"second"), "-");
}

TEST(Loaders, AStoppedLoadOrOneThatEndsAfterTheLogOutLeavesNothing) {
    // Whether a loader is stopped half-way or has already finished when the log-out comes, nothing of it may stay; how
    // far it got depends on the machine, so the test waits generously for it to end.
    constexpr unsigned kSettle = 120000;
    TempHome home;
    OpenAccount(L"01012345678");
    std::vector<std::string> many;
    std::string friends = "<root><friends>";
    // Five thousand entries make it likely that the worker is still busy when the stop comes. Both
    // lists use the same numbers, "0100000" to "0104999".
    for (int i = 0; i < 5000; ++i) {
        const std::string number = std::to_string(100000 + i).insert(0, 1, '0');
        many.push_back(Contact(number, "n", 0x101));
        friends += "<f><number>0" + std::to_string(100000 + i) +
                   "</number><status>s</status><state>65</state>"
                   "<lut>1</lut><name>n</name></f>";
    }
    friends += "</friends></root>";
    struct Case {
        const char* name;
        std::function<void(Engine&)> start, end;
    };
    const Case cases[] = {
        {"contact list stopped", [&](Engine& e) { e.buddies.StartContactListLoader(ContactList(many)); },
         [](Engine& e) { EXPECT_TRUE(e.buddies.StopLoading(kSettle)); }},
        {"friend list stopped", [&](Engine& e) { e.buddies.StartFriendListLoader(friends); },
         [](Engine& e) { EXPECT_TRUE(e.buddies.StopLoading(kSettle)); }},
        {"friend list after log-out", [&](Engine& e) { e.buddies.StartFriendListLoader(friends); },
         [](Engine& e) {
             // The extra buddy gives the save something to write, as an empty store is not saved.
             // The store is emptied while the worker may still run, and only then is the worker
             // stopped, so late results must not fill it again.
             e.buddies.AddBuddy(L"x", L"", L"", 0x021, false);
             e.buddies.SaveBuddyCache();
             EXPECT_TRUE(e.buddies.StopLoading(kSettle));
         }},
        {"room list stopped", [](Engine& e) { e.rooms.StartRoomListLoader("00"); },
         [](Engine& e) { EXPECT_TRUE(e.rooms.StopLoading(kSettle)); }},
    };
    for (const Case& c : cases) {
        Engine e;
        c.start(e);
        c.end(e);
        // Whatever the worker posted before it ended is in the queue now.
        testing_support::Pump();
        EXPECT_TRUE(e.frame.Take().empty()) << c.name;
        EXPECT_TRUE(e.buddies.GetBuddies().empty()) << c.name;
        EXPECT_TRUE(e.rooms.GetRooms().empty()) << c.name;
    }
}

TEST(Loaders, ResultsStillQueuedWhenTheStoresGoAreFreedWithThem) {
    TempHome home;
    OpenAccount(L"01012345678");
    {
        // Nothing pumps messages inside this scope. Both results are therefore still queued when
        // the Engine is destroyed, and their memory has to be released on that path.
        Engine e;
        e.buddies.StartContactListLoader(ContactList({Contact("0100001", "n", 0x101)}));
        e.rooms.StartRoomListLoader("00");
        // Each worker posts its result before it ends; nothing handles them before the stores go.
        ASSERT_TRUE(e.buddies.StopLoading(60000));
        ASSERT_TRUE(e.rooms.StopLoading(60000));
    }
    // The queue's storage may still hold a copy of a dropped message, which would hide its result from the leak
    // check at the end of the test: later messages take its place.
    vorbel_test::EngineWindow later;
    for (int i = 0; i < 8; ++i)
        PostMessageW(later.Handle(), WM_NULL, 0, 0);
    testing_support::Pump();
}

TEST(Loaders, ListPicturesComeFromThePhotoCacheOrTheDefaultPicture) {
    TempHome home;
    OpenAccount(L"01012345678");
    const std::wstring temp = TempHome::Folder(home.Root() / "temp"), skin = TempHome::Folder(home.Root() / "skin");
    std::filesystem::create_directories(home.Root() / "temp");
    std::filesystem::create_directories(home.Root() / "skin");
    // The pixels are never set, since only sizes are checked. At 90 x 60 the picture must shrink
    // by half to fit 45 x 45, which gives 45 x 30.
    ASSERT_TRUE(
        QImage(90, 60, QImage::Format_ARGB32).save(QString::fromStdWString(skin + L"room_list_photo_no_213.png")));
    // Cached photos are named by the MD5 of the buddy's key. The format is given explicitly
    // because Qt cannot derive one from the ending ".cache".
    ASSERT_TRUE(QImage(20, 30, QImage::Format_ARGB32)
                    .save(QString::fromStdWString(temp + Md5HexWide(L"011") + L".cache"), "PNG"));
    Engine e;
    // Must come before the load, which picks the pictures. 011 has a cached photo; 012 has none
    // and falls back to the default.
    e.buddies.SetPictureFolders(temp, skin);
    e.buddies.StartContactListLoader(ContactList({Contact("011", "a", 0x101), Contact("012", "b", 0x101)}));
    ASSERT_TRUE(Loaded(e, "CONTACTS_LOADED"));
    const Gdiplus::Bitmap* cached = e.buddies.FindBuddy(L"011")->thumbnail;
    const Gdiplus::Bitmap* fallback = e.buddies.FindBuddy(L"012")->thumbnail;
    ASSERT_NE(cached, nullptr);
    ASSERT_NE(fallback, nullptr);
    // A cached photo becomes a 75 x 75 square whatever its shape: this one was 20 x 30.
    EXPECT_EQ(cached->GetWidth(), 75u);
    EXPECT_EQ(cached->GetHeight(), 75u);
    EXPECT_EQ(fallback->GetWidth(), 45u) << "the default picture fits 45 x 45 with its proportions";
    EXPECT_EQ(fallback->GetHeight(), 30u);
    EXPECT_EQ(e.buddies.FindBuddy(L"011")->photo, nullptr) << "only the list picture is kept";

    // A buddy the friend list adds gets its picture the same way.
    ASSERT_TRUE(QImage(10, 10, QImage::Format_ARGB32)
                    .save(QString::fromStdWString(temp + Md5HexWide(L"013") + L".cache"), "PNG"));
    e.buddies.StartFriendListLoader(
        "<root><friends><f><number>013</number><status>s</status><state>65</state>"
        "<lut>1</lut><name>c</name></f></friends></root>");
    ASSERT_TRUE(Loaded(e, "BUDDY_LIST_LOADED"));
    ASSERT_NE(e.buddies.FindBuddy(L"013"), nullptr);
    ASSERT_NE(e.buddies.FindBuddy(L"013")->thumbnail, nullptr);
    EXPECT_EQ(e.buddies.FindBuddy(L"013")->thumbnail->GetWidth(), 75u);
}

}  // namespace
