/*
 * Exercises the file port with raw connections while the control port inspects or disturbs the
 * store and messaging clients decide which files may be fetched. A connection carries one request:
 * an upload line is answered A:s, its bytes follow, and A:C confirms them; a download gets A:f
 * with the size and then the bytes; a refusal is A:N. The service then hangs up, which
 * FileWire::Read marks at the end of its result, so one comparison checks both the bytes and the
 * close. Chat files add a rule of their own, tied to the messages that named them and to who is
 * logged in.
 */
#include <gtest/gtest.h>

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <QImage>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/TextConversions.h"
#include "tests/devserver/DevServerTesting.h"
#include "tests/support/DevServerProcess.h"

namespace {

using namespace vorbel_test;

// The chat file test rests on the rooms these users are in: Kim and Lee are in both room-demo-1
// and room-demo-2, Park in the first but not the second, Choi in the second.
const std::string kKim = "+821012345678", kLee = "+821023456789", kPark = "+821034567890", kChoi = "+821045678900";

TEST(FileServer, StoresUploadsAndServesThemBack) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    {
        FileWire up(server.FilePort());
        // Eleven bytes are announced, and the service counts them across writes: hello and its
        // space make 6, world 5, and A:C follows the last.
        up.Send("s:1700000000_5:11\r\n");
        EXPECT_EQ(up.Read(5), "A:s\r\n");
        up.Send("hello ");
        up.Send("world");
        EXPECT_EQ(up.ReadToEnd(), "A:C\r\n<closed>");
    }
    {
        FileWire down(server.FilePort());
        down.Send("g:1700000000_5:0\r\n");
        EXPECT_EQ(down.ReadToEnd(), "A:f:11\r\nhello world<closed>");
    }
    {
        // The bytes of an upload may come in the same write as its request line.
        FileWire up(server.FilePort());
        up.Send("I:+821012345678:3\r\nabc");
        EXPECT_EQ(up.ReadToEnd(), "A:s\r\nA:C\r\n<closed>");
        FileWire down(server.FilePort());
        down.Send("P:+821012345678:0\r\n");
        EXPECT_EQ(down.ReadToEnd(), "A:f:3\r\nabc<closed>") << "an upload replaces the stored file";
    }
    {
        // A colon inside a key is part of it: the command is before the first, the size after the last.
        FileWire up(server.FilePort());
        up.Send("s:a:b:2\r\nok");
        EXPECT_EQ(up.ReadToEnd(), "A:s\r\nA:C\r\n<closed>");
        EXPECT_EQ(server.Control("FILESTAT message a:b"), "OK 2 444BCB3A3FCF8389296C49467F27E1D6");
    }
}

TEST(FileServer, RefusesWhatItCannotServe) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    // A size has to be a number as a whole: 12a is not read as 12. The last size is 80 * 1048576 =
    // 83886080 plus one.
    const char* requests[] = {
        "g:never-stored:0\r\n",  // no such file
        "x:key:0\r\n",           // no such command
        "g::0\r\n",              // no key
        "nocolon\r\n",
        "s:key:12a\r\n",       // no size
        "s:key:-1\r\n",        //
        "s:key:83886081\r\n",  // over the upload limit (80 MiB)
    };
    for (const char* request : requests) {
        FileWire wire(server.FilePort());
        wire.Send(request);
        EXPECT_EQ(wire.ReadToEnd(), "A:N\r\n<closed>") << request;
    }
    // The limit itself is still allowed. The test stops at the go-ahead and never sends the 80
    // MiB.
    FileWire largest(server.FilePort());
    largest.Send("s:key:83886080\r\n");
    EXPECT_EQ(largest.Read(5), "A:s\r\n") << "the largest file a client sends is taken";
    FileWire endless(server.FilePort());
    endless.Send(std::string(2000, 'g'));
    EXPECT_EQ(endless.ReadToEnd(), "<closed>") << "a request line has a length limit";
}

