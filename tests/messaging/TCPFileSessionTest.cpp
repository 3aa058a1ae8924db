/*
 * Runs TCPFileSession against a scripted server on a loopback port and checks both sides: the
 * bytes the server sees, and the events, files, memory and state on the client. A transfer is one
 * request line (command, key, size), one answer line starting with A, then the data; an upload
 * ends with a second answer, A:C. Most tests follow one path: build a request, start the session,
 * accept on the peer, read the request line, write an answer and wait for the outcome. That order
 * matters, since the session works on its own thread and the recorder is how a test learns what it
 * has done.
 */
#include <gtest/gtest.h>

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "messaging/TCPFileSession.h"
#include "tests/messaging/FileEventRecorder.h"
#include "tests/messaging/LoopbackPeer.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempHome.h"

namespace {

using vorbel_test::FileEventRecorder;
using vorbel_test::LoopbackPeer;
using vorbel_test::ReadAll;
using vorbel_test::WriteAll;

// The sequence starts 7, 38, 69 and repeats after 251 bytes. Neither 1400 nor 65536 is a multiple
// of 251, so a chunk sent twice, left out or swapped changes the content instead of matching by
// chance.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + 7) % 251);
    return bytes;
}

// One transfer against a scripted file server on a loopback port, with a private local folder.
struct Transfer {
    // Members are destroyed in reverse order, so the session goes first, while the recorder it
    // reports to, the peer and the folder still exist. Keep it last.
    TempHome home;
    LoopbackPeer peer;
    FileEventRecorder events;
    TCPFileSession session;

    // The local file name is left unset; tests that read or write a file fill it in, and one
    // leaves it out to have it taken from the key.
    TCPFileRequest Request(int mode, const std::string& key) {
        TCPFileRequest request;
        request.mode = mode;
        request.localFolder = TempHome::Folder(home.Root());
        request.fileKey = key;
        request.host = "127.0.0.1";
        request.port = peer.Port();
        request.dispatcher = &events;
        return request;
    }
    TCPFileRequest MemoryUpload(const std::string& key, const std::string& bytes) {
        TCPFileRequest request = Request(TCPFileRequest::kUploadMemory, key);
        request.memoryBlock = std::make_shared<std::vector<char>>(bytes.begin(), bytes.end());
        // The size must not exceed the block: start refuses a request that promises more bytes
        // than the block holds.
        request.size = static_cast<int>(bytes.size());
        return request;
    }
    std::string Received() const {
        const auto& block = session.request().memoryBlock;
        return block ? std::string(block->begin(), block->end()) : std::string("<none>");
    }
};

TEST(TCPFileSession, RequestLinesCarryTheCommandTheKeyAndTheSize) {
    struct Case {
        int mode;
        const char* uploadPrefix;
        const char* downloadPrefix;
        const char* line;
    };
    // Without a prefix the command is g for downloads and s for uploads; a prefix replaces that
    // letter. Only the prefix of the request's own direction counts, so a download with upload
    // prefix i still sends g. A download sends 0 as its size, an upload the number of bytes to
    // come.
    const Case cases[] = {
        {TCPFileRequest::kDownloadFile, "", "", "g:1700000000_42@KR:0\r\n"},
        {TCPFileRequest::kDownloadMemory, "", "p", "p:1700000000_42@KR:0\r\n"},
        {TCPFileRequest::kDownloadFile, "I", "P", "P:1700000000_42@KR:0\r\n"},
        {TCPFileRequest::kDownloadMemory, "i", "", "g:1700000000_42@KR:0\r\n"},
        {TCPFileRequest::kUploadMemory, "", "", "s:1700000000_42@KR:5\r\n"},
        {TCPFileRequest::kUploadMemory, "I", "p", "I:1700000000_42@KR:5\r\n"},
        {TCPFileRequest::kUploadFile, "i", "", "i:1700000000_42@KR:5\r\n"},
    };
    for (const Case& c : cases) {
        Transfer t;
        WriteAll(t.home.Root() / "photo.png", "12345");
        TCPFileRequest request = c.mode == TCPFileRequest::kUploadMemory ? t.MemoryUpload("1700000000_42@KR", "12345")
                                                                         : t.Request(c.mode, "1700000000_42@KR");
        // The size is not set here: the 5 in the expected line is the length of the photo.png
        // written above.
        if (c.mode == TCPFileRequest::kUploadFile)
            request.localFileName = L"photo.png";
        request.uploadPrefix = c.uploadPrefix;
        request.downloadPrefix = c.downloadPrefix;
        ASSERT_TRUE(t.session.start(request)) << c.line;
        ASSERT_TRUE(t.peer.Accept()) << c.line;
        EXPECT_EQ(t.peer.Read(std::string(c.line).size()), c.line);
        // The server has not answered yet, so this stops a session that is waiting for its answer
        // line.
        t.session.stop();
        EXPECT_EQ(t.session.state(), TCPFileSession::STATE_ENDED);
    }
}

