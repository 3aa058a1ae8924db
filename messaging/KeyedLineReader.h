// Cuts the received byte stream into CR LF lines, adding the line key back as it goes. The key position restarts
// at the first byte of every line, and the line end is looked for among decoded bytes. Each byte is decoded once:
// the decoded part of an unfinished line is kept until the rest arrives.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CKeyedLineReader {
public:
    // A line longer than this (1 MiB) without its end is refused rather than buffered without bound.
    static constexpr std::size_t kMaxLine = 1024 * 1024;

    enum class Result { Line, NeedMore, TooLong };

    void Append(const char* data, std::size_t length);
    // Takes the next complete line (its bytes without CR LF) out of the buffer, decoding with key unless it is null
    // or empty. A bare CR LF waits until at least one more byte has arrived.
    Result ReadLine(const std::vector<int>* key, std::string& line);
    void Clear();
    std::size_t Pending() const { return m_decoded.size() + (m_raw.size() - m_rawPos); }

private:
    std::string m_raw;  // received bytes not decoded yet start at m_rawPos
    std::size_t m_rawPos = 0;
    std::string m_decoded;  // the decoded beginning of the line being received
};
