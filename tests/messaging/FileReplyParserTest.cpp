/*
 * Checks how the answer lines of a file transfer are cut out of the received bytes and then
 * judged. The first test feeds reads through Feed, which keeps one parser across them and turns
 * the outcome into text. The second passes finished lines to the static Interpret together with
 * what the transfer is waiting for and a size limit. Both are tables, so a new case is one more
 * row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messaging/FileReplyParser.h"

namespace {

using Expect = FileReplyParser::Expect;
using Kind = FileReplyParser::Kind;

// The received bytes in the reads they came in; the result as "line <text> +<consumed of the last read>",
// "more" or "invalid".
std::string Feed(const std::vector<std::string>& reads) {
    // One parser for all reads, so a line split between them is put together.
    FileReplyParser parser;
    std::string result;
    for (const std::string& bytes : reads) {
        std::size_t consumed = 0;
        switch (parser.Append(bytes.data(), bytes.size(), consumed)) {
            case FileReplyParser::Step::NeedMore:
                result = "more";
                // Continues the loop over the reads, not the switch; "more" remains the result
                // only if no later read ends the line.
                continue;
            case FileReplyParser::Step::Invalid:
                return "invalid";
            case FileReplyParser::Step::Line:
                // Counts only the bytes of the read that completed the line: "A:f:1" followed by
                // "0\r\n0123" gives +3, and the four bytes after it belong to the file.
                return "line " + parser.Line() + " +" + std::to_string(consumed);
        }
    }
    return result;
}

TEST(FileReplyParser, CutsTheAnswerLineOutOfReads) {
    struct Case {
        std::vector<std::string> reads;
        std::string expected;
    };
    // The last two rows pin the limit: 1024 characters plus CR LF pass with 1026 consumed, while
    // 1026 characters without a line end are invalid.
    const Case cases[] = {
        {{"A:s\r\n"}, "line A:s +5"},
        {{"A:f:3\r\nabc"}, "line A:f:3 +7"},  // the file's bytes follow in the same read
        {{"A:f:1", "0\r\n0123"}, "line A:f:10 +3"},
        {{"A:f:2\r", "\nxy"}, "line A:f:2 +1"},  // CR LF split between two reads
        {{"A:f:2\n"}, "more"},                   // a bare LF ends nothing
        {{"\r\n"}, "invalid"},
        {{std::string(FileReplyParser::kMaxLineLength + 2, 'A')}, "invalid"},
        {{std::string(FileReplyParser::kMaxLineLength, 'A') + "\r\n"}, "line " + std::string(1024, 'A') + " +1026"},
    };
    // Only the first 20 characters are shown on failure, as some rows hold over a thousand.
    for (const Case& c : cases)
        EXPECT_EQ(Feed(c.reads), c.expected) << c.reads.front().substr(0, 20);
}

TEST(FileReplyParser, InterpretsAnswersByWhatTheTransferAwaits) {
    struct Case {
        const char* line;
        Expect expect;
        Kind kind;
        int size;
    };
    // The limit is inclusive: 1000 is accepted, 1001 is not.
    const long long limit = 1000;
    // Sizes are judged by value, not length: 25 digits with leading zeros are still 12.
    const Case cases[] = {
        {"A:f:10", Expect::DownloadAnswer, Kind::DownloadAccepted, 10},
        {"A::f:0:", Expect::DownloadAnswer, Kind::DownloadAccepted, 0},  // empty fields are dropped
        {"A:f:1000", Expect::DownloadAnswer, Kind::DownloadAccepted, 1000},
        {"A:f:1001", Expect::DownloadAnswer, Kind::SizeOverLimit, 0},
        {"A:f:99999999999999999999999", Expect::DownloadAnswer, Kind::SizeOverLimit, 0},
        {"A:f:0000000000000000000000012", Expect::DownloadAnswer, Kind::DownloadAccepted, 12},
        {"A:f:-5", Expect::DownloadAnswer, Kind::Refused, 0},
        {"A:f:12x", Expect::DownloadAnswer, Kind::Refused, 0},
        {"A:f", Expect::DownloadAnswer, Kind::Refused, 0},
        {"A:x", Expect::DownloadAnswer, Kind::Refused, 0},
        {"A", Expect::DownloadAnswer, Kind::Refused, 0},
        {"A:s", Expect::DownloadAnswer, Kind::Refused, 0},
        {"X:f:10", Expect::DownloadAnswer, Kind::NotAnAck, 0},
        {":::", Expect::DownloadAnswer, Kind::NotAnAck, 0},
        {"a:f:10", Expect::DownloadAnswer, Kind::NotAnAck, 0},
        {"A:s", Expect::UploadAnswer, Kind::UploadAccepted, 0},
        {"A:s:extra", Expect::UploadAnswer, Kind::UploadAccepted, 0},
        {"A:f:10", Expect::UploadAnswer, Kind::Refused, 0},
        {"HTTP/1.1 400", Expect::UploadAnswer, Kind::NotAnAck, 0},
        {"A:C", Expect::UploadFinish, Kind::UploadFinished, 0},
        {"A:C:1", Expect::UploadFinish, Kind::NotAnAck, 0},
        {"A:s", Expect::UploadFinish, Kind::NotAnAck, 0},
    };
    for (const Case& c : cases) {
        FileReplyParser::Reply reply = FileReplyParser::Interpret(c.line, c.expect, limit);
        // Cast to int so that a failure prints readable numbers.
        EXPECT_EQ(static_cast<int>(reply.kind), static_cast<int>(c.kind)) << c.line;
        EXPECT_EQ(reply.size, c.size) << c.line;
    }
}

}  // namespace