TEST(FileServer, KeysNeverLeaveTheirStoreAndBrokenUploadsLeaveNothing) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    const std::filesystem::path data = server.DataFolder();
    // The service's own sticker files are there from the start.
    const auto stored = std::distance(std::filesystem::directory_iterator(data / "files" / "message"),
                                      std::filesystem::directory_iterator());
    // Such keys are stored, not refused. What matters is where: each must become a file under
    // files/message and still be found by the key as the client wrote it.
    for (const char* key : {"../../escape", "/tmp/escape", ".hidden", "..", "a/../../b"}) {
        FileWire up(server.FilePort());
        up.Send(std::string("s:") + key + ":1\r\nx");
        EXPECT_EQ(up.ReadToEnd(), "A:s\r\nA:C\r\n<closed>") << key;
        EXPECT_EQ(server.Control(std::string("FILESTAT message ") + key), "OK 1 9DD4E461268C8034F5C8564E155C67A6");
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file())
            continue;
        const std::string relative = std::filesystem::relative(entry.path(), data).string();
        if (relative.rfind("files/message/", 0) == 0)
            ++files;
        // A key that climbed out of files/message would turn up here as an unexpected name: from
        // there, ../../escape leads to escape in the data folder. The check after the walk looks
        // one level higher.
        EXPECT_TRUE(relative.rfind("files/", 0) == 0 || relative == "devserver.db" || relative == "ports" ||
                    relative == "stdout.txt" || relative.rfind("devserver.db-", 0) == 0)
            << relative;
    }
    // The stored count was taken before the uploads, so each of the five keys must have added
    // exactly one file and none replaced another.
    EXPECT_EQ(files, std::size_t(stored) + 5u);
    EXPECT_FALSE(std::filesystem::exists(data.parent_path() / "escape"));

    {
        FileWire up(server.FilePort());
        up.Send("s:half:1000\r\n");
        EXPECT_EQ(up.Read(5), "A:s\r\n");
        up.Send(std::string(400, 'h'));
    }  // the client goes away in the middle
    auto leftovers = [&] {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(data / "files" / "message"))
            count += entry.path().filename().string().rfind(".upload-", 0) == 0;
        return count;
    };
    // The service learns of the closed connection in its own time, so the test polls and goes on
    // as soon as the partial file is gone.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (leftovers() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(leftovers(), 0u) << "the unfinished upload's bytes are thrown away";
    EXPECT_EQ(server.Control("FILESTAT message half"), "ERR no such file");
    EXPECT_EQ(server.Control("FILECUT half"), "ERR usage: FILECUT <key> <bytes>");
    EXPECT_EQ(server.Control("FILEREPLY"), "ERR usage: FILEREPLY <key> <line>");
}

TEST(FileServer, ControlCutsTransfersAndAnswersForTheServer) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    {
        FileWire up(server.FilePort());
        up.Send("s:k:10\r\n0123456789");
        EXPECT_EQ(up.ReadToEnd(), "A:s\r\nA:C\r\n<closed>");
    }
    EXPECT_EQ(server.Control("FILECUT k 4"), "OK");
    {
        FileWire down(server.FilePort());
        down.Send("g:k:0\r\n");
        // The header still announces the full 10 bytes although 4 come, so to a client this is a
        // transfer broken off midway.
        EXPECT_EQ(down.ReadToEnd(), "A:f:10\r\n0123<closed>");
    }
    // The command carries backslash sequences; the service turns them into CR LF and adds a final
    // line end of its own.
    EXPECT_EQ(server.Control("FILEREPLY k X:busy\\r\\nmore"), "OK");
    {
        FileWire down(server.FilePort());
        down.Send("g:k:0\r\n");
        EXPECT_EQ(down.ReadToEnd(), "X:busy\r\nmore\r\n<closed>");
    }
    FileWire again(server.FilePort());
    again.Send("g:k:0\r\n");
    EXPECT_EQ(again.ReadToEnd(), "A:f:10\r\n0123456789<closed>") << "each switch holds for one request";
}

// The file key a client of the user makes at the clock, with the client's own function.
std::string ClientFileKey(const std::string& user, const std::string& clock) {
    // The key begins with the clock and an underscore, and the SENDMEDIA test cuts there to get
    // the clock back. The conversions are needed because MakeMessageId works on wide strings.
    return WideToAnsi(U::MakeMessageId(AnsiToWide(user), L"KR", AnsiToWide(clock)));
}