TEST(TCPFileSession, UploadsGoInChunksWithProgressAfterEachAndEndWithTheServersC) {
    // Chunks of 1400 bytes from memory, of 64 KiB from a file.
    struct Case {
        int mode;
        std::size_t size;
        std::vector<std::string> progress;
    };
    // From memory, 3000 bytes go as 1400, 1400 and 200. The same 3000 from a file fit into one
    // chunk, while 140000 go as 65536 twice and a rest of 8928.
    const Case cases[] = {
        {TCPFileRequest::kUploadMemory, 3000, {"progress 1400/3000", "progress 2800/3000", "progress 3000/3000"}},
        {TCPFileRequest::kUploadFile, 3000, {"progress 3000/3000"}},
        {TCPFileRequest::kUploadFile,
         140000,
         {"progress 65536/140000", "progress 131072/140000", "progress 140000/140000"}},
    };
    for (const Case& c : cases) {
        const std::string bytes = Pattern(c.size);
        const std::string size = std::to_string(c.size);
        Transfer t;
        WriteAll(t.home.Root() / "report.bin", bytes);
        TCPFileRequest request =
            c.mode == TCPFileRequest::kUploadMemory ? t.MemoryUpload("k", bytes) : t.Request(c.mode, "k");
        if (c.mode == TCPFileRequest::kUploadFile)
            request.localFileName = L"report.bin";
        ASSERT_TRUE(t.session.start(request));
        // For a file upload the request came without a size, so start has filled it in from the
        // file.
        EXPECT_EQ(t.session.request().size, static_cast<int>(c.size));
        ASSERT_TRUE(t.peer.Accept());
        // The 6 counts "s:k:" and the line end; the digits of the size come on top.
        EXPECT_EQ(t.peer.Read(6 + size.size()), "s:k:" + size + "\r\n");
        t.peer.Write("A:s\r\n");
        EXPECT_EQ(t.peer.Read(c.size), bytes) << c.mode;
        // The peer may have the last bytes before the client has recorded its progress, so the
        // list is compared after this wait. It is also compared before A:C is sent, while
        // "completed" cannot be in it yet.
        ASSERT_TRUE(t.events.WaitFor("progress " + size + "/" + size));
        EXPECT_EQ(t.events.Events(), c.progress) << c.mode << " " << c.size;
        t.peer.Write("A:C\r\n");
        ASSERT_TRUE(t.events.WaitForEnd());
        EXPECT_EQ(t.events.Outcomes(), (std::vector<std::string>{"completed"}));
        EXPECT_EQ(t.session.state(), TCPFileSession::STATE_ENDED);
    }
}

TEST(TCPFileSession, DownloadsTakeTheAnnouncedBytesWhereverTheReadsCut) {
    // The events column stays empty where the server writes several times, because the progress
    // steps then depend on how the network joins the writes.
    struct Case {
        std::vector<std::string> writes;  // what the server sends, one write after another
        std::string file;
        std::vector<std::string> events;
    };
    // In the third case the size 12 is cut after its first digit: a session that read the line
    // before its end had come would take it for 1 and finish early.
    const Case cases[] = {
        // The answer and the whole file in one read.
        {{"A:f:10\r\n0123456789"}, "0123456789", {"progress 10/10", "completed"}},
        {{"A:f:0\r\n"}, "", {"progress 0/0", "completed"}},
        // The answer line itself split over writes.
        {{"A:f:1", "2\r\n0123", "456789ab"}, "0123456789ab", {}},
        // Bytes past the announced size are no part of the file.
        {{"A:f:3\r\nabcdef"}, "abc", {"progress 3/3", "completed"}},
    };
    // Both targets run through the same cases, so a file and a memory block must come out alike.
    for (int mode : {TCPFileRequest::kDownloadFile, TCPFileRequest::kDownloadMemory}) {
        for (const Case& c : cases) {
            Transfer t;
            TCPFileRequest request = t.Request(mode, "k");
            request.localFileName = L"got.bin";
            ASSERT_TRUE(t.session.start(request));
            ASSERT_TRUE(t.peer.Accept());
            EXPECT_EQ(t.peer.Read(7), "g:k:0\r\n");
            for (const std::string& bytes : c.writes)
                t.peer.Write(bytes);
            ASSERT_TRUE(t.events.WaitForEnd()) << c.writes[0];
            // How separate writes fall into reads is the network's choice; one write is one read.
            if (c.writes.size() == 1) {
                EXPECT_EQ(t.events.Events(), c.events) << c.writes[0];
            } else {
                EXPECT_EQ(t.events.Outcomes(), (std::vector<std::string>{"completed"}));
            }
            // The size is the announced one: 3 in the last case, though six bytes followed the
            // line.
            EXPECT_EQ(t.session.request().size, static_cast<int>(c.file.size()));
            if (mode == TCPFileRequest::kDownloadFile) {
                EXPECT_EQ(ReadAll(t.home.Root() / "got.bin"), c.file) << c.writes[0];
            } else {
                EXPECT_EQ(t.Received(), c.file) << c.writes[0];
            }
        }
    }
}

