/*
 * Collects received bytes until CR LF completes one answer line, then classifies that line. Append
 * keeps an unfinished line in m_pending between reads, moves a finished one to m_line, and reports
 * how much of the current read it used so the caller can pass the remainder on as file data.
 * Interpret and Fields are static and depend only on the line they are given.
 */
#include "messaging/FileReplyParser.h"

#include <algorithm>

FileReplyParser::Step FileReplyParser::Append(const char* bytes, std::size_t count, std::size_t& consumed) {
    consumed = 0;
    const std::size_t before = m_pending.size();
    // Never keep more than one line's worth: the rest of a chunk is file data, not part of the answer.
    const std::size_t room = kMaxLineLength + 2 - before;
    // m_pending never grows past kMaxLineLength + 2, so the subtraction that gives room cannot
    // wrap.
    m_pending.append(bytes, std::min(count, room));
    const std::size_t from = before > 0 ? before - 1 : 0;  // a CR may have ended the previous read
    const std::size_t end = m_pending.find("\r\n", from);
    if (end == std::string::npos) {
        if (m_pending.size() >= kMaxLineLength + 2)
            return Step::Invalid;
        // Below the limit nothing was cut off, so the whole read was taken.
        consumed = count;
        return Step::NeedMore;
    }
    // Counts bytes of this read only: with "A:s" and CR held over (before is 4) and LF arriving
    // now, end is 3 and consumed is 3 + 2 - 4 = 1.
    consumed = end + 2 - before;
    m_line = m_pending.substr(0, end);
    m_pending.clear();
    return m_line.empty() ? Step::Invalid : Step::Line;
}

void FileReplyParser::Reset() {
    m_pending.clear();
    m_line.clear();
}

std::vector<std::string> FileReplyParser::Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find(':', start);
        if (end == std::string::npos)
            end = line.size();
        if (end > start)
            fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

namespace {

enum class SizeText { Valid, OverLimit, Invalid };

// Decimal digits only; a number above the limit (however long) is over it.
SizeText ParseSize(const std::string& text, long long limit, long long& size) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return SizeText::Invalid;
    // Leading zeros do not count: "000500" has 3 digits, and "000" has 0 because npos is clamped
    // to the length.
    const std::size_t digits = text.size() - std::min(text.find_first_not_of('0'), text.size());
    // Up to eighteen digits fit in a long long, so the loop below cannot overflow.
    if (digits > 18)
        return SizeText::OverLimit;
    long long value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    size = value;
    return value <= limit ? SizeText::Valid : SizeText::OverLimit;
}

}  // namespace

FileReplyParser::Reply FileReplyParser::Interpret(const std::string& line, Expect expect, long long sizeLimit) {
    Reply reply;
    // Compared as a whole line, because Fields drops empty fields and would let "A::C" pass.
    if (expect == Expect::UploadFinish) {
        reply.kind = line == "A:C" ? Kind::UploadFinished : Kind::NotAnAck;
        return reply;
    }
    const std::vector<std::string> fields = Fields(line);
    if (fields.empty() || fields[0] != "A") {
        reply.kind = Kind::NotAnAck;
        return reply;
    }
    // Refused stands unless a branch below replaces it, so "A:f" without a size and "A:f:12x" both
    // end here.
    reply.kind = Kind::Refused;
    if (expect == Expect::UploadAnswer) {
        if (fields.size() > 1 && fields[1] == "s")
            reply.kind = Kind::UploadAccepted;
        return reply;
    }
    if (fields.size() > 2 && fields[1] == "f") {
        long long size = 0;
        switch (ParseSize(fields[2], sizeLimit, size)) {
            case SizeText::Valid:
                reply.kind = Kind::DownloadAccepted;
                reply.size = static_cast<int>(size);
                break;
            case SizeText::OverLimit:
                reply.kind = Kind::SizeOverLimit;
                break;
            case SizeText::Invalid:
                break;
        }
    }
    return reply;
}
