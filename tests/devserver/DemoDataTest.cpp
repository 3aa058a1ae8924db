// The larger demo set and the seeding of an account: friends and rooms as the friend and room lists give them out,
// and the messages (texts and media) that wait for the first login, delivered once after the room list.
#include <gtest/gtest.h>

#include <string>

#include "tests/devserver/DevServerTesting.h"
#include "tests/support/DevServerProcess.h"

namespace {

using namespace vorbel_test;

// Asks for a list as the given user and returns it decoded. On any other answer it returns the
// first three characters of the reply, so a failed check prints the status in place of the list.
// The user must begin with a plus: it is cut off and sent as "%2B", because a bare plus in a form
// body means a space.
std::string WebList(DevServerProcess& server, const wchar_t* path, const std::string& user) {
    std::string reply = Web(server.WebPort(), L"POST", path, "id=%2B" + user.substr(1),
                            L"Content-Type: application/x-www-form-urlencoded\r\n");
    if (reply.rfind("200||", 0) != 0)
        return reply.substr(0, 3);
    const std::string data = U::HexToBytesStrict(reply.substr(5)), key = U::HexToBytesStrict(kAuth);
    std::string plain;
    // Each byte is the sum of the data byte and the key byte, with the key repeated over the whole
    // length. The cast keeps the low eight bits: 0xF0 + 0x75 = 0x165 becomes 0x65, the letter "e".
    for (std::size_t i = 0; i < data.size(); ++i)
        plain.push_back(static_cast<char>(data[i] + key[i % key.size()]));
    return plain;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(DevServerDemoData, SeedMakesAnAccountWithFriendsAndRooms) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    EXPECT_EQ(server.Control("SEED +821077770000 vorbel1234 3 2"), "OK");
    // Missing arguments and a negative count get the same usage line.
    EXPECT_EQ(server.Control("SEED +821077770000"), "ERR usage: SEED <user> <password> <friends> <rooms>");
    EXPECT_EQ(server.Control("SEED +821077770000 pw -1 2"), "ERR usage: SEED <user> <password> <friends> <rooms>");

    WireClient seeded(server.MessagingPort());
    seeded.LogIn("+821077770000", "Seed");
    const std::string friends = WebList(server, L"/pc/getFinfo2.php", "+821077770000");
    EXPECT_EQ(Count(friends, "<f>"), 3u) << friends;
    EXPECT_NE(friends.find("<number>+82190000000002</number>"), std::string::npos) << friends;
    const std::string rooms = WebList(server, L"/pc/getRinfo2.php", "+821077770000");
    EXPECT_EQ(Count(rooms, "<r>"), 2u) << rooms;
    // The room's id is built from the account's own number, so rooms seeded for different accounts
    // do not share ids.
    EXPECT_NE(rooms.find("<roomID>+821077770000-r1</roomID>"), std::string::npos) << rooms;
}

TEST(DevServerDemoData, TheDemoSetsWaitingMessagesArriveOnceAfterTheRoomList) {
    DevServerProcess server({"--demo"});
    ASSERT_TRUE(server.Started());
    WireClient kim(server.MessagingPort());
    kim.LogIn(kUser, "김민준");
    const std::string friends = WebList(server, L"/pc/getFinfo2.php", kUser);
    EXPECT_NE(friends.find("<number>+821050000040</number>"), std::string::npos);
    // A lower bound, so the demo set may gain friends without breaking this test.
    EXPECT_GE(Count(friends, "<f>"), 42u);
    EXPECT_NE(WebList(server, L"/pc/getRinfo2.php", kUser).find("<roomID>room-demo-5</roomID>"), std::string::npos);
    EXPECT_EQ(kim.ReadLine(), "G:room-demo-1:1_+821023456789:이서연:T:토요일 아침 7시에 만나요!");
    // The text before carries number 1 and the one after number 8; the six between are read only
    // to reach it.
    for (int i = 0; i < 6; ++i)
        kim.ReadLine();
    EXPECT_EQ(kim.ReadLine(), "M:+821034567890:박지호:8:T:내일 점심 같이 해요");
    // Then pictures, files, a voice message and a video, each stored under the key its sender's client would make.
    const char* media[] = {
        "G:room-demo-1:9_+821023456789:이서연:I:",  "G:room-demo-1:10_+821034567890:박지호:A:",
        "G:room-demo-2:11_+821045678900:최하은:F:", "G:room-demo-2:12_+821023456789:이서연:I:",
        "G:room-demo-5:13_+821050000017:",          "M:+821034567890:박지호:14:V:",
    };
    // Only the start of each line is fixed here, since the rest holds keys that are looked up
    // below.
    for (const char* start : media) {
        const std::string line = kim.ReadLine();
        EXPECT_EQ(line.rfind(start, 0), 0u) << line;
        for (const char* member : {"\"fileName\":\"", "\"sfn\":\"", "\"thumbnail\":\""}) {
            std::size_t at = line.find(member);
            // Not every kind of message must carry all three members; those present are checked.
            if (at == std::string::npos)
                continue;
            // Moves from the member's name to its value, which runs to the next quote.
            at += std::string(member).size();
            const std::string key = line.substr(at, line.find('"', at) - at);
            EXPECT_EQ(server.Control("FILESTAT message " + key).rfind("OK ", 0), 0u) << key;
            // A picture needs a second stored file, its key with "T_" in front.
            if (line.find(":I:{") != std::string::npos)
                EXPECT_EQ(server.Control("FILESTAT message T_" + key).rfind("OK ", 0), 0u) << key;
        }
    }

    WebList(server, L"/pc/getRinfo2.php", kUser);  // a second room list brings nothing more
    // Silence cannot be waited out fully, so this shows only that nothing arrives within the given
    // wait.
    EXPECT_EQ(kim.ReadLine(2500), "<timeout>");
}

}  // namespace