TEST(TCPFileSession, AnswersThatRefuseOrAcknowledgeNothingEndInTheirErrors) {
    struct Case {
        int mode;
        std::string answer;
        bool closeAfter;
        std::string outcome;
        int state;
    };
    const int download = TCPFileRequest::kDownloadMemory;
    const int upload = TCPFileRequest::kUploadMemory;
    // Two groups of failures. An answer that starts with A but is no use for the request gives
    // error 6 and ends the session: A:f:12y is not read as 12, and A:f answers a download, not an
    // upload. A line of another kind gives error 2 and leaves the state at STATE_REQUEST_SENT
    // until stop is called. The size 67108865 is one byte over 64 MiB. The 2000 characters without
    // a line end must fail rather than be collected for ever.
    const Case cases[] = {
        {download, "A:x\r\n", false, "error 6 A:x received from server", TCPFileSession::STATE_ENDED},
        {download, "A\r\n", false, "error 6 A received from server", TCPFileSession::STATE_ENDED},
        {download, "A:f:12y\r\n", false, "error 6 A:f:12y received from server", TCPFileSession::STATE_ENDED},
        {upload, "A:f:3\r\n", false, "error 6 A:f:3 received from server", TCPFileSession::STATE_ENDED},
        // In memory nothing over 64 MiB is taken, and nothing is allocated for it.
        {download, "A:f:67108865\r\n", false, "error 6 A:f:67108865 received from server (size over the limit)",
         TCPFileSession::STATE_ENDED},
        // Anything but an "A" answer is an acknowledgement error, never a silent stop.
        {download, "X:nope\r\n", false, "error 2 X:nope received from server", TCPFileSession::STATE_REQUEST_SENT},
        {upload, "HTTP/1.0 400 Bad Request\r\n", false, "error 2 HTTP/1.0 400 Bad Request received from server",
         TCPFileSession::STATE_REQUEST_SENT},
        {download, "\r\n", false, "error 2 Invaild Ack received from server", TCPFileSession::STATE_REQUEST_SENT},
        // A close while the answer line is only partly in: the server closed before the end, a read error.
        {download, "A:f:1", true, "error 4 End of file", TCPFileSession::STATE_ENDED},
        {upload, "A:", true, "error 4 End of file", TCPFileSession::STATE_ENDED},
        {download, std::string(2000, 'A'), false, "error 2 Invaild Ack received from server",
         TCPFileSession::STATE_REQUEST_SENT},
        {download, "", true, "error 4 End of file", TCPFileSession::STATE_ENDED},
    };
    for (const Case& c : cases) {
        Transfer t;
        TCPFileRequest request = c.mode == upload ? t.MemoryUpload("k", "abc") : t.Request(c.mode, "k");
        ASSERT_TRUE(t.session.start(request));
        ASSERT_TRUE(t.peer.Accept());
        // Both request lines are seven bytes long, so one read length serves both modes.
        EXPECT_EQ(t.peer.Read(7), c.mode == upload ? "s:k:3\r\n" : "g:k:0\r\n");
        t.peer.Write(c.answer);
        if (c.closeAfter)
            t.peer.Close();
        ASSERT_TRUE(t.events.WaitForEnd()) << c.answer;
        EXPECT_EQ(t.events.Outcomes(), (std::vector<std::string>{c.outcome})) << c.answer.substr(0, 20);
        EXPECT_EQ(t.session.state(), c.state) << c.answer.substr(0, 20);
        // A download that failed must not leave a block behind that a caller could take for
        // content.
        if (c.mode == download) {
            EXPECT_EQ(t.Received(), "<none>") << c.answer.substr(0, 20);
        }
        // This brings the sessions left at STATE_REQUEST_SENT to their end; for those already
        // ended it changes nothing.
        t.session.stop();
        EXPECT_EQ(t.session.state(), TCPFileSession::STATE_ENDED);
    }
}

TEST(TCPFileSession, AFinalUploadAnswerOtherThanCIsAnErrorWithoutCompletion) {
    Transfer t;
    ASSERT_TRUE(t.session.start(t.MemoryUpload("k", "abc")));
    ASSERT_TRUE(t.peer.Accept());
    EXPECT_EQ(t.peer.Read(7), "s:k:3\r\n");
    t.peer.Write("A:s\r\n");
    EXPECT_EQ(t.peer.Read(3), "abc");
    // By now the upload's data is through, and the answer even begins with A:C. The extra field
    // alone makes it an error, so the confirmation has to match exactly.
    t.peer.Write("A:C:1\r\n");
    ASSERT_TRUE(t.events.WaitForEnd());
    EXPECT_EQ(t.events.Outcomes(), (std::vector<std::string>{"error 2 A:C:1 received from server"}));
}

