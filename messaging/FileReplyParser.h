// Reads the file server's answer line out of the bytes a transfer receives and says what it means. The line ends
// with CR LF and may arrive over several reads; the bytes after it are the first bytes of a download.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class FileReplyParser {
public:
    // An answer line is a few fields; anything longer without CR LF is no answer.
    static constexpr std::size_t kMaxLineLength = 1024;

    enum class Step {
        NeedMore,  // no CR LF yet
        Line,      // Line() holds the answer
        Invalid,   // an empty line, or no CR LF within the limit
    };
    // Takes received bytes. On Line, consumed is how many of them belonged to the line (its CR LF included).
    Step Append(const char* bytes, std::size_t count, std::size_t& consumed);
    // True when bytes of an unfinished line are waiting.
    bool HasPartialLine() const { return !m_pending.empty(); }
    const std::string& Line() const { return m_line; }
    void Reset();

    enum class Expect { DownloadAnswer, UploadAnswer, UploadFinish };
    enum class Kind {
        DownloadAccepted,  // "A:f:<size>", size set
        UploadAccepted,    // "A:s"
        UploadFinished,    // exactly "A:C"
        Refused,           // an "A" answer that does not accept the request
        SizeOverLimit,     // a download size above the caller's limit
        NotAnAck,          // no "A" answer at all
    };
    struct Reply {
        Kind kind = Kind::NotAnAck;
        int size = 0;
    };
    // What a complete answer line means to a transfer that waits for `expect`; a download may announce at most
    // sizeLimit bytes.
    static Reply Interpret(const std::string& line, Expect expect, long long sizeLimit);
    // The line's fields split on ':', empty fields dropped.
    static std::vector<std::string> Fields(const std::string& line);

private:
    std::string m_pending;
    std::string m_line;
};
