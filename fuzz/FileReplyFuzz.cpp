// What a file server answers. The first byte chooses how, and its low bits the read size:
//  below 128  the answer in chunks as a transfer reads them: cutting the answer line out of the reads and
//             interpreting it for every kind of transfer must be consistent (an accepted download never announces
//             more than the limit);
//  128 and up the answer from a loopback server to a real download session, into a file or into memory.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "fuzz/FuzzSupport.h"
#include "messaging/FileReplyParser.h"
#include "messaging/ITCPFileSessionEventDispatcher.h"
#include "messaging/TCPFileRequest.h"
#include "messaging/TCPFileSession.h"
#include "tests/messaging/LoopbackPeer.h"

namespace {

void Parse(std::size_t chunk, const char* bytes, std::size_t size) {
    FileReplyParser parser;
    for (std::size_t pos = 0; pos < size; pos += chunk) {
        const std::size_t n = std::min(chunk, size - pos);
        std::size_t consumed = 0;
        const FileReplyParser::Step step = parser.Append(bytes + pos, n, consumed);
        if (consumed > n)
            std::abort();
        if (step == FileReplyParser::Step::Invalid)
            return;
        if (step != FileReplyParser::Step::Line)
            continue;
        const std::string& line = parser.Line();
        if (line.empty() || line.size() > FileReplyParser::kMaxLineLength || line.find("\r\n") != std::string::npos)
            std::abort();
        for (auto expect : {FileReplyParser::Expect::DownloadAnswer, FileReplyParser::Expect::UploadAnswer,
                            FileReplyParser::Expect::UploadFinish}) {
            const FileReplyParser::Reply reply =
                FileReplyParser::Interpret(line, expect, TCPFileSession::kMemoryDownloadLimit);
            if (reply.size < 0 || reply.size > TCPFileSession::kMemoryDownloadLimit)
                std::abort();
            if (reply.kind == FileReplyParser::Kind::DownloadAccepted &&
                expect != FileReplyParser::Expect::DownloadAnswer)
                std::abort();
        }
        parser.Reset();
    }
}

// Notes the end of a transfer: completion or failure (a session that failed waits for its owner to stop it).
class EndRecorder : public ITCPFileSessionEventDispatcher {
public:
    void onProgress(TCPFileSession*, const TCPFileRequest&, int transferred, int size) override {
        if (transferred < 0 || transferred > size)
            std::abort();
    }
    void onCompleted(TCPFileSession*, const TCPFileRequest&) override { ended = true; }
    void onError(TCPFileSession*, int, int, const std::string&) override { ended = true; }
    std::atomic<bool> ended{false};
};

void Download(bool toFile, const std::string& answer) {
    vorbel_test::LoopbackPeer peer;
    const std::filesystem::path folder = vorbel_fuzz::Folder() / "downloads";
    std::filesystem::create_directories(folder);
    TCPFileRequest request;
    request.mode = toFile ? TCPFileRequest::kDownloadFile : TCPFileRequest::kDownloadMemory;
    request.localFolder = folder.wstring() + L"/";
    request.fileKey = "photo/2024/a.jpg";
    request.host = "127.0.0.1";
    request.port = peer.Port();
    EndRecorder recorder;
    request.dispatcher = &recorder;
    TCPFileSession session;
    if (!session.start(request) || !peer.Accept(2000))
        return;
    peer.Read(1, 2000);
    peer.Write(answer);
    peer.Close();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!recorder.ended && session.state() != TCPFileSession::STATE_ENDED &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    session.stop();
    const TCPFileRequest& done = session.request();
    // Only a download into memory is held to the memory limit; one into a file may be as large as a size can be.
    if (done.size < 0 || (!toFile && done.size > TCPFileSession::kMemoryDownloadLimit) || done.transferred > done.size)
        std::abort();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove(entry.path(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    if (data[0] < 128)
        Parse(1 + data[0] % TCPFileSession::kChunkSize, bytes, size - 1);
    else
        Download(data[0] & 1, std::string(bytes, size - 1));
    return 0;
}