TEST(FileServer, ChatFilesAreServedOnlyWhereTheirMessagesWentWhileAMemberIsThere) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    // Held by pointer so that reset can close the connections halfway through the test.
    auto kim = std::make_unique<WireClient>(server.MessagingPort());
    auto lee = std::make_unique<WireClient>(server.MessagingPort());
    kim->LogIn(kKim, "김민준");
    lee->LogIn(kLee, "이서연");
    const std::string kims = ClientFileKey(kKim, "176500000001"), parks = ClientFileKey(kPark, "176500000002");
    // An upload or a download carries no user, so the service can go only by the key, the messages
    // that named it and who is logged in on the messaging port.
    auto upload = [&](const std::string& key) {
        FileWire wire(server.FilePort());
        wire.Send("s:" + key + ":3\r\nabc");
        return wire.ReadToEnd();
    };
    auto download = [&](const std::string& key) {
        FileWire wire(server.FilePort());
        wire.Send("g:" + key + ":0\r\n");
        return wire.ReadToEnd();
    };
    const std::string stored = "A:s\r\nA:C\r\n<closed>", served = "A:f:3\r\nabc<closed>", refused = "A:N\r\n<closed>";
    for (const std::string& key : {kims, "T_" + kims, parks})
        EXPECT_EQ(upload(key), stored) << key;
    EXPECT_EQ(download(kims), refused) << "no message has named it yet";

    // Kim sends Lee the picture: it and its thumbnail are served from then on, and never replaced.
    kim->SendKeyed("M:" + kLee + ":1:I:{\"size\":3,\"fileName\":\"" + kims + "\",\"ofn\":\"a\",\"ext\":\"png\"}");
    // Reading the relayed line also makes sure that the service has dealt with the message before
    // the file is asked for.
    ASSERT_EQ(lee->ReadLine().rfind("M:" + kKim + ":김민준:1:I:", 0), 0u);
    EXPECT_EQ(download(kims), served);
    EXPECT_EQ(download("T_" + kims), served);
    EXPECT_EQ(upload(kims), refused) << "an announced file cannot be swapped";

    // Lee passes Kim's picture on to another room, and names Park's file, which it never saw: that stays closed
    // until Park's own message names it.
    auto fileMessage = [](const std::string& key) {
        return "F:{\"sz\":\"3\",\"ofn\":\"b\",\"sfn\":\"" + key + "\",\"ct\":\"F\",\"ext\":\"\"}";
    };
    lee->SendKeyed("G:room-demo-2:2_" + kLee + ":x:" + fileMessage(kims));
    lee->SendKeyed("G:room-demo-1:3_" + kLee + ":x:" + fileMessage(parks));
    // Both lines are relayed: naming a file Lee never saw does not stop the message, it only fails
    // to open the file. Waiting for them here keeps the refusal below from being a matter of
    // timing.
    EXPECT_EQ(kim->ReadLine().rfind("G:room-demo-2:2_", 0), 0u);
    EXPECT_EQ(kim->ReadLine().rfind("G:room-demo-1:3_", 0), 0u);
    EXPECT_EQ(download(parks), refused);
    // ACT has the service take this line as Park's, though Park is not logged in. Kim and Lee are
    // still there, in the same room, so the file opens.
    EXPECT_EQ(server.Control("ACT " + kPark + " G:room-demo-1:4_" + kPark + ":x:" + fileMessage(parks)), "OK");
    EXPECT_EQ(download(parks), served);

    // With nobody of a room or pair logged in, its files are not served; a member coming back opens them again.
    kim.reset();
    lee.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // The service sees the closed sockets a little later; an empty list after OK means nobody is
    // logged in, which the refusals below depend on.
    while (server.Control("USERS") != "OK " && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(server.Control("USERS"), "OK ") << "the service has seen both go";
    EXPECT_EQ(download(kims), refused);
    EXPECT_EQ(download(parks), refused);
    WireClient park(server.MessagingPort());
    park.LogIn(kPark, "박지호");
    EXPECT_EQ(download(parks), served) << "Park is in room-demo-1";
    EXPECT_EQ(download(kims), refused) << "Park is neither in Kim and Lee's pair nor in room-demo-2";
    // Kim's picture went to the pair and, through Lee's forwarding, to room-demo-2; the second
    // place is what opens it for Choi's login while both of the pair are away.
    WireClient choi(server.MessagingPort());
    choi.LogIn(kChoi, "최하은");
    EXPECT_EQ(download(kims), served) << "Choi is in room-demo-2";
    EXPECT_EQ(upload("T_" + kims), refused);
}

