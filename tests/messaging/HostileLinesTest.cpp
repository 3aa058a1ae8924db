// Lines from the server are outside input: whatever arrives, truncated, with fields missing, emptied, repeated or
// holding absurd numbers, the engine must neither crash nor read out of bounds (the sanitizers watch this run),
// and it must go on handling good lines afterwards.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/messaging/EngineTesting.h"
#include "tests/support/LineMutations.h"

namespace {

using vorbel_test::ConnectedEngine;
using vorbel_test::EngineWindow;
using vorbel_test::U8;

// One good line of every kind the engine dispatches, with the rooms and friends of the fixture below.
const wchar_t* const kSeeds[] = {
    L"!:?:1:010:97:Q", L"!:?:1:010:2145:D:H:O", L"!:?:1:010:609:D:B", L"!:?:1:010:97:D:D", L"!:?:1:010:97:F",
    L"!:D:1", L"2:100:h,1,10", L"6:01012345678:1F2E3D4C5B", L"6:010:N", L"A:!:C",
    L"A:!:D:9:KR,WEB,w2,8080:KR,PRF_F,p,23020:KR,MSG_F,m,23021", L"A:6", L"B:r2:5_100:Ann,200:Bob,300:Cy",
    L"B:r:1_010:a,011:b", L"D:U:010", L"E:r:5_010", L"F:010:Ann:hi,012:Cy:busy,013,01012345678:me",
    L"G:room:9_011:Bob:T:hi", L"G:room:1_010:n:R:x", L"H:room:9:T:mine:too", L"H:010:9:I:{\"size\":1}",
    L"I:r:5_100:Ann,200:Bob,300:Cy", L"J:010:A:T:r", L"J:010:W:r", L"K:r:5_010:A:E", L"K:r:5_010:T",
    L"L:r:5_010:Title:with colon", L"M:010:Ann:5:T:hello:world::", L"M:010:Ann:5:S:code:file.png:a:b",
    L"M:010:Ann:5:I:{\"size\":12,\"fileName\":\"f.jpg\",\"ofn\":\"my\",\"ext\":\"jpg\"}",
    L"M:010:Ann:5:V:{\"size\":100,\"thumbnail\":\"t.jpg\",\"fileName\":\"v.mp4\"}",
    L"M:010:Ann:5:M:{\"longitude\":127.5,\"latitude\":\"37.25\",\"fileName\":\"m.png\"}",
    L"M:010:Ann:5:3:{\"name\":\"n\",\"duration\":\"5\",\"fileSize\":9}", L"M:010:Ann:5:F:{\"sz\":\"2048\"}",
    L"M:010:Ann:5:A:{\"duration\":3}", L"M:010:Ann:5:C:{\"name\":\"Bob\"}", L"N:r:R:text:extra", L"Q:010",
    L"S:010:x:N:New name", L"S:010:x:I:photo.jpg", L"S:010:x:S:busy", L"T:010:12345", L"s:p:7:TOKEN:0102030405",
    L"s:p:T:42", L"s:p:a:anotherPC",
};

// Field values that break naive parsing: empty, signs, overflowing numbers, separators of the inner lists,
// unbalanced JSON, non-ASCII text and a very long field.
const std::vector<std::wstring>& OddFields() {
    static const std::vector<std::wstring> fields = {
        L"", L"-1", L"0", L"99999999999999999999", L"2147483648", L"_", L",", L",,", L"_,_", L"{", L"[", L"\"",
        L"{\"size\":", L"한글", std::wstring(5000, L'x'),
    };
    return fields;
}

// Random edits draw on the characters the parsers split on.
const std::wstring kAlphabet = L":,_{}[]\"\\0123456789-ABDEFGHIJKLMNQSTsp한";

// A connected engine with friends, a one-to-one room and group rooms open in a visible chat window.
struct HostileFixture : ConnectedEngine {
    HostileFixture() {
        buddies.AddBuddy(L"010", L"Ann", L"", BUDDY_FLAG_USER, false);
        buddies.AddBuddy(L"011", L"Bob", L"", BUDDY_FLAG_USER, false);
        rooms.OpenRoom(L"010", L"Ann");
        rooms.AddRoom({{L"Bob", L"011"}, {L"Ann", L"010"}}, false, L"room", L"Room");
        rooms.AddRoom({{L"Ann", L"010"}}, false, L"r", L"R");
        rooms.AddRoom({{L"Ann", L"010"}}, false, L"r2", L"R2");
        for (const wchar_t* id : {L"010", L"room", L"r", L"r2"})
            rooms.SetChatWindow(id, chat.Handle());
        handler.SetRoomListLoaded(true);
    }
    EngineWindow chat{true};
};

TEST(HostileLines, MutatedServerLinesNeitherCrashNorStopTheEngine) {
    std::mt19937 random(20261212);
    std::size_t dispatched = 0;
    for (const wchar_t* seed : kSeeds) {
        HostileFixture e;
        ASSERT_TRUE(e.Open());
        std::vector<std::wstring> lines = vorbel_test::LineMutations<std::wstring>(seed, OddFields());
        for (std::wstring& line : vorbel_test::RandomLineEdits<std::wstring>(seed, kAlphabet, random, 200))
            lines.push_back(std::move(line));
        for (const std::wstring& line : lines) {
            e.handler.DispatchLine(line);
            ++dispatched;
        }
        testing_support::Pump(20);  // what the lines posted runs too

        // A fresh room with its own window still gets its message: the engine is alive and consistent.
        EngineWindow after(true);
        e.rooms.AddRoom({{L"Eve", L"099"}}, false, L"fresh", L"Fresh");
        e.rooms.SetChatWindow(L"fresh", after.Handle());
        e.handler.SetRoomListLoaded(true);
        e.handler.DispatchLine(L"G:fresh:7_099:Eve:T:still here");
        bool delivered = false;
        for (const std::string& m : after.Take())
            delivered = delivered || m == "TEXT fresh|7|099|Eve|T still here";
        EXPECT_TRUE(delivered) << "after the mutations of " << U8(seed);
    }
    EXPECT_GT(dispatched, 10000u);
}

// Every prefix of a good document (a cut-off reply) and random edits of it: the parsers answer true or false, read
// nothing out of bounds and stop.
TEST(HostileLines, CutAndEditedWebDocumentsParseOrFailCleanly) {
    const std::string contacts =
        "{\"contactList\":[{\"pn\":\"010\",\"name\":\"%ec%84%9c\",\"relation\":\"771\"},{\"pn\":\"011\","
        "\"name\":\"b\",\"relation\":\"2\"}],\"deviceInfo\":\"P\",\"stateVersion\":\"2\"}";
    const std::string friends =
        "<root><friends><f><number>010</number><status>now%20here</status><state>65</state><lut>7</lut>"
        "<name>%ec%84%9c</name></f><f><number>011</number><status>s</status><state>2371</state><lut>9</lut></f>"
        "</friends></root>";
    const std::string rooms =
        "<root><rooms><r><roomID>g1</roomID><roomName>%ec%82%b0</roomName><members><m><name>Ann</name>"
        "<number>011</number></m><m><name>Bob</name><number>012</number></m></members></r></rooms></root>";
    const std::string alphabet = "<>/{}[]\":,%\\0123456789abfmnr";
    std::mt19937 random(20261212);
    const std::set<std::wstring, Utf16Less> keys = {L"010"};
    for (const std::string* document : {&contacts, &friends, &rooms}) {
        std::vector<std::string> texts;
        for (std::size_t n = 0; n <= document->size(); ++n)
            texts.push_back(document->substr(0, n));
        for (std::string& text : vorbel_test::RandomLineEdits(*document, alphabet, random, 500))
            texts.push_back(std::move(text));
        int parsed = 0;
        for (const std::string& text : texts) {
            BuddyMap buddies;
            std::vector<tagFriendListEntry> entries;
            std::vector<tagRoomListEntry> list;
            bool ok = false;
            if (document == &contacts)
                ok = CBuddyMngr::ParseContactList(text, L"01012345678", keys, buddies);
            else if (document == &friends)
                ok = CBuddyMngr::ParseFriendList(text, L"01012345678", keys, entries);
            else
                ok = CChatRoomMngr::ParseRoomList(text, list);
            parsed += ok ? 1 : 0;
        }
        EXPECT_GT(parsed, 0) << "the whole document parses";
        EXPECT_LT(parsed, static_cast<int>(texts.size())) << "cut documents are refused";
    }
}

}  // namespace