// The names of the plain files in the folder, sorted, each with its content: what a person would see there.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Hidden files are listed as well, so a partial file left behind shows up in the
        // comparisons.
        if (entry.is_regular_file())
            files.push_back(entry.path().filename().string() + "=" + ReadAll(entry.path()));
    }
    // A directory is listed in no particular order. Sorted, "tool (1)=" comes before "tool=",
    // since a space sorts before an equals sign.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(TCPFileSession, ADownloadTakesTheNextFreeNameAndLeavesAFileOfItsNameAsItWas) {
    // Two files sent under one name; the first is on disk (and happens to be executable).
    Transfer t;
    const std::filesystem::path first = t.home.Root() / "tool";
    WriteAll(first, "first");
    // A mask of the three execute bits: a result of none means that nobody may execute the file.
    const auto execute =
        std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec | std::filesystem::perms::others_exec;
    // The old file gets execute bits for its owner and group, so that a download that replaced it
    // or changed its mode would be noticed.
    std::filesystem::permissions(first, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec);
    TCPFileRequest request = t.Request(TCPFileRequest::kDownloadFile, "k");
    request.localFileName = L"tool";
    ASSERT_TRUE(t.session.start(request));
    ASSERT_TRUE(t.peer.Accept());
    t.peer.Read(7);
    t.peer.Write("A:f:9\r\n#!/bin/sh");
    ASSERT_TRUE(t.events.WaitForEnd());
    EXPECT_EQ(t.events.Outcomes(), (std::vector<std::string>{"completed"}));
    // The request kept by the session is updated; the one the test passed in still says "tool".
    EXPECT_EQ(t.session.request().localFileName, L"tool (1)") << "the caller learns the name really written";
    EXPECT_EQ(FilesIn(t.home.Root()), (std::vector<std::string>{"tool (1)=#!/bin/sh", "tool=first"}));
    EXPECT_NE(std::filesystem::status(first).permissions() & execute, std::filesystem::perms::none)
        << "the other file keeps its mode too";
    EXPECT_EQ(std::filesystem::status(t.home.Root() / "tool (1)").permissions() & execute, std::filesystem::perms::none)
        << "what came from the server is never executable";
}

TEST(TCPFileSession, AFileThatTakesTheNameWhileTheDownloadRunsIsKept) {
    Transfer t;
    TCPFileRequest request = t.Request(TCPFileRequest::kDownloadFile, "k");
    request.localFileName = L"photo.jpg";
    ASSERT_TRUE(t.session.start(request));
    ASSERT_TRUE(t.peer.Accept());
    t.peer.Read(7);
    // Half of the ten announced bytes. The wait below then holds the download in the middle, where
    // the name can be taken by someone else.
    t.peer.Write("A:f:10\r\nours-");
    ASSERT_TRUE(t.events.WaitFor("progress 5/10"));
    EXPECT_FALSE(std::filesystem::exists(t.home.Root() / "photo.jpg")) << "the name is not taken before the end";
    // Another writer (a second chat window, another program) saves its own photo.jpg meanwhile.
    WriteAll(t.home.Root() / "photo.jpg", "theirs");
    t.peer.Write("12345");
    ASSERT_TRUE(t.events.WaitForEnd());
    EXPECT_EQ(t.events.Outcomes(), (std::vector<std::string>{"completed"}));
    // The free name is chosen again at the end, not just at the start, when photo.jpg was still
    // free. The number goes before the extension.
    EXPECT_EQ(t.session.request().localFileName, L"photo (1).jpg");
    // The folder text ends with its separator, so folder and name are simply joined.
    EXPECT_EQ(t.session.localPath(), TempHome::Folder(t.home.Root()) + L"photo (1).jpg");
    EXPECT_EQ(FilesIn(t.home.Root()), (std::vector<std::string>{"photo (1).jpg=ours-12345", "photo.jpg=theirs"}));
}

TEST(TCPFileSession, ADownloadCutInTheMiddleOrStoppedLeavesNothingAndTouchesNothing) {
    struct Case {
        const char* name;
        std::function<void(Transfer&)> cut;
        std::string outcome;
    };
    // The reset case expects just the start of the text, as the rest is the system's wording. A
    // stop by the caller reports no outcome, so there is nothing to wait for and its column is
    // empty.
    const Case cases[] = {
        {"closed", [](Transfer& t) { t.peer.Close(); }, "error 4 End of file"},
        {"reset", [](Transfer& t) { t.peer.Reset(); }, "error 4"},
        {"stopped", [](Transfer& t) { t.session.stop(); }, ""},
    };
    for (const Case& c : cases) {
        Transfer t;
        WriteAll(t.home.Root() / "partial.bin", "an older file of that name");
        TCPFileRequest request = t.Request(TCPFileRequest::kDownloadFile, "k");
        request.localFileName = L"partial.bin";
        ASSERT_TRUE(t.session.start(request));
        ASSERT_TRUE(t.peer.Accept());
        t.peer.Read(7);
        t.peer.Write("A:f:100\r\n" + std::string(40, 'x'));
        // Cutting earlier could hit the transfer before it has written a byte, and there would be
        // no partial data to clean up.
        ASSERT_TRUE(t.events.WaitFor("progress 40/100")) << c.name;
        c.cut(t);
        if (!c.outcome.empty()) {
            ASSERT_TRUE(t.events.WaitForEnd()) << c.name;
            ASSERT_EQ(t.events.Outcomes().size(), 1u) << c.name;
            // Calling rfind with position 0 tests whether the text begins with the expected
            // outcome.
            EXPECT_EQ(t.events.Outcomes()[0].rfind(c.outcome, 0), 0u) << c.name << ": " << t.events.Outcomes()[0];
        }
        // The "stopped" case gets here with its session already stopped, so this also shows that a
        // second stop does no harm.
        t.session.stop();
        EXPECT_EQ(t.session.state(), TCPFileSession::STATE_ENDED) << c.name;
        // The full listing rules out three things at once: a change to the older file, a "partial
        // (1).bin" and a leftover partial file.
        EXPECT_EQ(FilesIn(t.home.Root()), (std::vector<std::string>{"partial.bin=an older file of that name"}))
            << c.name;
    }
}