TEST(FileServer, SendMediaStoresGeneratedFilesAndRelaysTheirMessages) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    WireClient kim(server.MessagingPort());
    kim.LogIn(kKim, "김민준");
    struct Case {
        const char* command;  // after "SENDMEDIA <user> "
        std::string size;
        std::string magic;   // the file's first bytes
        std::string member;  // a member of the message's body
        bool thumbnail;      // a "T_" PNG of 140 x 140 beside it
    };
    // In the voice case, 32044 bytes less a 44-byte WAV header leave 32000, so a duration of 2
    // means 16000 bytes a second. The last case names a user in place of a room and reaches Kim as
    // an M: line.
    const Case cases[] = {
        {"room-demo-1 I 등산.png 200000", "200000", "\x89PNG\r\n", "\"size\":200000", true},
        {"room-demo-1 F 보고서.pdf 70001", "70001", "", "\"sz\":\"70001\"", false},
        {"room-demo-1 A voice.wav 32044", "32044", "RIFF", "\"duration\":2", false},
        {"+821012345678 V clip.mp4 5000", "5000", "", "\"thumbnail\":\"T_", true},
    };
    for (const Case& c : cases) {
        const std::string reply = server.Control("SENDMEDIA " + kLee + " " + c.command);
        ASSERT_EQ(reply.rfind("OK ", 0), 0u) << c.command << ": " << reply;
        const std::string key = reply.substr(3);
        // The clock is the part of the key before the first underscore; building the key again
        // from it and Lee's number must give the same text.
        EXPECT_EQ(key, ClientFileKey(kLee, key.substr(0, key.find('_')))) << "a key Lee's client could have made";
        const std::string line = kim.ReadLine();
        EXPECT_TRUE(line.rfind("G:room-demo-1:", 0) == 0 || line.rfind("M:" + kLee + ":이서연:", 0) == 0) << line;
        EXPECT_NE(line.find(c.member), std::string::npos) << line;
        // The quote right before the key matters: a thumbnail member holding T_ and the key does
        // not satisfy this check.
        EXPECT_NE(line.find("\"" + key + "\""), std::string::npos) << line;
        EXPECT_EQ(server.Control("FILESTAT message " + key).rfind("OK " + c.size + " ", 0), 0u) << c.command;
        FileWire file(server.FilePort());
        file.Send("g:" + key + ":0\r\n");
        const std::string got = file.ReadToEnd();
        const std::string header = "A:f:" + c.size + "\r\n";
        // The 8 is the length of the closed mark that Read adds: for 5000 bytes, a header of 10,
        // the file and the mark make 5018.
        ASSERT_EQ(got.size(), header.size() + std::stoul(c.size) + 8) << c.command;
        EXPECT_EQ(got.substr(header.size(), c.magic.size()), c.magic) << c.command;
        if (std::string(c.command).find(" I ") != std::string::npos) {
            QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(got.data() + header.size()),
                                              static_cast<int>(std::stoul(c.size)), "PNG");
            EXPECT_EQ(picture.size(), QSize(480, 480)) << "padded, still a picture";
        }
        if (!c.thumbnail)
            continue;
        FileWire thumbnail(server.FilePort());
        thumbnail.Send("g:T_" + key + ":0\r\n");
        std::string png = thumbnail.ReadToEnd();
        ASSERT_EQ(png.rfind("A:f:", 0), 0u) << c.command;
        // Keeps what lies between the header's CR LF and the closed mark, since the decoder is to
        // see the PNG alone.
        png = png.substr(png.find("\r\n") + 2, png.size() - png.find("\r\n") - 2 - 8);
        QImage image =
            QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
        EXPECT_EQ(image.size(), QSize(140, 140)) << c.command;
    }
    // Answers are compared by their beginning only, so the usage text is not repeated here. The
    // sizes 83886081 and 0 lie just outside what can be stored: one byte over the upload limit,
    // and an empty file.
    const char* refused[][2] = {
        {"SENDMEDIA +821023456789 room-demo-1 X a.bin 10", "ERR usage: "},
        {"SENDMEDIA +821023456789 room-demo-1 F a.bin", "ERR usage: "},
        {"SENDMEDIA +821099999999 room-demo-1 F a.bin 10", "ERR no such user"},
        {"SENDMEDIA +821023456789 room-nowhere F a.bin 10", "ERR no such room or peer"},
        {"SENDMEDIA +821034567890 room-demo-2 F a.bin 10", "ERR no such room or peer"},  // not a member
        {"SENDMEDIA +821023456789 room-demo-1 F a.bin 83886081", "ERR cannot store"},
        {"SENDMEDIA +821023456789 room-demo-1 F a.bin 0", "ERR cannot store"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(server.Control(r[0]).rfind(r[1], 0), 0u) << r[0];
}

}  // namespace
