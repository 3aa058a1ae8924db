/*
 * Drives TCPFileSession uploads and downloads against a running dev server and checks the events
 * they raise, the bytes stored and the end of the session. The fixture builds a request, starts a
 * single session for it and pumps the event window until the transfer ends, at which point the
 * onEnd hook frees the session. Outcomes and progress are read from the window's event list, which
 * the next run clears, so a transfer has to be checked before another one starts. Failures come
 * from the server's control commands, a closed port, a name that does not resolve and a file size
 * limit. The last test bypasses the fixture's run so that it can stop a session midway.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QImage>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Digests.h"
#include "core/TextConversions.h"
#include "messaging/TCPFileSession.h"
#include "tests/messaging/FileEventRecorder.h"
#include "tests/messaging/LoopbackPeer.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempHome.h"

namespace {

using vorbel_test::DevServerProcess;
using vorbel_test::FileEventWindow;
using vorbel_test::ReadAll;
using vorbel_test::WriteAll;

// Makes repeatable content in which a lost, repeated or swapped chunk shows. The i * 131 term
// alone repeats every 256 bytes, so two 64 KiB chunks would be identical; adding i / 7 stretches
// the cycle to 7 * 256 = 1792 bytes, which divides neither 65536 nor 1400. With seed 1, byte 0 is
// 17 and byte 7 is (917 + 17 + 1) % 256 = 167.
std::string Pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(seed) * 17 + i / 7) % 256);
    return bytes;
}

// Transfers against a real vorbel-devserver, their events received on the UI thread as the program's windows
// receive them; each transfer's session is deleted in its completion or error handling.
struct FileServerFixture {
    DevServerProcess server;
    TempHome home;
    FileEventWindow events;
    // Declared last so that it is destroyed first: a request carries the raw address of events as
    // its dispatcher, and the window must outlive a session that may still post to it.
    std::unique_ptr<TCPFileSession> session;

    FileServerFixture() {
        // The comparison keeps an end reported for some other session from deleting the one now
        // held. The lambda captures this, so the fixture has to stay where it was built and must
        // not be copied or moved.
        events.onEnd = [this](TCPFileSession* ended) {
            if (ended == session.get())
                session.reset();
        };
    }
    std::wstring Folder() const { return TempHome::Folder(home.Root()); }
    TCPFileRequest Request(int mode, const std::string& key) {
        TCPFileRequest request;
        request.mode = mode;
        request.localFolder = Folder();
        request.fileKey = key;
        request.host = "127.0.0.1";
        request.port = std::to_string(server.FilePort());
        request.dispatcher = &events;
        return request;
    }
    // Runs one transfer to its end; returns the session's request as it was at the end, and the events.
    TCPFileRequest Run(const TCPFileRequest& request) {
        events.events.clear();
        session = std::make_unique<TCPFileSession>();
        TCPFileSession* running = session.get();
        // A refused start is logged as an event of its own and returns without waiting. The
        // session object then stays in the fixture until the next run replaces it.
        if (!running->start(request)) {
            events.events.push_back("not started");
            return request;
        }
        TCPFileRequest result;
        // Wraps the hook for the length of this run. The request has to be copied before keep is
        // called, because keep deletes the session that owns it.
        auto keep = events.onEnd;
        events.onEnd = [&](TCPFileSession* ended) {
            result = ended->request();
            keep(ended);
        };
        // A failed wait must not leave the function early: the temporary hook refers to the locals
        // result and keep, so it has to be replaced by the saved one before they go out of scope.
        EXPECT_TRUE(events.WaitForEnd()) << request.fileKey;
        events.onEnd = keep;
        return result;
    }
    TCPFileRequest Upload(const std::string& key, const std::string& bytes, bool fromFile,
                          const std::string& prefix = "") {
        TCPFileRequest request;
        // Both forms send the same bytes. The memory form must state its size, while the file form
        // leaves size alone and the round trip test expects the session to have filled it in on
        // the returned request.
        if (fromFile) {
            WriteAll(home.Root() / "upload.bin", bytes);
            request = Request(TCPFileRequest::kUploadFile, key);
            request.localFileName = L"upload.bin";
        } else {
            request = Request(TCPFileRequest::kUploadMemory, key);
            request.memoryBlock = std::make_shared<std::vector<char>>(bytes.begin(), bytes.end());
            request.size = static_cast<int>(bytes.size());
        }
        request.uploadPrefix = prefix;
        return Run(request);
    }
    // Downloads into a file or into memory; returns the bytes ("<failed>" when the transfer did not complete).
    std::string Download(const std::string& key, bool toFile, const std::string& prefix = "") {
        TCPFileRequest request = Request(toFile ? TCPFileRequest::kDownloadFile : TCPFileRequest::kDownloadMemory, key);
        request.downloadPrefix = prefix;
        if (toFile)
            request.localFileName = L"download.bin";
        TCPFileRequest result = Run(request);
        // The outcome list must be exactly one completion, so an error or a second outcome also
        // counts as failed. The result is looked at only after this, since a failed transfer need
        // not have left a file to read.
        if (events.Outcomes() != std::vector<std::string>{"completed"})
            return "<failed>";
        if (toFile) {
            // Each download takes a name of its own beside the earlier ones; it is read and cleared away.
            const std::filesystem::path written = WideToUtf8(result.localFolder + result.localFileName);
            std::string bytes = ReadAll(written);
            std::filesystem::remove(written);
            return bytes;
        }
        return result.memoryBlock ? std::string(result.memoryBlock->begin(), result.memoryBlock->end()) : "<none>";
    }
};

TEST(FileTransfer, FilesGoUpAndComeBackDownThroughTheDevServer) {
    FileServerFixture f;
    ASSERT_TRUE(f.server.Started());
    struct Case {
        std::size_t size;
        bool fromFile;
        bool toFile;
    };
    const Case cases[] = {
        {3000, true, true}, {100000, false, false}, {1400, false, true}, {1, true, false}, {200001, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter is raised here and then used as the pattern's seed, so the cases differ in
        // key and in content, and a file left by an earlier case cannot pass for this one.
        const std::string key = "1700000000" + std::to_string(++n) + "_77";
        const std::string bytes = Pattern(c.size, n);
        TCPFileRequest sent = f.Upload(key, bytes, c.fromFile);
        ASSERT_EQ(f.events.Outcomes(), (std::vector<std::string>{"completed"})) << c.size;
        EXPECT_EQ(sent.size, static_cast<int>(c.size));
        EXPECT_EQ(sent.transferred, static_cast<int>(c.size));
        // An upload reports after every chunk: 1400 bytes from memory, 64 KiB from a file.
        const std::size_t chunk = c.fromFile ? TCPFileSession::kFileChunkSize : TCPFileSession::kChunkSize;
        std::vector<int> expected;
        // The strict comparison keeps a size that is an exact multiple of the chunk from being
        // listed twice: 1400 bytes from memory give just {1400}. For 200001 bytes from a file the
        // list is 65536, 131072, 196608, 200001.
        for (std::size_t done = chunk; done < c.size; done += chunk)
            expected.push_back(static_cast<int>(done));
        expected.push_back(static_cast<int>(c.size));
        EXPECT_EQ(f.events.Progress(), expected) << c.size;
        // Asks the server for the size and digest of what it stored. Comparing only the downloaded
        // copy would miss an error made on the way up and undone on the way down.
        EXPECT_EQ(f.server.Control("FILESTAT message " + key), "OK " + std::to_string(c.size) + " " + Md5Hex(bytes));

        EXPECT_EQ(f.Download(key, c.toFile), bytes) << c.size;
        // A download reports every read, each at most a chunk.
        std::vector<int> progress = f.events.Progress();
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), static_cast<int>(c.size));
        for (std::size_t i = 1; i < progress.size(); ++i)
            EXPECT_LE(progress[i] - progress[i - 1],
                      c.toFile ? TCPFileSession::kFileChunkSize : TCPFileSession::kChunkSize);
        EXPECT_EQ(f.session, nullptr) << "deleted in its completion handling";
    }
}

TEST(FileTransfer, PhotoPrefixesReachTheirOwnStoresAndTheDemoPhotosAreThere) {
    FileServerFixture f;
    ASSERT_TRUE(f.server.Started());
    // The two photos go up under the same key, so only the prefix can tell them apart. What was
    // sent under "i" is read back under "p", and "I" under "P"; the differing sizes and seeds
    // would expose a mix-up.
    const std::string small = Pattern(900, 1), large = Pattern(9000, 2);
    f.Upload("+821099998888", small, true, "i");
    ASSERT_EQ(f.events.Outcomes(), (std::vector<std::string>{"completed"}));
    f.Upload("+821099998888", large, false, "I");
    ASSERT_EQ(f.events.Outcomes(), (std::vector<std::string>{"completed"}));
    EXPECT_EQ(f.Download("+821099998888", false, "p"), small);
    EXPECT_EQ(f.Download("+821099998888", true, "P"), large);
    EXPECT_EQ(f.Download("+821099998888", false), "<failed>") << "message files are a store of their own";

    struct Demo {
        const char* prefix;
        int size;
    };
    for (const Demo& demo : {Demo{"p", 160}, Demo{"P", 480}}) {
        for (const char* user : {"+821012345678", "+821023456789", "+821034567890", "+821045678900"}) {
            std::string png = f.Download(user, false, demo.prefix);
            // Data that is not a PNG, including the "<failed>" text of a failed download, gives a
            // null image of size 0 x 0, so the size check below covers the download as well.
            QImage image =
                QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
            EXPECT_EQ(image.size(), QSize(demo.size, demo.size)) << demo.prefix << " " << user;
            if (std::string(user) == "+821012345678" && demo.size == 480)
                image.save(QString(VORBEL_TEST_OUTPUT_DIR) + "/demo-photo-+821012345678.png");
        }
    }
}

TEST(FileTransfer, EveryFailureArrivesAsItsErrorTypeAndEndsTheTransfer) {
    FileServerFixture f;
    ASSERT_TRUE(f.server.Started());
    f.Upload("stored", Pattern(5000, 3), false);
    ASSERT_EQ(f.events.Outcomes(), (std::vector<std::string>{"completed"}));
    vorbel_test::LoopbackPeer closed;
    // The port is read while the peer still listens and given up afterwards, which leaves a port
    // number that nobody answers on.
    const std::string closedPort = closed.Port();
    closed.StopListening();

    struct Case {
        const char* name;
        const char* control;  // sent to the server first, or ""
        std::string host;
        std::string port;  // "" for the file server
        int mode;
        std::string key;
        std::size_t uploadSize;
        std::string outcome;  // the start of the one outcome
    };
    // The upload cut after 1400 bytes is 24 MiB long so that much is still unsent when the
    // connection drops; a short one could fit into the socket buffers and never see a failed
    // write. The last case is one byte over 80 MiB and is expected to be refused like an unknown
    // key.
    const Case cases[] = {
        {"resolve", "", "no-such-host.invalid", "", TCPFileRequest::kDownloadMemory, "stored", 0, "error 1 "},
        {"connect", "", "127.0.0.1", closedPort, TCPFileRequest::kDownloadMemory, "stored", 0, "error 2 "},
        {"no acknowledgement", "FILEREPLY stored X:busy", "127.0.0.1", "", TCPFileRequest::kDownloadMemory, "stored", 0,
         "error 2 X:busy received from server"},
        // The server drops the connection in the middle of an upload: the writes fail.
        {"write", "FILECUT big 1400", "127.0.0.1", "", TCPFileRequest::kUploadMemory, "big", 24 * 1024 * 1024,
         "error 3 "},
        // ... and in the middle of a download: the stream ends early.
        {"read", "FILECUT stored 2000", "127.0.0.1", "", TCPFileRequest::kDownloadFile, "stored", 0,
         "error 4 End of file"},
        {"refused", "", "127.0.0.1", "", TCPFileRequest::kDownloadFile, "no-such-key", 0,
         "error 6 A:N received from server"},
        {"refused upload", "", "127.0.0.1", "", TCPFileRequest::kUploadMemory, "too-big", 80 * 1024 * 1024 + 1,
         "error 6 A:N received from server"},
    };
    for (const Case& c : cases) {
        // The command must be in place before the transfer starts. Several cases and the closing
        // download share the key "stored", so they rely on each command affecting a single
        // transfer.
        if (*c.control) {
            ASSERT_EQ(f.server.Control(c.control), "OK") << c.name;
        }
        TCPFileRequest request = f.Request(c.mode, c.key);
        request.host = c.host;
        if (!c.port.empty())
            request.port = c.port;
        if (c.mode == TCPFileRequest::kUploadMemory) {
            request.memoryBlock = std::make_shared<std::vector<char>>(c.uploadSize, 'u');
            request.size = static_cast<int>(c.uploadSize);
        }
        if (c.mode == TCPFileRequest::kDownloadFile)
            request.localFileName = L"failed.bin";
        f.Run(request);
        auto outcomes = f.events.Outcomes();
        ASSERT_EQ(outcomes.size(), 1u) << c.name;
        // Only the start is compared because the rest of some messages comes from the system. The
        // blank after the number matters: "error 1 " does not match an error 10.
        EXPECT_EQ(outcomes[0].substr(0, c.outcome.size()), c.outcome) << c.name << ": " << outcomes[0];
        EXPECT_EQ(f.session, nullptr) << c.name;
    }
    // The service is unharmed: the file is still served whole.
    EXPECT_EQ(f.Download("stored", false), Pattern(5000, 3));
}

// The process may write no file past 4096 bytes while it lives; the limit goes when it does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // The signal has to be ignored before the limit is lowered, since its default action ends
        // the process. Once ignored, a write past the limit returns an error that the session can
        // report.
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);  // a failing write instead of the signal
        rlimit limit = m_saved;
        // Only the soft limit changes. Lowering the hard limit too would keep an unprivileged
        // process from raising it again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the handler comes back, so there is no moment when a large
        // write could meet the default action.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

TEST(FileTransfer, ADownloadWhoseLocalWritesFailIsAnErrorNeverACompletionAndLeavesNoFile) {
    FileServerFixture f;
    ASSERT_TRUE(f.server.Started());
    f.Upload("large", Pattern(20000, 4), false);
    ASSERT_EQ(f.events.Outcomes(), (std::vector<std::string>{"completed"}));
    {
        // The limit covers this process only, and the server was started earlier, so it still
        // serves the file whole. The 20000 bytes exceed 4096 and the local write must fail. The
        // limit ends with the block, before the checks write their own output.
        FileSizeLimit limit(4096);
        TCPFileRequest request = f.Request(TCPFileRequest::kDownloadFile, "large");
        request.localFileName = L"large.bin";
        f.Run(request);
    }
    EXPECT_EQ(f.events.Outcomes(), (std::vector<std::string>{"error 7 File Write failed"}));
    EXPECT_FALSE(std::filesystem::exists(f.home.Root() / "large.bin")) << "the partial file is removed";
    // A chunk of 64 KiB may fail before any progress; none reports bytes the file did not take.
    const std::vector<int> progress = f.events.Progress();
    // The message part is evaluated only if the check fails, which cannot happen with an empty
    // list, so back() is never called on one.
    EXPECT_TRUE(progress.empty() || progress.back() <= 4096) << progress.back();
}

TEST(FileTransfer, StoppingATransferInFlightEndsItWithoutAWord) {
    FileServerFixture f;
    ASSERT_TRUE(f.server.Started());
    TCPFileRequest request = f.Request(TCPFileRequest::kUploadMemory, "long");
    // The block is large so that the upload is still running when its first event arrives. The
    // session is a local one, which the fixture's hook does not own and will not delete.
    request.memoryBlock = std::make_shared<std::vector<char>>(32 * 1024 * 1024, 's');
    request.size = static_cast<int>(request.memoryBlock->size());
    auto session = std::make_unique<TCPFileSession>();
    ASSERT_TRUE(session->start(request));
    ASSERT_TRUE(vorbel_test::PumpUntil([&] { return !f.events.events.empty(); }, 10000));
    session->stop();
    EXPECT_EQ(session->state(), TCPFileSession::STATE_ENDED);
    // Deleting the session before pumping again means that events still queued for it are handled
    // with the object gone, the situation a closing window would create.
    session.reset();
    // Events are handled in the order they were posted: once a marker posted now has come, everything the transfer
    // had queued has come too.
    f.events.onError(nullptr, 0, 0, "marker");
    ASSERT_TRUE(vorbel_test::PumpUntil([&] { return !f.events.Outcomes().empty(); }));
    EXPECT_EQ(f.events.Outcomes(), (std::vector<std::string>{"error 0 marker"}));
    EXPECT_EQ(f.server.Control("FILESTAT message long"), "ERR no such file") << "nothing half-stored";
}

}  // namespace