// The entries of the folder whose names begin as the program's partial files do, each with its kind and size.
std::vector<std::string> PartEntries(const std::filesystem::path& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".vorbel-", 0) != 0)
            continue;
        // With an error code these calls do not throw when another run removes or renames its file
        // between the listing and the question.
        std::error_code error;
        // The link test comes first because is_directory and file_size follow a link and would
        // describe its target.
        const std::string kind = entry.is_symlink(error)     ? "link"
                                 : entry.is_directory(error) ? "folder"
                                                             : std::to_string(entry.file_size(error)) + " bytes";
        entries.push_back(name + " " + kind);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Another run of the program for the test below: downloads into the folder it is given until it is killed.
TEST(TCPFileSessionOtherRunHelper, DownloadsUntilKilled) {
    const char* folder = std::getenv("VORBEL_OTHER_RUN_FOLDER");
    const char* port = std::getenv("VORBEL_OTHER_RUN_PORT");
    const char* name = std::getenv("VORBEL_OTHER_RUN_FILE");
    // In a normal run the variables are not set and the test skips itself. OtherRun sets them for
    // a child process that runs only this test.
    if (!folder || !port || !name)
        GTEST_SKIP() << "another run of the program for a test";
    FileEventRecorder events;
    TCPFileSession session;
    TCPFileRequest request;
    request.mode = TCPFileRequest::kDownloadFile;
    request.localFolder = QString::fromUtf8(folder).toStdWString();
    request.localFileName = QString::fromUtf8(name).toStdWString();
    request.fileKey = "k";
    request.host = "127.0.0.1";
    request.port = port;
    request.dispatcher = &events;
    ASSERT_TRUE(session.start(request));
    // The server sends just part of the file, so the transfer stays open and the parent kills the
    // process during this wait. Coming back from it at all means that did not happen.
    EXPECT_FALSE(events.WaitForEnd(120000)) << "the test did not end this process";
}

// Another run of the program downloading into a folder: its server sends the start of a file of a megabyte.
struct OtherRun {
    // The process is declared after the server and so destroyed before it; QProcess kills a child
    // that is still running when it is destroyed.
    LoopbackPeer server;
    QProcess process;

    // Starts the run and waits until the bytes sent have reached its partial file.
    bool Start(const std::filesystem::path& folder, const char* fileName, std::size_t bytes) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VORBEL_OTHER_RUN_FOLDER", QString::fromStdWString(TempHome::Folder(folder)));
        environment.insert("VORBEL_OTHER_RUN_PORT", QString::fromStdString(server.Port()));
        environment.insert("VORBEL_OTHER_RUN_FILE", fileName);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        // The child is this same test program, with a filter that picks the helper test alone.
        process.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TCPFileSessionOtherRunHelper.*"});
        if (!process.waitForStarted(60000) || !server.Accept())
            return false;
        server.Read(7);
        // A megabyte is announced but only the given bytes follow, so the partial file stops
        // growing at a known size.
        server.Write("A:f:1000000\r\n" + Pattern(bytes));
        // The leading space makes the whole number match: " 1000 bytes" does not fit an entry of
        // 21000 bytes.
        const std::string size = " " + std::to_string(bytes) + " bytes";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const std::string& entry : PartEntries(folder)) {
                if (entry.size() > size.size() && entry.compare(entry.size() - size.size(), size.size(), size) == 0)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Ends the run as SIGKILL does, without any of its own clean-up.
    bool Kill() {
        process.kill();
        // CrashExit says the child died of the signal. A helper that had ended by itself would
        // give a normal exit and make this false.
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::CrashExit;
    }
};

