// What a file server answers, in chunks as a transfer reads them: cutting the answer line out of the reads and
// interpreting it for every kind of transfer must neither crash nor trip a sanitizer, and what it accepts must be
// consistent (an accepted download never announces more than the limit).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "messaging/FileReplyParser.h"
#include "messaging/TCPFileSession.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t chunk = 1 + data[0] % TCPFileSession::kChunkSize;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    FileReplyParser parser;
    for (std::size_t pos = 0; pos < size - 1; pos += chunk) {
        const std::size_t n = std::min(chunk, size - 1 - pos);
        std::size_t consumed = 0;
        const FileReplyParser::Step step = parser.Append(bytes + pos, n, consumed);
        if (consumed > n)
            std::abort();
        if (step == FileReplyParser::Step::Invalid)
            return 0;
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
            if (reply.kind == FileReplyParser::Kind::DownloadAccepted && expect != FileReplyParser::Expect::DownloadAnswer)
                std::abort();
        }
        parser.Reset();
    }
    return 0;
}
