#include <gtest/gtest.h>

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/DevServerProcess.h"

namespace {

using vorbel_test::DevServerProcess;

// A raw connection to the file port, written apart from the client's transfer code.
class FileWire {
public:
    explicit FileWire(unsigned short port) : m_socket(m_io) {
        m_socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    }
    void Send(const std::string& bytes) { boost::asio::write(m_socket, boost::asio::buffer(bytes)); }
    // Reads until count bytes have come, the server closed, or the time is up; "<closed>" is appended when the server
    // closed.
    std::string Read(std::size_t count, int timeoutMs = 5000) {
        std::string data;
        bool closed = false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (data.size() < count && !closed && std::chrono::steady_clock::now() < deadline) {
            char buffer[65536];
            bool done = false;
            m_socket.async_read_some(boost::asio::buffer(buffer), [&](boost::system::error_code ec, std::size_t n) {
                done = true;
                if (ec) {
                    closed = true;
                } else {
                    data.append(buffer, n);
                }
            });
            m_io.restart();
            m_io.run_until(deadline);
            if (!done) {
                m_socket.cancel();
                m_io.restart();
                m_io.run();
            }
        }
        return closed ? data + "<closed>" : data;
    }
    std::string ReadToEnd() { return Read(std::string::npos); }

private:
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::socket m_socket;
};

TEST(FileServer, StoresUploadsAndServesThemBack) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    {
        FileWire up(server.FilePort());
        up.Send("s:1700000000_5@KR:11\r\n");
        EXPECT_EQ(up.Read(5), "A:s\r\n");
        up.Send("hello ");
        up.Send("world");
        EXPECT_EQ(up.ReadToEnd(), "A:C\r\n<closed>");
    }
    {
        FileWire down(server.FilePort());
        down.Send("g:1700000000_5@KR:0\r\n");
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
    const char* requests[] = {
        "g:never-stored:0\r\n",  // no such file
        "x:key:0\r\n",           // no such command
        "g::0\r\n",              // no key
        "nocolon\r\n",
        "s:key:12a\r\n",       // no size
        "s:key:-1\r\n",        //
        "s:key:67108865\r\n",  // over the upload limit
    };
    for (const char* request : requests) {
        FileWire wire(server.FilePort());
        wire.Send(request);
        EXPECT_EQ(wire.ReadToEnd(), "A:N\r\n<closed>") << request;
    }
    FileWire endless(server.FilePort());
    endless.Send(std::string(2000, 'g'));
    EXPECT_EQ(endless.ReadToEnd(), "<closed>") << "a request line has a length limit";
}

TEST(FileServer, KeysNeverLeaveTheirStoreAndBrokenUploadsLeaveNothing) {
    DevServerProcess server;
    ASSERT_TRUE(server.Started());
    const std::filesystem::path data = server.DataFolder();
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
        EXPECT_TRUE(relative.rfind("files/", 0) == 0 || relative == "devserver.db" || relative == "ports" ||
                    relative == "stdout.txt" || relative.rfind("devserver.db-", 0) == 0)
            << relative;
    }
    EXPECT_EQ(files, 5u);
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
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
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
        EXPECT_EQ(down.ReadToEnd(), "A:f:10\r\n0123<closed>");
    }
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

}  // namespace