TEST(TCPFileSession, APartialFileOfAKilledRunGoesAtTheFirstDownloadIntoItsFolderAndARunningOnesStays) {
    TempHome home;
    const std::filesystem::path folder = home.Root() / "downloads";
    std::filesystem::create_directories(folder);
    // Names like the program's own that are not its partial files.
    WriteAll(home.Root() / "kept", "kept");
    // The first two have a well-formed name but are a link and a folder; the third is a plain file
    // whose name is too short. A clean-up that went by the prefix alone, or followed the link,
    // would be caught by one of them.
    std::filesystem::create_symlink(home.Root() / "kept", folder / ".vorbel-00000000000a.part");
    std::filesystem::create_directory(folder / ".vorbel-00000000000b.part");
    WriteAll(folder / ".vorbel-0c.part", "not a part");
    // Two other runs download into the folder; one of them is killed in the middle.
    OtherRun running, killed;
    // The sizes 1000 and 400000 differ so that the listing can tell the two partial files apart,
    // whose names the test does not know.
    ASSERT_TRUE(running.Start(folder, "running.bin", 1000));
    ASSERT_TRUE(killed.Start(folder, "killed.bin", 400000));
    ASSERT_TRUE(killed.Kill());
    const std::vector<std::string> before = PartEntries(folder);
    // Three decoys and the partial files of the two runs. Being five also shows that the second
    // run, at its own start, left the first one's file alone.
    ASSERT_EQ(before.size(), 5u);

    // This run's first download into the folder.
    Transfer next;
    TCPFileRequest request = next.Request(TCPFileRequest::kDownloadFile, "k");
    // A Transfer brings its own private folder; this one has to work in the folder shared with the
    // other runs.
    request.localFolder = TempHome::Folder(folder);
    request.localFileName = L"next.bin";
    ASSERT_TRUE(next.session.start(request));
    // Taken right after start returns and before the server has accepted, so the clean-up must be
    // part of start itself.
    const std::vector<std::string> after = PartEntries(folder);
    // Compares endings, because the middle of a partial file's name is not known here.
    const auto count = [&](const char* ending) {
        return std::count_if(after.begin(), after.end(), [&](const std::string& entry) {
            return entry.size() > std::strlen(ending) &&
                   entry.compare(entry.size() - std::strlen(ending), std::strlen(ending), ending) == 0;
        });
    };
    EXPECT_EQ(count(".part 400000 bytes"), 0) << "the killed run's partial file is still there";
    EXPECT_EQ(count(".part 1000 bytes"), 1) << "the running download of the other run lost its partial file";
    // The size is 0 because the server has sent nothing yet; the partial file exists from the
    // start of the download.
    EXPECT_EQ(count(".part 0 bytes"), 1) << "this run's download has its partial file";
    for (const char* kept :
         {".vorbel-00000000000a.part link", ".vorbel-00000000000b.part folder", ".vorbel-0c.part 10 bytes"})
        EXPECT_NE(std::find(after.begin(), after.end(), kept), after.end()) << kept;
    // The link's target must survive too, not just the link.
    EXPECT_EQ(ReadAll(home.Root() / "kept"), "kept");

    ASSERT_TRUE(next.peer.Accept());
    next.peer.Read(7);
    next.peer.Write("A:f:4\r\nnext");
    ASSERT_TRUE(next.events.WaitForEnd());
    EXPECT_EQ(ReadAll(folder / "next.bin"), "next");
    // True only if the other run was still downloading until now, undisturbed by the clean-up.
    EXPECT_TRUE(running.Kill());
}

// Shortens the time-outs of the transfers started while it lives.
struct ShortTimeOuts {
    // The setting is static and so reaches sessions of later tests as well. Resetting it in the
    // destructor covers a test that a failed ASSERT leaves early.
    ShortTimeOuts(int connectMs, int idleMs) { TCPFileSession::SetTimeOuts(connectMs, idleMs); }
    ~ShortTimeOuts() { TCPFileSession::SetTimeOuts(0, 0); }
};

TEST(TCPFileSession, AServerThatFallsSilentFailsTheTransferAfterTheInactivityTimeOut) {
    // The connect limit is kept at a minute, so that the short limit of 300 ms on silence is the
    // one that fires.
    ShortTimeOuts timeOuts(60000, 300);
    struct Case {
        const char* name;
        int mode;
        std::string answer;  // what the server says before it falls silent
        std::string outcome;
    };
    const int download = TCPFileRequest::kDownloadFile;
    // One case for each place where the session waits on a connected server: for the answer line,
    // for the rest of the data (10 of 100 bytes came) and for the final A:C.
    const Case cases[] = {
        {"accepts and says nothing", download, "", "error 4 Connection timed out"},
        {"stops in the middle of the data", download, "A:f:100\r\n0123456789", "error 4 Connection timed out"},
        {"never confirms an upload", TCPFileRequest::kUploadMemory, "A:s\r\n", "error 4 Connection timed out"},
    };
    for (const Case& c : cases) {
        Transfer t;
        TCPFileRequest request = c.mode == download ? t.Request(download, "k") : t.MemoryUpload("k", "abc");
        request.localFileName = L"silent.bin";
        ASSERT_TRUE(t.session.start(request)) << c.name;
        ASSERT_TRUE(t.peer.Accept()) << c.name;
        t.peer.Read(7);
        t.peer.Write(c.answer);
        ASSERT_TRUE(t.events.WaitForEnd(60000)) << c.name;
        EXPECT_EQ(t.events.Outcomes(), (std::vector<std::string>{c.outcome})) << c.name;
        EXPECT_EQ(t.events.lastCode, boost::asio::error::timed_out) << c.name;
        EXPECT_EQ(t.session.state(), TCPFileSession::STATE_ENDED) << c.name;
        // The download cut after ten bytes must have removed its partial file as well.
        EXPECT_TRUE(FilesIn(t.home.Root()).empty()) << c.name;
    }
}

TEST(TCPFileSession, DataThatKeepsComingSlowlyIsNoInactivity) {
    // Each pause is well under the time-out, all of them together well over it.
    ShortTimeOuts timeOuts(60000, 2000);
    Transfer t;
    TCPFileRequest request = t.Request(TCPFileRequest::kDownloadMemory, "k");
    ASSERT_TRUE(t.session.start(request));
    ASSERT_TRUE(t.peer.Accept());
    t.peer.Read(7);
    t.peer.Write("A:f:12\r\n");
    // Twelve pauses of 250 ms make three seconds against a limit of two. The transfer can only
    // complete if arriving data starts the count anew.
    for (int i = 0; i < 12; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        t.peer.Write(std::string(1, static_cast<char>('a' + i)));
    }
    ASSERT_TRUE(t.events.WaitForEnd(60000));
    EXPECT_EQ(t.events.Outcomes(), (std::vector<std::string>{"completed"}));
    EXPECT_EQ(t.Received(), "abcdefghijkl");
}

