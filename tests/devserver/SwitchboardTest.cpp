/*
 * Starts a fresh service process in every test and checks from the outside what it relays, stores
 * and refuses. Clients send lines on the messaging port and the test compares the next line each
 * receiver reads, so an extra relay shows up as a mismatch on a later read. What the service
 * stored is then looked up through the web lists or the file port, whose bodies Decipher turns
 * into clear text. Control commands stand in for people who have no client in the test. Steps
 * inside a test build on each other: a room, name or friend made early is expected in later
 * answers.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/devserver/DevServerTesting.h"
#include "tests/support/DevServerProcess.h"

namespace {

using namespace vorbel_test;

const std::string kKim = "+821012345678", kLee = "+821023456789", kPark = "+821034567890", kChoi = "+821045678900";

// The web reply or contact-list body in clear: each byte plus the password digest's byte (web) or the digest
// text's character (contact list).
std::string Decipher(const std::string& data, const std::string& key) {
    std::string plain;
    // The key repeats when the data is longer, and the cast keeps only the low eight bits of the
    // sum: 0xF0 plus 0x20 gives 0x10. The key must not be empty, because the index is taken modulo
    // its length; empty data simply gives an empty text.
    for (std::size_t i = 0; i < data.size(); ++i)
        plain.push_back(static_cast<char>(data[i] + key[i % key.size()]));
    return plain;
}

std::string WebList(DevServerProcess& server, const wchar_t* path, const std::string& user) {
    // The id's '+' travels percent-encoded, as the client sends it.
    std::string reply = Web(server.WebPort(), L"POST", path, "id=%2B" + user.substr(1),
                            L"Content-Type: application/x-www-form-urlencoded\r\n");
    // A good reply is "200||" and then hex digits, hence the five characters cut off below. For
    // any other reply the caller gets just its first three characters, so a refusal can be
    // compared with "403".
    if (reply.rfind("200||", 0) != 0)
        return reply.substr(0, 3);
    return Decipher(U::HexToBytesStrict(reply.substr(5)), U::HexToBytesStrict(kAuth));
}

TEST(DevServerSwitchboard, MessagesAreRelayedWithTheRewritesEachReceiverExpects) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    WireClient kim(server.MessagingPort()), kimElsewhere(server.MessagingPort()), lee(server.MessagingPort());
    kim.LogIn(kKim, "김민준");
    kimElsewhere.LogIn(kKim, "김민준");
    lee.LogIn(kLee, "이서연");

    // The text itself holds a colon and ends with one. Only the head of the line may be rewritten:
    // Lee gets the sender's number and name in place of her own number, while Kim's second
    // connection gets an "H" line that keeps the receiver.
    kim.SendKeyed("M:" + kLee + ":123:R:hi:there:");
    EXPECT_EQ(lee.ReadLine(), "M:" + kKim + ":김민준:123:R:hi:there:");
    EXPECT_EQ(kimElsewhere.ReadLine(), "H:" + kLee + ":123:R:hi:there:") << "the sender's other device";

    // A group message names its sender as the service knows it; rooms the sender is not in relay nothing.
    lee.SendKeyed("G:room-demo-9:1_" + kLee + ":이서연:T:nowhere");
    // Both the number and the name after "55_" are false here, and the lines read below must carry
    // Lee's own instead.
    lee.SendKeyed("G:room-demo-1:55_+821099999999:Fake:T:x:y");
    // Nothing from room-demo-9 may come first: that message was sent earlier on the same
    // connection, so a relay of it would be read here.
    EXPECT_EQ(kim.ReadLine(), "G:room-demo-1:55_" + kLee + ":이서연:T:x:y");
    EXPECT_EQ(kimElsewhere.ReadLine(), "G:room-demo-1:55_" + kLee + ":이서연:T:x:y");

    // A number in this field is swapped for the sender's on the way, so Kim reads Lee's number; a
    // room id, as in the next command, passes unchanged.
    lee.SendKeyed("N:" + kKim + ":R:77");
    EXPECT_EQ(kim.ReadLine(), "N:" + kLee + ":R:77");
    kim.SendKeyed("N:room-demo-1:R:78");
    EXPECT_EQ(lee.ReadLine(), "N:room-demo-1:R:78");

    // A connection that is not logged in relays nothing; the control interface makes an account act.
    WireClient stranger(server.MessagingPort());
    // Exchanging the key without LogIn lets this connection send keyed lines while Park stays
    // logged out.
    stranger.ExchangeKey(kPark);
    stranger.SendKeyed("M:" + kLee + ":1:T:unseen");
    EXPECT_EQ(server.Control("ACT " + kPark + " M:" + kLee + ":2:T:seen"), "OK");
    EXPECT_EQ(lee.ReadLine(), "M:" + kPark + ":박지호:2:T:seen");
    EXPECT_EQ(server.Control("TYPING " + kLee + " " + kKim), "OK");
    EXPECT_EQ(kim.ReadLine(), "J:" + kLee + ":T:" + kLee);
}

TEST(DevServerSwitchboard, RoomsAreCreatedTitledJoinedAndLeft) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    WireClient kim(server.MessagingPort()), lee(server.MessagingPort()), park(server.MessagingPort());
    kim.LogIn(kKim, "김민준");
    lee.LogIn(kLee, "이서연");
    park.LogIn(kPark, "박지호");

    // Two things in this member list must not survive: the wrong name for Lee, and the last entry,
    // whose number has no account and is dropped.
    kim.SendKeyed("B:r1:1_" + kKim + ":김민준," + kLee + ":서연이," + "+821099999999:nobody");
    EXPECT_EQ(lee.ReadLine(), "B:r1:1_" + kKim + ":김민준," + kLee + ":이서연") << "names are the service's";
    kim.SendKeyed("L:r1:2_" + kKim + ":제목:with colon");
    EXPECT_EQ(lee.ReadLine(), "L:r1:2_" + kKim + ":제목:with colon");
    kim.SendKeyed("I:r1:3_" + kKim + ":김민준," + kPark + ":박지호");
    EXPECT_EQ(lee.ReadLine(), "I:r1:3_" + kKim + ":김민준," + kPark + ":박지호");
    // Park never saw the room being made, so the invitation reaches him as a "B" line with all
    // members, followed by the title. Both carry the invitation's 3, even though the title was set
    // with 2.
    EXPECT_EQ(park.ReadLine(), "B:r1:3_" + kKim + ":김민준," + kLee + ":이서연," + kPark + ":박지호")
        << "a new member gets the whole room";
    EXPECT_EQ(park.ReadLine(), "L:r1:3_" + kKim + ":제목:with colon");
    lee.SendKeyed("E:r1:4_" + kLee);
    // This is the first line Kim reads after logging in, which shows that his own "B", "L" and "I"
    // commands were not echoed to him.
    EXPECT_EQ(kim.ReadLine(), "E:r1:4_" + kLee);
    EXPECT_EQ(park.ReadLine(), "E:r1:4_" + kLee);

    const std::string kimRooms = WebList(server, L"/pc/getRinfo2.php", kKim);
    EXPECT_NE(
        kimRooms.find("<roomID>r1</roomID><roomName>%ec%a0%9c%eb%aa%a9%3awith%20colon</roomName><members><m><name>"
                      "%ea%b9%80%eb%af%bc%ec%a4%80</name><number>" +
                      kKim + "</number></m><m><name>%eb%b0%95%ec%a7%80%ed%98%b8</name><number>" + kPark +
                      "</number></m></members>"),
        std::string::npos)
        << kimRooms;
    // A refused request would lack "r1" as well, so the next check for room-demo-2 proves that a
    // real list came back.
    EXPECT_EQ(WebList(server, L"/pc/getRinfo2.php", kLee).find("r1"), std::string::npos);
    EXPECT_NE(WebList(server, L"/pc/getRinfo2.php", kLee).find("<roomID>room-demo-2</roomID>"), std::string::npos);
}

TEST(DevServerSwitchboard, BuddyCommandsProfilesAndTheFriendList) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    EXPECT_EQ(WebList(server, L"/pc/getFinfo2.php", kKim), "403") << "no list without a session";
    WireClient kim(server.MessagingPort()), lee(server.MessagingPort()), choi(server.MessagingPort());
    kim.LogIn(kKim, "김민준");
    lee.LogIn(kLee, "이서연");
    choi.LogIn(kChoi, "최하은");

    struct Step {
        std::string command;  // from kim, after "!:?:<time>:"
        std::string answer;   // to kim, after "!:?:<clock>:" unless it begins with "F:"
    };
    // The number before the letter is sent by Kim and may come back changed: 65 returns as 67, and
    // 323 as 2371, which is 2048 more, while 579, 67 and 2115 return as sent. The order matters,
    // since the friend list is later expected to show the 2371 of the last step.
    const Step steps[] = {
        {kChoi + ":1:F:" + kChoi, "F:" + kChoi + ":최하은:연락 주세요"},
        {kChoi + ":65:Q:" + kChoi, kChoi + ":67:Q"},
        {kChoi + ":579:D:B:" + kChoi, kChoi + ":579:D:B"},
        {kChoi + ":67:D:A:" + kChoi, kChoi + ":67:D:A"},
        {kChoi + ":2115:D:H:O", kChoi + ":2115:D:H:O"},
        {kChoi + ":323:D:L:O", kChoi + ":2371:D:L:O"},
    };
    for (const Step& step : steps) {
        kim.SendKeyed("!:?:5:" + step.command);
        std::string line = kim.ReadLine();
        // Cuts the prefix and the clock, which differs on each run: "!:?:1700:X:67:Q" becomes
        // "X:67:Q". The search starts at 4, behind the prefix's own colons. A line without the
        // prefix stays whole and fails the comparison in full.
        if (step.answer.rfind("F:", 0) != 0 && line.rfind("!:?:", 0) == 0)
            line = line.substr(line.find(':', 4) + 1);
        EXPECT_EQ(line, step.answer) << step.command;
    }
    EXPECT_EQ(choi.ReadLine(), "Q:" + kKim) << "the new friend learns who knows it";

    lee.SendKeyed("S:" + kLee + ":9:S:새 상태:with colon");
    // Lee names Kim's number here; the last check of this test finds his old name still in her
    // list.
    lee.SendKeyed("S:" + kKim + ":9:N:not mine");
    EXPECT_EQ(kim.ReadLine(), "S:" + kLee + ":9:S:새 상태:with colon");
    const std::string friends = WebList(server, L"/pc/getFinfo2.php", kKim);
    EXPECT_NE(friends.find("<number>" + kLee +
                           "</number><status>%ec%83%88%20%ec%83%81%ed%83%9c%3awith%20colon</status>"
                           "<state>99</state>"),
              std::string::npos)
        << friends;
    EXPECT_NE(friends.find("<number>" + kChoi + "</number><status>"), std::string::npos);
    EXPECT_NE(friends.find("<state>2371</state>"), std::string::npos) << friends;
    EXPECT_NE(WebList(server, L"/pc/getFinfo2.php", kLee).find("<name>%ea%b9%80%eb%af%bc%ec%a4%80</name>"),
              std::string::npos)
        << "a profile change for someone else is ignored";
}

// The line with the service clock after the given prefix replaced by "T" (up to the next ':' or '_').
std::string Clockless(const std::string& line, const std::string& prefix) {
    // An unexpected line is returned untouched, so the failed comparison shows what really came.
    if (line.rfind(prefix, 0) != 0)
        return line;
    // Starting behind the prefix skips the colons inside it. With the prefix "E:r1:", the line
    // "E:r1:1700_X" becomes "E:r1:T_X".
    const std::size_t end = line.find_first_of(":_", prefix.size());
    return prefix + "T" + (end == std::string::npos ? "" : line.substr(end));
}

TEST(DevServerSwitchboard, ControlMakesPeopleChangeTheirProfileJoinAndLeave) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    WireClient kim(server.MessagingPort());
    kim.LogIn(kKim, "김민준");

    // Lee has no connection in this test. Everything after the field's keyword is the value,
    // spaces and colons included.
    EXPECT_EQ(server.Control("PROFILE " + kLee + " name 서연 2"), "OK");
    EXPECT_EQ(Clockless(kim.ReadLine(), "S:" + kLee + ":"), "S:" + kLee + ":T:N:서연 2");
    EXPECT_EQ(server.Control("PROFILE " + kLee + " status 바빠요: 나중에"), "OK");
    EXPECT_EQ(Clockless(kim.ReadLine(), "S:" + kLee + ":"), "S:" + kLee + ":T:S:바빠요: 나중에");
    EXPECT_EQ(server.Control("PROFILE " + kLee + " photo D"), "OK");
    EXPECT_EQ(Clockless(kim.ReadLine(), "S:" + kLee + ":"), "S:" + kLee + ":T:I:D");
    EXPECT_EQ(server.Control("PROFILE " + kLee + " age 3").rfind("ERR usage", 0), 0u);
    EXPECT_EQ(server.Control("PROFILE +821000000000 name x").rfind("ERR no such user", 0), 0u);

    kim.SendKeyed("B:r1:1_" + kKim + ":김민준," + kLee + ":이서연");
    // The inviter comes before the people invited, and her name in the relayed line is the one set
    // by PROFILE above.
    EXPECT_EQ(server.Control("JOIN r1 " + kLee + " " + kPark + "," + kChoi), "OK");
    EXPECT_EQ(Clockless(kim.ReadLine(), "I:r1:"),
              "I:r1:T_" + kLee + ":서연 2," + kPark + ":박지호," + kChoi + ":최하은");
    // The person comes first and the room second, the reverse of JOIN.
    EXPECT_EQ(server.Control("LEAVE " + kPark + " r1"), "OK");
    EXPECT_EQ(Clockless(kim.ReadLine(), "E:r1:"), "E:r1:T_" + kPark);
    EXPECT_EQ(server.Control("JOIN r1").rfind("ERR usage", 0), 0u);
    EXPECT_EQ(server.Control("LEAVE " + kPark).rfind("ERR usage", 0), 0u);
}

// Connects to the file port, sends the request line and returns everything the service writes until it closes.
std::string FileRequest(DevServerProcess& server, const std::string& line) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), server.FilePort()});
    boost::asio::write(socket, boost::asio::buffer(line));
    std::string reply;
    boost::system::error_code ec;
    char buffer[4096];
    for (;;) {
        std::size_t n = socket.read_some(boost::asio::buffer(buffer), ec);
        // The service closing the connection also arrives as an error code, and that is the normal
        // end. Whatever was read before is returned, so a close without an answer gives an empty
        // string.
        if (ec)
            return reply;
        reply.append(buffer, n);
    }
}

TEST(DevServerSwitchboard, TheContactListIsServedOnTheFilePort) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    EXPECT_EQ(FileRequest(server, "P:_" + kKim + ":0\r\n"), "") << "no list without a session";
    WireClient kim(server.MessagingPort());
    // The key exchange is enough of a session for the contact list; no LogIn is needed, unlike for
    // relaying messages.
    kim.ExchangeKey();
    const std::string reply = FileRequest(server, "P:_" + kKim + ":0\r\n");
    const std::size_t end = reply.find("\r\n");
    ASSERT_NE(end, std::string::npos);
    auto header = Fields(reply.substr(0, end));
    ASSERT_EQ(header.size(), 3u);
    EXPECT_EQ(header[0], "A");
    const std::string body = reply.substr(end + 2);
    EXPECT_EQ(std::to_string(body.size()), header[2]);
    // The key here is the digest's hex text as it stands, not the bytes it spells as in WebList.
    const std::string json = Decipher(body, kAuth);
    EXPECT_NE(json.find("{\"pn\":\"" + kLee + "\",\"name\":\"%ec%84%9c%ec%97%b0\",\"relation\":\"771\"}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"pn\":\"+821099990000\",\"name\":\"%ec%97%84%eb%a7%88\",\"relation\":\"2\"}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("],\"deviceInfo\":\"P\",\"stateVersion\":\"2\"}"), std::string::npos) << json;

    EXPECT_EQ(server.Control("CONTACTCUT *"), "OK");
    const std::string cut = FileRequest(server, "P:_" + kKim + ":0\r\n");
    // The header and its line end, end + 2 bytes, arrive whole, then half the body rounded down:
    // 50 bytes of 101.
    EXPECT_EQ(cut.size(), end + 2 + body.size() / 2) << "the answer stops halfway through the body";
    EXPECT_EQ(FileRequest(server, "g:somefile:0\r\n"), "A:N\r\n") << "other requests are the file server's";
    EXPECT_EQ(FileRequest(server, "P:" + kKim + ":0\r\n").substr(0, 4), "A:f:") << "a large photo is no contact list";
}

}  // namespace

TEST(DevServerSwitchboard, SearchIdsAreGivenOnlyInTheirFormAndOnlyOncePerAccount) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    struct Case {
        std::string command;
        bool accepted;
    };
    // The cases run in this order against one service and depend on it: Lee's first change frees
    // "seoyeon", Park takes it in capitals, and so Lee cannot have it back. Among the refused
    // forms are one of 3 characters, one of 21 and one with an underscore.
    const Case cases[] = {
        {"SEARCHID " + kLee + " seoyeon2", true},  // replaces her demo id
        {"SEARCHID " + kPark + " SEOYEON", true},  // the id she gave up is free again
        {"SEARCHID " + kLee + " seoyeon", false},  // and now 박지호's
        {"SEARCHID " + kPark + " MINJUN", false},  // 김민준's, in any letter case
        {"SEARCHID " + kPark + " abc", false},
        {"SEARCHID " + kPark + " abcdefghij01234567890", false},
        {"SEARCHID " + kPark + " ji_ho", false},
        {"SEARCHID +821000000000 nobody1", false},
        {"SEARCHID " + kPark, false},
        {"SEARCHID " + kPark + " Jiho2026", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(server.Control(c.command).rfind(c.accepted ? "OK" : "ERR", 0), 0u) << c.command;
}