TEST(TCPFileSession, AConnectionThatIsNeverMadeFailsAfterTheConnectTimeOut) {
    // A listener whose accept queue is full drops further handshakes, so a connect to it stays pending.
    ShortTimeOuts timeOuts(300, 60000);
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor full(io, {boost::asio::ip::make_address("127.0.0.1"), 0}, true);
    // The constructor already listens with the default queue; this second call shrinks it. The
    // connection made next fills it, and since nothing is accepted here, it stays full.
    full.listen(0);
    boost::asio::ip::tcp::socket first(io);
    first.connect(full.local_endpoint());
    boost::asio::ip::tcp::socket second(io);
    boost::system::error_code ignored;
    second.non_blocking(true, ignored);

    FileEventRecorder events;
    TCPFileSession session;
    TCPFileRequest request;
    request.mode = TCPFileRequest::kDownloadMemory;
    request.fileKey = "k";
    request.host = "127.0.0.1";
    request.port = std::to_string(full.local_endpoint().port());
    request.dispatcher = &events;
    ASSERT_TRUE(session.start(request));
    ASSERT_TRUE(events.WaitForEnd(60000));
    // The text is the same as for a server that falls silent, but the number differs: 2 while
    // connecting, 4 once connected.
    EXPECT_EQ(events.Outcomes(), (std::vector<std::string>{"error 2 Connection timed out"}));
    EXPECT_EQ(session.state(), TCPFileSession::STATE_ENDED);
}

TEST(TCPFileSession, AnIoContextThatCannotBeMadeFailsTheStartAndThrowsNothing) {
    // What happens with every descriptor in use (a sanitized build cannot run that for real: its own checks need
    // descriptors too).
    struct NoDescriptors : TCPFileSession {
        std::unique_ptr<boost::asio::io_context> makeIoContext() override {
            // Boost reports a failed epoll descriptor with this same exception type, so start
            // meets what it would meet in earnest.
            throw boost::system::system_error(boost::asio::error::no_descriptors, "epoll");
        }
    };
    FileEventRecorder events;
    NoDescriptors session;
    TCPFileRequest request;
    request.mode = TCPFileRequest::kDownloadMemory;
    request.fileKey = "k";
    request.host = "127.0.0.1";
    request.port = "9";
    request.dispatcher = &events;
    // Starts as true, so that the check below cannot pass on a value that start never assigned.
    bool started = true;
    EXPECT_NO_THROW(started = session.start(request));
    EXPECT_FALSE(started);
    // The state is still idle, not ended: a start that failed has not begun a transfer.
    EXPECT_EQ(session.state(), TCPFileSession::STATE_IDLE);
    EXPECT_TRUE(events.Events().empty());
}

TEST(TCPFileSession, StartRefusesWhatCannotBeTransferredWithoutAnEvent) {
    struct Case {
        const char* name;
        std::function<void(TCPFileRequest&, Transfer&)> change;
    };
    // Each entry spoils one thing in a request that would otherwise be accepted. A line break in
    // the key would put a second request line, s:other:1, on the wire. A block of 3 bytes with a
    // size of 4 would have the upload read past its end.
    const Case cases[] = {
        {"empty upload file",
         [](TCPFileRequest& r, Transfer& t) {
             WriteAll(t.home.Root() / "empty", "");
             r.mode = TCPFileRequest::kUploadFile;
             r.localFileName = L"empty";
         }},
        {"missing upload file",
         [](TCPFileRequest& r, Transfer&) {
             r.mode = TCPFileRequest::kUploadFile;
             r.localFileName = L"nothing-here";
         }},
        {"download into a missing folder", [](TCPFileRequest& r, Transfer&) { r.localFolder += L"no/such/"; }},
        {"line break in the key", [](TCPFileRequest& r, Transfer&) { r.fileKey = "k\r\ns:other:1"; }},
        {"line break in a prefix", [](TCPFileRequest& r, Transfer&) { r.downloadPrefix = "p\n"; }},
        {"memory block smaller than the size",
         [](TCPFileRequest& r, Transfer&) {
             r.mode = TCPFileRequest::kUploadMemory;
             r.memoryBlock = std::make_shared<std::vector<char>>(3, 'x');
             r.size = 4;
         }},
        {"upload from memory without a block",
         [](TCPFileRequest& r, Transfer&) {
             r.mode = TCPFileRequest::kUploadMemory;
             r.size = 0;
         }},
        {"unknown mode", [](TCPFileRequest& r, Transfer&) { r.mode = 4; }},
    };
    for (const Case& c : cases) {
        Transfer t;
        // The common base is a valid download, so a refusal comes from the change made by the
        // case.
        TCPFileRequest request = t.Request(TCPFileRequest::kDownloadFile, "k");
        c.change(request, t);
        EXPECT_FALSE(t.session.start(request)) << c.name;
        EXPECT_EQ(t.session.state(), TCPFileSession::STATE_IDLE) << c.name;
        // No connection reaches the server: the request is turned down before anything goes out.
        EXPECT_FALSE(t.peer.Accept(100)) << c.name;
        EXPECT_TRUE(t.events.Events().empty()) << c.name;
    }
    // The peer never accepts or answers, so the first transfer is still under way when the second
    // start is tried.
    Transfer busy;
    ASSERT_TRUE(busy.session.start(busy.Request(TCPFileRequest::kDownloadMemory, "k")));
    EXPECT_FALSE(busy.session.start(busy.Request(TCPFileRequest::kDownloadMemory, "k"))) << "one transfer at a time";
}

TEST(TCPFileSession, ALocalNameTakenFromTheKeyStaysInsideTheFolderAndOverwritesNothing) {
    Transfer t;
    WriteAll(t.home.Root() / "escape.txt", "keep me");
    // No local name is given, so it comes from the key. Only its last part, escape.txt, is used;
    // that name is taken in the folder, which gives "escape (1).txt".
    TCPFileRequest request = t.Request(TCPFileRequest::kDownloadFile, "../../escape.txt");
    ASSERT_TRUE(t.session.start(request));
    EXPECT_EQ(t.session.request().localFileName, L"escape (1).txt");
    ASSERT_TRUE(t.peer.Accept());
    const std::string line = "g:../../escape.txt:0\r\n";
    EXPECT_EQ(t.peer.Read(line.size()), line) << "the key itself goes to the server unchanged";
    t.peer.Write("A:f:2\r\nhi");
    ASSERT_TRUE(t.events.WaitForEnd());
    EXPECT_EQ(ReadAll(t.home.Root() / "escape (1).txt"), "hi");
    EXPECT_EQ(ReadAll(t.home.Root() / "escape.txt"), "keep me");
}

TEST(TCPFileSession, ASessionCarriesAnotherTransferAfterItsEnd) {
    Transfer t;
    FileEventRecorder second;
    struct Step {
        FileEventRecorder* events;
        std::string body;
    };
    // Both steps use the same session and peer but different recorders, so an event sent to the
    // dispatcher of the earlier request would be missed in the second step.
    for (const Step& step : {Step{&t.events, "first"}, Step{&second, "second"}}) {
        TCPFileRequest request = t.Request(TCPFileRequest::kDownloadMemory, "k");
        request.dispatcher = step.events;
        ASSERT_TRUE(t.session.start(request)) << step.body;
        ASSERT_TRUE(t.peer.Accept());
        t.peer.Read(7);
        t.peer.Write("A:f:" + std::to_string(step.body.size()) + "\r\n" + step.body);
        ASSERT_TRUE(step.events->WaitForEnd());
        EXPECT_EQ(step.events->Outcomes(), (std::vector<std::string>{"completed"}));
        // The second body must replace the first one, not follow it in the block.
        EXPECT_EQ(t.Received(), step.body);
    }
}

TEST(TCPFileSession, StopWhileConnectingOrResolvingReturnsAtOnceAndNothingFollows) {
    // A listener whose accept queue is full drops further handshakes, so a connect to it stays pending.
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor full(io, {boost::asio::ip::make_address("127.0.0.1"), 0}, true);
    full.listen(0);
    boost::asio::ip::tcp::socket first(io);
    first.connect(full.local_endpoint());

    struct Case {
        const char* host;
        bool waitForConnecting;
    };
    const std::string port = std::to_string(full.local_endpoint().port());
    // The first case is stopped once the session is known to be connecting. The second needs a
    // name lookup and is stopped straight after the start, wherever it has got to.
    const Case cases[] = {{"127.0.0.1", true}, {"localhost", false}};
    for (const Case& c : cases) {
        FileEventRecorder events;
        auto session = std::make_unique<TCPFileSession>();
        TCPFileRequest request;
        request.mode = TCPFileRequest::kDownloadMemory;
        request.fileKey = "k";
        request.host = c.host;
        request.port = port;
        request.dispatcher = &events;
        ASSERT_TRUE(session->start(request)) << c.host;
        if (c.waitForConnecting) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (session->state() != TCPFileSession::STATE_CONNECTING && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            ASSERT_EQ(session->state(), TCPFileSession::STATE_CONNECTING);
        }
        std::atomic<bool> stopped{false};
        // Runs on a thread of its own so that the test can watch the clock while stop is working.
        std::thread stopper([&] {
            session->stop();
            stopped = true;
        });
        // The pending connect itself would last minutes (the system's handshake retries): half a minute tells a stop
        // that waited for it from one that was only slow.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!stopped && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_TRUE(stopped) << c.host << ": stop waited on the connection";
        // Joined even after a failed check, since destroying a thread object that is still
        // joinable ends the program.
        stopper.join();
        EXPECT_EQ(session->state(), TCPFileSession::STATE_ENDED);
        // With localhost the transfer may have got further before the stop took hold, so its
        // events are not checked.
        if (c.waitForConnecting) {
            EXPECT_TRUE(events.Events().empty()) << "the connect was still pending";
        }
        // Destroying the session must work right after a stop during the connect, while its
        // recorder still exists.
        session.reset();
    }
}

}  // namespace
